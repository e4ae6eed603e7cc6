#!/usr/bin/env bash
# The shell completions of both programs, run in the shells themselves: for
# chantab-inspect, every command and every option that --help and each
# command's --help name must be offered by bash (through COMP_WORDS and
# COMPREPLY), fish (complete -C) and zsh (through a pseudo-terminal, after
# compinit), with the values of --color and --format; against the command
# table itself (OPTION_TABLE prints it), each option that takes a value
# offered as --option= (bash) and its words completed after "--option=" and
# after "--option" in every shell;
# for chantab, a description file, then "list".
# Usage: completions_test.sh CHANTAB_INSPECT SOURCE_DIR OPTION_TABLE
set -euo pipefail
inspect=$(realpath "$1")
here=$(dirname "$(realpath "$0")")
completions=$(realpath "$2")/completions
option_table=$(realpath "$3")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
source "$(dirname "$0")/../lib/skip.sh"
[[ -r /usr/share/bash-completion/bash_completion ]] || skip "bash-completion is not installed"
command -v fish >/dev/null || skip "fish is not installed"
command -v zsh >/dev/null || skip "zsh is not installed"

# What the help names: the commands, the program's options, each command's options.
mapfile -t commands < <("$inspect" --help |
  awk '/^Commands:/ { on = 1; next } on && /^$/ { exit } on && /^  [^ ]/ { print $1 }')
((${#commands[@]} >= 8)) || fail "only ${#commands[@]} commands read from --help: ${commands[*]}"
# One a line, as each help's option lines begin: "-o", "--output", and
# "--color=" where the help writes "--color=WHEN" (bash offers it so).
options_of() {
  "$inspect" "$@" --help | grep -oE '^ +(-[a-z], )?--[A-Za-z-]+=?' | tr ',' '\n' | tr -d ' '
}
mapfile -t program_options < <(options_of)
# The table's options: "COMMAND NAME LETTER value|flag WORD...".
mapfile -t table < <("$option_table")
((${#table[@]} >= 10)) || fail "only ${#table[@]} options read from the table"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
touch lineup.txt plan.svg

# bash: the words as the shell splits them, the reply as it offers it.
bash_reply() {  # FILE WORD...
  bash --norc --noprofile -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"; shift
    COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}; COMPREPLY=()
    function=$(complete -p "$1" | sed -E "s/.*-F ([^ ]+).*/\1/")
    "$function" "$1" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    printf "%s\n" "${COMPREPLY[@]}"' bash "$@"
}
# zsh: every line completed in one shell, read back by line.
zsh_lines=('chantab-inspect ' 'chantab-inspect -' 'chantab-inspect explain --color='
  'chantab li' 'chantab lineup.txt ')
for command in "${commands[@]}"; do zsh_lines+=("chantab-inspect $command -"); done
for row in "${table[@]}"; do
  read -r command name letter kind words <<<"$row"
  if [[ -n $words ]]; then
    for line in "chantab-inspect $command --$name=" "chantab-inspect $command --$name "; do
      # Once each: the replies are read back by line.
      known=0
      for given in "${zsh_lines[@]}"; do [[ $given == "$line" ]] && known=1; done
      ((known)) || zsh_lines+=("$line")
    done
  fi
done
zsh_lines+=('chantab-inspect plot --output=pl')
(cd "$work" && HOME=$work zsh -f "$here/zsh_complete.zsh" "$completions/zsh" "$work/zsh-work" \
  "${zsh_lines[@]}" >"$work/zsh-replies")
zsh_reply() {  # COMMAND-LINE, one of zsh_lines
  awk -v want="== $1" '$0 == want { on = 1; next } /^== / { on = 0 } on && NF' "$work/zsh-replies"
}
fish_reply() {  # FILE COMMAND-LINE
  fish --no-config -c "source $1; complete -C '$2'" | cut -f1
}
expect_offered() {  # SHELL WANTED REPLY...
  local shell=$1 wanted=$2 word
  shift 2
  for word in "$@"; do
    [[ $word == "$wanted" ]] && return
  done
  fail "$shell does not offer '$wanted' (offers: $*)"
}

bash_file=$completions/bash/chantab-inspect
fish_file=$completions/fish/chantab-inspect.fish
mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect "")
for word in "${commands[@]}"; do expect_offered bash "$word" "${reply[@]}"; done
mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect -)
for word in "${program_options[@]}"; do expect_offered bash "$word" "${reply[@]}"; done
mapfile -t reply < <(fish_reply "$fish_file" 'chantab-inspect ')
for word in "${commands[@]}"; do expect_offered fish "$word" "${reply[@]}"; done
mapfile -t reply < <(fish_reply "$fish_file" 'chantab-inspect -')
for word in "${program_options[@]}"; do expect_offered fish "$word" "${reply[@]}"; done
mapfile -t reply < <(zsh_reply 'chantab-inspect ')
for word in "${commands[@]}"; do expect_offered zsh "$word" "${reply[@]}"; done
mapfile -t reply < <(zsh_reply 'chantab-inspect -')
for word in "${program_options[@]}"; do expect_offered zsh "$word" "${reply[@]}"; done

for command in "${commands[@]}"; do
  mapfile -t options < <(options_of "$command")
  mapfile -t bash_options < <(bash_reply "$bash_file" chantab-inspect "$command" -)
  mapfile -t fish_options < <(fish_reply "$fish_file" "chantab-inspect $command -")
  mapfile -t zsh_options < <(zsh_reply "chantab-inspect $command -")
  for option in "${options[@]}"; do
    expect_offered "bash ($command)" "$option" "${bash_options[@]}"
    expect_offered "fish ($command)" "${option%=}" "${fish_options[@]}"
    expect_offered "zsh ($command)" "${option%=}" "${zsh_options[@]}"
  done
done

# Each option of the table that takes a value, as "--option=" and with its words.
same_words() {  # SHELL WHAT WANTED-WORDS REPLY...
  local shell=$1 what=$2 wanted
  wanted=$(tr ' ' '\n' <<<"$3" | sed '/^$/d' | sort | tr '\n' ' ')
  shift 3
  local got
  got=$(printf '%s\n' "$@" | sed '/^$/d' | sort | tr '\n' ' ')
  [[ $got == "$wanted" ]] || fail "$shell: '$what' gives '$got', not '$wanted'"
}
for row in "${table[@]}"; do
  read -r command name letter kind words <<<"$row"
  [[ $kind == value ]] || continue
  mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect "$command" -)
  expect_offered "bash ($command)" "--$name=" "${reply[@]}"
  [[ -n $words ]] || continue
  mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect "$command" "--$name=")
  same_words bash "$command --$name=" "$words" "${reply[@]}"
  mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect "$command" "--$name" "")
  same_words bash "$command --$name" "$words" "${reply[@]}"
  mapfile -t reply < <(fish_reply "$fish_file" "chantab-inspect $command --$name=")
  same_words fish "$command --$name=" "$(printf -- "--$name=%s " $words)" "${reply[@]}"
  mapfile -t reply < <(fish_reply "$fish_file" "chantab-inspect $command --$name ")
  same_words fish "$command --$name" "$words" "${reply[@]}"
  mapfile -t reply < <(zsh_reply "chantab-inspect $command --$name=")
  same_words zsh "$command --$name=" "$words" "${reply[@]}"
  mapfile -t reply < <(zsh_reply "chantab-inspect $command --$name ")
  same_words zsh "$command --$name" "$words" "${reply[@]}"
