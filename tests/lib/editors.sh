# Shared by the scripts that run an editor headless against the server
# (tests/lsp and tests/editors): sourced, never run.

source "$(dirname "${BASH_SOURCE[0]}")/skip.sh"

need_neovim() {
  command -v nvim >/dev/null || skip "nvim (neovim) is not installed"
}

need_emacs_eglot() {
  command -v emacs >/dev/null || skip "emacs (emacs-nox) is not installed"
  emacs --batch --eval "(progn (package-activate-all) (require 'eglot))" 2>/dev/null ||
    skip "eglot is not installed (elpa-eglot)"
}

# WORK/bin/chantab-inspect, which editors start by name: runs INSPECT and
# adds each run's exit status to WORK/server-status, which also tells a test
# that the server ended.
server_wrapper() {  # WORK INSPECT
  mkdir -p "$1/bin"
  cat >"$1/bin/chantab-inspect" <<WRAPPER
#!/bin/sh
"$2" "\$@"
status=\$?
echo \$status >>"$1/server-status"
exit \$status
WRAPPER
  chmod +x "$1/bin/chantab-inspect"
}

# Neovim, headless, in the current folder with WORK as its home: opens FILE,
# then runs the Lua file TEST; SECONDS at most.
run_neovim() {  # WORK SECONDS FILE TEST
  HOME=$1 XDG_CONFIG_HOME=$1/config XDG_DATA_HOME=$1/data XDG_STATE_HOME=$1/state \
    XDG_CACHE_HOME=$1/cache PATH=$1/bin:$PATH SERVER_STATUS=$1/server-status \
    timeout -k 10 "$2" nvim --headless -n -i NONE "$3" -c "luafile $4"
}

# One server served the editor and ended with shutdown and exit.
expect_one_clean_server() {  # WORK
  local statuses
  statuses=$(cat "$1/server-status" 2>/dev/null || true)
  if [[ $statuses != 0 ]]; then
    echo "server exit statuses: ${statuses:-none}, expected one run ending with 0" >&2
    exit 1
  fi
}
