#!/usr/bin/env bash
# Runs a command on a throwaway GNOME desktop: a private session bus
# (dbus-run-session) with PipeWire, WirePlumber and a headless mutter showing
# virtual monitors (one of 1024x768 unless told), in a runtime folder of its
# own. The command finds WAYLAND_DISPLAY, XDG_RUNTIME_DIR and
# DBUS_SESSION_BUS_ADDRESS set, and mutter's PID in VELLUMAR_MUTTER_PID (for
# a test of a compositor that dies). Every server is stopped by its PID when the
# command ends, also on a signal or a timeout; the exit status is the
# command's.
#
#   with-headless-mutter.sh [--logs DIR] [--monitor WxH]... [--shell-extensions DIR] COMMAND [ARGUMENT...]
#
# --shell-extensions: GNOME Shell runs headless instead of the bare mutter,
# with every extension folder in DIR installed in the private data folder
# and enabled before it starts (in a private settings file), so it loads
# them as a person's login would.
#
# mutter makes the first monitor the primary one and puts the others to its
# right.
#
# mutter runs as root as well as under any other user; nothing here needs
# root.
set -euo pipefail

options=("$@")
logs=""
monitors=()
extensions=""
while [[ $# -gt 0 ]]; do
  case $1 in
    --logs) logs=$2; shift 2 ;;
    --monitor) monitors+=(--virtual-monitor "$2"); shift 2 ;;
    --shell-extensions) extensions=$2; shift 2 ;;
    *) break ;;
  esac
done
[[ $# -gt 0 ]] || { echo "usage: $0 [--logs DIR] [--monitor WxH]... [--shell-extensions DIR] COMMAND [ARGUMENT...]" >&2; exit 2; }
[[ ${#monitors[@]} -gt 0 ]] || monitors=(--virtual-monitor 1024x768)

# dbus-run-session ends its bus when the command ends; the servers are this
# script's children inside it, so this script is what runs in there.
if [[ -z "${VELLUMAR_HEADLESS_MUTTER_INSIDE:-}" ]]; then
  exec timeout --kill-after=10 "${VELLUMAR_HEADLESS_MUTTER_TIMEOUT:-300}" \
    dbus-run-session -- env VELLUMAR_HEADLESS_MUTTER_INSIDE=1 "$0" "${options[@]}"
fi

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vellumar-gnome.XXXXXX")
logs=${logs:-$runtime/logs}
mkdir -p "$logs"
server_pids=()

source "$(dirname "${BASH_SOURCE[0]}")/../support/end_process.sh"

stop_servers() {
  local index
  # Last started first: mutter before the PipeWire it streams into.
  for ((index = ${#server_pids[@]} - 1; index >= 0; index--)); do
    end_process "${server_pids[index]}"
  done
  rm -rf "$runtime"
}
trap stop_servers EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

fail() {
  echo "with-headless-mutter: $1" >&2
  for log in "$logs"/*.log; do
    [[ -f "$log" ]] && { echo "--- $log" >&2; tail -n 20 "$log" >&2; }
  done
  exit 1
}

# Waits up to ten seconds for a command to succeed.
await() {
  local what=$1
  shift
  wait_until 10 quietly "$@" || fail "$what did not come up within ten seconds"
}
quietly() {
  "$@" >/dev/null 2>&1
}

export XDG_RUNTIME_DIR=$runtime
export WAYLAND_DISPLAY=vellumar-wayland
# Nothing of the person's own desktop configuration is read or written.
export XDG_CONFIG_HOME=$runtime/config
export XDG_DATA_HOME=$runtime/data
export XDG_STATE_HOME=$runtime/state
unset DISPLAY

# PipeWire's portal module follows the portal's name on the session bus, and
# the portal tests start and stop a stand-in portal many times over: PipeWire
# 0.3.65 was seen to crash in libdbus there (on two cores), and the tests need
# no access control. Its own configuration without that module goes where
# PipeWire looks first. The module's entry ends at its own closing brace (1.4
# gives it a condition with braces of its own).
mkdir -p "$XDG_CONFIG_HOME/pipewire"
sed '/{ name = libpipewire-module-portal/,/^    }$/d' /usr/share/pipewire/pipewire.conf >"$XDG_CONFIG_HOME/pipewire/pipewire.conf"
pipewire >"$logs/pipewire.log" 2>&1 &
server_pids+=($!)
await "PipeWire" test -S "$runtime/pipewire-0"
wireplumber >"$logs/wireplumber.log" 2>&1 &
server_pids+=($!)
compositor=mutter
if [[ -n "$extensions" ]]; then
  compositor=gnome-shell
  # The Shell's settings live in a file of this desktop's own.
  export GSETTINGS_BACKEND=keyfile
  # The Shell asks logind on the system bus; on this private bus it finds none
  # and goes on without, leaving the machine's own services alone.
  export DBUS_SYSTEM_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS
  mkdir -p "$XDG_DATA_HOME/gnome-shell/extensions" "$XDG_CONFIG_HOME/glib-2.0/settings"
  enabled=()
  for folder in "$extensions"/*/; do
    cp -r "$folder" "$XDG_DATA_HOME/gnome-shell/extensions/"
    enabled+=("'$(basename "$folder")'")
  done
  (IFS=,; printf '[org/gnome/shell]\nenabled-extensions=[%s]\n' "${enabled[*]}") \
    >"$XDG_CONFIG_HOME/glib-2.0/settings/keyfile"
fi
"$compositor" --wayland --headless --no-x11 "${monitors[@]}" --wayland-display "$WAYLAND_DISPLAY" \
  >"$logs/$compositor.log" 2>&1 &
server_pids+=($!)
export VELLUMAR_MUTTER_PID=$!
await "mutter's Wayland socket" test -S "$runtime/$WAYLAND_DISPLAY"
await "mutter's screen cast" dbus-send --session --print-reply --dest=org.gnome.Mutter.ScreenCast \
  /org/gnome/Mutter/ScreenCast org.freedesktop.DBus.Introspectable.Introspect
if [[ -n "$extensions" ]]; then
  await "GNOME Shell" dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
    org.freedesktop.DBus.Introspectable.Introspect
  # The Shell answers before it has loaded the extensions (GNOME 48 on a busy
  # machine seconds before): a state of active, inactive, error or out of
  # date says it is done with one.
  extension_loaded() {
    dbus-send --session --print-reply --dest=org.gnome.Shell /org/gnome/Shell \
      org.gnome.Shell.Extensions.GetExtensionInfo "string:$1" | grep -A1 '"state"' | grep -qE 'double [1-4]$'
  }
  for folder in "$extensions"/*/; do
    await "the extension $(basename "$folder")" extension_loaded "$(basename "$folder")"
  done
fi
# WirePlumber links a stream to its target only once it has joined PipeWire.
await "WirePlumber" sh -c 'pw-cli list-objects Client | grep -q "application.name = \"WirePlumber\""'

status=0
"$@" || status=$?
exit "$status"
