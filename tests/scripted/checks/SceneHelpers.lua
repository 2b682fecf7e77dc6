-- The scene helper components and their engine pieces as scripts reach them: following a
-- named object, the offset tween on the manual update and the text commands, delayed
-- actions, sprite overrides in property blocks, trail widths, the particle material
-- position, delayed calls by name.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-4 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

local function nearV(v, x, y, z, what)
    near(v.x, x, what .. " x")
    near(v.y, y, what .. " y")
    near(v.z, z, what .. " z")
end

function checks.followsANamedObjectWithItsOffsetAndStopsAtTheBound()
    local warnings = 0
    Native.ApplicationUtil.AddApplicationLogCallback(function(condition, stack, kind)
        if condition == "目前找不到目标对象：scene helpers hero" then warnings = warnings + 1 end
    end)
    local go = Engine.GameObject("scene helpers follower")
    local f = go:AddComponent(Native.FollowSceneObject)
    t.eq(f.targetName, "", "targetName default")
    t.eq(f.onlyX, false, "onlyX default")
    f.targetName = "scene helpers hero"
    f.offset = Engine.Vector3(1, 2, 3)
    t.waitUntil(function() return warnings >= 2 end, 10, "a warning each frame")
    Native.ApplicationUtil.RemoveApplicationLogCallback()
    local hero = Engine.GameObject("scene helpers hero")
    hero.transform.position = Engine.Vector3(10, 0, 0)
    t.waitUntil(function() return go.transform.position.x > 5 end, 10, "following")
    nearV(go.transform.position, 11, 2, 3, "at the target plus the offset")
    f.willStop = true
    f.stopAtX = 11
    hero.transform.position = Engine.Vector3(20, 0, 0)
    coroutine.yield()
    coroutine.yield()
    near(go.transform.position.x, 11, "stopped at the bound")

    f:AddToPosition("-1, 0, 0")
    nearV(go.transform.position, 10, 2, 3, "nudged below the bound")
    for _, bad in ipairs({ "1,2", "1,x,3", "1;2;3", "1,2,NaN" }) do
        t.raises(function() f:AddToPosition(bad) end, "FollowSceneObject.AddToPosition")
        t.raises(function() f:SetOffsetTo(bad) end, "FollowSceneObject.SetOffsetTo")
    end
    nearV(go.transform.position, 10, 2, 3, "nothing moved by bad texts")
    t.raises(function() f:AddToPosition(nil) end)

    -- The offset tween moves only by the manual update.
    f.willStop = false
    f.offset = Engine.Vector3(0, 0, 0)
    f:SetOffsetTo("1,2,3,0.5")
    coroutine.yield()
    coroutine.yield()
    nearV(f.offset, 0, 0, 0, "frames alone move nothing")
    Engine.Tweens.ManualUpdate(0.5, 0.5)
    nearV(f.offset, 1, 2, 3, "after half a second of manual updates")
    coroutine.yield()
    coroutine.yield()
    nearV(go.transform.position, 21, 2, 3, "following with the new offset")
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(hero)
end

function checks.delayedActionsAndDelayedCalls()
    local objects = {}
    local actions = {
        Native.DelayActionEnum.Disable, Native.DelayActionEnum.DisactiveGameObject,
        Native.DelayActionEnum.DestroyGameObject,
    }
    for i, kind in ipairs(actions) do
        local go = Engine.GameObject("scene helpers delayed " .. i)
        local a = go:AddComponent(Native.DelayAction)
        t.eq(a.delayActionEnum, Native.DelayActionEnum.Disable, "delayActionEnum default")
        t.eq(a.delayTime, 0, "delayTime default")
        a.delayActionEnum = kind
        a.delayTime = 0.02
        objects[i] = { go = go, a = a }
    end
    t.waitUntil(function() return objects[3].go:isDestroyed() end, 100, "the destroy")
    t.eq(objects[1].a.enabled, false, "switched itself off")
    t.eq(objects[2].go.activeSelf, false, "deactivated its object")
    Engine.Object.Destroy(objects[1].go)
    Engine.Object.Destroy(objects[2].go)

    -- A delayed call by name reaches a switched-off component.
    local go = Engine.GameObject("scene helpers call")
    local a = go:AddComponent(Native.DelayAction)
    a.delayActionEnum = Native.DelayActionEnum.DisactiveGameObject
    a.delayTime = 1000
    coroutine.yield()
    a.enabled = false
    a:CallMethodAfter("doAction", 0)
    coroutine.yield()
    coroutine.yield()
    t.eq(go.activeSelf, false, "the call by name ran")
    Engine.Object.Destroy(go)
