-- The UI snapshot as scripts reach it: a global capture with a callback, the sampling size,
-- the captured texture and its pixels, and the snapshot image's own capture and release.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1.5 / 255 then
        error(string.format("%s: expected %.4f, got %.4f", what, b, a), 2)
    end
end

function checks.captureTheScreenAndReadAPixel()
    -- The package's shader list gives "Hidden/UIEffectSnapshot" two copying passes.
    local R = Native.UIEffectSnapshotRequest
    local was = Engine.Render.executePixels
    Engine.Render.executePixels = true
    local w, h = Native.UIEffectSnapshotUpdater.GetSamplingSize(R.DownSamplingRate.x4)
    t.eq(w > 0 and h > 0, true, "sampling size")

    local got, screenPx
    local request = Native.UIEffectSnapshot.CaptureForGlobal(R.EffectMode.None, 1, R.ColorMode.Multiply, 1,
        Engine.Color(0, 0, 0, 0), R.BlurMode.None, 1, 1, R.DownSamplingRate.x4, R.DownSamplingRate.x4,
        Engine.FilterMode.Point, function(r)
            got = r
            screenPx = Engine.Render.screenImage:GetPixel(0, 0)
        end)
    t.eq(request.globalMode, true, "a global capture")
    t.eq(request.effectColor, Engine.Color(1, 1, 1, 1), "the zero colour counts as white")
    -- A block in the corner, wide enough to survive the down-sampling.
    local screen = Engine.Render.screenImage
    for y = 0, 15 do
        for x = 0, 15 do screen:SetPixel(x, y, Engine.Color(0.2, 0.4, 0.6, 1)) end
    end
    t.waitUntil(function() return got ~= nil end, 10, "the capture's callback")
    Engine.Render.executePixels = was
    t.eq(got == request, true, "the callback gets the request")
    local tex = got.renderTexture
    t.eq(tex ~= nil, true, "a result texture")
    t.eq(tex.width, w, "width")
    t.eq(tex.height, h, "height")
    t.eq(Native.UIEffectSnapshotUpdater.globalCapturedTexture == tex, true, "the shared texture")
    local px = tex:GetPixel(0, 0)
    near(px.r, screenPx.r, "red")
    near(px.g, screenPx.g, "green")
    near(px.b, screenPx.b, "blue")
    t.eq(request.commandBuffer, nil, "the buffer went back")
    t.raises(function() request.blurMode = 7 end, "not one of its values")
    request.blurIterations = 12
    t.eq(request.blurIterations, 8, "clamped")
end

function checks.snapshotImageCapturesAndReleases()
    local canvasObject = Engine.GameObject("snapshot check canvas")
    canvasObject:AddComponent(Engine.LayoutRect)
    canvasObject:AddComponent(Engine.Canvas)
    local go = Engine.GameObject("snapshot check image")
    go:AddComponent(Engine.LayoutRect)
    go.transform:SetParent(canvasObject.transform, false)
    local snap = go:AddComponent(Native.UIEffectSnapshot)
    t.eq(snap.fitToScreen, true, "fits by default")
    t.eq(snap.request ~= nil, true, "its own request")
    local calls = 0
    snap:Capture(function() calls = calls + 1 end)
    t.waitUntil(function() return calls > 0 end, 10, "the image's capture")
    t.eq(snap.capturedTexture ~= nil, true, "captured")
    t.eq(snap.texture == snap.capturedTexture, true, "shown")
    local canvasRect = canvasObject.transform.rect
    t.eq(go.transform.rect.width, canvasRect.width, "fitted width")
    snap:Release()
    t.eq(snap.capturedTexture, nil, "released")
    t.eq(snap.texture, nil, "shows nothing")
    Native.UIEffectSnapshot.CaptureForGlobal(nil, function() error("never called") end)
    Engine.Object.Destroy(canvasObject)
end

return checks
