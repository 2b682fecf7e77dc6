// The folder listings of Native.ApplicationUtil (the rest of its face is in
// wrap_ApplicationUtil.cpp): the drawn tree text and the plain sorted name list.
#include "Framework/Utils/ApplicationUtil.h"
#include "lua/Lua.h"

LUA_BINDINGS(ApplicationUtilDirectory)
{
    using tessary::ApplicationUtil;
    lua::Class<ApplicationUtil, engine::Component>(L, "Native.ApplicationUtil")
        // A nil path is the empty one: "Error: Path is empty" and an empty list.
        .Static("ScanDirectoryAsTree", &ApplicationUtil::ScanDirectoryAsTree, lua::Nullable{1},
            lua::Defaults(0, true, false))
        .Static("GetDirectoryContentsSimple", &ApplicationUtil::GetDirectoryContentsSimple,
            lua::Nullable{1}, lua::Defaults(false));
}
