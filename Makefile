# A thin layer over CMake.  Each target first installs the Debian packages
# it needs (see scripts/ensure-packages).

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

# The libraries the programs link, natively and (below) for each cross
# architecture: libjpeg-turbo and minizip for tilegrab-calibrate's Garmin
# maps.
LIBRARIES = libexpat1-dev libgif-dev libpng-dev zlib1g-dev \
            libjpeg62-turbo-dev libminizip-dev
# dpkg-dev, lintian: the package tests build each tree's package, find its
# shared libraries with dpkg-shlibdeps and check it with lintian.
# Headers only, one package for every architecture: the outline reader's
# JSON parser.  gdal-bin and unzip: clients that nobody here wrote read
# the calibration files back in the tests; pngcheck the converter's PNGs.
HEADER_LIBRARIES = nlohmann-json3-dev
# tilegrab-mappage copies Leaflet beside each page it writes (make demo
# writes two); the page's tests open it in headless Chromium, driven by
# chromedriver through Debian's Python bindings.
MAP_PAGE_PACKAGES = libjs-leaflet
BROWSER_TEST_PACKAGES = chromium chromium-driver python3-selenium
BUILD_PACKAGES = cmake ninja-build g++ clang make libgtest-dev googletest \
                 $(LIBRARIES) $(HEADER_LIBRARIES) python3 wget mandoc \
                 dpkg-dev lintian gdal-bin unzip pngcheck \
                 $(MAP_PAGE_PACKAGES) $(BROWSER_TEST_PACKAGES)
ENSURE = sh scripts/ensure-packages
# How every tree is configured, the cross trees too: Ninja, warnings as
# errors.  Each target adds its tree (-B) and its own settings.
CONFIGURE = cmake -S . -G Ninja -DTILEGRAB_WERROR=ON

.PHONY: all deps build test test-native test-sanitize test-clang lint demo bench clean \
        fuzz fuzz-build fuzz-replay fuzz-smoke bench-converter bench-run

all: build

deps:
	@$(ENSURE) $(BUILD_PACKAGES)

build: deps
	$(CONFIGURE) -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Every test: the native build, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, a clang build, and each fuzz target on its
# corpus in the tree.
test: test-native test-sanitize test-clang fuzz-replay

test-native: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize: deps
	$(CONFIGURE) -B $(BUILD)-sanitize -DTILEGRAB_SANITIZE=ON
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ctest --test-dir $(BUILD)-sanitize --output-on-failure -j $(JOBS)

test-clang: deps
	$(CONFIGURE) -B $(BUILD)-clang -DCMAKE_CXX_COMPILER=clang++
	cmake --build $(BUILD)-clang -j $(JOBS)
	ctest --test-dir $(BUILD)-clang --output-on-failure -j $(JOBS)

# The format check and clang-tidy (.clang-format, .clang-tidy) over every
# C++ file git tracks, and the manual pages under mandoc's strictest
# check (ctest runs that check in every tree too).  clang-tidy reads the
# compile commands of a clang tree of its own, configured with the fuzz
# targets so that they are checked too; configuring it is enough.
LINT_PACKAGES = clang-format clang-tidy
CXX_FILES = $(shell git ls-files '*.cpp' '*.h')
TIDY_FILES = $(filter %.cpp,$(CXX_FILES))

