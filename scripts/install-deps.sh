#!/usr/bin/env bash
# Installs the Debian packages the build, the program and its tests need, when
# any is missing. Without root it prints the exact command to run instead.
#   install-deps.sh [--with-windows] [--with-packaging] [--with-wayland] [--with-gnome]
#                 [--with-kde]
# --with-windows: the mingw-w64 cross compiler and Wine; --with-packaging: the
# tools that make and check the Debian package and the Windows zip;
# --with-wayland: the wlroots backend's libraries and sway for its tests;
# --with-gnome: the GNOME backend's libraries and a headless GNOME desktop for
# its tests (mutter, GNOME Shell and gjs for the extension, PipeWire,
# WirePlumber, a Python D-Bus for the stand-in portal); --with-kde: the KDE
# backend's libraries and headless KWin for its tests (kwin_wayland, KWin's
# protocol descriptions, kbuildsycoca5 for the grant of the test's desktop
# entry, Mesa's software OpenGL).
set -euo pipefail

packages=(
  cmake g++ make pkgconf
  qt6-base-dev libqt6svg6 fonts-ipafont-gothic
  libx11-dev libx11-xcb-dev libxcb1-dev libxtst-dev libxrandr-dev libxi-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  xvfb xauth xdotool x11-xserver-utils x11-utils imagemagick
  python3 librsvg2-bin
  libsystemd-dev dbus-daemon python3-dbus python3-gi rtkit polkitd
  clang libclang-rt-14-dev
)
for option in "$@"; do
  case $option in
    --with-windows) packages+=(g++-mingw-w64-i686-posix wine wine32:i386) ;;
    --with-packaging) packages+=(dpkg-dev file lintian appstream desktop-file-utils man-db mmdebstrap unzip zip) ;;
    # The wlroots backend and its tests on headless sway.
    --with-wayland) packages+=(libwayland-dev libwayland-bin wayland-protocols sway qt6-wayland grim wtype) ;;
    --with-gnome)
      packages+=(libsystemd-dev libpipewire-0.3-dev libwayland-dev libwayland-bin wayland-protocols
                 mutter gnome-shell gjs pipewire pipewire-bin wireplumber dbus-daemon dbus-bin python3-dbus python3-gi) ;;
    --with-kde)
      packages+=(libsystemd-dev libwayland-dev libwayland-bin wayland-protocols plasma-wayland-protocols
                 kwin-wayland libkf5service-bin libgl1-mesa-dri dbus-daemon dbus-bin qt6-wayland
                 kwin-dev extra-cmake-modules libkf5notifications-dev iproute2) ;;
    *)
      echo "install-deps: unknown option $option" >&2
      exit 2
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

if [[ $(id -u) -ne 0 ]]; then
  echo "Missing packages. Install them with:" >&2
  echo "  sudo apt-get update && sudo apt-get install -y ${missing[*]}" >&2
  exit 1
fi
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' && ! dpkg --print-foreign-architectures | grep -qx i386; then
  dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
# Another install may hold the dpkg lock for a while.
apt-get -o DPkg::Lock::Timeout=900 update -qq
apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}"
