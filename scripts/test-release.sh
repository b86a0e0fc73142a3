#!/usr/bin/env bash
# Builds the optimised configuration that scripts/run.sh ships, with the tests, and runs the unit
# tests against it: a fault that only an optimised build shows (an address reused, an uninitialised
# value read) fails here. The window tests and the playthrough stay with the sanitized build of
# scripts/test.sh, where LeakSanitizer and AddressSanitizer also watch the program they drive, so
# they are not built here.
#   scripts/test-release.sh [ctest arguments...]
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${QRN_RELEASE_TEST_BUILD_DIR:-$root/build-release-test}"
jobs="$(nproc 2>/dev/null || echo 2)"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# The flags of scripts/run.sh's build, so the libraries are the ones it ships (and ccache shares
# them); the tests are added, and the benchmarks, which only mean something optimised, are
# built here so that they keep building.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQRN_BUILD_TESTS=ON -DQRN_BUILD_BENCH=ON \
  -DQRN_WINDOW_TESTS=OFF
cmake --build "$build" -j "$jobs"
cd "$build"
ctest --output-on-failure -j "$jobs" -LE window --output-junit ctest-junit.xml "$@"
