-- Every function under Native, called with nil in each argument position in turn, from the
-- list that the binding registrations give (debug.getregistry()["lua.signatures"]). Each call
-- either returns what its Part says for nil or raises a clear Lua error; none may crash.
local t = require("runner")
local checks = {}

local C = Native.CSharpExtention

local host
local function start(routine)
    if not Engine.Object.IsAlive(host) then
        host = Engine.GameObject("Nil checks").transform
    end
    return host:StartCoroutine(routine)
end

local function classAt(path)
    local v = _G
    for part in path:gmatch("[^.]+") do
        v = type(v) == "table" and rawget(v, part) or nil
        if v == nil then return nil end
    end
    return v
end

-- What the Parts say a nil gives, by "Class.function#position". Each gets the call's results
-- and the recorder passed wherever a function was taken.
local function routineCallsBackWith(expected)
    return function(r, box)
        start(r[1])
        t.eq(t.await(box, "the routine's callback"), expected, "callback value")
        t.eq(box.args.n, 1, "one callback argument")
    end
end
local expected = {
    ["CSharpExtention.DesEncryptText#1"] = function(r)
        t.eq(r[1], C.DesEncryptText(""), "nil enciphers as the empty text")
    end,
    ["CSharpExtention.DesEncryptToFile#1"] = function(_, _, args)
        t.eq(t.readFile(args[2]), C.DesEncryptText(""), "the empty text's cipher in the file")
    end,
    ["ApplicationUtil.ScanDirectoryAsTree#1"] = function(r)
        t.eq(r[1], "Error: Path is empty", "tree of a nil path")
    end,
    ["ApplicationUtil.GetDirectoryContentsSimple#1"] = function(r)
        t.eq(type(r[1]), "table", "list of a nil path")
        t.eq(#r[1], 0, "an empty list")
    end,
    ["ArabicTextTool.Convert#1"] = function(r) t.eq(r[1], "", "nil converts as empty") end,
    ["TextMeshProExtension.CollectTextMeshProStringOrder#1"] = function(r)
        t.eq(r[1], "", "nil reorders to empty")
    end,
    ["TextMeshProExtension.GetUnicodeChars#1"] = function(r)
        t.eq(r[1][1].unicode, 0, "only the terminating 0")
    end,
    ["TextMeshProExtension.HasArabChar#1"] = function(r) t.eq(r[1], false, "no Arabic in nil") end,
    ["TextMeshProHtmlTagChecker.StringToCharArray#1"] = function(r)
        t.eq(r[2][1].unicode, 0, "only the terminating 0")
    end,
    ["TextMeshProHtmlTagChecker.ValidateHtmlTag#1"] = function(r, _, args)
        if args.n == 1 then t.eq(r[1], false, "no tag in nil") end
    end,
    ["UnityIOExtension.LoadFileText#1"] = routineCallsBackWith(nil),
    ["UnityIOExtension.LoadFileBytes#1"] = routineCallsBackWith(nil),
    ["UnityIOExtension.GetFileMd5Async#1"] = routineCallsBackWith(""),
    -- Fails once run, without calling back (not run here: its error would only be logged).
    ["UnityIOExtension.LoadFileLines#1"] = function(r, box)
        t.eq(type(r[1]), "userdata", "a routine")
        t.eq(box.calls, 0, "no callback")
    end,
    ["TimerManager.AddTimer#2"] = function(r)
        t.eq(type(r[1]), "number", "a timer without callback is added")
        Native.TimerManager.Instance:RemoveTimer(r[1])
    end,
}

-- Undoes what a call changed for the checks that run after this one.
local undo = {
    ["TimerManager.AddUpdateCallback"] = function(tm) tm:RemoveUpdateCallback(nil) end,
    ["TimerManager.AddDestroyCallback"] = function(tm) tm:RemoveDestroyCallback(nil) end,
}

-- A value of each Lua type the registrations name, for the positions that are not nil.
local function valueFor(param, probe, box)
    local ty = param.type
    if ty == "string" or ty == "any" then return probe end
    if ty == "number" or ty == "enum" then return 1 end
    if ty == "boolean" then return false end
    if ty == "function" then return box.cb end
    if ty == "table" then return {} end
    return nil -- host objects and the rest: nil as well
end

-- An object to call the methods of `cls` on, or nil: its singleton, a component added to a probe
-- object, or one made by its constructor from probe values.
local function instanceOf(cls, sig, made, ctors, probe)
    if made[sig.path] ~= nil then return made[sig.path] or nil end
    local obj
    local ok, inst = pcall(function() return cls.Instance end)
    if ok and type(inst) == "userdata" then obj = inst end
    if not obj then
        ok, inst = pcall(function() return Engine.GameObject("Nil probe"):AddComponent(cls) end)
        if ok and type(inst) == "userdata" then obj = inst end
    end
    local ctor = ctors[sig.path]
    if not obj and ctor then
        for _, overload in ipairs(ctor.overloads) do
            local args = {}
            for i, p in ipairs(overload.params or {}) do
                args[i] = valueFor(p, probe, t.recorder())
            end
            ok, inst = pcall(cls, unpack(args, 1, #(overload.params or {})))
            if ok and type(inst) == "userdata" then
                obj = inst
                break
            end
        end
    end
    made[sig.path] = obj or false
    return obj
end

local function shortName(path)
    return path:match("^Native%.(.*)$")
end

function checks.everyNativeFunctionTakesNilInEachPosition(ctx)
    local folder = ctx.tmp .. "/nils"
    t.mkdirs(folder)
    local key, iv = C._KEY, C._IV
    local made, calls, skipped, failures, hit = {}, 0, {}, {}, {}
    local sigs = debug.getregistry()["lua.signatures"]()
    assert(#sigs > 100, "the registrations list " .. #sigs .. " functions")
    local ctors = {}
    for _, sig in ipairs(sigs) do
        if sig.kind == "constructor" then ctors[sig.path] = sig end
    end
    for _, sig in ipairs(sigs) do
        local cls = sig.path:sub(1, 7) == "Native." and classAt(sig.path)
        local target
        if cls and sig.kind == "method" then
            target = instanceOf(cls, sig, made, ctors, folder .. "/instance")
            if not target then skipped[#skipped + 1] = sig.path .. ":" .. sig.name end
        end
        if cls and (sig.kind ~= "method" or target) then
            local owner = shortName(sig.path)
            local cname = owner:match("([^.]+)$")
            local fname = sig.kind == "constructor" and cname or (cname .. "." .. sig.name)
            for _, overload in ipairs(sig.overloads) do
                local params = overload.params or { { type = "any" } }
                for pos = 1, #params do
                    local box = t.recorder()
                    local probe = folder .. "/" .. sig.name .. "-" .. pos
                    local args = { n = #params }
                    for i, p in ipairs(params) do
                        if i ~= pos then args[i] = valueFor(p, probe, box) end
                    end
                    local fn
                    if sig.kind == "constructor" then
                        fn = function() return cls(unpack(args, 1, args.n)) end
                    elseif sig.kind == "method" then
                        fn = function() return target[sig.name](target, unpack(args, 1, args.n)) end
                    else
                        fn = function() return cls[sig.name](unpack(args, 1, args.n)) end
                    end
                    calls = calls + 1
                    local r = { pcall(fn) }
                    local ok = table.remove(r, 1)
                    local where = fname .. "#" .. pos .. " (" .. sig.kind .. ")"
                    local rule = expected[fname .. "#" .. pos]
                    if not ok then
                        local err = r[1]
                        if type(err) ~= "string" then
                            failures[#failures + 1] = where .. ": error is a " .. type(err)
                        elseif err:find("C++ exception", 1, true) or err:find("std::", 1, true) then
                            failures[#failures + 1] = where .. ": unclear error " .. err
                        elseif err:find("bad argument", 1, true) and not err:find(fname, 1, true)
                            and sig.kind ~= "constructor" then
                            failures[#failures + 1] = where .. ": error does not name it: " .. err
                        elseif rule then
                            failures[#failures + 1] = where .. ": raised, but its Part says " ..
                                "what nil gives: " .. err
                        end
                    elseif rule then
                        hit[fname .. "#" .. pos] = true
                        local fine, why = pcall(rule, r, box, args)
                        if not fine then failures[#failures + 1] = where .. ": " .. tostring(why) end
                    end
                    local u = undo[fname]
                    if u and target then u(target) end
                    C._KEY, C._IV = key, iv
                end
            end
        end
    end
    print(string.format("nil checks: %d calls over %d functions; no instance for %d methods (%s)",
        calls, #sigs, #skipped, table.concat(skipped, " ")))
    assert(calls > 200, "only " .. calls .. " calls")
    if #failures > 0 then error(table.concat(failures, "\n"), 0) end
    -- Every null rule was reached.
    for name in pairs(expected) do assert(hit[name], "never called: " .. name) end
end

return checks
