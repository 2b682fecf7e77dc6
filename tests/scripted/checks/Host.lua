-- The script host and what the boot brings up: the Lua host, script-bound components, timers,
-- the configuration facade, application events and native messages. They need the booted
-- game (ctx.booted, inside the checks package); in a bare state they pass without checking.
local t = require("runner")
local checks = {}

function checks.deepNativeReentryRaisesAndTheHostGoesOn(ctx)
    if not ctx.booted then return end
    local host = Native.XLuaManager.Instance
    _G.__reenter = function(n)
        if n > 0 then host:DoString("__reenter(" .. (n - 1) .. ")", "reenter") end
    end
    t.raises(function() __reenter(10000) end, "stack overflow (native re-entry)")
    _G.__reenter = nil
    t.eq(host:DoString("return 6 * 7", "after")[1], 42, "a call after the overflow")
end

function checks.hostRunsTextAndFileTables(ctx)
    if not ctx.booted then return end
    local host = Native.XLuaManager.Instance
    assert(host ~= nil, "no Lua host")
    local results = host:DoString("return 1 + 1, 'two'", "sum")
    t.eq(results[1], 2, "first result")
    t.eq(results[2], "two", "second result")

    local made = host:ExecuteScript("return { new = function() return { made = true } end }",
        "made", ctx.host)
    t.eq(made.made, true, "instance from new()")
    t.eq(made.luaComponent, ctx.host, "luaComponent")

    -- A file that returns a plain table: its shared metatable indexes that table.
    local mt = host:LoadLuaFile("checks/Core.lua")
    t.eq(type(mt.__index.timeAdvancesAcrossFrames), "function", "file table of checks/Core")
    t.eq(host:LoadLuaFile("checks/Core.lua"), mt, "the file table is cached")
    t.raises(function() host:LoadLuaFile("checks/NoSuchFile.lua") end, "NoSuchFile")
    t.eq(host:GetLuaEnv(), _G, "the host's globals")
end

function checks.luaBehaviourForwardsItsCallbacks(ctx)
    if not ctx.booted then return end
    local go = Engine.GameObject("Scripted")
    local lb = go:AddComponent(Native.LuaBehaviour)
    -- The injection lists are copies: assigning a whole list reaches the component, writing
    -- into one raises.
    lb.injections = { { name = "self", obj = go } }
    t.eq(#lb.injections, 1, "one injection")
    t.eq(lb.injections[1].name, "self", "its name")
    t.raises(function() lb.injections[2] = { name = "x", obj = go } end, "read-only copy")
    t.raises(function() lb.injections[1].name = "y" end, "LuaBehaviour.injections")
    lb.injections = {}
    lb:LoadString([[
        local T = {}
        function T:Start() self.started = true end
        function T:Update() self.updates = (self.updates or 0) + 1 end
        function T:OnDestroy() self.destroyed = true end
        return T
    ]], "ScriptedBehaviour")
    local env = lb.scriptEnv
    t.eq(env.luaComponent, lb, "luaComponent")
    t.eq(env.gameObject, go, "gameObject")
    t.waitUntil(function() return (env.updates or 0) >= 2 end, 30, "two updates")
    assert(env.started, "no Start before Update")
    Engine.Object.Destroy(go)
    t.waitUntil(function() return env.destroyed end, 5, "OnDestroy")
end

function checks.timersFireAndStop(ctx)
    if not ctx.booted then return end
    local timers = Native.TimerManager.Instance
    local calls = 0
    timers:AddTimer(0, function()
        calls = calls + 1
        return calls < 3 and 0.001 or 0
    end, false)
    t.waitUntil(function() return calls >= 3 end, 100, "three timer calls")
    coroutine.yield()
    coroutine.yield()
    t.eq(calls, 3, "calls after the timer returned 0")

    local removed = timers:AddTimer(0, function() error("a removed timer ran") end, false)
    timers:RemoveTimer(removed)

    local frames = 0
    local onFrame = function() frames = frames + 1 end
    timers:AddUpdateCallback(onFrame)
    t.waitUntil(function() return frames >= 2 end, 10, "per-frame callbacks")
    timers:RemoveUpdateCallback(onFrame) -- the same function finds the same callback
    local seen = frames
    coroutine.yield()
    coroutine.yield()
    t.eq(frames, seen, "per-frame callback after removal")
end

function checks.configurationComesFromTheEntryScript(ctx)
    if not ctx.booted then return end
    local config = Native.NativeConfigManager.Instance
    t.eq(config:GetScriptConfigKVString("debug_control", "cur_lang", "x"), "ar", "cur_lang")
    t.eq(config:GetScriptConfigKVBool("debug_control", "missing", true), true, "bool default")
    t.eq(Native.TextUtil.IsArabic(), true, "IsArabic follows cur_lang")
    local insets = config:GetSafeHeightInfo() -- x: bottom inset, y: top inset
    assert(type(insets.x) == "number" and type(insets.y) == "number", "safe-area insets")

    local before = config.SceneScaleY
    config.SceneScaleY = 0
    t.eq(config:SetSceneScaleY(2.5), false, "first SetSceneScaleY")
    t.eq(config:SetSceneScaleY(3), true, "second SetSceneScaleY")
    t.eq(config.SceneScaleY, 2.5, "SceneScaleY")
    config.SceneScaleY = before
end

function checks.appEventLoadsItsScript(ctx)
    if not ctx.booted then return end
    local events = Native.AppEvent.Instance
    events:SetLuaNetPath("checks/support/AppEventProbe.lua")
    events:Init()
    assert(events.scriptEnv ~= nil, "no script table after Init")
    t.eq(events.scriptEnv.luaPath, "checks/support/AppEventProbe.lua", "luaPath")
    events:Dispose()
    t.eq(events.scriptEnv, nil, "script table after Dispose")
end

function checks.nativeMessagesReachTheScripts(ctx)
    if not ctx.booted then return end
    local bridge = Native.UnityAndroidBridge.instance
    assert(bridge ~= nil, "no Android bridge in the booted game")
    local got = {}
    OnGetNativeMessage = function(message) got[#got + 1] = message end
    bridge:OnNativeMessage("hello")
    bridge:OnNativeMessage("")
    t.eq(#got, 2, "messages delivered")
    t.eq(got[1], "hello", "first message")
    t.eq(got[2], "", "empty message")
end

return checks
