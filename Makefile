# Set-up, build and test in one place. Every target that builds first
# installs, only when missing, the Debian packages its goal needs. `make`
# and `make run` build the two programs and their manual pages; the tests,
# the benchmarks and the fuzz targets come with their own goals.

BUILD      := build
TEST_BUILD := build-test
FUZZ_BUILD := build-fuzz
JOBS       ?= $(shell nproc)
FUZZ_SECONDS ?= 60
FUZZ_SANITIZE ?= ON
FUZZ_FINDINGS ?= fail

.PHONY: all release test run install bench fuzz fuzz-build clean

all: release

release:
	@tools/install-deps.sh build
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBLE_TESTS=OFF -DQUORBLE_WINDOW=ON -DQUORBLE_BENCH=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Every test, under AddressSanitizer and UndefinedBehaviorSanitizer.
test:
	@tools/install-deps.sh test
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DQUORBLE_SANITIZE=ON -DQUORBLE_BENCH=OFF -DQUORBLE_WINDOW=ON
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

run: release
	$(BUILD)/bin/quorble-decoder

install: release
	cmake --install $(BUILD)

# The benchmark suite, then whole-process timing against a disassembler, of
# compiling a 64 KB file's text, and of compiling hostile texts at two sizes
# (which fails when the cost more than about doubles with the text), in the
# release build with the benchmarks added.
bench:
	@tools/install-deps.sh bench
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBLE_TESTS=OFF -DQUORBLE_WINDOW=ON -DQUORBLE_BENCH=ON
	cmake --build $(BUILD) -j $(JOBS)
	$(BUILD)/bin/quorble-bench
	tools/bench-peer.sh $(BUILD)
	tools/bench-compile.sh $(BUILD)
	tools/bench-hostile.sh $(BUILD)

# Every libFuzzer target for FUZZ_SECONDS each (clang, ASan, UBSan; with
# FUZZ_SANITIZE=OFF and another FUZZ_BUILD, a faster campaign without them).
# fuzz-build builds them alone; FUZZ_FINDINGS=report lists what the run finds
# without failing on it.
fuzz: fuzz-build
	FUZZ_FINDINGS=$(FUZZ_FINDINGS) tools/run-fuzzers.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

fuzz-build:
	@tools/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DQUORBLE_FUZZ=ON -DQUORBLE_FUZZ_SANITIZE=$(FUZZ_SANITIZE) -DQUORBLE_TESTS=OFF -DQUORBLE_BENCH=OFF -DQUORBLE_WINDOW=OFF
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(FUZZ_BUILD)
