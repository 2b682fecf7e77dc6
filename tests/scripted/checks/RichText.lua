-- Rich-text unit splitting, the markup parser, mesh-text ordering and the tag checker, as
-- scripts reach them.
local t = require("runner")
local checks = {}

local function list(units) return table.concat(units, "|") end

function checks.unitsCarryTheirNestedTags()
    local TextUtil = Native.TextUtil
    t.eq(list(TextUtil.ParseChineseText("<color=#FF0000>中<b>文</b></color>!")),
        "<color=#ff0000>中</color>|<color=#ff0000><b>文</b></color>|!",
        "outer tag on every unit, inner closed first, values lower-cased")
    t.eq(list(TextUtil.ParseChineseText("a\\nb")), "a|\n|b", "backslash-n is a line feed unit")
    t.eq(list(TextUtil.ParseArabicText("<i>one  two</i> three<br>four")),
        "<i>one</i>|<i>two</i>|three|four", "words, no empty units, br yields none")
    t.eq(list(TextUtil.ParseArabicText("a\194\160b <b>c\194\160d</b>")),
        "a|b|<b>c\194\160d</b>", "no-break space splits only outside tags")
    t.eq(#TextUtil.ParseChineseText(""), 0, "no units for an empty text")
    -- The answer depends on the game's configured language (none configured reads as Arabic).
    t.eq(type(TextUtil.IsArabic()), "boolean", "IsArabic")
end

-- Writes the tree as text: elements as name[children], text nodes as 'value'.
local function describe(nodes)
    local Enums = Native.HtmlParser.Enums
    local out = {}
    for k = 1, #nodes do
        local node = nodes[k]
        if node.NodeType == Enums.NodeType.Text then
            out[#out + 1] = "'" .. node.NodeValue .. "'"
        else
            out[#out + 1] = node.ActualTagName .. "[" .. describe(node.Children) .. "]"
        end
    end
    return table.concat(out, " ")
end

function checks.parserTreeIsWalkedFromLua()
    local HTML = Native.HtmlParser.HTML
    local doc = HTML.Parse("<Color=Red>a<b>b<i>c</b>d</color>e<br/>")
    t.eq(describe(doc.Children), "color=red['a' b['b' i['c']] 'd'] 'e' []",
        "closing b closes i too; br is an element without children")
    t.eq(doc.Body, nil, "only Children is filled")

    local color = doc.Children[1]
    t.eq(color.TagName, "color", "TagName stops at '='")
    t.eq(color.ParentNode, nil, "a top-level node has no parent")
    local b = color.Children[2]
    t.eq(b.ParentNode, color, "the parent link")
    local i = b.Children[2]
    t.eq(HTML.GetOpeningTag("color", i), color, "GetOpeningTag walks up")
    t.eq(HTML.GetOpeningTag("u", i), nil, "none of that name")

    local tokens = HTML.Tokenize("x<b>y</b>")
    t.eq(list(tokens), "x|<b>|y|</b>", "tokens")
    t.eq(describe(HTML.BuildTree(tokens)), "'x' b['y']", "BuildTree")
    local TagType = Native.HtmlParser.Enums.TagType
    t.eq(HTML.GetTagType("</b>"), TagType.Closing, "closing")
    t.eq(HTML.GetTagType("<br>"), TagType.SelfClosed, "self-closed")
    t.eq(HTML.GetTagType("<BR>"), TagType.Opening, "names are matched as written")
    t.eq(HTML.GetTagType("text"), TagType.Text, "text")
    t.eq(HTML.GetTagName("</b >"), "b", "GetTagName")
    t.eq(HTML.Minify({ " a ", "b\n" }), "ab", "Minify")
    t.eq(#HTML.selfClosingTags, 17, "self-closing names")
    t.eq(HTML.selfClosingTags[3], "br", "in their order")
    t.raises(function() HTML.selfClosingTags[3] = "x" end,
        "HTML.selfClosingTags is a read-only copy")

    -- Nodes made by a script hang together like parsed ones.
    local DOMElement = Native.HtmlParser.DOMElement
    local parent, child = DOMElement(), DOMElement()
    parent.TagName = "p"
    child.ParentNode = parent
    parent.Children = { child }
    t.eq(HTML.GetOpeningTag("p", child), parent, "script-made tree")
end

-- A script that keeps one node of a parsed tree keeps the whole tree.
function checks.aLeafKeptAloneKeepsItsTree()
    local HTML = Native.HtmlParser.HTML
    local leaf = HTML.Parse("<color=red><b>x<i>deep</i></b></color>").Children[1].Children[1]
        .Children[2].Children[1]
    collectgarbage("collect")
    collectgarbage("collect")
    t.eq(leaf.NodeValue, "deep", "the leaf")
    t.eq(leaf.ParentNode.TagName, "i", "its parent after a full collection")
    t.eq(leaf.ParentNode.ParentNode.ParentNode.TagName, "color", "the top of the tree")
    t.eq(HTML.GetOpeningTag("color", leaf).ActualTagName, "color=red", "GetOpeningTag")

    local kids = HTML.Parse("<p>a<b>b</b></p>").Children
    collectgarbage("collect")
    t.eq(#kids, 1, "a document's list outlives the document")
    t.eq(kids[1].Children[2].TagName, "b", "and its nodes")
end

-- Children is the node's own list, not a copy per read.
function checks.childrenIsOneLiveList()
    local HTML, DOMElement = Native.HtmlParser.HTML, Native.HtmlParser.DOMElement
    local root = HTML.Parse("<p>" .. string.rep("<br>", 8000) .. "</p>").Children[1]
    local kids = root.Children
    t.eq(root.Children == kids, true, "the same list at every read")
    t.eq(#kids, 8000, "length")
    local n = 0
    for k = 1, #root.Children do
        if root.Children[k] ~= nil then n = n + 1 end
    end
    t.eq(n, 8000, "iteration by index")
    t.eq(kids[0], nil, "before the start")
    t.eq(kids[8001], nil, "past the end")

    local extra = DOMElement()
    extra.TagName = "added"
    kids[#kids + 1] = extra
    t.eq(#root.Children, 8001, "an append reaches the node")
    t.eq(root.Children[8001], extra, "the appended node")
    kids[1] = extra
    t.eq(root.Children[1].TagName, "added", "a replacement reaches the node")
    kids[#kids] = nil
    t.eq(#kids, 8000, "the last node removed")
    -- Changes that cannot be applied are refused, never lost on a copy.
    t.raises(function() table.insert(kids, extra) end, "table expected")
    t.raises(function() kids[3] = nil end, "only the last node")
    t.raises(function() kids[9000] = extra end, "past the end")
    t.raises(function() kids[2] = "text" end, "DOMElement expected")
    t.raises(function() kids.x = extra end, "positions")
    t.eq(#root.Children, 8000, "nothing changed by the refused writes")

    -- Assigning a list replaces the node's children.
    local other = DOMElement()
    other.Children = { extra }
    t.eq(#other.Children, 1, "assigned from a table")
    other.Children = kids
    t.eq(#other.Children, 8000, "assigned from another list")
end

function checks.meshTextOrdersAMixedString()
    local Ext = Native.TextMeshProExtension
    t.eq(Ext.CollectTextMeshProStringOrder("مرحبا abc عالم"), "مرحبا cba عالم",
        "Arabic runs kept, the Latin run reversed in place")
    t.eq(Ext.CollectTextMeshProStringOrder("<color=#FF0000>abc</color> 12"),
        "<color=#FF0000>cba</color>21 ", "tags kept as written")
    t.eq(Ext.CollectTextMeshProStringOrder("ab(cd)|#}ef<br>g"), "ba)dc(fe\ng",
        "brackets mirrored alone, markers dropped, br a line feed")
    t.eq(Ext.CollectTextMeshProStringOrder(nil), "", "nil counts as empty")
    t.eq(Ext.HasArabChar("abc \\u0627"), true, "escapes are resolved")
    t.eq(Ext.HasArabChar("abc"), false, "no Arabic")
    t.eq(Ext.isArabChar(0x08A0), true, "isArabChar by code")
    t.eq(Ext.isArabChar("a"), false, "isArabChar by character")
    t.eq(Ext.swapString("ab😀c"), "c😀ba", "swapString keeps a surrogate pair")
    t.eq(Ext.CovertArabic("abc"), "abc", "CovertArabic leaves other text")

    local chars = Ext.GetUnicodeChars("a\\nb")
    t.eq(chars[2].unicode, 10, "\\n resolved")
    t.eq(chars[3].stringIndex, 3, "source index of b")
    t.eq(chars[4].unicode, 0, "ended by 0")
end

function checks.tagCheckerGivesItsVerdicts()
    local Checker = Native.TextMeshProHtmlTagChecker
    local cases = {
        { "<b>", true },
        { "<color=#FF0000>", true },
        { '<font name="A B" size=12e>', true }, -- a quoted value may hold spaces
        { "<a  b>", false },                    -- two spaces between names
        { "<a<b>", false },
        { "<" .. string.rep("x", 128) .. ">", false },
        { "abc", false },                       -- no '>'
    }
    for _, c in ipairs(cases) do
        t.eq(Checker.ValidateHtmlTag(c[1]), c[2], c[1])
    end

    -- The last scan's tag text and records.
    t.eq(Checker.ValidateHtmlTag("<size=50%>"), true, "size tag")
    t.eq(Checker.m_htmlTag, "size=50%", "tag text")
    local attr = Checker.m_xmlAttribute[1]
    t.eq(attr.valueType, Checker.TagValueType.NumericalValue, "a number value")
    t.eq(attr.valueStartIndex, 5, "value start")
    t.eq(attr.valueLength, 2, "value length")
    t.eq(attr.unitType, Checker.TagUnitType.Percentage, "percent unit")
    t.eq(#Checker.m_xmlAttribute, 8, "eight records")
    -- The records are a copy of the checker's: changing one raises instead of being lost.
    t.raises(function() attr.valueType = 0 end, "m_xmlAttribute is a read-only copy")
    t.raises(function() Checker.m_xmlAttribute[2] = {} end, "read-only copy")

    -- Arrays and indices as in C++: 0-based entries, the array filled by reference.
    local n, chars = Checker.StringToCharArray("x<b>y")
    t.eq(n, 5, "entries before the 0")
    t.eq(#chars, 8, "an array of 8 to start")
    local ok, endIndex = Checker.ValidateHtmlTag(chars, 2)
    t.eq(ok, true, "a tag after entry 1")
    t.eq(endIndex, 3, "its '>'")
    ok, endIndex = Checker.ValidateHtmlTag("x<b", 2)
    t.eq(ok, false, "unterminated")
    t.eq(endIndex, 2, "endIndex left at the start")
    local made = { Checker.UnicodeChar(0x3C), Checker.UnicodeChar(0x69), Checker.UnicodeChar(0x3E) }
    t.eq(Checker.ValidateHtmlTag(made, 1), true, "an array made by the script")
    t.eq(#Checker.ResizeInternalArray(made), 4, "grown to the next power of two")
    n, chars = Checker.StringToCharArray(string.rep("a", 9), chars)
    t.eq(#chars, 16, "the given array grows")

    t.eq(Checker.HexToInt("f"), 15, "HexToInt")
    t.eq(Checker.HexToInt(0x37), 7, "HexToInt by code")
    t.eq(Checker.GetUTF16("x00e9", 1), 0xE9, "GetUTF16")
    t.eq(Checker.GetUTF32("0001F600", 0), 0x1F600, "GetUTF32")
    t.eq(Checker.IsTagName("x<Br>", "<BR>", 1), true, "IsTagName")
    t.eq(Checker.ToUpperFast("a"), "A", "ToUpperFast by character")
    t.eq(Checker.ToUpperFast(0x22), 0x2D, "a quote reads as '-'")
    t.eq(#Checker.k_lookupStringU, 128, "lookup string")
    t.eq(Checker.m_parseCtrlCharacters, true, "escapes resolved by default")
    t.raises(function() Checker.GetUTF16("123", 0) end, "fewer than four characters")
end

function checks.loneLessThanTokenRaises()
    local HTML = Native.HtmlParser.HTML
    local err = t.raises(function() Native.TextUtil.ParseChineseText("a<<b>") end, "lone '<'")
    assert(tostring(err):find("TextUtil.ParseChineseText", 1, true), err)
    t.raises(function() HTML.GetTagType("<") end, "neither text nor a tag")
    t.raises(function() HTML.Parse("<<") end, "lone '<'")
    t.eq(#HTML.Tokenize("<<"), 1, "the tokenizer itself keeps the lone '<'")
end

function checks.moreThan64OpenTagsRaise()
    local TextUtil = Native.TextUtil
    local within, over = string.rep("<b>", 64) .. "x", string.rep("<b>", 65) .. "x"
    t.eq(TextUtil.ParseChineseText(within)[1], within .. string.rep("</b>", 64), "64 open tags")
    t.eq(#TextUtil.ParseArabicText(within), 1, "64 open tags, by word")
    local err = t.raises(function() TextUtil.ParseChineseText(over) end, "more than 64 tags open at once")
    assert(tostring(err):find("TextUtil.ParseChineseText", 1, true), err)
    t.raises(function() TextUtil.ParseArabicText(over) end, "more than 64 tags open at once")
end

return checks
