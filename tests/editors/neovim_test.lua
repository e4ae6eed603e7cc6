-- editors/vim under headless Neovim, run by run_neovim.sh in a folder with
-- the example (lineup.txt), hill.chantab and notes.txt; exits 0 or 1.
local check = dofile(debug.getinfo(1, 'S').source:sub(2):match('(.*)/') .. '/../lib/neovim.lua')
local expect, ended = check.expect, check.ended

-- The syntax group at a line and column (both from 1).
local function group_at(line, column)
  return vim.fn.synIDattr(vim.fn.synID(line, column, 1), 'name')
end

local function expect_groups(name, places)
  for _, place in ipairs(places) do
    local got = group_at(place[1], place[2])
    expect(got == place[3], string.format('%s %d:%d: syntax group %q, expected %q',
      name, place[1], place[2], got, place[3]))
  end
end

check.run(function()
  local example = vim.api.nvim_get_current_buf()
  expect(vim.bo.filetype == 'chantab', 'lineup.txt: file type ' .. vim.bo.filetype)
  expect(vim.bo.commentstring == '; %s', 'commentstring ' .. vim.bo.commentstring)
  -- Lines and columns of examples/lineup.txt.
  expect_groups('lineup.txt', {
    { 1, 1, 'chantabComment' },
    { 6, 1, 'chantabKey' }, { 6, 6, 'chantabEquals' }, { 6, 8, 'chantabName' },
    { 6, 25, 'chantabComment' },
    { 9, 1, 'chantabNumber' }, { 9, 7, 'chantabSeparator' }, { 9, 9, 'chantabNumber' },
    { 13, 1, 'chantabHex' }, { 16, 1, 'chantabHex' }, { 25, 9, 'chantabHex' },
    { 28, 3, 'chantabNumber' }, { 28, 12, 'chantabNumber' },
  })

  -- The server: attached by the setup, the record of each line as a code
  -- lens where there are no inlay hints.
  local attached = vim.wait(60000, function()
    return ended() or next(vim.lsp.buf_get_clients(example)) ~= nil
  end, 50) and not ended()
  if expect(attached, 'no language server attached within a minute') then
    if not (vim.lsp.inlay_hint and vim.lsp.inlay_hint.enable) then
      local function lens_on(line)
        for _, lens in ipairs(vim.lsp.codelens.get(example)) do
          if lens.range.start.line == line and lens.command then
            return lens.command.title
          end
        end
      end
      vim.wait(60000, function() return ended() or lens_on(8) ~= nil end, 50)
      expect(lens_on(8) == '#0000 113000 kHz* 6900 kS/s* 64-QAM*',
        'code lens of line 9: ' .. vim.inspect(lens_on(8)))
      expect(lens_on(27) == '#0020* 602000 kHz* 7000 kS/s 64-QAM*',
        'code lens of line 28: ' .. vim.inspect(lens_on(27)))
    end
  end

  vim.cmd('edit hill.chantab')
  expect(vim.bo.filetype == 'chantab', 'hill.chantab: file type ' .. vim.bo.filetype)
  expect_groups('hill.chantab', { { 2, 15, 'chantabNumber' }, { 3, 3, 'chantabOutside' } })
  vim.cmd('edit notes.txt')
  expect(vim.bo.filetype ~= 'chantab', 'notes.txt is no description, yet has file type chantab')

  for _, client in pairs(vim.lsp.get_active_clients()) do
    client.stop()
  end
  expect(vim.wait(60000, ended, 50), 'the server did not end')
end)
