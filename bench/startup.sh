#!/usr/bin/env bash
# Start-up to the first swapped frame of the logo state and shutdown time of the game on the sample
# bundle, against a minimal SDL program that opens an OpenGL window and swaps once, in one run; each
# line ends with the ratio game / minimal.
# Usage: bench/startup.sh [build-dir]   (default: build-release; configured and built here)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build-release}"
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$build" --target bench_Startup bundle >/dev/null
data="$(mktemp -d)"
trap 'rm -rf "$data"' EXIT
cd "$build"
# Mesa's software renderer: under Xvfb the default driver may give no GLX context.
XDG_DATA_HOME="$data" XDG_RUNTIME_DIR="$data" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy timeout 300 xvfb-run -a -s "-screen 0 1280x720x24" \
  ./bench/bench_Startup --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_format=json --benchmark_out="$data/result.json" \
  --benchmark_out_format=json >/dev/null
python3 - "$data/result.json" <<'PY'
import json, sys
# Medians of the repetitions: the machine's load makes single runs noisy.
runs = {b["run_name"].split("/iterations")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]
        if b.get("aggregate_name") == "median" or b.get("error_occurred")}
def ms(name):
    b = runs[name]
    if b.get("error_occurred"):
        sys.exit(f"{name}: {b.get('error_message')}")
    return b["real_time"] * {"ms": 1.0, "us": 1e-3, "ns": 1e-6, "s": 1e3}[b["time_unit"]]
labels = {"Startup": "start to the first logo frame", "Shutdown": "shutdown"}
for phase in ("Startup", "Shutdown"):
    engine, minimal = ms(phase + "/Engine"), ms(phase + "/MinimalSdlProgram")
    print(f"{labels[phase]:30s} game {engine:8.2f} ms   bare SDL window {minimal:8.2f} ms   ratio {engine / minimal:6.2f} (medians)")
PY
