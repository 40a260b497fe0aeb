# shellcheck shell=bash
# Sourced by the test scripts that start processes of their own.

source "$(dirname "${BASH_SOURCE[0]}")/waiting.sh"

# Ends a process of ours by its PID, by force if it does not end within five
# seconds, and reaps it; one that has already ended is only reaped. Safe
# under set -e.
end_process() {
  local pid=$1
  kill -TERM "$pid" 2>/dev/null || true
  wait_until_gone 5 "$pid" || kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
