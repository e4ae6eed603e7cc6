-- editors/vim under headless Neovim, run by run_neovim.sh in a folder with
-- the example (lineup.txt), hill.chantab, notes.txt, big.chantab (5,000
-- lines, each of which format changes) and big.formatted (what format makes
-- of it); exits 0 or 1.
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
      -- K37: the channel of the setup's plan.
      expect(lens_on(27) == '#0020* 602000 kHz* K37 7000 kS/s 64-QAM*',
        'code lens of line 28: ' .. vim.inspect(lens_on(27)))
    end
  end

  vim.cmd('edit hill.chantab')
  expect(vim.bo.filetype == 'chantab', 'hill.chantab: file type ' .. vim.bo.filetype)
  expect_groups('hill.chantab', { { 2, 15, 'chantabNumber' }, { 3, 3, 'chantabOutside' } })

  -- The plan of the setup, then of a second call: the hover on 474000 names
  -- the channel of each.
  local function plan_said()
    local replies = vim.lsp.buf_request_sync(0, 'textDocument/hover', {
      textDocument = vim.lsp.util.make_text_document_params(),
      position = { line = 1, character = 1 },
    }, 60000) or {}
    for _, reply in pairs(replies) do
      local value = reply.result and reply.result.contents.value or ''
      return value:match('Channel %S+ of plan %a+') or value
    end
  end
  local hill_attached = vim.wait(60000, function()
    return ended() or next(vim.lsp.buf_get_clients(0)) ~= nil
  end, 50) and not ended()
  if expect(hill_attached, 'hill.chantab: no language server attached') then
    local said = plan_said()
    expect(said == 'Channel K21 of plan eu', 'hover with setup({ plan = \'eu\' }): ' .. vim.inspect(said))
    require('chantab').setup({ plan = 'de' })
    said = plan_said()
    expect(said == 'Channel K21 of plan de', 'hover after setup({ plan = \'de\' }): ' .. vim.inspect(said))
  end

  -- Formatting 5,000 lines through the package, timed: the edits applied
  -- while the server is attached, each sent back to it as a change.
  vim.cmd('edit big.chantab')
  local big_attached = vim.wait(60000, function()
    return ended() or next(vim.lsp.buf_get_clients(0)) ~= nil
  end, 50) and not ended()
  if expect(big_attached, 'big.chantab: no language server attached') then
    local started = vim.loop.hrtime()
    if vim.lsp.buf.format then
      vim.lsp.buf.format({ timeout_ms = 100000 })
    else
      vim.lsp.buf.formatting_sync(nil, 100000)
    end
    local seconds = (vim.loop.hrtime() - started) / 1e9
    io.stderr:write(string.format('formatting 5,000 lines took %.2f s\n', seconds))
    expect(seconds < 15, string.format('formatting 5,000 lines took %.1f s, more than 15 s', seconds))
    local got = vim.api.nvim_buf_get_lines(0, 0, -1, false)
    local formatted = vim.fn.readfile('big.formatted')
    local differs
    for k = 1, math.max(#got, #formatted) do
      if got[k] ~= formatted[k] then
        differs = k
        break
      end
    end
    expect(differs == nil, string.format('big.chantab formatted: line %s is %s, format gives %s',
      tostring(differs), vim.inspect(got[differs or 1]), vim.inspect(formatted[differs or 1])))
  end
  vim.cmd('edit notes.txt')
  expect(vim.bo.filetype ~= 'chantab', 'notes.txt is no description, yet has file type chantab')

  for _, client in pairs(vim.lsp.get_active_clients()) do
    client.stop()
  end
  expect(vim.wait(60000, ended, 50), 'the server did not end')
end)
