# Builds one form of the extension: HEAD, the allowed programs, CORE and TAIL
# into OUTPUT. Run with cmake -P; PROGRAMS is a |-separated list of absolute
# paths.
string(REPLACE "|" "', '" programs "${PROGRAMS}")
file(READ ${HEAD} head)
file(READ ${CORE} core)
file(READ ${TAIL} tail)
file(WRITE ${OUTPUT}.tmp "${head}\nconst ALLOWED_PROGRAMS = ['${programs}'];\n\n${core}${tail}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
