# ostrel_folder(<name> USES <public libraries> PRIVATE <libraries behind its headers>)
# makes the library ostrel_<name> from everything under src/<name>.
function(ostrel_folder name)
  cmake_parse_arguments(arg "" "" "USES;PRIVATE" ${ARGN})
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/${name}/*.cpp)
  add_library(ostrel_${name} STATIC ${sources})
  target_include_directories(ostrel_${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(ostrel_${name} PUBLIC ${arg_USES} PRIVATE ${arg_PRIVATE})
  set_target_properties(ostrel_${name} PROPERTIES ARCHIVE_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/lib)
endfunction()

# ostrel_programs(<suffix> <prefix> <library>...) makes one program, outside the default build, of each
# *<suffix>.cpp below the current directory. One in a sub-directory is linked with
# <prefix><that name>, any other with <prefix>app.
function(ostrel_programs suffix prefix)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} *${suffix}.cpp)
  foreach(file IN LISTS files)
    cmake_path(GET file STEM program)
    cmake_path(GET file PARENT_PATH folder)
    if(NOT folder)
      set(folder app)
    endif()
    add_executable(${program} EXCLUDE_FROM_ALL ${file})
    target_link_libraries(${program} PRIVATE ${prefix}${folder} ${ARGN})
  endforeach()
endfunction()
