# wayland_protocol_library(TARGET XML...): a static library of the client code
# wayland-scanner generates from protocol descriptions, with their headers
# ("NAME-client-protocol.h", NAME being the file name less ".xml") on the
# include path of whatever links it.
#
# The generated code is C, compiled here as C++ so the project needs no C
# compiler: each file is included after its header, whose extern "C"
# declarations give the interface tables the external C linkage a const
# definition lacks in C++. The visibility the code then asks for is ignored,
# which is all the compiler warns of; the tables stay visible, as in a C build
# of a static library.
find_program(WAYLAND_SCANNER wayland-scanner)

function(wayland_protocol_library target)
  set(dir ${CMAKE_CURRENT_BINARY_DIR}/${target})
  set(sources)
  foreach(xml IN LISTS ARGN)
    get_filename_component(name ${xml} NAME_WE)
    add_custom_command(
      OUTPUT ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.c
      COMMAND ${CMAKE_COMMAND} -E make_directory ${dir}
      COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${dir}/${name}-client-protocol.h
      COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${dir}/${name}-protocol.c
      DEPENDS ${xml}
      VERBATIM)
    file(CONFIGURE OUTPUT ${dir}/${name}-protocol.cpp
         CONTENT "#include \"${name}-client-protocol.h\"\n#include \"${name}-protocol.c\"\n")
    set_source_files_properties(${dir}/${name}-protocol.cpp PROPERTIES
      OBJECT_DEPENDS "${dir}/${name}-client-protocol.h;${dir}/${name}-protocol.c"
      COMPILE_OPTIONS -Wno-attributes)
    list(APPEND sources ${dir}/${name}-client-protocol.h ${dir}/${name}-protocol.cpp)
  endforeach()
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${dir})
  target_link_libraries(${target} PUBLIC PkgConfig::WaylandClient)
endfunction()
