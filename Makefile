# Set-up, build and test in one place. Every target that builds first
# installs, only when missing, the Debian packages the project needs.

BUILD      := build
TEST_BUILD := build-test
JOBS       ?= $(shell nproc)

.PHONY: all deps release test run install clean

all: release

deps:
	@tools/install-deps.sh

release: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=Release -DQUORBLE_TESTS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Every test, under AddressSanitizer and UndefinedBehaviorSanitizer.
test: deps
	cmake -S . -B $(TEST_BUILD) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DQUORBLE_SANITIZE=ON -DQUORBLE_BENCH=OFF
	cmake --build $(TEST_BUILD) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

run: release
	$(BUILD)/bin/quorble --help

install: release
	cmake --install $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD)
