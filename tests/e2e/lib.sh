# Shared steps of the end-to-end tests: sourced by each test script, which runs
# on a throwaway X server of its own (tests/support/with-xvfb.sh) with the
# program, the pointer watcher and the artifact folder as its arguments.
#
# The X server has no window manager, so the program's window sits at the root
# origin and keyboard focus is set explicitly before every key press; the
# watcher's window lies to the right of it, over the area the paths use.

E2E_STEP_PAUSE=0.12
E2E_WATCH_GEOMETRY=700x768+300+0

e2e_begin() {
  # The program is to drive this X server of ours, whatever session the tests
  # were started from.
  unset WAYLAND_DISPLAY XDG_SESSION_TYPE
  # Absolute, since the run moves to its own working folder.
  E2E_NAME=$1
  E2E_APP=$(realpath "$2")
  E2E_WATCHER=$(realpath "$3")
  # The other test tools are built beside the watcher.
  E2E_TOOLS=$(dirname "$E2E_WATCHER")
  E2E_ARTIFACTS=$(realpath -m "$4")/$E2E_NAME
  E2E_DIR=$(mktemp -d "/tmp/vellumar-e2e-$E2E_NAME.XXXXXX")
  E2E_APP_PID=""
  E2E_WATCHER_PID=""
  E2E_RAW_WATCHER_PID=""
  E2E_OTHER_PIDS=()
  E2E_FAILED=0
  cd "$E2E_DIR" || exit 1
  trap e2e_end EXIT
}

source "$(dirname "${BASH_SOURCE[0]}")/../support/end_process.sh"
source "$(dirname "${BASH_SOURCE[0]}")/../support/waiting.sh"

e2e_end() {
  local status=$? pid
  for pid in $E2E_WATCHER_PID $E2E_RAW_WATCHER_PID $E2E_APP_PID "${E2E_OTHER_PIDS[@]}"; do end_process "$pid"; done
  if [[ $E2E_FAILED -eq 0 ]] && sanitizer_report_in "$E2E_DIR/app.log"; then
    echo "FAIL: the program reported a memory or undefined-behaviour fault:" >&2
    cat "$E2E_DIR/app.log" >&2
    E2E_FAILED=1
  fi
  rm -rf "$E2E_ARTIFACTS"
  mkdir -p "$E2E_ARTIFACTS"
  cp -r "$E2E_DIR"/. "$E2E_ARTIFACTS"/
  if [[ $status -eq 0 && $E2E_FAILED -eq 0 ]]; then
    rm -rf "$E2E_DIR"
    echo "PASS $E2E_NAME (artifacts in $E2E_ARTIFACTS)"
  else
    echo "FAIL $E2E_NAME (working folder $E2E_DIR, artifacts in $E2E_ARTIFACTS)"
    exit 1
  fi
}

fail() {
  E2E_FAILED=1
  echo "FAIL: $*" >&2
  [[ -s app.log ]] && { echo "--- program output:" >&2; cat app.log >&2; }
  exit 1
}

# Prints a file for a person reading a failure, with CR shown as \r.
show_file() {
  echo "--- $1:" >&2
  if [[ -f $1 ]]; then sed -n '1,400{s/\r/\\r/;p}' "$1" >&2; else echo "(missing)" >&2; fi
}

