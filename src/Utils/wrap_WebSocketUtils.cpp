// Script face of Native.WebSocketUtils; its helpers are also methods of Engine.WebSocket,
// so scripts write ws:GetReadyState() and ws:AddMessageListener(fn).
#include "Utils/WebSocketUtils.h"
#include "lua/Lua.h"

namespace {

// One list of helpers serves both classes, so a helper added here appears in both forms. They are
// static functions taking the socket first, which is what lets the same pointer serve as a method.
template <class C>
void AddHelpers(C& c, bool asMethods)
{
    using U = tessary::WebSocketUtils;
    // The auto parameter is needed because the helpers have different signatures.
    auto add = [&](const char* name, auto fn) {
        if (asMethods)
            c.Method(name, fn);
        else
            c.Static(name, fn);
    };
    add("GetReadyState", &U::GetReadyState);
    add("AddOpenListener", &U::AddOpenListener);
    add("RemoveOpenListener", &U::RemoveOpenListener);
    add("AddCloseListener", &U::AddCloseListener);
    add("RemoveCloseListener", &U::RemoveCloseListener);
    add("AddMessageListener", &U::AddMessageListener);
    add("RemoveMessageListener", &U::RemoveMessageListener);
    add("AddErrorListener", &U::AddErrorListener);
    add("RemoveErrorListener", &U::RemoveErrorListener);
}

} // namespace

LUA_BINDINGS(WebSocketUtils)
{
    lua::Class<tessary::WebSocketUtils> utils(L, "Native.WebSocketUtils");
    AddHelpers(utils, false);
    // With asMethods true, the object before the colon becomes the helper's first argument.
    lua::Class<engine::WebSocket> client(L, "Engine.WebSocket");
    AddHelpers(client, true);
}
