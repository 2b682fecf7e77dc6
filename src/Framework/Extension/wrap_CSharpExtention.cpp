// Script face of Native.CSharpExtention: text digests, the DES text cipher and its encrypted
// files, asynchronous whole-file text transfers, the epoch clock and small conversions.
//
// `_KEY` and `_IV` are byte strings; the build configuration's defaults are taken on the first
// use of the class, and an assignment is never replaced by them. GetStreamBytes takes a file
// opened with io.open. The async callbacks run on the main thread on a later frame (a missing
// file's "" comes before the call returns).
#include <cstdio>

#include "Framework/Extension/CSharpExtention.h"
#include "lua/Lua.h"

namespace {

using tessary::CSharpExtention;

// Reading or assigning a setting is a use of the class: the build configuration's defaults are
// taken first, so an assignment is never replaced by them afterwards.
void SettingField(lua::Class<CSharpExtention>& c, const char* name, std::string* field,
    void (*assign)(std::string))
{
    c.StaticProperty(
        name,
        [field] {
            tessary::detail::TakeDesDefaults();
            return *field;
        },
        [assign](std::string value) {
            tessary::detail::TakeDesDefaults();
            assign(std::move(value));
        });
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
    SettingField(c, "_KEY", &C::_KEY, &tessary::detail::AssignDesKey);
    SettingField(c, "_IV", &C::_IV, &tessary::detail::AssignDesIV);
    c.Static("MD5EncryptString", &C::MD5EncryptString)
        .Static("SetDesEncryKV", &C::SetDesEncryKV)
        .Static("DesEncryptText", &C::DesEncryptText, lua::Nullable{1}) // nil: ""
        .Static("DesDecrypt", &C::DesDecrypt)
        .Static("DesEncryptToFile", &C::DesEncryptToFile, lua::Nullable{1})
        .Static("DesDecryptFile", &C::DesDecryptFile)
        .Static("DesEncryptToFileAsync", &C::DesEncryptToFileAsync, lua::Nullable{1})
        .Static("DesDecryptFileAsync", &C::DesDecryptFileAsync)
        .Static("WriteTextToFileAsync", &C::WriteTextToFileAsync)
        .Static("ReadTextFromFileAsync", &C::ReadTextFromFileAsync)
        .Static("GetLocalTime", &C::GetLocalTime)
        .Static("LongToInt", &C::LongToInt)
        .Static("GetBytes", &C::GetBytes)
        .RawStatic("GetStreamBytes", &w_CSharpExtention_GetStreamBytes)
        .RawStatic("GcCollet", &w_CSharpExtention_GcCollet);
}