lint: deps
	@$(ENSURE) $(LINT_PACKAGES)
	clang-format --dry-run -Werror $(CXX_FILES)
	cmake -S . -B $(BUILD)-lint -G Ninja -DCMAKE_CXX_COMPILER=clang++ \
	  -DTILEGRAB_FUZZ=ON >/dev/null
	printf '%s\n' $(TIDY_FILES) | \
	  xargs -P $(JOBS) -n 4 clang-tidy -p $(BUILD)-lint --quiet
	sh scripts/lint-manpages man/*.1
	sh scripts/lint-headers $(filter %.h,$(CXX_FILES))

demo: build
	BUILD=$(BUILD) sh scripts/demo

# libFuzzer targets (tilegrab_add_fuzzer in cmake/fuzzing.cmake), in a
# clang tree of their own, under AddressSanitizer and
# UndefinedBehaviorSanitizer.  `make fuzz-replay` (or by its older name
# `make fuzz-smoke`), part of `make test`, runs each target once on every
# input of its corpus in the tree, mutating nothing, so that every run
# runs the same inputs and fails only for the tree's own faults; first it
# shows, with a target of one known fault, that a faulty input fails the
# replay and a clean corpus passes.  `make fuzz` explores: each target for
# FUZZ_SECONDS of random mutation.
FUZZ_BUILD   ?= $(BUILD)-fuzz
FUZZ_SECONDS ?= 60
FUZZ_PACKAGES = libclang-rt-14-dev

fuzz-build: deps
	@$(ENSURE) $(FUZZ_PACKAGES)
	$(CONFIGURE) -B $(FUZZ_BUILD) -DCMAKE_CXX_COMPILER=clang++ \
	  -DTILEGRAB_FUZZ=ON -DTILEGRAB_TESTS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

fuzz: fuzz-build
	sh scripts/run-fuzzers $(FUZZ_BUILD)/fuzzers $(FUZZ_SECONDS)

fuzz-replay: fuzz-build
	sh tests/fuzz_replay/check-replay $(FUZZ_BUILD)
	sh scripts/replay-fuzzers $(FUZZ_BUILD)/fuzzers

fuzz-smoke: fuzz-replay

# The converter against ImageMagick, optipng and netpbm on map-like tiles.
# GIF2PNG and EMULATOR run another converter, e.g. a cross build:
#   make bench-converter GIF2PNG=build-armhf/tools/gif2png EMULATOR=qemu-arm
BENCH_PACKAGES = imagemagick optipng netpbm
GIF2PNG   ?= $(BUILD)/tools/gif2png
EMULATOR  ?=
BENCH_RUNS ?= 5

# A converter other than the native one must write the native one's bytes.
REFERENCE_ROOT ?=

bench-converter: build
	@$(ENSURE) $(BENCH_PACKAGES)
	mkdir -p $(BUILD)/bench-tiles
	$(BUILD)/bench/make_map_tiles $(BUILD)/bench-tiles >/dev/null
	python3 bench/converter_bench.py --tiles $(BUILD)/bench-tiles \
	  --gif2png $(GIF2PNG) --emulator "$(EMULATOR)" --runs $(BENCH_RUNS) \
	  --native $(BUILD)/tools/gif2png --reference-root "$(REFERENCE_ROOT)"

# The armhf converter under qemu-arm against Debian's own armhf convert and
# optipng under the same emulator (unpacked into the cross tree, not
# installed: their libraries are installed for armhf beside this machine's).
ARMHF_REFERENCE = $(CROSS_ARMHF)/bench-reference
ARMHF_REFERENCE_LIBRARIES = libmagickcore-6.q16-6:armhf \
                            libmagickwand-6.q16-6:armhf
.PHONY: bench-converter-armhf
bench-converter-armhf: scrape-armhf
	@$(ENSURE) $(ARMHF_REFERENCE_LIBRARIES)
	rm -rf $(ARMHF_REFERENCE) && mkdir -p $(ARMHF_REFERENCE)
	cd $(ARMHF_REFERENCE) && apt-get download optipng:armhf \
	  imagemagick-6.q16:armhf && for deb in *.deb; do dpkg -x $$deb .; done
	$(MAKE) bench-converter GIF2PNG=$(CROSS_ARMHF)/tools/gif2png \
	  EMULATOR=qemu-arm REFERENCE_ROOT=$(ARMHF_REFERENCE)

# A whole run of 100 tiles against the loopback map service, held to one
# core: with the pause against its floor (its downloads plus 100 s), with
# -p against a bare shell loop of the same wget and gif2png commands.
# Takes some six minutes; not part of `make test`.
BENCH_RUN_RUNS ?= 3
BENCH_RUN_EDITIONS ?= direct,scrape

bench-run: build
	@$(ENSURE) util-linux
	python3 bench/run_bench.py --build $(BUILD) --runs $(BENCH_RUN_RUNS) \
	  --editions $(BENCH_RUN_EDITIONS)

# The map page of 2000 tiles: tilegrab-mappage writing it the first time
# and the second, and headless Chromium opening it with the reduced copies
# and with the full PNGs; tilegrab-overview of 10000 tiles before and after
# their reduced copies are made (bench/map_page_bench.py).  Some four
# minutes; not part of `make test`.
BENCH_PAGE_TILES ?= 2000
BENCH_OVERVIEW_TILES ?= 10000

.PHONY: bench-map-page
bench-map-page: build
	/usr/bin/python3 bench/map_page_bench.py --build $(BUILD) --tiles $(BENCH_PAGE_TILES) \
	  --overview-tiles $(BENCH_OVERVIEW_TILES)

# Benchmarks (Google Benchmark): the CMake target run_benchmarks builds and
# runs, one after the other, every benchmark bench/CMakeLists.txt defines.
bench: deps
	@$(ENSURE) libbenchmark-dev
	$(CONFIGURE) -B $(BUILD) $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS) --target run_benchmarks

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-clang $(BUILD)-lint $(FUZZ_BUILD)

# Installing on this machine, stripped: the edition EDITION (direct or
# scrape) as PREFIX/bin/tilegrab, the companion programs beside it, the
# manual pages and the bash completion of every program
# (PREFIX/share/bash-completion/completions); DESTDIR stages the tree
# elsewhere.
PREFIX  ?= /usr/local
DESTDIR ?=
EDITION ?= direct
INSTALL = DESTDIR="$(DESTDIR)" cmake --install

.PHONY: install
install: build
	@case "$(EDITION)" in direct|scrape) ;; *) \
	  echo "make install: EDITION must be direct or scrape, not '$(EDITION)'" >&2; \
	  exit 1;; esac
	$(INSTALL) $(BUILD) --component $(EDITION) --strip --prefix $(PREFIX)

# Each edition on its own platform: the direct edition for i386 Linux, the
# scrape edition for 32-bit ARM Linux (armhf), built with Debian's cross
# compilers, statically, built for size, with each architecture's own
# Debian libraries for the companion programs, and tested under qemu-user.
# Each tree builds both editions and the companion programs so that every
# test runs on both platforms; the deliverables are the direct edition of
# $(CROSS_I386) and the scrape edition of $(CROSS_ARMHF), each with the
# companion programs of its tree.
CROSS_I386       ?= build-i386
CROSS_ARMHF      ?= build-armhf
CROSS_CMAKE_ARGS ?=
# The target's libraries, for each architecture: expat for tilegrab, the
# others for the companion programs.
CROSS_PACKAGES = g++-i686-linux-gnu g++-arm-linux-gnueabihf qemu-user \
                 $(addsuffix :i386,$(LIBRARIES)) \
                 $(addsuffix :armhf,$(LIBRARIES))
# The cross trees' tests compare what their companion programs write under
# the emulator with what the native tree's write.
CROSS_CMAKE = -DTILEGRAB_NATIVE_TOOLS_DIR=$(CURDIR)/$(BUILD)/tools $(CROSS_CMAKE_ARGS)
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
	$(CONFIGURE) -B $(CROSS_I386) $(CROSS_CMAKE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAINS)/i686-linux-gnu.cmake
	cmake --build $(CROSS_I386) -j $(JOBS)

scrape-armhf: cross-deps
	$(CONFIGURE) -B $(CROSS_ARMHF) $(CROSS_CMAKE) \
	  -DCMAKE_TOOLCHAIN_FILE=$(TOOLCHAINS)/arm-linux-gnueabihf.cmake
	cmake --build $(CROSS_ARMHF) -j $(JOBS)

test-cross: build direct-i386 scrape-armhf
	ctest --test-dir $(CROSS_I386) --output-on-failure -j $(JOBS)
	ctest --test-dir $(CROSS_ARMHF) --output-on-failure -j $(JOBS)

# Sizes of the deliverables' programs as installed (stripped).
cross-sizes: direct-i386 scrape-armhf
	@sh scripts/program-sizes "direct edition for i386" $(CROSS_I386) direct \
	  "scrape edition for armhf" $(CROSS_ARMHF) scrape

# Installing a deliverable, stripped, with its companion programs, the
# manual pages and the bash completion: PREFIX (default /usr/local) on the target; DESTDIR stages
# the tree for copying to the device, e.g.
#   make install-scrape-armhf DESTDIR=$PWD/stage PREFIX=/usr
.PHONY: install-direct-i386 install-scrape-armhf

install-direct-i386: direct-i386
	$(INSTALL) $(CROSS_I386) --component direct --strip --prefix $(PREFIX)

install-scrape-armhf: scrape-armhf
	$(INSTALL) $(CROSS_ARMHF) --component scrape --strip --prefix $(PREFIX)

# One Debian package per deliverable, into $(DIST): tilegrab_VERSION_i386.deb
# (direct edition) and tilegrab_VERSION_armhf.deb (scrape edition), and the
# direct edition of the native tree for desktops of this machine's
# architecture (tilegrab_VERSION_amd64.deb on amd64), each checked by
# lintian.  Each tree's tests build its packages the same way, check them
# with lintian, unpack them and fetch the demo area with what they hold
# (tests/package).
DIST ?= dist

.PHONY: package
package: build direct-i386 scrape-armhf
	sh scripts/make-deb $(BUILD) direct $(DIST)
	sh scripts/make-deb $(CROSS_I386) direct $(DIST)
	sh scripts/make-deb $(CROSS_ARMHF) scrape $(DIST)
	@for deb in $(DIST)/*.deb; do echo "== $$deb"; dpkg-deb --info "$$deb"; \
	  dpkg-deb --contents "$$deb"; done
	lintian --no-cfg --fail-on error,warning $(DIST)/*.deb

ifeq ($(CROSS),yes)
test: test-cross
endif

clean: clean-cross
clean-cross:
	rm -rf $(CROSS_I386) $(CROSS_ARMHF) $(DIST)
