#!/usr/bin/env bash
# The sources' layers, read from their own includes: each folder of src/ may
# include only the folders its row names (tests aside), so that no arrow runs
# back up and the page's module never reaches the server. The server uses
# only the commands' frame, not a command.
# Usage: layers_test.sh SOURCE_DIR
set -euo pipefail
src="$1/src"

declare -A allowed=(
  [report]=""
  [platform]=""
  [table]=""
  [unicode]=""
  [listing]="table"
  [description]="table"
  [driver]="description listing platform report table"
  [testing]="driver platform"
  [analysis]="description driver listing table unicode"
  [inspect]="analysis description driver platform table"
  [lsp]="analysis description inspect listing platform table unicode"
  [programs]="inspect lsp platform"
  [web]="analysis description driver inspect platform table"
)
frame="inspect/command.h inspect/files.h inspect/dispatch.h"

failed=0
for dir in "$src"/*/; do
  folder=$(basename "$dir")
  [[ -v allowed[$folder] ]] || { echo "src/$folder has no row in layers_test.sh"; failed=1; continue; }
  while IFS= read -r line; do
    file=${line%%:*}
    included=$(sed -E 's/.*#include "([^"]+)".*/\1/' <<<"$line")
    target=${included%%/*}
    [[ $target == "$folder" ]] && continue
    if [[ " ${allowed[$folder]} " != *" $target "* ]]; then
      echo "${file#"$1"/} includes $included: src/$folder may not include src/$target"
      failed=1
    elif [[ $folder == lsp && $target == inspect && " $frame " != *" $included "* ]]; then
      echo "${file#"$1"/} includes $included: the server takes only the commands' frame"
      failed=1
    fi
  done < <(grep -H '^#include "' "$dir"*.cc "$dir"*.h 2>/dev/null | grep -v '_test\.cc:' || true)
done
((failed == 0)) && echo "layers: every include of src/ follows the layers"
exit "$failed"
