-- Runs check modules as game scripts would call the framework: through Native and Engine.
-- A check module returns { name = function(ctx) ... end }. Every check runs as a step
-- routine, so it may coroutine.yield() to wait a frame (or yield a number of seconds, or an
-- AsyncOperation); it passes when it returns and fails when it raises.
local M = {}

function M.start(host, moduleNames, ctx)
    local run = { total = 0, done = 0, failed = 0 }
    local modules = {}
    for _, modName in ipairs(moduleNames) do
        local checks = require(modName)
        local names = {}
        for n in pairs(checks) do names[#names + 1] = n end
        table.sort(names)
        run.total = run.total + #names
        modules[#modules + 1] = { name = modName, checks = checks, names = names }
    end
    -- The checks of one module run side by side; modules run one after another, since a
    -- module may stop or dispose what the next one uses.
    host:StartCoroutine(Engine.Routine(function()
        for _, m in ipairs(modules) do
            local left = #m.names
            for _, n in ipairs(m.names) do
                local full = m.name .. "." .. n
                host:StartCoroutine(Engine.Routine(function()
                    local ok, err = xpcall(m.checks[n], debug.traceback, ctx)
                    run.done = run.done + 1
                    left = left - 1
                    if ok then
                        print("PASS " .. full)
                    else
                        run.failed = run.failed + 1
                        print("FAIL " .. full .. ": " .. tostring(err))
                    end
                end))
            end
            while left > 0 do coroutine.yield() end
        end
    end))
    return run
end

-- Helpers the checks share.
function M.eq(actual, expected, what)
    if actual ~= expected then
        error(string.format("%s: expected %q, got %q", what or "value", tostring(expected),
            tostring(actual)), 2)
    end
end

function M.raises(fn, fragment)
    local ok, err = pcall(fn)
    if ok then error("expected an error" .. (fragment and (" with " .. fragment) or ""), 2) end
    if fragment and not tostring(err):find(fragment, 1, true) then
        error("error " .. tostring(err) .. " does not mention " .. fragment, 2)
    end
    return err
end

-- Yields frames until pred() is true; fails after `frames` frames.
function M.waitUntil(pred, frames, what)
    for _ = 1, frames or 3000 do
        if pred() then return end
        coroutine.yield()
    end
    error("timed out waiting for " .. (what or "a condition"), 2)
end

-- The whole file, or nil when it cannot be opened.
function M.readFile(path)
    local f = io.open(path, "rb")
    if not f then return nil end
    local s = f:read("*a")
    f:close()
    return s
end

function M.writeFile(path, bytes)
    local f = assert(io.open(path, "wb"))
    f:write(bytes)
    f:close()
end

function M.exists(path)
    -- Renaming a path onto itself succeeds exactly when something is there (file or folder).
    return os.rename(path, path) ~= nil
end

function M.mkdirs(path)
    os.execute("mkdir -p '" .. path .. "'")
    assert(M.exists(path), "could not make " .. path)
end

-- A callback that records its calls: box.calls, and box.args of the last one.
function M.recorder()
    local box = { calls = 0 }
    box.cb = function(...)
        box.calls = box.calls + 1
        box.args = { n = select("#", ...), ... }
    end
    return box
end

-- Waits for a recorder's first call and gives its first argument.
function M.await(box, what)
    M.waitUntil(function() return box.calls > 0 end, 3000, what)
    return box.args[1]
end

return M
