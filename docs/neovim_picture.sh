# Shared by docs/make_*_picture.sh (sourced, never run): Neovim in a tmux
# window of COLUMNS x ROWS, in WORK with init.lua and lineup.txt there,
# captured with its colours once the screen shows "not compiled" (the last
# line's hint or code lens), drawn as SVG and converted to the PNG OUTPUT.
# Needs tmux, node and rsvg-convert.
#   neovim_picture WORK COLUMNS ROWS SETTLE OUTPUT [VARIABLE=VALUE...]
# SETTLE: seconds to wait after that for the rest to be drawn; the variables
# go to Neovim's environment besides its private home in WORK.
neovim_picture() {
  local work=$1 columns=$2 rows=$3 settle=$4 output=$5
  shift 5
  local socket=chantab-picture-$$ drawn=false
  # The caller's EXIT trap removes WORK; the tmux server goes with this call.
  (
    trap 'tmux -L "$socket" kill-server 2>/dev/null || true' EXIT
    cd "$work"
    tmux -L "$socket" -f /dev/null new-session -d -x "$columns" -y "$rows" \
      "$* HOME=$work XDG_CONFIG_HOME=$work XDG_DATA_HOME=$work XDG_STATE_HOME=$work \
       nvim --clean -n -u init.lua lineup.txt"
    for _ in $(seq 50); do
      sleep 0.2
      if tmux -L "$socket" capture-pane -p | grep -q 'not compiled'; then
        drawn=true
        break
      fi
    done
    if [[ $drawn != true ]]; then
      tmux -L "$socket" capture-pane -p >&2
      echo "the last line's record is not on the screen after 10 s" >&2
      exit 1
    fi
    sleep "$settle"
    tmux -L "$socket" capture-pane -p -e -N >screen.txt
  )
  node docs/terminal_to_svg.mjs "$columns" <"$work/screen.txt" >"$work/editor.svg"
  rsvg-convert "$work/editor.svg" -o "$output"
  echo "$output: $(wc -c <"$output") bytes"
}
