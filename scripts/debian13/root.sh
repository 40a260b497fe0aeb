# shellcheck shell=bash
# Sourced by scripts/test-debian13.sh: a Debian 13 root made with mmdebstrap
# from Debian's packages, kept between runs in one folder of this machine and
# made anew when what it must hold changes, and the commands that run in it.
#
# keep_root ROOT LOG  makes ROOT unless it holds what root-packages and
#   scripts/install-deps.sh (run in the root with root_deps_options) name;
#   mmdebstrap's output goes to LOG.
# enter_root ROOT SOURCE BUILD  binds /proc, /sys, /dev, /dev/pts, /dev/shm,
#   SOURCE (read-only, at /src) and BUILD (at /build) into ROOT.
# in_root ROOT COMMAND...  runs COMMAND in ROOT as root with a clean
#   environment.
# leave_root ROOT  ends every process whose root is ROOT, by its PID, and
#   unmounts what enter_root bound, last first.

debian13_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
debian13_suite=trixie
# Everything the stage and the packages stage build and run in the root.
root_deps_options=(--with-wayland --with-gnome --with-kde --with-packaging)
root_mounts=()

# The URI of this machine's Debian package source: the one that serves its own
# release (Suites or the suite field is the release's codename). The same
# source serves Debian 13.
debian_mirror() {
  local codename file
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [[ -n $codename ]] || { echo "test-debian13: /etc/os-release names no release" >&2; return 1; }
  for file in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f $file ]] || continue
    case $file in
      *.sources)
        awk -v want="$codename" '
          /^[[:space:]]*$/ { if (uri != "" && found) { print uri; exit } uri = ""; found = 0; next }
          $1 == "URIs:" { uri = $2 }
          $1 == "Suites:" { for (i = 2; i <= NF; i++) if ($i == want) found = 1 }
          END { if (uri != "" && found) print uri }' "$file" ;;
      *)
        sed -E 's/\[[^]]*\]//' "$file" | awk -v want="$codename" '$1 == "deb" && $3 == want { print $2 }' ;;
    esac
  done | head -n 1 | grep . ||
    { echo "test-debian13: no apt source of this machine serves $codename, so a Debian 13 root cannot be made" >&2; return 1; }
}

# What the root must hold: the packages of root-packages and what
# install-deps.sh (with its options) asks for, from the desktops' rows. A
# change makes the root anew.
root_recipe() {
  local top=$debian13_here/../..
  cat "$debian13_here/root-packages" "$top/scripts/install-deps.sh" "$top"/platform/*/desktop_row.txt \
    "$top"/platform/*/*/desktop_row.txt
  echo "install-deps options: ${root_deps_options[*]}"
}

keep_root() {
  local root=$1 log=$2 want mirror packages
  want=$(root_recipe | sha256sum | cut -d' ' -f1)
  if [[ -f $root.recipe && $(cat "$root.recipe") == "$want" && -x $root/usr/bin/apt-get ]]; then
    echo "the Debian 13 root $root is kept (recipe ${want:0:12})"
    return 0
  fi
  # A mount left below the old root would make removing it reach outside.
  if findmnt -rn -o TARGET | grep -q "^$root/"; then
    echo "test-debian13: something is still mounted below $root" >&2
    return 1
  fi
  mirror=$(debian_mirror) || return 1
  packages=$(sed -e 's/#.*//' "$debian13_here/root-packages" | xargs | tr ' ' ,)
  echo "making the Debian 13 root $root from $mirror"
  rm -rf "$root" "$root.recipe" "$root.new"
  mkdir -p "$(dirname "$root")"
  # The hooks install the rest with install-deps.sh (and the rows it reads) as
  # a person would on Debian 13; mmdebstrap binds /proc, /sys and /dev for
  # them (and expands $1).
  # shellcheck disable=SC2016
  if ! VELLUMAR_TREE=$(cd "$debian13_here/../.." && pwd) timeout 1200 mmdebstrap --variant=apt --mode=root \
    --include="$packages" \
    --customize-hook='mkdir "$1/tmp/vellumar10" && cp -r "$VELLUMAR_TREE/scripts" "$VELLUMAR_TREE/platform" "$1/tmp/vellumar10/"' \
    --customize-hook="chroot \"\$1\" /tmp/vellumar10/scripts/install-deps.sh ${root_deps_options[*]}" \
    --customize-hook='rm -r "$1/tmp/vellumar10"' \
    "$debian13_suite" "$root.new" \
    "deb [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] $mirror $debian13_suite main" >"$log" 2>&1; then
    tail -n 20 "$log" >&2
    echo "test-debian13: mmdebstrap could not make the Debian 13 root (its log: $log)" >&2
    rm -rf "$root.new"
    return 1
  fi
  mv "$root.new" "$root"
  echo "$want" >"$root.recipe"
  echo "made in $SECONDS s: $(du -sh "$root" | cut -f1)"
}

bind_into_root() {
  local root=$1 what=$2 where=$3
  shift 3
  mkdir -p "$root$where"
  mount "$@" "$what" "$root$where" && root_mounts+=("$root$where")
}

enter_root() {
  local root=$1 source=$2 build=$3
  bind_into_root "$root" proc /proc -t proc &&
    bind_into_root "$root" /sys /sys --rbind &&
    bind_into_root "$root" /dev /dev --bind &&
    bind_into_root "$root" devpts /dev/pts -t devpts -o newinstance,ptmxmode=0666 &&
    bind_into_root "$root" shm /dev/shm -t tmpfs -o mode=1777 &&
    bind_into_root "$root" tmp /tmp -t tmpfs -o mode=1777 &&
    # As systemd-tmpfiles makes them on a booted system: a compositor that is
    # not root (KWin's Xwayland) cannot.
    install -d -m 1777 "$root/tmp/.X11-unix" "$root/tmp/.ICE-unix" &&
    bind_into_root "$root" run /run -t tmpfs -o mode=755 &&
    bind_into_root "$root" "$source" /src --bind -o ro &&
    bind_into_root "$root" "$build" /build --bind
}

in_root() {
  local root=$1
  shift
  chroot "$root" /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin:/usr/sbin:/sbin LANG=C.UTF-8 \
    HOME=/root TERM=dumb DEBIAN_FRONTEND=noninteractive "$@"
}

# The PIDs of the processes that live in ROOT.
processes_in_root() {
  local root=$1 link pid
  for link in /proc/[0-9]*/root; do
    pid=${link#/proc/}
    pid=${pid%/root}
    if [[ $(readlink "$link" 2>/dev/null) == "$root" ]]; then
      echo "$pid"
    fi
  done
}

leave_root() {
  local root=$1 pids i
  pids=$(processes_in_root "$root" | xargs)
  if [[ -n $pids ]]; then
    echo "ending what still runs in the root: $pids" >&2
    # shellcheck disable=SC2086 # one PID a word
    kill -TERM $pids 2>/dev/null || true
    sleep 2
    pids=$(processes_in_root "$root" | xargs)
    # shellcheck disable=SC2086
    [[ -z $pids ]] || kill -KILL $pids 2>/dev/null || true
  fi
  for ((i = ${#root_mounts[@]} - 1; i >= 0; i--)); do
    umount -R "${root_mounts[i]}" 2>/dev/null || umount -R --lazy "${root_mounts[i]}"
  done
  root_mounts=()
}