done
# A file after "--output=".
mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect plot --output=pl)
[[ ${reply[*]} == plan.svg ]] || fail "bash: plot --output=pl gives '${reply[*]}'"
mapfile -t reply < <(fish_reply "$fish_file" 'chantab-inspect plot --output=pl')
[[ ${reply[*]} == --output=plan.svg ]] || fail "fish: plot --output=pl gives '${reply[*]}'"
mapfile -t reply < <(zsh_reply 'chantab-inspect plot --output=pl')
[[ ${reply[*]} == plan.svg ]] || fail "zsh: plot --output=pl gives '${reply[*]}'"

# The values of the options that take a word of a few.
mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect explain --color=al)
[[ ${reply[*]} == always ]] || fail "bash: --color=al gives '${reply[*]}'"
mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect export --format "")
[[ ${reply[*]} == "dvbv5 channel" ]] || fail "bash: --format gives '${reply[*]}'"
mapfile -t reply < <(fish_reply "$fish_file" 'chantab-inspect check --color=')
[[ ${reply[*]} == "--color=always --color=auto --color=never" ]] ||
  fail "fish: --color= gives '${reply[*]}'"
mapfile -t reply < <(zsh_reply 'chantab-inspect explain --color=')
[[ ${reply[*]} == "auto always never" ]] || fail "zsh: --color= gives '${reply[*]}'"
mapfile -t reply < <(bash_reply "$bash_file" chantab-inspect check "")
expect_offered "bash (check)" lineup.txt "${reply[@]}"
mapfile -t reply < <(fish_reply "$fish_file" 'chantab-inspect plot -o pl')
expect_offered "fish (plot -o)" plan.svg "${reply[@]}"

# chantab: a description file first, then "list", then nothing.
mapfile -t reply < <(bash_reply "$completions/bash/chantab" chantab li)
expect_offered "bash (chantab)" lineup.txt "${reply[@]}"
mapfile -t reply < <(bash_reply "$completions/bash/chantab" chantab lineup.txt "")
[[ ${reply[*]} == list ]] || fail "bash: chantab's second word gives '${reply[*]}'"
mapfile -t reply < <(fish_reply "$completions/fish/chantab.fish" 'chantab li')
expect_offered "fish (chantab)" lineup.txt "${reply[@]}"
mapfile -t reply < <(fish_reply "$completions/fish/chantab.fish" 'chantab lineup.txt ')
[[ ${reply[*]} == list ]] || fail "fish: chantab's second word gives '${reply[*]}'"
mapfile -t reply < <(zsh_reply 'chantab li')
expect_offered "zsh (chantab)" lineup.txt "${reply[@]}"
mapfile -t reply < <(zsh_reply 'chantab lineup.txt ')
[[ ${reply[*]} == list ]] || fail "zsh: chantab's second word gives '${reply[*]}'"

# zsh: both files parse, and compinit takes each for its program.
for file in "$completions"/zsh/_*; do
  zsh -n "$file" || fail "zsh cannot parse $file"
done
registered=$(HOME=$work zsh -f -c "fpath=($completions/zsh \$fpath); autoload -Uz compinit;
  compinit -D -u; print -r -- \$_comps[chantab] \$_comps[chantab-inspect]")
[[ $registered == "_chantab _chantab-inspect" ]] ||
  fail "zsh's compinit registered '$registered' for chantab and chantab-inspect"

if ((failures > 0)); then
  echo "$failures completion checks failed" >&2
  exit 1
fi
echo "completions: every command and option of --help, and every option's value of the table, offered by bash, fish and zsh"
