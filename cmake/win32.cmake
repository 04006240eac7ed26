# 32-bit Windows, where the DOS game can run natively (NTVDM).
#   cmake -S . -B build/win32 -DCMAKE_TOOLCHAIN_FILE=cmake/win32.cmake
set(QUORL_WIN_ARCH win32)
set(QUORL_TRIPLET i686-w64-mingw32)
set(QUORL_PROCESSOR x86)
include(${CMAKE_CURRENT_LIST_DIR}/windows_cross.cmake)
