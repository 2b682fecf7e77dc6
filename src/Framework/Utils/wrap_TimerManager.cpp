// Native.TimerManager for the scripts.
#include <limits>

#include "Framework/Singleton/wrap_MonoSingleton.h"
#include "Framework/Utils/TimerManager.h"

namespace {

using tessary::TimerManager;

// A script timer's callback: its first result as the next delay. Anything but a number
// (nil included) reads as NaN, which ends the timer quietly; an error ends it with a warning.
TimerManager::TimerCallback ScriptTimer(lua::Function fn)
{
    if (fn.isNil())
        return {};
    return [fn = std::move(fn)]() -> float {
        lua::Ref next = fn.call<lua::Ref>();
        if (next.type() != LUA_TNUMBER)
            return std::numeric_limits<float>::quiet_NaN();
        return next.as<float>();
    };
}

} // namespace

LUA_BINDINGS(TimerManager)
{
    tessary::BindMonoSingleton<TimerManager>(L, "Native.TimerManager")
        .Method(
            "AddTimer",
            [](TimerManager& self, float delay, lua::Function callback, bool realTime) {
                return self.AddTimer(delay, ScriptTimer(std::move(callback)), realTime);
            },
            lua::Defaults(false))
        .Method("RemoveTimer", &TimerManager::RemoveTimer)
        .Method("AddUpdateCallback", &TimerManager::AddUpdateCallback)
        .Method("RemoveUpdateCallback", &TimerManager::RemoveUpdateCallback)
        .Method("AddDestroyCallback", &TimerManager::AddDestroyCallback)
        .Method("RemoveDestroyCallback", &TimerManager::RemoveDestroyCallback)
        .Property("timerCount", [](const TimerManager& self) { return int(self.timerCount()); });
}
