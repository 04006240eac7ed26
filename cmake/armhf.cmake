# Cross-building for Debian's armhf with its cross compiler
# (g++-arm-linux-gnueabihf) and the target's libraries installed through
# multiarch (dpkg --add-architecture armhf). Tests run under qemu-user,
# which finds the target's loader and libraries where multiarch put them:
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)
set(CMAKE_C_COMPILER arm-linux-gnueabihf-gcc)
set(CMAKE_CXX_COMPILER arm-linux-gnueabihf-g++)
set(CMAKE_LIBRARY_ARCHITECTURE arm-linux-gnueabihf)

# The target's libraries and headers: the cross compiler's own, then
# multiarch's (/usr/lib/arm-linux-gnueabihf); header-only packages such as
# nlohmann-json come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/arm-linux-gnueabihf /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR qemu-arm)
# The Debian architecture of the packages made here.
set(QUORL_DEB_ARCH armhf)
