#!/usr/bin/env bash
# Builds the releases into dist/: the Debian packages of the Linux edition
# (scripts/build-deb.sh: for Debian 12 in build-deb/, for Debian 13 in the
# Debian 13 root of scripts/debian13/ in build-debian13/deb/), the zip of the
# Windows edition (in build-win32/ when the Windows tests have set it up, else
# in build-zip/), and SHA256SUMS of both, the same bytes at every run from the
# same commit. Installs what is missing first.
#   scripts/package.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
"$top/scripts/install-deps.sh" --with-windows --with-packaging
echo "== Debian 12 package (build-deb/)"
"$top/scripts/build-deb.sh" "$top/build-deb"
echo "== Debian 13 package (build-debian13/deb/, built in the Debian 13 root)"
"$top/scripts/debian13/enter.sh" /src/scripts/build-deb.sh /build/deb +deb13

windows=$top/build-win32
if [[ ! -f $windows/CMakeCache.txt ]]; then
  windows=$top/build-zip
  cmake -S "$top" -B "$windows" -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-i686.cmake" -DCMAKE_BUILD_TYPE=Release \
    -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
fi
echo "== Windows zip ($(basename "$windows")/)"
rm -f "$windows"/packaging/*.zip
cmake --build "$windows" -j"$jobs" --target windows_zip

rm -rf "$top/dist"
mkdir "$top/dist"
cp "$top"/build-deb/*.deb "$top"/build-debian13/deb/*.deb "$windows"/packaging/*.zip "$top/dist/"
cd "$top/dist"
sha256sum -- *.deb *.zip >SHA256SUMS
echo "== dist/"
stat -c '%s %n' -- *.deb *.zip SHA256SUMS
