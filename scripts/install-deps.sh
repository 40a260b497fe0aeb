#!/usr/bin/env bash
# Installs the Debian packages the build, the program and its tests need, when
# any is missing. Without root it prints the exact command to run instead.
#   install-deps.sh [--with-windows] [--with-packaging] [--with-wayland] [--with-gnome]
#                 [--with-kde]
# Each desktop's packages come from its row (desktop_row.txt in its folder
# under platform/): the "build:" and "test:" packages of every row whose
# "install:" line is "always" or one of the options given. --with-windows: the
# win32 row's (the mingw-w64 cross compiler and Wine); --with-wayland: the
# wlroots row's (its libraries, and sway for its tests); --with-gnome: the
# gnome row's (its libraries and a headless GNOME desktop for its tests);
# --with-kde: the kde row's (its libraries and headless KWin for its tests);
# --with-packaging: the tools that make and check the Debian package and the
# Windows zip. A package written NAME@RELEASE is installed only on that
# Debian release (VERSION_ID in /etc/os-release: 12, 13); clang's runtime
# follows the clang apt has or would install (libclang-rt-19-dev for clang 19).
# From Debian 13 on Qt's SVG icon engine is in qt6-svg-plugins.
set -euo pipefail
top=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# The major version of PACKAGE installed, or else of the one apt would install:
# 19 for clang 1:19.0-63.
major_version() {
  local version
  version=$(dpkg-query -W -f='${db:Status-Status} ${Version}' "$1" 2>/dev/null | sed -n 's/^installed //p')
  [[ -n $version ]] || version=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p')
  if [[ -z $version || $version == "(none)" ]] && [[ $(id -u) -eq 0 ]]; then
    apt-get -o DPkg::Lock::Timeout=900 update -qq
    version=$(apt-cache policy "$1" 2>/dev/null | sed -n 's/^ *Candidate: //p')
  fi
  if [[ -z $version || $version == "(none)" ]]; then
    echo "install-deps: apt knows no package $1 (run apt-get update)" >&2
    exit 1
  fi
  version=${version#*:}
  echo "${version%%[.-]*}"
}

packages=(
  cmake g++ make pkgconf
  qt6-base-dev libqt6svg6 qt6-svg-plugins@13 fonts-ipafont-gothic
  libgtest-dev libgmock-dev libbenchmark-dev
  imagemagick
  python3 librsvg2-bin
  libsystemd-dev dbus-daemon python3-dbus python3-gi rtkit polkitd
  clang "libclang-rt-$(major_version clang)-dev"
)
# The value of a row's FIELD line ("FIELD: value"), empty where it has none.
row_field() {
  sed -n "s/^$2: *//p" "$1"
}
rows=("$top"/platform/*/desktop_row.txt "$top"/platform/*/*/desktop_row.txt)
row_options=" $(for row in "${rows[@]}"; do row_field "$row" install; done | tr '\n' ' ') "
options=()
for option in "$@"; do
  if [[ $option == --with-packaging ]]; then
    packages+=(dpkg-dev file lintian appstream desktop-file-utils man-db mmdebstrap unzip zip)
  elif [[ $option == --with-* && $row_options == *" $option "* ]]; then
    options+=("$option")
  else
    echo "install-deps: unknown option $option" >&2
    exit 2
  fi
done
for row in "${rows[@]}"; do
  install=$(row_field "$row" install)
  [[ $install == always || " ${options[*]} " == *" $install "* ]] || continue
  # A "build:" token is VARIABLE=package for the configure's check.
  for token in $(row_field "$row" build) $(row_field "$row" test); do
    packages+=("${token#*=}")
  done
done
release=$(. /etc/os-release && echo "${VERSION_ID:-}")
chosen=()
for package in "${packages[@]}"; do
  if [[ $package == *@* ]]; then
    [[ ${package#*@} == "$release" ]] || continue
    package=${package%@*}
  fi
  chosen+=("$package")
done
packages=("${chosen[@]}")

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
