-- The UI mesh renderer as scripts reach it: a mesh under a rectangular mask, scaled to its
-- rectangle, clipped, culled when the mask loses its area, with the stencil of mask mode.
local t = require("runner")
local checks = {}

function checks.meshRendererUnderAMask()
    local canvasObject = Engine.GameObject("ui mesh check canvas")
    canvasObject:AddComponent(Engine.LayoutRect)
    canvasObject:AddComponent(Engine.Canvas)
    local maskObject = Engine.GameObject("ui mesh check mask")
    local maskRect = maskObject:AddComponent(Engine.LayoutRect)
    maskObject.transform:SetParent(canvasObject.transform, false)
    maskRect.sizeDelta = Engine.Vector2(80, 80)
    local mask = maskObject:AddComponent(Engine.RectMask2D)

    local go = Engine.GameObject("ui mesh check renderer")
    go:SetActive(false)
    local rect = go:AddComponent(Engine.LayoutRect)
    go.transform:SetParent(maskObject.transform, false)
    rect.sizeDelta = Engine.Vector2(300, 100)
    local cr = go:AddComponent(Engine.CanvasRenderer)
    local r = go:AddComponent(Native.UIMeshRenderer)
    local mesh = Engine.Mesh()
    mesh.vertices = { Engine.Vector3(-1, -1, 0), Engine.Vector3(1, -1, 0), Engine.Vector3(1, 1, 0),
        Engine.Vector3(-1, 1, 0) }
    mesh.triangles = { 0, 1, 2, 2, 3, 0 }
    r.mesh = mesh
    r.Material = Engine.Material(Engine.Shader.Find("UI/Default"))
    r.mask = true
    r._animatableProperties = { Native.UIMeshRenderer.AnimatableProperty("_Color", 0) }
    local changes = {}
    local token = r:AddCullStateListener(function(culled) changes[#changes + 1] = culled end)
    go:SetActive(true)

    t.eq(mesh.vertices[3].x, 1, "the source is kept")
    t.eq(cr:GetMaterial():GetInt("_StencilComp"), 8, "mask mode writes the stencil")
    t.eq(cr:GetMaterial():GetInt("_ColorMask"), 0, "hidden mask graphic")
    t.eq(mask.clippableCount, 1, "registered with the mask")
    -- Two frames: a check may start outside a frame, and masks clip after the updates.
    coroutine.yield()
    coroutine.yield()
    t.eq(r.cachedWidth, 300, "rebuilt at its size")
    t.eq(r.culled, false, "a valid clip rectangle does not cull")
    t.eq(cr.hasRectClipping, true, "clipped")
    t.eq(cr.clipRect.width, 80, "to the mask")

    maskRect.sizeDelta = Engine.Vector2(0, 80)
    coroutine.yield()
    t.eq(r.culled, true, "culled once the mask has no area")
    t.eq(#changes, 1, "one change")
    t.eq(changes[1], true, "raised with the new state")
    coroutine.yield()
    t.eq(#changes, 1, "a repeated state raises nothing")
    t.raises(function() Native.UIMeshRenderer.AnimatableProperty("_X", 9) end, "is not 0 to 4")
    r:RemoveCullStateListener(token)
    Engine.Object.Destroy(canvasObject)
end

return checks
