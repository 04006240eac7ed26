# Cross-building for Debian's arm64 with its cross compiler
# (g++-aarch64-linux-gnu) and the target's libraries installed through
# multiarch (dpkg --add-architecture arm64). Tests run under qemu-user,
# which finds the target's loader and libraries where multiarch put them:
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# The target's libraries and headers: the cross compiler's own, then
# multiarch's (/usr/lib/aarch64-linux-gnu); header-only packages such as
# nlohmann-json come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/aarch64-linux-gnu /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-aarch64)
# The Debian architecture of the packages made here.
set(QUORL_DEB_ARCH arm64)
