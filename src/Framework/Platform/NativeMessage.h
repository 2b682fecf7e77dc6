#pragma once
// How the bridges find the script function that receives native messages.
#include <functional>
#include <string>

namespace lua {
class State;
}

namespace tessary {

struct NativeBridgeLua
{
    // The Lua host's state. The player points it at the Lua host (its Instance, which creates
    // the host on first use, then the host's state); tests give a plain state. While it is
    // unset or yields null, the scripts count as not having defined the function. Main thread.
    static inline std::function<lua::State*()> getLuaEnv;
};

// One native message for a bridge component: when `cached` is empty, looks the global script
// function `functionName` up and keeps it; while there is none the message is dropped (the
// next message looks again); otherwise calls it with the message unchanged. A script error
// propagates to the caller. Main thread only.
void DeliverNativeMessage(std::function<void(std::string)>& cached, const std::string& functionName,
    const std::string& message);

} // namespace tessary
