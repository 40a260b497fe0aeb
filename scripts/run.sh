#!/usr/bin/env bash
# Installs what is missing, builds both programs (the window and
# vellumar10-cli) with their man pages in build/, and starts the window, so
# that `cmake --install build` installs all of it afterwards.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMAR_BUILD_TESTS=OFF -DVELLUMAR_BUILD_BENCH=OFF >/dev/null
cmake --build "$top/build" -j"$(nproc)"
exec "$top/build/app/vellumar10"
