#!/usr/bin/env bash
# Configuring where no desktop backend's libraries are found (find_package
# of X11 and pkg-config turned off) fails with one sentence saying what to
# do, after a summary naming what each backend lacks; asked for with
# VELLUMAR_ALLOW_NO_DESKTOP it configures.
# Usage: configure_without_desktops_test.sh SOURCE_FOLDER
set -uo pipefail
source=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-configure.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
without=(-DVELLUMAR_BUILD_APP=OFF -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF
  -DCMAKE_DISABLE_FIND_PACKAGE_X11=ON -DCMAKE_DISABLE_FIND_PACKAGE_PkgConfig=ON)

cmake -S "$source" -B "$work/refused" "${without[@]}" >"$work/refused.log" 2>&1 &&
  fail "the configure without any desktop backend succeeded"
grep -q "No desktop backend can be built" "$work/refused.log" || fail "the refusal does not say why"
grep -q "VELLUMAR_ALLOW_NO_DESKTOP=ON" "$work/refused.log" || fail "the refusal does not say how to go on"
for backend in x11 wlroots gnome; do
  grep -q "desktop $backend, .*left out, missing " "$work/refused.log" ||
    fail "the summary does not say what the $backend backend lacks"
done
grep -q "libxrandr-dev" "$work/refused.log" || fail "the summary does not name libxrandr-dev"

cmake -S "$source" -B "$work/allowed" "${without[@]}" -DVELLUMAR_ALLOW_NO_DESKTOP=ON >"$work/allowed.log" 2>&1 ||
  fail "VELLUMAR_ALLOW_NO_DESKTOP=ON did not let the configure go on"
if ((failures > 0)); then
  cat "$work/refused.log" >&2
  exit 1
fi
sed -n '/Desktop backends/,/^$/p' "$work/refused.log"
grep -A3 "No desktop backend" "$work/refused.log"
