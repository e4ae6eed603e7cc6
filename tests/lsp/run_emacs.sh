#!/usr/bin/env bash
# The language server under Emacs with eglot, in batch mode, set up by the
# Emacs block of docs/editors.md as a user's init.el.
# Usage: run_emacs.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib/editors.sh"
need_emacs_eglot
inspect=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home: no other configuration, no state left behind.
mkdir -p "$work/.emacs.d" "$work/bin" "$work/lineups"
bash "$2/tests/lsp/setup_block.sh" "$2/docs/editors.md" emacs >"$work/.emacs.d/init.el"
# The setup starts the server by name.
ln -s "$inspect" "$work/bin/chantab-inspect"

# The descriptions of run_neovim.sh: an error over a token holding a character
# outside the basic plane, and a warning; a second description; a text file
# the setup leaves alone.
printf 'NAME = Riverside Cable\n113000, 6900, 64\n121000, \xf0\x9f\x93\xba6900, 64\n482000, 65\n' \
  >"$work/lineups/lineup-broken.txt"
printf 'NAME = Hillside\n474000, 6900, 65\n' >"$work/lineups/lineup-second.txt"
printf 'NAME = Hillside\n474000, 6900, 65\n' >"$work/lineups/notes.txt"

cd "$work/lineups"
HOME=$work PATH=$work/bin:$PATH timeout 300 emacs --batch -l "$2/tests/lsp/emacs_test.el"
