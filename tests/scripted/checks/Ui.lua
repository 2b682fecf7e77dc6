-- The canvas UI as scripts build and drive it: a canvas with a button and a scroll view,
-- tapped and dragged through Engine.EventSystem.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-2 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

-- A canvas over the screen with an event system; returns both and the screen centre.
local function canvas(name)
    local go = Engine.GameObject(name)
    local c = go:AddComponent(Engine.Canvas)
    c.sortingOrder = 100 -- above whatever else the package shows
    local es = Engine.EventSystem.current
    if es == nil then
        es = Engine.GameObject(name .. ".events"):AddComponent(Engine.EventSystem)
    end
    return go, es, Engine.Screen.width / 2, Engine.Screen.height / 2
end

local function rect(name, parent, x, y, w, h)
    local go = Engine.GameObject(name)
    local r = go:AddComponent(Engine.LayoutRect)
    r:SetParent(parent.transform, false)
    r.anchoredPosition = Engine.Vector2(x, y)
    r.sizeDelta = Engine.Vector2(w, h)
    return go, r
end

function checks.tapAButton()
    local root, es, cx, cy = canvas("Ui.tap")
    t.eq(root.transform.rect.width, Engine.Screen.width, "canvas width")
    -- The checks of a module run side by side: this one uses the left of the screen.
    cx = cx - 270
    local go = rect("Ui.button", root, -270, 0, 200, 80)
    local image = go:AddComponent(Engine.Image)
    local button = go:AddComponent(Engine.Button)
    t.eq(button.targetGraphic, image, "target graphic")
    local clicks = 0
    local function onClick() clicks = clicks + 1 end
    button.onClick:AddListener(onClick)
    t.eq(es:Raycast(cx, cy), go, "the button is under the centre")
    es:PointerDown(cx, cy)
    t.eq(button.currentSelectionState, Engine.SelectionState.Pressed, "pressed")
    es:PointerUp(cx, cy)
    t.eq(clicks, 1, "one click")
    button.onClick:RemoveListener(onClick)
    es:PointerDown(cx, cy)
    es:PointerUp(cx, cy)
    t.eq(clicks, 1, "removed listener")
    -- Graphics rebuild at the end of a frame: wait until one has passed.
    coroutine.yield()
    coroutine.yield()
    assert(image.canvasRenderer.vertexCount == 4, "the image was built after the frame")
    Engine.Object.Destroy(root)
end

function checks.dragAScrollView()
    local root, es, cx, cy = canvas("Ui.scroll")
    cx = cx + 270
    local view = rect("Ui.view", root, 270, 0, 300, 300)
    view:AddComponent(Engine.Image)
    local scroll = view:AddComponent(Engine.ScrollView)
    local _, content = rect("Ui.content", view, 0, 0, 300, 900)
    scroll.content = content
    scroll.horizontal = false
    scroll.movementType = Engine.MovementType.Unrestricted
    local moved = 0
    scroll.onValueChanged:AddListener(function(pos) moved = moved + 1 end)
    coroutine.yield()
    es:PointerDown(cx, cy)
    es:PointerMove(cx, cy + 20)
    assert(scroll.dragging, "dragging after 20 px")
    es:PointerMove(cx, cy + 60)
    near(content.anchoredPosition.y, 40, "content follows the pointer since begin-drag")
    coroutine.yield()
    assert(moved >= 1, "value changed")
    es:PointerUp(cx, cy + 60)
    assert(not scroll.dragging, "released")
    Engine.Object.Destroy(root)
end

function checks.canvasScalerAndGroups()
    local root = canvas("Ui.scaled")
    local scaler = root:AddComponent(Engine.CanvasScaler)
    scaler.uiScaleMode = Engine.ScaleMode.ScaleWithScreenSize
    scaler.referenceResolution = Engine.Vector2(Engine.Screen.width / 2, Engine.Screen.height / 2)
    near(root:GetComponent(Engine.Canvas).scaleFactor, 2, "scale factor")
    near(root.transform.rect.width, Engine.Screen.width / 2, "canvas width at scale 2")
    local group = root:AddComponent(Engine.CanvasGroup)
    group.alpha = 0.5
    local v = Engine.UIVertex()
    v.color = Engine.Color(0.5, 0, 0, 1)
    t.eq(v.color32[1], 128, "half to even")
    Engine.Object.Destroy(root)
end

