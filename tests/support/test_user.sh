# shellcheck shell=bash
# Sourced by the harnesses of compositors that refuse to run as root (sway,
# KWin). As root, the compositor and the command run as the system user
# vellumar-test, made when missing; otherwise as the caller. Sets as_user (the
# command prefix that becomes that user, empty when no change is needed) and
# owner (the user's name); $1 is the harness's name for messages.
#
# With --reaching-the-tree as $2 that user may also search every folder and
# read every file (CAP_DAC_READ_SEARCH, as an ambient capability that its
# processes pass on): the tree and its build may lie in a folder only root can
# enter, such as a 0700 home folder, and the tests on the compositor run the
# programs and read the files there. Writing stays that user's own, and every
# process of the session holds the same capability, so the compositor still
# reads its clients' executables in /proc.
#
# Tests start several harnesses at once; on a new machine the first ones
# would race to create the user, and one could see it half made (in passwd,
# not yet in group), so creation is serialised.
# shellcheck disable=SC2034  # as_user and owner are for the harness that sources this
use_test_user() {
  local harness=$1 reach=${2:-} test_user=vellumar-test
  if [[ $(id -u) -eq 0 ]]; then
    if ! (flock 9 && { id "$test_user" >/dev/null 2>&1 ||
          useradd --system --no-create-home --shell /usr/sbin/nologin "$test_user"; }) 9>/run/vellumar-test-user.lock; then
      echo "$harness: cannot create the user $test_user" >&2
      exit 1
    fi
    as_user=(setpriv --reuid="$test_user" --regid="$test_user" --clear-groups)
    [[ $reach == --reaching-the-tree ]] &&
      as_user+=(--inh-caps=+dac_read_search --ambient-caps=+dac_read_search)
    owner=$test_user
  else
    as_user=()
    owner=$(id -un)
  fi
}
