# Cross-building for a Debian architecture with Debian's cross compiler
# (g++-TRIPLET) and the target's libraries installed through multiarch
# (dpkg --add-architecture ARCH); included by the toolchain files beside
# it, which set QUORL_DEB_ARCH, QUORL_TRIPLET, QUORL_PROCESSOR and
# QUORL_QEMU. Tests run under qemu-user, which finds the target's loader
# and libraries where multiarch put them.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR ${QUORL_PROCESSOR})
set(CMAKE_C_COMPILER ${QUORL_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${QUORL_TRIPLET}-g++)
set(CMAKE_LIBRARY_ARCHITECTURE ${QUORL_TRIPLET})

# The target's libraries: the cross compiler's own, then multiarch's
# (/usr/lib/TRIPLET); header-only packages such as nlohmann-json come from
# the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${QUORL_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE BOTH)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE BOTH)

set(CMAKE_CROSSCOMPILING_EMULATOR ${QUORL_QEMU})
