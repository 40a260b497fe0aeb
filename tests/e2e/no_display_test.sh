#!/usr/bin/env bash
# Without a usable desktop the program must say why on one line of stderr, in
# the order a person reads it, and exit with status 1 at once: no window, no
# crash, no hang.
# Usage (on its own X server): no_display_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin no_display "$@"

free_display_number() {
  local n=900
  while [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]]; do n=$((n + 1)); done
  echo "$n"
}

# A server of our own that lacks XTEST, the extension replay needs.
start_server_without_xtest() {
  Xvfb -displayfd 3 -screen 0 640x480x24 -noreset -nolisten tcp -extension XTEST \
    3>no-xtest.display >/dev/null 2>&1 &
  E2E_OTHER_PIDS+=($!)
  wait_until 10 test -s no-xtest.display || fail "the server without XTEST did not start"
  no_xtest_display=:$(tr -d '[:space:]' <no-xtest.display)
  wait_until 10 env DISPLAY="$no_xtest_display" xdpyinfo >/dev/null 2>&1 ||
    fail "the server without XTEST does not answer"
  DISPLAY=$no_xtest_display xdpyinfo -queryExtensions | grep -q XTEST &&
    fail "the server started without XTEST has it all the same"
}

start_server_without_xtest
missing_display=:$(free_display_number)

touch plain-file
x_socket=/tmp/.X11-unix/X${no_xtest_display#:}

# name | environment | what the line must begin with (after "Vellumar10: "), as
# a person reads it: the X display first where DISPLAY is set, the session
# bus last, what a WAYLAND_DISPLAY that is no compositor's socket leads to,
# and nothing of libwayland's own before it.
cases=(
  "unset|env -u DISPLAY -u WAYLAND_DISPLAY|.*DISPLAY is not set"
  "no server|env DISPLAY=$missing_display|.*$missing_display"
  "no XTEST|env DISPLAY=$no_xtest_display|.*XTEST"
  "nothing at all|env -i|No Wayland session: WAYLAND_DISPLAY is not set. No X display: DISPLAY is not set. No session bus"
  "X first|env -u WAYLAND_DISPLAY XDG_SESSION_TYPE=wayland DISPLAY=$missing_display|No X display: cannot connect to \"$missing_display\".* No Wayland session"
  "empty WAYLAND_DISPLAY|env -i WAYLAND_DISPLAY=|No Wayland session: WAYLAND_DISPLAY is empty\."
  "no runtime folder|env -i WAYLAND_DISPLAY=wayland-0|No Wayland session: WAYLAND_DISPLAY is \"wayland-0\", a name in XDG_RUNTIME_DIR, but XDG_RUNTIME_DIR is not set\."
  "a plain file|env -i WAYLAND_DISPLAY=$E2E_DIR/plain-file|No Wayland compositor at \"$E2E_DIR/plain-file\" (WAYLAND_DISPLAY): it is a plain file"
  "another program's socket|env -i WAYLAND_DISPLAY=$x_socket|\"$x_socket\" (WAYLAND_DISPLAY) closed the connection instead of answering"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name environment reason <<<"$entry"
  file=${name// /-}
  status=0
  # shellcheck disable=SC2086 # the environment is a command and its words
  timeout 20 env XDG_RUNTIME_DIR="$E2E_DIR" $environment "$E2E_APP" >"$file.out" 2>"$file.err" || status=$?
  echo "$name: status $status, stderr: $(cat "$file.err")"
  [[ $status -eq 1 ]] || fail "$name: exit status $status, expected 1 (124 is a hang, above 128 a signal)"
  [[ $(wc -l <"$file.err") -eq 1 ]] || { show_file "$file.err"; fail "$name: stderr is not one line"; }
  grep -q "^Vellumar10: $reason" "$file.err" || fail "$name: the line does not begin \"$reason\""
  [[ -s $file.out ]] && { show_file "$file.out"; fail "$name: the program wrote to stdout"; }
done

# The same program on a working display stays up with its window, so the
# failures above come from the displays.
start_app
quit_app
exit 0
