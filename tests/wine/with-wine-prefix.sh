#!/usr/bin/env bash
# Runs a command with a throwaway 32-bit Wine prefix of its own, set up for
# tests: no Mono or Gecko installer, no debug output, a CJK font linked behind
# the system fonts so Japanese texts render, and windows that Wine frames
# itself (there is no window manager on a test's X server, and Wine would wait
# for one at every window it closes). Removed afterwards.
# Usage: with-wine-prefix.sh command [args...]
set -euo pipefail

prefix=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-wine.XXXXXX")
export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
trap 'wineserver -k 2>/dev/null || true; rm -rf "$prefix"' EXIT

# No display while the prefix is made: nothing may pop up.
DISPLAY= timeout 120 wineboot -i >/dev/null 2>&1
link_key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontLink\SystemLink'
for face in "Tahoma" "MS Shell Dlg" "MS Shell Dlg 2" "Microsoft Sans Serif"; do
  DISPLAY= wine reg add "$link_key" /v "$face" /t REG_MULTI_SZ /d 'ipagp.ttf,IPAPGothic' /f >/dev/null 2>&1
done
DISPLAY= wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f >/dev/null 2>&1
wineserver -w

"$@"
