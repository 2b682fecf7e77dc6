-- Pointer widgets as the game's screens use them, with pointers injected through
-- Engine.EventSystem: a listener on a cell of a scroll view, polygon and no-draw hit areas,
-- a button tinting several graphics, nested scroll views and mesh-text links; and the
-- safe-area and screen-adaptation nodes following Engine.Screen.
local t = require("runner")
local checks = {}

local function near(a, b, what)
    if math.abs(a - b) > 1e-2 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

-- An overlay canvas over the screen and the event system; the screen centre.
local function canvas(name)
    local go = Engine.GameObject(name)
    local c = go:AddComponent(Engine.Canvas)
    c.sortingOrder = 200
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

-- The checks of a module run side by side, so each one keeps to its own band of the screen.
-- and its own pointer id (one record per id).
local function tap(es, x, y, id)
    es:PointerDown(x, y, id)
    es:PointerUp(x, y, id)
end

function checks.listenerOnAScrollViewCell()
    local root, es, cx, cy = canvas("Widgets.listener")
    local y0 = 600
    local view = rect("Widgets.view", root, 0, y0, 400, 300)
    view:AddComponent(Engine.Image)
    local scroll = view:AddComponent(Engine.ScrollView)
    scroll.horizontal = false
    scroll.movementType = Engine.MovementType.Unrestricted
    local _, content = rect("Widgets.content", view, 0, 0, 400, 1200)
    scroll.content = content
    local cell = rect("Widgets.cell", content, 0, 0, 300, 100)
    cell:AddComponent(Engine.Image)
    local l = cell:AddComponent(Native.UIPointerListener)
    l:Awake() -- the creation step again: finds the same scroll view
    local clicks, longs, upSawLong = 0, 0, nil
    l.onClick = function() clicks = clicks + 1 end
    l.onLongClick = function(e)
        longs = longs + 1
        t.eq(e.pointerPress, cell, "the long press's record")
    end
    l.pointerUp = function(e) upSawLong = l:IsLongClickTriggered() end
    l.longClickDurationThreshold = 0.05
    local x, y = cx, cy + y0

    tap(es, x, y, 21)
    t.eq(clicks, 1, "a tap clicks")
    t.eq(upSawLong, false, "no long press on a tap")

    es:PointerDown(x, y, 21)
    t.waitUntil(function() return longs == 1 end, 600, "the long press")
    es:PointerUp(x, y, 21)
    t.eq(clicks, 1, "a long press does not click")
    t.eq(upSawLong, true, "IsLongClickTriggered() from pointerUp")

    -- A drag callback answering nil has not handled it: the scroll view moves.
    local drags = 0
    l.onDrag = function(e) drags = drags + 1 end
    coroutine.yield()
    es:PointerDown(x, y, 21)
    es:PointerMove(x, y + 20, 21)
    es:PointerMove(x, y + 60, 21)
    near(content.anchoredPosition.y, 40, "the scroll view took the drag")
    es:PointerUp(x, y + 60, 21)
    t.eq(drags, 2, "the callback heard both moves")
    t.eq(clicks, 1, "a drag does not click")

    -- A truthy answer keeps the scroll view still; the handler is callable from a script too.
    l.onDrag = function() return 1 end
    local before = content.anchoredPosition.y
    es:PointerDown(x, y, 21)
    es:PointerMove(x, y + 20, 21)
    es:PointerMove(x, y + 80, 21)
    near(content.anchoredPosition.y, before, "handled drags stay with the listener")
    l:OnDrag(es:GetPointerEvent(21))
    es:PointerUp(x, y + 80, 21)
    assert(l.onDrag ~= nil, "the callback reads back")
    Engine.Object.Destroy(root)
end

function checks.polygonAndNoDrawHitAreas()
    local root, es, cx, cy = canvas("Widgets.hits")
    local y0 = 200
    local go = rect("Widgets.triangle", root, 0, y0, 200, 200)
    go:AddComponent(Engine.Image)
    local collider = go:AddComponent(Engine.PolygonCollider2D)
    collider.points = { Engine.Vector2(-100, -100), Engine.Vector2(100, -100), Engine.Vector2(0, 100) }
    local polygon = go:AddComponent(Native.PolygonButton)
    local button = go:AddComponent(Engine.Button)
    local clicks = 0
    button.onClick:AddListener(function() clicks = clicks + 1 end)
    tap(es, cx, cy + y0 - 50, 22)
    t.eq(clicks, 1, "a tap inside the triangle")
    tap(es, cx - 90, cy + y0 + 90, 22)
    t.eq(clicks, 1, "a tap in the rectangle's corner, outside the triangle")
    assert(polygon:IsRaycastLocationValid(Engine.Vector2(cx, cy + y0), nil), "the centre is inside")
    assert(collider:OverlapPoint(Engine.Vector2(cx, cy + y0)), "the collider's own test")

    local area = rect("Widgets.nodraw", root, 300, y0, 100, 100):AddComponent(Native.NoDrawImage)
    t.eq(area.NoDraw, true, "no drawing by default")
    coroutine.yield()
    coroutine.yield()
    t.eq(area.canvasRenderer.vertexCount, 0, "no mesh")
    t.eq(es:Raycast(cx + 300, cy + y0), area.gameObject, "still hit")
    Engine.Object.Destroy(root)
