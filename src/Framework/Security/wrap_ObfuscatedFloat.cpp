// Script face of the masked number: Native.ObfuscatedFloat(v) (from a double) and
// Native.ObfuscatedFloat.FromFloat(v) (the float constructor: v is narrowed first), with
// GetValue, ToDouble and ToFloat. The masked words stay inside: as Lua numbers they would
// lose bits.
#include "Framework/Security/ObfuscatedFloat.h"
#include "lua/Lua.h"

LUA_BINDINGS(ObfuscatedFloat)
{
    using tessary::ObfuscatedFloat;
    lua::Class<ObfuscatedFloat>(L, "Native.ObfuscatedFloat")
        .Constructor<double>()
        .Static("FromFloat", [](float v) { return ObfuscatedFloat(v); })
        .Method("GetValue", &ObfuscatedFloat::GetValue)
        .Method("ToDouble", &ObfuscatedFloat::ToDouble)
        .Method("ToFloat", &ObfuscatedFloat::ToFloat);
}
