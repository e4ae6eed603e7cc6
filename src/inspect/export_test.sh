#!/usr/bin/env bash
# export read back by a real client: the bundled example and every DVB-C file
# of Debian's dtv-scan-tables (imported, then compiled with chantab) are
# exported in both formats, converted back with dvb-format-convert (libdvbv5),
# and must arrive with every channel's frequency, symbol rate and modulation;
# import of each export must give the same channels again. On the way, each
# table must compare equal to its description under diff.
# Usage: export_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
chantab=$1
inspect=$2
example=$3/examples/lineup.txt
directories=(/usr/share/dvb/dvb-c /usr/share/dvb/dvb-legacy/dvb-c)

if ! command -v dvb-format-convert >/dev/null || [[ ! -d ${directories[0]} ]]; then
  echo "dvb-tools (dvb-format-convert) or dtv-scan-tables is not installed"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

# The channels of a DVBv5 file as "HZ SYMBOLS_PER_SECOND QAM/N", read with awk.
channels_of() {
  awk '
    function flush() { if (frequency != "") print frequency, rate, modulation; frequency = "" }
    /^\[/ { flush() }
    $1 == "FREQUENCY" { frequency = $3 }
    $1 == "SYMBOL_RATE" { rate = $3 }
    $1 == "MODULATION" { modulation = $3 }
    END { flush() }
  ' "$1"
}

failures=0
fail() {
  echo "FAIL $*"
  failures=$((failures + 1))
}

# Tavro.dat of the working directory through both formats; $1 names it.
check_table() {
  local format input
  # The records with a frequency, from chantab's own listing lines.
  "$inspect" dump --listing | tr -d '\r' | awk -F', ' '$2 + 0 > 0 { print $2 + 0, $3 + 0, $4 }' \
    >records.txt
  awk '{ printf "%d000 %d000 QAM/%d\n", $1, $2, $3 }' records.txt >expected.txt
  awk '{ printf "%d, %d, %d\n", $1, $2, $3 }' records.txt >expected-lines.txt
  for format in dvbv5 channel; do
    input=DVBV5
    [[ $format == channel ]] && input=CHANNEL
    if ! "$inspect" export --format "$format" >"export.$format" 2>warnings.txt; then
      fail "$1: export --format $format"; cat warnings.txt; return
    fi
    rm -f converted.conf
    if ! dvb-format-convert -I "$input" -O DVBV5 "export.$format" converted.conf >convert.log 2>&1 ||
      [[ ! -f converted.conf ]]; then
      fail "$1: dvb-format-convert refuses the $format export"; cat convert.log; return
    fi
    channels_of converted.conf >arrived.txt
    if ! diff -u expected.txt arrived.txt; then
      fail "$1: channels differ after dvb-format-convert of the $format export"; return
    fi
    "$inspect" import "export.$format" 2>import-warnings.txt | grep '^[0-9]' >reimported.txt || true
    if [[ -s import-warnings.txt ]] || ! diff -u expected-lines.txt reimported.txt; then
      cat import-warnings.txt
      fail "$1: import of the $format export gives other channels"; return
    fi
  done
  tables=$((tables + 1))
  channels=$((channels + $(wc -l <expected.txt)))
}

tables=0
channels=0
"$chantab" "$example" >/dev/null
"$inspect" diff Tavro.dat "$example" || fail "examples/lineup.txt: diff of the table and its description"
check_table examples/lineup.txt
for file in "${directories[0]}"/* "${directories[1]}"/*; do
  name=$(basename "$(dirname "$file")")/$(basename "$file")
  if ! "$inspect" import "$file" >imported.txt 2>/dev/null || ! "$chantab" imported.txt >/dev/null; then
    fail "$name: import and compile"; continue
  fi
  if ! "$inspect" diff Tavro.dat imported.txt; then
    fail "$name: diff of the table and its description"; continue
  fi
  check_table "$name"
done

echo "$tables tables, $channels channels: exported in both formats, read back by dvb-format-convert and import"
echo "$failures failed"
((failures == 0 && tables > 1))
