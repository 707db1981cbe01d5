-- Neovim as a real editor of `plchook-lint server`: it opens a source in the host's code page,
-- shows the findings at their columns, applies the suppression fix and sees the finding go.
-- Exits 0 when all holds, else 1 with one line saying what did not.
local lint, file = os.getenv('PLCHOOK_LINT'), os.getenv('PLCHOOK_SOURCE')

local function fail(why)
  io.stderr:write('neovim: ' .. why .. '\n')
  vim.cmd('cquit 1')
end

local function run()
  vim.cmd('edit ' .. vim.fn.fnameescape(file))
  local client = vim.lsp.start_client({
    name = 'plchook-lint',
    cmd = { lint, 'server' },
    root_dir = vim.fn.fnamemodify(file, ':h'),
  })
  if not client then return fail('the server did not start') end
  vim.lsp.buf_attach_client(0, client)
  local function findings()
    return vim.diagnostic.get(0, { severity = vim.diagnostic.severity.ERROR })
  end
  if not vim.wait(20000, function() return #findings() > 0 end, 20) then
    return fail('no diagnostics')
  end
  local d = findings()[1]
  local line = vim.api.nvim_buf_get_lines(0, d.lnum, d.lnum + 1, false)[1]
  -- Columns are bytes of the buffer's line: the brace after the non-ASCII name.
  if line:sub(d.col + 1, d.col + 1) ~= '{' then
    return fail('the finding is at column ' .. d.col .. ' of "' .. line .. '", not at its brace')
  end
  local code = d.code or (d.user_data and d.user_data.lsp and d.user_data.lsp.code)
  if code ~= 'init-value-outside-range' or d.source ~= 'plchook-lint' then
    return fail('a finding of ' .. tostring(code) .. ' from ' .. tostring(d.source))
  end
  local params = vim.lsp.util.make_range_params()
  params.context = { diagnostics = vim.lsp.diagnostic.get_line_diagnostics(0, d.lnum) }
  local answers = vim.lsp.buf_request_sync(0, 'textDocument/codeAction', params, 10000)
  local action = answers and answers[client] and answers[client].result and answers[client].result[1]
  if not action then return fail('no code action') end
  vim.lsp.util.apply_workspace_edit(action.edit, 'utf-16')
  if not vim.wait(20000, function() return #findings() == 0 end, 20) then
    return fail('the finding stayed after "' .. action.title .. '"')
  end
  local fixed = vim.api.nvim_buf_get_lines(0, d.lnum, d.lnum + 1, false)[1]
  if not fixed:find('plchook-lint: ignore init-value-outside-range', 1, true) then
    return fail('the fix wrote "' .. fixed .. '"')
  end
  vim.lsp.stop_client(client)
  vim.cmd('qall!')
end

local ok, err = pcall(run)
if not ok then fail(tostring(err):gsub('\n', ' ')) end
