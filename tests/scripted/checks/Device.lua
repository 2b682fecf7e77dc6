-- Device pieces as scripts reach them: the WebSocket client and its helpers. The echo round
-- trip needs ctx.ws ({ url = an echo server }) and is skipped without it.
local t = require("runner")
local checks = {}

local WS = Engine.WebSocket
local U = Native.WebSocketUtils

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
