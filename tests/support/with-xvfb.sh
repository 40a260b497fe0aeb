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

display=""
for _ in $(seq 1 200); do
  if [[ -s "$number_file" ]]; then
    display=":$(tr -d '[:space:]' <"$number_file")"
    DISPLAY=$display xdpyinfo >/dev/null 2>&1 && break
  fi
  kill -0 "$server" 2>/dev/null || { echo "with-xvfb: Xvfb did not start" >&2; exit 1; }
  sleep 0.05
done
[[ -n "$display" ]] && DISPLAY=$display xdpyinfo >/dev/null 2>&1 ||
  { echo "with-xvfb: Xvfb does not answer" >&2; exit 1; }

export DISPLAY=$display
"$@"
