#!/usr/bin/env bash
# Makes docs/editor.png, docs/editors.md's picture of chantab-inspect lsp in an
# editor: Neovim's built-in client, headless in a tmux window, showing the
# diagnostics and inlay hints of a description with a warning and an error.
# The screen is captured with its colours, drawn as SVG and converted to PNG.
# Not run by CI.
#   docs/make_editor_picture.sh [CHANTAB_INSPECT]   (default build/release/chantab-inspect)
# Needs nvim (0.7 or later), tmux, node and rsvg-convert (librsvg2-bin).
set -euo pipefail
cd "$(dirname "$0")/.."
source docs/neovim_picture.sh
inspect=$(realpath "${1:-build/release/chantab-inspect}")
columns=144
rows=15

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cat >"$work/lineup.txt" <<'EOF'
; Riverside Cable, the winter line-up
NAME = Riverside Cable

113000, 6900, 64    ; S2 news
121000              ; S3 sports
$4F1A0              ; S23, in hexadecimal
0x6BE90, 256        ; films
458000, 6875        ; documentaries
474000, 100, 6900   ; programme guide
482000, 65          ; radio bouquet
490000, 128
498000, 6900 7000   ; a comma short
602000, 64, 20      ; community channel
EOF

# The client as a user would set it up, plus what Neovim 0.7 lacks: inlay
# hints, drawn at the end of their lines.
cat >"$work/init.lua" <<'EOF'
vim.o.termguicolors = true
vim.o.background = 'dark'
vim.o.number = true
vim.o.signcolumn = 'yes'
vim.o.laststatus = 2
vim.o.ruler = false
vim.cmd([[highlight ChantabHint guifg=#7f8c98 gui=italic]])
vim.cmd([[highlight SignColumn guibg=NONE]])
local hints = vim.api.nvim_create_namespace('chantab-hints')

-- The hints of the whole buffer, once its diagnostics have come.
local function draw_hints(client, buffer)
  client.request('textDocument/inlayHint', {
    textDocument = vim.lsp.util.make_text_document_params(buffer),
    range = { start = { line = 0, character = 0 },
              ['end'] = { line = vim.api.nvim_buf_line_count(buffer), character = 0 } },
  }, function(_, result)
    vim.api.nvim_buf_clear_namespace(buffer, hints, 0, -1)
    for _, hint in ipairs(result or {}) do
      local label = hint.label
      if type(label) == 'table' then
        label = table.concat(vim.tbl_map(function(part) return part.value end, label))
      end
      vim.api.nvim_buf_set_extmark(buffer, hints, hint.position.line, 0, {
        virt_text = { { label, 'ChantabHint' } }, virt_text_pos = 'eol', priority = 5 })
    end
  end, buffer)
end

vim.api.nvim_create_autocmd('BufReadPost', {
  pattern = '*.txt',
  callback = function(event)
    vim.fn.matchadd('Comment', ';.*')
    vim.fn.matchadd('Statement', [[^\s*NAME\>]])
    local id = vim.lsp.start_client({
      name = 'chantab-inspect',
      cmd = { os.getenv('CHANTAB_INSPECT'), 'lsp' },
      root_dir = vim.fn.getcwd(),
    })
    vim.lsp.buf_attach_client(event.buf, id)
    vim.defer_fn(function() draw_hints(vim.lsp.get_client_by_id(id), event.buf) end, 1000)
  end,
})
EOF

neovim_picture "$work" "$columns" "$rows" 0.5 docs/editor.png "CHANTAB_INSPECT=$inspect"
