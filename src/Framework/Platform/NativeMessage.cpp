/*
 * Binds the script function late: the first message that finds it fills the caller's `cached`, and
 * from then on neither the Lua state nor `functionName` is consulted.
 */
#include "Framework/Platform/NativeMessage.h"

#include "lua/State.h"

namespace tessary {

void DeliverNativeMessage(std::function<void(std::string)>& cached, const std::string& functionName,
    const std::string& message)
{
    if (!cached && NativeBridgeLua::getLuaEnv)
        if (lua::State* env = NativeBridgeLua::getLuaEnv())
            cached = env->Get<std::function<void(std::string)>>(functionName);
    if (cached)
        cached(message);
}

} // namespace tessary
