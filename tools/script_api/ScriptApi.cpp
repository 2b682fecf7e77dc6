// tessary_script_api: writes the script reference (docs/SCRIPT_API.md) from the binding
// registrations. Every registration of every script face linked into this tool is recorded
// while one Lua state opens them; the globals under Native and Engine are then walked so that
// anything set up outside lua::Class still shows.
//
//   tessary_script_api [OUT]   (stdout without OUT)
#include <algorithm>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "lua/Lua.h"

namespace {

using lua::doc::Entry;
using lua::doc::Kind;

int Order(Kind k)
{
    switch (k)
    {
    case Kind::Class: return 0;
    case Kind::Constructor: return 1;
    case Kind::Static: return 2;
    case Kind::StaticProperty: return 3;
    case Kind::Constant: return 4;
    case Kind::Enum: return 5;
    case Kind::Property: return 6;
    case Kind::Method: return 7;
    }
    return 8;
}

std::string Receiver(const std::string& path)
{
    std::string name = path.substr(path.rfind('.') + 1);
    if (!name.empty())
        name[0] = char(std::tolower(static_cast<unsigned char>(name[0])));
    return name;
}

std::string Line(const Entry& e)
{
    const std::string sig = e.signature ? e.signature(e.defaults, e.nullable) : "";
    switch (e.kind)
    {
    case Kind::Class: return sig;
    case Kind::Constructor: return "`" + e.path + sig + "`: constructs";
    case Kind::Static: return "`" + e.path + "." + e.name + sig + "`";
    case Kind::Method: return "`" + Receiver(e.path) + ":" + e.name + sig + "`";
    case Kind::StaticProperty:
        return "`" + e.path + "." + e.name + ": " + sig + "`" + (e.detail.empty() ? "" : " (" + e.detail + ")");
    case Kind::Property:
        return "`" + Receiver(e.path) + "." + e.name + ": " + sig + "`" + (e.detail.empty() ? "" : " (" + e.detail + ")");
    case Kind::Constant: return "`" + e.path + "." + e.name + ": " + sig + "` (constant)";
    case Kind::Enum: return "`" + (e.path.empty() ? "" : e.path + ".") + e.name + "`: " + e.detail;
    }
    return "";
}

struct Walked
{
    std::string path;
    std::string what;
};

// Entries of Native/Engine that no registration describes: plain functions, tables, values.
void Walk(lua_State* L, const std::string& path, const std::set<std::string>& described,
    std::vector<Walked>& out, std::set<const void*>& seen)
{
    // [-1] the table at `path`
    if (!seen.insert(lua_topointer(L, -1)).second)
        return;
    std::vector<std::string> keys;
    for (lua_pushnil(L); lua_next(L, -2);)
    {
        lua_pop(L, 1);
        if (lua_type(L, -1) == LUA_TSTRING && !std::string_view(lua_tostring(L, -1)).starts_with("__"))
            keys.push_back(lua_tostring(L, -1));
    }
    std::sort(keys.begin(), keys.end());
    for (const auto& key : keys)
    {
        const std::string full = path + "." + key;
        lua_getfield(L, -1, key.c_str());
        const int t = lua_type(L, -1);
        if (described.count(full))
        {
        }
        else if (t == LUA_TTABLE && lua::ClassAt(L, -1) == nullptr)
        {
            out.push_back({full, "table"});
            Walk(L, full, described, out, seen);
        }
        else if (t == LUA_TFUNCTION)
            out.push_back({full, "function (written in Lua or set up by hand)"});
        else if (t != LUA_TTABLE)
            out.push_back({full, lua_typename(L, t)});
        lua_pop(L, 1);
    }
}

} // namespace

int main(int argc, char** argv)
{
    lua::doc::SetRecording(true);
    engine::Engine world;
    lua::State state;
    std::vector<Entry> entries = lua::doc::Entries();

    std::map<std::string, std::vector<std::pair<std::string, std::string>>> classes; // path -> (sort key, line)
    std::set<std::string> described;
    for (const auto& e : entries)
    {
        if (e.kind == Kind::Enum && e.path.empty())
            continue;
        const std::string klass = e.path;
        auto& lines = classes[klass];
        described.insert(klass);
        if (!e.name.empty())
            described.insert(klass + "." + e.name);
        std::string line = Line(e);
        if (line.empty())
            continue;
        char order = char('0' + Order(e.kind));
        lines.emplace_back(std::string(1, order) + e.name + "\x01" + line, line);
    }

    std::vector<Walked> others;
    lua_State* L = state.get();
    for (const char* root : {"Engine", "Native"})
    {
        lua_getglobal(L, root);
        std::set<const void*> seen;
        if (lua_type(L, -1) == LUA_TTABLE)
            Walk(L, root, described, others, seen);
        lua_pop(L, 1);
    }

    std::ostringstream md;
    md << "# Script API\n\n"
          "Every class, function, property and enum that the scripts reach under `Engine` (the "
          "engine layer) and `Native` (the framework), with its Lua signature. Generated from the "
          "binding registrations by `tessary_script_api`; do not edit by hand: after changing a "
          "script face, run `cmake --build build/release --target script_api_doc`.\n\n"
          "Notation: `Class.Name(...)` is called on the class table, `obj:Name(...)` on an "
          "instance, `obj.name: T` is a property (read and written unless marked read-only). "
          "`[T]` is an optional parameter (its default applies when it is nil or left out), `T?` "
          "may be nil, `{T}` is an array, `{[string]: T}` a table keyed by text, `...` any "
          "number of values, `any` any value; after `->` come the results, out parameters last. "
          "Calling a class table constructs; `pairs(Class)` lists its members.\n";
    std::string section;
    for (auto& [path, lines] : classes)
    {
        std::string root = path.substr(0, path.find('.'));
        if (root != section)
        {
            section = root;
            md << "\n## " << root << "\n";
        }
        md << "\n### " << path << "\n\n";
        std::sort(lines.begin(), lines.end());
        lines.erase(std::unique(lines.begin(), lines.end(),
                        [](const auto& a, const auto& b) { return a.second == b.second; }),
            lines.end());
        bool heading = false;
        for (const auto& [key, line] : lines)
        {
            if (key[0] == '0')
            {
                md << line << "\n";
                heading = true;
                continue;
            }
            if (heading)
                md << "\n";
            heading = false;
            md << "- " << line << "\n";
        }
    }
    // Free-standing enums.
    std::vector<std::string> enums;
    for (const auto& e : entries)
        if (e.kind == Kind::Enum && e.path.empty())
            enums.push_back("- " + Line(e));
    if (!others.empty() || !enums.empty())
    {
        md << "\n## Other entries\n\nSet up without a class registration.\n\n";
        std::sort(enums.begin(), enums.end());
        for (const auto& e : enums)
            md << e << "\n";
        for (const auto& w : others)
            md << "- `" << w.path << "`: " << w.what << "\n";
    }

    if (argc > 1)
    {
        std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
        out << md.str();
        if (!out)
        {
            std::cerr << "tessary_script_api: cannot write " << argv[1] << "\n";
            return 1;
        }
    }
    else
        std::cout << md.str();
    return 0;
}
