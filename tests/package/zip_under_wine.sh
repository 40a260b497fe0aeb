#!/usr/bin/env bash
# The Windows zip as a person gets it: unpacked into an empty folder it holds
# one folder with the programs and their held-buttons guardian, README.txt
# and LICENSE.txt (Windows text files, the licence with the notices of the
# runtime linked in), the window program and the guardian need no DLL beyond
# Windows' own, the window starts under Wine from that folder, which holds
# nothing else, and the console program, when there, prints its version.
# Usage (with DISPLAY and WINEPREFIX set, see with-xvfb.sh and
# with-wine-prefix.sh): zip_under_wine.sh ZIP CLI_EXPECTED(yes|no) ARTIFACT_FOLDER
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/../support/waiting.sh"
top=$(cd "$(dirname "$0")/../.." && pwd)
zip=$(realpath "$1")
cli_expected=$2
artifacts=$(realpath -m "$3")
project_version=$(sed -n 's/^project(Vellumar10 VERSION \([0-9.]*\) .*/\1/p' "$top/CMakeLists.txt")
rm -rf "$artifacts"
mkdir -p "$artifacts"

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

unpacked=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-zip.XXXXXX")
app=""
cleanup() {
  [[ -n $app ]] && kill "$app" 2>/dev/null
  wineserver -k 2>/dev/null || true
  rm -rf "$unpacked"
}
trap cleanup EXIT

echo "== what the zip holds"
unzip -q "$zip" -d "$unpacked"
folder=Vellumar10-$project_version-win32
expected=("$folder" "$folder/LICENSE.txt" "$folder/README.txt" "$folder/Vellumar10.exe" "$folder/vellumar10-guard.exe")
[[ $cli_expected == yes ]] && expected+=("$folder/vellumar10-cli.exe")
diff <(printf '%s\n' "${expected[@]}" | sort) <(cd "$unpacked" && find . -mindepth 1 -printf '%P\n' | sort) ||
  fail "the zip does not hold exactly ${expected[*]}"
cd "$unpacked/$folder"
for text in README.txt LICENSE.txt; do
  [[ $(grep -c $'[^\r]$\|^$' "$text") -eq 0 ]] || fail "$text has lines without CR LF"
done
# The README of the Windows edition, not of the Linux source tree.
grep -qF 'Start Vellumar10.exe' README.txt && ! grep -qE 'apt-get|scripts/|cmake' README.txt ||
  fail "README.txt is not the Windows edition's own"
for notice in "Copyright (c) 2026 the Vellumar10 authors" "Copyright (c) 2009-2016 the mingw-w64 project" \
  "Copyright (c) 1997-2001 Lucent Technologies" "Copyright (c) 2011-2016 mingw-w64 project"; do
  grep -qF "$notice" LICENSE.txt || fail "LICENSE.txt lacks \"$notice\""
done
stat -c '%s %n' -- *
"$top/tests/wine/program_stands_alone.sh" i686-w64-mingw32-objdump Vellumar10.exe
"$top/tests/wine/program_stands_alone.sh" i686-w64-mingw32-objdump vellumar10-guard.exe

echo "== Vellumar10.exe starts under Wine from the unpacked folder"
wine ./Vellumar10.exe >"$artifacts/program.log" 2>&1 &
app=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --classname vellumar10.exe | head -n 1) ||
  fail "the window did not open: $(cat "$artifacts/program.log")"
sleep 1
timeout 10 import -window root "$artifacts/window.png"
caption=$(xdotool getwindowname "$window")
[[ -n $caption ]] || fail "the window has no caption"
xdotool windowfocus "$window"
xdotool key alt+F4
wait_until_gone 10 "$app" || fail "the program did not end when its window closed"
app=""
echo "window \"$caption\" shown (screenshot window.png) and closed"

if [[ $cli_expected == yes ]]; then
  echo "== vellumar10-cli.exe prints its version"
  version=$(timeout 60 wine ./vellumar10-cli.exe --version 2>/dev/null | tr -d '\r') ||
    fail "vellumar10-cli.exe --version failed"
  [[ $version == *"$project_version"* ]] || fail "vellumar10-cli.exe --version says \"$version\""
  echo "$version"
else
  echo "== vellumar10-cli.exe is not in the zip: its check is skipped"
fi
echo "zip_under_wine: all checks passed; screenshot in $artifacts"
