# zsh's completions of command lines, through a pseudo-terminal, after
# compinit with COMPLETIONS_DIR on fpath: for each line, "== LINE" and then
# each word the completion functions offer, one a line.
# Usage: zsh -f zsh_complete.zsh COMPLETIONS_DIR WORK_FILE 'COMMAND LINE'...
zmodload zsh/zpty
dir=$1 out=$2
shift 2
: >$out
zpty z zsh -f -i
zpty -w z "fpath=($dir \$fpath); autoload -Uz compinit; compinit -D -u"
# Keys typed before zle takes the terminal meet the line discipline, where
# ^U would erase them: clear the line with ^X^K, which the terminal leaves alone.
zpty -w z "bindkey -e; bindkey '^X^K' kill-buffer"
# Every word a completion function adds goes to the file as well.
zpty -w z "compadd() { if (( \${@[(I)-[OAD]]} )); then builtin compadd \"\$@\"; return; fi;
  local -a words; builtin compadd -O words \"\$@\"; print -rl -- \$words >>$out;
  builtin compadd \"\$@\"; }"
# Ready once the lines above have run; then zle reads the keys in order, and
# each marker is written once its completion ended (waited for up to a
# minute: a machine busy installing packages may be slow to start zsh).
zpty -w z "print -r -- '-- end --' >>$out"
integer done=1
for i in {1..1200}; do
  grep -q -- '-- end --' $out && break
  sleep 0.05
done
for line in "$@"; do
  print -r -- "== $line" >>$out
  zpty -w -n z "$line"$'\t\C-x\C-k'
  zpty -w z "print -r -- '-- end --' >>$out"
  (( done++ ))
  for i in {1..1200}; do
    (( $(grep -c -- '-- end --' $out) >= done )) && break
    sleep 0.05
  done
done
zpty -d z
grep -v -- '-- end --' $out
