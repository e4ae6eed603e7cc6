#!/usr/bin/env bash
# editors/emacs/chantab-mode.el as installed (a folder on the load-path) in
# Emacs's batch mode with the setup README gives: the mode for the file
# patterns, ";" comments, font-lock at chosen places (a NAME line after the
# first in the colour of an ignored key line), and eglot connected to the
# server with the mode's own registration, given the plan of `chantab-plan'.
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
(setq chantab-plan "eu")
INIT
ln -s "$inspect" "$work/bin/chantab-inspect"
cp "$source_dir/examples/lineup.txt" "$work/lineups/lineup.txt"
printf 'NAME = Hillside\n474000, 6900, 256\n\x1a not read\n' >"$work/lineups/hill.chantab"
printf 'NAME = Notes\n474000\n' >"$work/lineups/notes.txt"
# chantab takes the first NAME line with a value and ignores the others.
printf 'NAME =\nName = First\nNAME = Second ; x\n474000\n' >"$work/lineups/names.chantab"
cd "$work/lineups"
# The autoload cookies: with only the autoloads that package.el makes of the
# file loaded, a description opens in the mode.
mkdir "$work/autoloads"
cp "$source_dir/editors/emacs/chantab-mode.el" "$work/autoloads/"
if ! HOME=$work timeout 60 emacs --batch -l package --eval "(let ((dir \"$work/autoloads/\"))
  (package-generate-autoloads \"chantab-mode\" dir)
  (load (expand-file-name \"chantab-mode-autoloads\" dir) nil t)
  (find-file \"hill.chantab\")
  (unless (eq major-mode 'chantab-mode)
    (message \"autoloads alone: hill.chantab opens in %s\" major-mode)
    (kill-emacs 1)))" >"$work/autoloads.log" 2>&1; then
  cat "$work/autoloads.log" >&2
  exit 1
fi
HOME=$work PATH=$work/bin:$PATH timeout 120 emacs --batch -l "$source_dir/tests/editors/emacs_test.el"
