/*
 * Publishes each entry of the constants table to the scripts as Native.Const.
 */
#include <variant>

#include "Config/Const.h"
#include "lua/Lua.h"

LUA_BINDINGS(Const)
{
    lua::Class<tessary::Const> c(L, "Native.Const");
    for (const auto& e : tessary::Const::Entries())
        std::visit([&](const auto& v) { c.Constant(e.name, v); }, e.value);
}
