// Native.HtmlParser.Document: a parse result (a copy owned by Lua); Children holds the
// top-level nodes, as the document's own live list.
#include "HtmlParser/Document.h"
#include "HtmlParser/wrap_DOMElementList.h"
#include "lua/Lua.h"

LUA_BINDINGS(HtmlParserDocument)
{
    using tessary::HtmlParser::Document;
    lua::Class<Document>(L, "Native.HtmlParser.Document")
        .Constructor<>()
        .Field("DocumentElement", &Document::DocumentElement)
        .Field("Body", &Document::Body)
        .Field("Head", &Document::Head)
        .Property(
            "Children",
            [](Document& self, lua::Varargs v) {
                // [1] the document's proxy, which the list keeps
                lua_State* L = v.state();
                tessary::wrap::PushNodeList(L, &self.Children, nullptr, 1);
                tessary::wrap::NodeListValue list{lua::Ref(L, -1)};
                lua_pop(L, 1);
                return list;
            },
            [](Document& self, lua::Varargs v) {
                self.Children = tessary::wrap::NodesOf(v.state(), v.index(0));
            });
}
