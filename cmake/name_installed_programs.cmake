# Run by `cmake --install` for each file vellumar_install_naming_programs
# (programs_named_when_installed.cmake) installs: VELLUMAR_NAMING_FILE into
# VELLUMAR_NAMING_DESTINATION under CMAKE_INSTALL_PREFIX, the prefix of this
# install, with @VELLUMAR_INSTALLED_BINDIR@ replaced by the program folder
# VELLUMAR_NAMING_BINDIR under that prefix (or itself, where absolute).
cmake_path(APPEND CMAKE_INSTALL_PREFIX "${VELLUMAR_NAMING_BINDIR}" OUTPUT_VARIABLE bindir)
cmake_path(NORMAL_PATH bindir)
string(REGEX REPLACE "(.)/$" "\\1" bindir "${bindir}")
file(READ "${VELLUMAR_NAMING_FILE}" text)
if(VELLUMAR_NAMING_FILE MATCHES "\\.desktop$" AND NOT bindir MATCHES "^[A-Za-z0-9/._+-]+$")
  # An Exec= program path with a space or another reserved character is
  # quoted, its quotes, backquotes, dollars and backslashes escaped, and then
  # every backslash doubled, as the desktop entry specification wants.
  string(REGEX MATCHALL "Exec=@VELLUMAR_INSTALLED_BINDIR@[^ \n]*" execs "${text}")
  foreach(exec IN LISTS execs)
    string(REPLACE "Exec=@VELLUMAR_INSTALLED_BINDIR@" "${bindir}" program "${exec}")
    foreach(reserved IN ITEMS "\\" "\"" "`" "$")
      string(REPLACE "${reserved}" "\\${reserved}" program "${program}")
    endforeach()
    string(REPLACE "\\" "\\\\" program "${program}")
    string(REPLACE "${exec}" "Exec=\"${program}\"" text "${text}")
  endforeach()
endif()
if(VELLUMAR_NAMING_FILE MATCHES "\\.js$")
  # Inside a JavaScript string in single quotes.
  string(REPLACE "\\" "\\\\" bindir "${bindir}")
  string(REPLACE "'" "\\'" bindir "${bindir}")
endif()
string(REPLACE "@VELLUMAR_INSTALLED_BINDIR@" "${bindir}" text "${text}")
get_filename_component(name "${VELLUMAR_NAMING_FILE}" NAME)
get_filename_component(folder "${VELLUMAR_NAMING_FILE}" DIRECTORY)
# A folder of each install's own: installs to other prefixes may run at once.
string(MD5 install_key "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}")
set(named "${folder}/as-installed/${install_key}/${name}")
file(WRITE "${named}" "${text}")
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${VELLUMAR_NAMING_DESTINATION}" TYPE FILE FILES "${named}")
