-- The radar chart, soft and hole masks, backdrop blur layers and the skeleton and flip-book
-- helpers as scripts build and drive them.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-3 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

local function canvas(name)
    local go = Engine.GameObject(name)
    go:AddComponent(Engine.Canvas)
    return go
end

local function rect(name, parent, x, y, w, h)
    local go = Engine.GameObject(name)
    local r = go:AddComponent(Engine.LayoutRect)
    r:SetParent(parent.transform, false)
    r.anchoredPosition = Engine.Vector2(x, y)
    r.sizeDelta = Engine.Vector2(w, h)
    return go, r
end

function checks.radarFractionsAndTheRebuiltMesh()
    local root = canvas("UiViews.radar")
    local go = rect("radar", root, 0, 0, 200, 200)
    local radar = go:AddComponent(Native.UIRadarDrawView)
    local _, centre = rect("centre", root, 0, 0, 1, 1)
    local at = { { 100, 0 }, { 0, 100 }, { -100, 0 }, { 0, -100 }, { 80, -80 } }
    local points = {}
    for i, p in ipairs(at) do
        local _, r = rect("axis" .. i, root, p[1], p[2], 1, 1)
        points[i] = r
    end
    radar:SetPoints(points)
    radar.centerPoint = centre
    t.eq(#radar.Points, 5, "axis points")
    radar:SetPercentage(0, 1.5, false)
    radar:SetPercentage(2, -0.2, false)
    radar:SetPercentage(3, 0.5, true)
    radar:SetPercentage(5, 0.9, true) -- the count itself: ignored
    t.eq(radar:GetPercentage(0), 1, "clamped to 1")
    t.eq(radar:GetPercentage(2), 0, "clamped to 0")
    t.eq(radar:GetPercentage(5), 0, "no axis 5")
    coroutine.yield()
    coroutine.yield()
    local cr = radar.canvasRenderer
    t.eq(cr.vertexCount, 6 + 20, "fan and outline vertices")
    t.eq(cr.indexCount, 3 * (5 + 10), "fan and outline triangles")
    local v1 = cr:GetVertex(1)
    near(v1.position.x, 100, "fraction 1.5 reaches the axis point")
    near(cr:GetVertex(4).position.y, -50, "fraction 0.5")
    t.eq(table.concat(cr:GetVertex(0).color32, ","), "227,255,194,128", "fill colour")
    t.eq(table.concat(cr:GetVertex(6).color32, ","), "255,236,195,128", "outline colour")
    radar.frameWidth = 0
    radar.FillColor = Engine.Color(1, 0, 0, 1)
    coroutine.yield()
    coroutine.yield()
    t.eq(cr.vertexCount, 6, "no outline at width 0")
    t.eq(table.concat(cr:GetVertex(0).color32, ","), "255,0,0,255", "new fill colour")
    Engine.Object.Destroy(root)
end

function checks.softMaskAndHoleImage()
    local root = canvas("UiViews.masks")
    local go, r = rect("soft", root, 0, 0, 200, 100)
    local soft = go:AddComponent(Native.UISoftMask)
    local mat = Engine.Material(Engine.Shader.Find("UI/Default"))
    soft.currentMaterial = mat
    soft.softLeft, soft.softRight, soft.softUp, soft.softDown = 0, 20, 30, 40
    r.anchoredPosition = Engine.Vector2(10, 0)
    coroutine.yield()
    local W, H = Engine.Screen.width, Engine.Screen.height
    local edge = mat:GetVector("_SoftEdge")
    near(edge.x * W, 0.01, "a soft edge of 0 is 0.01 pixels")
    near(edge.y * H, 20, "right edge over the height")
    near(edge.z * W, 30, "upper edge over the width")
    near(edge.w * H, 40, "lower edge over the height")
    local lo, hi = mat:GetVector("_Min"), mat:GetVector("_Max")
    t.eq(lo.x < hi.x and lo.y < hi.y, true, "bounds in order")
    mat:SetVector("_Min", Engine.Vector4(-1, -1, 0, 0))
    soft:Update()
    t.eq(mat:GetVector("_Min").x >= 0, true, "written again while the rect counts as changed")

    local maskGo = rect("mask", root, 0, 0, 300, 300)
    maskGo:AddComponent(Engine.Image)
    local mask = maskGo:AddComponent(Engine.StencilMask)
    local inner = rect("inner", maskGo, 0, 0, 250, 250)
    inner:AddComponent(Engine.Image)
    inner:AddComponent(Engine.StencilMask)
    local holeGo = rect("hole", inner, 0, 0, 50, 50)
    local hole = holeGo:AddComponent(Native.HoleImage)
    local m = hole.materialForRendering
    t.eq(hole.stencilValue, 2, "two masks above")
    t.eq(m:GetInt("_Stencil"), 3, "reference")
    t.eq(m:GetInt("_StencilReadMask"), 3, "read mask")
    t.eq(m:GetInt("_StencilWriteMask"), 0, "write mask")
    t.eq(m:GetInt("_StencilComp"), 6, "not-equal")
    t.eq(hole.materialForRendering, m, "the same variant again")
    t.eq(Engine.StencilMaterialCache.Count(m), 1, "one request held")
    t.eq(mask.maskMaterial == nil or mask.maskMaterial:GetInt("_StencilComp") == 8, true, "top mask: always")
    Engine.Object.Destroy(root)
end

local function blurCamera(name)
    local go = Engine.GameObject(name)
    local cam = go:AddComponent(Engine.Camera)
    cam.depth = -50
    return go, cam
end

function checks.oneShotBlurLayerEndsWithItsResultShown()
    local root = canvas("UiViews.blur")
    local imgGo = rect("backdrop", root, 0, 0, 100, 100)
    local raw = imgGo:AddComponent(Engine.RawImage)
    raw.color = Engine.Color(0.5, 0.5, 0.5, 0.7)
    local camGo, cam = blurCamera("UiViews.blurCamera")
    camGo:SetActive(false)
    local layer = camGo:AddComponent(Native.BlurEffectLayer)
    layer.m_camera = cam
    layer.m_rawImage = raw
    layer.DownSampleNum = 1
    layer.BlurSpreadSize = 2
    layer.BlurIterations = 4
    camGo:SetActive(true)
    t.eq(raw.color.a, 0, "hidden until the result arrives")
    t.waitUntil(function() return not layer.enabled end, 100, "the one-shot blur")
    t.eq(cam.enabled, false, "camera off")
    t.eq(raw.texture, layer.renderBuffer, "the raw image shows the kept buffer")
    t.eq(raw.texture.width, math.max(1, math.floor(Engine.Screen.width / 2)), "half width")
    near(raw.color.a, 1, "start colour with alpha 1")
    near(layer.material:GetFloat("_DownSampleValue"), 4, "last iteration's spacing")
    Engine.Object.Destroy(layer)
    coroutine.yield()
    t.eq(raw.texture, nil, "destruction clears the raw image")
    Engine.Object.Destroy(camGo)
    Engine.Object.Destroy(root)
end

function checks.rapidBlurFollowsItsStatics()
    local camGo, cam = blurCamera("UiViews.rapidCamera")
    local fx = camGo:AddComponent(Native.UIRapidBlurEffect)
    coroutine.yield()
    t.eq(Native.UIRapidBlurEffect.ChangeValue3, 3, "set from the instance at its start")
    Native.UIRapidBlurEffect.ChangeValue3 = 1
    coroutine.yield()
    coroutine.yield()
    t.eq(fx.BlurIterations, 1, "retuned from the statics")
    local blits = 0
    for _, r in ipairs(Engine.Render.LastFrame()) do
        if r.kind == "Blit" and r.buffer == "" and r.camera == cam:GetInstanceID() then blits = blits + 1 end
    end
    t.eq(blits, 1 + 2 + 1, "downsample, one iteration, copy")
    Native.UIRapidBlurEffect.ChangeValue, Native.UIRapidBlurEffect.ChangeValue2 = 0, 0
    Native.UIRapidBlurEffect.ChangeValue3 = 0
    Engine.Object.Destroy(camGo)
end

function checks.flipBookFadeAndRemovalOnCompletion()
    local root = canvas("UiViews.anim")
    local tex = Engine.RenderTexture(4, 4)
    local sprites = {}
    for i = 1, 4 do sprites[i] = Engine.Sprite.Create(tex, Engine.Rect(0, 0, 10 + i, 20)) end
    local flipGo = rect("flip", root, 0, 0, 10, 10)
    flipGo:SetActive(false)
    local flip = flipGo:AddComponent(Native.UISpriteAnimation)
    flip.frameRate = 10
    flip.spriteList = sprites
    flipGo:SetActive(true)
    t.eq(flip.isPlaying, true, "plays once enabled")
    t.eq(flip.image.sprite, sprites[1], "reset shows the first sprite")
    t.waitUntil(function() return flip.time > 0.25 end, 2000, "the flip-book to run")
    local frame = math.floor(flip.time * 10) % 4
    t.eq(flip.currFrameIndex, frame, "frame from the time")
    t.eq(flip.image.sprite, sprites[frame + 1], "that sprite shown")

    local holder = rect("holder", root, 0, 0, 10, 10)
    local spineGo = rect("spine", holder, 0, 0, 10, 10)
    local spine = spineGo:AddComponent(Engine.SkeletonUIGraphic)
    spine.color = Engine.Color(0.8, 0.6, 0.4, 1)
    holder:SetActive(false)
    local fade = holder:AddComponent(Native.UISpineAlphaChange)
    fade.alpha = 1.7
    holder:SetActive(true)
    t.eq(fade.alpha, 1, "clamped when created")
    fade.alpha = 0.5
    spine.color = Engine.Color(1, 1, 1, 1)
    coroutine.yield()
    near(spine.color.r, 0.4, "faded red")
    near(spine.color.a, 0.5, "faded alpha")

    local doomed = rect("doomed", root, 0, 0, 10, 10)
    local g = doomed:AddComponent(Engine.SkeletonUIGraphic)
    g:AddAnimation("pop", 10)
    local remover = doomed:AddComponent(Native.UISpineAutoRemove)
    coroutine.yield()
    t.eq(remover.subscribed, true, "subscribed at its start")
    g.AnimationState:SetAnimation(0, "pop", false)
    g.AnimationState:RaiseComplete(0)
    coroutine.yield()
    t.eq(Engine.Object.IsAlive(doomed), false, "its own object removed")
    Engine.Object.Destroy(root)
end

return checks
