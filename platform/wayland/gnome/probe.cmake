# What the gnome row's "build:" line names, looked for once: sd-bus
# (libsystemd) and PipeWire.
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(VELLUMAR_SDBUS IMPORTED_TARGET libsystemd)
  pkg_check_modules(VELLUMAR_PIPEWIRE IMPORTED_TARGET libpipewire-0.3)
endif()
