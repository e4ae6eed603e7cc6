#!/usr/bin/env bash
# A line-up over time, with the real programs: a scan merged into a kept
# line-up (import --into, to standard output, -i, --drop-missing), the two
# compared channel by channel (diff --channels, also --json), and the
# line-up's summary (check --summary).
# Usage: lineup_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
chantab=$(realpath "$1")
inspect=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}
expect() {  # WHAT EXPECTED ACTUAL
  [[ $2 == "$3" ]] || fail "$1: expected
$2
got
$3"
}

printf '%s\n' 'NAME = Riverside' '; kept by hand' '330000, 6900, 64  ; news' '346000' \
  '354000, 6875, 256, 100  ; films' >lineup.txt
printf '%s\n' 'C 330000000 6900000 NONE QAM256' 'C 338000000 6900000 NONE QAM256' \
  'C 346000000 6900000 NONE QAM64' >scan.conf
chmod 640 lineup.txt

# To standard output: the new channel where it fits, the next line keeps its
# index and the constellation it carried, the missing channel noted.
"$inspect" import --into lineup.txt scan.conf >merged.txt 2>report.txt || fail "import --into: status $?"
expect "import --into" "NAME = Riverside
; kept by hand
330000, 6900, 256       ; news
338000, 6900, 256, 101  ; new in scan.conf
346000,   64,   1
354000, 6875, 256, 100  ; films; missing from scan.conf" "$(cat merged.txt)"
expect "import --into's report" "chantab-inspect: lineup.txt: changed 330000 kHz (record 0): 64-QAM -> 256-QAM
chantab-inspect: lineup.txt: added 338000 kHz as record 101 (6900 kS/s, 256-QAM)
chantab-inspect: lineup.txt: missing 354000 kHz (record 100): kept" "$(cat report.txt)"

# The tables differ in the changed channel and the new one only.
"$chantab" lineup.txt >/dev/null && mv Tavro.dat old.dat
"$chantab" merged.txt >/dev/null && mv Tavro.dat new.dat
status=0
"$inspect" diff --channels old.dat new.dat >channels.txt || status=$?
expect "diff --channels's status" 1 "$status"
expect "diff --channels" "added 338000 kHz: record 101, 6900 kS/s, 256-QAM
changed 330000 kHz (record 0): 64-QAM -> 256-QAM" "$(cat channels.txt)"
"$inspect" diff --channels --json old.dat new.dat >channels.json || true
grep -q '"reordered": false' channels.json || fail "diff --channels --json: $(cat channels.json)"
grep -q '"frequency_khz": 338000' channels.json || fail "diff --channels --json: $(cat channels.json)"
status=0
"$inspect" diff --channels merged.txt new.dat >/dev/null || status=$?
expect "diff --channels of a description and its table" 0 "$status"

# In place: the same bytes, the mode kept; a second merge changes nothing.
"$inspect" import --into lineup.txt -i scan.conf 2>/dev/null >stdout.txt || fail "import --into -i: status $?"
cmp -s lineup.txt merged.txt || fail "import --into -i wrote other bytes than import --into prints"
[[ ! -s stdout.txt ]] || fail "import --into -i printed: $(cat stdout.txt)"
expect "the line-up's mode" 640 "$(stat -c %a lineup.txt)"
"$inspect" import --into lineup.txt -i scan.conf 2>/dev/null || fail "a second merge: status $?"
cmp -s lineup.txt merged.txt || fail "a second merge changed the file"

# --drop-missing: the line goes, its comment stays.
"$inspect" import --into lineup.txt --drop-missing scan.conf >dropped.txt 2>report.txt ||
  fail "--drop-missing: status $?"
grep -q '^354000' dropped.txt && fail "--drop-missing kept the channel: $(cat dropped.txt)"
grep -q '^; films; missing from scan.conf$' dropped.txt || fail "--drop-missing lost the comment: $(cat dropped.txt)"
grep -q 'missing 354000 kHz (record 100): removed' report.txt || fail "--drop-missing's report: $(cat report.txt)"

# Usage faults.
status=0
"$inspect" import --drop-missing scan.conf 2>/dev/null || status=$?
expect "--drop-missing without --into" 2 "$status"

# The summary under check's line.
"$inspect" check --summary merged.txt >summary.txt || fail "check --summary: status $?"
expect "check --summary" 'merged.txt: table "Riverside", 4 records, 0 errors, 0 warnings
  name: "Riverside"
  records: 4
  constellations: 256-QAM x3, 64-QAM x1
  symbol rates: 6900 kS/s x3, 6875 kS/s x1
  bands: 330000-354000 kHz (4 records)
  raster: 8000 kHz steps at offset 2000 kHz (4 of 4 frequencies)
  indexes: 0-1, 100-101; gaps 2-99' "$(cat summary.txt)"

((failures == 0)) && echo "lineup: merge, channel diff and summary as expected"
exit "$failures"
