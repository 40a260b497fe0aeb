#!/usr/bin/env bash
# The real command-line program from outside, as a person's script runs it:
# --version and --help, usage errors, info (text and JSON, read back by a JSON
# parser) on good and damaged pairs, plot (read back by an XML parser), and,
# where the program runs natively, record and replay on the simulated desktop
# ended by real signals. Under Wine (a runner such as "wine" given) the parts
# that need POSIX signals are left out.
# Usage: cli_program_test.sh VERSION PROGRAM [RUNNER...]
set -uo pipefail
version=$1
program=$(realpath "$2")
shift 2
runner=("$@")
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-cli.XXXXXX")
background=()
cleanup() {
  local pid
  for pid in "${background[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
cd "$work" || exit 1
failures=0

fail() {
  echo "FAIL: $*" >&2
  [[ -f out.txt ]] && { echo "--- stdout:" >&2; head -n 40 out.txt >&2; }
  [[ -f err.txt ]] && { echo "--- stderr:" >&2; head -n 10 err.txt >&2; }
  failures=$((failures + 1))
}

# Runs the program; sets status, and out and err without Windows' CR.
run() {
  timeout 60 "${runner[@]}" "$program" "$@" >out.raw 2>err.raw
  status=$?
  tr -d '\r' <out.raw >out.txt
  tr -d '\r' <err.raw >err.txt
  out=$(cat out.txt)
  err=$(cat err.txt)
}

expect_status() {
  [[ $status -eq $1 ]] || fail "$2: exit status $status, expected $1"
}

# A failure or usage error: the status, nothing on stdout, one line on stderr
# from the program, holding the given words.
expect_one_line_error() {
  local expected_status=$1 words=$2 what=$3
  expect_status "$expected_status" "$what"
  [[ $(wc -l <err.txt) -eq 1 && $err == "vellumar10-cli: "* ]] || fail "$what: stderr is not one line of the program's"
  [[ $err == *"$words"* ]] || fail "$what: stderr does not say \"$words\""
}

pair() {
  printf '%b' "$2" >"$1.trc"
  printf '%s\r\n' "$3" >"$1.stp"
}

echo "== --version and --help"
run --version
expect_status 0 "--version"
[[ $out == "vellumar10-cli $version" && -z $err ]] || fail "--version printed \"$out\""
run --help
expect_status 0 "--help"
[[ $out == *"Commands:"* && $out == *"Exit status"* ]] || fail "--help does not list the commands"
# What interrupts a run in the words of the system it runs on.
if [[ ${#runner[@]} -gt 0 ]]; then
  interruptions=("Ctrl+Break" "console")
  foreign=(SIGHUP SIGTERM Ctrl+Z fg)
else
  interruptions=(SIGHUP SIGTERM)
  foreign=(Ctrl+Break console)
fi
for command in "" record replay info plot; do
  # shellcheck disable=SC2086 # no command is no word
  run $command --help
  [[ -z $command ]] || {
    expect_status 0 "$command --help"
    [[ $out == "Usage: vellumar10-cli $command NAME"* && -z $err ]] || fail "$command --help shows no usage"
  }
  [[ $command == info || $command == plot ]] && continue
  asked="vellumar10-cli${command:+ $command} --help"
  for word in "${interruptions[@]}"; do
    [[ $out == *"$word"* ]] || fail "$asked does not name $word"
  done
  for word in "${foreign[@]}"; do
    [[ $out != *"$word"* ]] || fail "$asked names $word, which this system does not have"
  done
done

echo "== usage errors"
usage_cases=(
  "|no command given"
  "frobnicate|unknown command"
  "record|record: the NAME of a recording is missing"
  "record a --delay -2|--delay takes a number of seconds"
  "replay a --loop --repeat 2|cannot be used together"
  "replay a --offset 5|X,Y"
  "info a --interval 4|from 5 to 100"
  "info a --bogus|unknown option"
  "plot a|-o FILE.svg"
  "--desktop nowhere info a|there is no desktop \"nowhere\""
)
for case in "${usage_cases[@]}"; do
  IFS='|' read -r arguments words <<<"$case"
  # shellcheck disable=SC2086 # the arguments are words
  run $arguments
  expect_one_line_error 2 "$words" "usage error \"$arguments\""
  [[ -z $out ]] || fail "usage error \"$arguments\" printed on stdout"
  [[ $err != *"record: record"* ]] || fail "usage error \"$arguments\" names its command twice"
done

echo "== info"
pair good '100,200,0\r\n110,205,1\r\n120,210,1\r\n130,215,3\r\n140,220,2\r\n1023,767,0\r\n' 6
run info good
expect_status 0 "info good"
[[ $out == *"Samples           6, 120 ms at 20 ms"* && $out == *"Left button       1 press, the longest 3 samples (60 ms)"* ]] ||
  fail "info good does not tell the samples and presses"
run info good.trc --json --interval 10 --desktop simulated
expect_status 0 "info --json"
python3 "$here/check_json.py" out.txt valid=true samples=6 length_ms=60 trace_file='"good.trc"' \
  bounding_box.min_x=100 bounding_box.max_y=767 monitor_needed.width=1024 monitor_needed.height=768 \
  primary_monitor.width=1024 primary_monitor.fits=true left_button.presses=1 \
  left_button.longest_press_samples=3 left_button.longest_press_ms=30 right_button.presses=1 \
  right_button.longest_press_samples=2 unknown_codes.samples=0 unknown_codes.first_sample=null ||
  fail "info --json holds other figures"
if [[ ${#runner[@]} -eq 0 ]]; then
  DISPLAY='' WAYLAND_DISPLAY='' run info good --json
  expect_status 0 "info without a display"
  python3 "$here/check_json.py" out.txt samples=6 '!primary_monitor' || fail "info without a display tells a monitor"
fi

# Blanks, characters XML escapes and a letter beyond ASCII, in a name
# Windows allows too.
name=$'my run \xe2\x9c\x93 & co\'s'
pair "$name" '5,5,0\r\n6,6,9\r\n' 2
run info "$name" --json
expect_status 0 "info of a name with blanks, markup and a non-ASCII letter"
python3 "$here/check_json.py" out.txt "trace_file=\"$name.trc\"" samples=2 unknown_codes.first_code=9 ||
  fail "info --json of \"$name\""

bad_cases=(
  'short|1,2\r\n|1|"short.trc" line 1'
  'letters|1,2,0\r\nx,2,0\r\n|2|"letters.trc" line 2'
  'count|1,2,0\r\n|one|"count.stp" is not a valid step file'
  'negative|1,2,0\r\n|-5|negative'
)
for case in "${bad_cases[@]}"; do
  IFS='|' read -r base trace count words <<<"$case"
  pair "$base" "$trace" "$count"
  run info "$base"
  expect_one_line_error 1 "$words" "info on the bad pair $base"
  run info "$base" --json
  expect_one_line_error 1 "$words" "info --json on the bad pair $base"
  python3 "$here/check_json.py" out.txt valid=false || fail "info --json on $base does not say it is invalid"
  grep -qF "$words" <(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["error"])' out.txt) ||
    fail "info --json on $base does not hold the error"
done
run info nowhere
expect_one_line_error 1 'No recording "nowhere.trc"' "info on a missing pair"

echo "== plot"
run plot good -o good.svg
expect_status 0 "plot good"
[[ $out == "Plotted 6 samples of good.trc to good.svg" ]] || fail "plot printed \"$out\""
# Two presses and two releases, and the start ring.
python3 "$here/check_svg.py" good.svg good.trc 5 || fail "good.svg is not the picture of the path"
for output in - /dev/stdout; do
  run plot good -o "$output"
  expect_status 0 "plot good -o $output"
  [[ ! -e ./- ]] || fail "plot -o - wrote a file named -"
  cp out.raw stdout.svg
  python3 "$here/check_svg.py" stdout.svg good.trc 5 || fail "plot -o $output did not write the picture to stdout"
done
run plot "$name" --output "$name.svg"
expect_status 0 "plot of a name with markup"
python3 "$here/check_svg.py" "$name.svg" "$name.trc" 1 || fail "the picture of \"$name\""
pair empty '' 0
run plot empty -o empty.svg
expect_one_line_error 1 "holds no samples" "plot of an empty recording"
run plot good -o no-such-folder/good.svg
expect_one_line_error 1 "no-such-folder" "plot into a missing folder"
[[ ! -e no-such-folder ]] || fail "plot made a folder"

# The picture never lands on a file of the pair it draws, however the
# output names it.
mkdir -p sub
cp good.trc keep.trc
cp good.stp keep.stp
plot_over_pair=(keep.trc keep.stp sub/../keep.trc ./keep.stp "$work/keep.trc")
if [[ ${#runner[@]} -eq 0 ]]; then
  ln -s keep.trc link.svg
  ln keep.stp hard.svg
  plot_over_pair+=(link.svg hard.svg)
fi
for output in "${plot_over_pair[@]}"; do
  run plot keep -o "$output"
  expect_one_line_error 1 "a file of the recording it draws" "plot keep -o $output"
  cmp -s keep.trc good.trc && cmp -s keep.stp good.stp || fail "plot keep -o $output changed the recording"
done

echo "== results that cannot reach stdout"
# A full disk or a closed descriptor: exit 1 and one line on stderr, never 0
# with nothing said.
if [[ ${#runner[@]} -eq 0 && -w /dev/full ]]; then
  for arguments in "info good --json" "--help" "--version" "plot good -o full.svg"; do
    # shellcheck disable=SC2086 # the arguments are words
    timeout 60 "$program" $arguments >/dev/full 2>err.txt
    status=$?
    err=$(cat err.txt)
    expect_one_line_error 1 "cannot write to standard output: No space left on device" "$arguments >/dev/full"
    # shellcheck disable=SC2086 # the arguments are words
    timeout 60 "$program" $arguments >&- 2>err.txt
    status=$?
    err=$(cat err.txt)
    expect_one_line_error 1 "cannot write to standard output: Bad file descriptor" "$arguments >&-"
  done
  rm -f full.trc full.stp
  timeout 60 "$program" record full --desktop simulated --duration 0.05 >/dev/full 2>err.txt
  status=$?
  err=$(cat err.txt)
  expect_one_line_error 1 "cannot write to standard output" "record's summary >/dev/full"
  cmp -s full.stp <(printf '3\r\n') || fail "record with its summary lost did not write its pair"
fi

echo "== writing the pair"
# A NAME as long as a file name allows with its extension: the temporary
# files beside it need no longer name.
if [[ ${#runner[@]} -eq 0 ]]; then
  for length in 239 251; do
    long=$(printf 'n%.0s' $(seq 1 "$length"))
    run record "$long" --desktop simulated --duration 0.02 --interval 10
    expect_status 0 "record of a NAME of $length characters"
    [[ -f $long.trc && -f $long.stp ]] || fail "record of a NAME of $length characters wrote no pair: $err"
    run info "$long"
    expect_status 0 "info of a NAME of $length characters"
    rm -f "$long".*
  done

  # Temporary files that a writer killed before its renames left are removed
  # by the next write of that name; another name's and a living writer's stay.
  run record left --desktop simulated --duration 0.02 --interval 10
  before=$(ls -A)
  # What a killed writer's temporary files look like, for both files.
  prefix_of() { python3 -c 'import sys
h = 2166136261
for b in sys.argv[1].encode(): h = ((h ^ b) * 16777619) & 0xffffffff
print(".vellumar-%08x-" % h)' "$1"; }
  trace_left="$(prefix_of left.trc)0badcafe.tmp"
  step_left="$(prefix_of left.stp)0badcafe.tmp"
  other_left="$(prefix_of other.trc)0badcafe.tmp"
  : >"$trace_left"
  : >"$step_left"
  : >"$other_left"
  # A living writer's temporary file, held as the program holds its own.
  held="$(prefix_of left.trc)12345678.tmp"
  : >"$held"
  exec {held_fd}<"$held"
  flock -x "$held_fd"
  run record left -f --desktop simulated --duration 0.02 --interval 10
  expect_status 0 "record over a pair whose earlier writer left temporary files"
  [[ ! -e $trace_left && ! -e $step_left ]] || fail "the temporary files of a dead writer of left were not removed"
  [[ -e $other_left ]] || fail "the write of left removed another name's temporary file"
  [[ -e $held ]] || fail "the write of left removed a temporary file a living writer holds"
  exec {held_fd}<&-
  rm -f "$other_left" "$held"
  [[ $(ls -A) == "$before" ]] || fail "files are left beside the pair: $(ls -A | tr '\n' ' ')"

  # Every target the pair cannot be written to fails before the first sample.
  mkdir -p folder.stp
  start=$(date +%s)
  run record folder -f --desktop simulated --duration 5
  expect_one_line_error 1 '"folder.stp": Is a directory' "record NAME where NAME.stp is a folder"
  [[ $(($(date +%s) - start)) -lt 4 ]] || fail "record NAME where NAME.stp is a folder recorded first"
  [[ ! -e folder.trc ]] || fail "record NAME where NAME.stp is a folder wrote NAME.trc"
fi

if [[ ${#runner[@]} -eq 0 ]]; then
  echo "== record and replay on the simulated desktop, ended by signals"
  run record sim --desktop simulated --duration 0.2 --interval 20
  expect_status 0 "record --duration"
  [[ $out == "Recorded 10 samples (200 ms at 20 ms) to sim.trc and sim.stp" ]] || fail "record printed \"$out\""
  cmp -s sim.stp <(printf '10\r\n') || fail "sim.stp does not hold 10"
  [[ $(tr -d '\r' <sim.trc | wc -l) -eq 10 ]] || fail "sim.trc does not hold 10 lines"
  run record sim --desktop simulated --duration 0.2 --interval 20
  expect_one_line_error 1 "exists already; give --overwrite (-f) to replace it" "record over an existing pair"
  run replay good --desktop simulated --interval 5 --repeat 2
  expect_status 0 "replay --repeat 2"
  [[ $out == "Replayed good.trc at 5 ms: 6 samples, 2 passes" && -z $err ]] ||
    fail "a replay whose stderr is not a terminal printed \"$out\" and \"$err\""

  # Job control, so the programs started in the background get SIGINT as
  # from a terminal instead of ignoring it.
  set -m
  declare -A expected_status=([INT]=130 [TERM]=143 [HUP]=129 [QUIT]=131 [PIPE]=141 [ALRM]=142 [USR1]=138 [USR2]=140)
  for signal in INT TERM HUP QUIT PIPE ALRM USR1 USR2; do
    "$program" replay good --desktop simulated --interval 5 --loop >out.txt 2>err.txt &
    pid=$!
    background+=("$pid")
    sleep 0.3
    kill "-$signal" "$pid"
    timeout 10 tail --pid="$pid" -f /dev/null || fail "replay did not end on SIG$signal"
    wait "$pid"
    status=$?
    err=$(cat err.txt)
    expect_status "${expected_status[$signal]}" "replay ended by SIG$signal"
    [[ $err == "vellumar10-cli: replay interrupted at sample "*"; both buttons are up" ]] ||
      fail "replay ended by SIG$signal said \"$err\""

    rm -f cut.trc cut.stp
    "$program" record cut --desktop simulated --interval 5 >out.txt 2>err.txt &
    pid=$!
    background+=("$pid")
    sleep 0.3
    kill "-$signal" "$pid"
    timeout 10 tail --pid="$pid" -f /dev/null || fail "record did not end on SIG$signal"
    wait "$pid"
    status=$?
    expect_status "${expected_status[$signal]}" "record ended by SIG$signal"
    lines=$(tr -d '\r' <cut.trc | wc -l)
    [[ $lines -gt 0 ]] && cmp -s cut.stp <(printf '%d\r\n' "$lines") ||
      fail "record ended by SIG$signal did not write its pair ($lines lines)"
    grep -q "^Recorded $lines samples" out.txt || fail "record ended by SIG$signal printed \"$(cat out.txt)\""
  done
  set +m
fi

if [[ $failures -gt 0 ]]; then
  echo "$failures checks failed" >&2
  exit 1
fi
echo "PASS"
