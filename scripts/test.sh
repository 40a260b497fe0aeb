#!/usr/bin/env bash
# The test command: installs what is missing, builds, and runs the stages
# listed by the `stage` lines below, in their order. With no argument it runs
# every stage; `./scripts/test.sh asan` (or several names) runs only those;
# `--help` lists them.
#
# Adding a stage is one line: `stage NAME "what it checks" COMMAND [ARGS...]`,
# or `alone ...` for one that a whole run already covers (a ctest label of the
# plain build, say: `alone kde "..." tests_in build -L kde`), which then runs
# only when named. tests_in DIR [CTEST ARGS] configures and builds DIR with
# the options build_options gives it (and only the targets build_targets
# names, where it names any) and runs its tests through ctest; a run that
# finds no tests fails.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

stage_names=()
declare -A stage_help stage_command stage_in_whole_run
stage() {
  local name=$1 help=$2
  shift 2
  stage_names+=("$name")
  stage_help[$name]=$help
  stage_command[$name]=$(printf '%q ' "$@")
  stage_in_whole_run[$name]=1
}
alone() {
  stage "$@"
  stage_in_whole_run[$1]=0
}

stage format "the C++ files are as the root .clang-format writes them" "$top/scripts/check-format.sh"
stage build "build/: every test through ctest (unit, engine, window, contract, end to end on throwaway Xvfb, headless sway, headless mutter and GNOME Shell, headless KWin)" tests_in build
# The plain build alone runs: the ten-million-sample recording (minutes under
# the sanitizers), the counting allocator's tests (it replaces the
# sanitizer's operator new), and the tests on headless mutter and the window
# natively on sway, whose desktop libraries (PipeWire, Qt's Wayland plugin)
# keep allocations and threads of their own that the sanitizers cannot tell
# from the program's, and the tests on headless KWin (not yet tried under the
# sanitizers).
stage asan "build-asan/: the tests again, the program included, under AddressSanitizer and UndefinedBehaviorSanitizer" tests_in build-asan -LE "large|counted_heap|gnome|kde|native_window"
stage tsan "build-tsan/: the tests labelled tsan (timer, engine over the real timer thread, command line) under ThreadSanitizer" tests_in build-tsan -L tsan
stage fuzz "a minute of fuzzing per trace reader" "$top/scripts/fuzz.sh" 60
stage windows "the Windows edition cross-built and tested under Wine" "$top/scripts/test-windows.sh"
stage debian13 "in a Debian 13 root kept in /var/cache (GCC 14, Qt 6.8): the build, warnings as errors, and the tests of every desktop there on GNOME Shell 48, KWin 6.3 and sway 1.10" "$top/scripts/test-debian13.sh"
stage packages "the Debian package and the Windows zip built, checked and installed as a person would" "$top/tests/package/package_test.sh"
alone wayland "build-wayland/: the wlroots backend's tests alone, then again under ThreadSanitizer" "$top/scripts/test-wayland.sh"
alone gnome "build-gnome/: the GNOME backend's tests alone, and its injection figures" "$top/scripts/test-gnome.sh"

# Every build folder is configured with all of its options given, so a folder
# an earlier command configured otherwise (./scripts/run.sh leaves the tests
# out of build/) still builds and runs the tests.
build_options() {
  case $1 in
    build) echo -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMAR_SANITIZE= -DVELLUMAR_BUILD_APP=ON \
      -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=ON -DVELLUMAR_FUZZ=OFF ;;
    build-asan) echo -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=address,undefined -DVELLUMAR_BUILD_APP=ON \
      -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_FUZZ=OFF ;;
    build-tsan) echo -DCMAKE_BUILD_TYPE=Debug -DVELLUMAR_SANITIZE=thread -DVELLUMAR_BUILD_APP=OFF \
      -DVELLUMAR_BUILD_TESTS=ON -DVELLUMAR_BUILD_BENCH=OFF -DVELLUMAR_FUZZ=OFF ;;
    *)
      echo "test.sh: no options for the build folder $1" >&2
      return 1
      ;;
  esac
}

# The targets a folder's stage needs, where it needs fewer than all: every
# test labelled tsan is in one of build-tsan's.
build_targets() {
  case $1 in
    build-tsan) echo --target timer_tests engine_realtime_tests cli_tests answer_deadline_tests ;;
  esac
}

tests_in() {
  local dir=$1 options targets
  shift
  options=$(build_options "$dir")
  targets=$(build_targets "$dir")
  # shellcheck disable=SC2086 # the options and targets are words
  cmake -S "$top" -B "$top/$dir" $options >/dev/null
  # shellcheck disable=SC2086
  cmake --build "$top/$dir" -j"$jobs" $targets
  ctest --test-dir "$top/$dir" --output-on-failure --no-tests=error -j"$jobs" --timeout 300 "$@"
}

usage() {
  echo "usage: ./scripts/test.sh [STAGE...]"
  echo "Runs the stages named, or every stage but those marked (alone) in this order:"
  local name
  for name in "${stage_names[@]}"; do
    printf '  %-10s %s%s\n' "$name" "${stage_help[$name]}" \
      "$([[ ${stage_in_whole_run[$name]} -eq 1 ]] || echo ' (alone)')"
  done
}

wanted=()
for argument in "$@"; do
  if [[ $argument == -h || $argument == --help ]]; then
    usage
    exit 0
  elif [[ -v "stage_command[$argument]" ]]; then
    wanted+=("$argument")
  else
    echo "test.sh: there is no stage \"$argument\"" >&2
    usage >&2
    exit 2
  fi
done
if [[ ${#wanted[@]} -eq 0 ]]; then
  for name in "${stage_names[@]}"; do
    [[ ${stage_in_whole_run[$name]} -eq 1 ]] && wanted+=("$name")
  done
fi

# The Wayland packages bring the wlroots backend and its tests on headless
# sway, the GNOME ones the GNOME backend and its tests on headless mutter and
# GNOME Shell, the KDE ones the KDE backend and its tests on headless KWin.
"$top/scripts/install-deps.sh" --with-wayland --with-gnome --with-kde
for name in "${wanted[@]}"; do
  echo "== $name: ${stage_help[$name]}"
  eval "${stage_command[$name]}"
done
