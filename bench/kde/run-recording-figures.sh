#!/usr/bin/env bash
# Figures of recording on KDE through the project's KWin effect
# (tests/kde/recording_figures.cpp), on a throwaway headless KWin of its own
# with the build installed into its prefix. The figures program takes the
# installed command line's place there, since the effect serves only the
# installed programs, and its entry grants that place fake input for the
# program's desktop and the hand alike.
# Usage: run-recording-figures.sh BUILD_DIR
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(realpath "$1")
exec "$here/../../tests/kde/with-kwin.sh" --install "$build" \
  "$here/../../tests/kde/as_installed_cli.sh" "$build/tests/kde/kde_recording_figures"
