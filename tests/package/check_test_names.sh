#!/usr/bin/env bash
# The names ctest shows for every test of a build folder: none holds raw
# memory bytes or a repeated value, and none is so long that ctest's dotted
# lines run far past a terminal's width.
# Usage: check_test_names.sh BUILD_FOLDER
set -uo pipefail
longest=140
names=$(ctest --test-dir "$1" -N | sed -n 's/^ *Test *#[0-9]*: //p')
[[ -n $names ]] || { echo "FAIL: ctest lists no tests in $1" >&2; exit 1; }
bad=$(grep -E 'byte object|GetParam\(\)' <<<"$names")
long=$(awk -v n="$longest" 'length($0) > n' <<<"$names")
[[ -z $bad ]] || echo "FAIL: test names that show a printed value or raw bytes:"$'\n'"$bad" >&2
[[ -z $long ]] || echo "FAIL: test names longer than $longest characters:"$'\n'"$long" >&2
[[ -z $bad && -z $long ]] || exit 1
echo "every test name is readable, the longest $(awk '{ print length($0) }' <<<"$names" | sort -n | tail -n 1) characters"
