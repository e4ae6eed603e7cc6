#!/usr/bin/env bash
# export read back by a real client: the bundled example and every DVB-C file
# of Debian's dtv-scan-tables (imported, then compiled with chantab) are
# exported in both formats, converted back with dvb-format-convert (libdvbv5),
# and must arrive with every channel's frequency, symbol rate and modulation;
# import of each export must give the same channels again, and the same name;
# the record index comes back through dvbv5 blocks. On the way, each table
# must compare equal to its description under diff. Then tables with awkward
# names, and the frequency range of each format, through dvb-format-convert.
# Usage: export_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR [PART PARTS]
# With PART and PARTS (1 <= PART <= PARTS), only every PARTS-th scan table
# from the PART-th on, and the rest only in part 1: the parts run side by side.
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/skip.sh"
chantab=$1
inspect=$2
example=$3/examples/lineup.txt
part=${4:-1}
parts=${5:-1}
directories=(/usr/share/dvb/dvb-c /usr/share/dvb/dvb-legacy/dvb-c)

if ! command -v dvb-format-convert >/dev/null || [[ ! -d ${directories[0]} ]]; then
  skip "dvb-tools (dvb-format-convert) or dtv-scan-tables is not installed"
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

# The channels of a dump --json file in order (with their index if $2 is
# "index"), and its name.
summary_of() {
  awk -v keep="${2:-}" '
    /^  "name(_hex)?":/ { print; next }
    /"frequency_khz"/ {
      split($0, field, /[:,}]/)
      if (field[4] + 0 > 0) print (keep == "index" ? field[2] + 0 : ""), field[4] + 0, field[6] + 0, field[8] + 0
    }' "$1"
}

# Tavro.dat of the working directory through both formats; $1 names it. Few
# processes per table: each costs more than the work it does here.
check_table() {
  local format input indexes
  cp Tavro.dat original.table
  "$inspect" dump --json >original.json
  # The records with a frequency, from chantab's own listing lines, as
  # dvb-format-convert writes them.
  "$inspect" dump --listing |
    awk -F', ' '{ sub(/\r$/, "") } $2 + 0 > 0 { printf "%d000 %d000 QAM/%d\n", $2, $3, $4 }' >expected.txt
  for format in dvbv5 channel; do
    input=DVBV5
    indexes=(index)
    if [[ $format == channel ]]; then
      input=CHANNEL
      indexes=()
    fi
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
    # dvb-format-convert keeps the block headers, and with them the record index.
    if [[ $format == dvbv5 ]] && ! diff <(grep '^\[' export.dvbv5) <(grep '^\[' converted.conf); then
      fail "$1: dvb-format-convert changes the block headers"; return
    fi
    if ! "$inspect" import "export.$format" >reimported.txt 2>import-warnings.txt ||
      [[ -s import-warnings.txt ]] || ! "$chantab" reimported.txt >/dev/null; then
      cat import-warnings.txt
      fail "$1: import and compile of the $format export"; return
    fi
    "$inspect" dump --json >reimported.json
    if ! diff -u <(summary_of original.json "${indexes[@]}") <(summary_of reimported.json "${indexes[@]}"); then
      fail "$1: import of the $format export gives another table"; return
    fi
    cp original.table Tavro.dat
  done
  mapfile -t expected <expected.txt
  tables=$((tables + 1))
  channels=$((channels + ${#expected[@]}))
}

tables=0
channels=0
finish() {
  echo "$tables tables, $channels channels: exported in both formats, read back by dvb-format-convert and import"
  echo "$failures failed"
  ((failures == 0 && tables > 1))
}

scan_tables=("${directories[0]}"/* "${directories[1]}"/*)
for ((i = part - 1; i < ${#scan_tables[@]}; i += parts)); do
  file=${scan_tables[i]}
  name=${file%/*}
  name=${name##*/}/${file##*/}
  if ! "$inspect" import "$file" >imported.txt 2>/dev/null || ! "$chantab" imported.txt >/dev/null; then
    fail "$name: import and compile"; continue
  fi
  if ! "$inspect" diff Tavro.dat imported.txt; then
    fail "$name: diff of the table and its description"; continue
  fi
  check_table "$name"
done

if ((part > 1)); then
  finish
  exit
fi

"$chantab" "$example" >/dev/null
"$inspect" diff Tavro.dat "$example" || fail "examples/lineup.txt: diff of the table and its description"
check_table examples/lineup.txt

# Awkward names, given as printf formats: words of notes, a web address, quotes
# and backslashes, a Latin-1 byte, the text of an escape, a trailing blank
# kept by a zero byte, a control character.
names=('A#B' 'Cable Scan' 'Kabel Config' '<Croatia, B.net, http://www.bnet.hr/>' '"q" \\ x'
  'N\351t' 'N\\xe9t' 'A \0.' '[CHANNEL]' 'A\tB\033[1m')
for name in "${names[@]}"; do
  # shellcheck disable=SC2059 # the name is a printf format on purpose
  printf "NAME = $name\n474000, 6900, 256\n482000, 16\n" >named.txt
  "$chantab" named.txt >/dev/null || { fail "name $name: chantab"; continue; }
  check_table "name $name"
done

# The range of each format, as dvb-format-convert reads and writes it: the
# highest frequency of each comes back the same; one more kHz does not
# (dvbv5: 32 bits of Hz; channel: written as a signed count), and export skips
# that record with a warning.
printf 'NAME = Top\n2147483, 6900, 256\n2147484\n4294967\n4294968\n5000000\n' >top.txt
"$chantab" top.txt >/dev/null
"$inspect" export --format dvbv5 >top.dvbv5 2>top-warnings.txt
"$inspect" export --format channel >top.channel 2>>top-warnings.txt
dvb-format-convert -I DVBV5 -O DVBV5 top.dvbv5 top-converted.dvbv5 >/dev/null 2>&1
dvb-format-convert -I CHANNEL -O CHANNEL top.channel top-converted.channel >/dev/null 2>&1
[[ $(channels_of top-converted.dvbv5 | cut -d' ' -f1 | tr '\n' ' ') == \
  "2147483000 2147484000 4294967000 " ]] || fail "the dvbv5 range through dvb-format-convert"
[[ $(grep -c '^C 2147483000 ' top-converted.channel) == 1 && $(grep -c '^C' top-converted.channel) == 1 ]] ||
  fail "the channel range through dvb-format-convert"
[[ $(grep -c 'outside the 50000 to 4294967 kHz of the dvbv5 format: skipped' top-warnings.txt) == 2 &&
  $(grep -c 'outside the 50000 to 2147483 kHz of the channel format: skipped' top-warnings.txt) == 4 ]] ||
  { cat top-warnings.txt; fail "export's warnings about the range"; }
printf '[index 0]\n\tDELIVERY_SYSTEM = DVBC/ANNEX_A\n\tFREQUENCY = 4294968000\n\tSYMBOL_RATE = 6900000\n\tMODULATION = QAM/256\n' >past.dvbv5
printf 'C 2147484000 6900000 NONE QAM256\n' >past.channel
dvb-format-convert -I DVBV5 -O DVBV5 past.dvbv5 past-converted.dvbv5 >/dev/null 2>&1
dvb-format-convert -I CHANNEL -O CHANNEL past.channel past-converted.channel >/dev/null 2>&1
if grep -q 'FREQUENCY = 4294968000' past-converted.dvbv5 || grep -q '^C 2147484000 ' past-converted.channel; then
  fail "dvb-format-convert now keeps a frequency past a format's range: widen the range"
fi

finish
