#!/usr/bin/env bash
# Installs mingw-w64 and Wine when missing, cross-builds the 32-bit Windows
# program and its tests in build-win32/, and runs them under Wine in a
# throwaway prefix: the unit, engine, timer and window tests, then the program
# end to end on a throwaway X server.
#   scripts/test-windows.sh [--programs-only]
# --programs-only builds only the two programs, as the tests leave them in
# build-win32/, and runs nothing (the package check builds a zip from them).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
targets=()
if [[ ${1:-} == --programs-only ]]; then
  targets=(--target vellumar10 vellumar10-cli)
elif [[ $# -gt 0 ]]; then
  echo "usage: scripts/test-windows.sh [--programs-only]" >&2
  exit 2
fi
"$top/scripts/install-deps.sh" --with-windows

echo "== Windows build (mingw-w64 i686, static)"
# All options given, so a build-win32/ configured without the tests (as the
# README's build command does) still builds and runs them.
cmake -S "$top" -B "$top/build-win32" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELLUMAR_SANITIZE= -DVELLUMAR_BUILD_APP=ON -DVELLUMAR_BUILD_TESTS=ON \
  -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_FUZZ=OFF >/dev/null
cmake --build "$top/build-win32" -j"$jobs" "${targets[@]}"
[[ ${#targets[@]} -eq 0 ]] || exit 0

echo "== Windows tests under Wine"
"$top/tests/wine/with-wine-prefix.sh" \
  ctest --test-dir "$top/build-win32" --output-on-failure --no-tests=error -j"$jobs" --timeout 300
