#!/usr/bin/env bash
# Installs what the GNOME backend needs, builds it with its tests in
# build-gnome/, and runs them: the unit tests, then each group of desktop
# tests on a throwaway headless mutter, then prints the injection figures
# measured on one more.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh" --with-gnome

cmake -S "$top" -B "$top/build-gnome" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build-gnome" -j"$jobs" --target gnome_unit_tests gnome_tests gnome_injection_figures
ctest --test-dir "$top/build-gnome" -L gnome --output-on-failure -j"$jobs" --timeout 300

echo "== GNOME injection figures"
"$top/tests/gnome/with-headless-mutter.sh" "$top/build-gnome/tests/gnome/gnome_injection_figures"
