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

function checks.destroyedObjectRaises()
    local go = Engine.GameObject("Doomed")
    Engine.Object.Destroy(go)
    t.waitUntil(function() return go:isDestroyed() end, 5, "destruction")
    t.raises(function() go:SetActive(true) end, "destroyed")
end

return checks
