#!/usr/bin/env bash
# Builds the releases into dist/: the Debian packages of the Linux edition
# (scripts/build-deb.sh: for Debian 12 in build-deb/, for Debian 13 in the
# Debian 13 root of scripts/debian13/ in build-debian13/deb/), the zip of the
# Windows edition (in build-win32/ when the Windows tests have set it up, else
# in build-zip/), and SHA256SUMS of both, the same bytes at every run from the
# same commit. Installs what is missing first.
#   DEBEMAIL=ADDRESS DEBFULLNAME=NAME scripts/package.sh
# The Debian package names who made it, with a mail address: the project has
# none of its own, so it is the packager's, given as Debian's own tools take
# it (DEBEMAIL may also be "NAME <ADDRESS>").
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
if [[ ${DEBEMAIL:-} == *"<"*">" ]]; then
  maintainer=$DEBEMAIL
elif [[ -n ${DEBEMAIL:-} && -n ${DEBFULLNAME:-} ]]; then
  maintainer="$DEBFULLNAME <$DEBEMAIL>"
else
  echo "package.sh: set DEBEMAIL to your mail address and DEBFULLNAME to your name: the Debian package names who made it." >&2
  exit 2
fi
"$top/scripts/install-deps.sh" --with-windows --with-packaging
# The same commit gives the same packages (the zip takes its release date
# from the changelog, as the Debian packages do).
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$top/packaging/changelog" -STimestamp)
export SOURCE_DATE_EPOCH
echo "== Debian 12 package (build-deb/)"
"$top/scripts/build-deb.sh" "$top/build-deb" "$maintainer"
echo "== Debian 13 package (build-debian13/deb/, built in the Debian 13 root)"
"$top/scripts/debian13/enter.sh" /src/scripts/build-deb.sh /build/deb "$maintainer" +deb13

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
