# The project's KWin effect (effect/), built where KWin's effect development
# files (kwin-dev), KDE's CMake modules (extra-cmake-modules) and, for its tray
# entry, KDE's status notifier item (KWin 6: libkf6statusnotifieritem-dev;
# KWin 5.27: libkf5notifications-dev) are found, as a build of its own: KWin
# 5.27's is Qt 5, and KWin 6's brings targets of Qt 6 and KDE Frameworks 6 the
# program does not use. Looked for as files, since their packages would bring
# those targets into this build. Its plugin goes where this KWin looks for
# effects below the prefix, and it finds the installed programs relative to
# itself, so both follow the install location.
include(GNUInstallDirs)
include(ExternalProject)
set(kde_cmake_folders lib/${CMAKE_LIBRARY_ARCHITECTURE}/cmake lib/cmake)
find_file(VELLUMAR_KWIN6_CONFIG KWin/KWinConfig.cmake PATH_SUFFIXES ${kde_cmake_folders})
find_file(VELLUMAR_KF6_STATUS_NOTIFIER_CONFIG KF6StatusNotifierItem/KF6StatusNotifierItemConfig.cmake
          PATH_SUFFIXES ${kde_cmake_folders})
find_file(VELLUMAR_KWIN_EFFECTS_CONFIG KWinEffects/KWinEffectsConfig.cmake PATH_SUFFIXES ${kde_cmake_folders})
find_file(VELLUMAR_KF5_NOTIFICATIONS_CONFIG KF5Notifications/KF5NotificationsConfig.cmake
          PATH_SUFFIXES ${kde_cmake_folders})
find_file(VELLUMAR_ECM_CONFIG ECMConfig.cmake PATH_SUFFIXES share/ECM/cmake)
unset(kwin_major)
if(VELLUMAR_ECM_CONFIG AND VELLUMAR_KWIN6_CONFIG AND VELLUMAR_KF6_STATUS_NOTIFIER_CONFIG)
  set(kwin_major 6)
  set(kwin_library_name kwin)
elseif(VELLUMAR_ECM_CONFIG AND VELLUMAR_KWIN_EFFECTS_CONFIG AND VELLUMAR_KF5_NOTIFICATIONS_CONFIG)
  set(kwin_major 5)
  set(kwin_library_name kwineffects)
endif()
if(kwin_major)
  # KWin's Qt looks for plugins in its own folder, on Debian under the
  # multiarch one whatever the prefix (lib/x86_64-linux-gnu/qt6/plugins), and
  # in QT_PLUGIN_PATH.
  if(CMAKE_LIBRARY_ARCHITECTURE)
    set(qt_plugins lib/${CMAKE_LIBRARY_ARCHITECTURE}/qt${kwin_major}/plugins)
  else()
    set(qt_plugins ${CMAKE_INSTALL_LIBDIR}/qt${kwin_major}/plugins)
  endif()
  set(VELLUMAR_KWIN_EFFECT_DIR ${qt_plugins}/kwin/effects/plugins)
  file(RELATIVE_PATH bindir_from_plugin /prefix/${VELLUMAR_KWIN_EFFECT_DIR} /prefix/${CMAKE_INSTALL_BINDIR})
  set(effect_build ${CMAKE_CURRENT_BINARY_DIR}/effect)
  ExternalProject_Add(vellumar_kwin_effect
    SOURCE_DIR ${CMAKE_CURRENT_SOURCE_DIR}/effect
    BINARY_DIR ${effect_build}
    LIST_SEPARATOR |
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE} -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
               -DVELLUMAR_KWIN_MAJOR=${kwin_major}
               -DVELLUMAR_BINDIR_FROM_PLUGIN=${bindir_from_plugin}
               "-DVELLUMAR_INSTALLED_PROGRAMS=vellumar10|vellumar10-cli"
    BUILD_BYPRODUCTS ${effect_build}/vellumar10_pointer.so
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON)
  install(FILES ${effect_build}/vellumar10_pointer.so DESTINATION ${VELLUMAR_KWIN_EFFECT_DIR} COMPONENT kwin-effect)

  # KWin loads an effect only against the library it was built for (KWin 6's
  # libkwin, 5.27's libkwineffects), so the Debian package pins that
  # library's package at its version, as Debian's own KWin packages do.
  find_library(VELLUMAR_KWIN_EFFECTS_LIBRARY ${kwin_library_name})
  find_program(DPKG_QUERY dpkg-query)
  if(VELLUMAR_KWIN_EFFECTS_LIBRARY AND DPKG_QUERY)
    file(REAL_PATH ${VELLUMAR_KWIN_EFFECTS_LIBRARY} library)
    execute_process(COMMAND ${DPKG_QUERY} -S ${library} OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    string(REGEX REPLACE ":.*" "" owner "${owner}")
    if(owner)
      execute_process(COMMAND ${DPKG_QUERY} -W -f=\${Version} ${owner} OUTPUT_VARIABLE version ERROR_QUIET)
      set(VELLUMAR_KWIN_EFFECT_DEPENDS "${owner} (= ${version})" CACHE INTERNAL "")
    endif()
  endif()
endif()
