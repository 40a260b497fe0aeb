# What the wlroots row's "build:" line names, looked for once: libwayland-client
# and the protocol descriptions of wayland-protocols (the kde row needs them
# too).
find_package(PkgConfig)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(WaylandClient IMPORTED_TARGET GLOBAL wayland-client)
  pkg_check_modules(WaylandProtocols wayland-protocols)
endif()
find_program(WAYLAND_SCANNER wayland-scanner)
