if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang" OR CMAKE_CXX_COMPILER_VERSION VERSION_LESS 19)
  message(FATAL_ERROR "Ostrel needs Clang 19 or later (g++ 12 destroys a temporary inside a "
                      "co_await expression twice). Use ./dev build or one of the presets.")
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_CXX_SCAN_FOR_MODULES OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)

# Fused multiply-add would make float results differ between x86-64 and Arm.
add_compile_options(-Wall -Wextra -Werror -ffp-contract=off)
# The std::stable_sort of libstdc++ 12 trips over its own deprecation mark under Clang 19.
add_compile_options(-Wno-deprecated-declarations)
add_link_options(-fuse-ld=mold)

find_program(CCACHE ccache)
if(CCACHE)
  # With relative paths in its keys, all checkouts share one cache.
  set(CMAKE_CXX_COMPILER_LAUNCHER
      ${CMAKE_COMMAND} -E env CCACHE_BASEDIR=${PROJECT_SOURCE_DIR} CCACHE_NOHASHDIR=1 ${CCACHE})
endif()

# The fuzz targets run on the ASan build of the libraries, which therefore counts its edges.
if(CMAKE_CXX_FLAGS MATCHES "sanitize=address")
  set(OSTREL_CAN_FUZZ ON)
  add_compile_options(-fsanitize-coverage=inline-8bit-counters,pc-table)
endif()
