# A thin layer over CMake.  Each target first installs the Debian packages
# it needs (see scripts/ensure-packages).

BUILD      ?= build
JOBS       ?= $(shell nproc 2>/dev/null || echo 2)
CMAKE_ARGS ?=

BUILD_PACKAGES = cmake ninja-build g++ clang make libgtest-dev googletest \
                 libgif-dev libpng-dev python3 wget
ENSURE = sh scripts/ensure-packages

.PHONY: all deps build test test-native test-sanitize test-clang demo clean

all: build

deps:
	@$(ENSURE) $(BUILD_PACKAGES)

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DTILEGRAB_WERROR=ON $(CMAKE_ARGS)
	cmake --build $(BUILD) -j $(JOBS)

# Every test: the native build, the same under AddressSanitizer and
# UndefinedBehaviorSanitizer, and a clang build.
test: test-native test-sanitize test-clang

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

demo: build
	sh scripts/demo

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(BUILD)-clang
