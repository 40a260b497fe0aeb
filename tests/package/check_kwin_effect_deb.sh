#!/usr/bin/env bash
# The package of the KWin effect as a file, beside the programs' package it
# goes with: it holds the effect and its documents only, depends on exactly
# the programs' version and on exactly the KWin effects library it was built
# for (KWin 6's libkwin, 5.27's libkwineffects), and lintian reports no
# errors; the programs' package depends on no Qt 5, KDE Frameworks or KWin
# library and only suggests it. The tools'
# reports are kept in the given folder.
# Usage: check_kwin_effect_deb.sh EFFECT.deb PROGRAMS.deb ARTIFACT_FOLDER
set -euo pipefail
effect=$(realpath "$1")
programs=$(realpath "$2")
artifacts=$(realpath -m "$3")
rm -rf "$artifacts"
mkdir -p "$artifacts"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

echo "== control fields"
version=$(dpkg-deb -f "$programs" Version)
depends=$(dpkg-deb -f "$effect" Depends)
echo "Depends: $depends"
[[ $(dpkg-deb -f "$effect" Package) == vellumar10-kwin-effect ]] || fail "the effect's package is not vellumar10-kwin-effect"
[[ $(dpkg-deb -f "$effect" Version) == "$version" ]] ||
  fail "the effect's package is at $(dpkg-deb -f "$effect" Version), the programs' at $version"
[[ ", $depends," == *", vellumar10 (= $version),"* ]] || fail "Depends does not pin vellumar10 (= $version): $depends"
# KWin 6's effects are built against libkwin, 5.27's against libkwineffects.
[[ $depends =~ (^|, )(libkwin(effects)?[0-9]+)\ \(=\ [^\)]+\) ]] ||
  fail "Depends does not pin the KWin effects library exactly: $depends"
pinned=${BASH_REMATCH[2]:-}
# The library it pins is the one the effect is linked against.
dpkg-deb -x "$effect" "$artifacts/contents"
plugin=$(find "$artifacts/contents" -name vellumar10_pointer.so)
[[ -n $plugin ]] || fail "the package holds no vellumar10_pointer.so"
library=${pinned%%[0-9]*}
[[ -z $plugin || -z $library ]] || objdump -p "$plugin" | grep -q "NEEDED *$library\.so" ||
  fail "the effect is not linked against the $library it pins"
[[ -z $(dpkg-deb -f "$effect" Recommends) ]] || fail "the effect's package recommends $(dpkg-deb -f "$effect" Recommends)"
programs_depends=$(dpkg-deb -f "$programs" Depends)
[[ ! $programs_depends =~ (libqt5|libkf[56]|libkwin) ]] ||
  fail "the programs' package depends on Qt 5, KDE Frameworks or KWin: $programs_depends"
[[ ", $(dpkg-deb -f "$programs" Suggests)," == *", vellumar10-kwin-effect,"* ]] ||
  fail "the programs' package does not suggest vellumar10-kwin-effect: $(dpkg-deb -f "$programs" Suggests)"
[[ ", $(dpkg-deb -f "$programs" Recommends)," != *"vellumar10-kwin-effect"* ]] ||
  fail "the programs' package recommends the effect, which would bring KWin onto other desktops"

echo "== files"
dpkg-deb -c "$effect" | awk '$1 !~ /^d/ { print $6 }' | sort >"$artifacts/files.txt"
cat "$artifacts/files.txt"
qt=qt5
[[ $pinned == libkwin[0-9]* ]] && qt=qt6
expected="./usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/$qt/plugins/kwin/effects/plugins/vellumar10_pointer.so
./usr/share/doc/vellumar10-kwin-effect/changelog.Debian.gz
./usr/share/doc/vellumar10-kwin-effect/copyright"
[[ $(cat "$artifacts/files.txt") == "$expected" ]] || fail "the effect's package holds other files than the effect and its documents"
shared=$(comm -12 "$artifacts/files.txt" <(dpkg-deb -c "$programs" | awk '$1 !~ /^d/ { print $6 }' | sort))
[[ -z $shared ]] || fail "both packages hold $shared"

echo "== lintian"
lintian --display-info --pedantic "$effect" >"$artifacts/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$artifacts/lintian.txt" | grep -E '^[EWIPX]:' || echo "(no tags)"
grep -q '^E:' "$artifacts/lintian.txt" && fail "lintian reports errors"

if ((failures > 0)); then
  echo "check_kwin_effect_deb: $failures checks failed; reports in $artifacts" >&2
  exit 1
fi
echo "check_kwin_effect_deb: all checks passed; reports in $artifacts"
