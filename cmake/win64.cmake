# 64-bit Windows (10 and 11, where the DOS game runs under DOSBox).
#   cmake -S . -B build/win64 -DCMAKE_TOOLCHAIN_FILE=cmake/win64.cmake
set(QUORL_WIN_ARCH win64)
set(QUORL_TRIPLET x86_64-w64-mingw32)
set(QUORL_PROCESSOR AMD64)
include(${CMAKE_CURRENT_LIST_DIR}/windows_cross.cmake)
