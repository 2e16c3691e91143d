# A cross build's tour is compared with the one that this machine's own build shows.
if(CMAKE_CROSSCOMPILING)
  target_compile_definitions(${program} PRIVATE NATIVE_PLAYER="${OSTREL_NATIVE_BUILD}/ostrel-player")
endif()
