# Cross build for i386 Linux with Debian's g++-i686-linux-gnu.  The
# programs are linked statically, so that they run under qemu-i386 (and on
# any i386 Linux) without a sysroot.
#
#   cmake -S . -B build-i386 -G Ninja \
#     -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/i686-linux-gnu.cmake \
#     -DTILEGRAB_TOOLS=OFF
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(TILEGRAB_CROSS_TRIPLET i686-linux-gnu)
include(${CMAKE_CURRENT_LIST_DIR}/cross-linux.cmake)
