# The desktop entries and the GNOME Shell extension name the installed
# programs by absolute path. Those paths follow the prefix the files are
# installed under (`cmake --install build --prefix DIR`, the configured
# prefix otherwise), not the one the build was configured with: in the build
# folder the files hold the placeholder @VELLUMAR_INSTALLED_BINDIR@, and
# installing writes in the program folder under the prefix of that install.
# DESTDIR only stages the files, so it is no part of the paths they name.

# configure_file keeps the placeholder as it is.
set(VELLUMAR_INSTALLED_BINDIR "@VELLUMAR_INSTALLED_BINDIR@")

# Installs FILE, made in the build folder with the placeholder in it, into
# DESTINATION (under the prefix) with the placeholder replaced.
function(vellumar_install_naming_programs file destination)
  install(CODE "set(VELLUMAR_NAMING_FILE [==[${file}]==])
set(VELLUMAR_NAMING_DESTINATION [==[${destination}]==])
set(VELLUMAR_NAMING_BINDIR [==[${CMAKE_INSTALL_BINDIR}]==])
include([==[${PROJECT_SOURCE_DIR}/cmake/name_installed_programs.cmake]==])")
endfunction()
