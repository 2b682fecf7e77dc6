// Script face of the Android bridge (Native.UnityAndroidBridge with its proxies) and of the
// Java handles it hands out (Engine.JavaObject, Engine.JavaClass, Engine.JavaProxy).
//
// The generic calls take a Lua array of arguments: strings, booleans, numbers, handles and
// proxies. A whole number within 32 bits goes to Java as an int, a larger whole number as a
// long, any other number as a double.
#include <cmath>
#include <limits>

#include "Framework/Platform/UnityAndroidBridge.h"
#include "lua/Lua.h"

namespace lua {

// Teaches the Lua stack to carry a Java value whose type is known only at run time. Check picks
// the Java type from the Lua type, and that choice matters because it decides which type the Java
// method is offered.
template <>
struct Stack<engine::JavaValue>
{
    static constexpr bool kValue = true;

    static int Push(lua_State* L, const engine::JavaValue& v)
    {
        // The visitor returns the number of Lua values pushed. The int64_t branch has to precede
        // the general one to be pushed as a double: 9007199254740993 (2^53 + 1) reaches the script
        // as 9007199254740992.
        return std::visit([L](const auto& x) -> int {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>)
            {
                lua_pushnil(L);
                return 1;
            }
            else if constexpr (std::is_same_v<T, int64_t>)
                return detail::PushAs<double>(L, double(x)); // beyond 2^53 a Lua number rounds
            else
                return detail::PushAs<const T&>(L, x);
        },
            v);
    }

    static engine::JavaValue Check(lua_State* L, int idx)
    {
        switch (lua_type(L, idx))
        {
        // An absent argument and an explicit nil both become the empty value.
        case LUA_TNONE:
        case LUA_TNIL:
            return std::monostate{};
        case LUA_TBOOLEAN:
            return lua_toboolean(L, idx) != 0;
        // The switch goes by the actual Lua type, so the string "12" stays a string and is not
        // turned into a number.
        case LUA_TSTRING:
            return detail::Get<std::string>(L, idx);
        case LUA_TNUMBER:
        {
            double d = lua_tonumber(L, idx);
            // An infinity equals its own rounding, so the finite test is needed to keep it out of
            // the integer casts. NaN already fails the comparison. Both go to Java as a double, as
            // does 2.5, while 3.0 counts as whole and becomes the int 3.
            if (std::nearbyint(d) == d && std::isfinite(d))
            {
                // 2147483647 is still an int; 2147483648 falls through and becomes a long. A Java
                // method that takes a long therefore gets an int for small values.
                if (d >= std::numeric_limits<int32_t>::min() && d <= std::numeric_limits<int32_t>::max())
                    return int32_t(d);
                // The bounds are -2^63 and 2^63. The lower one fits an int64_t and is included,
                // the upper one does not and is excluded, since casting it would be undefined. A
                // larger whole number such as 1e19 goes on as a double.
                if (d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)
                    return int64_t(d);
            }
            return d;
        }
        default:
            if (detail::Is<std::shared_ptr<engine::JavaObject>>(L, idx))
                return detail::Get<std::shared_ptr<engine::JavaObject>>(L, idx);
            if (detail::Is<std::shared_ptr<engine::JavaProxy>>(L, idx))
                return detail::Get<std::shared_ptr<engine::JavaProxy>>(L, idx);
            // Must not return: no value follows it.
            detail::TypeError(L, idx, "string, number, boolean, Java object or proxy");
        }
    }

    static bool Is(lua_State* L, int idx)
    {
        int t = lua_type(L, idx);
        return t <= LUA_TSTRING || detail::Is<std::shared_ptr<engine::JavaObject>>(L, idx)
            || detail::Is<std::shared_ptr<engine::JavaProxy>>(L, idx);
    }
};

} // namespace lua

