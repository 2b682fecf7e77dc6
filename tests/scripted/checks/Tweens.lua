-- The tween layer as scripts reach it: Engine.Tweens makes tweens and sequences, Engine.Tween
-- handles chain their settings.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-4 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

function checks.aFloatTweenRunsWithCallbacksAndAnEase()
    local value, events = 0, {}
    local tw = Engine.Tweens.To(function() return value end, function(v) value = v end, 10, 0.05)
        :SetEase("Linear")
        :SetTimeScaleIndependent(true)
        :OnStart(function() events[#events + 1] = "start" end)
        :OnComplete(function() events[#events + 1] = "done" end)
    assert(tw:IsActive(), "a new tween is active")
    t.eq(value, 0, "nothing moves before the next update")
    t.waitUntil(function() return not tw:IsActive() end, 2000, "the tween to finish")
    near(value, 10, "the end value")
    t.eq(table.concat(events, ","), "start,done", "callbacks")
    -- Operations on a dead handle do nothing.
    tw:SetEase(5):SetLoops(3):Kill(true)
    t.eq(#events, 2, "a dead tween runs nothing")
end

function checks.sequencesOrderTheirElementsAndVectorsTween()
    local pos = { x = 0, y = 0, z = 0 }
    local order = {}
    local seq = Engine.Tweens.Sequence()
        :AppendCallback(function() order[#order + 1] = "first" end)
        :Append(Engine.Tweens.ToVector3(function() return pos end, function(v) pos = v end,
            { x = 1, y = 2, z = 3 }, 0))
        :AppendInterval(-1)
        :AppendCallback(function() order[#order + 1] = "second" end)
        :OnComplete(function() order[#order + 1] = "done" end)
    assert(seq:IsSequence(), "a sequence")
    seq:Complete()
    t.eq(table.concat(order, ","), "first,second,done", "order")
    near(pos.z, 3, "the vector tween's end")
    t.raises(function() Engine.Tweens.Sequence():Append(nil) end)
    t.raises(function() Engine.Tweens.To(nil, nil, 1, 1) end, "getter")
end

function checks.manualUpdateKillByTargetAndErrors()
    local value = 0
    local go = Engine.GameObject("tween target")
    local tw = Engine.Tweens.To(function() return value end, function(v) value = v end, 4, 1)
        :SetEase(Engine.Ease.Linear):SetManualUpdate(true):SetTarget(go)
    coroutine.yield()
    t.eq(value, 0, "a manual tween ignores frames")
    Engine.Tweens.ManualUpdate(0.5, 0.5)
    near(value, 2, "moved by hand")
    t.raises(function() Engine.Tweens.ManualUpdate(-1, 0) end, "negative")
    t.eq(Engine.Tweens.Kill(go), 1, "killed by target")
    assert(not tw:IsActive(), "dead after the kill")
    t.eq(Engine.Tweens.Kill(nil), 0, "nil target")
    Engine.Object.Destroy(go)
end

function checks.shorthandsTurnTheShortestWayAndObjectsPrintThemselves()
    local go = Engine.GameObject("tween shorthand")
    local tr = go.transform
    local seen = {}
    Engine.Tweens.LocalRotation(tr, { x = 0, y = 0, z = 350 }, 1):SetEase("Linear")
        :OnUpdate(function() seen[#seen + 1] = tr.localEulerAngles.z end)
        :Complete()
    near(tr.localEulerAngles.z, 350, "the end angle")
    Engine.Tweens.LocalPosition(tr, { x = 3, y = 0, z = 0 }, 0):Complete()
    near(tr.localPosition.x, 3, "the local position")
    t.eq(go:ToString(), "tween shorthand (GameObject)", "the text form")
    t.raises(function() Engine.Tweens.LocalScale(nil, { x = 1, y = 1, z = 1 }, 1) end)
    Engine.Object.Destroy(go)
end

function checks.uiAnimBuildsItsLiveRecordsZeroBased()
    local go = Engine.GameObject("anim panel")
    go:AddComponent(Engine.LayoutRect)
    local group = go:AddComponent(Engine.CanvasGroup)
    local anim = go:AddComponent(Native.UIAnim)
    local step = Native.UIAnim.Step()
    step.animType = Native.UIAnim.AnimType.Alpha
    step.hasStartValue = true
    step.startValue = 0
    step.endValue = 1
    step.duration = 0.05
    step.ease = 1
    local seq = Native.UIAnim.TweenSequence()
    seq.name = "fade"
    seq.steps = { step }
    anim.sequences = { seq }
    assert(anim.sequences[1].steps[1] == step, "the records are the component's own")
    local tw = anim:GetSequence(0)
    assert(tw ~= nil and tw:IsActive(), "sequence 0 is built")
    tw:Complete()
    near(group.alpha, 1, "completed fade")
    assert(step.go == go, "the step's object was set")
    anim:PlaySequence("fade")
    t.waitUntil(function() return group.alpha < 1 end, 2000, "the replay from the start value")
    anim:ForceCompleteSequenceByIndex(0)
    near(group.alpha, 1, "force-completed")
    Engine.Object.Destroy(go)
end

function checks.matAnimClonesTheImageMaterialAndTweensIt()
    local go = Engine.GameObject("anim image")
    go:SetActive(false) -- the component reads its settings when it wakes
    local image = go:AddComponent(Engine.Image)
    local mat = Engine.Material(Engine.Shader.Find("Tessary/UIBlur"))
    image.material = mat
    local m = go:AddComponent(Native.MatAnim)
    m.targetImage = image
    local s = Native.AnimStep()
    s.valueType = Native.AnimStep.ValueType.Float
    s.hasStartValue = true
    s.startValue = 0
    s.endValue = 2
    s.duration = 0.05
    s.ease = 1
    local p = Native.PropertyAnim()
    p.propertyName = "_Amount"
    p.steps = { s }
    m.anims = { p }
    go:SetActive(true)
    local clone = image.material
    assert(clone ~= mat, "the image's material was cloned")
    t.eq(go.name, "(CloneMat)anim image", "the clone mark")
    m:PlayAllSteps()
    t.waitUntil(function() return clone:GetFloat("_Amount") >= 2 end, 2000, "the property tween")
    -- A provider swaps and rolls back.
    local provider = Native.MaterialProvider(image)
    t.eq(provider:GetMaterial(), clone, "the provider reads the image's material")
    t.eq(provider:ToString(), "MaterialProvider", "text form")
    provider:ChangeMaterial(mat, true)
    t.eq(image.material, mat, "swapped")
    provider:OnDisable()
    t.eq(image.material, clone, "rolled back")
    Engine.Object.Destroy(go)
end

return checks
