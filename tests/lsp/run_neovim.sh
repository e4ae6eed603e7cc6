#!/usr/bin/env bash
# The language server under Neovim's built-in client, headless.
# Usage: run_neovim.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
if ! command -v nvim >/dev/null; then
  echo "nvim (neovim) is not installed"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A conversion error whose token holds a character outside the basic plane
# (and text after it, where a wrong end column would show),
# and a value one off a constellation size.
printf 'NAME = Riverside Cable\n113000, 6900, 64\n121000, \xf0\x9f\x93\xba6900, 64\n482000, 65\n' \
  >"$work/broken.txt"
# A private home: no user configuration, no state left behind.
HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache CHANTAB_INSPECT=$1 DESCRIPTION=$work/broken.txt \
  timeout 300 nvim --headless --clean -n -c "luafile $2/tests/lsp/neovim_test.lua"
