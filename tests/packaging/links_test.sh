#!/usr/bin/env bash
# Every picture the Markdown documents of a package (a .deb or the Windows
# .zip) show, and every document of docs/ (or the README beside it) that they
# link to, is a file the package holds too. (Links to the other sources, such
# as bench/README.md, lead to the source tree and are not asked for.)
# Usage: links_test.sh PACKAGE...
set -euo pipefail
failures=0
for package in "$@"; do
  file=$(realpath -- "$package")
  root=$(mktemp -d)
  trap 'rm -rf "$root"' EXIT
  case $package in
    *.deb) dpkg-deb -x "$file" "$root" ;;
    *.zip) (cd "$root" && cmake -E tar xf "$file") ;;
    *) echo "not a package: $package" >&2; exit 2 ;;
  esac
  # The folder of the README that the documents' folder docs/ stands beside.
  top=
  while IFS= read -r readme; do
    if [[ -z $top && -d $(dirname "$readme")/docs ]]; then
      top=$(dirname "$readme")
    fi
  done < <(find "$root" -name README.md -print)
  documents=0 pictures=0 links=0
  if [[ -z $top ]]; then
    echo "FAIL: $(basename "$package") holds no README.md with docs/ beside it" >&2
    failures=$((failures + 1))
  fi
  while IFS= read -r -d '' document; do
    documents=$((documents + 1))
    # The targets of ![text](target).
    while IFS= read -r target; do
      pictures=$((pictures + 1))
      [[ $target =~ ^[a-z]+: ]] && continue
      if [[ ! -e $(dirname "$document")/$target ]]; then
        echo "FAIL: ${document#"$root"/} shows $target, which $(basename "$package") does not hold" >&2
        failures=$((failures + 1))
      fi
    done < <(grep -oE '!\[[^]]*\]\([^) ]+\)' "$document" | sed -E 's/^.*\]\((.*)\)$/\1/')
    # The Markdown files that [text](target) leads to, without their #anchors.
    while IFS= read -r target; do
      [[ -n $top && ! $target =~ ^[a-z]+: ]] || continue
      path=$(realpath -m -- "$(dirname "$document")/$target")
      [[ $path == "$top/README.md" || $path == "$top"/docs/*.md ]] || continue
      links=$((links + 1))
      if [[ ! -e $path ]]; then
        echo "FAIL: ${document#"$root"/} links $target, which $(basename "$package") does not hold" >&2
        failures=$((failures + 1))
      fi
    done < <(grep -oE '(^|[^!])\[[^]]*\]\([^) #]+\.md(#[^) ]*)?\)' "$document" |
      sed -E 's/^.*\]\(([^)#]*).*\)$/\1/')
  done < <(find "$root" -name '*.md' -print0)
  ((documents > 0 && pictures > 0 && links > 0)) ||
    { echo "FAIL: $(basename "$package"): $documents documents, $pictures pictures, $links links to documents" >&2
      failures=$((failures + 1)); }
  rm -rf "$root"
  trap - EXIT
done
((failures == 0)) || exit 1
echo "links: every picture and linked document of the documents is in the package ($*)"
