#!/usr/bin/env bash
# Run in the Debian 13 root by scripts/test-debian13.sh, the source at /src
# (read-only) and the build folder at /build: builds the Linux programs and
# the tests the stage runs (no other test program) with Debian 13's compilers
# and libraries, any warning an error, and runs the ctest labels below.
# Usage: in-root.sh JOBS
set -euo pipefail
jobs=$1

# What the stage runs on Debian 13's desktops: the contract suite of every
# backend and the end-to-end tests on Xvfb, headless sway, mutter, GNOME
# Shell and KWin, the window on each included. One ctest label expression.
labels='x11|wayland|gnome|kde|e2e'

echo "Debian $(cat /etc/debian_version): $(g++ --version | head -n 1), Qt $(dpkg-query -W -f='${Version}' qt6-base-dev)," \
  "GNOME Shell $(dpkg-query -W -f='${Version}' gnome-shell), KWin $(dpkg-query -W -f='${Version}' kwin-wayland)," \
  "sway $(dpkg-query -W -f='${Version}' sway)"
cmake -S /src -B /build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DVELLUMAR_SANITIZE= -DVELLUMAR_BUILD_APP=ON -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF \
  -DVELLUMAR_FUZZ=OFF -DVELLUMAR_TEST_LABELS="${labels//|/;}" >/dev/null
cmake --build /build -j"$jobs"
# A desktop whose tools the root lacks would leave its tests out unseen.
for label in ${labels//|/ }; do
  ctest --test-dir /build -N -L "^$label\$" | grep -q '^Total Tests: [1-9]' ||
    { echo "in-root: no test is labelled $label in the Debian 13 build" >&2; exit 1; }
done
# KWin 6's development files in the root make the program's KWin effect, and
# these tests record through it.
for test in kde_record_on_kwin kde_desktop_contract_with_effect kde_effect_without_opengl; do
  ctest --test-dir /build -N -R "^$test\$" | grep -q '^Total Tests: 1' ||
    { echo "in-root: the Debian 13 build has no $test (no KWin effect built for KWin 6?)" >&2; exit 1; }
done
# Each headless GNOME Shell 48 draws in software on the processor, and its
# tests' answers come late when two of them share two cores: they run one at
# a time, after the others.
ctest --test-dir /build --output-on-failure --no-tests=error -j"$jobs" --timeout 300 -L "$labels" -LE gnome
ctest --test-dir /build --output-on-failure --no-tests=error -j1 --timeout 300 -L gnome
