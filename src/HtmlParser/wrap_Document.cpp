// Native.HtmlParser.Document: a parse result (a copy owned by Lua); Children holds the
// top-level nodes.
#include "HtmlParser/Document.h"
#include "lua/Lua.h"

LUA_BINDINGS(HtmlParserDocument)
{
    using tessary::HtmlParser::Document;
    lua::Class<Document>(L, "Native.HtmlParser.Document")
        .Constructor<>()
        .Field("DocumentElement", &Document::DocumentElement)
        .Field("Body", &Document::Body)
        .Field("Head", &Document::Head)
        .Field("Children", &Document::Children);
}
