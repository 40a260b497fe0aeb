#!/usr/bin/env bash
# Runs COMMAND in the Debian 13 root (scripts/debian13/root.sh), as root, with
# this source tree at /src (read-only) and build-debian13/ at /build. The root
# is made when missing or out of date and kept in VELLUMAR_DEBIAN13_ROOT
# (/var/cache/vellumar10-debian13/root unless set). Needs root.
#   scripts/debian13/enter.sh COMMAND [ARGS...]
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
source "$top/scripts/debian13/root.sh"
root=$(realpath -m "${VELLUMAR_DEBIAN13_ROOT:-/var/cache/vellumar10-debian13/root}")
[[ $# -gt 0 ]] || { echo "usage: scripts/debian13/enter.sh COMMAND [ARGS...]" >&2; exit 2; }
[[ $(id -u) -eq 0 ]] || { echo "debian13: making and entering a Debian root needs root" >&2; exit 1; }

# Other runs on this machine wait for the root. Once it is made, what runs
# in it has a mount namespace of its own, so that the root's mounts end with
# it whatever happens, and a network namespace of its own with loopback
# alone: the X servers and compositors started in the root take display
# numbers by the root's own /tmp, and abstract sockets (where X clients look
# first) are shared by a network namespace, so the machine's own displays
# would otherwise answer for the root's.
if [[ ${VELLUMAR_DEBIAN13_ENTERED:-} != "$root" ]]; then
  mkdir -p "$(dirname "$root")"
  exec env VELLUMAR_DEBIAN13_ENTERED="$root" flock "$(dirname "$root")/lock" "$0" "$@"
fi
if [[ ${VELLUMAR_DEBIAN13_ISOLATED:-} != "$root" ]]; then
  mkdir -p "$top/build-debian13"
  keep_root "$root" "$top/build-debian13/mmdebstrap.log"
  exec env VELLUMAR_DEBIAN13_ISOLATED="$root" unshare --mount --net --propagation private "$0" "$@"
fi
ip link set lo up
trap 'leave_root "$root"' EXIT
enter_root "$root" "$top" "$top/build-debian13"
in_root "$root" "$@"
