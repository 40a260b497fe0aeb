#!/usr/bin/env bash
# The module form of the Shell extension (GNOME 45 and later) is loaded by
# gjs as the Shell would load it, with the Shell's own modules stood in for
# (this machine's Shell may be older), on a session bus of its own.
#   module_form_test.sh EXTENSION_JS WORK_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
extension=$1
work=$2
rm -rf "$work"
mkdir -p "$work"
cp "$here/shell_stand_ins.js" "$here/check_module_form.js" "$work/"
# Every import but Gio and GLib comes from the stand-ins.
sed -E \
  -e "s#^import (Clutter|Meta|Shell|St) from 'gi://[A-Za-z]+';#import {\1} from './shell_stand_ins.js';#" \
  -e "s#^import \* as (Main|PanelMenu) from 'resource:///.*';#import {\1} from './shell_stand_ins.js';#" \
  -e "s#^import \{Extension\} from 'resource:///.*';#import {Extension} from './shell_stand_ins.js';#" \
  "$extension" >"$work/extension.js"
if grep -n "from 'resource://\|from 'gi://\(Clutter\|Meta\|Shell\|St\)'" "$work/extension.js"; then
  echo "module_form_test: an import of the Shell was left in" >&2
  exit 1
fi
exec timeout 60 dbus-run-session -- gjs -m "$work/check_module_form.js" "$work/extension.js"
