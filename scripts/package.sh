#!/usr/bin/env bash
# Builds the releases into dist/: the Debian package of the Linux edition
# (cpack -G DEB in build-deb/, with Debian's own build flags), the zip of the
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
# The same commit gives the same packages: cpack dates the Debian package's
# entries and members at the changelog's release time (the zip takes its
# release date from the changelog too).
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$top/packaging/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# Hardened as Debian builds its own packages; the folders of the tree and the
# builds are mapped away (VELLUMAR_MAP_BUILD_PATHS), as Debian's reproducible
# builds do, so a clone of another name builds the same bytes.
debian_flags() {
  (cd "$top" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1")
}

echo "== Debian package (build-deb/)"
cmake -S "$top" -B "$top/build-deb" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_MAP_BUILD_PATHS=ON -DVELLUMAR_MAINTAINER="$maintainer" \
  -DCMAKE_CXX_FLAGS="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags LDFLAGS)" >/dev/null
cmake --build "$top/build-deb" -j"$jobs"
rm -f "$top"/build-deb/*.deb
(cd "$top/build-deb" && cpack -G DEB >/dev/null)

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
cp "$top"/build-deb/*.deb "$windows"/packaging/*.zip "$top/dist/"
cd "$top/dist"
sha256sum -- *.deb *.zip >SHA256SUMS
echo "== dist/"
stat -c '%s %n' -- *.deb *.zip SHA256SUMS
