-- The endless carousel as scripts build and drive it: five cells, dragged with pointers
-- injected through Engine.EventSystem, with page toggles and Lua callbacks.
local t = require("runner")
local checks = {}

local function rect(name, parent, x, y, w, h)
    local go = Engine.GameObject(name)
    local r = go:AddComponent(Engine.LayoutRect)
    r:SetParent(parent.transform, false)
    r.anchoredPosition = Engine.Vector2(x, y)
    r.sizeDelta = Engine.Vector2(w, h)
    return go, r
end

local function names(content)
    local out = {}
    for i = 0, content.childCount - 1 do
        local go = content:GetChild(i).gameObject
        out[#out + 1] = go.name
    end
    return table.concat(out, ",")
end

local function onToggle(list)
    local on = {}
    for i = 0, list.childCount - 1 do
        if list:GetChild(i).gameObject:GetComponent(Engine.Toggle).isOn then on[#on + 1] = i end
    end
    return table.concat(on, ",")
end

function checks.dragAFiveCellCarousel()
    local root = Engine.GameObject("Carousel.canvas")
    root:AddComponent(Engine.Canvas).sortingOrder = 100
    local es = Engine.EventSystem.current
    if es == nil then
        es = Engine.GameObject("Carousel.events"):AddComponent(Engine.EventSystem)
    end
    local cx, cy = Engine.Screen.width / 2, Engine.Screen.height / 2
    local view = rect("Carousel.view", root, 0, 0, 500, 200)
    view:AddComponent(Engine.Image)
    local cv = view:AddComponent(Native.CarouselView)
    local scroll = view:GetComponent(Engine.ScrollView)
    assert(scroll ~= nil, "the carousel brings its scroll view")
    local _, content = rect("Carousel.content", view, 0, 0, 100, 100)
    scroll.content = content
    local cell = rect("Carousel.cell", root, 0, 400, 100, 100)
    local list = rect("Carousel.toggles", root, 0, -150, 200, 20)
    local toggle = rect("Carousel.toggle", root, 0, -400, 10, 10)
    toggle:AddComponent(Engine.Toggle).isOn = false

    cv.itemCount = 5
    cv.cellPrefab = cell
    cv.toggleList = list.transform
    cv.togleItem = toggle
    cv.autoScrollInteral = 1000
    t.eq(cv.dragDirection, Native.CarouselView.DragDirection.Left, "initial direction")
    local updates, pages, made = {}, {}, 0
    cv.onCreatItem = function(i, tr) made = made + 1 end
    cv.onUpdateItem = function(row, c) updates[#updates + 1] = row .. ":" .. c.gameObject.name end
    cv.onPageChanged = function(i, c) pages[#pages + 1] = i .. ":" .. c.gameObject.name end
    coroutine.yield() -- the first frame builds
    coroutine.yield()
    t.eq(names(content), "0,1,2,3,4", "cells")
    t.eq(made, 5, "onCreatItem")
    t.eq(table.concat(updates, " "), "0:0 1:1 2:2 3:3 4:4", "onUpdateItem")
    t.eq(pages[1], "0:0", "first page")
    t.eq(list.transform.childCount, 5, "toggles")
    t.eq(onToggle(list.transform), "0", "first toggle on")

    updates = {}
    es:PointerDown(cx, cy)
    es:PointerMove(cx + 20, cy) -- the drag begins here
    coroutine.yield()
    es:PointerMove(cx + 80, cy)
    coroutine.yield()
    t.eq(cv.dragDirection, Native.CarouselView.DragDirection.Right, "dragged right")
    t.eq(names(content), "4,0,1,2,3", "the last cell went to the front")
    t.eq(table.concat(updates, " "), "4:4", "the moved cell was filled")
    t.eq(content:GetChild(0).anchoredPosition.x, -100, "in front of 0")
    es:PointerMove(cx + 120, cy)
    coroutine.yield()
    coroutine.yield()
    t.eq(cv.pageIndex, 1, "page index at x = 100")
    t.eq(pages[#pages], "1:0", "onPageChanged: the child at sibling position 1")
    t.eq(onToggle(list.transform), "4", "the toggle of page 1")
    es:PointerUp(cx + 120, cy)

    local seen = {}
    cv:RefreshItemsUI(function(row, c) seen[#seen + 1] = row end)
    t.eq(table.concat(seen, ","), "0,1,2,3,4", "RefreshItemsUI in creation order")
    cv:Pause()
    assert(cv.isPause, "paused")
    cv:Resume()
    Engine.Object.Destroy(root)
    Engine.Object.Destroy(cell)
end

return checks
