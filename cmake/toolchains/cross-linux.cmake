# The part shared by the Debian cross toolchains: compilers named after
# TILEGRAB_CROSS_TRIPLET, where the target's libraries are found, the
# qemu-user emulator that CTest runs the programs with, the floating-point
# flags and static linking.

# try_compile projects read this file again; hand them the target.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES TILEGRAB_CROSS_TRIPLET
     TILEGRAB_CROSS_MULTIARCH TILEGRAB_CROSS_FLAGS)

find_program(TILEGRAB_CROSS_CXX ${TILEGRAB_CROSS_TRIPLET}-g++ REQUIRED)
find_program(TILEGRAB_CROSS_CC ${TILEGRAB_CROSS_TRIPLET}-gcc)
set(CMAKE_CXX_COMPILER ${TILEGRAB_CROSS_CXX})
if(TILEGRAB_CROSS_CC)
  set(CMAKE_C_COMPILER ${TILEGRAB_CROSS_CC})
endif()

# The cross compiler's C library lies under /usr/<triplet>; the target's
# other libraries come as Debian's multiarch -dev packages (libpng-dev:armhf)
# with their archives under /usr/lib/<triplet>, which CMake searches first
# for the compiler's multiarch name, and headers under /usr/include.
# Programs are the build machine's.
set(CMAKE_FIND_ROOT_PATH /usr/${TILEGRAB_CROSS_TRIPLET} /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# pkg-config, should a library be found through it, reads the target's .pc
# files, not the build machine's.
set(ENV{PKG_CONFIG_LIBDIR}
    /usr/lib/${TILEGRAB_CROSS_TRIPLET}/pkgconfig:/usr/share/pkgconfig)

# qemu-user: qemu-i386 for i686, qemu-arm for arm.
if(CMAKE_SYSTEM_PROCESSOR MATCHES "^i[3-6]86$")
  set(_tilegrab_qemu qemu-i386)
else()
  set(_tilegrab_qemu qemu-${CMAKE_SYSTEM_PROCESSOR})
endif()
find_program(TILEGRAB_QEMU ${_tilegrab_qemu})
if(TILEGRAB_QEMU)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TILEGRAB_QEMU})
endif()

# No fused multiply-add: a product added in one rounding instead of two
# would change last bits against the other builds on a processor that
# has the instruction.
# TILEGRAB_CROSS_FLAGS holds the target's own flags; CMake reads this
# file more than once, so the flags are set, never appended.
set(CMAKE_CXX_FLAGS_INIT "${TILEGRAB_CROSS_FLAGS} -ffp-contract=off")
set(CMAKE_C_FLAGS_INIT "${TILEGRAB_CROSS_FLAGS} -ffp-contract=off")

# Everything static: the programs then need nothing of the target at run
# time, neither under qemu-user nor on the device.  TILEGRAB_STATIC makes
# the build find the libraries' static archives.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(TILEGRAB_STATIC ON)
