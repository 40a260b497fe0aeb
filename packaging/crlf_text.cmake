# Writes the given text files, one after the other with an empty line
# between, as one file with Windows line ends, for the Windows zip.
# Usage: cmake -P crlf_text.cmake OUTPUT INPUT...
math(EXPR last "${CMAKE_ARGC} - 1")
set(text "")
foreach(index RANGE 4 ${last})
  file(READ "${CMAKE_ARGV${index}}" part)
  if(NOT text STREQUAL "")
    string(APPEND text "\n")
  endif()
  string(APPEND text "${part}")
endforeach()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
file(WRITE "${CMAKE_ARGV3}" "${text}")
