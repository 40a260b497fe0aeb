# What the kde row's "build:" line names beyond the wlroots row's probe:
# sd-bus and KWin's fake input description.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VELLUMAR_SDBUS IMPORTED_TARGET libsystemd)
endif()
find_file(VELLUMAR_KWIN_FAKE_INPUT_XML fake-input.xml PATHS /usr/share/plasma-wayland-protocols)
