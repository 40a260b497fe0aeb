#!/usr/bin/env bash
# Builds the Debian package of the Linux edition for the Debian release this
# runs on into BUILD_FOLDER (cpack -G DEB, with Debian's own build flags),
# MAINTAINER ("NAME <ADDRESS>", see scripts/package.sh) its maintainer. The
# same commit gives the same bytes from any folder: cpack dates the package's
# entries and members at the changelog's release time, and the folders of the
# tree and the build are mapped away (VELLUMAR_MAP_BUILD_PATHS), as Debian's
# reproducible builds do. A package for another release than
# the changelog's first one carries REVISION_SUFFIX (+deb13) after the Debian
# revision, so that the two are told apart and the newer release's wins an
# upgrade.
#   scripts/build-deb.sh BUILD_FOLDER MAINTAINER [REVISION_SUFFIX]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$1
maintainer=$2
suffix=${3:-}
jobs=${CMAKE_BUILD_PARALLEL_LEVEL:-$(nproc)}
SOURCE_DATE_EPOCH=$(dpkg-parsechangelog -l "$top/packaging/changelog" -STimestamp)
export SOURCE_DATE_EPOCH

# Hardened as Debian builds its own packages.
debian_flags() {
  (cd "$top" && DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1")
}

cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_MAP_BUILD_PATHS=ON \
  -DVELLUMAR_MAINTAINER="$maintainer" -DVELLUMAR_DEBIAN_REVISION_SUFFIX="$suffix" \
  -DCMAKE_CXX_FLAGS="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(debian_flags LDFLAGS)" >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
