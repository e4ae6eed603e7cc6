-- chantab-inspect lsp under Neovim's built-in client, started by the user's
-- setup (init.lua) for the description on the command line: its diagnostics
-- arrive, an edit fixes one of them, a second description gets the same
-- server, a file outside the pattern gets none, and the server ends cleanly.
-- Run headless by run_neovim.sh in the descriptions' folder, which checks
-- the server's exit status; exits 0 or 1.
local check = dofile(debug.getinfo(1, 'S').source:sub(2):match('(.*)/') .. '/../lib/neovim.lua')
local expect, ended = check.expect, check.ended

local function diagnostics_of(buffer)
  local list = vim.diagnostic.get(buffer)
  table.sort(list, function(a, b) return a.lnum < b.lnum end)
  return list
end

-- The client serving a buffer, once it has initialised (0.7's
-- buf_get_clients lists only those).
local function client_of(buffer)
  local _, client = next(vim.lsp.buf_get_clients(buffer))
  return client
end

-- A wait gives up when the server has ended.
local function wait_for(condition)
  return vim.wait(60000, function() return ended() or condition() end, 50) and not ended()
end

local function attached(buffer)
  local name = vim.api.nvim_buf_get_name(buffer)
  return expect(vim.bo[buffer].filetype == 'chantab',
      string.format('%s: file type %q, expected chantab', name, vim.bo[buffer].filetype))
    and expect(wait_for(function() return client_of(buffer) ~= nil end),
      name .. ': no language server attached within a minute')
end

-- The client serving the first description.
local client_id

local function check_first(buffer)
  client_id = client_of(buffer).id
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
end

local function check_second(buffer)
  expect(client_of(buffer).id == client_id, 'the second description got a server of its own')
  expect(wait_for(function() return #vim.diagnostic.get(buffer) == 1 end),
    'one diagnostic on the second description, got ' .. vim.inspect(vim.diagnostic.get(buffer)))
  local got = vim.diagnostic.get(buffer)[1]
  expect(got and got.lnum == 1 and got.col == 14
      and got.message == '65 sets the record index, not a constellation size (64?)',
    'the second description\'s warning: ' .. vim.inspect(got))
end

check.run(function()
  local first = vim.api.nvim_get_current_buf()
  if not attached(first) then
    return
  end
  check_first(first)

  vim.cmd('edit lineup-second.txt')
  local second = vim.api.nvim_get_current_buf()
  if attached(second) then
    check_second(second)
  end

  vim.cmd('edit notes.txt')
  local notes = vim.api.nvim_get_current_buf()
  expect(vim.bo[notes].filetype ~= 'chantab' and vim.tbl_isempty(vim.lsp.buf_get_clients(notes)),
    'notes.txt is no description, yet has file type ' .. vim.bo[notes].filetype)

  if client_id and not ended() then
    vim.lsp.stop_client(client_id) -- shutdown, then exit
    expect(vim.wait(60000, ended, 50), 'the server did not end')
  end
end)
