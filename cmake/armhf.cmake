# Debian's armhf: 32-bit Raspberry Pi OS.
#   cmake -S . -B build/armhf -DCMAKE_TOOLCHAIN_FILE=cmake/armhf.cmake
set(QUORL_DEB_ARCH armhf)
set(QUORL_TRIPLET arm-linux-gnueabihf)
set(QUORL_PROCESSOR arm)
set(QUORL_QEMU qemu-arm)
# GCC's notes that the ABI for passing some structures changed in GCC 7.1
# concern code built with older compilers, never this program.
set(CMAKE_CXX_FLAGS_INIT "-Wno-psabi")
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
