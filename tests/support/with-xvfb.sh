#!/usr/bin/env bash
# Runs a command against a throwaway X server of its own: -noreset so the
# server keeps its pointer and key state when the last client leaves, a health
# check before use, teardown after.
# Usage: with-xvfb.sh [--screen WxHxD] command [args...]
set -euo pipefail

screen=1024x768x24
if [[ "${1:-}" == "--screen" ]]; then
  screen=$2
  shift 2
fi

# -displayfd lets the server pick a free display number itself, so tests run
# in parallel never race for one.
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 "$screen" -noreset -nolisten tcp +extension RANDR +extension XTEST \
  3>"$number_file" >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null; wait "$server" 2>/dev/null || true; rm -f "$number_file"' EXIT

source "$(dirname "${BASH_SOURCE[0]}")/waiting.sh"

# Succeeds once the server has written its display number and answers there;
# sets display.
xvfb_answers() {
  [[ -s "$number_file" ]] || return 1
  display=":$(tr -d '[:space:]' <"$number_file")"
  DISPLAY=$display xdpyinfo >/dev/null 2>&1
}
display=""
if ! wait_until 10 xvfb_answers; then
  if process_gone "$server"; then
    echo "with-xvfb: Xvfb did not start" >&2
  else
    echo "with-xvfb: Xvfb does not answer" >&2
  fi
  exit 1
fi

export DISPLAY=$display
"$@"
