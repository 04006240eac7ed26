# Cross-building for Windows with Debian's MinGW-w64 (the POSIX-threads
# flavour of g++, g++-mingw-w64-*-posix); included by the toolchain files
# beside it, which set QUORL_WIN_ARCH and QUORL_TRIPLET. The program links
# its C++ runtime, libgcc and winpthread statically, so it needs no DLL
# that Windows lacks; its tests run under Wine.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${QUORL_PROCESSOR})
set(CMAKE_C_COMPILER ${QUORL_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${QUORL_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${QUORL_TRIPLET}-windres)

# Header-only packages such as nlohmann-json come from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORL_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

# Debian's Wine packages keep their loaders out of PATH: wine64 for the
# 64-bit build, the 32-bit wine (wine32:i386) for the 32-bit one.
if(QUORL_WIN_ARCH STREQUAL win32)
  set(QUORL_WINE_LOADER wine)
else()
  set(QUORL_WINE_LOADER wine64)
endif()
if(EXISTS /usr/lib/wine/${QUORL_WINE_LOADER})
  set(CMAKE_CROSSCOMPILING_EMULATOR /usr/lib/wine/${QUORL_WINE_LOADER})
else()
  set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORL_WINE_LOADER})
endif()

# 64-bit time on 32-bit Windows too: the web files' time goes past 2038.
add_compile_definitions(__MINGW_USE_VC2005_COMPAT)
