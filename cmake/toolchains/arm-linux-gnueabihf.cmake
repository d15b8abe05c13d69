# Cross build for 32-bit ARM Linux (armhf) with Debian's
# g++-arm-linux-gnueabihf.  The programs are linked statically, so that
# they run under qemu-arm (and on any armhf Linux) without a sysroot.
#
#   cmake -S . -B build-armhf -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/arm-linux-gnueabihf.cmake
#
# (`make scrape-armhf` does this; the target's expat, giflib, libpng and zlib are
# Debian's -dev packages for armhf, which the Makefile installs).  The tree
# packages the scrape edition, the deliverable for ARM handhelds.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR arm)

set(TILEGRAB_CROSS_TRIPLET arm-linux-gnueabihf)
# Debian's directory of armhf libraries (libexpat1-dev:armhf).
set(TILEGRAB_CROSS_MULTIARCH arm-linux-gnueabihf)
# Debian's armhf defaults: ARMv7-A, Thumb-2, VFPv3-D16 with IEEE doubles.
# -Wno-psabi: g++ notes at every function that passes some structs by value
# that their passing changed in GCC 7.1, which matters only when objects of
# older compilers are linked in; every object here is built by this one.
set(TILEGRAB_CROSS_FLAGS "-Wno-psabi")
set(TILEGRAB_DEB_ARCH armhf)
# The reason of the package's lintian override for its static programs.
set(TILEGRAB_STATIC_REASON
    "Static on purpose: the ARM handhelds it is for have no shared libraries to link against.")
set(TILEGRAB_PACKAGE_EDITIONS scrape)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
