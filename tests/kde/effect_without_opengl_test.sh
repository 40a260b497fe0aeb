#!/usr/bin/env bash
# The KWin effect on a KWin that composites without OpenGL (KWIN_COMPOSE=Q,
# with-kwin.sh's VELLUMAR_KWIN_COMPOSE): KWin loads it, with nothing set for
# it, and the installed command line records through it.
#
# Usage (on the KWin with-kwin.sh --install starts): effect_without_opengl_test.sh
set -uo pipefail
source "$(dirname "$0")/../support/waiting.sh"
cd "$TMPDIR" || exit 1
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
kwin_property() {
  dbus-send --session --print-reply --dest=org.kde.KWin "$1" org.freedesktop.DBus.Properties.Get \
    string:"$2" string:"$3"
}
effect_loaded() { kwin_property /Effects org.kde.kwin.Effects loadedEffects | grep -q '"vellumar10_pointer"'; }

kwin_property /Compositor org.kde.kwin.Compositing compositingType | grep -q '"qpainter"' ||
  fail "KWin does not composite with QPainter"
wait_until 5 effect_loaded || fail "KWin did not load the effect without OpenGL"
"$VELLUMAR_PREFIX/bin/vellumar10-cli" record plain --duration 1 >cli.log 2>&1 || fail "record failed: $(cat cli.log)"
[[ $(tr -d '\r' <plain.stp) -eq 50 ]] || fail "record wrote $(tr -d '\r' <plain.stp) samples, not 50"
echo "PASS effect_without_opengl"
