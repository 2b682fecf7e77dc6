// The markup parser and the unit splitting on arbitrary text: no crash, the tokens rebuild
// the text, the only errors are the lone "<" token and too many open tags, and units keep
// well-formed text whole.
#include <cstdlib>
#include <stdexcept>

#include "Framework/Utils/TextUtil.h"
#include "HtmlParser/HTML.h"
#include "FuzzText.h"

using tessary::TextUtil;
using tessary::HtmlParser::HTML;
using tessary::HtmlParser::ParseError;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string text = richtext_fuzz::Text(data, size);

    const auto tokens = HTML::Tokenize(text);
    std::u16string joined;
    bool loneLessThan = false;
    for (const auto& t : tokens)
    {
        if (t.empty())
            std::abort();
        loneLessThan |= t == u"<";
        joined += t;
    }
    std::u16string expected = text;
    if (!expected.empty() && expected.back() == u'<')
        expected.pop_back();
    if (joined != expected)
        std::abort();

    try
    {
        HTML::Parse(text);
        if (loneLessThan)
            std::abort();
    }
    catch (const ParseError&)
    {
        if (!loneLessThan)
            std::abort();
    }

    const bool wellFormed = richtext_fuzz::WellFormed(text);
    for (auto parse : {&TextUtil::ParseChineseText, &TextUtil::ParseArabicText})
    {
        try
        {
            for (const auto& unit : parse(text))
            {
                if (unit.empty() || (wellFormed && !richtext_fuzz::WellFormed(unit)))
                    std::abort();
            }
        }
        catch (const ParseError&)
        {
        }
        catch (const std::length_error&) // more open tags than the units may carry
        {
        }
    }
    return 0;
}
