# The Linux edition as a desktop and Debian want it.
include(GNUInstallDirs)

# AppStream takes a screenshot only from the web: where screenshot.png is
# published, the metainfo names it; without a place it names none.
set(VELLUMAR_SCREENSHOT_PUBLISHED_AT "" CACHE STRING "Where packaging/screenshot.png is published, for the AppStream metainfo")
set(VELLUMAR_SCREENSHOTS "")
if(VELLUMAR_SCREENSHOT_PUBLISHED_AT)
  set(VELLUMAR_SCREENSHOTS "
  <screenshots>
    <screenshot type=\"default\">
      <caption>The window after recording a path and replaying it</caption>
      <image type=\"source\" width=\"250\" height=\"323\">${VELLUMAR_SCREENSHOT_PUBLISHED_AT}</image>
    </screenshot>
  </screenshots>")
endif()

set(VELLUMAR_PROVIDED_BINARIES "")
foreach(program IN LISTS programs)
  string(APPEND VELLUMAR_PROVIDED_BINARIES "\n    <binary>${program}</binary>")
endforeach()
configure_file(vellumar10.metainfo.xml.in vellumar10.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/vellumar10.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

# Man pages are installed compressed, as Debian wants them; man reads both.
find_program(GZIP gzip REQUIRED)
set(compressed_pages "")
foreach(program IN LISTS programs)
  set(page ${CMAKE_CURRENT_BINARY_DIR}/${program}.1)
  configure_file(${program}.1.in ${page} @ONLY)
  add_custom_command(OUTPUT ${page}.gz COMMAND ${GZIP} -9nkf ${page} DEPENDS ${page} VERBATIM)
  list(APPEND compressed_pages ${page}.gz)
endforeach()
add_custom_target(man_pages ALL DEPENDS ${compressed_pages})
install(FILES ${compressed_pages} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The Debian package's own documents, in a component of their own that only
# the package installs: the licence in Debian's copyright format and the
# changelog.
set(copyright_text "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: Vellumar10

Files: *
Copyright: 2026 the Vellumar10 authors
License: Expat
")
file(STRINGS ${PROJECT_SOURCE_DIR}/LICENSE licence_lines)
# Debian's copyright format gives the licence text after the name, each line
# indented, an empty line as " .".
list(REMOVE_AT licence_lines 0)
set(licence_started OFF)
foreach(line IN LISTS licence_lines)
  if(line MATCHES "^Permission")
    set(licence_started ON)
  endif()
  if(NOT licence_started)
    continue()
  endif()
  if(line STREQUAL "")
    string(APPEND copyright_text " .\n")
  else()
    string(APPEND copyright_text " ${line}\n")
  endif()
endforeach()
file(GENERATE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright CONTENT "${copyright_text}")
set(changelog ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian)
file(READ changelog changelog_text)
if(VELLUMAR_MAINTAINER)
  string(REGEX REPLACE "\n -- [^\n<]* <>  " "\n -- ${VELLUMAR_MAINTAINER}  " changelog_text "${changelog_text}")
endif()
file(GENERATE OUTPUT ${changelog} CONTENT "${changelog_text}")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS changelog)
add_custom_command(OUTPUT ${changelog}.gz COMMAND ${GZIP} -9nkf ${changelog} DEPENDS ${changelog} VERBATIM)
add_custom_target(debian_changelog ALL DEPENDS ${changelog}.gz)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${changelog}.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumar10 COMPONENT debian EXCLUDE_FROM_ALL)
if(TARGET vellumar_kwin_effect)
  install(FILES ${CMAKE_CURRENT_BINARY_DIR}/debian/copyright ${changelog}.gz
          DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/vellumar10-kwin-effect COMPONENT kwin-effect-debian EXCLUDE_FROM_ALL)
endif()

# cpack -G DEB: the package vellumar10 of the programs and their files, and
# where the KWin effect is built, the package vellumar10-kwin-effect of it
# alone (its install COMPONENT kwin-effect), so that the programs' package
# brings no Qt 5, KDE Frameworks or KWin library onto other desktops.
# Dependencies are found by dpkg-shlibdeps. The Japanese texts of the window need a font that has them,
# and the window's SVG icon is drawn by Qt's SVG icon engine, a plugin no
# library dependency names.
set(CPACK_PACKAGE_NAME vellumar10)
set(CPACK_PACKAGE_VENDOR "the Vellumar10 authors")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "record and replay mouse movements and button presses")
# What it does on each desktop is told from the rows of the desktops this
# build holds, as its man pages tell it: a paragraph each.
list(JOIN desktop_sentences "\n\n" desktop_lines)
set(CPACK_PACKAGE_DESCRIPTION "Vellumar10 records how the mouse moves and when its left and right buttons
are pressed, sampling the pointer every ${VELLUMAR_MIN_INTERVAL_MS} to ${VELLUMAR_MAX_INTERVAL_MS} ms into a pair of plain
text files, and plays such a recording back later by driving the real
pointer: at real or another speed, from any sample, shifted by an offset,
once or in a loop until stopped.

What it does on each desktop:

${desktop_lines}")
if(TARGET vellumar_kwin_effect)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

Recording on KDE Plasma needs the program's KWin effect, which comes in the
separate package vellumar10-kwin-effect.")
endif()
if(TARGET vellumar10-cli)
  string(APPEND CPACK_PACKAGE_DESCRIPTION "

The command-line program vellumar10-cli records, replays, checks and
draws recordings without a window.")
endif()
# Debian wants the lines of the extended Description at most 80 columns
# wide, whatever the sentences above make of them: each paragraph is filled
# again to 79.
function(vellumar_fill_paragraphs out text width)
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REGEX REPLACE "\n\n+" " @PARAGRAPH@ " text "${text}")
  string(REGEX MATCHALL "[^ \n]+" words "${text}")
  set(filled "")
  set(line "")
  foreach(word IN LISTS words)
    string(REPLACE "@SEMICOLON@" ";" longer "${line} ${word}")
    string(LENGTH "${longer}" length)
    if(word STREQUAL "@PARAGRAPH@")
      string(APPEND filled "${line}\n\n")
      set(line "")
    elseif(line STREQUAL "")
      set(line "${word}")
    elseif(length GREATER width)
      string(APPEND filled "${line}\n")
      set(line "${word}")
    else()
      string(APPEND line " ${word}")
    endif()
  endforeach()
  string(APPEND filled "${line}")
  string(REPLACE "@SEMICOLON@" ";" filled "${filled}")
  set(${out} "${filled}" PARENT_SCOPE)
endfunction()
vellumar_fill_paragraphs(CPACK_PACKAGE_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}" 79)
# For the test that reads the programs' texts back against each other.
file(WRITE ${CMAKE_CURRENT_BINARY_DIR}/package_description.txt "${CPACK_PACKAGE_DESCRIPTION}\n")
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ONE_PER_GROUP)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME vellumar10)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "${CPACK_PACKAGE_DESCRIPTION}")
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_RELEASE ${VELLUMAR_DEBIAN_REVISION})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VELLUMAR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The engine is in libqt6svg6 up to Debian 12 and in qt6-svg-plugins from
# Debian 13 on: the package that holds it where the package is built is named.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-ipafont-gothic, libqt6svg6")
execute_process(COMMAND dpkg-query -S "*/qt6/plugins/iconengines/libqsvgicon.so"
                OUTPUT_VARIABLE svg_icon_engine_owner ERROR_QUIET)