end

function checks.spriteOverridesTrailWidthsAndTheParticleMaterial()
    -- A property block by name or identifier; the renderer keeps its own copy.
    local go = Engine.GameObject("scene helpers sprite")
    go:SetActive(false)
    local trail = go:AddComponent(Engine.TrailRenderer)
    t.eq(trail.widthMultiplier, 1, "widthMultiplier default")
    local block = Engine.MaterialPropertyBlock()
    t.eq(block.isEmpty, true, "a new block is empty")
    block:SetFloat("_DitherScale", 3)
    trail:SetPropertyBlock(block)
    t.eq(trail:HasPropertyBlock(), true, "overrides set")
    local m = go:AddComponent(Native.SpriteModifier)
    t.eq(m.ditherScale, 550, "ditherScale default")
    t.eq(m.ditherOffset, 10, "ditherOffset default")
    t.eq(m.hasDither, false, "hasDither default")
    m.extraColor2 = Engine.Color(0, 1, 0, 1)
    go:SetActive(true) -- wakes: writes the overrides
    local read = Engine.MaterialPropertyBlock()
    trail:GetPropertyBlock(read)
    t.eq(read:GetColor("_ExtraColor2"), Engine.Color(0, 1, 0, 1), "extra colour 2")
    t.eq(read:GetColor(Engine.Shader.PropertyToID("_ExtraColor1")), Engine.Color(1, 1, 1, 1),
        "extra colour 1 by id")
    t.eq(read:GetFloat("_DitherScale"), 3, "an earlier dither scale kept")
    t.eq(read:GetFloat("_DitherOffset"), 0, "no dither: offset 0")
    trail:SetPropertyBlock(nil)
    t.eq(trail:HasPropertyBlock(), false, "nil clears the overrides")
    local bare = Engine.GameObject("scene helpers bare")
    t.raises(function() bare:AddComponent(Native.SpriteModifier) end, "needs a Renderer")

    -- Trail widths take the scaler's world scale on x.
    local parent = Engine.GameObject("scene helpers trail parent")
    parent.transform.localScale = Engine.Vector3(2, 1, 1)
    go.transform:SetParent(parent.transform, false)
    go.transform.localScale = Engine.Vector3(1.5, 1, 1)
    go:AddComponent(Native.TrailRendererScaler)
    t.waitUntil(function() return trail.widthMultiplier ~= 1 end, 10, "the trail width")
    near(trail.widthMultiplier, 3, "width under a scaled parent")

    -- The particle material position reaches every renderer of the shared material.
    local fx = Engine.GameObject("scene helpers fx")
    local setter = fx:AddComponent(Native.ParticleMaterialPositionSetter)
    local renderer = fx:GetComponent(Engine.ParticleSystemRenderer)
    assert(renderer, "the particle system brought its renderer")
    assert(fx:GetComponent(Engine.ParticleSystem), "the particle system came with it")
    local shared = Engine.Material(Engine.Shader.Create("SceneHelpers/Fx", {}, { { kind = "copy" } }))
    renderer.sharedMaterial = shared
    trail.sharedMaterial = shared
    local root = Engine.GameObject("scene helpers root")
    root.transform.position = Engine.Vector3(1, 2, 3)
    setter.root = root.transform
    coroutine.yield()
    coroutine.yield()
    t.eq(trail.sharedMaterial:GetVector("_ParticleSystemObjPos"), Engine.Vector4(1, 2, 3, 0),
        "seen through the other renderer")
    go:AddComponent(Native.RestoreMaterialInfo) -- brings an image; holds nothing for scripts
    assert(go:GetComponent(Engine.Image), "the image came with it")
    for _, o in ipairs({ fx, root, parent, bare }) do Engine.Object.Destroy(o) end
end

