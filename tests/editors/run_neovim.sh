#!/usr/bin/env bash
# editors/vim as installed (a site folder on Neovim's runtimepath) under
# headless Neovim with the one line of setup README gives: file types, the
# syntax groups at chosen places without a server, then the server attached
# and the record of each line shown (code lens on 0.7 and 0.8), the plan of
# the setup, and formatting 5,000 lines timed.
# Usage: run_neovim.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib/editors.sh"
need_neovim
inspect=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/nvim" "$work/data/nvim" "$work/lineups"
ln -s "$source_dir/editors/vim" "$work/data/nvim/site"
echo "require('chantab').setup({ plan = 'eu' })" >"$work/config/nvim/init.lua"
server_wrapper "$work" "$inspect"
cp "$source_dir/examples/lineup.txt" "$work/lineups/lineup.txt"
printf 'NAME = Hillside\n474000, 6900, 256\n\x1a not read\n' >"$work/lineups/hill.chantab"
printf 'NAME = Notes\n474000\n' >"$work/lineups/notes.txt"
# 5,000 lines that format changes each of, and what it makes of them.
awk 'BEGIN { print "NAME=Big"
  for (k = 1; k < 5000; k++) printf "%d,%d,%d\n", 114000 + 8000 * (k % 90), 6900, k % 2 ? 64 : 256 }' \
  >"$work/lineups/big.chantab"
"$inspect" format "$work/lineups/big.chantab" >"$work/lineups/big.formatted"

cd "$work/lineups"
run_neovim "$work" 120 lineup.txt "$source_dir/tests/editors/neovim_test.lua"
expect_one_clean_server "$work"
