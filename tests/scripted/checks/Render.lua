-- The render layer as scripts reach it: shaders, materials, cameras.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-3 then
        error(string.format("%s: expected %.4f, got %.4f", what, b, a), 2)
    end
end

function checks.materialValuesAndCopies()
    local id = Engine.Shader.PropertyToID("_BlurSize")
    t.eq(id ~= 0, true, "identifier")
    t.eq(Engine.Shader.PropertyToID("_BlurSize"), id, "stable identifier")
    local shader = Engine.Shader.Find("Tessary/UIBlur")
    t.eq(shader ~= nil, true, "shader from the package list")
    local m = Engine.Material(shader)
    m:SetFloat("_OffsetX", 2)
    m:SetFloat(id, 1.5)
    m:SetColor("_MaskColor", Engine.Color(0, 0, 0, 0.5))
    m:SetVector("_Dir", Engine.Vector4(1, 2, 3, 4))
    near(m:GetFloat("_OffsetX"), 2, "float by name")
    near(m:GetFloat("_BlurSize"), 1.5, "float by id")
    t.eq(m:GetColor("_MaskColor"), Engine.Color(0, 0, 0, 0.5), "colour")
    t.eq(m:GetVector("_Dir").w, 4, "vector")
    local copy = Engine.Material(m)
    copy:SetFloat("_OffsetX", 5)
    near(m:GetFloat("_OffsetX"), 2, "original kept")
    near(copy:GetFloat("_OffsetX"), 5, "copy changed")
    t.raises(function() Engine.Material(nil) end, "a shader or a material is needed")
    Engine.Object.DestroyImmediate(copy)
    t.eq(copy:isDestroyed(), true, "destroyed at once")
end

function checks.orthographicCameraConvertsPoints()
    local go = Engine.GameObject("render check camera")
    local cam = go:AddComponent(Engine.Camera)
    cam.orthographic = true
    cam.orthographicSize = 10
    local w, h = cam.pixelWidth, cam.pixelHeight
    t.eq(w > 0 and h > 0, true, "pixel size")
    local p = cam:ScreenToWorldPoint(Engine.Vector3(w / 2, h, 0))
    near(p.y, go.transform.position.y + 10, "top edge")
    local back = cam:WorldToScreenPoint(p)
    near(back.x, w / 2, "round trip x")
    near(back.y, h, "round trip y")
    local found = false
    for _, c in ipairs(Engine.Camera.allCameras) do
        if c == cam then found = true end
    end
    t.eq(found, true, "listed while enabled")
    Engine.Object.Destroy(go)
end

-- A camera with both blur features, driven through the volume's properties.
local function blurCamera(w, h)
    local shader = Engine.Shader.Create("Check/UIBlur",
        { { name = "_OffsetX", type = "Float" }, { name = "_MaskColor", type = "Color" } },
        { { kind = "copy" }, { kind = "copy" }, { kind = "fill", property = "_MaskColor" } })
    local target = Engine.RenderTexture(w, h)
    local go = Engine.GameObject("blur check camera")
    local cam = go:AddComponent(Engine.Camera)
    cam.targetTexture = target
    cam.clearFlags = Engine.CameraClearFlags.SolidColor
    cam.backgroundColor = Engine.Color(0.25, 0.5, 1, 1)
    local asset = Engine.RendererAsset()
    local inPlace = Native.UIBlurRendererFeature()
    inPlace.renderPassEvent = 550
    inPlace.blurMat = Engine.Material(shader)
    asset:AddFeature(inPlace)
    local dual = Native.UIDualBlurRendererFeature()
    dual.renderPassEvent = 550
    dual.blurMat = Engine.Material(shader)
    asset:AddFeature(dual)
    cam.renderer = asset
    local volumeObject = Engine.GameObject("blur check volume")
    local volume = volumeObject:AddComponent(Engine.Volume)
    volume.priority = 1000 -- above any other volume of the game
    local blur = volume.profile:Add("UIBlurVolume")
    return { go = go, cam = cam, target = target, inPlace = inPlace, dual = dual, blur = blur,
        volumeObject = volumeObject }
end

local function blitsOf(buffer, cam)
    local n = 0
    local id = cam:GetInstanceID()
    for _, r in ipairs(Engine.Render.LastFrame()) do
        if r.kind == "Blit" and r.buffer == buffer and r.camera == id then n = n + 1 end
    end
    return n
end

