#!/usr/bin/env bash
# Installs mingw-w64 and Wine when missing, cross-builds the 32-bit Windows
# program and its tests in build-win32/, and runs them under Wine in a
# throwaway prefix: the unit, engine, timer and window tests, then the program
# end to end on a throwaway X server.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)
"$top/scripts/install-deps.sh" --with-windows

echo "== Windows build (mingw-w64 i686, static)"
cmake -S "$top" -B "$top/build-win32" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build-win32" -j"$jobs"

echo "== Windows tests under Wine"
"$top/tests/wine/with-wine-prefix.sh" \
  ctest --test-dir "$top/build-win32" --output-on-failure -j"$jobs" --timeout 300 --no-tests=error
