#!/usr/bin/env bash
# The window program as a native Wayland client of headless KWin, granted
# fake input by its desktop entry: it chooses the KDE desktop, Alt+A (typed
# into its window through KWin's fake input by kwin_input_driver) replays the
# default pair, and the watcher, covering both outputs, sees every sample's
# pixel and each button's press and release at its sample, on both outputs.
# Esc is KWin's global shortcut for the program while the replay runs, and
# no longer once it has ended.
#
# Usage (on the KWin with-kwin.sh starts): window_on_kwin_test.sh PROGRAM WATCHER INPUT_DRIVER
set -uo pipefail
source "$(dirname "$0")/../support/end_process.sh"
source "$(dirname "$0")/../support/waiting.sh"
source "$(dirname "$0")/watched_events.sh"
source "$(dirname "$0")/kwin_state.sh"

app=$(realpath "$1")
watcher=$(realpath "$2")
keys=$(realpath "$3")
cd "$TMPDIR" || exit 1

APP_PID=
WATCHER_PID=
finish() {
  local pid
  for pid in $APP_PID $WATCHER_PID; do end_process "$pid"; done
}
trap finish EXIT

fail() {
  echo "FAIL: $*" >&2
  for log in watch.log app.log; do
    [[ -s $log ]] && { echo "--- $log:" >&2; tail -n 40 "$log" >&2; }
  done
  exit 1
}

# 30 samples across both outputs, the left button held on the first output
# and over the edge, the right one on the second.
for ((i = 0; i < 30; i++)); do
  code=0
  ((i >= 8 && i < 16)) && code=1
  ((i >= 22 && i < 26)) && code=2
  printf '%d,%d,%d\r\n' $((100 + 67 * i)) $((650 - 13 * i)) "$code"
done >default.trc
printf '30\r\n' >default.stp
expected_events default.trc >expected.txt

# The watcher lies on the overlay layer and takes no keyboard, so the
# program's window, shown after it, has the focus.
"$watcher" --timeout 100 >watch.log 2>&1 &
WATCHER_PID=$!
wait_until 5 grep -q '^output Virtual-1 1024 0 1024 768' watch.log || fail "the watcher did not cover both outputs"

# No DISPLAY reaches the program, and this KWin runs no XWayland.
env -u DISPLAY -u QT_QPA_PLATFORM \
  LSAN_OPTIONS="suppressions=$(realpath "$(dirname "$0")/../support/desktop_libraries.lsan.supp")" \
  "$app" --verbose >app.log 2>&1 &
APP_PID=$!
wait_until 10 grep -qs '^Vellumar10: Desktop: KDE ' app.log || fail "the program did not say it chose the KDE desktop"
# KWin gives the new window the focus once it is shown; the pair's first
# sample is the sign that the keys reached it.
for ((try = 0; try < 10; try++)); do
  sleep 0.5
  "$keys" +56 +30 -30 -56 || fail "kwin_input_driver could not type Alt+A"
  wait_until 2 grep -q '^motion 100 650 ' watch.log && break
done
IFS=, read -r -a first < <(head -n 1 default.trc)
seen_count_reached() {
  [[ $(seen_events "${first[0]}" "${first[1]}" | wc -l) -ge $(wc -l <expected.txt) ]]
}
wait_until 3 escape_registered || fail "the replay did not take Esc"
wait_until 15 seen_count_reached || fail "Alt+A did not replay the pair onto the watcher"
wait_until_quiet watch.log 5
diff expected.txt <(seen_events "${first[0]}" "${first[1]}") >window.diff ||
  { cat window.diff >&2; fail "the watcher saw other events than the pair's"; }
nothing_held || fail "a button is held after the replay"
wait_until 3 escape_gone || fail "Esc is still KWin's after the replay, while the program runs on"

kill -TERM "$APP_PID"
wait "$APP_PID"
status=$?
APP_PID=
[[ $status -eq 0 ]] || fail "the program ended on SIGTERM with status $status"
grep -q 'runtime error:\|Sanitizer' app.log && fail "the program reported a memory or undefined-behaviour fault"
echo "PASS window_on_kwin"
