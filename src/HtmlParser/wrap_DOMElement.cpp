// Native.HtmlParser.DOMElement: one node of a parsed tree, shared between C++ and Lua. The
// parent link is weak in C++; a node that a script holds keeps its whole tree alive. Children
// is the node's own live list (wrap_DOMElementList.h).
#include <memory>
#include <string>
#include <utility>

#include "HtmlParser/HTML.h"
#include "HtmlParser/wrap_DOMElementList.h"

namespace tessary::wrap {

using HtmlParser::DOMElement;
using HtmlParser::DOMElementList;

namespace {

const char kListType[] = "Native.HtmlParser.DOMElementList";
const char kListCache[] = "Native.HtmlParser.DOMElementList.cache";

struct NodeList
{
    DOMElementList* list = nullptr;
    std::shared_ptr<DOMElement> owner;
};

std::shared_ptr<DOMElement> Root(const std::shared_ptr<DOMElement>& node)
{
    std::shared_ptr<DOMElement> root = node;
    while (auto parent = root->Parent())
        root = std::move(parent);
    return root;
}

// The node as C++ holds it: proxies of anchored nodes hand out pointers that own the root.
std::shared_ptr<DOMElement> Own(const std::shared_ptr<DOMElement>& node)
{
    return node ? node->shared_from_this() : nullptr;
}

NodeList& CheckList(lua_State* L, int idx)
{
    return *static_cast<NodeList*>(luaL_checkudata(L, idx, kListType));
}

int ListIndex(lua_State* L)
{
    NodeList& l = CheckList(L, 1);
    if (lua_type(L, 2) != LUA_TNUMBER)
        return 0;
    const lua_Number k = lua_tonumber(L, 2);
    if (k >= 1 && k <= lua_Number(l.list->size()) && k == lua_Number(size_t(k)))
    {
        PushNode(L, (*l.list)[size_t(k) - 1]);
        return 1;
    }
    return 0;
}

int ListNewIndex(lua_State* L)
{
    NodeList& l = CheckList(L, 1);
    const size_t n = l.list->size();
    const lua_Number k = lua_type(L, 2) == LUA_TNUMBER ? lua_tonumber(L, 2) : 0;
    if (!(k >= 1 && k == lua_Number(size_t(k))))
        return luaL_error(L, "Children: only positions 1 to %d can be set", int(n) + 1);
    const size_t i = size_t(k);
    if (lua_type(L, 3) <= LUA_TNIL)
    {
        if (i != n)
            return luaL_error(L,
                "Children: only the last node (%d) can be removed by setting it to nil", int(n));
        l.list->pop_back();
        return 0;
    }
    if (i > n + 1)
        return luaL_error(L, "Children: position %d is past the end (at most %d)", int(i),
            int(n) + 1);
    std::shared_ptr<DOMElement> node;
    bool bad = false;
    {
        // Conversion errors are C++ exceptions: leave their scope before raising.
        try
        {
            node = Own(lua::Check<std::shared_ptr<DOMElement>>(L, 3));
        }
        catch (const std::exception&)
        {
            bad = true;
        }
    }
    if (bad || !node)
        return luaL_error(L, "Children: a DOMElement expected, got %s",
            lua::detail::TypeNameAt(L, 3));
    if (i == n + 1)
        l.list->push_back(std::move(node));
    else
        (*l.list)[i - 1] = std::move(node);
    return 0;
}

int ListLen(lua_State* L)
{
    lua_pushinteger(L, lua_Integer(CheckList(L, 1).list->size()));
    return 1;
}

int ListToString(lua_State* L)
{
    lua_pushfstring(L, "DOMElementList (%d)", int(CheckList(L, 1).list->size()));
    return 1;
}

int ListGc(lua_State* L)
{
    CheckList(L, 1).~NodeList();
    return 0;
}

} // namespace

std::shared_ptr<DOMElement> Anchored(const std::shared_ptr<DOMElement>& node)
{
    if (!node)
        return nullptr;
    // Both: a tree linked only through ParentNode does not own its lower nodes.
    using Both = std::pair<std::shared_ptr<DOMElement>, std::shared_ptr<DOMElement>>;
    auto both = std::make_shared<Both>(Own(node), Root(node));
    return std::shared_ptr<DOMElement>(std::move(both), node.get());
}

void PushNode(lua_State* L, const std::shared_ptr<DOMElement>& node)
{
    lua::Push(L, node);
    if (node)
        lua::KeepAlive(L, -1, Anchored(node));
}

void PushNodeList(lua_State* L, DOMElementList* list, std::shared_ptr<DOMElement> owner,
    int ownerIdx)
{
    const int ownerAbs = ownerIdx < 0 ? lua_gettop(L) + ownerIdx + 1 : ownerIdx;
    lua_getfield(L, LUA_REGISTRYINDEX, kListCache);
    if (lua_isnil(L, -1))
    {
        lua_pop(L, 1);
        lua_newtable(L);
        lua_createtable(L, 0, 1);
        lua_pushliteral(L, "v");
        lua_setfield(L, -2, "__mode");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setfield(L, LUA_REGISTRYINDEX, kListCache);
    }
    // [-1] cache. An entry lives while its list does, and the list keeps the vector's owner,
    // so the address cannot be reused meanwhile.
    lua_pushlightuserdata(L, list);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1))
    {
        lua_remove(L, -2);
        return;
    }
    lua_pop(L, 1);
    void* mem = lua_newuserdata(L, sizeof(NodeList));
    new (mem) NodeList{list, Anchored(owner)};
    if (luaL_newmetatable(L, kListType))
    {
        const luaL_Reg fns[] = {{"__index", ListIndex}, {"__newindex", ListNewIndex},
            {"__len", ListLen}, {"__tostring", ListToString}, {"__gc", ListGc},
            {nullptr, nullptr}};
        luaL_register(L, nullptr, fns);
        lua_pushliteral(L, "DOMElementList");
        lua_setfield(L, -2, "__metatable");
    }
    lua_setmetatable(L, -2);
    if (!owner)
    {
        lua_createtable(L, 1, 0); // the Lua-owned value that holds the vector
        lua_pushvalue(L, ownerAbs);
        lua_rawseti(L, -2, 1);
        lua_setfenv(L, -2);
    }
    lua_pushlightuserdata(L, list);
    lua_pushvalue(L, -2);
    lua_rawset(L, -4); // cache[list] = ud
    lua_remove(L, -2);
}

