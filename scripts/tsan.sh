#!/usr/bin/env bash
# Builds the thread-heavy tests with ThreadSanitizer and runs them: the work
# queues and threads, the level-editor pipe (also as the frame loop runs it),
# events, interning and logging, the program's exit paths, the services
# that hand work between threads (asset loading, language switch), and the
# mission golden (battlesim on the built bundle), whose encounter level is
# built on the worker thread, and the music players with their streaming threads.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${QRN_TSAN_BUILD_DIR:-$root/build-tsan}"
jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DQRN_TSAN=ON -DQRN_SANITIZE=OFF \
  -DQRN_BUILD_BENCH=OFF
cmake --build "$build" -j "$jobs" --target test_Framework_Core_Runtime test_Framework_Engine_Services \
  test_Framework_Engine_System test_Framework_Audio battlesim bundle
export TSAN_OPTIONS="${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp}"
cd "$build"
# Death tests fork, which ThreadSanitizer does not support once threads ran;
# the long-list event test only checks recursion depth and is far too slow here.
ctest --output-on-failure -j "$jobs" \
  -R '^(WorkQueueTest|ThreadTest|SleepSecondsTest|NamedPipeTest|EventTest|Interning|StringPool|BusyLock|AssetHandlerTest|LocalizationTest|SettingsTest\.Pipe|ProgramExitTest|FrameLoopRunTest|LogHandlerTest|MusicPlayerTest|OALMusicDriver|golden_mission$)' \
  -E 'DeathTest|LongListIsDestroyed'
