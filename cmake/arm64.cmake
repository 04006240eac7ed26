# Debian's arm64: 64-bit Raspberry Pi OS.
#   cmake -S . -B build/arm64 -DCMAKE_TOOLCHAIN_FILE=cmake/arm64.cmake
set(QUORL_DEB_ARCH arm64)
set(QUORL_TRIPLET aarch64-linux-gnu)
set(QUORL_PROCESSOR aarch64)
set(QUORL_QEMU qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian_cross.cmake)
