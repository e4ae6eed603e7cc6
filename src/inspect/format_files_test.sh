#!/usr/bin/env bash
# format on disk with the real program: --check's statuses (0 formatted,
# 1 a file would change, 2 trouble), --in-place keeping a file's owner, group
# and mode, refusing a file whose owner and group it cannot keep, and naming
# the folder where it cannot make the new file. The last two need a user
# without root's rights: as root they run as nobody (setpriv), and are
# skipped without setpriv.
# Usage: format_files_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT
chmod 755 "$work"
# Where nobody can run it too.
cp "$2" "$work/chantab-inspect"
inspect=$work/chantab-inspect
cd "$work"

failures=0
fail() {
  echo "FAIL $*"
  [[ -s err.txt ]] && sed 's/^/  stderr: /' err.txt
  failures=$((failures + 1))
}
messy=$'NAME=Net\n474000,6900\n482000 ; x\n'
tidy=$'NAME = Net\n474000, 6900\n482000        ; x\n'
printf '%s' "$tidy" >tidy.txt
printf '%s' "$messy" >messy.txt
# Runs a command with its output in out.txt and err.txt, its status in $status.
run() {
  status=0
  "$@" >out.txt 2>err.txt || status=$?
}

# --check: the status tells a file to format from a run that went wrong.
run "$inspect" format --check tidy.txt
[[ $status == 0 && ! -s out.txt ]] || fail "--check on a formatted file: $status"
run "$inspect" format --check tidy.txt messy.txt
[[ $status == 1 && $(cat out.txt) == messy.txt ]] || fail "--check on a file to format: $status"
run "$inspect" format --check messy.txt missing.txt tidy.txt
[[ $status == 2 && $(cat out.txt) == messy.txt ]] || fail "--check with a missing file: $status"
grep -q '^chantab-inspect: missing.txt: ' err.txt || fail "--check does not name the missing file"
run "$inspect" format --check "$work"
[[ $status == 2 ]] || fail "--check on a folder: $status"
run "$inspect" format --check
[[ $status == 2 ]] || fail "--check without a file: $status"
status=0
"$inspect" format --check messy.txt >/dev/full 2>err.txt || status=$?
[[ $status == 2 ]] || fail "--check whose output cannot be written: $status"
# Without --check the statuses stay: 1 for a file that cannot be read.
run "$inspect" format tidy.txt missing.txt
[[ $status == 1 ]] || fail "format with a missing file: $status"

# --in-place: the new file takes the old one's owner, group and mode. Only
# root can give a file to another user; others keep their own.
printf '%s' "$messy" >owned.txt
chmod 640 owned.txt
if ((EUID == 0)); then
  chown 4321:8765 owned.txt
fi
before=$(stat -c '%u:%g %a' owned.txt)
inode=$(stat -c %i owned.txt)
run "$inspect" format --in-place owned.txt
[[ $status == 0 ]] || fail "--in-place: $status"
cmp -s owned.txt tidy.txt || fail "--in-place did not format owned.txt"
[[ $(stat -c %i owned.txt) != "$inode" ]] || fail "--in-place rewrote the old file instead of replacing it"
[[ $(stat -c '%u:%g %a' owned.txt) == "$before" ]] ||
  fail "--in-place made $before $(stat -c '%u:%g %a' owned.txt)"

# As a user without root's rights.
if ((EUID == 0)); then
  if command -v setpriv >/dev/null; then
    unprivileged=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  else
    echo "setpriv is not installed: the checks as another user are skipped"
    unprivileged=()
  fi
else
  unprivileged=(env)
fi
if ((${#unprivileged[@]} > 0)); then
  # A folder where the user may write a file but make none: the folder is named.
  mkdir locked
  printf '%s' "$messy" >locked/lineup.txt
  if ((EUID == 0)); then
    chmod 666 locked/lineup.txt
  fi
  chmod 555 locked
  run "${unprivileged[@]}" "$inspect" format --in-place locked/lineup.txt
  [[ $status == 1 ]] || fail "--in-place in a read-only folder: $status"
  grep -qx 'chantab-inspect: locked/lineup.txt: cannot write in locked: Permission denied' err.txt ||
    fail "--in-place in a read-only folder does not name the folder"
  [[ $(printf '%s' "$messy") == "$(cat locked/lineup.txt)" ]] || fail "locked/lineup.txt changed"
  chmod 755 locked

  # Another user's file in a folder the user may write in: its owner cannot
  # be kept, so it is not replaced.
  if ((EUID == 0)); then
    mkdir shared
    chmod 777 shared
    printf '%s' "$messy" >shared/lineup.txt
    chmod 666 shared/lineup.txt
    run "${unprivileged[@]}" "$inspect" format --in-place shared/lineup.txt
    [[ $status == 1 ]] || fail "--in-place on another user's file: $status"
    grep -q '^chantab-inspect: shared/lineup.txt: cannot be written: its owner and group cannot be kept: ' err.txt ||
      fail "--in-place on another user's file does not say why it is left"
    [[ $(stat -c %U shared/lineup.txt) == root ]] || fail "shared/lineup.txt changed hands"
    [[ $(printf '%s' "$messy") == "$(cat shared/lineup.txt)" ]] || fail "shared/lineup.txt changed"
    [[ -z $(ls -A shared | grep -v -x lineup.txt) ]] || fail "left in shared: $(ls -A shared)"
  fi
fi

echo "format on disk: $failures failures"
((failures == 0))
