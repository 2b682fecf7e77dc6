// The "rapidjson" module: JSON text to and from Lua values, on nlohmann::ordered_json.
//
// Tables: a table marked as array (rapidjson.array, or decoded from an array) encodes as an
// array; a marked object as an object; an unmarked table is an array when its keys are
// exactly 1..n (n > 0) and an object otherwise. Numbers with an exact integer value encode as
// integers. Nesting deeper than kMaxDepth is refused (this also stops cycles).
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "scriptlib/ScriptLib.h"

namespace scriptlib {

// Defined in ScriptLib.cpp beside the counters. ScriptLib.h does not declare it, so this line and
// the definition must keep the same signature.
void CountRapidjsonOpen();

namespace {

using Json = nlohmann::ordered_json;

constexpr int kMaxDepth = 200;
// Only the addresses of these ints matter, as unique registry keys; their values are not used.
// Each Lua state has its own registry, so the same two keys serve several states.
int g_arrayMark; // registry keys of the two mark metatables
int g_objectMark;

// Errors inside the conversion are C++ exceptions; the Lua functions raise them after the
// exception is gone (see RaiseAfter).
struct EncodeError
{
    std::string message;
};

// Leaves one value on the stack: the mark metatable, or nil when EnsureMark has not run for this
// state.
void PushMark(lua_State* L, int* key)
{
    lua_pushlightuserdata(L, key);
    lua_rawget(L, LUA_REGISTRYINDEX);
}

// Compares metatables by identity with a raw compare, so a table with some other metatable counts
// as unmarked. The stack is left as it was in both outcomes.
bool HasMark(lua_State* L, int idx, int* key)
{
    if (!lua_getmetatable(L, idx))
        return false;
    PushMark(L, key);
    bool same = lua_rawequal(L, -1, -2) != 0;
    lua_pop(L, 2);
    return same;
}

Json Encode(lua_State* L, int idx, int depth, bool sortKeys);

// Turns a table key into JSON key text. Strings are copied by length, so embedded zero bytes
// survive; other key types, such as booleans, throw.
std::string KeyText(lua_State* L, int idx)
{
    if (lua_type(L, idx) == LUA_TSTRING)
    {
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    if (lua_type(L, idx) == LUA_TNUMBER)
    {
        lua_pushvalue(L, idx); // tostring on a copy, so lua_next keeps its key
        std::string s = lua_tostring(L, -1);
        lua_pop(L, 1);
        return s;
    }
    throw EncodeError{
        std::string("table key must be a string or a number, got ") + luaL_typename(L, idx)};
}

// Reads the table in two passes: the first counts keys and picks array or object, the second
// converts the values. idx must be an absolute stack index, because both passes push values above
// the table and a relative index would then point elsewhere.
Json EncodeTable(lua_State* L, int idx, int depth, bool sortKeys)
{
    // The root is depth 0, so a table at depth 200 is accepted and one at 201 throws. A table that
    // contains itself ends here too.
    if (depth > kMaxDepth)
        throw EncodeError{"nesting too deep (or a cycle)"};
    if (!lua_checkstack(L, 6))
        throw EncodeError{"Lua stack exhausted"};
    const bool markedArray = HasMark(L, idx, &g_arrayMark);
    const bool markedObject = !markedArray && HasMark(L, idx, &g_objectMark);
    // Count keys and check for a 1..n sequence.
    size_t count = 0;
    double maxIndex = 0;
    bool sequence = true;
    lua_pushnil(L);
    while (lua_next(L, idx))
    {
        ++count;
        if (lua_type(L, -2) == LUA_TNUMBER)
        {
            double k = lua_tonumber(L, -2);
            if (k >= 1 && std::floor(k) == k)
                maxIndex = std::max(maxIndex, k);
            else
                sequence = false;
        }
        else
        {
            sequence = false;
        }
        // Drops the value but keeps the key, which lua_next needs to find the next pair.
        lua_pop(L, 1);
    }
    // Keys are distinct, so when all are whole numbers of 1 or more, count equals the largest only
    // for exactly 1..n. Keys 1, 2, 4 give count 3 and maximum 4, so that table is no sequence.
    sequence = sequence && double(count) == maxIndex;
    // An unmarked empty table becomes {}, since it has no keys to tell by; the array mark is what
    // yields [].
    const bool asArray = markedArray || (!markedObject && sequence && count > 0);
    if (asArray)
    {
        // The array mark does not override the keys: a marked table with a gap or a text key is
        // refused rather than losing entries.
        if (!sequence && count > 0)
            throw EncodeError{"array table with non-sequence keys"};
        Json out = Json::array();
        for (size_t i = 1; i <= count; ++i)
        {
            lua_rawgeti(L, idx, int(i));
            out.push_back(Encode(L, lua_gettop(L), depth + 1, sortKeys));
            lua_pop(L, 1);
        }
        return out;
    }
    // Pairs are collected first so that they can be sorted before insertion; ordered_json keeps
    // insertion order in its output.
    std::vector<std::pair<std::string, Json>> items;
    items.reserve(count);
    lua_pushnil(L);
    while (lua_next(L, idx))
    {
        std::string key = KeyText(L, -2);
        items.emplace_back(std::move(key), Encode(L, lua_gettop(L), depth + 1, sortKeys));
        lua_pop(L, 1);
    }
    // Compares key text, not numbers, so "10" comes before "9". Without sorting, the order is that
    // of lua_next, which Lua does not specify.
    if (sortKeys)
        std::sort(items.begin(), items.end(), [](auto& a, auto& b) { return a.first < b.first; });
    Json out = Json::object();
    // The number key 1 and the text key "1" both become "1" and end as one entry, holding the
    // value assigned last.
    for (auto& [k, v] : items)
        out[k] = std::move(v);
    return out;
}

// Converts one value and leaves the stack balanced on success. A throw may leave values behind;
// EncodeFn copes by reading its message from the top.
Json Encode(lua_State* L, int idx, int depth, bool sortKeys)
{
    switch (lua_type(L, idx))
    {
    case LUA_TNIL:
    case LUA_TNONE:
        return nullptr;
    case LUA_TBOOLEAN:
        return lua_toboolean(L, idx) != 0;
    case LUA_TNUMBER:
    {
        double n = lua_tonumber(L, idx);
        // JSON has no form for NaN or infinity.
        if (!std::isfinite(n))
            throw EncodeError{"cannot encode a non-finite number"};
        // Below this bound a double holds every whole number exactly and the cast to int64_t
        // cannot overflow. So 3.0 is written as 3, while 2.5 and 1e300 stay floating point.
        if (std::floor(n) == n && std::fabs(n) < 9007199254740992.0)
            return int64_t(n);
        return n;
    }
    case LUA_TSTRING:
    {
        size_t len = 0;
        const char* s = lua_tolstring(L, idx, &len);
        return std::string(s, len);
    }
    case LUA_TTABLE:
        return EncodeTable(L, idx, depth, sortKeys);
    case LUA_TLIGHTUSERDATA:
        if (!lua_touserdata(L, idx))
            return nullptr; // rapidjson.null
        [[fallthrough]];
    default:
        throw EncodeError{std::string("cannot encode a ") + luaL_typename(L, idx)};
    }
}

// Pushes exactly one Lua value for j, recursing into arrays and objects. On a throw, half-built
// tables stay on the stack for DecodeFn to drop.
void Push(lua_State* L, const Json& j, int depth)
{
    // The limit applies to scalars as well as containers. The stack is checked at each level,
    // because every open table, and key in an object, stays on it during the recursion.
    if (depth > kMaxDepth || !lua_checkstack(L, 4))
        throw EncodeError{"nesting too deep"};
    switch (j.type())
    {
    case Json::value_t::null:
        // nil would leave a hole in an array or drop the key from an object, so null becomes the
        // same light userdata as rapidjson.null.
        lua_pushlightuserdata(L, nullptr);
        break;
    case Json::value_t::boolean:
        lua_pushboolean(L, j.get<bool>());
        break;
    case Json::value_t::number_integer:
        lua_pushnumber(L, lua_Number(j.get<int64_t>()));
        break;
    case Json::value_t::number_unsigned:
        // Goes through lua_Number, so very large integers may be rounded.
        lua_pushnumber(L, lua_Number(j.get<uint64_t>()));
        break;
    case Json::value_t::number_float:
        lua_pushnumber(L, j.get<double>());
        break;
    case Json::value_t::string:
    {
        const auto& s = j.get_ref<const std::string&>();
        lua_pushlstring(L, s.data(), s.size());
        break;
    }
    case Json::value_t::array:
    {
        lua_createtable(L, int(j.size()), 0);
        int i = 0;
        for (const auto& e : j)
        {
            Push(L, e, depth + 1);
            // Lua arrays start at 1, so the increment comes first: element 0 of the JSON goes to
            // slot 1.
            lua_rawseti(L, -2, ++i);
        }
        PushMark(L, &g_arrayMark);
        lua_setmetatable(L, -2);
        break;
    }
    case Json::value_t::object:
    {
        lua_createtable(L, 0, int(j.size()));
        for (const auto& [k, v] : j.items())
        {
            lua_pushlstring(L, k.data(), k.size());
            Push(L, v, depth + 1);
            lua_rawset(L, -3);
        }
        PushMark(L, &g_objectMark);
        lua_setmetatable(L, -2);
        break;
    }
    default:
        lua_pushnil(L); // binary and discarded values do not come out of the parser
    }
}

// A missing or non-table options argument reads as false, as does an absent field.
bool BoolOption(lua_State* L, int idx, const char* name)
{
    if (lua_type(L, idx) != LUA_TTABLE)
        return false;
    lua_getfield(L, idx, name);
    bool on = lua_toboolean(L, -1) != 0;
    lua_pop(L, 1);
    return on;
}

int EncodeFn(lua_State* L)
{
    const bool pretty = BoolOption(L, 2, "pretty");
    const bool sortKeys = BoolOption(L, 2, "sort_keys");
    // Drops the options and pads a missing argument with nil, so encode() gives "null".
    lua_settop(L, 1);
    {
        std::string error;
        try
        {
            Json j = Encode(L, 1, 0, sortKeys);
            // An indent of -1 writes everything on one line. Non-ASCII text is kept as it is, and
            // invalid UTF-8 is replaced instead of throwing.
            std::string text = j.dump(pretty ? 4 : -1, ' ', false, Json::error_handler_t::replace);
            lua_pushlstring(L, text.data(), text.size());
            return 1;
        }
        catch (const EncodeError& e)
        {
            error = e.message;
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
        // Copies the message to the Lua stack so the std::string can be destroyed at the end of
        // this block. luaL_error does not return and could skip its destructor.
        lua_pushlstring(L, error.data(), error.size());
    }
    return luaL_error(L, "rapidjson.encode: %s", lua_tostring(L, -1));
}

int DecodeFn(lua_State* L)
{
    size_t len = 0;
    // Raises for a wrong argument type, unlike malformed JSON, which returns nil and a message. It
    // runs before any C++ object with a destructor exists.
    const char* text = luaL_checklstring(L, 1, &len);
    std::string error;
    {
        try
        {
            Json j = Json::parse(text, text + len);
            Push(L, j, 0);
            return 1;
        }
        catch (const EncodeError& e)
        {
            error = e.message;
        }
        catch (const std::exception& e)
        {
            error = e.what();
        }
    }
    // Clears the argument and any tables Push had begun, so just the two results remain.
    lua_settop(L, 0);
    lua_pushnil(L);
    lua_pushlstring(L, error.data(), error.size());
    return 2;
}

// Marks and returns the caller's own table, not a copy, and replaces any metatable it had. With no
// argument or nil, a new empty table is marked.
int MarkFn(lua_State* L, int* key)
{
    if (lua_isnoneornil(L, 1))
    {
        lua_settop(L, 0);
        lua_newtable(L);
    }
    luaL_checktype(L, 1, LUA_TTABLE);
    lua_settop(L, 1);
    PushMark(L, key);
    lua_setmetatable(L, 1);
    return 1;
}

int ArrayFn(lua_State* L)
{
    return MarkFn(L, &g_arrayMark);
}

int ObjectFn(lua_State* L)
{
    return MarkFn(L, &g_objectMark);
}

// Keeps an existing metatable, since HasMark compares identity: a fresh one on a second open would
// unmark all tables marked earlier in this state.
void EnsureMark(lua_State* L, int* key, const char* kind)
{
    PushMark(L, key);
    const bool present = lua_istable(L, -1);
    lua_pop(L, 1);
    if (present)
        return;
    lua_pushlightuserdata(L, key);
    lua_createtable(L, 0, 1);
    lua_pushstring(L, kind);
    lua_setfield(L, -2, "__jsontype");
    lua_rawset(L, LUA_REGISTRYINDEX);
}

} // namespace

// Creates the marks before the module table is handed out, as encode, decode, array and object
// rely on them.
int OpenRapidjson(lua_State* L)
{
    CountRapidjsonOpen();
    EnsureMark(L, &g_arrayMark, "array");
    EnsureMark(L, &g_objectMark, "object");
    const luaL_Reg fns[] = {{"encode", EncodeFn}, {"decode", DecodeFn}, {"array", ArrayFn},
        {"object", ObjectFn}, {nullptr, nullptr}};
    lua_newtable(L);
    luaL_setfuncs(L, fns, 0);
    // The same value that Push gives for null, so scripts can compare a decoded value with
    // rapidjson.null.
    lua_pushlightuserdata(L, nullptr);
    lua_setfield(L, -2, "null");
    lua_pushliteral(L, "rapidjson");
    lua_setfield(L, -2, "_NAME");
    lua_pushliteral(L, "0.1.0");
    lua_setfield(L, -2, "_VERSION");
    return 1;
}

} // namespace scriptlib
