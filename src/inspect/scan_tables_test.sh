#!/usr/bin/env bash
# Every DVB-C file of Debian's dtv-scan-tables, through the real programs:
# import, compile with chantab, and dump back to the scan table's channels
# and to a description that compiles to the same bytes; format --check finds
# nothing to change in what import and dump write. An entry the importer
# skips with a warning is reported, not failed: a new release of the tables
# may bring entries that no table can carry. What fails is a file that does
# not import, compile or round-trip.
# Usage: scan_tables_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/skip.sh"
chantab=$1
inspect=$2
directories=(/usr/share/dvb/dvb-c /usr/share/dvb/dvb-legacy/dvb-c)

[[ -d ${directories[0]} ]] || skip "dtv-scan-tables is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The channels of a scan table as "kHz kS/s size", read here with awk, apart
# from the importer; an entry with a line in SKIPPED (line numbers, blank
# separated) is left out.
expected_channels() {
  awk -v skipped="$2" '
    BEGIN { split(skipped, lines, " "); for (i in lines) skip_line[lines[i]] = 1 }
    function flush() {
      if (frequency != "" && !skip) printf "%d %d %d\n", frequency / 1000, rate / 1000, size
      frequency = ""; skip = 0
    }
    /^\[/ { flush() }
    FNR in skip_line { skip = 1 }
    /^[ \t]*FREQUENCY[ \t]*=/ { frequency = $3 }
    /^[ \t]*SYMBOL_RATE[ \t]*=/ { rate = $3 }
    /^[ \t]*MODULATION[ \t]*=/ { size = substr($3, 5) }
    $1 == "C" { frequency = $2; rate = $3; size = substr($5, 4); flush() }
    END { flush() }
  ' "$1"
}

files=0
channels=0
failures=0
skipped_entries=0
# Few processes per file: each costs more than the work it does here.
for file in "${directories[0]}"/* "${directories[1]}"/*; do
  name=${file%/*}
  name=${name##*/}/${file##*/}
  if ! "$inspect" import "$file" >imported.txt 2>warnings.txt; then
    echo "FAIL $name: import"; cat warnings.txt; failures=$((failures + 1)); continue
  fi
  skipped_lines=
  if [[ -s warnings.txt ]]; then
    # Only the importer's skip warnings may come; anything else on its error stream fails.
    if grep -v ': warning: entry skipped: ' warnings.txt; then
      echo "FAIL $name: unexpected import messages"; failures=$((failures + 1)); continue
    fi
    mapfile -t warnings <warnings.txt
    echo "WARNING $name:"
    for warning in "${warnings[@]}"; do
      echo "  $warning"
      [[ $warning =~ ^[^:]*:([0-9]+):\ warning:\ entry\ skipped:\  ]] && skipped_lines+="${BASH_REMATCH[1]} "
    done
    skipped_entries=$((skipped_entries + ${#warnings[@]}))
  fi
  if ! "$chantab" imported.txt >/dev/null; then
    echo "FAIL $name: chantab"; failures=$((failures + 1)); continue
  fi
  expected_channels "$file" "$skipped_lines" >expected.txt
  "$inspect" dump --listing |
    awk -F', ' '{ sub(/\r$/, ""); printf "%d %d %d\n", $2, $3, $4 }' >listed.txt
  if ! diff -u expected.txt listed.txt; then
    echo "FAIL $name: channels differ"; failures=$((failures + 1)); continue
  fi
  cp Tavro.dat first.dat
  "$inspect" dump >dumped.txt && "$chantab" dumped.txt >/dev/null
  if ! cmp -s first.dat Tavro.dat; then
    echo "FAIL $name: dump does not compile to the same table"; failures=$((failures + 1)); continue
  fi
  # What import and dump write has format's layout already.
  if ! "$inspect" format --check imported.txt dumped.txt >unformatted.txt; then
    echo "FAIL $name: format would change $(tr '\n' ' ' <unformatted.txt)"
    failures=$((failures + 1)); continue
  fi
  mapfile -t expected <expected.txt
  files=$((files + 1))
  channels=$((channels + ${#expected[@]}))
done

echo "$files scan tables, $channels channels: imported, compiled and dumped back"
echo "$files passed, $failures failed, $skipped_entries entries skipped with a warning"
((failures == 0 && files > 0))
