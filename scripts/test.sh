#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, engine,
# window and end-to-end tests (each X test on a throwaway Xvfb), then the unit
# and engine tests again under AddressSanitizer with UndefinedBehaviorSanitizer,
# the timer tests under ThreadSanitizer, a minute of fuzzing per reader, the
# Windows edition cross-built and run under Wine, and the Debian package and
# the Windows zip built, checked and installed as a person would.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The Wayland packages bring the wlroots backend and its tests on headless sway.
"$top/scripts/install-deps.sh" --with-wayland

configure_and_build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$top/$dir" "$@" >/dev/null
  cmake --build "$top/$dir" -j"$jobs"
}

# Every option is set here, so a build folder configured otherwise before (by
# scripts/run.sh, without tests) still builds and runs them; a run that finds
# no tests fails.
echo "== build and test"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMAR_BUILD_APP=ON \
  -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=ON -DVELLUMAR_SANITIZE=
ctest --test-dir "$top/build" --output-on-failure -j"$jobs" --timeout 300 --no-tests=error

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=address,undefined \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF
# The ten-million-sample recording takes minutes under the sanitizers; the
# plain build runs it.
ctest --test-dir "$top/build-asan" --output-on-failure -j"$jobs" --timeout 300 -LE large --no-tests=error

echo "== ThreadSanitizer"
# The timer's own tests, the engine recording and replaying over the real
# timer thread while the test plays the window thread, and the command-line
# program's commands with their timer thread, signals and progress line.
cmake -S "$top" -B "$top/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=thread \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build-tsan" -j"$jobs" --target timer_tests engine_realtime_tests cli_tests
"$top/build-tsan/tests/timer/timer_tests"
"$top/build-tsan/tests/engine/engine_realtime_tests"
"$top/build-tsan/tests/cli/cli_tests" --gtest_brief=1

echo "== fuzzing the trace readers"
"$top/scripts/fuzz.sh" 60

echo "== the Windows edition, cross-built and tested under Wine"
"$top/scripts/test-windows.sh"

echo "== packages"
"$top/tests/package/package_test.sh"
