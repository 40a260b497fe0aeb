#!/usr/bin/env bash
# `cmake --install BUILD` as the README gives it, into a throwaway prefix:
# both programs, the desktop entry, the icon, the metainfo and both man pages
# are installed, and the installed programs answer --version.
# Usage: install_tree_test.sh BUILD_FOLDER VERSION
set -uo pipefail
build=$1
version=$2
prefix=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-install.XXXXXX")
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; fail "cmake --install $build failed"; exit 1; }
for path in bin/vellumar10 bin/vellumar10-cli share/applications/vellumar10.desktop \
  share/icons/hicolor/scalable/apps/vellumar10.svg share/metainfo/vellumar10.metainfo.xml \
  share/man/man1/vellumar10.1.gz share/man/man1/vellumar10-cli.1.gz; do
  [[ -f $prefix/$path ]] || fail "cmake --install did not install $path"
done
for program in vellumar10 vellumar10-cli; do
  said=$("$prefix/bin/$program" --version 2>&1)
  [[ $said == "$program $version" ]] || fail "the installed $program --version says \"$said\""
done
((failures == 0)) && echo "install_tree: both programs and their pages installed from $build"
((failures == 0))
