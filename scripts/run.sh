#!/usr/bin/env bash
# Installs what is missing, builds both programs (the window and
# vellumar10-cli) with their man pages in build/, and starts the window, so
# that `cmake --install build` installs all of it afterwards. Of the configure
# step it shows the desktop backends the build holds and what each one left
# out lacks (all of it, kept in build/configure.log, when it fails).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh"
mkdir -p "$top/build"
log=$top/build/configure.log
if ! cmake -S "$top" -B "$top/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLUMAR_BUILD_TESTS=OFF \
  -DVELLUMAR_BUILD_BENCH=OFF >"$log" 2>&1; then
  cat "$log" >&2
  exit 1
fi
awk '/^-- Desktop backends/ { shown = 1 }
  shown && /^-- / && !/^-- (Desktop backends|The following features)/ { exit }
  shown' "$log"
cmake --build "$top/build" -j"$(nproc)"
exec "$top/build/app/vellumar10"
