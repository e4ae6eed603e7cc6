#!/usr/bin/env bash
# Every picture the READMEs of a package (a .deb or the Windows .zip) show
# is a file the package holds too. (Links to the sources, such as
# bench/README.md, lead to the source tree and are not asked for.)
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
  readmes=0 pictures=0
  while IFS= read -r -d '' readme; do
    readmes=$((readmes + 1))
    # The targets of ![text](target).
    while IFS= read -r target; do
      pictures=$((pictures + 1))
      [[ $target =~ ^[a-z]+: ]] && continue
      if [[ ! -e $(dirname "$readme")/$target ]]; then
        echo "FAIL: ${readme#"$root"/} links $target, which $(basename "$package") does not hold" >&2
        failures=$((failures + 1))
      fi
    done < <(grep -oE '!\[[^]]*\]\([^) ]+\)' "$readme" | sed -E 's/^.*\]\((.*)\)$/\1/')
  done < <(find "$root" -name 'README*.md' -print0)
  ((readmes > 0 && pictures > 0)) ||
    { echo "FAIL: $(basename "$package"): $readmes READMEs, $pictures pictures" >&2; failures=$((failures + 1)); }
  rm -rf "$root"
  trap - EXIT
done
((failures == 0)) || exit 1
echo "links: every picture of the READMEs is in the package ($*)"
