#!/usr/bin/env bash
# Installs what is missing (with the Wayland packages), builds the wlroots
# backend and its tests in build-wayland/, and runs them: the unit tests,
# then the end-to-end tests, each on a throwaway headless sway of its own
# (tests/wayland/with-sway.sh), under the user vellumar-test when run as root.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh" --with-wayland

cmake -S "$top" -B "$top/build-wayland" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build-wayland" -j"$jobs" --target \
  wlroots_unit_tests wlroots_e2e_tests wayland_pointer_watcher wlroots_press_driver
ctest --test-dir "$top/build-wayland" --output-on-failure --timeout 300 \
  -R '^(wlroots_e2e|wlroots_e2e_nested)$|^(Targets/Landing|LandingEverywhere|Primary|Motion|OpenRefusal)\.'
