# Cross-builds for 64-bit Arm Linux with this machine's Clang, against Debian's arm64 packages
# installed beside the native ones (./dev build arm64 installs them). Programs of the build run
# under the user-mode emulator, which needs no help from the kernel.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(CMAKE_CXX_COMPILER clang++-19)
set(CMAKE_CXX_COMPILER_TARGET aarch64-linux-gnu)
# The system linker cannot link arm64, and the compiler's checks link before Toolchain.cmake runs.
set(CMAKE_EXE_LINKER_FLAGS_INIT -fuse-ld=mold)

# pkg-config would otherwise hand out this machine's own libraries.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/aarch64-linux-gnu/pkgconfig:/usr/share/pkgconfig)

# ctest runs each test program through it, and the test kit each program that a test starts.
find_program(OSTREL_EMULATOR qemu-aarch64-static REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${OSTREL_EMULATOR})
