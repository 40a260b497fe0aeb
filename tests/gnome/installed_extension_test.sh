#!/usr/bin/env bash
# The command line installed by `cmake --install BUILD --prefix DIR` (a DIR
# with a space, not the prefix the build was configured with) may watch
# through the extension installed beside it: the record group of
# shell_extension_test.py, with that program, on headless GNOME Shell with
# that extension alone.
# Usage: installed_extension_test.sh BUILD POINTER_LOG_CLIENT LOGS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1
log_client=$2
logs=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-installed.XXXXXX")
trap 'rm -rf "$work"' EXIT
prefix="$work/installed here"
cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
  { cat "$work/install.log" >&2; echo "installed_extension_test: cmake --install failed" >&2; exit 1; }
"$here/with-headless-mutter.sh" --logs "$logs" --shell-extensions "$prefix/share/gnome-shell/extensions" \
  /usr/bin/python3 "$here/shell_extension_test.py" record "$prefix/bin/vellumar10-cli" "$log_client" "$logs"
