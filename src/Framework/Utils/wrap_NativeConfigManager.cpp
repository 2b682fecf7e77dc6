// Native.NativeConfigManager for the scripts; they may also construct one of their own.
#include "Framework/Singleton/wrap_MonoSingleton.h"
#include "Framework/Utils/NativeConfigManager.h"

// Registers methods plus one property, SceneScaleY, which has both a getter and a setter so
// scripts can read and assign it.
LUA_BINDINGS(NativeConfigManager)
{
    using tessary::NativeConfigManager;
    // The download, task and timer managers go through BindMonoSingleton instead; this one also
    // exposes a constructor without arguments.
    tessary::BindSingleton<NativeConfigManager>(L, "Native.NativeConfigManager")
        .Constructor<>()
        .Method("GetScriptConfigKVBool", &NativeConfigManager::GetScriptConfigKVBool)
        .Method("GetScriptConfigKVString", &NativeConfigManager::GetScriptConfigKVString)
        .Property("SceneScaleY", &NativeConfigManager::SceneScaleY,
            &NativeConfigManager::set_SceneScaleY)
        .Method("SetSceneScaleY", &NativeConfigManager::SetSceneScaleY)
        .Method("GetSafeHeightInfo", &NativeConfigManager::GetSafeHeightInfo);
}
