# A thin layer over CMake.  Each target first installs the Debian packages
# it needs (see scripts/ensure-packages).

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

BUILD_PACKAGES = cmake ninja-build g++ clang make libgtest-dev googletest \
                 libgif-dev libpng-dev python3 wget
ENSURE = sh scripts/ensure-packages

.PHONY: all deps build test test-native test-sanitize test-clang lint demo bench clean \
        fuzz fuzz-smoke fuzz-build

all: build

deps:
	@$(ENSURE) $(BUILD_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DTILEGRAB_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Every test: the native build, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, a clang build, and a short run of each fuzz
# target over its seeds.
test: test-native test-sanitize test-clang fuzz-smoke

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -G Ninja -DTILEGRAB_WERROR=ON -DTILEGRAB_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

test-clang: deps
	cmake -S . -B $(BUILD)-clang -G Ninja -DTILEGRAB_WERROR=ON \
	  -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)-clang -j $(JOBS)
	ctest --test-dir $(BUILD)-clang --output-on-failure -j $(JOBS)

# The format check and clang-tidy (.clang-format, .clang-tidy) over every
# C++ file git tracks.  clang-tidy reads the compile commands of a clang
# tree of its own; configuring it is enough.  The probe that must not
# compile (tests/layers) is left out.
LINT_PACKAGES = clang-format clang-tidy
CXX_FILES = $(shell git ls-files '*.cpp' '*.h')
TIDY_FILES = $(filter-out tests/layers/upward_include.cpp,$(filter %.cpp,$(CXX_FILES)))

lint: deps
	@$(ENSURE) $(LINT_PACKAGES)
	clang-format --dry-run -Werror $(CXX_FILES)
	cmake -S . -B $(BUILD)-lint -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DTILEGRAB_FUZZ=ON >/dev/null
	printf '%s\n' $(TIDY_FILES) | \
	  xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD)-lint --quiet

# The libFuzzer targets (cmake/fuzz.cmake), in a clang tree of their own
# with AddressSanitizer and UndefinedBehaviorSanitizer.  `make fuzz` runs
# each for FUZZ_SECONDS; `make fuzz-smoke` each for a few seconds.
FUZZ_BUILD    ?= $(BUILD)-fuzz
FUZZ_SECONDS  ?= 60
FUZZ_PACKAGES = clang libclang-rt-14-dev

fuzz-build: deps
	@$(ENSURE) $(FUZZ_PACKAGES)
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DTILEGRAB_WERROR=ON -DTILEGRAB_FUZZ=ON -DTILEGRAB_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers

fuzz-smoke: fuzz-build
	ctest --test-dir $(FUZZ_BUILD) --output-on-failure -j $(JOBS) -L fuzz

fuzz: fuzz-build
	@for target in $(FUZZ_BUILD)/fuzz/*.target; do \
	  sh scripts/fuzz "$$target" $(FUZZ_SECONDS) || exit 1; \
	done

demo: build
	BUILD=$(BUILD) sh scripts/demo

# Benchmarks (Google Benchmark): how long the tile count takes at its worst.
bench: deps
	@$(ENSURE) libbenchmark-dev
	cmake -S . -B $(BUILD) -G Ninja -DTILEGRAB_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target file_count_bench
	$(BUILD)/bench/file_count_bench

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-clang $(BUILD)-lint $(BUILD)-fuzz

# Each edition on its own platform: the direct edition for i386 Linux, the
# scrape edition for 32-bit ARM Linux (armhf), built with Debian's cross
# compilers and tested under qemu-user.  Each tree builds both editions so
# that every test runs on both platforms; the deliverables are
# $(CROSS_I386)/direct/tilegrab and $(CROSS_ARMHF)/scrape/tilegrab.
CROSS_I386       ?= build-i386
CROSS_ARMHF      ?= build-armhf
CROSS_CMAKE_ARGS ?=
# The cross trees build no companion programs (no cross giflib or libpng);
# their tests use those of the native build.
NATIVE_TOOLS_DIR ?= $(abspath $(BUILD))/tools
CROSS_PACKAGES = g++-i686-linux-gnu g++-arm-linux-gnueabihf qemu-user
CROSS_CMAKE = -G Ninja -DTILEGRAB_WERROR=ON -DTILEGRAB_TOOLS=OFF \
              -DTILEGRAB_NATIVE_TOOLS_DIR=$(NATIVE_TOOLS_DIR) $(CROSS_CMAKE_ARGS)
TOOLCHAINS = $(CURDIR)/cmake/toolchains

# `make test` runs the cross tests too when it can: as root (CI), where
# the cross compilers and qemu get installed, or when they are present.
# CROSS=no leaves them out.
CROSS ?= $(shell if [ "$$(id -u)" -eq 0 ] || { command -v i686-linux-gnu-g++ \
  && command -v arm-linux-gnueabihf-g++ && command -v qemu-i386 \
  && command -v qemu-arm; } >/dev/null 2>&1; then echo yes; else echo no; fi)

.PHONY: cross-deps direct-i386 scrape-armhf test-cross cross-sizes clean-cross

cross-deps: deps
	@$(ENSURE) $(CROSS_PACKAGES)

direct-i386: cross-deps
	cmake -S . -B $(CROSS_I386) $(CROSS_CMAKE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAINS)/i686-linux-gnu.cmake
	cmake --build $(CROSS_I386) -j $(JOBS)

scrape-armhf: cross-deps
	cmake -S . -B $(CROSS_ARMHF) $(CROSS_CMAKE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAINS)/arm-linux-gnueabihf.cmake
	cmake --build $(CROSS_ARMHF) -j $(JOBS)

# The native build comes first: its tools directory holds gif2png.
test-cross: build direct-i386 scrape-armhf
	ctest --test-dir $(CROSS_I386) --output-on-failure -j $(JOBS)
	ctest --test-dir $(CROSS_ARMHF) --output-on-failure -j $(JOBS)

# Sizes of the two deliverables once stripped, as installed.
cross-sizes: direct-i386 scrape-armhf
	i686-linux-gnu-strip -o $(CROSS_I386)/tilegrab-direct-i386.stripped \
	  $(CROSS_I386)/direct/tilegrab
	arm-linux-gnueabihf-strip -o $(CROSS_ARMHF)/tilegrab-scrape-armhf.stripped \
	  $(CROSS_ARMHF)/scrape/tilegrab
	@wc -c $(CROSS_I386)/tilegrab-direct-i386.stripped \
	  $(CROSS_ARMHF)/tilegrab-scrape-armhf.stripped

# Installing a deliverable, stripped: PREFIX (default /usr/local) on the
# target; DESTDIR stages the tree for copying to the device, e.g.
#   make install-scrape-armhf DESTDIR=$PWD/stage PREFIX=/usr
PREFIX  ?= /usr/local
DESTDIR ?=

.PHONY: install-direct-i386 install-scrape-armhf

install-direct-i386: direct-i386
	DESTDIR="$(DESTDIR)" cmake --install $(CROSS_I386) --component direct \
	  --prefix $(PREFIX)
	i686-linux-gnu-strip "$(DESTDIR)$(PREFIX)/bin/tilegrab"

install-scrape-armhf: scrape-armhf
	DESTDIR="$(DESTDIR)" cmake --install $(CROSS_ARMHF) --component scrape \
	  --prefix $(PREFIX)
	arm-linux-gnueabihf-strip "$(DESTDIR)$(PREFIX)/bin/tilegrab"

ifeq ($(CROSS),yes)
test: test-cross
endif

clean: clean-cross
clean-cross:
	rm -rf $(CROSS_I386) $(CROSS_ARMHF)
