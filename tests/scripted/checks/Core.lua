-- The core classes as scripts reach them.
local t = require("runner")
local checks = {}

function checks.singletonManagerIsReachable()
    local m = Native.SingletonManager.Instance
    assert(m ~= nil, "no SingletonManager")
    assert(m == Native.SingletonManager.Instance, "a second SingletonManager")
end

function checks.timeAdvancesAcrossFrames()
    local before = Engine.Time.time
    coroutine.yield()
    coroutine.yield()
    assert(Engine.Time.time > before, "time did not move")
end

function checks.timeSettingsThatWouldStallAFrameAreRefused()
    t.raises(function() Engine.Time.timeScale = 1e30 end, "timeScale must be between 0 and 100")
    t.raises(function() Engine.Time.fixedDeltaTime = 1e-30 end, "fixedDeltaTime must be at least")
    t.eq(Engine.Time.timeScale, 1, "timeScale after the refusal")
    assert(Engine.Time.maximumDeltaTime > 0.33 and Engine.Time.maximumDeltaTime < 0.34,
        "maximumDeltaTime " .. Engine.Time.maximumDeltaTime)
    coroutine.yield()
    assert(Engine.Time.deltaTime <= Engine.Time.maximumDeltaTime, "an uncapped frame")
end

function checks.destroyedObjectRaises()
    local go = Engine.GameObject("Doomed")
    Engine.Object.Destroy(go)
    t.waitUntil(function() return go:isDestroyed() end, 5, "destruction")
    t.raises(function() go:SetActive(true) end, "destroyed")
end

function checks.constantsAndTheShutdownFlag()
    t.eq(Native.Const.BundleHeadByteCount, 4, "BundleHeadByteCount")
    t.eq(Native.Const.LuaJit64BundlePrefix, "lj64", "LuaJit64BundlePrefix")
    t.eq(Native.ApplicationUtil.ApplicationDestroy, false, "ApplicationDestroy at start")
end

function checks.logLinesReachTheListenerSlots()
    local all, errors = {}, {}
    Native.ApplicationUtil.AddApplicationLogCallback(function(condition, stack, kind)
        all[#all + 1] = condition
    end)
    Native.ApplicationUtil.SetApplicationLogErrorCallback(function(condition, stack, kind)
        errors[#errors + 1] = condition
    end)
    Native.UnityEngineDebugExtension.Log("core check: info")
    Native.UnityEngineDebugExtension.LogErrorFormat("core check: {0} of {1}", 1, 2)
    Native.ApplicationUtil.RemoveApplicationLogCallback()
    Native.ApplicationUtil.SetApplicationLogErrorCallback(nil)
    Native.UnityEngineDebugExtension.LogWarning("core check: after removal")

    local function has(list, text)
        for _, line in ipairs(list) do
            if line:find(text, 1, true) then return true end
        end
        return false
    end
    assert(has(all, "core check: info"), "the log slot missed an info line")
    assert(has(all, "core check: 1 of 2"), "the log slot missed a formatted error")
    assert(has(errors, "core check: 1 of 2"), "the error slot missed an error")
    assert(not has(errors, "core check: info"), "the error slot got an info line")
    assert(not has(all, "after removal"), "a removed listener still hears lines")
end

function checks.pairsOverAClassTableListsItsMembers()
    local seen = {}
    for name, value in pairs(Engine.GameObject) do seen[name] = value end
    t.eq(type(seen.Find), "function", "static Find")
    t.eq(type(seen.SetActive), "function", "method SetActive")
    t.eq(seen.activeSelf, "property", "property activeSelf")
    t.eq(type(seen.GetInstanceID), "function", "inherited method GetInstanceID")
    t.eq(seen.Find, Engine.GameObject.Find, "the static as indexing gives it")
    -- Static properties give their value; enums their table.
    local app = {}
    for name, value in pairs(Engine.Application) do app[name] = value end
    t.eq(app.platform, Engine.Application.platform, "static property value")
    local log = {}
    for name in pairs(Engine.LogType) do log[name] = true end
    assert(log.Error and log.Exception, "plain tables still iterate")
end

return checks
