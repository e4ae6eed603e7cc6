#!/usr/bin/env bash
# format on the real line-ups: every DVB-C file of Debian's dtv-scan-tables,
# imported, then formatted in place. import writes format's layout: --check
# finds nothing to change and --in-place leaves every file as it was. The
# same files with other blanks around their commas, or with CR LF line ends,
# must come out as the imported files, the CR LF ones with their CR LF, and
# compile with chantab to the same Tavro.dat and listing. --check names
# exactly the files that would change and exits 1 for them.
# Usage: format_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/skip.sh"
chantab=$(realpath "$1")
inspect=$(realpath "$2")
tables=/usr/share/dvb/dvb-c

[[ -d $tables ]] || skip "dtv-scan-tables is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
mkdir imported formatted respaced crlf run

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

for file in "$tables"/*; do
  "$inspect" import "$file" >"imported/${file##*/}.txt" 2>/dev/null || fail "${file##*/}: import"
done
cp imported/* formatted/
# Blanks and tabs around the commas of the number lines, blanks in front of them.
for file in imported/*; do
  sed -E '/^[0-9$]/ { s/, /\t ,  /g; s/^/  / }' "$file" >"respaced/${file#*/}"
  sed 's/$/\r/' "$file" >"crlf/${file#*/}"
done

# Files named relative to the folder, as a line-up repository's CI would.
(cd imported && "$inspect" format --check -- *) >unformatted.txt && check_status=0 || check_status=$?
[[ $check_status == 0 && ! -s unformatted.txt ]] ||
  fail "format --check exits $check_status on what import wrote: $(cat unformatted.txt)"
(cd respaced && "$inspect" format --check -- *) >would_change.txt && check_status=0 || check_status=$?
[[ $check_status == 1 ]] || fail "format --check exits $check_status on respaced files"
(cd respaced && ls) | diff -u - would_change.txt || fail "format --check names other files"
for folder in formatted respaced crlf; do
  (cd "$folder" && "$inspect" format --in-place -- *) || fail "$folder: format --in-place"
done
(cd respaced && "$inspect" format --check -- *) >still.txt || fail "format is not idempotent: $(cat still.txt)"

for file in imported/*; do
  name=${file#*/}
  (cd run && "$chantab" "../imported/$name" list >before.txt && cp Tavro.dat before.dat) ||
    fail "$name: chantab on the imported file"
  (cd run && "$chantab" "../respaced/$name" list >after.txt) || fail "$name: chantab on the respaced file"
  cmp -s run/before.dat run/Tavro.dat || fail "$name: another Tavro.dat"
  cmp -s run/before.txt run/after.txt || fail "$name: another listing"
  cmp -s "$file" "formatted/$name" || fail "$name: format --in-place changed what import wrote"
  cmp -s "$file" "respaced/$name" || fail "$name: other blanks give another layout"
  sed 's/$/\r/' "$file" | cmp -s - "crlf/$name" || fail "$name: CR LF line ends give another layout"
done

echo "$(find imported -type f | wc -l) line-ups, each as import writes it, respaced and with CR LF: $failures failures"
((failures == 0))
