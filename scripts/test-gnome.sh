#!/usr/bin/env bash
# Installs what the GNOME backend needs, builds it with its tests in
# build-gnome/, and runs them: the unit tests, then each group of desktop
# tests on a throwaway headless mutter or GNOME Shell, then prints the
# injection figures and the replay start figures measured on one more each,
# and the recording figures through the Shell extension, through the screen
# cast alone, and on Xvfb beside them.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh" --with-gnome

cmake -S "$top" -B "$top/build-gnome" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
# All of it: a test installs the build as a person would, which takes every
# installed file made.
cmake --build "$top/build-gnome" -j"$jobs"
ctest --test-dir "$top/build-gnome" -L gnome --output-on-failure -j"$jobs" --timeout 300

echo "== GNOME injection figures"
"$top/tests/gnome/with-headless-mutter.sh" "$top/build-gnome/tests/gnome/gnome_injection_figures"
echo "== GNOME replay start figures"
"$top/tests/gnome/with-headless-mutter.sh" "$top/build-gnome/tests/gnome/gnome_replay_start_figures"

echo "== GNOME recording figures: through the Shell extension, through the screen cast alone, and on X11"
figures=$top/build-gnome/tests/gnome/gnome_recording_figures
"$top/tests/gnome/with-headless-mutter.sh" --shell-extensions "$top/build-gnome/tests/gnome/test-extension" \
  "$figures" gnome
"$top/tests/gnome/with-headless-mutter.sh" "$figures" gnome
"$top/tests/support/with-xvfb.sh" "$figures" x11
