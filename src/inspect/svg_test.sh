#!/usr/bin/env bash
# plot's pictures of tables with made-up names are XML that a real parser
# and a real renderer take: names from characters that XML cannot carry,
# markup, bytes that are no UTF-8 and random bytes; then a hundred channels
# at one frequency.
# Usage: svg_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/skip.sh"
chantab=$1
inspect=$2

for tool in xmllint rsvg-convert; do
  command -v "$tool" >/dev/null || skip "$tool (libxml2-utils, librsvg2-bin) is not installed"
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LC_ALL=C # lengths and cuts in bytes

pieces=(A W ' ' '&' '<' '>' '"' "'" ']]>' '&amp;' '\' $'\t' $'\x01' $'\x1f' $'\x7f'
  $'\xef\xbf\xbe' $'\xef\xbf\xbf' $'\xef\xbf\xbd' $'\xef\xb7\x90' $'\xc2\x80' $'\xc2\x9f'
  $'\xed\xa0\x80' $'\xe9' $'\xf4\x8f\xbf\xbf' $'\xf0\x9f\x98\x80' $'\xe2\x80\xa8'
  $'\xef\xbb\xbf' $'\xcc\x81' $'\xf0\x9f\x8f\xbf')
RANDOM=23
made=0
for ((case = 0; case < 150; case++)); do
  name=
  for ((k = RANDOM % 12; k >= 0; k--)); do
    if ((RANDOM % 4 == 0)); then
      # Any byte but the line ends, Ctrl-Z and the zero byte, which no line holds.
      byte=$((1 + RANDOM % 255))
      while ((byte == 10 || byte == 13 || byte == 26)); do byte=$((1 + RANDOM % 255)); done
      printf -v piece "\\x$(printf %02x "$byte")"
    else
      piece=${pieces[RANDOM % ${#pieces[@]}]}
    fi
    name+=$piece
  done
  printf 'NAME = %s\n474000\n482000, 16\n' "${name:0:64}" >"d$case.txt"
  # A name that is only blanks or a comment is no name: chantab stops.
  if "$chantab" "d$case.txt" >/dev/null; then
    "$inspect" plot -o "p$case.svg"
    made=$((made + 1))
  fi
done
printf 'NAME = Stacked\n' >stacked.txt
for ((k = 0; k < 100; k++)); do echo 474000 >>stacked.txt; done
"$chantab" stacked.txt >/dev/null
"$inspect" plot -o stacked.svg
echo "$made pictures of made-up names, one of 100 stacked channels"
((made >= 100))

failed=0
xmllint --noout ./*.svg || failed=1
# One run for all: each picture a page; a picture it cannot read is named.
if ! rsvg-convert -f pdf ./*.svg -o pictures.pdf 2>errors.txt || [[ -s errors.txt ]]; then
  echo "FAIL rsvg-convert"
  cat errors.txt
  failed=1
fi
# Each of the 100 stacked channels is drawn with a height above zero.
drawn=$(grep -c 'class="channel".* height="[0-9]*\.[0-9]"' stacked.svg || true)
positive=$(grep 'class="channel"' stacked.svg | grep -vc 'height="-\|height="0\.0"' || true)
echo "stacked: $drawn channels drawn, $positive of them higher than 0"
[[ $drawn == 100 && $positive == 100 ]] || failed=1
exit "$failed"
