-- Device pieces as scripts reach them: the device stand-ins, the gyroscope camera, vibration,
-- the masked float, the frame-rate overlay, and the WebSocket client with its helpers. The
-- echo round trip needs ctx.ws ({ url = an echo server }) and is skipped without it.
local t = require("runner")
local checks = {}

local WS = Engine.WebSocket
local U = Native.WebSocketUtils

local D = Engine.Device

local function near(a, b, what)
    if math.abs(a - b) > 1e-3 then
        error(string.format("%s: expected %s, got %s", what, tostring(b), tostring(a)), 2)
    end
end

function checks.deviceStandInsDisplayAndDebugRays()
    D.gyroscopeSupported = true
    t.eq(D.gyroscopeSupported, true, "gyroscope flag")
    D.gravity = { x = 0.5, y = -0.5, z = 0 }
    near(D.gravity.x, 0.5, "gravity x")
    D.gyroscopeEnabled = false
    t.eq(D.gyroscopeEnabled, false, "sensor switch")
    local n = #D.vibrations
    local before = Engine.Time.realtimeSinceStartup
    D.Vibrate()
    local after = Engine.Time.realtimeSinceStartup
    t.eq(#D.vibrations, n + 1, "a pulse is recorded")
    -- the real clock runs on between the calls (far on a slow build), so bracket it
    local at = D.vibrations[n + 1]
    t.eq(at >= before - 1e-6 and at <= after + 1e-6, true,
        string.format("with its real time: %s not in [%s, %s]", at, before, after))

    Engine.Screen.SetCurrentResolution(2400, 1080, 60000, 1001)
    local res = Engine.Screen.currentResolution
    t.eq(res.width, 2400, "display width")
    t.eq(res.refreshRateRatio.numerator, 60000, "refresh numerator")
    near(res.refreshRateRatio.value, 59.94006, "refresh rate")
    t.raises(function() Engine.Screen.SetCurrentResolution(1, 1, 60, 0) end, "denominator")
    Engine.Screen.SetCurrentResolution(1920, 1080)

    Engine.Debug.DrawRay({ x = 1, y = 2, z = 3 }, { x = 0, y = 1, z = 0 }, { r = 1, g = 0, b = 0, a = 1 })
    local rays = Engine.Debug.DrawnRays()
    t.eq(#rays > 0, true, "a ray this frame")
    t.eq(rays[#rays].origin.z, 3, "ray origin")
    coroutine.yield()
    for _, r in ipairs(Engine.Debug.DrawnRays()) do
        t.eq(r.origin.z ~= 3, true, "rays last one frame")
    end
end

function checks.gyroscopeSwingsTheMainCamera()
    local camObject = Engine.GameObject("Gyro Camera")
    local cam = camObject:AddComponent(Engine.Camera)
    camObject.transform.position = { x = 0, y = 1, z = -10 }
    t.eq(Engine.Camera.main, nil, "untagged: no main camera")
    camObject.tag = "MainCamera"
    t.eq(Engine.Camera.main, cam, "tagged main camera")

    D.gyroscopeSupported = true
    D.gravity = { x = 0, y = -1, z = 0 }
    local g = Engine.GameObject("Gyro"):AddComponent(Native.Gyroscope)
    g.angleRange = 10
    t.eq(g.sensitivity, 0.5, "default sensitivity")
    coroutine.yield()
    coroutine.yield()
    near(camObject.transform.position.z, -10, "level: at the start")
    D.gravity = { x = 0.5, y = -0.8660254, z = 0 }
    coroutine.yield()
    coroutine.yield()
    -- The offset (0, 0, -5) turned by -10 degrees about up, from the point (0, 1, -5).
    near(camObject.transform.position.x, 5 * math.sin(math.rad(10)), "end of the arc")
    g.enabled = false
    t.eq(camObject.transform.position.x, 0, "restored on disable")
    g.gameObject:SetActive(false)
    camObject:SetActive(false)
end

function checks.vibratorPulses()
    D.ClearVibrations()
    local v = Native.Vibrator.Instance
    t.eq(Native.Vibrator.UNIT_VIBRATE_DURATION, 0.5, "pulse spacing")
    v:Vibrate(2, 0)
    v:Vibrate(2, 0) -- the same routine, now with two pulses left
    t.eq(#D.vibrations, 1, "first pulse at once")
    t.waitUntil(function() return #D.vibrations == 3 end, 3000, "the later pulses")
    local gap = D.vibrations[2] - D.vibrations[1]
    t.eq(gap >= 0.5 and gap < 1.5, true, "half a second apart, got " .. gap)
    for _ = 1, 40 do coroutine.yield() end
    t.eq(#D.vibrations, 3, "no more pulses")
end

function checks.obfuscatedFloatReadsBack()
    local f = Native.ObfuscatedFloat(1.5)
    for _ = 1, 5 do t.eq(f:GetValue(), 1.5, "GetValue") end
    t.eq(f:ToDouble(), 1.5, "ToDouble")
    t.eq(f:ToFloat(), 1.5, "ToFloat")
    local narrowed = Native.ObfuscatedFloat.FromFloat(0.1)
    t.eq(narrowed:ToDouble() ~= 0.1, true, "the float constructor narrows")
    near(narrowed:ToDouble(), 0.1, "narrowed value")
    t.raises(function() Native.ObfuscatedFloat(nil) end)
end

function checks.frameRateOverlay()
    local go = Engine.GameObject("Overlay")
    local text = go:AddComponent(Engine.MeshText)
    local overlay = go:AddComponent(Native.UIDebugController)
    overlay.textFPS = text
    Native.UIDebugController.cacheFPS = true
    t.eq(Native.UIDebugController.cacheFPS, true, "cacheFPS")
    coroutine.yield()
    t.eq(Native.UIDebugController.instance, overlay, "instance")
    t.waitUntil(function() return text.text ~= "" end, 3000, "the first rate")
    t.eq(text.text:match("^FPS: %d+ | RES: %d+x%d+ @ [%d.]+ Hz$") ~= nil, true, text.text)
    local exported = overlay:ExportFPS()
    t.eq(exported:match("^%d+$") ~= nil, true, "exported " .. exported)
    t.eq(overlay:ExportFPS(), "", "exported again")
    Native.UIDebugController.cacheFPS = false
    Engine.Object.Destroy(go)
    coroutine.yield()
    t.eq(Native.UIDebugController.instance, nil, "cleared on destroy")
end

function checks.webSocketUrlsAndArguments()
    for _, bad in ipairs({ "http://127.0.0.1/", "ftp://x/", "127.0.0.1:80", "ws://" }) do
        t.raises(function() WS(bad) end, "URL")
    end
    local ws = WS("ws://127.0.0.1:1/")
    t.eq(ws.url, "ws://127.0.0.1:1/", "url")
    t.eq(U.GetReadyState(ws), 0, "state before Connect")
    t.eq(ws:GetReadyState(), 0, "state as a method")
    t.raises(function() ws:Send("early") end, "not open")
    t.raises(function() U.GetReadyState(nil) end)
    t.raises(function() ws:AddOpenListener(nil) end)
    t.raises(function() ws:Close(1001) end, "close code")
    ws:Close()
    t.eq(ws.state, WS.State.Closed, "never connected, closed at once")
end

function checks.webSocketRefusedConnectionRaisesErrorThenClose()
    local ws = WS("ws://127.0.0.1:1/")
    local order = {}
    local removed = function() order[#order + 1] = "removed" end
    ws:AddErrorListener(function(err)
        order[#order + 1] = "error"
        t.eq(type(err), "string", "error text")
        t.eq(ws:GetReadyState(), 0, "state in the error handler")
    end)
    ws:AddCloseListener(function(code, reason)
        order[#order + 1] = "close " .. code
        t.eq(ws:GetReadyState(), 3, "state in the close handler")
    end)
    -- Added twice and removed once (the last entry), then one never added is ignored.
    ws:AddCloseListener(removed)
    ws:AddCloseListener(removed)
    U.RemoveCloseListener(ws, removed)
    ws:RemoveCloseListener(function() end)
    ws:AddOpenListener(removed)
    ws:RemoveOpenListener(removed)
    ws:Connect()
    t.raises(function() ws:Connect() end, "already")
    t.waitUntil(function() return ws.state == 3 end, 3000, "the refused connection")
    t.eq(table.concat(order, ","), "error,close 1006,removed", "events")
end

function checks.webSocketEchoRoundTrip(ctx)
    if not ctx.ws then return end
    local ws = WS(ctx.ws.url)
    local got, closed, opened = {}, nil, false
    ws:AddOpenListener(function()
        opened = true
        t.eq(ws:GetReadyState(), 1, "state in the open handler")
    end)
    local onMessage = function(data, isText) got[#got + 1] = { data, isText } end
    ws:AddMessageListener(onMessage)
    ws:AddCloseListener(function(code, reason) closed = { code, reason } end)
    ws:Connect()
    t.waitUntil(function() return opened end, 3000, "the open event")
    ws:Send("hello")
    ws:Send("\0\1\255", false)
    t.waitUntil(function() return #got == 2 end, 3000, "the echoes")
    t.eq(got[1][1], "hello", "text echo")
    t.eq(got[1][2], true, "text flag")
    t.eq(got[2][1], "\0\1\255", "binary echo")
    t.eq(got[2][2], false, "binary flag")
    ws:RemoveMessageListener(onMessage)
    ws:Send("unheard")
    ws:Close(1000, "bye")
    t.eq(ws.state, 2, "closing")
    t.waitUntil(function() return closed ~= nil end, 3000, "the close event")
    t.eq(closed[1], 1000, "close code")
    t.eq(closed[2], "bye", "close reason")
    t.eq(#got, 2, "a removed listener heard nothing")
end

return checks
