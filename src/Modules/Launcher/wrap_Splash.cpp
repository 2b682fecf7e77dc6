// Native.Splash for the scripts.
#include "Modules/Launcher/Splash.h"
#include "lua/Lua.h"

LUA_BINDINGS(Splash)
{
    using tessary::Splash;
    lua::Class<Splash, engine::Component>(L, "Native.Splash")
        .Field("autoLoadNextScene", &Splash::autoLoadNextScene);
}
