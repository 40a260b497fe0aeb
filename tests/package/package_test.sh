#!/usr/bin/env bash
# The releases as a person gets them: scripts/package.sh builds them into
# dist/, and again in a copy of the tree in a folder of another name (with a
# space in it) whose build-win32/ the Windows test stage's build made first,
# without a release date: both give the same bytes. Then each Debian package
# is checked as a file (fields, files,
# desktop-file-validate, appstreamcli, lintian, man; the KWin effect's package
# of its own, where it was built, beside the programs' one), installed, run
# and removed in a minimal root of its Debian release made for the test (the
# Debian 13 package is checked by Debian 13's tools, in the root of
# scripts/debian13/), and the Windows zip's
# program started under Wine. The command-line program is checked where the
# packages hold it. What each part saw is kept in build-package/.
# Usage: tests/package/package_test.sh
set -uo pipefail
# A packager of the test's own where none is given (scripts/package.sh).
[[ -n ${DEBEMAIL:-} ]] || export DEBEMAIL="Vellumar10 package test <package-test@example.org>"
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
work=$top/build-package

"$top/scripts/package.sh" || exit 1
mkdir -p "$work"
# The files of the tree as they are now, committed or not.
copy="$work/another clone/vellumar10 copy"
rm -rf "$work/another clone"
mkdir -p "$copy"
git -C "$top" ls-files -z --cached --others --exclude-standard |
  tar -C "$top" --null -T - -cf - | tar -C "$copy" -xf - || { echo "cannot copy the tree to $copy" >&2; exit 1; }
{ env -u SOURCE_DATE_EPOCH "$copy/scripts/test-windows.sh" --programs-only && "$copy/scripts/package.sh"; } \
  >"$work/package-again.log" 2>&1 || { cat "$work/package-again.log"; exit 1; }
deb13=$(ls "$top"/dist/vellumar10_*+deb13_*.deb)
for file in "$top"/dist/vellumar10_*.deb; do
  [[ $file == "$deb13" ]] || deb=$file
done
# The KWin effect's packages of each release, where the effect was built.
effect=""
effect13=""
for file in "$top"/dist/vellumar10-kwin-effect_*.deb; do
  if [[ $file == *+deb13_* ]]; then
    effect13=$file
  elif [[ -f $file ]]; then
    effect=$file
  fi
done
zip=$(ls "$top"/dist/vellumar10-*-win32.zip)
cli=no
contents=$(dpkg-deb -c "$deb")
grep -q ' \./usr/bin/vellumar10-cli$' <<<"$contents" && cli=yes

passed=0
failed=0
part() {
  local name=$1
  shift
  echo "== $name"
  if "$@"; then
    passed=$((passed + 1))
    echo "PASS $name"
  else
    failed=$((failed + 1))
    echo "FAIL $name"
  fi
}
part "the packages built in two folders are the same bytes" diff "$top/dist/SHA256SUMS" "$copy/dist/SHA256SUMS"
# Every package is in SHA256SUMS, so that the comparison above covers it.
listed_in_sums() {
  local file
  for file in "$top"/dist/*.deb "$top"/dist/*.zip; do
    grep -qF "  $(basename "$file")" "$top/dist/SHA256SUMS" || { echo "SHA256SUMS does not list $(basename "$file")"; return 1; }
  done
}
part "SHA256SUMS lists every package" listed_in_sums
part "the Debian 12 package as a file" "$here/check_deb.sh" "$deb" "$work/deb"
if [[ -n $effect ]]; then
  part "the Debian 12 package of the KWin effect as a file" \
    "$here/check_kwin_effect_deb.sh" "$effect" "$deb" "$work/kwin-effect-deb"
else
  echo "== no KWin effect package for Debian 12 (built where kwin-dev is installed): its checks are skipped"
fi
part "the Debian 12 package installed, run and removed in a minimal Debian 12 root" \
  "$top/tests/support/with-xvfb.sh" unshare --mount --propagation private \
  "$here/in_debian_root.sh" "$deb" "$work/root" "$work/debian-root" bookworm ${effect:+"$effect"}
part "the Debian 13 package as a file, checked in the Debian 13 root" \
  "$top/scripts/debian13/enter.sh" /src/tests/package/check_deb.sh "/src/dist/$(basename "$deb13")" \
  /build/package-deb "+deb13"
if [[ -n $effect13 ]]; then
  part "the Debian 13 package of the KWin effect as a file, checked in the Debian 13 root" \
    "$top/scripts/debian13/enter.sh" /src/tests/package/check_kwin_effect_deb.sh "/src/dist/$(basename "$effect13")" \
    "/src/dist/$(basename "$deb13")" /build/package-kwin-effect-deb
else
  echo "== no KWin effect package for Debian 13: its checks are skipped"
fi
part "the Debian 13 package installed, run and removed in a minimal Debian 13 root" \
  "$top/tests/support/with-xvfb.sh" unshare --mount --propagation private \
  "$here/in_debian_root.sh" "$deb13" "$work/root13" "$work/debian13-root" trixie ${effect13:+"$effect13"}
part "the Windows zip under Wine" "$top/tests/wine/with-wine-prefix.sh" "$top/tests/support/with-xvfb.sh" \
  "$here/zip_under_wine.sh" "$zip" "$cli" "$work/zip"
echo "packages: $passed passed, $failed failed"
((failed == 0))