string(REGEX MATCH "^[^:,]+" svg_icon_engine_owner "${svg_icon_engine_owner}")
if(svg_icon_engine_owner AND NOT svg_icon_engine_owner STREQUAL "libqt6svg6")
  string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", ${svg_icon_engine_owner}")
endif()
# Qt's Wayland platform plugin shows the window natively on a Wayland
# session. It is recommended, not required: without it the window goes to
# XWayland (the X11 plugin comes with libqt6gui6), or the program says in one
# line that it is missing, so it is what nearly every installation wants but
# not what the program needs to run.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
if(TARGET vellumar_kwin_effect)
  # KWin loads the effect only against the effects library it was built for
  # (VELLUMAR_KWIN_EFFECT_DEPENDS pins it exactly, as Debian's kwin-wayland
  # pins libkwineffects14), and the effect serves only the programs of the
  # same version. The programs only suggest it: a recommendation would bring
  # KWin's libraries onto GNOME and X11 systems, where nothing loads it.
  set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SUGGESTS vellumar10-kwin-effect)
  set(CPACK_DEBIAN_KWIN-EFFECT_PACKAGE_NAME vellumar10-kwin-effect)
  set(CPACK_DEBIAN_KWIN-EFFECT_PACKAGE_SECTION kde)
  set(CPACK_DEBIAN_KWIN-EFFECT_PACKAGE_DEPENDS
      "vellumar10 (= ${CPACK_PACKAGE_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})")
  if(VELLUMAR_KWIN_EFFECT_DEPENDS)
    string(APPEND CPACK_DEBIAN_KWIN-EFFECT_PACKAGE_DEPENDS ", ${VELLUMAR_KWIN_EFFECT_DEPENDS}")
  endif()
  set(CPACK_DEBIAN_KWIN-EFFECT_PACKAGE_RECOMMENDS "")
  set(CPACK_DEBIAN_KWIN-EFFECT_PACKAGE_ENHANCES kwin-wayland)
  vellumar_fill_paragraphs(CPACK_DEBIAN_KWIN-EFFECT_DESCRIPTION
    "This package holds the KWin effect through which vellumar10 and
vellumar10-cli record the pointer on KDE Plasma on Wayland. It serves only
those installed programs, draws nothing and costs nothing while no recording
watches. KWin loads it at its next start (log out and in once after
installing it) or at once with qdbus org.kde.KWin /Effects loadEffect
vellumar10_pointer." 79)
endif()
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
set(CPACK_VELLUMAR_STRIP ${CMAKE_STRIP})
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_SOURCE_DIR}/debian_strip.cmake)
# The package installs under /usr staged by DESTDIR, so that what names the
# installed programs (programs_named_when_installed.cmake) names /usr/bin.
set(CPACK_SET_DESTDIR ON)
include(CPack)
cpack_add_component_group(programs)
foreach(component IN LISTS CPACK_COMPONENTS_ALL)
  if(component MATCHES "^kwin-effect")
    cpack_add_component(${component} GROUP kwin-effect)
  else()
    cpack_add_component(${component} GROUP programs)
  endif()
endforeach()
if(TARGET vellumar_kwin_effect)
  cpack_add_component_group(kwin-effect)
endif()
