-- Shared by the headless Neovim tests (loaded with dofile): their checks,
-- the server's end as the runner's stand-in for chantab-inspect reports it
-- (its status written to SERVER_STATUS), and the exit with the verdict.
local M = {}
local problems = {}

-- Notes a problem unless `condition` holds; gives `condition` back.
function M.expect(condition, text)
  if not condition then
    table.insert(problems, text)
  end
  return condition
end

function M.ended()
  return vim.loop.fs_stat(os.getenv('SERVER_STATUS')) ~= nil
end

-- Runs `test`, writes each problem (an error raised included) to standard
-- error and leaves Neovim: status 0 without a problem, else 1.
function M.run(test)
  local ok, failure = pcall(test)
  if not ok then
    table.insert(problems, tostring(failure))
  end
  for _, text in ipairs(problems) do
    io.stderr:write(text .. '\n')
  end
  vim.cmd(#problems == 0 and 'qall!' or 'cquit 1')
end

return M
