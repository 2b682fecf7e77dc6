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

return checks
