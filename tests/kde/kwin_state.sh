# shellcheck shell=bash
# Sourced by the KDE test scripts: what KWin holds for the program, asked on
# the session bus.

# Whether KWin holds the script of that kind (cursor or escape) for the
# program of that PID.
script_loaded() {
  dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.isScriptLoaded \
    string:"vellumar10-$1-$2-1" | grep -q 'boolean true'
}

# Whether KWin's global shortcuts hold the program's Esc.
escape_registered() {
  dbus-send --session --print-reply --dest=org.kde.kglobalaccel /component/kwin \
    org.kde.kglobalaccel.Component.shortcutNames | grep -q 'Vellumar10: stop the replay'
}

escape_gone() { ! escape_registered; }