end

function checks.multiImageButtonAndNestedScrolling()
    local root, es, cx, cy = canvas("Widgets.multi")
    local y0 = -200
    local go = rect("Widgets.multibutton", root, -300, y0, 200, 100)
    local own = go:AddComponent(Engine.Image)
    local a = rect("Widgets.tintA", go, 0, 0, 50, 50):AddComponent(Engine.Image)
    a.raycastTarget = false
    local b = go:AddComponent(Native.MultiImageButton)
    b.targetTintGraphics = { a }
    local colors = Engine.ColorBlock()
    colors.normalColor = Engine.Color(1, 0, 0, 1)
    colors.pressedColor = Engine.Color(0, 0, 1, 0.5)
    colors.fadeDuration = 0
    b.colors = colors
    near(a.canvasRenderer:GetColor().g, 0, "the listed graphic is tinted")
    es:PointerDown(cx - 300, cy + y0, 23)
    near(a.canvasRenderer:GetColor().b, 1, "pressed")
    near(a.canvasRenderer:GetColor().a, 0.5, "with alpha")
    es:PointerUp(cx - 300, cy + y0, 23)
    near(own.canvasRenderer:GetColor().g, 1, "the button's own graphic is left alone")

    -- A vertical view holding a horizontal one: a mostly vertical drag reaches the outer one.
    local outer = rect("Widgets.outer", root, 200, y0, 400, 300)
    outer:AddComponent(Engine.Image)
    local outerScroll = outer:AddComponent(Engine.ScrollView)
    outerScroll.horizontal = false
    outerScroll.movementType = Engine.MovementType.Unrestricted
    local _, outerContent = rect("Widgets.outerContent", outer, 0, 0, 400, 1200)
    outerScroll.content = outerContent
    local inner = rect("Widgets.inner", outerContent, 0, 0, 380, 200)
    inner:AddComponent(Engine.Image)
    local nested = inner:AddComponent(Native.UINestedScrollRect)
    local innerScroll = inner:GetComponent(Engine.ScrollView)
    innerScroll.vertical = false
    innerScroll.movementType = Engine.MovementType.Unrestricted
    local _, innerContent = rect("Widgets.innerContent", inner, 0, 0, 1200, 200)
    innerScroll.content = innerContent
    coroutine.yield()
    local x, y = cx + 200, cy + y0
    es:PointerDown(x, y, 23)
    for i = 1, 3 do es:PointerMove(x + 3 * i, y + 10 * i, 23) end
    t.eq(nested.parentScollRect, outerScroll, "the enclosing view")
    assert(outerContent.anchoredPosition.y > 1, "the outer view moved")
    es:PointerUp(x + 9, y + 30, 23)
    Engine.Object.Destroy(root)
end

function checks.meshTextLinks(ctx)
    local root, es, cx, cy = canvas("Widgets.links")
    local y0 = -600
    local go = rect("Widgets.link", root, 0, y0, 400, 100)
    local link = go:AddComponent(Native.UILink)
    local text = go:GetComponent(Engine.MeshText)
    text.fontSize = 20
    text.text = "ab <link=\"terms\">cd</link>"
    t.eq(text.drawnText, "ab cd", "tags out of the drawn text")
    t.eq(text.links[1].id, "terms", "the link's id")
    coroutine.yield()
    local got
    Native.UILink.linkAction = function(id, p) got = { id = id, p = p } end
    tap(es, cx - 130, cy + y0 + 40, 24) -- 'c': local (-140..-120, 30..50)
    Native.UILink.linkAction = nil
    assert(got, "linkAction was called")
    t.eq(got.id, "terms", "the link id")
    near(got.p.x, cx - 130, "the world point x")
    near(got.p.y, cy + y0 + 40, "the world point y")
    t.eq(text:FindIntersectingLink(cx - 190, cy + y0 + 40), -1, "'a' is no link")

    if ctx.booted then
        -- Script mode: the object wakes after the switch is set, and the script hears the up.
        local sgo = rect("Widgets.scriptLink", root, 0, y0 - 150, 400, 100)
        sgo:SetActive(false)
        local slink = sgo:AddComponent(Native.UILink)
        slink.UseLuaImpl = true
        sgo:SetActive(true)
        local stext = sgo:GetComponent(Engine.MeshText)
        stext.fontSize = 20
        stext.text = "<link=x>xxxx</link>"
        coroutine.yield()
        local called = false
        Native.UILink.linkAction = function() called = true end
        tap(es, cx - 190, cy + y0 - 150 + 40, 24)
        Native.UILink.linkAction = nil
        local env = slink.scriptEnv
        assert(env.awoken, "the link script woke")
        t.eq(env.ups, 1, "OnPointerUp reached the script")
        t.eq(called, false, "script mode never calls linkAction")
    end
    Engine.Object.Destroy(root)
