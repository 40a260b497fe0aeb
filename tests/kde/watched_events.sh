# shellcheck shell=bash
# Sourced by the KDE test scripts: what wayland_pointer_watcher's log (in
# watch.log) must show for a pair, and what it showed.

# The events a replay of the pair TRACE calls for: a motion onto every
# sample's pixel, each button's press and release at their samples, and at
# the last sample the release of what the replay still holds (KWin would pass
# a release of a button that is up on to the window under the pointer, so the
# end releases only those). Where KWin has an edge barrier (6.1 and later,
# VELLUMAR_KWIN_VERSION), a move from one of with-kwin.sh's outputs onto the
# other passes, on the next sample's row, the last pixel of the output it
# leaves and the first of the one it enters.
expected_events() {
  local barrier=0
  [[ $(printf '%s\n' 6.1 "${VELLUMAR_KWIN_VERSION:-0}" | sort -V | head -n 1) == 6.1 ]] && barrier=1
  tr -d '\r' <"$1" | awk -F, -v barrier="$barrier" '
    NR > 1 && barrier && (x < 1024) != ($1 < 1024) {
      edge = x < 1024 ? 1023 : 1024; across = x < 1024 ? 1024 : 1023
      if (edge != x || $2 != y) print "motion", edge, $2
      if (across != $1) print "motion", across, $2 }
    { print "motion", $1, $2; x = $1; y = $2 }
    $3 != code {
      if (code == 1) print "release", $1, $2, 1; if (code == 2) print "release", $1, $2, 3
      if ($3 == 1) print "press", $1, $2, 1; if ($3 == 2) print "press", $1, $2, 3
      code = $3 }
    END { if (code == 1) print "release", x, y, 1; if (code == 2) print "release", x, y, 3 }'
}

# The pointer events the watcher saw from the pixel X Y (the first sample's)
# on, in the form expected_events gives. An enter where the pointer already
# was is no move: KWin hands the pointer to the surface under it when a
# button held over another one is let go.
seen_events() {
  awk -v x0="$1" -v y0="$2" '
    $1 == "enter" && begun && $2 == x && $3 == y { next }
    $1 == "enter" || $1 == "motion" {
      if ($2 == x0 && $3 == y0) begun = 1
      if (begun) print "motion", $2, $3
      x = $2; y = $3 }
    ($1 == "press" || $1 == "release") && begun { print $1, $2, $3, $4 }' watch.log
}

# Whether the watcher's last word on each button is that it is up.
nothing_held() {
  awk '$1 == "press" { held[$4] = 1 } $1 == "release" { held[$4] = 0 }
    END { for (b in held) if (held[b]) exit 1 }' watch.log
}
