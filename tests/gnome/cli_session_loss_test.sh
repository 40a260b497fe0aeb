#!/usr/bin/env bash
# mutter killed during the command-line program's replay on a headless GNOME
# desktop: the program notices the lost session at its next tick and ends with
# one line and exit 1, also when it loops forever. Before that, mutter frozen
# under a replay holding no button: SIGTERM ends it saying its end is not
# confirmed, without warning of a button held.
#
# Usage (inside with-headless-mutter.sh): cli_session_loss_test.sh CLI [--loop]
set -uo pipefail
source "$(dirname "$0")/../support/end_process.sh"
source "$(dirname "$0")/../support/waiting.sh"

cli=$(realpath "$1")
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/cli-session-loss.XXXXXX")
cd "$work" || exit 1
CLI_PID=
trap '[[ -n $CLI_PID ]] && end_process "$CLI_PID"; rm -rf "$work"' EXIT
has_ended() { ! kill -0 "$1" 2>/dev/null; }
fail() {
  echo "FAIL: $*" >&2
  [[ -s replay.err ]] && { echo "--- stderr:" >&2; cat replay.err >&2; }
  exit 1
}
[[ -n ${VELLUMAR_MUTTER_PID:-} ]] || fail "run inside with-headless-mutter.sh"

# Ten seconds of samples at 20 ms, moving so that every tick injects.
awk 'BEGIN { for (i = 0; i < 500; i++) printf "%d,%d,0\r\n", 100 + i % 400, 100 + i % 300 }' >path.trc
printf '500\r\n' >path.stp

# Frozen first (SIGSTOP) under a replay that holds no button, which SIGTERM
# then ends: the end is not confirmed, and nothing warns of a button held.
"$cli" replay path --desktop gnome --interval 20 "$@" >replay.out 2>replay.err &
CLI_PID=$!
sleep 1
kill -STOP "$VELLUMAR_MUTTER_PID"
sleep 0.2
kill -TERM "$CLI_PID"
wait_until 10 has_ended "$CLI_PID" || { kill -CONT "$VELLUMAR_MUTTER_PID"; fail "the replay did not end while mutter was frozen"; }
kill -CONT "$VELLUMAR_MUTTER_PID"
wait "$CLI_PID"
status=$?
CLI_PID=
[[ $status -eq 143 ]] || fail "the replay stopped by SIGTERM while mutter was frozen ended with $status, not 143"
[[ $(wc -l <replay.err) -eq 1 ]] || fail "the replay stopped while mutter was frozen said other than one line"
grep -q 'has not confirmed' replay.err || fail "the replay stopped while mutter was frozen did not say its end is unconfirmed"
grep -q 'held' replay.err && fail "the replay holding no button warned of a button held"

"$cli" replay path --desktop gnome --interval 20 "$@" >replay.out 2>replay.err &
CLI_PID=$!
sleep 1
kill -0 "$CLI_PID" 2>/dev/null || fail "the replay ended before mutter was killed"
kill -KILL "$VELLUMAR_MUTTER_PID"
killed_at=$(date +%s%N)
wait_until 5 has_ended "$CLI_PID" || fail "the replay went on for 5 s after mutter was killed"
ended_ms=$((($(date +%s%N) - killed_at) / 1000000))
wait "$CLI_PID"
status=$?
CLI_PID=
echo "the replay ended ${ended_ms} ms after mutter was killed, with status $status: $(cat replay.err)"
[[ $status -eq 1 ]] || fail "the replay ended with status $status, not 1"
[[ $(wc -l <replay.err) -eq 1 ]] || fail "the program said other than one line"
grep -qi 'GNOME' replay.err || fail "the line does not say that GNOME's session was lost"
exit 0
