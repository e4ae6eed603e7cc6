#!/usr/bin/env bash
# What `plot -o` leaves on disk, with the real programs: never a picture over
# the table it reads, by any name or stream, and the old picture whole when
# the new one cannot be written.
# Usage: overwrite_test.sh CHANTAB CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../../tests/lib/expect.sh"
chantab=$1
inspect=$2
example=$3/examples/lineup.txt

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$chantab" "$example" >/dev/null
"$inspect" plot Tavro.dat -o expected.svg

# Standard input is the table, under its own name or another.
for output in t.dat ./t.dat "$work/t.dat"; do
  cp Tavro.dat t.dat
  expect_status 2 "$inspect" plot - -o "$output" <t.dat
  cmp t.dat Tavro.dat
  grep -q 'the picture would overwrite the table on standard input' err.txt
done

# Through a pipe no name can be matched: the picture is what was asked for,
# drawn from the whole table, since it replaces t.dat only after the last byte.
cp Tavro.dat t.dat
cat t.dat | "$inspect" plot - -o t.dat
cmp t.dat expected.svg

# A file-size limit stops the write part-way, whether the shell ignores
# SIGXFSZ or not (the program does): the old picture stays and nothing is
# left beside it.
[[ $(stat -c %s expected.svg) -gt 2048 ]]
for disposition in - "''"; do
  printf '<svg>old</svg>\n' >plan.svg
  expect_status 1 bash -c "trap $disposition XFSZ; ulimit -f 2; exec \"\$0\" plot Tavro.dat -o plan.svg" \
    "$inspect"
  grep -q 'plan.svg: cannot be written: File too large' err.txt
  [[ $(cat plan.svg) == '<svg>old</svg>' ]]
  leftovers=$(ls -A | grep -v -x -e Tavro.dat -e expected.svg -e t.dat -e plan.svg -e err.txt || true)
  if [[ -n $leftovers ]]; then
    echo "left behind: $leftovers"
    exit 1
  fi
done
echo "plot -o: table kept on standard input, old picture kept under a size limit"
