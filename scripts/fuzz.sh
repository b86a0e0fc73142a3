#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, AddressSanitizer, UndefinedBehaviorSanitizer)
# in their own build folder and runs each for the given seconds, a third of the
# cores' worth side by side (QRN_FUZZ_PARALLEL sets how many); prints
# executions and findings per target in a table at the end.
#   scripts/fuzz.sh [seconds] [target...]      (default 60 s, every target)
# QRN_FUZZ_RUNS=N also ends each target after N executions; QRN_FUZZ_TIMEOUT sets the
# seconds one input may take (default 25; long runs on a busy machine need more).
# Corpora are kept in <build>/fuzz-corpus/<target>/ between runs. The input of
# every crash, leak, timeout or out-of-memory is copied to
# fuzz/regressions/<target>/, which the test suite replays. Exits 1 when any
# target failed.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
seconds="${1:-60}"
shift || true
build="${QRN_FUZZ_BUILD_DIR:-$root/build-fuzz}"
jobs="${QRN_FUZZ_JOBS:-$(nproc 2>/dev/null || echo 2)}"
jobs="${QRN_FUZZ_BUILD_JOBS:-$jobs}"

bash "$root/scripts/install-deps.sh"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=true
# -O1 without NDEBUG: debug assertions stay on, as they are findings too.
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_C_COMPILER=clang-14 -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -gline-tables-only" \
  -DQRN_FUZZ=ON -DQRN_BUILD_TESTS=OFF -DQRN_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j "$jobs" --target fuzz_all

# Private folders of the targets (memory-backed where possible), removed at the end.
tmpbase=/dev/shm
[ -d "$tmpbase" ] && [ -w "$tmpbase" ] || tmpbase="${TMPDIR:-/tmp}"
export QRN_FUZZ_TMPDIR
QRN_FUZZ_TMPDIR="$(mktemp -d "$tmpbase/qrn-fuzz-run.XXXXXX")"
trap 'rm -rf "$QRN_FUZZ_TMPDIR"' EXIT

bash "$root/fuzz/make-seeds.sh" "$build"

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in "$build"/fuzz/fuzz_*; do
    name="$(basename "$exe")"
    name="${name#fuzz_}"
    [ "$name" = seeds ] || targets+=("$name")
  done
fi

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Targets run side by side, a third of the cores (at least one) unless set.
parallel="${QRN_FUZZ_PARALLEL:-$(( $(nproc 2>/dev/null || echo 1) / 3 ))}"
[ "$parallel" -ge 1 ] || parallel=1
mkdir -p "$build/fuzz-logs"

# Runs one target; leaves "<executions> <exec/s> <findings> <status>" in its .result file.
run_target() {
  local target="$1"
  local corpus="$build/fuzz-corpus/$target"
  local artifacts="$build/fuzz-artifacts/$target"
  local log="$build/fuzz-logs/$target.log"
  rm -rf "$artifacts"
  mkdir -p "$corpus" "$artifacts"
  local options=(-max_total_time="$seconds" -print_final_stats=1 -timeout="${QRN_FUZZ_TIMEOUT:-25}" -rss_limit_mb=2048
                 -artifact_prefix="$artifacts/")
  [ -f "$build/fuzz-dict/$target.dict" ] && options+=(-dict="$build/fuzz-dict/$target.dict")
  # Long campaigns may stop at a number of executions before the time runs out.
  [ -n "${QRN_FUZZ_RUNS:-}" ] && options+=(-runs="$QRN_FUZZ_RUNS")
  local status=0
  "$build/fuzz/fuzz_$target" "${options[@]}" "$corpus" "$build/fuzz-seeds/$target" >"$log" 2>&1 || status=$?
  local executions rate findings=0
  executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)"
  rate="$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log" | tail -n 1)"
  for found in "$artifacts"/crash-* "$artifacts"/leak-* "$artifacts"/timeout-* "$artifacts"/oom-*; do
    [ -e "$found" ] && findings=$((findings + 1))
  done
  echo "${executions:-?} ${rate:-?} $findings $status" >"$build/fuzz-logs/$target.result"
}

for target in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do
    wait -n || true
  done
  echo "== fuzz_$target for ${seconds} s"
  rm -f "$build/fuzz-logs/$target.result"
  run_target "$target" &
done
wait

failed=0
rows=()
for target in "${targets[@]}"; do
  executions="?" rate="?" findings=0 status="no result"
  if [ -f "$build/fuzz-logs/$target.result" ]; then
    read -r executions rate findings status <"$build/fuzz-logs/$target.result"
  fi
  shown="$findings"
  if [ "$status" != 0 ] || [ "$findings" -gt 0 ]; then
    failed=1
    [ "$findings" -gt 0 ] || shown="exit $status"
    echo "fuzz_$target FAILED; the end of $build/fuzz-logs/$target.log:"
    tail -n 40 "$build/fuzz-logs/$target.log" | sed 's/^/   | /'
    for found in "$build/fuzz-artifacts/$target"/{crash,leak,timeout,oom}-*; do
      [ -e "$found" ] || continue
      mkdir -p "$root/fuzz/regressions/$target"
      cp "$found" "$root/fuzz/regressions/$target/"
      echo "   saved fuzz/regressions/$target/$(basename "$found")"
    done
  fi
  rows+=("$(printf '%-12s %12s %10s %s' "$target" "$executions" "$rate" "$shown")")
done

echo
printf '%-12s %12s %10s %s\n' target executions exec/s findings
printf '%s\n' "${rows[@]}"
exit "$failed"
