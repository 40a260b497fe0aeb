#!/usr/bin/env bash
# The Debian 13 stage: in a Debian 13 root (GCC 14, Qt 6.8, GNOME Shell 48,
# KWin 6.3, sway 1.10) builds the Linux programs and runs the desktop tests
# there (scripts/debian13/in-root.sh says which), in build-debian13/. The
# root is made with mmdebstrap from this machine's Debian package source and
# kept between runs (scripts/debian13/enter.sh). Needs root.
#   scripts/test-debian13.sh
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
# mmdebstrap comes with the packaging tools.
"$top/scripts/install-deps.sh" --with-packaging
"$top/scripts/debian13/enter.sh" /src/scripts/debian13/in-root.sh "$(nproc)"
