#!/usr/bin/env bash
# The plan of the bundled example, rendered by a real SVG renderer.
# Usage: render_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/skip.sh"
chantab=$1
inspect=$2
example=$3/examples/lineup.txt

command -v rsvg-convert >/dev/null || skip "rsvg-convert (librsvg2-bin) is not installed"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$chantab" "$example"
"$inspect" plot -o plan.svg
rsvg-convert plan.svg -o plan.png 2>errors.txt
if [[ -s errors.txt ]]; then
  cat errors.txt
  exit 1
fi
# Width and height stand big-endian at bytes 16 to 23 of a PNG.
read -r width height < <(od -An -tu1 -j16 -N8 plan.png |
  awk '{ print $1 * 16777216 + $2 * 65536 + $3 * 256 + $4, $5 * 16777216 + $6 * 65536 + $7 * 256 + $8 }')
echo "rendered plan.png: ${width}x${height}"
[[ $(head -c 8 plan.png | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]]
[[ $width == 1200 && $height == 400 ]]
