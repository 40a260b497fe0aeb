#!/usr/bin/env bash
# Builds the Debian packages of the Linux edition for the Debian release this
# runs on into BUILD_FOLDER (vellumar10, and vellumar10-kwin-effect where the
# KWin effect is built) (cpack -G DEB, with Debian's own build flags),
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

# Built from a clean folder, as Debian builds its packages: nothing an
# earlier configure kept (the KWin effect's own cache below keeps the flags it
# was first made with) changes the bytes.
if [[ -f $build/CMakeCache.txt ]]; then
  rm -rf "$build"
fi
cxxflags="$(debian_flags CPPFLAGS) $(debian_flags CXXFLAGS)"
ldflags=$(debian_flags LDFLAGS)
# The KWin effect is a build of its own (platform/wayland/kde/kwin_effect.cmake),
# which takes its flags from the environment, as CMake does. Its folders are
# not mapped away as the programs' are, and dpkg-buildflags maps none with a
# space in it, so it is built without debugging information, which would
# carry them into its GNU build ID (the package strips it all the same).
CXXFLAGS="$(debian_flags CPPFLAGS) $(DEB_CXXFLAGS_MAINT_STRIP=-g debian_flags CXXFLAGS)"
LDFLAGS=$ldflags
export CXXFLAGS LDFLAGS
cmake -S "$top" -B "$build" -DCMAKE_BUILD_TYPE=None -DCMAKE_INSTALL_PREFIX=/usr \
  -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_MAP_BUILD_PATHS=ON \
  -DVELLUMAR_MAINTAINER="$maintainer" -DVELLUMAR_DEBIAN_REVISION_SUFFIX="$suffix" \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >/dev/null
cmake --build "$build" -j"$jobs"
rm -f "$build"/*.deb
(cd "$build" && cpack -G DEB >/dev/null)
