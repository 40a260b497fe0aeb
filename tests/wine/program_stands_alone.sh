#!/usr/bin/env bash
# The program is one 32-bit Windows file of its subsystem (GUI unless told
# "console") that needs no DLL beyond those every Windows has. Prints its size.
# Usage: program_stands_alone.sh OBJDUMP PROGRAM.exe [console]
set -euo pipefail
objdump=$1
program=$2
subsystem="Windows GUI"
[[ "${3:-}" == "console" ]] && subsystem="Windows CUI"

headers=$("$objdump" -p "$program")
grep -q 'Magic[[:space:]]*010b' <<<"$headers" || { echo "not a 32-bit (PE32) program" >&2; exit 1; }
grep -q "Subsystem.*$subsystem" <<<"$headers" || { echo "not a $subsystem program" >&2; exit 1; }

windows_own="comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll user32.dll winmm.dll"
status=0
while read -r dll; do
  dll=$(tr '[:upper:]' '[:lower:]' <<<"$dll")
  if [[ " $windows_own " != *" $dll "* ]]; then
    echo "needs $dll, which Windows does not bring" >&2
    status=1
  fi
done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
echo "$(basename "$program"): $(stat -c %s "$program") bytes, imports: $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '\n' ' ')"
exit $status
