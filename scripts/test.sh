#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/scripts/install-deps.sh"
build="${QRN_TEST_BUILD_DIR:-$root/build-test}"
jobs="$(nproc 2>/dev/null || echo 2)"
# Let ccache share results between checkouts in different folders.
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# Line tables are enough for sanitizer reports and keep the build small on disk. The benchmarks
# only mean something optimised: scripts/test-release.sh builds them.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRN_SANITIZE=ON -DQRN_BUILD_BENCH=OFF \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1
cmake --build "$build" -j "$jobs"
# Without the __tls_get_addr hook: this runtime misreads the thread-local blocks of loaded
# libraries (the GL driver's) and the leak check's tracer then crashes at exit.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"
# A unit-test executable runs as a few entries of many tests each: keep the whole output of a
# failed one (up to 4 MB, then its start and its end), where gtest and the sanitizers report.
output=(--output-on-failure --test-output-size-failed 4000000 --test-output-truncation middle)
if ! ctest "${output[@]}" -j "$jobs" --output-junit ctest-junit.xml; then
  # Run the failures again alone, so their output is also at the end of a long log, and say
  # whether they fail on their own. The run fails either way, unless every failure was only
  # LeakSanitizer's own tracer crashing at exit after the test passed, and it passes again.
  echo "Running the failed tests again, one at a time:"
  if tracer_only="$(python3 "$root/scripts/sanitizer_exit_crashes.py" ctest-junit.xml)" &&
    ctest --rerun-failed "${output[@]}"; then
    echo "Passed when run again; the first run's only fault was LeakSanitizer's tracer crashing at exit in:"
    echo "$tracer_only"
    exit 0
  fi
  ctest --rerun-failed "${output[@]}" || true
  exit 1
fi
