#!/usr/bin/env bash
# The language server under Neovim's built-in client, headless, set up by the
# README's own Neovim block as a user's init.lua.
# Usage: run_neovim.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
if ! command -v nvim >/dev/null; then
  echo "nvim (neovim) is not installed"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
inspect=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# A private home: no other configuration, no state left behind.
mkdir -p "$work/config/nvim" "$work/bin"
bash "$2/tests/lsp/readme_block.sh" "$2/README.md" neovim >"$work/config/nvim/init.lua"
# The README starts the server by name; each run's status is kept, and tells
# the test that the server ended.
cat >"$work/bin/chantab-inspect" <<WRAPPER
#!/bin/sh
"$inspect" "\$@"
status=\$?
echo \$status >>"$work/server-status"
exit \$status
WRAPPER
chmod +x "$work/bin/chantab-inspect"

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
HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache PATH=$work/bin:$PATH SERVER_STATUS=$work/server-status \
  timeout 300 nvim --headless -n -i NONE lineup-broken.txt \
  -c "luafile $2/tests/lsp/neovim_test.lua"
# One server served both descriptions and ended with shutdown and exit.
statuses=$(cat "$work/server-status" 2>/dev/null || true)
if [[ $statuses != 0 ]]; then
  echo "server exit statuses: ${statuses:-none}, expected one run ending with 0" >&2
  exit 1
fi
