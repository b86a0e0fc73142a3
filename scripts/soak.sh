#!/usr/bin/env bash
# Runs the window tests (and the playthrough) of the sanitized test build again and again under a
# CPU load of twice the cores (stress-ng), and prints each test's failures: a test that waits by
# the clock instead of on the program's state fails here.
#   scripts/soak.sh [runs] [ctest -R pattern]      (default 5 runs, every window test)
# Restricted to some cores (taskset -c 0,1 bash scripts/soak.sh), the load, the tests and their
# parallelism keep to them. Each run's JUnit report is kept as <build>/soak/run-<n>.xml.
# Exits 1 when any test failed in any run.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
runs="${1:-5}"
pattern="${2:-}"
bash "$root/scripts/install-deps.sh" stress-ng
build="${QRN_TEST_BUILD_DIR:-$root/build-test}"
cores="$(nproc 2>/dev/null || echo 2)"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# The configuration of scripts/test.sh, so the two share one build folder.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRN_SANITIZE=ON \
  -DCMAKE_C_FLAGS_DEBUG=-g1 -DCMAKE_CXX_FLAGS_DEBUG=-g1 >/dev/null
cmake --build "$build" -j "$cores" --target test_Window test_Playthrough BrevantineTolva BrevantineTolvaHarness bundle
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:intercept_tls_get_addr=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"

stress-ng --cpu "$((2 * cores))" --timeout 0 --quiet &
load=$!
trap 'kill "$load" 2>/dev/null; wait "$load" 2>/dev/null || true' EXIT

rm -rf "$build/soak"
mkdir -p "$build/soak"
cd "$build"
filter=()
[ -n "$pattern" ] && filter=(-R "$pattern")
for run in $(seq 1 "$runs"); do
  start=$(date +%s)
  ctest -L window -j "$cores" "${filter[@]}" --output-junit "soak/run-$run.xml" >"soak/run-$run.log" 2>&1 || true
  echo "run $run of $runs: $(($(date +%s) - start)) s, load average $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$(grep -c '\*\*\*Failed\|\*\*\*Timeout\|\*\*\*Exception' "soak/run-$run.log" || true) failed"
done

python3 - "$runs" soak/run-*.xml <<'PY'
import sys
import xml.etree.ElementTree as ET

runs = int(sys.argv[1])
failures, seen = {}, set()
for path in sys.argv[2:]:
    try:
        root = ET.parse(path).getroot()
    except (OSError, ET.ParseError) as error:
        print(f"{path}: {error}")
        failures["(a run without its report)"] = failures.get("(a run without its report)", 0) + 1
        continue
    for case in root.iter("testcase"):
        name = case.get("name")
        seen.add(name)
        if case.get("status") == "fail":
            failures[name] = failures.get(name, 0) + 1
print(f"{len(seen)} window tests, {runs} runs")
for name in sorted(seen | set(failures)):
    count = failures.get(name, 0)
    if count:
        print(f"  {count} of {runs} failed: {name}")
print("no failure" if not failures else f"{sum(failures.values())} failures in all")
sys.exit(1 if failures else 0)
PY
