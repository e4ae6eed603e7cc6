-- chantab-inspect lsp under Neovim's built-in client: a broken description
-- is opened, its diagnostics arrive, an edit fixes one of them, and the
-- server ends cleanly. Run headless by run_neovim.sh, with CHANTAB_INSPECT
-- naming the program and DESCRIPTION the file to open; exits 0 or 1.
local problems = {}
local function expect(condition, text)
  if not condition then
    table.insert(problems, text)
  end
  return condition
end

local function diagnostics_of(buffer)
  local list = vim.diagnostic.get(buffer)
  table.sort(list, function(a, b) return a.lnum < b.lnum end)
  return list
end

-- Set when the server ends; a wait gives up then.
local exit_code

local function wait_for(condition)
  return vim.wait(60000, function() return exit_code ~= nil or condition() end, 50)
    and exit_code == nil
end

local function check(buffer, id)
  expect(wait_for(function() return #vim.diagnostic.get(buffer) == 2 end),
    'two diagnostics within a minute, got ' .. vim.inspect(vim.diagnostic.get(buffer)))
  -- Lines and columns are 0-based bytes here: Neovim converts the server's
  -- UTF-16 columns back, so the end of a token holding a 4-byte character
  -- shows whether the server counted right.
  local expected = {
    { lnum = 2, col = 8, end_col = 16, severity = vim.diagnostic.severity.ERROR,
      message = '"\u{1F4FA}6900" is not an integer (conversion error)' },
    { lnum = 3, col = 8, end_col = 10, severity = vim.diagnostic.severity.WARN,
      message = '65 sets the record index, not a constellation size (64?)' },
  }
  local got = diagnostics_of(buffer)
  for i, want in ipairs(expected) do
    for key, value in pairs(want) do
      expect(got[i] and got[i][key] == value, string.format('diagnostic %d: %s is %s, expected %s',
        i, key, vim.inspect(got[i] and got[i][key]), vim.inspect(value)))
    end
  end

  -- An edit as typed: the broken token goes, the warning stays.
  vim.api.nvim_buf_set_lines(buffer, 2, 3, true, { '121000, 6900' })
  expect(wait_for(function() return #vim.diagnostic.get(buffer) == 1 end),
    'one diagnostic after the edit, got ' .. vim.inspect(vim.diagnostic.get(buffer)))
  got = diagnostics_of(buffer)
  expect(got[1] and got[1].lnum == 3 and got[1].message == expected[2].message,
    'the warning after the edit: ' .. vim.inspect(got))

  if exit_code == nil then
    vim.lsp.stop_client(id)  -- shutdown, then exit
    expect(vim.wait(60000, function() return exit_code ~= nil end, 50), 'the server did not end')
  end
  expect(exit_code == 0, 'server exit status ' .. tostring(exit_code))
end

local ok, failure = pcall(function()
  vim.cmd('edit ' .. vim.fn.fnameescape(os.getenv('DESCRIPTION')))
  local buffer = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = 'chantab-inspect',
    cmd = { os.getenv('CHANTAB_INSPECT'), 'lsp' },
    root_dir = vim.fn.fnamemodify(os.getenv('DESCRIPTION'), ':h'),
    on_exit = function(code) exit_code = code end,
  })
  if expect(id, 'the client did not start') then
    vim.lsp.buf_attach_client(buffer, id)
    check(buffer, id)
  end
end)
if not ok then
  table.insert(problems, tostring(failure))
end
for _, text in ipairs(problems) do
  io.stderr:write(text .. '\n')
end
vim.cmd(#problems == 0 and 'qall!' or 'cquit 1')