end

-- A stretched rectangle under `parent`.
local function stretched(name, parent)
    local go, r = rect(name, parent, 0, 0, 0, 0)
    r.anchorMin = Engine.Vector2(0, 0)
    r.anchorMax = Engine.Vector2(1, 1)
    r.sizeDelta = Engine.Vector2(0, 0)
    return go, r
end

function checks.safeAreaFollowsTheScreen(ctx)
    if not ctx.booted then return end -- the nodes read the entry script's configuration
    local config = Native.NativeConfigManager.Instance
    local W, H = Engine.Screen.width, Engine.Screen.height
    local saved = Engine.Screen.safeArea
    local root = canvas("Widgets.safe")
    local go, r = stretched("Widgets.safeNode", root)
    go:SetActive(false) -- the node's creation sees the lists set below
    local _, top = rect("Widgets.safeTop", root, 0, 0, 100, 100)
    top.localPosition = Engine.Vector3(0, 300, 0)
    local node = go:AddComponent(Native.UISafeAreaNode)
    node.isStart = true
    node.topObjectList = { top }
    t.eq(node.isTop, true, "isTop by default")
    go:SetActive(true)
    t.eq(#node.initPosTop, 1, "saved at creation")
    t.eq(node.initPosTop[1].x, 100, "the saved height")
    coroutine.yield()
    local s = config.SceneScaleY
    assert(s > 0, "the scene scale is known after a start node's first frame")

    Engine.Screen.SetSafeArea(Engine.Rect(0, 40, W, H - 40 - 80))
    coroutine.yield()
    near(r.offsetMax.y, -80 / s, "the top edge moved down")
    near(r.offsetMin.y, 40 / s, "the bottom edge moved up")
    near(top.sizeDelta.y, 100 + 80 / s, "the top object stretched")
    near(top.localPosition.y, 300 + 80 / s, "and raised")
    node.initPosBottom = {}
    t.eq(#node.initPosBottom, 0, "saved values are writable")

    -- The canvas node: children shifted by anchor, the match decision at creation.
    local canvasGo = canvas("Widgets.safeCanvas")
    canvasGo:SetActive(false)
    local scaler = canvasGo:AddComponent(Engine.CanvasScaler)
    scaler.referenceResolution = Engine.Vector2(W, H)
    local injected = Engine.GameObject("Widgets.injected")
    local changer = canvasGo:AddComponent(Native.UIChangeToSafeAreaNode)
    changer.injections = { { name = "a", obj = injected }, { name = "empty" } }
    local bottomChild, bottomRect = rect("Widgets.bottomChild", canvasGo, 0, 50, 100, 100)
    bottomRect.anchorMin = Engine.Vector2(0.5, 0)
    bottomRect.anchorMax = Engine.Vector2(0.5, 0)
    local y0 = bottomRect.offsetMin.y
    canvasGo:SetActive(true)
    t.eq(scaler.matchWidthOrHeight, 1, "at the reference aspect: fit the height")
    coroutine.yield()
    near(bottomRect.offsetMin.y, y0 + 40 / s, "a bottom-anchored child raised")

    Engine.Screen.SetSafeArea(saved)
    coroutine.yield()
    near(r.offsetMax.y, 0, "the top edge back")
    near(top.sizeDelta.y, 100, "the top object back")
    near(bottomRect.offsetMin.y, y0, "the child back")

    -- The one-shot adaptations.
    Engine.Screen.SetSafeArea(Engine.Rect(12, 0, W - 12, H))
    local _, left = stretched("Widgets.left", root)
    left.gameObject:AddComponent(Native.UIAdaptation)
    near(left.offsetMin.x, 12, "the left edge moved by the safe area's pixels")
    Engine.Screen.SetSafeArea(saved)
    local bgGo, bg = rect("Widgets.bg", root, 0, 0, 10, 10)
    bgGo:SetActive(false)
    local fit = bgGo:AddComponent(Native.UIBGAutoChangeScale)
    fit.designSize = Engine.Vector2(2 * W, H) -- twice as wide as the screen
    bgGo:SetActive(true)
    near(bg.localScale.x, 2, "a narrower screen enlarges the background")
    fit:Execute()
    near(bg.localScale.y, 4, "again")
    local matcher = canvasGo:AddComponent(Native.UIAutoChangeMatchModel)
    scaler.matchWidthOrHeight = 0
    coroutine.yield()
    t.eq(scaler.matchWidthOrHeight, 1, "the match model on its first frame")
    Engine.Object.Destroy(canvasGo)
    Engine.Object.Destroy(injected)
    Engine.Object.Destroy(root)
end

return checks
