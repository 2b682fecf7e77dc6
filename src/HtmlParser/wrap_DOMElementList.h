#pragma once
// The script face of a node list (DOMElement.Children, Document.Children): one live list per
// C++ vector, shared by every read, so `n.Children == n.Children` and reads, `#` and indexing
// work on the node's own list in constant time. `list[i] = node` replaces or, at #list + 1,
// appends; `list[#list] = nil` removes the last node; every other write raises. Being a
// userdata, the list refuses table.insert and ipairs with a clear error instead of letting a
// change go to a copy.
//
// Nodes handed to scripts keep their whole tree alive (see KeepTree): the parent links stay
// weak in C++, but a script holding only a leaf still finds its parents.
#include <memory>

#include "HtmlParser/DOMElement.h"
#include "lua/Lua.h"

namespace tessary::wrap {

// [-0, +1] the list of `list`, which lives as long as `owner` does (a node), or as long as the
// Lua value at `ownerIdx` does when `owner` is null (a Document copy owned by Lua).
void PushNodeList(lua_State* L, HtmlParser::DOMElementList* list,
    std::shared_ptr<HtmlParser::DOMElement> owner, int ownerIdx);

// `node` as a pointer that owns the root of its tree: pushed as a new proxy, it keeps the whole
// tree alive.
std::shared_ptr<HtmlParser::DOMElement> Anchored(
    const std::shared_ptr<HtmlParser::DOMElement>& node);

// [-0, +1] `node` (nil for null) as a proxy that keeps the root of its tree alive, also when the
// proxy already existed.
void PushNode(lua_State* L, const std::shared_ptr<HtmlParser::DOMElement>& node);

// The nodes of a Lua array of nodes or of a node list, as C++ holds them (their own pointers,
// never ones that own a whole tree).
HtmlParser::DOMElementList NodesOf(lua_State* L, int idx);

// A list pushed by a property getter (named "DOMElementList" in the script reference).
struct NodeListValue
{
    lua::Ref list;
};

} // namespace tessary::wrap

template <>
struct lua::Stack<tessary::wrap::NodeListValue>
{
    static constexpr bool kValue = true;
    static int Push(lua_State* L, const tessary::wrap::NodeListValue& v)
    {
        v.list.push(L);
        return 1;
    }
    static bool Is(lua_State*, int) { return false; }
};

template <>
struct lua::doc::TypeNameOf<tessary::wrap::NodeListValue>
{
    static std::string Get() { return "DOMElementList"; }
};
