// Script face of the iOS bridge: Native.UnityIOSBridge.
#include "Framework/Platform/UnityIOSBridge.h"
#include "lua/Lua.h"

// `finishCallback` is bound by address and read when a posted result runs, so a function assigned
// after the post but before that moment still gets the result.
LUA_BINDINGS(UnityIOSBridge)
{
    using tessary::UnityIOSBridge;
    lua::Class<UnityIOSBridge, engine::Component>(L, "Native.UnityIOSBridge")
        .StaticField("nativeMsgMethod", &UnityIOSBridge::nativeMsgMethod)
        .StaticField("finishCallback", &UnityIOSBridge::finishCallback)
        .Method("OnNativeMessage", &UnityIOSBridge::OnNativeMessage)
        .Static("OnIOSBackgroundDownloadFinish", &UnityIOSBridge::OnIOSBackgroundDownloadFinish);
}
