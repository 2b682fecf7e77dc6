// Script face of the engine's WebSocket client: Engine.WebSocket(url).
//
//   local ws = Engine.WebSocket("ws://127.0.0.1:8080/")
//   ws:Connect()
//   ... ws:Send("text") / ws:Send(bytes, false) ... ws:Close(1000, "bye")
//   ws.state   -- Engine.WebSocket.State: 0 connecting, 1 open, 2 closing, 3 closed
//
// The event listeners are added through Native.WebSocketUtils (also as ws:AddOpenListener...).
#include <optional>

#include "lua/Lua.h"
#include "websocket/WebSocket.h"

LUA_BINDINGS(WebSocket)
{
    using engine::WebSocket;
    using State = WebSocket::State;
    lua::Class<WebSocket>(L, "Engine.WebSocket")
        .Constructor<std::string>()
        .Enum<State>("State",
            {{"Connecting", State::Connecting}, {"Open", State::Open},
                {"Closing", State::Closing}, {"Closed", State::Closed}})
        .Property("url", [](const WebSocket& ws) { return ws.url(); })
        .Property("state", &WebSocket::state)
        .Method("Connect", &WebSocket::Connect)
        .Method("Send",
            [](WebSocket& ws, std::string_view data, std::optional<bool> isText) {
                ws.Send(data, isText.value_or(true));
            })
        .Method("Close", [](WebSocket& ws, std::optional<int> code,
                             std::optional<std::string> reason) {
            ws.Close(code.value_or(1000), reason.value_or(std::string()));
        });
}
