-- The radial blur, the shader clock, the grab pass and the depth stand-ins as scripts
-- reach them.
local t = require("runner")
local checks = {}

local function recordsOf(buffer, cam)
    local out = {}
    local id = cam:GetInstanceID()
    for _, r in ipairs(Engine.Render.LastFrame()) do
        if r.buffer == buffer and r.camera == id then
            local s = r.kind
            if r.kind == "Blit" then
                local function name(x) return x.kind == "Temporary" and x.name or x.kind end
                s = s .. " " .. name(r.source) .. ">" .. name(r.dest)
            elseif r.property ~= "" then
                s = s .. " " .. r.property
            end
            out[#out + 1] = s
        end
    end
    return table.concat(out, ", ")
end

-- The records of `cam`'s last frame from "BeginSample tag" to "EndSample tag", draws included.
local function between(tag, cam)
    local out, inside = {}, false
    local id = cam:GetInstanceID()
    local function name(x) return x.kind == "Temporary" and x.name or x.kind end
    for _, r in ipairs(Engine.Render.LastFrame()) do
        if r.camera == id then
            if r.kind == "BeginSample" and r.property == tag then inside = true end
            if inside then
                local s = r.kind
                if r.kind == "Blit" then
                    s = s .. " " .. name(r.source) .. ">" .. name(r.dest)
                elseif r.kind == "DrawRenderers" or r.kind == "SetRenderTarget" then
                    s = s .. " " .. name(r.dest)
                elseif r.kind == "DrawRenderer" then
                    s = s .. " " .. r.property .. ">" .. name(r.dest)
                elseif r.kind ~= "RenderState" and r.property ~= "" then
                    s = s .. " " .. r.property
                end
                out[#out + 1] = s
            end
            if inside and r.kind == "EndSample" and r.property == tag then break end
        end
    end
    return table.concat(out, ", ")
end

function checks.smallPassesAndTheRadialBlurInOneCamera()
    local shader = Engine.Shader.Create("Check/RadialBlur", { { name = "_Param", type = "Vector" } },
        { { kind = "copy" } })
    local go = Engine.GameObject("passes check camera")
    local cam = go:AddComponent(Engine.Camera)
    cam.targetTexture = Engine.RenderTexture(200, 100)
    cam.postProcessing = true
    local asset = Engine.RendererAsset()
    local timer = Native.CustomTimer()
    asset:AddFeature(timer)
    local grab = Native.Grab()
    grab.downSample = 3
    asset:AddFeature(grab)
    asset:AddFeature(Native.DepthCopy())
    asset:AddFeature(Native.DepthOnly())
    local blur = Native.RadialBlurRendererFeature()
    blur.blurMaterial = Engine.Material(shader)
    asset:AddFeature(blur)
    Engine.Shader.Create("Tessary/TintBlit", {}, { { kind = "copy" } })
    Engine.Shader.Create("Tessary/BlitTransparentBG", {}, { { kind = "copy" } })
    local objects = Engine.Shader.Create("Check/Objects", { { name = "_Color", type = "Color" } }, {
        { kind = "fill", property = "_Color", tag = "SRPDefaultUnlit" },
        { kind = "fill", property = "_Color", tag = "OutlineColor" },
        { kind = "fill", property = "_Color", tag = "OutlineBlurH" } })
    local layered = Native.RenderObjectsByLayer()
    local settings = layered.settings
    settings.downSample = 2
    settings.passTag = "Check Layer"
    local filter = settings.filterSettings
    filter.LayerMask = 8
    settings.filterSettings = filter
    t.eq(layered.settings.filterSettings.LayerMask, 8, "filter settings assigned back")
    asset:AddFeature(layered)
    local outline = Native.OutlineRendererFeature()
    local of = outline.settings.filterSettings
    of.LayerMask = 8
    of.RenderingLayerMask = 1
    outline.settings.filterSettings = of
    asset:AddFeature(outline)
    cam.renderer = asset
    local object = Engine.GameObject("passes check object")
    object.layer = 3
    object.transform.position = Engine.Vector3(10, 10, 1)
    local mr = object:AddComponent(Engine.MeshRenderer)
    mr.mesh = Engine.Mesh()
    mr.mesh.vertices = { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 5, 0), Engine.Vector3(5, 5, 0) }
    mr.mesh.triangles = { 0, 1, 2 }
    mr.sharedMaterial = Engine.Material(objects)
    local volumeObject = Engine.GameObject("passes check volume")
    local volume = volumeObject:AddComponent(Engine.Volume)
    volume.priority = 1000
    local rb = volume.profile:Add("RadialBlur")
    t.eq(rb:IsActive(), false, "off by default")
    t.eq(rb.iteration.value, 2, "default iteration")
    rb.on.value = true
    rb.blurOffset.value = 0.05
    rb.iteration.value = 10
    local ov = volume.profile:Add("OutlineVolume")
    ov.on.value = true
    ov.downSample.value = 2

    Native.CustomTimer.useCustomTime = true
    Native.CustomTimer.customTime = 12.5
    coroutine.yield()
    coroutine.yield() -- a check may start after its frame's render phase
    t.eq(Engine.Shader.GetGlobalFloat("_CustomTimer"), 12.5, "the fixed clock")
    t.eq(recordsOf("CustomTimer", cam), "SetGlobalFloat _CustomTimer", "timer buffer")
    t.eq(recordsOf("Grab", cam), "Blit CameraTarget>_GrabTex, SetGlobalTexture _GrabTex", "grab buffer")
    t.eq(grab.grabPass.downSample, 3, "grab divisor copied at create")
    t.eq(recordsOf("Radial Blur Effect", cam),
        "SetGlobalTexture _MainTex, GetTemporary RadialBlurTemp, Blit CameraTarget>RadialBlurTemp, "
            .. "Blit RadialBlurTemp>CameraTarget", "radial blur order")
    local p = blur.blurMaterial:GetVector("_Param")
    t.eq(math.abs(p.x - 0.05) < 1e-6 and p.y == 10 and p.z == 0.5 and p.w == 0.5, true, "_Param")
    t.eq(blur._blurPass._blurVolume == rb, true, "volume held")
    t.eq(Native.RadialBlurRendererFeature.RadialBlurPass.RenderTag, "Radial Blur Effect", "tag")
    local lname = "_layerRT"
    for _, r in ipairs(Engine.Render.LastFrame()) do
        if r.kind == "GetTemporary" and r.property:sub(1, 8) == "_layerRT" and r.camera == cam:GetInstanceID() then
            lname = r.property
            t.eq(r.value.x, 100, "layer texture width")
            t.eq(r.value.y, 50, "layer texture height")
        end
    end
    t.eq(between("Check Layer", cam),
        "BeginSample Check Layer, Blit CameraTarget>" .. lname .. ", DrawRenderers " .. lname
            .. ", DrawShaderTag UniversalForward, DrawShaderTag LightweightForward, DrawShaderTag SRPDefaultUnlit"
            .. ", RenderState, DrawRenderer SRPDefaultUnlit>" .. lname .. ", Blit " .. lname
            .. ">CameraTarget, EndSample Check Layer", "layer pass order")
    t.eq(between("OutlineRendererFeature", cam),
        "BeginSample OutlineRendererFeature, DrawRenderers _OutlineRT, DrawShaderTag OutlineColor, RenderState"
            .. ", DrawRenderer OutlineColor>_OutlineRT, SetGlobalTexture _EdgeTex, SetRenderTarget CameraTarget"
            .. ", DrawRenderers CameraTarget, DrawShaderTag OutlineBlurH, RenderState"
            .. ", DrawRenderer OutlineBlurH>CameraTarget, SetGlobalTexture _EdgeTex, SetRenderTarget CameraTarget"
            .. ", EndSample OutlineRendererFeature", "outline order")
    t.eq(outline.outlinePass.downsample, 2, "outline divisor from the volume")

    Native.CustomTimer.useCustomTime = false
    coroutine.yield()
    local clock = Engine.Shader.GetGlobalFloat("_CustomTimer")
    t.eq(clock >= 0 and clock < 300, true, "the scene clock")
    rb.on.value = false
    coroutine.yield()
    t.eq(recordsOf("Radial Blur Effect", cam), "", "nothing while off")
    local ledger = Engine.Render.Ledger()
    t.eq(ledger.temporaries, 0, "no temporary held between frames")
    t.eq(#ledger.diagnostics, 0, "no diagnostics")
    Native.CustomTimer.customTime = 0
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(volumeObject)
    Engine.Object.Destroy(object)
end

function checks.meshesAndMeshRenderers()
    local mesh = Engine.Mesh()
    mesh.name = "check quad"
    mesh.vertices = { Engine.Vector3(0, 0, 0), Engine.Vector3(0, 2, 0), Engine.Vector3(4, 2, 0), Engine.Vector3(4, 0, 0) }
    mesh.uv = { Engine.Vector2(0, 0), Engine.Vector2(0, 1), Engine.Vector2(1, 1), Engine.Vector2(1, 0) }
    mesh.subMeshCount = 2
    mesh:SetTriangles({ 0, 1, 2 }, 0)
    mesh:SetTriangles({ 0, 2, 3 }, 1)
    t.eq(#mesh.triangles, 6, "both submeshes")
    t.eq(mesh.bounds.center, Engine.Vector3(2, 1, 0), "bounds centre")
    t.eq(mesh.bounds.size, Engine.Vector3(4, 2, 0), "bounds size")
    mesh:RecalculateNormals()
    t.eq(mesh.normals[4], Engine.Vector3(0, 0, -1), "normal")
    local ok, err = pcall(function() mesh.triangles = { 0, 1, 9 } end)
    t.eq(ok, false, "an index past the vertices is refused")
    t.eq(tostring(err):find("outside") ~= nil, true, "with a reason")
    local copy = Engine.Mesh(mesh)
    mesh:Clear()
    t.eq(copy.vertexCount, 4, "a copy keeps its vertices")

    local go = Engine.GameObject("mesh check")
    go.layer = 3
    go.transform.position = Engine.Vector3(10, 20, 0)
    local r = go:AddComponent(Engine.MeshRenderer)
    t.eq(r.renderingLayerMask, 1, "rendering-layer mask default")
    r.mesh = copy
    t.eq(r.bounds.min, Engine.Vector3(10, 20, 0), "world bounds")
    t.eq(r.mesh == copy, true, "mesh kept")
    Engine.Object.Destroy(go)
end

return checks
