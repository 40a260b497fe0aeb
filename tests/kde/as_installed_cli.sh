#!/usr/bin/env bash
# Runs PROGRAM in the place of the command line installed under the prefix
# with-kwin.sh --install made, which the project's KWin effect serves.
# Usage (on that KWin): as_installed_cli.sh PROGRAM [ARGS...]
cp "$1" "$VELLUMAR_PREFIX/bin/vellumar10-cli" || exit 1
exec "$VELLUMAR_PREFIX/bin/vellumar10-cli" "${@:2}"
