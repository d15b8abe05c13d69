# Cross build for i386 Linux with Debian's g++-i686-linux-gnu.  The
# programs are linked statically, so that they run under qemu-i386 (and on
# any i386 Linux) without a sysroot.
#
#   cmake -S . -B build-i386 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake
#
# (`make direct-i386` does this; the target's expat, giflib, libpng and zlib are
# Debian's -dev packages for i386, which the Makefile installs).  The tree
# packages the direct edition, the deliverable for i386 desktops.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TILEGRAB_CROSS_TRIPLET i686-linux-gnu)
# Debian's directory of i386 libraries (libexpat1-dev:i386).
set(TILEGRAB_CROSS_MULTIARCH i386-linux-gnu)

# Doubles in SSE2 registers, not on the x87 stack: x87 keeps intermediate
# results in 80 bits, so a grid position summed tile by tile comes out in
# other last bits than on every other platform, and a row or tile at a
# border is then laid or left out differently.  The program thus needs an
# SSE2 processor (Pentium 4, Athlon 64 or later).
set(TILEGRAB_CROSS_FLAGS "-msse2 -mfpmath=sse")
set(TILEGRAB_DEB_ARCH i386)
# The reason of the package's lintian override for its static programs.
set(TILEGRAB_STATIC_REASON
    "Static on purpose: it runs on any i386 or 64-bit x86 Linux, no i386 libraries needed.")
set(TILEGRAB_PACKAGE_EDITIONS direct)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
