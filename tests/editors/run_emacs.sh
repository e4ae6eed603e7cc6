#!/usr/bin/env bash
# editors/emacs/chantab-mode.el as installed (a folder on the load-path) in
# Emacs's batch mode with the setup README gives: the mode for the file
# patterns, ";" comments, font-lock at chosen places, and eglot connected to
# the server with the mode's own registration.
# Usage: run_emacs.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib/editors.sh"
need_emacs_eglot
inspect=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/.emacs.d" "$work/bin" "$work/lineups"
cat >"$work/.emacs.d/init.el" <<INIT
(add-to-list 'load-path "$source_dir/editors/emacs")
(require 'chantab-mode)
(add-hook 'chantab-mode-hook #'eglot-ensure)
INIT
ln -s "$inspect" "$work/bin/chantab-inspect"
cp "$source_dir/examples/lineup.txt" "$work/lineups/lineup.txt"
printf 'NAME = Hillside\n474000, 6900, 256\n\x1a not read\n' >"$work/lineups/hill.chantab"
printf 'NAME = Notes\n474000\n' >"$work/lineups/notes.txt"
cd "$work/lineups"
HOME=$work PATH=$work/bin:$PATH timeout 120 emacs --batch -l "$source_dir/tests/editors/emacs_test.el"
