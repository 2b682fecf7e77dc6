-- Script-bound widgets made from scripts with the package's stand-in scripts, the table
-- view's events and predicates, the guide step and records, and the guide enumerations with
-- their labels.
local t = require("runner")
local checks = {}

function checks.guideEnumsAndLabels()
    local L = Native.EnumDisplayNameAttribute
    local cases = {
        { "GuideEventDialogType", "Left_Bottom", 1, "左下" },
        { "GuideEventDialogType", "Right_Top", 5, "右上" },
        { "GuideEventTriggerType", "FALSE", 900, "FALSE" },
        { "GuideEventTriggerType", "Can_Reach_Title_Id", 1400, "领取任务可以到达头衔" },
        { "GuideEventActionType", "Jump_Scene", 90, "跳转界面(会暂停后面事件触发)" },
        { "GuideEventActionType", "Guide_Do_Action", 140, "自定义动作" },
        { "GuideEventTagType", "Bottom", 4, "下" },
    }
    for _, c in ipairs(cases) do
        local owner, name, value, label = c[1], c[2], c[3], c[4]
        t.eq(Native[owner][name], value, owner .. "." .. name)
        t.eq(L.Find(owner, name), label, "label of " .. owner .. "." .. name)
        assert(Native.LuaEnumAttribute.IsMarked(owner), owner .. " is marked")
    end
    t.eq(L.Find("GuideEventTriggerType", "Nothing"), nil, "no label")
    local n = 0
    for _ in pairs(Native.GuideEventTriggerType) do n = n + 1 end
    t.eq(n, 12, "trigger types")
end

function checks.tableViewEventsAndPredicates()
    local go = Engine.GameObject("ScriptWidgets.table")
    go:AddComponent(Engine.LayoutRect)
    local lb = Native.UITableView
    local tv = go:AddComponent(lb)
    local scroll = go:GetComponent(Engine.ScrollView)
    assert(scroll ~= nil, "the table view brings its scroll view")
    t.eq(tv.itemSpace, 2, "itemSpace")
    t.eq(tv.cellAnimationName, "item", "cellAnimationName")
    t.eq(tv.horizontalAlignment, lb.TableViewHorizontalAlignment.Right, "horizontal alignment")
    t.eq(lb.TableViewVerticalAlignment.Buttom, 3, "Buttom")
    t.eq(tv:GetDefaultLuaScript(), "Framework/EngineExt/UITableView.lua", "default script")
    tv.inPieces = 2
    scroll.horizontal = false
    scroll.vertical = true
    assert(tv:showHorizontalAlignment() and not tv:showVerticalAlignment(), "vertical scrolling")
    tv.inPieces = 1
    assert(not tv:showHorizontalAlignment(), "one piece")
    -- Events through the event system reach the callbacks with the pointer record.
    local root = Engine.GameObject("ScriptWidgets.canvas")
    root:AddComponent(Engine.Canvas).sortingOrder = 100
    local es = Engine.EventSystem.current
    if es == nil then
        es = Engine.GameObject("ScriptWidgets.events"):AddComponent(Engine.EventSystem)
    end
    go.transform:SetParent(root.transform, false)
    go.transform.sizeDelta = Engine.Vector2(200, 200)
    go:AddComponent(Engine.Image)
    local seen = {}
    local function note(what)
        return function(e) seen[#seen + 1] = what .. ":" .. e.pointerId end
    end
    tv.pointerDown = note("down")
    tv.pointBeginDrag = note("begin")
    tv.pointEndDrag = note("end")
    tv.pointerUp = note("up")
    local cx, cy = Engine.Screen.width / 2, Engine.Screen.height / 2
    es:PointerDown(cx, cy, 3)
    es:PointerMove(cx, cy + 30, 3)
    assert(tv.isDragging, "dragging")
    es:PointerUp(cx, cy + 30, 3)
    assert(not tv.isDragging, "released")
    t.eq(table.concat(seen, " "), "down:3 begin:3 up:3 end:3", "forwarded events")
    Engine.Object.Destroy(root)
end

function checks.guideStepAndRecords(ctx)
    local trigger = Native.GuideEventTrigger()
    t.eq(trigger.isTrueId, true, "isTrueId")
    trigger.triggerType = Native.GuideEventTriggerType.Customize
    t.eq(trigger.triggerType, 1300, "triggerType")
    local dialog = Native.GuideEventDialog()
    t.eq(dialog.type, Native.GuideEventDialogType.Left_Bottom, "dialog type")
    t.eq(dialog.textStr, "", "textStr")
    if not ctx.booted then return end
    local param = Engine.GameObject("ScriptWidgets.param")
    param:AddComponent(Engine.LayoutRect).localPosition = Engine.Vector3(12, 34, 0)
    local go = Engine.GameObject("ScriptWidgets.guide")
    go:SetActive(false) -- settings first, then it wakes
    local g = go:AddComponent(Native.UIGuideEvent)
    g.scriptFile = "Modules/Common/GuideStep.lua"
    g.paramObjct1 = param
    g.triggers = { trigger }
    g.offset = Engine.Vector2(3, -4)
    g.targetPosition = Engine.Vector3(1, 1, 1)
    t.eq(g.tagType, Native.GuideEventTagType.Top, "tagType")
    t.eq(g.actionType, 0, "actionType")
    t.eq(g.triggers[1].triggerType, 1300, "the trigger record")
    t.eq(g.offset.y, -4, "offset")
    go:SetActive(true)
    t.waitUntil(function() return StandIns and StandIns.guideTarget end, 30, "the step's Start")
    t.eq(StandIns.guideTarget.x, 12, "target from the parameter's rectangle")
    t.eq(g.targetPosition.y, 34, "targetPosition")
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(param)
end

function checks.widgetsLoadTheirStandInScripts(ctx)
    if not ctx.booted then return end
    StandIns = {}
    local made = {}
    for _, w in ipairs({ "UITableView", "UITabButton", "OnlyShowInHighQuality", "UISwallowTouch" }) do
        local go = Engine.GameObject("ScriptWidgets." .. w)
        go:AddComponent(Engine.LayoutRect)
        made[w] = go:AddComponent(Native[w])
        t.eq(StandIns[w], made[w], w .. " loaded its default script")
        made[#made + 1] = go
    end
    assert(made.UISwallowTouch.gameObject:GetComponent(Native.UIPointerListener) ~= nil,
        "the touch blocker brings its pointer listener")
    t.eq(made.UITabButton.defaultPageIndex, 1, "defaultPageIndex")
    -- The lazy node and the skeleton loader load only what is authored.
    for _, w in ipairs({ "LazyLoadNode", "UISpineAsync" }) do
        local go = Engine.GameObject("ScriptWidgets." .. w)
        local c = go:AddComponent(Native[w])
        t.eq(StandIns[w == "UISpineAsync" and "UISpineTest" or w], nil, w .. " loads nothing by default")
        assert(c:GetDefaultLuaScript() ~= "", w .. " names a default")
        made[#made + 1] = go
    end
    local go = Engine.GameObject("ScriptWidgets.spine")
    go:SetActive(false)
    local spine = go:AddComponent(Native.UISpineAsync)
    spine.scriptFile = "Framework/EngineExt/UISpineTest.lua"
    spine.dataPath = "spine/a.json"
    go:SetActive(true)
    t.eq(StandIns.UISpineTest, spine, "the authored script")
    made[#made + 1] = go
    for _, o in ipairs(made) do Engine.Object.Destroy(o) end
end

return checks
