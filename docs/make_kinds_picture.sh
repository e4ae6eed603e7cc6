#!/usr/bin/env bash
# Makes docs/editor-kinds.png, the picture of a description coloured by what
# each number is: Neovim 0.7, headless in a tmux window, with editors/vim and
# its Lua setup, the server's semantic tokens drawn as highlights by a few
# lines of Lua (Neovim 0.9 and later draw them itself; 0.7 has no client for
# them), and the record of each line as the setup's code lens. The screen is
# captured with its colours, drawn as SVG and converted to PNG. Not run by CI.
#   docs/make_kinds_picture.sh [CHANTAB_INSPECT]   (default build/release/chantab-inspect)
# Needs nvim, tmux, node and rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
source docs/neovim_picture.sh
inspect=$(realpath "${1:-build/release/chantab-inspect}")
source_dir=$PWD
columns=118
rows=17

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/lineup.txt" <<'EOF2'
; Riverside Cable, the winter line-up
NAME = Riverside Cable

113000, 6900, 64    ; S2 news
121000              ; S3 sports
$4F1A0              ; S23, in hexadecimal
0x6BE90, 256        ; films
458000, 6875        ; documentaries
474000, 100, 6900   ; programme guide
482000, 16          ; radio bouquet
498000, 6900 7000   ; a comma short
602000, 64, 20      ; community channel
EOF2

cat >"$work/init.lua" <<EOF2
vim.o.termguicolors = true
vim.o.background = 'dark'
vim.o.number = true
vim.o.laststatus = 2
vim.o.ruler = false
vim.opt.runtimepath:prepend('$source_dir/editors/vim')
vim.cmd('syntax on')
vim.cmd('filetype plugin on')
-- One colour per kind of number, and the lens in grey.
for group, colour in pairs({
  chantabFrequency = '#4fc1ff', chantabSymbolRate = '#dcdcaa', chantabConstellation = '#c586c0',
  chantabRecordIndex = '#b5cea8', chantabKey = '#569cd6', chantabName = '#ce9178',
  chantabComment = '#6a9955', chantabIgnored = '#808080', LspCodeLens = '#7f8c98',
}) do
  vim.api.nvim_set_hl(0, group, { fg = colour })
end
vim.api.nvim_set_hl(0, 'chantabInvalid', { fg = '#f44747', underline = true })
require('chantab').setup({ cmd = { '$inspect', 'lsp' } })

-- What Neovim 0.9 does itself: the semantic tokens as highlights.
local groups = { 'chantabFrequency', 'chantabSymbolRate', 'chantabConstellation',
  'chantabRecordIndex', 'chantabKey', 'chantabName', 'chantabComment', 'chantabIgnored',
  'chantabInvalid' }
local tokens = vim.api.nvim_create_namespace('chantab-tokens')
local function draw_tokens(client, buffer)
  local legend = client.server_capabilities.semanticTokensProvider.legend
  client.request('textDocument/semanticTokens/full',
    { textDocument = vim.lsp.util.make_text_document_params(buffer) }, function(_, result)
      local line, start = 0, 0
      for i = 1, #result.data, 5 do
        local d = result.data
        line = line + d[i]
        start = d[i] == 0 and start + d[i + 1] or d[i + 1]
        local group = groups[d[i + 3] + 1]
        assert(legend.tokenTypes[d[i + 3] + 1])
        vim.api.nvim_buf_add_highlight(buffer, tokens, group, line, start, start + d[i + 2])
      end
    end, buffer)
end
vim.api.nvim_create_autocmd('FileType', { pattern = 'chantab', callback = function(args)
  vim.defer_fn(function()
    local _, client = next(vim.lsp.buf_get_clients(args.buf))
    draw_tokens(client, args.buf)
  end, 1000)
end })
EOF2

neovim_picture "$work" "$columns" "$rows" 2 docs/editor-kinds.png
