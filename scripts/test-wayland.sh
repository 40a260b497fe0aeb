#!/usr/bin/env bash
# Installs what is missing (with the Wayland packages), builds the wlroots
# backend and its tests in build-wayland/, and runs them: the unit tests,
# then the end-to-end tests, each on a throwaway headless sway of its own
# (tests/wayland/with-sway.sh), under the user vellumar-test when run as root,
# the command-line program's replay ends among them;
# then the tests that call from two threads and release on the backend's end
# again under ThreadSanitizer (build-wayland-tsan/).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh" --with-wayland

targets=(wlroots_unit_tests wlroots_e2e_tests wayland_pointer_watcher vellumar10-cli)
build() {
  local dir=$1
  shift
  cmake -S "$top" -B "$top/$dir" -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_BENCH=OFF "$@" >/dev/null
  cmake --build "$top/$dir" -j"$jobs" --target "${targets[@]}"
}

echo "== wlroots backend"
build build-wayland -DCMAKE_BUILD_TYPE=RelWithDebInfo
"$top/build-wayland/tests/wayland/wlroots_unit_tests" --gtest_brief=1
"$top/tests/wayland/with-sway.sh" --each-test "$top/build-wayland/tests/wayland/wlroots_e2e_tests" \
  --gtest_filter=-OutputRemoval.*
"$top/tests/wayland/with-sway.sh" --nested --each-test "$top/build-wayland/tests/wayland/wlroots_e2e_tests" \
  --gtest_filter=OutputRemoval.*
"$top/tests/wayland/with-sway.sh" "$top/tests/wayland/cli_buttons_on_sway_test.sh" \
  "$top/build-wayland/cli/vellumar10-cli" "$top/build-wayland/tests/wayland/wayland_pointer_watcher"

echo "== wlroots backend under ThreadSanitizer"
build build-wayland-tsan -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=thread
"$top/tests/wayland/with-sway.sh" --each-test "$top/build-wayland-tsan/tests/wayland/wlroots_e2e_tests" \
  --gtest_filter='PointerMotion.CallsFromTwoThreadsAtOnce:Buttons.*'