function checks.sceneObjectHelpers()
    local R = t -- the runner; `t` is a transform below
    local X = Native.UnityEngineObjectExtention
    local root = canvas("Ui.helpers")
    local go = Engine.GameObject("Ui.t")
    local t = go.transform
    t.localEulerAngles = Engine.Vector3(10, 20, 30)
    t:SetLocalRotationZ(90)
    local e = t.localEulerAngles
    near(e.x, 10, "x kept")
    near(e.y, 20, "y kept")
    near(e.z, 90, "z set")
    t:SetLocalScale(2)
    near(t.localScale.y, 2, "uniform scale")
    X.SetPositionY(t, 7)
    near(t.position.y, 7, "static form")

    local img, r = rect("Ui.rect", root, 12, 34, 100, 50)
    local x, y = r:GetAnchoredPosition()
    R.eq(x, 12, "anchored x")
    R.eq(y, 34, "anchored y")
    r:SetAnchoredPositionX(5)
    local x2, y2 = X.GetAnchoredPosition(r)
    R.eq(x2, 5, "anchored x after the setter")
    R.eq(r:GetRectWidth(), 100, "rect width")
    local image = img:AddComponent(Engine.Image)
    image:SetColorA(0.25)
    near(image.color.a, 0.25, "alpha channel")
    near(Engine.Vector2(-1, 0):Argument(), math.pi, "Argument")
    R.eq(Engine.Vector2(1, 0):Cross(Engine.Vector2(0, 1)), 1, "Cross")

    local child = Engine.GameObject("Ui.child")
    child.transform:SetParent(go.transform)
    local off = Engine.GameObject("Ui.off")
    off.transform:SetParent(go.transform)
    off:SetActive(false)
    X.SetLayer(go, 5)
    R.eq(go.layer, 5, "layer set")
    R.eq(child.layer, 5, "active child")
    R.eq(off.layer, 0, "inactive child kept")
    assert(X.IsNull(nil), "IsNull(nil)")
    assert(X.IsGameObject(go) and not X.IsGameObject(t), "IsGameObject")
    R.raises(function() X.SetPositionX(nil, 1) end, "SetPositionX")

    local holder, hr = rect("Ui.holder", root, 0, 0, 10, 10)
    local m = holder:AddComponent(Native.UIMatchContentSize)
    m.matchWidth = true
    m.matchHeight = true
    m.padding = Engine.Vector2(10, 0)
    local function child(x0, y0, x1, y1)
        local c, cr = rect("Ui.fit", holder, 0, 0, x1 - x0, y1 - y0)
        cr.pivot = Engine.Vector2(0, 0)
        cr.localPosition = Engine.Vector3(x0, y0, 0)
        return cr
    end
    child(-50, -20, 50, 20)
    local leaf = child(60, -10, 100, 10)
    local size = m:CalculateSizeDelta()
    R.eq(size.x, 160, "fitted width")
    R.eq(size.y, 40, "fitted height")
    X.ForceRebuildLayoutImmediate(leaf)
    coroutine.yield()
    coroutine.yield()
    R.eq(hr.sizeDelta.x, 160, "refit after the request")
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(root)
end

function checks.bezierMoves()
    local root = canvas("Ui.bezier")
    local _, a = rect("Ui.bezierAnchor", root, 0, 0, 10, 10)
    local _, l = rect("Ui.bezierLocal", root, 0, 0, 10, 10)
    l.localPosition = Engine.Vector3(0, 0, 5)
    local ends = 0
    local ta = a:DOBezierAnchorMove(Engine.Vector2(100, 0), Engine.Vector2(100, 100), 0.1)
        :OnComplete(function() ends = ends + 1 end)
    local tl = Native.UnityEngineObjectExtention.DOBezierLocalMove(l, Engine.Vector2(0, 50),
        Engine.Vector2(-40, 20), 0.1):OnComplete(function() ends = ends + 1 end)
    assert(ta:IsActive() and tl:IsActive(), "both moves run")
    t.waitUntil(function() return ends == 2 end, 200, "both moves end")
    near(a.anchoredPosition.x, 100, "anchored end x")
    near(a.anchoredPosition.y, 100, "anchored end y")
    near(l.localPosition.x, -40, "local end x")
    near(l.localPosition.y, 20, "local end y")
    t.eq(l.localPosition.z, 0, "the local move flattens z")
    Engine.Object.Destroy(root)
end

return checks
