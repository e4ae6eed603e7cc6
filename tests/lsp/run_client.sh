#!/usr/bin/env bash
# The language server under a real client: node's test runner over
# client.test.mjs (or the test file named third), with the client library
# that `npm ci` installs.
# Usage: run_client.sh CHANTAB_INSPECT SOURCE_DIR [TEST_FILE]
set -euo pipefail
source_dir=$2

source "$(dirname "$0")/../lib/skip.sh"
command -v node >/dev/null || skip "node is not installed"
[[ -d $source_dir/node_modules/vscode-languageserver-protocol ]] ||
  skip "no node_modules: run npm ci in $source_dir"

CHANTAB_INSPECT=$1 exec node --test "$source_dir/tests/lsp/${3:-client.test.mjs}"
