#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit, engine,
# window and end-to-end tests (each X test on a throwaway Xvfb, the wlroots
# ones on headless sway, the GNOME ones on headless mutter and GNOME Shell), then all of them again, the program included, under
# AddressSanitizer with UndefinedBehaviorSanitizer, the timer, engine and
# command-line tests over real timer threads under ThreadSanitizer, a minute of
# fuzzing per reader, the Windows edition cross-built and run under Wine, and
# the Debian package and the Windows zip built, checked and installed as a
# person would.
#
# Every build folder is configured with all of its options given, so a folder
# an earlier command configured otherwise (./scripts/run.sh leaves the tests
# out of build/) still builds and runs the tests; a run that finds no tests
# fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
# The Wayland packages bring the wlroots backend and its tests on headless
# sway, the GNOME ones the GNOME backend and its tests on headless mutter and
# GNOME Shell, the KDE ones the KDE backend and its tests on headless KWin.
"$top/scripts/install-deps.sh" --with-wayland --with-gnome --with-kde

echo "== formatting"
"$top/scripts/check-format.sh"

configure_and_build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$top/$dir" "$@" >/dev/null
  cmake --build "$top/$dir" -j"$jobs"
}

run_tests() {
  ctest --test-dir "$top/$1" --output-on-failure --no-tests=error -j"$jobs" --timeout 300 "${@:2}"
}

echo "== build and test"
configure_and_build build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMAR_SANITIZE= \
  -DVELLUMAR_BUILD_APP=ON -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=ON -DVELLUMAR_FUZZ=OFF
run_tests build

echo "== AddressSanitizer and UndefinedBehaviorSanitizer"
configure_and_build build-asan -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=address,undefined \
  -DVELLUMAR_BUILD_APP=ON -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_FUZZ=OFF
# The plain build alone runs: the ten-million-sample recording (minutes under
# the sanitizers), the counting allocator's tests (it replaces the
# sanitizer's operator new), and the tests on headless mutter and the window
# natively on sway, whose desktop libraries (PipeWire, Qt's Wayland plugin)
# keep allocations and threads of their own that the sanitizers cannot tell
# from the program's, and the tests on headless KWin (not yet tried under the
# sanitizers).
run_tests build-asan -LE "large|counted_heap|gnome|kde|native_window"

echo "== ThreadSanitizer"
# The timer's own tests, the engine recording and replaying over the real
# timer thread while the test plays the window thread, and the command-line
# program's commands with their timer thread, signals and progress line.
cmake -S "$top" -B "$top/build-tsan" -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=thread \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_FUZZ=OFF >/dev/null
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