start_app() {
  [[ -d $E2E_DIR/runtime ]] || mkdir -m 700 "$E2E_DIR/runtime"
  XDG_RUNTIME_DIR=$E2E_DIR/runtime "$E2E_APP" >app.log 2>&1 &
  E2E_APP_PID=$!
  wait_until 10 find_app_window || fail "the program's window did not appear"
  local geometry
  geometry=$(xwininfo -id "$E2E_APP_WIN" | awk '/Absolute upper-left X/{x=$4} /Absolute upper-left Y/{y=$4}
    /Width:/{w=$2} /Height:/{h=$2} END{print x, y, w, h}')
  [[ $geometry == "0 0 250 323" ]] ||
    fail "the program's window lies at $geometry (x y w h), the tests need it at 0 0 250 323"
}

find_app_window() {
  E2E_APP_WIN=$(xdotool search --onlyvisible --class Vellumar10 2>/dev/null | head -n 1)
  [[ -n "$E2E_APP_WIN" ]]
}

# Whether a program log holds a report of AddressSanitizer, LeakSanitizer or
# UndefinedBehaviorSanitizer, from a sanitizer build of the program.
sanitizer_report_in() {
  [[ -f $1 ]] && grep -qE 'ERROR: (Address|Leak)Sanitizer|runtime error:' "$1"
}

check_no_sanitizer_report() {
  sanitizer_report_in app.log && fail "the program reported a memory or undefined-behaviour fault"
}

# Ends the program, after checking it is still running: a program that ended
# on its own during a test has crashed.
quit_app() {
  if ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
    local status=0
    wait "$E2E_APP_PID" || status=$?
    E2E_APP_PID=""
    fail "the program ended during the test with status $status"
  fi
  end_process "$E2E_APP_PID"
  E2E_APP_PID=""
  check_no_sanitizer_report
}

# What a window manager sends when the window's close box is clicked.
close_box() {
  "$E2E_TOOLS/close_request" "$E2E_APP_WIN" || fail "could not ask the window to close"
}

keys() {
  timeout 5 xdotool windowfocus --sync "$E2E_APP_WIN" || fail "could not focus the program's window"
  xdotool key --clearmodifiers "$@"
  sleep 0.2
}

# Where a part of the window lies, from the window's layout table: its centre
# ("X Y"), or with --rect its rectangle ("LEFT TOP WIDTH HEIGHT").
part() {
  "$E2E_TOOLS/panel_part" "$@" || fail "the window has no part $*"
}

# Client coordinates equal root coordinates: the window sits at the origin.
click_at() {
  xdotool mousemove "$1" "$2" click 1
  sleep 0.2
}

# Clicks the centre of a part of the window.
click_part() {
  local x y
  read -r x y <<<"$(part "$1")"
  click_at "$x" "$y"
}

screenshot() {
  timeout 10 import -window "$E2E_APP_WIN" "$1.png" || fail "screenshot $1 failed"
}

# A screenshot once the window has been drawn anew: there is no compositor, so
# right after a dialog over the window closes, the screen may still show the
# dialog until the window has repainted. Waits until two shots agree.
settled_screenshot() {
  local i
  screenshot "$1"
  for ((i = 0; i < 25; i++)); do
    sleep 0.2
    mv "$1.png" "$1-before.png"
    screenshot "$1"
    same_image "$1-before.png" "$1.png" && break
  done
  rm -f "$1-before.png"
}

# Region of a screenshot, e.g. crop shot.png 140x14+8+16 label.png
crop() {
  convert "$1" -crop "$2" +repage "$3"
}

same_image() {
  [[ $(compare -metric AE "$1" "$2" null: 2>&1) == 0 ]]
}

# Performs one step of a path: "move X Y", "down BUTTON" or "up BUTTON"
# (X buttons: 1 left, 3 right), then pauses several recording periods.
path_step() {
  local verb=$1
  shift
  case $verb in
    move) xdotool mousemove "$1" "$2" ;;
    down) xdotool mousedown "$1" ;;
    up) xdotool mouseup "$1" ;;
    *) fail "unknown path step $verb" ;;
  esac
  sleep "$E2E_STEP_PAUSE"
}

# Prints, one per line, the states "X,Y,CODE" a path passes through, in root
# coordinates relative to the given origin, the pointer starting at the first
# step's position with no button down.
path_states() {
  local origin_x=$1 origin_y=$2
  shift 2
  printf '%s\n' "$@" | awk -v ox="$origin_x" -v oy="$origin_y" '
    $1 == "move" { x = $2 - ox; y = $3 - oy }
    $1 == "down" { held[$2] = 1 }
    $1 == "up"   { held[$2] = 0 }
    { print x "," y "," (held[1] ? 1 : 0) + (held[3] ? 2 : 0) }' | uniq
}

# Records a path: the pointer is placed on the path's first position, Start,
# the remaining steps, Stop. Waits until the default pair is written.
record_path() {
  rm -f default.trc default.stp
  local step
  # shellcheck disable=SC2086 # a step is a verb and its numbers
  path_step $1
  shift
  keys alt+r
  for step in "$@"; do
    # shellcheck disable=SC2086
    path_step $step
  done
  keys alt+s
  wait_until 5 test -s default.stp || fail "Stop wrote no default.stp"
}

# The runs of equal lines of a trace file, CR LF removed: the states it holds.
trace_states() {
  tr -d '\r' <"$1" | uniq
}

