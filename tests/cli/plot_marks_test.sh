#!/usr/bin/env bash
# plot's picture as a person sees it, rendered to pixels: clicks where the
# pointer stands still, both buttons at once, a press held to the end and a
# path that ends where it began all keep every press, release, the start and
# the end in sight.
# Usage: plot_marks_test.sh PROGRAM
set -uo pipefail
program=$(realpath "$1")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-plot.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
failures=0

# name | samples (X,Y,BUTTONS ...) | presses | releases
cases=(
  "clicks in place|100,100,0 300,200,0 300,200,1 300,200,0 500,300,0 500,300,2 500,300,0 600,350,3 600,350,0 700,400,0|4|4"
  "held to the end|100,100,0 300,300,1 400,300,1|1|1"
  "ends where it began|400,300,0 400,300,1 400,300,0 600,500,0 400,300,0|1|1"
)
for entry in "${cases[@]}"; do
  IFS='|' read -r name samples presses releases <<<"$entry"
  file=${name// /-}
  count=0
  for sample in $samples; do
    printf '%s\r\n' "$sample"
    count=$((count + 1))
  done >"$file.trc"
  printf '%s\r\n' "$count" >"$file.stp"
  if ! timeout 60 "$program" --desktop simulated plot "$file" -o "$file.svg" >/dev/null 2>"$file.err"; then
    echo "FAIL: $name: plot failed: $(cat "$file.err")" >&2
    failures=$((failures + 1))
    continue
  fi
  if python3 "$here/check_plot_png.py" "$file.svg" "$presses" "$releases"; then
    echo "$name: every mark shows in $file.png"
  else
    echo "FAIL: $name: a mark is hidden in the rendering" >&2
    failures=$((failures + 1))
  fi
done
((failures == 0))
