#!/usr/bin/env bash
# Two recordings of one name at once (at 10 and at 20 ms, so their pairs
# differ in length), ended by one SIGTERM each at the same moment so that
# they write together, both end as interrupted (143) and leave one whole pair
# behind: the trace file holds as many lines as the step file counts, never
# one writer's trace beside the other's count.
# Usage: pair_writers_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-pair-writers.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1

for run in $(seq 12); do
  "$program" record same -f --desktop simulated --interval 10 >fast.out 2>fast.err &
  fast=$!
  "$program" record same -f --desktop simulated --interval 20 >slow.out 2>slow.err &
  slow=$!
  sleep 0.5
  kill -TERM "$fast" "$slow"
  for writer in fast slow; do
    status=0
    wait "${!writer}" || status=$?
    [[ $status -eq 143 ]] || { cat "$writer.err" >&2; echo "FAIL: run $run: the $writer recording ended with $status" >&2; exit 1; }
  done
  lines=$(wc -l <same.trc)
  count=$(tr -d '\r\n' <same.stp)
  [[ $lines -eq $count ]] ||
    { echo "FAIL: run $run: same.trc holds $lines lines, same.stp counts $count" >&2; exit 1; }
done
echo "PASS: 12 pairs of simultaneous writers left whole pairs"