// The quoted names are what scripts use, so renaming a C++ member is harmless to them while
// changing a string here is not.
LUA_BINDINGS(UnityAndroidBridge)
{
    using engine::JavaClass;
    using engine::JavaObject;
    using engine::JavaProxy;
    using tessary::UnityAndroidBridge;

    // JavaObject and JavaProxy are registered ahead of the classes below that name them as their
    // base.
    lua::Class<JavaObject>(L, "Engine.JavaObject")
        .Property("javaClassName", &JavaObject::javaClassName)
        .Property("disposed", &JavaObject::disposed)
        .Method("Dispose", &JavaObject::Dispose);
    lua::Class<JavaClass, JavaObject>(L, "Engine.JavaClass");
    lua::Class<JavaProxy>(L, "Engine.JavaProxy").Property("javaInterface", &JavaProxy::javaInterface);

    using B = UnityAndroidBridge;
    // Static fields are bound by the address of the variable, so `instance` reflects the bridge of
    // the moment, whereas `commonInterface` and `photoHelper` belong to one component and need an
    // object. A changed `nativeMsgMethod` affects only bridges that have not yet cached their
    // script function.
    lua::Class<B, engine::Component>(L, "Native.UnityAndroidBridge")
        .StaticField("CommonInterFaceClassName", &B::CommonInterFaceClassName)
        .StaticField("nativeMsgMethod", &B::nativeMsgMethod)
        .StaticField("instance", &B::instance)
        .Field("commonInterface", &B::commonInterface)
        .Field("photoHelper", &B::photoHelper)
        .Method("OnNativeMessage", &B::OnNativeMessage)
        .Static("IsPermissionGranted", &B::IsPermissionGranted)
        .Static("DemandPermissionGranted", &B::DemandPermissionGranted)
        .Static("ShouldShowPermissionRationale", &B::ShouldShowPermissionRationale)
        .Static("DemandMutilPermissionGranted", &B::DemandMutilPermissionGranted)
        .Static("StartAudioRecord", &B::StartAudioRecord)
        .Static("StopAudioRecord", &B::StopAudioRecord)
        .Static("IsRecording", &B::IsRecording)
        .Static("HasAudioRecordPermission", &B::HasAudioRecordPermission)
        .Static("GetDeviceUuid", &B::GetDeviceUuid)
        .Static("GetUrlQuery", &B::GetUrlQuery)
        .Static("GenerateCompressImage", &B::GenerateCompressImage)
        .Static("ScaleImage", &B::ScaleImage)
        .Static("CallDelay", &B::CallDelay)
        .Static("CallTimerDelay", &B::CallTimerDelay)
        .Static("SetBackgroundDownloadFinishCallback", &B::SetBackgroundDownloadFinishCallback)
        .Static("HasAndroidJavaClass", &B::HasAndroidJavaClass)
        .Static("CallStaticBool", &B::CallStaticBool)
        .Static("CallStaticVoid", &B::CallStaticVoid)
        .Static("CallStaticInt", &B::CallStaticInt)
        .Static("CallStaticString", &B::CallStaticString)
        .Static("CallStaticFloat", &B::CallStaticFloat)
        .Static("CallStaticLong", &B::CallStaticLong)
        .Static("GetKeyboardHeight", &B::GetKeyboardHeight);

    // Proxies the scripts make around a function, e.g. for the generic calls' arguments.
    lua::Class<B::Callback, JavaProxy>(L, "Native.UnityAndroidBridge.Callback")
        .Constructor<std::function<void()>>()
        .Method("execute", &B::Callback::execute);
    // Calling "execute" from a script also just posts the action, so it has not run yet when the
    // call returns.
    lua::Class<B::JCallback, JavaProxy>(L, "Native.UnityAndroidBridge.JCallback")
        .Constructor<std::function<void()>>()
        .Method("execute", &B::JCallback::execute);
    lua::Class<B::DownloadCallback, JavaProxy>(L, "Native.UnityAndroidBridge.DownloadCallback")
        .Constructor<std::function<void()>>()
        .Method("downloadCompleted", &B::DownloadCallback::downloadCompleted);
}
