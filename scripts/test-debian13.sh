#!/usr/bin/env bash
# The Debian 13 stage: in a Debian 13 root (GCC 14, Qt 6.8, GNOME Shell 48,
# KWin 6, sway 1.10) builds the Linux programs and runs the desktop tests
# there (scripts/debian13/in-root.sh says which). The root is made with
# mmdebstrap from this machine's Debian package source and kept in
# VELLUMAR_DEBIAN13_ROOT (/var/cache/vellumar10-debian13/root unless set)
# until what it must hold changes; the build folder is build-debian13/.
# Needs root (mmdebstrap --mode=root, chroot).
#   scripts/test-debian13.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
source "$top/scripts/debian13/root.sh"
root=$(realpath -m "${VELLUMAR_DEBIAN13_ROOT:-/var/cache/vellumar10-debian13/root}")
[[ $(id -u) -eq 0 ]] || { echo "test-debian13: making and entering a Debian root needs root" >&2; exit 1; }

# Other runs on this machine wait for the root; the root's mounts live in a
# mount namespace of this run's own, so they end with it whatever happens.
if [[ ${VELLUMAR_DEBIAN13_ENTERED:-} != "$root" ]]; then
  mkdir -p "$(dirname "$root")"
  exec env VELLUMAR_DEBIAN13_ENTERED="$root" flock "$(dirname "$root")/lock" \
    unshare --mount --propagation private "$0" "$@"
fi
mkdir -p "$top/build-debian13"
keep_root "$root" "$top/build-debian13/mmdebstrap.log"
trap 'leave_root "$root"' EXIT
enter_root "$root" "$top" "$top/build-debian13"
in_root "$root" /src/scripts/debian13/in-root.sh "$(nproc)"
