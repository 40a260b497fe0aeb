#!/usr/bin/env bash
# The GNOME replay figures: gnome_replay_bench at each period on a headless
# mutter (no extension: the backend reads the pointer from the monitor's
# stream) and, given the test extension's folder, on a headless GNOME Shell
# with it (the extension reads the pointer). Each on a desktop of its own.
# PERIODS (default "20 5"), SAMPLES (400) and RUNS (5) change the runs.
#   run-gnome-replay-bench.sh BENCH LOG_DIR [EXTENSION_DIR]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
with_mutter=$here/../../tests/gnome/with-headless-mutter.sh
bench=$1
logs=$2
extensions=${3:-}
echo "$(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg), cores allowed $(taskset -pc $$ | cut -d: -f2)"
for period in ${PERIODS:-20 5}; do
  echo "== mutter $(mutter --version | head -1 | cut -d' ' -f2), no extension, $period ms"
  "$with_mutter" --logs "$logs/mutter-$period" "$bench" "$period" "${SAMPLES:-400}" "${RUNS:-5}"
  if [[ -n $extensions ]]; then
    echo "== GNOME Shell $(gnome-shell --version | cut -d' ' -f3), the extension reading, $period ms"
    "$with_mutter" --logs "$logs/shell-$period" --shell-extensions "$extensions" "$bench" "$period" \
      "${SAMPLES:-400}" "${RUNS:-5}"
  fi
done
