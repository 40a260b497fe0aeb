# The Windows edition as one zip holding one folder: the programs, which need
# nothing else to run, the README of the Windows edition and the licences as
# Windows text files.
# The same commit gives the same bytes: the entries in one fixed order, all
# dated the release date (in UTC, as the zip's DOS times are local times),
# without the extra fields that would carry the build's access and change
# times and its user (Info-ZIP's zip -X).
find_program(ZIP zip REQUIRED)
set(zip_folder Vellumar10-${PROJECT_VERSION}-win32)
set(stage ${CMAKE_CURRENT_BINARY_DIR}/zip)
set(zip ${CMAKE_CURRENT_BINARY_DIR}/vellumar10-${PROJECT_VERSION}-win32.zip)
set(crlf_text ${CMAKE_COMMAND} -P ${CMAKE_CURRENT_SOURCE_DIR}/crlf_text.cmake)

set(copy_programs "")
# In byte order: the texts, then Vellumar10.exe, vellumar10-cli.exe and
# vellumar10-guard.exe.
set(entries ${zip_folder}/LICENSE.txt ${zip_folder}/README.txt)
foreach(program IN LISTS programs)
  list(APPEND copy_programs COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:${program}> ${stage}/${zip_folder}/)
  list(APPEND entries ${zip_folder}/$<TARGET_FILE_NAME:${program}>)
endforeach()

add_custom_command(
  OUTPUT ${zip}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${stage} ${zip}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${stage}/${zip_folder}
  ${copy_programs}
  COMMAND ${crlf_text} ${stage}/${zip_folder}/README.txt ${CMAKE_CURRENT_SOURCE_DIR}/windows-readme.txt
  COMMAND ${crlf_text} ${stage}/${zip_folder}/LICENSE.txt ${PROJECT_SOURCE_DIR}/LICENSE
          ${CMAKE_CURRENT_SOURCE_DIR}/windows-runtime-notices.txt
  COMMAND find ${stage} -exec touch -h -d "${VELLUMAR_RELEASE_DATE} 00:00:00 UTC" {} +
  COMMAND ${CMAKE_COMMAND} -E chdir ${stage} ${CMAKE_COMMAND} -E env TZ=UTC ${ZIP} -X -D -q ${zip} ${entries}
  DEPENDS ${programs} ${CMAKE_CURRENT_SOURCE_DIR}/windows-readme.txt ${PROJECT_SOURCE_DIR}/LICENSE
          ${CMAKE_CURRENT_SOURCE_DIR}/windows-runtime-notices.txt ${CMAKE_CURRENT_SOURCE_DIR}/crlf_text.cmake
  COMMENT "Packing the Windows zip"
  VERBATIM)
add_custom_target(windows_zip DEPENDS ${zip})
