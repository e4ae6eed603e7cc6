#!/usr/bin/env bash
# What `plot -o` and `format -i` leave when they are stopped, with the real
# programs: the system is made to stop them at a chosen call (strace's
# fault injection), so that nothing depends on timing. A run killed outright
# leaves its new file, which the next run beside it removes; an interrupted
# one removes it itself. Also: the new file is on the disk before it is
# renamed and the rename after it, a loop of links is refused, and a table
# held by chantab's lock is said to be so.
# Usage: leftovers_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/skip.sh"
source "$(dirname "$0")/../../tests/lib/expect.sh"
chantab=$1
inspect=$2
example=$3/examples/lineup.txt
command -v strace >/dev/null || skip "strace is not installed"
command -v flock >/dev/null || skip "flock is not installed"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$chantab" "$example" >/dev/null
"$inspect" plot Tavro.dat -o expected.svg
strace -o /dev/null true 2>/dev/null || skip "strace cannot trace here"

# The files beside the outputs that none of the steps below made on purpose.
leftovers() {
  ls -A | grep -v -x -e Tavro.dat -e expected.svg -e plan.svg -e err.txt -e trace.txt \
    -e messy.txt -e loop-a -e loop-b -e '\.plan\.svg\.chantab-tmp-1-0' || true
}

# Killed (SIGKILL) at the first fsync, that of the complete new file.
printf '<svg>old</svg>\n' >plan.svg
expect_status 137 strace -f -o /dev/null -e trace=fsync -e inject=fsync:signal=KILL:when=1 \
  "$inspect" plot Tavro.dat -o plan.svg
[[ $(cat plan.svg) == '<svg>old</svg>' ]]
stale=$(leftovers)
if [[ ! $stale =~ ^\.plan\.svg\.chantab-tmp-[0-9]+-[0-9a-f]+$ ]]; then
  echo "a killed run left '$stale', not one recognisable new file"
  exit 1
fi
# The next run removes it, and only it: not a running process's (PID 1).
touch .plan.svg.chantab-tmp-1-0
"$inspect" plot Tavro.dat -o plan.svg
cmp plan.svg expected.svg
[[ -z $(leftovers) && -e .plan.svg.chantab-tmp-1-0 ]] || { echo "left: $(leftovers)"; exit 1; }
rm .plan.svg.chantab-tmp-1-0

# Interrupted (SIGINT, SIGTERM) at the same place: the new file is removed
# and the process ends by the signal.
for signal in INT:130 TERM:143; do
  printf '<svg>old</svg>\n' >plan.svg
  expect_status "${signal#*:}" strace -f -o /dev/null -e trace=fsync \
    -e "inject=fsync:signal=${signal%:*}:when=1" "$inspect" plot Tavro.dat -o plan.svg
  [[ $(cat plan.svg) == '<svg>old</svg>' ]]
  [[ -z $(leftovers) ]] || { echo "SIG${signal%:*} left: $(leftovers)"; exit 1; }
  printf 'NAME=Net\n474000,6900\n' >messy.txt
  expect_status "${signal#*:}" strace -f -o /dev/null -e trace=fsync \
    -e "inject=fsync:signal=${signal%:*}:when=1" "$inspect" format -i messy.txt
  [[ $(cat messy.txt) == $'NAME=Net\n474000,6900' ]]
  [[ -z $(leftovers) ]] || { echo "SIG${signal%:*} left: $(leftovers)"; exit 1; }
done

# The new file is synced, renamed, then its folder synced.
strace -f -o trace.txt -e trace=fsync,rename,renameat,renameat2 \
  "$inspect" plot Tavro.dat -o plan.svg
calls=$(grep -o -E '^[0-9]+ +(fsync|rename[a-z0-9]*)' trace.txt | awk '{print $2}' | tr '\n' ' ')
if [[ $calls != "fsync rename fsync " ]]; then
  echo "calls around the replacement: $calls"
  cat trace.txt
  exit 1
fi

# A loop of links is refused, as a shell's redirect refuses it.
ln -s loop-b loop-a
ln -s loop-a loop-b
expect_status 1 "$inspect" plot Tavro.dat -o loop-a
grep -q 'loop-a: cannot be written: Too many levels of symbolic links' err.txt
[[ -L loop-a && -L loop-b ]]

# A table that chantab holds (its lock, taken here by flock) is being written.
expect_status 1 flock -x Tavro.dat "$inspect" dump Tavro.dat
grep -q -x 'chantab-inspect: Tavro.dat: another program is writing the file' err.txt
[[ -z $(leftovers) ]] || { echo "left: $(leftovers)"; exit 1; }
echo "plot -o, format -i: nothing left when stopped, synced, links looped and locks told"
