// Script face of Native.CSharpExtention: text digests, the DES text cipher and its encrypted
// files, asynchronous whole-file text transfers, the epoch clock and small conversions.
//
// `_KEY` and `_IV` are byte strings. Read before any cipher call, they show the build
// configuration's defaults that the first cipher call would take. GetStreamBytes takes a file
// opened with io.open. The async callbacks run on the main thread on a later frame (a missing
// file's "" comes before the call returns).
#include <cstdio>

#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "engine/Engine.h"
#include "engine/MainThread.h"
#include "lua/Lua.h"

namespace {

using tessary::CSharpExtention;

// What the first cipher call does to empty settings: fill them from the build configuration.
void FillDefaults()
{
    if (!CSharpExtention::_KEY.empty() && !CSharpExtention::_IV.empty())
        return;
    if (!engine::Engine::HasCurrent() || !engine::MainThread::IsMainThread())
        return;
    try
    {
        tessary::UnityIOExtensionCache::GetResourceBuildConfigObject();
    }
    catch (const std::exception&)
    {
        // A broken configuration reads as no default; the cipher calls report it.
    }
}

void SettingField(lua::Class<CSharpExtention>& c, const char* name, std::string* field)
{
    c.StaticProperty(
        name,
        [field] {
            FillDefaults();
            return *field;
        },
        [field](std::string value) { *field = std::move(value); });
}

int w_CSharpExtention_GetStreamBytes(lua_State* L)
{
    auto* handle = static_cast<std::FILE**>(luaL_testudata(L, 1, LUA_FILEHANDLE));
    if (!handle)
        throw lua::ArgError(1, std::string("file expected, got ") + lua::detail::TypeNameAt(L, 1));
    if (!*handle)
        throw lua::ArgError(1, "the file is closed");
    auto [bytes, count] = CSharpExtention::GetStreamBytes(*handle);
    lua_pushlstring(L, bytes.data(), bytes.size());
    lua_pushnumber(L, count);
    return 2;
}

// The collectable heap here is the Lua state's.
int w_CSharpExtention_GcCollet(lua_State* L)
{
    CSharpExtention::GcCollet();
    lua_gc(L, LUA_GCCOLLECT, 0);
    return 0;
}

} // namespace

LUA_BINDINGS(CSharpExtention)
{
    using C = CSharpExtention;
    lua::Class<C> c(L, "Native.CSharpExtention");
    SettingField(c, "_KEY", &C::_KEY);
    SettingField(c, "_IV", &C::_IV);
    c.Static("MD5EncryptString", &C::MD5EncryptString)
        .Static("SetDesEncryKV", &C::SetDesEncryKV)
        .Static("DesEncryptText", &C::DesEncryptText)
        .Static("DesDecrypt", &C::DesDecrypt)
        .Static("DesEncryptToFile", &C::DesEncryptToFile)
        .Static("DesDecryptFile", &C::DesDecryptFile)
        .Static("DesEncryptToFileAsync", &C::DesEncryptToFileAsync)
        .Static("DesDecryptFileAsync", &C::DesDecryptFileAsync)
        .Static("WriteTextToFileAsync", &C::WriteTextToFileAsync)
        .Static("ReadTextFromFileAsync", &C::ReadTextFromFileAsync)
        .Static("GetLocalTime", &C::GetLocalTime)
        .Static("LongToInt", &C::LongToInt)
        .Static("GetBytes", &C::GetBytes)
        .RawStatic("GetStreamBytes", &w_CSharpExtention_GetStreamBytes)
        .RawStatic("GcCollet", &w_CSharpExtention_GcCollet);
}
