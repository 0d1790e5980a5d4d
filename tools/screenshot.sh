#!/usr/bin/env bash
# Makes docs/screenshot.png for the README: the window under Xvfb with a
# made-up object file loaded and decompiled. Needs xvfb-run (tools/install-deps.sh).
# BUILD names the build directory to use (default: build-test, the build of
# `make test`, whose test support makes the object file; a build made here
# anew is a release build with the tests).
set -euo pipefail
cd "$(dirname "$0")/.."

build=${BUILD:-build-test}
cmake -S . -B "$build" -DQUORBLE_TESTS=ON >/dev/null
cmake --build "$build" --target quorble-screenshot -j "$(nproc)"

mkdir -p docs
# A screen larger than the window, which the window is centred on; the
# picture holds the window alone.
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
  "$build/bin/quorble-screenshot" docs/screenshot.png
echo "Wrote docs/screenshot.png"
