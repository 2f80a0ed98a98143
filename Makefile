# Two entry points for a fresh Debian 12 machine:
#   make play   build the player (only) and play the default game (system/Usr)
#   make test   build and run every test, normally and under ASan + UBSan
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
CMAKE_GEN  := -G Ninja

FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_HARNESSES ?=

PREFIX ?= /usr/local

.PHONY: all play test build build-asan test-normal test-asan bench fuzz install clean

all: build

build:
	scripts/setup build test
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_TESTS=ON -DZARVO_BENCH=ON -DZARVO_WERROR=ON
	cmake --build $(BUILD) -j $(JOBS)

build-asan:
	scripts/setup build test
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DZARVO_SANITIZE=ON -DZARVO_TESTS=ON -DZARVO_WERROR=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-normal: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: build-asan
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

test: test-normal test-asan

# Builds only the program it runs, one line per stage (scripts/play).
play:
	@scripts/setup build
	@JOBS=$(JOBS) scripts/play $(BUILD)

# The player, its system folder, the guide, a desktop entry, the MIME type
# of project files and the manual page, under PREFIX (default /usr/local).
install:
	scripts/setup build
	cmake -S . -B $(BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZARVO_WERROR=ON -DCMAKE_INSTALL_PREFIX=$(PREFIX)
	cmake --build $(BUILD) --target zarvo zarvo_man -j $(JOBS)
	cmake --install $(BUILD)

bench: build
	scripts/setup bench
	bench/run

# Every harness of fuzz/ (or those FUZZ_HARNESSES names, e.g. "script") for
# FUZZ_SECONDS seconds each, under ASan + UBSan (fuzz/run prints the inputs
# per second of each).
fuzz:
	scripts/setup build fuzz
	cmake -S . -B $(FUZZ_BUILD) $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
	  -DZARVO_FUZZ=ON -DZARVO_TESTS=OFF -DZARVO_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) fuzz/run $(FUZZ_BUILD) $(FUZZ_HARNESSES)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
