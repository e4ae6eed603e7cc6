#!/usr/bin/env bash
# The VS Code extension's TextMate grammar under vscode-tmgrammar-test
# (`npm ci` installs it): the scopes asserted in test/grammar, and the
# snapshots of test/snap, which fail on any change of scope.
# Usage: run_grammar.sh SOURCE_DIR
set -euo pipefail
source "$(dirname "$0")/../lib/skip.sh"
source_dir=$(realpath "$1")
bin=$source_dir/node_modules/.bin
if ! command -v node >/dev/null || [[ ! -x $bin/vscode-tmgrammar-test ]]; then
  skip "no node or node_modules: run npm ci in $source_dir"
fi
cd "$source_dir/editors/vscode"
"$bin/vscode-tmgrammar-test" -g syntaxes/chantab.tmLanguage.json 'test/grammar/*.test.chantab'
"$bin/vscode-tmgrammar-snap" --config package.json 'test/snap/*.chantab'
