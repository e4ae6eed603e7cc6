#!/usr/bin/env bash
# The language server under Neovim's built-in client, headless, set up by the
# Neovim block of docs/editors.md as a user's init.lua.
# Usage: run_neovim.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib/editors.sh"
need_neovim
inspect=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home: no other configuration, no state left behind.
mkdir -p "$work/config/nvim"
bash "$2/tests/lsp/setup_block.sh" "$2/docs/editors.md" neovim >"$work/config/nvim/init.lua"
# The setup starts the server by name.
server_wrapper "$work" "$inspect"

mkdir "$work/lineups"
# A conversion error whose token holds a character outside the basic plane
# (and text after it, where a wrong end column would show),
# and a value one off a constellation size.
printf 'NAME = Riverside Cable\n113000, 6900, 64\n121000, \xf0\x9f\x93\xba6900, 64\n482000, 65\n' \
  >"$work/lineups/lineup-broken.txt"
# A second description for the same server, and a text file the setup leaves alone.
printf 'NAME = Hillside\n474000, 6900, 65\n' >"$work/lineups/lineup-second.txt"
printf 'NAME = Hillside\n474000, 6900, 65\n' >"$work/lineups/notes.txt"

cd "$work/lineups"
run_neovim "$work" 300 lineup-broken.txt "$2/tests/lsp/neovim_test.lua"
# One server served both descriptions and ended with shutdown and exit.
expect_one_clean_server "$work"
