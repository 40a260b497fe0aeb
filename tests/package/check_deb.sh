#!/usr/bin/env bash
# The Debian package as a file: its control fields, the files it installs, and
# what desktop-file-validate, appstreamcli, lintian and man say about them.
# Errors fail; warnings are printed. The tools' reports are kept in the given
# folder.
# A package for another Debian release carries REVISION_SUFFIX after the
# changelog's revision (scripts/build-deb.sh).
# Usage: check_deb.sh PACKAGE.deb ARTIFACT_FOLDER [REVISION_SUFFIX]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
deb=$(realpath "$1")
artifacts=$(realpath -m "$2")
suffix=${3:-}
rm -rf "$artifacts"
mkdir -p "$artifacts"
tree=$artifacts/contents
dpkg-deb -x "$deb" "$tree"

failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
field() { dpkg-deb -f "$deb" "$1"; }

echo "== control fields"
project_version=$(sed -n 's/^project(Vellumar10 VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
changelog_version=$(dpkg-parsechangelog -l "$top/packaging/changelog" -S Version)
[[ ${changelog_version%-*} == "$project_version" ]] ||
  fail "packaging/changelog is at $changelog_version, the project at $project_version"
[[ $(field Version) == "$changelog_version$suffix" && $changelog_version == "$project_version"-* ]] ||
  fail "Version is $(field Version), not $project_version with the changelog's Debian revision$suffix"
[[ $(field Architecture) == "$(dpkg --print-architecture)" ]] || fail "Architecture is $(field Architecture)"
[[ $(field Section) == utils ]] || fail "Section is $(field Section)"
depends=$(field Depends)
# The first two are declared; the others only dpkg-shlibdeps finds.
for package in fonts-ipafont-gothic libqt6svg6 libqt6widgets6 libc6 libx11-6 libxtst6 libxrandr2; do
  [[ ", $depends," == *", $package"[\ ,]* ]] || fail "Depends lacks $package: $depends"
done
[[ $(field Description | wc -l) -gt 2 ]] || fail "the Description has no long part"
# The packager, with an address (the project has none of its own), also
# signs the changelog's unsigned entries.
contact='^[^<]+ <[^@>]+@[^>]+>$'
[[ $(field Maintainer) =~ $contact ]] || fail "Maintainer is \"$(field Maintainer)\", no NAME <ADDRESS>"
zcat "$tree/usr/share/doc/vellumar10/changelog.Debian.gz" | grep -q '^ -- .* <>  ' &&
  fail "the package's changelog has an entry signed with no address"
# The window falls back to XWayland without Qt's Wayland plugin.
[[ $(field Recommends) == qt6-wayland ]] || fail "Recommends is \"$(field Recommends)\", not qt6-wayland"
echo "Version: $(field Version)"
echo "Maintainer: $(field Maintainer)"
echo "Depends: $depends"

echo "== files"
expected=(
  usr/bin/vellumar10
  usr/share/applications/vellumar10.desktop
  usr/share/icons/hicolor/scalable/apps/vellumar10.svg
  usr/share/metainfo/vellumar10.metainfo.xml
  usr/share/man/man1/vellumar10.1.gz
  usr/share/doc/vellumar10/copyright
  usr/share/doc/vellumar10/changelog.Debian.gz
)
if [[ -e $tree/usr/bin/vellumar10-cli ]]; then
  expected+=(usr/share/man/man1/vellumar10-cli.1.gz usr/share/applications/vellumar10-cli.desktop)
  echo "vellumar10-cli is in the package"
else
  echo "vellumar10-cli is not in the package"
fi
# The GNOME backend (it links PipeWire) comes with the Shell extension it reads
# through, which lets only the installed programs watch.
extension=usr/share/gnome-shell/extensions/pointer-watch@vellumar10
if objdump -p "$tree/usr/bin/vellumar10" | grep -q 'NEEDED.*libpipewire'; then
  expected+=("$extension/metadata.json" "$extension/extension.js")
  echo "the GNOME Shell extension is in the package"
else
  echo "the GNOME backend and its Shell extension are not in the package"
fi
for path in "${expected[@]}"; do
  [[ -f $tree/$path ]] || fail "the package does not install /$path"
done
grep -qF "Copyright: 2026 the Vellumar10 authors" "$tree/usr/share/doc/vellumar10/copyright" ||
  fail "the copyright file does not name the authors"
grep -qF " Permission is hereby granted, free of charge" "$tree/usr/share/doc/vellumar10/copyright" ||
  fail "the copyright file does not hold the MIT licence"

if [[ -f $tree/$extension/extension.js ]]; then
  grep -qxF "const ALLOWED_PROGRAMS = ['/usr/bin/vellumar10', '/usr/bin/vellumar10-cli'];" \
    "$tree/$extension/extension.js" || fail "the Shell extension does not allow exactly the installed programs"
  python3 -c 'import json, sys; assert json.load(open(sys.argv[1]))["uuid"] == "pointer-watch@vellumar10"' \
    "$tree/$extension/metadata.json" || fail "the Shell extension's metadata.json does not give its UUID"
fi

echo "== desktop-file-validate"
for entry in "$tree"/usr/share/applications/*.desktop; do
  desktop-file-validate "$entry" || fail "desktop-file-validate reports errors in $(basename "$entry")"
  # KWin grants its fake input only to the program an entry names by the
  # absolute path it runs from.
  program=/usr/bin/$(basename "$entry" .desktop)
  grep -qx "Exec=$program" "$entry" || fail "$(basename "$entry") does not run $program by its absolute path"
  grep -qx 'X-KDE-Wayland-Interfaces=org_kde_kwin_fake_input' "$entry" ||
    fail "$(basename "$entry") does not ask KWin for its fake input"
done
if [[ -e $tree/usr/share/applications/vellumar10-cli.desktop ]]; then
  grep -qx 'NoDisplay=true' "$tree/usr/share/applications/vellumar10-cli.desktop" ||
    fail "the command line's entry would show in menus"
fi

echo "== appstreamcli validate --no-net"
metainfo=$tree/usr/share/metainfo/vellumar10.metainfo.xml
# It fails on warnings too; only its errors count here.
appstreamcli validate --no-net "$metainfo" >"$artifacts/appstream.txt" 2>&1 || true
grep -E '^[EWIP]:' "$artifacts/appstream.txt" || echo "(no issues)"
grep -q '^E:' "$artifacts/appstream.txt" && fail "appstreamcli reports errors"
grep -qF "<release version=\"$project_version\"" "$metainfo" || fail "the metainfo has no release $project_version"
! grep -q '<screenshot[ >]' "$metainfo" || grep -q '<caption>.' "$metainfo" ||
  fail "the metainfo's screenshot has no caption"

echo "== lintian"
# lintian complains when run as root, which CI is; its checks are the same.
lintian --display-info --pedantic "$deb" >"$artifacts/lintian.txt" 2>&1 || true
grep -v '^running with root privileges' "$artifacts/lintian.txt" | grep -E '^[EWIPX]:' || echo "(no tags)"
grep -q '^E:' "$artifacts/lintian.txt" && fail "lintian reports errors"

echo "== man pages"
for page in "$tree"/usr/share/man/man1/*.1.gz; do
  name=$(basename "$page" .1.gz)
  warnings=$(MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "man warns about $name.1: $warnings"
  MANWIDTH=80 man -l "$page" 2>/dev/null >"$artifacts/$name.1.txt"
  for section in NAME SYNOPSIS DESCRIPTION FILES "EXIT STATUS" EXAMPLES; do
    grep -qx "$section" "$artifacts/$name.1.txt" || fail "$name.1 has no $section section"
  done
  grep -q "^ *$name " "$artifacts/$name.1.txt" || fail "$name.1 does not name $name"
  echo "$name.1: $(wc -l <"$artifacts/$name.1.txt") lines at 80 columns, no warnings"
done

if ((failures > 0)); then
  echo "check_deb: $failures checks failed; reports in $artifacts" >&2
  exit 1
fi
echo "check_deb: all checks passed; reports in $artifacts"
