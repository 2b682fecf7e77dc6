-- Arabic shaping, right-to-left line reordering and the text components, as scripts reach them.
local t = require("runner")
local checks = {}

-- UTF-8 of the given code points.
local function u(...)
    local out = {}
    for _, cp in ipairs({ ... }) do
        if cp < 0x80 then
            out[#out + 1] = string.char(cp)
        elseif cp < 0x800 then
            out[#out + 1] = string.char(0xC0 + math.floor(cp / 0x40), 0x80 + cp % 0x40)
        else
            out[#out + 1] = string.char(0xE0 + math.floor(cp / 0x1000),
                0x80 + math.floor(cp / 0x40) % 0x40, 0x80 + cp % 0x40)
        end
    end
    return table.concat(out)
end

local BEH, JEEM, SEEN, LAM, ALEF, FATHA, SHADDA = 0x0628, 0x062C, 0x0633, 0x0644, 0x0627, 0x064E,
    0x0651
-- Shaped two-letter words in logical order and as they read reversed.
local A1, A2 = u(0xFE91, 0xFE90), u(0xFE9F, 0xFE9E)
local R1, R2, R3 = u(0xFE90, 0xFE91), u(0xFE9E, 0xFE9F), u(0xFEB2, 0xFEB3)
local WORDS = u(BEH, BEH, 0x20, JEEM, JEEM, 0x20, SEEN, SEEN)

function checks.wordIsShapedToItsPresentationForms()
    local Fix = Native.ArabicFixer.Fix
    t.eq(Fix(u(BEH), true), u(BEH), "a lone letter stays plain")
    t.eq(Fix(u(BEH, BEH), false), A1, "initial then final, logical order")
    t.eq(Fix(u(BEH, BEH), true), R1, "visual order")
    t.eq(Fix(u(BEH, BEH) .. " abc", true), "abc " .. R1, "a Latin word keeps its letter order")

    -- The four-argument form also sets the shaper's settings, which keep their values.
    local tool = Native.ArabicFixerTool
    t.eq(Fix(u(BEH, FATHA) .. " 12", false, true, false), u(BEH) .. " " .. u(0x0661, 0x0662),
        "diacritics dropped, Hindu digits")
    t.eq(tool.showTashkeel, false, "showTashkeel after Fix")
    t.eq(tool.useHinduNumbers, true, "useHinduNumbers after Fix")
    Fix("", true)
    t.eq(tool.showTashkeel, true, "showTashkeel reset")
    t.eq(tool.useHinduNumbers, false, "useHinduNumbers reset")

    -- SHADDA with FATHA is removed as one combined record and put back in its place.
    t.eq(tool.combineTashkeel, true, "combineTashkeel default")
    local letters, marks = tool.RemoveTashkeel(u(BEH, SHADDA, FATHA, BEH))
    t.eq(letters, u(BEH, BEH), "letters without diacritics")
    t.eq(#marks, 1, "one combined record")
    t.eq(marks[1].tashkeel, 0xFC60, "combined form")
    t.eq(marks[1].position, 1, "its position")
    t.eq(tool.ReturnTashkeel(letters, marks), u(BEH, 0xFC60, BEH), "put back")
    t.eq(tool.ReturnTashkeel("ab", { Native.TashkeelLocation("-", 1) }), "a-b", "a made record")
    t.eq(tool.IsIgnoredCharacter("a"), true, "a Latin letter is ignored")
    t.eq(tool.IsIgnoredCharacter(0xFE8F), false, "an isolated BEH is not")
    t.raises(function() tool.IsIgnoredCharacter("ab") end, "one character expected")
end

function checks.lamAlefBecomesOneLigature()
    local Fix = Native.ArabicFixer.Fix
    t.eq(Fix(u(LAM, ALEF), false), u(0xFEFB), "isolated ligature, the ALEF gone")
    t.eq(Fix(u(BEH, LAM, ALEF), false), u(0xFE91, 0xFEFC), "final ligature after a joining letter")
    t.eq(Native.ArabicFixerTool.FixLine(u(LAM, ALEF), true), u(0xFEFB), "FixLine alike")
end

function checks.mixedLineIsReorderedWithTagsBalancedAcrossLines()
    local tool = Native.ArabicTextTool
    local shaped = tool.Convert(u(BEH, BEH) .. " abc " .. u(JEEM, JEEM))
    t.eq(shaped, A1 .. " abc " .. A2, "Convert keeps logical order")
    t.eq(tool.Convert(nil), "", "nil counts as empty")
    t.eq(tool.Reverse(shaped, { 9 }, true), R2 .. " abc " .. R1, "visual order")

    -- A colour tag open across a wrapped line is closed and re-opened on each line. Lengths
    -- count UTF-16 code units: 12 for the tag, 2 + 1 for the first word and its space.
    local text = "<color=#f00>" .. A1 .. " " .. A2 .. "</color>"
    t.eq(tool.Reverse(text, { 15, 10 }, true),
        "<color=#f00> </color><color=#f00>" .. R1 .. "</color>\n<color=#f00>" .. R2 .. "</color>",
        "tags balanced per line")
    t.eq(tool.Reverse("", { 3 }, true), "", "empty text")
    t.eq(tool.HasArabicChar("abc" .. u(BEH)), true, "HasArabicChar")
    t.eq(tool.IsArabicChar(0x0628), true, "IsArabicChar by code")
    t.eq(tool.IsArabicChar("a"), false, "IsArabicChar by character")
    t.eq(tool.ReverseString("ab" .. u(BEH) .. "c"), "c" .. u(BEH) .. "ba", "ReverseString")
    t.raises(function() tool.Reverse(text, "15", true) end, "table expected, got string")
    local open = string.rep("<b>", 64)
    t.eq(tool.Reverse(open .. "x", { 64 * 3 + 1 }, true), open .. "x" .. string.rep("</b>", 64), "64 open tags")
    t.raises(function() tool.Reverse("<i>" .. open .. A1, { 200 }, true) end,
        "more than 64 tags open at once")

    -- FindNextTag fills the tag it is given.
    local tag = Native.TagSt()
    local ok, kind = tool.FindNextTag("ab <size=12>x</size>", 0, tag)
    t.eq(ok, true, "a tag found")
    t.eq(kind, Native.TagType.TAG_TYPE_START, "an opening tag")
    t.eq(tag.start, "<size=12>", "start")
    t.eq(tag["end"], "</size>", "end")
    t.eq(tag.pos, 3, "pos")
    t.eq(tag.len, 9, "len")
    ok, kind = tool.FindNextTag("ab <size=12>x</size>", 12, tag)
    t.eq(kind, Native.TagType.TAG_TYPE_END, "a closing tag")
    t.eq(tag.pos, 13, "closing pos")
    local untouched = Native.TagSt("s", "e", 1, 2, 3)
    ok, kind = tool.FindNextTag("<B>", 0, untouched)
    t.eq(ok, false, "no known tag")
    t.eq(kind, Native.TagType.TAG_TYPE_UNKNOW, "type left as given")
    t.eq(untouched.start .. untouched.pos .. untouched.line, "s13", "tag left alone")
end

function checks.seniorTextWrapsArabicAndShowsReorderedLines()
    local go = Engine.GameObject("label")
    local label = go:AddComponent(Native.SeniorText)
    t.eq(go:GetComponent(Engine.Text), label, "found as an Engine.Text")
    label.fontSize = 10 -- every character is 10 wide
    label.rectSize = { x = 50, y = 100 }
    label.text = WORDS
    -- Five characters fit: two words and the trailing space on the first line.
    t.eq(label.text, " " .. R2 .. " " .. R1 .. "\n" .. R3, "reordered lines")
    t.eq(label:GetOrignalText(), WORDS, "the assigned text")
    t.eq(label.horizontalOverflow, Engine.HorizontalWrapMode.Overflow, "no second wrap")
    t.eq(label.verticalOverflow, Engine.VerticalWrapMode.Truncate, "vertical mode kept")

    -- A given size wins over the rectangle: three characters per line.
    label:SetText(u(BEH, BEH, 0x20, JEEM, JEEM), 30, 100)
    t.eq(label.text, " " .. R1 .. "\n" .. R2, "laid out at the given width")
    label:SetRawText("raw")
    t.eq(label.text, "raw", "raw text")
    label:SetText(u(BEH, BEH, 0x20, JEEM, JEEM), 30, 100)
    t.eq(label.text, "raw", "the remembered text is not processed again")
    label:SetArabText("plain", 0, 0)
    t.eq(label.text, "plain", "text without Arabic as given")
    label.text = nil
    t.eq(label.text, "", "nil counts as empty")

    -- By type name too, and the name must be known.
    local other = Engine.GameObject("other"):AddComponent("SeniorText")
    t.eq(other:GetOrignalText(), "", "a new component remembers nothing")
    t.raises(function() go:AddComponent("NoSuchText") end, "no component type named 'NoSuchText'")
    Engine.Object.Destroy(go)
    Engine.Object.Destroy(other.gameObject)
end

function checks.engineTextAndGeneratorLayOutLines()
    local go = Engine.GameObject("plain")
    local text = go:AddComponent(Engine.Text)
    t.eq(go:GetComponent(Native.SeniorText), nil, "a plain text is no SeniorText")
    text.text = "aaa bbb"
    t.eq(text.text, "aaa bbb", "shown as given")
    text.fontSize = 10
    text.alignment = Engine.TextAnchor.MiddleCenter
    local before = text.rebuildRequests
    text.horizontalOverflow = "Overflow" -- names convert too
    t.eq(text.rebuildRequests, before + 1, "a layout change asks for a rebuild")
    t.eq(text.horizontalOverflow, Engine.HorizontalWrapMode.Overflow, "set by name")
    text.horizontalOverflow = Engine.HorizontalWrapMode.Wrap

    local settings = text:GetGenerationSettings({ x = 40, y = 100 })
    t.eq(settings.fontSize, 10, "settings carry the font size")
    t.eq(settings.textAnchor, Engine.TextAnchor.MiddleCenter, "and the alignment")
    t.eq(settings.generationExtents.x, 40, "and the extents")
    local gen = Engine.TextGenerator()
    t.eq(gen:Populate(text.text, settings), true, "Populate")
    t.eq(gen.lineCount, 2, "two lines at four characters")
    t.eq(gen.lines[1].startCharIdx, 0, "first line start")
    t.eq(gen.lines[2].startCharIdx, 4, "second line starts after the space")
    t.eq(gen.lines[2].topY, -10, "one line lower")
    t.raises(function() gen.lines[1].topY = 0 end, "TextGenerator.lines is a read-only copy")

    settings.horizontalOverflow = Engine.HorizontalWrapMode.Overflow
    gen:Populate(text.text, settings)
    t.eq(gen.lineCount, 1, "no wrapping")
    local fresh = Engine.TextGenerationSettings()
    t.eq(fresh.fontSize, 14, "default settings")
    t.raises(function() gen:Populate("x", {}) end, "TextGenerationSettings expected")
    t.raises(function() text.alignment = "Middle" end, "invalid TextAnchor 'Middle'")
    Engine.Object.Destroy(go)
end

return checks