# A trace file of "X,Y,CODE" lines, each ending with CR LF, and a step file
# holding its line count and CR LF, nothing else.
check_pair_format() {
  local trace=$1 step=$2 lines
  lines=$(wc -l <"$trace")
  [[ $(tr -d '\r' <"$trace" | wc -l) -eq $lines && $(tr -cd '\r' <"$trace" | wc -c) -eq $lines ]] ||
    { show_file "$trace"; fail "$trace has a line without CR LF"; }
  [[ $(tail -c 1 "$trace" | od -An -c | tr -d ' ') == '\n' ]] ||
    { show_file "$trace"; fail "$trace does not end with a line end"; }
  grep -qvE '^-?[0-9]+,-?[0-9]+,[0-3]'$'\r''$' "$trace" &&
    { show_file "$trace"; fail "$trace has a line that is not X,Y,CODE"; }
  cmp -s "$step" <(printf '%d\r\n' "$lines") ||
    { show_file "$step"; fail "$step does not hold the line count $lines of $trace followed by CR LF"; }
}

start_watcher() {
  "$E2E_WATCHER" --geometry "$E2E_WATCH_GEOMETRY" --timeout 100 >"$1" 2>&1 &
  E2E_WATCHER_PID=$!
  wait_until 5 grep -q '^ready' "$1" || { show_file "$1"; fail "the watcher did not start"; }
}

stop_watcher() {
  kill -TERM "$E2E_WATCHER_PID"
  wait "$E2E_WATCHER_PID" || fail "the watcher failed"
  E2E_WATCHER_PID=""
}

# A second watcher that sees every pointer motion and button event wherever
# the pointer is (XInput2 raw events), in the same line format without the
# final state.
start_raw_watcher() {
  "$E2E_TOOLS/raw_motion_watcher" --timeout 100 >"$1" 2>&1 &
  E2E_RAW_WATCHER_PID=$!
  wait_until 5 grep -q '^ready' "$1" || { show_file "$1"; fail "the raw watcher did not start"; }
}

stop_raw_watcher() {
  kill -TERM "$E2E_RAW_WATCHER_PID"
  wait "$E2E_RAW_WATCHER_PID" || fail "the raw watcher failed"
  E2E_RAW_WATCHER_PID=""
}

# Pointer events of a watcher log without their times: "motion|press|release X
# Y BUTTON". A motion that leaves the pointer where it was is left out: whether
# the server reports a move onto the pointer's own position differs between
# servers. START is the pointer's root position before the watched moves.
watched_events() {
  awk -v px="$2" -v py="$3" '
    $1 == "motion" && $2 == px && $3 == py { next }
    $1 == "motion" || $1 == "press" || $1 == "release" { print $1, $2, $3, $4; px = $2; py = $3 }' "$1"
}

watched_event_count() {
  [[ $(watched_events "$1" "$2" "$3" | wc -l) -ge $4 ]]
}

# The pointer events a second client sees when a trace file is replayed from
# its first sample, in the form of watched_events: a motion wherever the
# position changes and, at that position, a release and a press for every
# button the code lets go or takes; at the end both buttons come up. ORIGIN is
# the primary monitor's root position, START the pointer's root position
# before the replay.
expected_replay_events() {
  local trace=$1 origin_x=$2 origin_y=$3 start_x=$4 start_y=$5
  tr -d '\r' <"$trace" | awk -F, -v ox="$origin_x" -v oy="$origin_y" -v px="$start_x" -v py="$start_y" '
    function held(code, bit) { return int(code / bit) % 2 }
    function change(from, to, bit, button) {
      if (!held(from, bit) && held(to, bit)) print "press", px, py, button
      if (held(from, bit) && !held(to, bit)) print "release", px, py, button
    }
    {
      x = $1 + ox; y = $2 + oy
      if (x != px || y != py) { print "motion", x, y, 0; px = x; py = y }
      change(code, $3, 1, 1)
      change(code, $3, 2, 3)
      code = $3
    }
    END { change(code, 0, 1, 1); change(code, 0, 2, 3) }'
}

# Checks what the watcher saw against what the trace file says, line by line.
check_replay_events() {
  local expected=$1 watch_log=$2 start_x=$3 start_y=$4
  if ! diff "$expected" <(watched_events "$watch_log" "$start_x" "$start_y") >replay-events.diff; then
    echo "--- expected (<) and seen (>) pointer events:" >&2
    head -n 60 replay-events.diff >&2
    fail "the replayed pointer events differ from the recording"
  fi
}

# Pointer state at the watcher's exit: "X Y LEFT RIGHT".
watched_final_state() {
  awk '$1 == "end" { print $2, $3, $4, $5 }' "$1"
}
