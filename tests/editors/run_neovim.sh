#!/usr/bin/env bash
# editors/vim as installed (a site folder on Neovim's runtimepath) under
# headless Neovim with the one line of setup README gives: file types, the
# syntax groups at chosen places without a server, then the server attached
# and the record of each line shown (code lens on 0.7 and 0.8).
# Usage: run_neovim.sh CHANTAB_INSPECT SOURCE_DIR
set -euo pipefail
if ! command -v nvim >/dev/null; then
  echo "nvim (neovim) is not installed"
  [[ ${CI:-} == true ]] && exit 1
  exit 77
fi
inspect=$(realpath "$1")
source_dir=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config/nvim" "$work/data/nvim" "$work/bin" "$work/lineups"
ln -s "$source_dir/editors/vim" "$work/data/nvim/site"
echo "require('chantab').setup()" >"$work/config/nvim/init.lua"
cat >"$work/bin/chantab-inspect" <<WRAPPER
#!/bin/sh
"$inspect" "\$@"
status=\$?
echo \$status >>"$work/server-status"
exit \$status
WRAPPER
chmod +x "$work/bin/chantab-inspect"
cp "$source_dir/examples/lineup.txt" "$work/lineups/lineup.txt"
printf 'NAME = Hillside\n474000, 6900, 256\n\x1a not read\n' >"$work/lineups/hill.chantab"
printf 'NAME = Notes\n474000\n' >"$work/lineups/notes.txt"

cd "$work/lineups"
HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_STATE_HOME=$work/state \
  XDG_CACHE_HOME=$work/cache PATH=$work/bin:$PATH SERVER_STATUS=$work/server-status \
  timeout 120 nvim --headless -n -i NONE lineup.txt -c "luafile $source_dir/tests/editors/neovim_test.lua"
statuses=$(cat "$work/server-status" 2>/dev/null || true)
if [[ $statuses != 0 ]]; then
  echo "server exit statuses: ${statuses:-none}, expected one run ending with 0" >&2
  exit 1
fi