DOMElementList NodesOf(lua_State* L, int idx)
{
    DOMElementList out;
    if (auto* l = static_cast<NodeList*>(luaL_testudata(L, idx, kListType)))
        return *l->list;
    for (auto& node : lua::Check<DOMElementList>(L, idx))
        out.push_back(Own(node));
    return out;
}

} // namespace tessary::wrap

LUA_BINDINGS(HtmlParserDOMElement)
{
    using tessary::HtmlParser::DOMElement;
    using tessary::wrap::Anchored;
    lua::Class<DOMElement>(L, "Native.HtmlParser.DOMElement")
        .Constructor<>()
        .Property(
            "ParentNode", [](const DOMElement& self) { return Anchored(self.Parent()); },
            [](std::shared_ptr<DOMElement> self, std::shared_ptr<DOMElement> parent,
                lua::Varargs v) {
                self->ParentNode = parent ? parent->shared_from_this() : nullptr;
                // The node's proxy (at 1) keeps the node and its new tree alive.
                lua::KeepAlive(v.state(), 1, Anchored(self->shared_from_this()));
            })
        .Property(
            "Children",
            [](std::shared_ptr<DOMElement> self, lua::Varargs v) {
                lua_State* L = v.state();
                tessary::wrap::PushNodeList(L, &self->Children, self->shared_from_this(), 0);
                tessary::wrap::NodeListValue list{lua::Ref(L, -1)};
                lua_pop(L, 1);
                return list;
            },
            [](DOMElement& self, lua::Varargs v) {
                // [1] self [2] value
                self.Children = tessary::wrap::NodesOf(v.state(), v.index(0));
            })
        .Field("NodeType", &DOMElement::NodeType)
        .Field("InnerHTML", &DOMElement::InnerHTML)
        .Field("OuterHTML", &DOMElement::OuterHTML)
        .Field("NodeValue", &DOMElement::NodeValue)
        .Field("TagName", &DOMElement::TagName)
        .Field("ActualTagName", &DOMElement::ActualTagName);
}
