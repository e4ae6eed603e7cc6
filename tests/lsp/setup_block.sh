#!/usr/bin/env bash
# Prints the code block that follows the line "<!-- lsp-setup: NAME ... -->"
# in a Markdown file, so the editor tests run the setup that docs/editors.md
# gives. Fails unless exactly one such block is there.
# Usage: setup_block.sh MARKDOWN NAME
set -euo pipefail
awk -v name="$2" -v mark="<!-- lsp-setup: $2 " '
  state == 0 && index($0, mark) == 1 { marks++; state = 1; next }
  state == 1 && /^```/ { state = 2; next }
  state == 1 { fault = "the mark is not followed by a code block"; exit }
  state == 2 && /^```$/ { blocks++; state = 0; next }
  state == 2 { print }
  END {
    if (fault == "" && state == 2) fault = "the code block is not closed"
    if (fault == "" && (marks != 1 || blocks != 1)) fault = marks + 0 " marked blocks, expected one"
    if (fault != "") { print FILENAME ", lsp-setup " name ": " fault > "/dev/stderr"; exit 1 }
  }' "$1"
