#!/usr/bin/env bash
# Installs what the GNOME backend needs, builds it with its tests in
# build-gnome/, and runs them: the unit tests, then each group of desktop
# tests on a throwaway headless mutter, then the injection figures.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh" --with-gnome

cmake -S "$top" -B "$top/build-gnome" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build-gnome" -j"$jobs" --target gnome_tests
ctest --test-dir "$top/build-gnome" -L gnome --output-on-failure -j"$jobs" --timeout 300
