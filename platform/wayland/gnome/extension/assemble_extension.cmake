# Builds one form of the extension: HEAD, the allowed programs, CORE and TAIL
# into OUTPUT. Run with cmake -P; PROGRAMS is a |-separated list of absolute paths.
string(REPLACE "|" ";" programs "${PROGRAMS}")
set(programs_line "const ALLOWED_PROGRAMS = [")
foreach(program IN LISTS programs)
  string(APPEND programs_line "'${program}', ")
endforeach()
string(APPEND programs_line "];\n\n")
file(READ ${HEAD} head)
file(READ ${CORE} core)
file(READ ${TAIL} tail)
file(WRITE ${OUTPUT}.tmp "${head}\n${programs_line}${core}${tail}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