-- One check for both, since they share the volume stack.
function checks.blurFeaturesFollowTheVolumePropertiesAndDrawPixels(ctx)
    local rig = blurCamera(108, 192)
    local blur = rig.blur
    t.eq(blur.Enable, false, "off by default")
    t.eq(blur:IsActive(), false, "is-active follows enable")
    t.eq(blur:IsTileCompatible(), false, "tile compatible")
    local mode = Native.UIBlurVolume.FilterModeEnumParameter(Engine.FilterMode.Bilinear)
    t.eq(mode.value, Engine.FilterMode.Bilinear, "filter mode parameter")
    t.eq(mode.overrideState, false, "override off")
    t.eq(blur.filterMode.value, Engine.FilterMode.Point, "default filter mode")
    coroutine.yield()
    t.eq(blitsOf("UIBlurPass", rig.cam), 0, "nothing while off")
    t.eq(blitsOf("UIDualBlurPass", rig.cam), 0, "nothing while off")

    blur.Enable = true
    blur.IsDirty = true
    blur.BlurTimes = 8
    blur.IteratorTimes = 8
    t.eq(blur.blurTimes.value, 8, "parameter object")
    local offset = blur.blurOffset
    blur.BlurOffset = 1
    t.eq(blur.blurOffset == offset, true, "an unchanged value keeps the parameter")
    blur.BlurOffset = 12
    t.eq(blur.BlurOffset, 12, "stored unclamped")
    t.eq(blur.blurOffset.max, 8, "range shown")
    coroutine.yield()
    t.eq(blitsOf("UIBlurPass", rig.cam), 153, "in-place blits at 8 and 8")
    t.eq(blitsOf("UIDualBlurPass", rig.cam), 130, "dual blits at 8 and 8")
    local pass = rig.dual._uiBlurPass
    t.eq(#pass._renderTextures, 8, "dual chain")
    t.eq(rig.inPlace.uiBlurPass.textureWidth, 54, "in-place temporaries at half size")

    blur.IsDirty = false
    coroutine.yield()
    t.eq(blitsOf("UIDualBlurPass", rig.cam), 1, "a frozen image costs one blit")
    local ledger = Engine.Render.Ledger()
    t.eq(ledger.temporaries, 0, "no temporary held between frames")
    t.eq(ledger.ownTextures >= 9, true, "the dual blur's textures")
    t.eq(#ledger.diagnostics, 0, "no diagnostics")

    blur.Enable = false
    rig.cam.enabled = false
    Engine.Object.Destroy(rig.go)
    Engine.Object.Destroy(rig.volumeObject)
    coroutine.yield()

    -- Pixels: with no iterations only the mask passes draw.
    Engine.Render.executePixels = true
    rig = blurCamera(8, 8)
    local blur = rig.blur
    blur.Enable = true
    blur.IsDirty = true
    blur.IteratorTimes = 0 -- only the mask passes
    blur.MaskColor = Engine.Color(1, 0, 0, 1)
    coroutine.yield()
    Engine.Render.executePixels = false
    local px = rig.target:GetPixel(3, 3)
    t.eq(px, Engine.Color(1, 0, 0, 1), "the mask colour over the camera")
    local path = ctx.tmp .. "/blur.png"
    t.eq(Engine.Render.WritePng(rig.target, path), true, "PNG written")
    local f = assert(io.open(path, "rb"))
    local head = f:read(8)
    f:close()
    t.eq(head, "\137PNG\r\n\26\n", "PNG signature")

    blur.Enable = false
    Engine.Object.Destroy(rig.go)
    Engine.Object.Destroy(rig.volumeObject)
end

function checks.commandBuffersAtOnce()
    local rt = Engine.RenderTexture(4, 4)
    local cmd = Engine.CommandBuffer("check")
    cmd:GetTemporaryRT("_CheckTemp", 2, 2)
    cmd:SetRenderTarget("_CheckTemp")
    cmd:ClearRenderTarget(false, true, Engine.Color(0, 1, 0, 1))
    cmd:Blit("_CheckTemp", rt)
    cmd:SetGlobalFloat("_CheckValue", 3)
    local was = Engine.Render.executePixels
    Engine.Render.executePixels = true
    Engine.Render.ExecuteCommandBuffer(cmd)
    Engine.Render.executePixels = was
    t.eq(rt:GetPixel(0, 3), Engine.Color(0, 1, 0, 1), "the temporary's colour copied")
    t.eq(Engine.Shader.GetGlobalFloat("_CheckValue"), 3, "global value")
    t.eq(Engine.Render.Ledger().temporaries, 0, "the temporary went back")
    local ref = Engine.Render.GetTemporary(4, 4)
    t.eq(ref.texture ~= nil, true, "a pool texture")
    Engine.Render.ReleaseTemporary(ref)
    t.eq(ref.stale, true, "stale after release")
    t.eq(ref.texture, nil, "a stale reference reads as none")
    t.raises(function() Engine.RenderTexture(0, 4) end, "outside 1 to 16384")
    t.raises(function() Engine.CommandBuffer("bad"):GetTemporaryRT("_Bad", 2, 2, 0, 0, 9) end,
        "temporary format 9 is unknown")
end

return checks
