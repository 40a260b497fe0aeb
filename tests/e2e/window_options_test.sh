#!/usr/bin/env bash
# The window program's own command line and its name on the desktop:
# --help and --version answer on stdout, a wrong argument gets one line and
# status 2, a window that cannot be shown one line and status 1 (never Qt's
# abort), and the window is found by its name and class while its title
# still begins with its caption.
# Usage (on its own X server): window_options_test.sh PROGRAM WATCHER ARTIFACT_DIR
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_begin window_options "$@"

# name | expected status | stdout holds | stderr holds | arguments...
cases=(
  "help|0|Usage: vellumar10 [--desktop NAME] [--verbose]||--help"
  "version|0|vellumar10 ||--version"
  "unknown option|2||Vellumar10: unknown option \"--bogus\" (see 'vellumar10 --help')|--bogus"
  "an argument|2||takes no NAME|run1"
  "unknown desktop|1||There is no desktop backend named \"nowhere\"|--desktop|nowhere"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r -a fields <<<"$entry"
  name=${fields[0]} expected=${fields[1]} out_words=${fields[2]} err_words=${fields[3]}
  file=${name// /-}
  status=0
  timeout 20 "$E2E_APP" "${fields[@]:4}" >"$file.out" 2>"$file.err" || status=$?
  [[ $status -eq $expected ]] || fail "$name: status $status, expected $expected"
  [[ -z $out_words ]] || grep -qF -- "$out_words" "$file.out" || { show_file "$file.out"; fail "$name: stdout lacks \"$out_words\""; }
  if [[ -n $err_words ]]; then
    [[ $(wc -l <"$file.err") -eq 1 ]] && grep -qF -- "$err_words" "$file.err" ||
      { show_file "$file.err"; fail "$name: stderr is not the one line \"$err_words\""; }
  else
    [[ -s $file.err ]] && { show_file "$file.err"; fail "$name: wrote to stderr"; }
  fi
done

# The simulated desktop needs no display, but the window does.
status=0
timeout 20 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$E2E_APP" --desktop simulated \
  >nowhere.out 2>nowhere.err || status=$?
[[ $status -eq 1 && $(wc -l <nowhere.err) -eq 1 ]] && grep -q '^Vellumar10: .*neither DISPLAY nor WAYLAND_DISPLAY' nowhere.err ||
  { show_file nowhere.err; fail "--desktop simulated without a display: status $status (134 is Qt's abort), not one line and 1"; }

# A WAYLAND_DISPLAY that leads nowhere beside a working X display: the window
# still opens, on the X display.
XDG_RUNTIME_DIR=$E2E_DIR WAYLAND_DISPLAY=no-such-compositor "$E2E_APP" --desktop simulated >app.log 2>&1 &
E2E_APP_PID=$!
wait_until 15 find_app_window || { show_file app.log; fail "with a dead WAYLAND_DISPLAY the window did not open on X"; }
end_process "$E2E_APP_PID"
E2E_APP_PID=""

start_app
by_name=$(xdotool search --onlyvisible --name 'Vellumar10$' | head -n 1)
[[ $by_name == "$E2E_APP_WIN" ]] || fail "xdotool search --name Vellumar10 finds \"$by_name\", not the window $E2E_APP_WIN"
title=$(xdotool getwindowname "$E2E_APP_WIN")
caption=${title% — Vellumar10}
[[ $caption != "$title" && -n $caption && $caption != *Vellumar10* ]] ||
  fail "the title \"$title\" is not the caption followed by \" — Vellumar10\""
xprop -id "$E2E_APP_WIN" WM_CLASS | grep -q '"Vellumar10"' || fail "the window's class is $(xprop -id "$E2E_APP_WIN" WM_CLASS)"
echo "title \"$title\", $(xprop -id "$E2E_APP_WIN" WM_CLASS)"
quit_app
exit 0
