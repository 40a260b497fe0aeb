#!/usr/bin/env bash
# `cmake --install BUILD` as the README gives it, under two throwaway
# prefixes (one with a space) and once staged by DESTDIR under a third: both
# programs, the desktop entries, the icon, the metainfo, both man pages and
# the GNOME Shell extension are installed; the entries run, and the extension
# allows, the programs of the prefix installed to, whatever prefix the build
# was configured with; the installed programs answer --version.
# Usage: install_tree_test.sh BUILD_FOLDER VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-install.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Checks what was installed under ROOT for the prefix PREFIX (ROOT is PREFIX
# itself, or DESTDIR/PREFIX), Exec= as the desktop entry specification
# writes PREFIX/bin/PROGRAM: quoted where the path holds a space.
check_installed() {
  local root=$1 prefix=$2 path program exec extension
  for path in bin/vellumar10 bin/vellumar10-cli share/applications/vellumar10.desktop \
    share/icons/hicolor/scalable/apps/vellumar10.svg share/metainfo/vellumar10.metainfo.xml \
    share/man/man1/vellumar10.1.gz share/man/man1/vellumar10-cli.1.gz; do
    [[ -f $root/$path ]] || fail "cmake --install under $prefix did not install $path"
  done
  for program in vellumar10 vellumar10-cli; do
    exec="Exec=$prefix/bin/$program"
    [[ $prefix == *" "* ]] && exec="Exec=\"$prefix/bin/$program\""
    [[ -f $root/share/applications/$program.desktop ]] && {
      grep -qxF "$exec" "$root/share/applications/$program.desktop" ||
        fail "under $prefix $program.desktop says $(grep '^Exec=' "$root/share/applications/$program.desktop"), not $exec"
    }
    said=$("$root/bin/$program" --version 2>&1)
    [[ $said == "$program $version" ]] || fail "the $program installed under $prefix says \"$said\" to --version"
  done
  extension=$root/share/gnome-shell/extensions/pointer-watch@vellumar10/extension.js
  # Where the build holds the GNOME backend.
  if [[ -d $build/platform/wayland/gnome/extension/installed ]]; then
    grep -qxF "const ALLOWED_PROGRAMS = ['$prefix/bin/vellumar10', '$prefix/bin/vellumar10-cli'];" "$extension" ||
      fail "the extension installed under $prefix allows $(grep -s '^const ALLOWED_PROGRAMS' "$extension" || echo nothing)"
  fi
}

for prefix in "$work/first" "$work/second prefix"; do
  cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install $build --prefix $prefix failed"; continue; }
  check_installed "$prefix" "$prefix"
done
# Staged: the files name the prefix, not the staging folder.
prefix=/opt/vellumar10-staged
if DESTDIR="$work/stage" cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1; then
  check_installed "$work/stage$prefix" "$prefix"
  ! grep -rqF "$work/stage" "$work/stage$prefix/share" || fail "a file installed with DESTDIR names the staging folder"
else
  cat "$work/install.log" >&2
  fail "DESTDIR=$work/stage cmake --install $build --prefix $prefix failed"
fi
((failures == 0)) && echo "install_tree: both programs, their pages, entries and extension installed from $build under two prefixes and DESTDIR"
((failures == 0))
