// Script face of zip extraction: Native.ZipUtil.UnZip(zipPath, dest) -> boolean, on the
// caller's thread.
#include "Framework/Utils/ZipUtil.h"
#include "lua/Lua.h"

LUA_BINDINGS(ZipUtil)
{
    using tessary::ZipUtil;
    lua::Class<ZipUtil>(L, "Native.ZipUtil").Static("UnZip", &ZipUtil::UnZip);
}
