# After platform/: which desktop backends this build holds, in the order the
# automatic choice tries them, as VELLUMAR_DESKTOPS (the simulated desktop
# last). The help texts, the man pages and the package's Description are made
# from this list, and the configure log says for every backend left out what
# it lacks. On Linux a build without a real backend only configures when
# VELLUMAR_ALLOW_NO_DESKTOP asks for it (a build for the in-memory tests).
include(FeatureSummary)

option(VELLUMAR_ALLOW_NO_DESKTOP "Configure even when no real desktop backend can be built" OFF)

# What a backend left out lacks, found again quietly: the answers are cached.
set(desktop_missing_x11 "")
set(desktop_missing_wlroots "")
set(desktop_missing_gnome "")
set(desktop_missing_kde "")
set(desktop_missing_win32 "needs Windows")
# Three items a part: the backend, the variable set when the part is found,
# the Debian package that brings it.
set(desktop_parts
    "x11;X11_X11_LIB;libx11-dev" "x11;X11_Xtst_FOUND;libxtst-dev" "x11;X11_Xrandr_FOUND;libxrandr-dev"
    "x11;X11_Xi_FOUND;libxi-dev" "x11;X11_X11_xcb_FOUND;libx11-xcb-dev" "x11;X11_xcb_FOUND;libxcb1-dev"
    "wlroots;PKG_CONFIG_FOUND;pkg-config" "wlroots;summary_wayland_client_FOUND;libwayland-dev"
    "wlroots;summary_wayland_scanner;wayland-scanner (libwayland-bin)"
    "wlroots;summary_wayland_protocols_FOUND;wayland-protocols" "gnome;PKG_CONFIG_FOUND;pkg-config"
    "gnome;summary_sdbus_FOUND;libsystemd-dev" "gnome;summary_pipewire_FOUND;libpipewire-0.3-dev"
    "kde;summary_wayland_client_FOUND;libwayland-dev" "kde;summary_wayland_protocols_FOUND;wayland-protocols"
    "kde;summary_wayland_scanner;wayland-scanner (libwayland-bin)" "kde;summary_sdbus_FOUND;libsystemd-dev"
    "kde;VELLUMAR_KWIN_FAKE_INPUT_XML;plasma-wayland-protocols")
if(NOT WIN32)
  find_package(X11 QUIET COMPONENTS Xtst Xrandr Xi X11_xcb xcb)
  find_package(PkgConfig QUIET)
  if(PKG_CONFIG_FOUND)
    pkg_check_modules(summary_wayland_client QUIET wayland-client)
    pkg_check_modules(summary_wayland_protocols QUIET wayland-protocols)
    pkg_check_modules(summary_sdbus QUIET libsystemd)
    pkg_check_modules(summary_pipewire QUIET libpipewire-0.3)
  endif()
  find_program(summary_wayland_scanner wayland-scanner)
  set(index 0)
  list(LENGTH desktop_parts rows)
  while(index LESS rows)
    math(EXPR found_index "${index} + 1")
    math(EXPR package_index "${index} + 2")
    list(GET desktop_parts ${index} backend)
    list(GET desktop_parts ${found_index} found)
    list(GET desktop_parts ${package_index} package)
    if(NOT ${found})
      list(APPEND desktop_missing_${backend} "${package}")
    endif()
    math(EXPR index "${index} + 3")
  endwhile()
endif()

if(TARGET vellumar_kwin_effect)
  set(desktop_purpose_kde "KDE Plasma on Wayland through KWin's fake input and the program's KWin effect (recording, replay, Esc and the mouse taken back)")
else()
  set(desktop_purpose_kde "KDE Plasma on Wayland through KWin's fake input (replay, Esc and the mouse taken back; recording needs the program's KWin effect, built where kwin-dev, extra-cmake-modules and libkf5notifications-dev are installed)")
endif()
set(desktop_purpose_gnome "GNOME on Wayland through its remote desktop (records through the Shell extension installed with it)")
set(desktop_purpose_wlroots "sway and other wlroots compositors through a virtual pointer (replay only)")
set(desktop_purpose_x11 "X11 through XTest and RandR (record and replay)")
set(desktop_purpose_win32 "Windows (record and replay)")

set(VELLUMAR_DESKTOPS "")
# A backend is built as vellumar_desktop_<name> (platform/README.md).
foreach(backend IN LISTS VELLUMAR_DESKTOP_BACKENDS)
  if(TARGET vellumar_desktop_${backend})
    set(built ON)
  else()
    set(built OFF)
  endif()
  if(built)
    list(APPEND VELLUMAR_DESKTOPS ${backend})
    add_feature_info("desktop ${backend}" built "${desktop_purpose_${backend}}")
  elseif((WIN32 AND backend STREQUAL "win32") OR (NOT WIN32 AND NOT backend STREQUAL "win32"))
    if(desktop_missing_${backend} STREQUAL "")
      set(desktop_missing_${backend} "its libraries were found, yet it was not built")
    endif()
    list(JOIN desktop_missing_${backend} ", " missing)
    add_feature_info("desktop ${backend}" built "${desktop_purpose_${backend}}: left out, missing ${missing}")
  endif()
endforeach()
set(real_desktops ${VELLUMAR_DESKTOPS})
list(APPEND VELLUMAR_DESKTOPS simulated)
list(JOIN VELLUMAR_DESKTOPS ", " VELLUMAR_DESKTOP_LIST)

feature_summary(WHAT ENABLED_FEATURES DISABLED_FEATURES
                DESCRIPTION "Desktop backends (the simulated one, for tests, is always built):")
if(NOT real_desktops AND NOT VELLUMAR_ALLOW_NO_DESKTOP)
  message(FATAL_ERROR "No desktop backend can be built, so the programs could only say that this system has "
                      "none: install what the list above names (./scripts/install-deps.sh does), or configure "
                      "with -DVELLUMAR_ALLOW_NO_DESKTOP=ON for a build that runs only on the simulated desktop.")
endif()
