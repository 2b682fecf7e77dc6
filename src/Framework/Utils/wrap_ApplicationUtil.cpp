// The shutdown flag, which the scripts read and write. (The folder listings live in
// tessary_files and get their script face there.)
#include "Framework/Utils/ApplicationUtil.h"
#include "lua/Lua.h"

LUA_BINDINGS(ApplicationUtil)
{
    using tessary::ApplicationUtil;
    lua::Class<ApplicationUtil, engine::Component>(L, "Native.ApplicationUtil")
        .StaticField("ApplicationDestroy", &ApplicationUtil::ApplicationDestroy)
        .Static("AddApplicationLogCallback", &ApplicationUtil::AddApplicationLogCallback)
        .Static("RemoveApplicationLogCallback", &ApplicationUtil::RemoveApplicationLogCallback)
        .Static("SetApplicationLogErrorCallback", &ApplicationUtil::SetApplicationLogErrorCallback)
        .Static("AddLowMemoryCallback", &ApplicationUtil::AddLowMemoryCallback)
        .Static("RemoveLowMemoryCallback", &ApplicationUtil::RemoveLowMemoryCallback);
}