-- The data components' records as scripts make them, with their defaults.
function checks.eventMenuAndObjectAnimationRecords()
    local item = Native.GenericEventMenuItem()
    t.eq(item.triggerType, Native.GenericEventMenuItem.TriggerType.None, "triggerType default")
    t.eq(item.triggerType, 1, "None is 1")
    t.eq(item.followOjbect1, nil, "followOjbect1 default")
    t.eq(#item.configs, 0, "no configs")
    local config = Native.GenericEventConfig()
    t.eq(config.configType, 0, "configType default")
    t.eq(Native.GenericEventConfig.ConfigType.Spine, 6, "Spine")
    t.eq(config.uiAnim, nil, "uiAnim default")
    item.configs = { config }
    assert(item.configs[1] == config, "a record put in is the record")
    local step = Native.GOAnim.Step()
    t.eq(step.loops, 1, "GOAnim.Step.loops default")
    t.eq(step.animType, 0, "animType default")
    t.eq(Native.GOAnim.AnimType.VolumeWeight, 4, "VolumeWeight")
    local seq = Native.GOAnim.TweenSequence()
    t.eq(seq.playOnAwake, false, "playOnAwake default")
end

-- The two data components run their fixed scripts (the package's stand-ins) over their
-- data: the menu's Awake entry plays a UIAnim sequence, the object animation a position.
function checks.dataComponentsDriveTheirScripts(ctx)
    if not ctx.booted then return end
    local panel = Engine.GameObject("scene helpers panel")
    panel:AddComponent(Engine.LayoutRect)
    local group = panel:AddComponent(Engine.CanvasGroup)
    local anim = panel:AddComponent(Native.UIAnim)
    local step = Native.UIAnim.Step()
    step.animType = Native.UIAnim.AnimType.Alpha
    step.hasStartValue = true
    step.startValue = 0
    step.endValue = 1
    step.duration = 0.05
    step.ease = 1
    local seq = Native.UIAnim.TweenSequence()
    seq.steps = { step }
    anim.sequences = { seq }

    local go = Engine.GameObject("scene helpers menu")
    go:SetActive(false) -- wakes with its data in place
    local menu = go:AddComponent(Native.GenericEventMenu)
    menu.scriptFile = "Framework/NotThisOne.lua"
    local item = Native.GenericEventMenuItem()
    item.name = "on awake"
    item.triggerType = Native.GenericEventMenuItem.TriggerType.Awake
    local config = Native.GenericEventConfig()
    config.configType = Native.GenericEventConfig.ConfigType.UIAnim
    config.uiAnim = anim
    config.uiAnimSeqIdx = 0
    config.onlyOnce = true
    item.configs = { config }
    menu.menuItems = { item }
    menu.messagePreset = { "hello" }
    go:SetActive(true)
    t.eq(menu.scriptFile, "Framework/EngineExt/GenericEventMenu.lua", "the fixed script")
    local env = menu.scriptEnv
    t.eq(env.fired[1], "on awake", "the Awake entry fired")
    t.eq(config.mute, true, "the script's write reached the record")
    t.waitUntil(function() return group.alpha < 1 end, 200, "the sequence to start")
    t.waitUntil(function() return group.alpha > 0.99 end, 2000, "the sequence to end")

    local mover = Engine.GameObject("scene helpers mover")
    mover:SetActive(false)
    local goAnim = mover:AddComponent(Native.GOAnim)
    local s = Native.GOAnim.Step()
    s.animType = Native.GOAnim.AnimType.Position
    s.targetTransform = mover.transform
    s.endVector = Engine.Vector3(2, 0, 0)
    s.duration = 0.05
    local gs = Native.GOAnim.TweenSequence()
    gs.playOnAwake = true
    gs.steps = { s }
    goAnim.sequences = { gs }
    mover:SetActive(true)
    t.eq(goAnim.scriptFile, "Framework/EngineExt/GOAnim.lua", "the fixed script")
    t.eq(#goAnim.scriptEnv.tweens, 1, "one position tween")
    t.waitUntil(function() return mover.transform.localPosition.x > 1.99 end, 2000, "the move")
    Engine.Object.Destroy(panel)
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(mover)
end

return checks
