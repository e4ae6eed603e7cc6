-- chantab-inspect's language server for chantab descriptions, on Neovim 0.7
-- and later: require('chantab').setup() in init.lua. The file type comes
-- from ftdetect/chantab.vim. On 0.7 and 0.8, which show no inlay hints, the
-- record each line writes is shown as a code lens; from 0.10 as inlay
-- hints. From 0.9 the semantic tokens colour each number by what it sets.
local M = {}

local token_groups = {
  frequency = 'chantabFrequency',
  symbolRate = 'chantabSymbolRate',
  constellation = 'chantabConstellation',
  recordIndex = 'chantabRecordIndex',
  keyword = 'chantabKey',
  string = 'chantabName',
  comment = 'chantabComment',
  ignored = 'chantabIgnored',
  invalid = 'chantabInvalid',
}

local client_id -- the one server of Neovim 0.7, which has no vim.lsp.start

local function show_records(buffer)
  if vim.lsp.inlay_hint and vim.lsp.inlay_hint.enable then
    -- 0.10 takes (enable, filter); 0.9's nightly form took (buffer, enable).
    if not pcall(vim.lsp.inlay_hint.enable, true, { bufnr = buffer }) then
      pcall(vim.lsp.inlay_hint.enable, buffer, true)
    end
    return
  end
  local group = vim.api.nvim_create_augroup('chantab_lens_' .. buffer, { clear = true })
  vim.api.nvim_create_autocmd({ 'BufEnter', 'InsertLeave', 'TextChanged' }, {
    group = group,
    buffer = buffer,
    callback = function() vim.lsp.codelens.refresh() end,
  })
  vim.lsp.codelens.refresh()
end

-- The server's settings: the channel plan, '' for none.
local function settings(opts)
  return { plan = opts.plan or '' }
end

-- Starts the server for `buffer` (the current one by default), or attaches
-- it to the server already running.
function M.start(buffer, opts)
  buffer = (buffer == nil or buffer == 0) and vim.api.nvim_get_current_buf() or buffer
  opts = opts or M.options or {}
  local config = {
    name = 'chantab',
    cmd = opts.cmd or { 'chantab-inspect', 'lsp' },
    root_dir = vim.fn.getcwd(),
    init_options = settings(opts),
    on_attach = function(_, attached) show_records(attached) end,
  }
  if vim.lsp.start then
    vim.lsp.start(config, { bufnr = buffer })
  else
    if not (client_id and vim.lsp.get_client_by_id(client_id)) then
      client_id = vim.lsp.start_client(config)
    end
    vim.lsp.buf_attach_client(buffer, client_id)
  end
end

-- opts.cmd: the server's command line ({ 'chantab-inspect', 'lsp' });
-- opts.plan: the channel plan frequencies are checked against ('eu'), for
-- descriptions that name none. Called again, it gives a running server the
-- new plan.
function M.setup(opts)
  M.options = opts or {}
  for _, client in pairs(vim.lsp.get_active_clients()) do
    if client.name == 'chantab' then
      client.notify('workspace/didChangeConfiguration', { settings = { chantab = settings(M.options) } })
    end
  end
  -- Semantic tokens came with 0.9, and with them groups named by "@".
  if vim.fn.has('nvim-0.9') == 1 then
    for token, group in pairs(token_groups) do
      vim.api.nvim_set_hl(0, '@lsp.type.' .. token .. '.chantab', { link = group, default = true })
    end
  end
  local group = vim.api.nvim_create_augroup('chantab', { clear = true })
  vim.api.nvim_create_autocmd('FileType', {
    group = group,
    pattern = 'chantab',
    callback = function(args) M.start(args.buf) end,
  })
  -- Descriptions opened before the setup ran.
  for _, buffer in ipairs(vim.api.nvim_list_bufs()) do
    if vim.api.nvim_buf_is_loaded(buffer) and vim.bo[buffer].filetype == 'chantab' then
      M.start(buffer)
    end
  end
end

return M
