#!/usr/bin/env bash
# Every link and picture of the project's Markdown documents leads somewhere:
# to a file or folder of the source tree and, where it names a heading
# (#anchor), to a heading of that document. Anchors are made from headings
# as the forges make them: lower case, ASCII punctuation but "-" and "_"
# dropped, blanks as "-", a repeated heading's anchor followed by -1, -2, ...
# Usage: links_test.sh SOURCE_DIR
set -euo pipefail
cd "$1"
export LC_ALL=C

# The anchors of the headings of Markdown file $1, one a line.
anchors() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced || !/^#+ / { next }
    {
      slug = $0
      sub(/^#+ +/, "", slug)
      sub(/ +#+ *$/, "", slug)
      slug = tolower(slug)
      gsub(/[!-,.\/:-@[-^`{-~]/, "", slug)
      gsub(/ /, "-", slug)
      print (slug in seen) ? slug "-" seen[slug] : slug
      seen[slug]++
    }' "$1"
}

# The targets of the links and pictures of Markdown file $1 outside code,
# one a line.
targets() {
  awk '
    /^```/ { fenced = !fenced; next }
    fenced { next }
    {
      line = $0
      gsub(/`[^`]*`/, "", line)
      while (match(line, /\]\([^) ]+\)/)) {
        print substr(line, RSTART + 2, RLENGTH - 3)
        line = substr(line, RSTART + RLENGTH)
      }
    }' "$1"
}

failures=0
links=0
while IFS= read -r -d '' document; do
  document=${document#./}
  while IFS= read -r target; do
    [[ $target =~ ^[a-z]+: ]] && continue
    links=$((links + 1))
    path=${target%%#*}
    anchor=
    [[ $target == *"#"* ]] && anchor=${target#*#}
    if [[ -z $path ]]; then
      file=$document
    else
      file=$(dirname "$document")/$path
    fi
    if [[ ! -e $file ]]; then
      echo "FAIL: $document links $target: there is no $file" >&2
      failures=$((failures + 1))
    elif [[ -n $anchor ]] && ! anchors "$file" | grep -qxF -- "$anchor"; then
      echo "FAIL: $document links $target: $file has no heading #$anchor" >&2
      failures=$((failures + 1))
    fi
  done < <(targets "$document")
done < <(find . \( -path ./build -o -path ./node_modules -o -path ./.git \) -prune -o \
  -name '*.md' -print0)

((links > 0)) || { echo "FAIL: no links found" >&2; exit 1; }
((failures == 0)) || exit 1
echo "docs: all $links links and pictures lead somewhere"
