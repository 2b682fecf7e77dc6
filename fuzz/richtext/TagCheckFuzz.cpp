// The code-point array, the tag scan and the mesh-text reordering on arbitrary text: entries
// tile the source exactly (up to a U+0000), accepted tags end at a '>' within the length
// bound, and the reordering never lengthens the text nor breaks a surrogate pair.
#include <algorithm>
#include <cstdlib>

#include "MeshText/TextMeshProExtension.h"
#include "MeshText/TextMeshProHtmlTagChecker.h"
#include "FuzzText.h"

using tessary::TextMeshProExtension;
using Checker = tessary::TextMeshProHtmlTagChecker;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::u16string text = richtext_fuzz::Text(data, size);

    Checker::CharArray chars;
    const int count = Checker::StringToCharArray(text, chars);
    int next = 0;
    for (int i = 0; i < count; ++i)
    {
        const auto& e = chars[i];
        if (e.stringIndex != next || e.length <= 0 || e.unicode <= 0 || e.unicode > 0x10FFFF)
            std::abort();
        next += e.length;
    }
    // A U+0000 in the text ends the content.
    const size_t content = std::min(text.find(u'\0'), text.size());
    if (next != static_cast<int>(content) || chars[count].unicode != 0)
        std::abort();

    for (int i = 0; i < count; ++i)
    {
        if (chars[i].unicode != '<')
            continue;
        int end = -1;
        if (Checker::ValidateHtmlTag(chars, i + 1, end))
        {
            if (end <= i || end >= count || chars[end].unicode != '>' || end - i - 1 > 127)
                std::abort();
        }
        else if (end != i + 1)
        {
            std::abort();
        }
    }
    Checker::ValidateHtmlTag(text);

    const std::u16string ordered = TextMeshProExtension::CollectTextMeshProStringOrder(text);
    if (ordered.size() > text.size())
        std::abort();
    if (richtext_fuzz::WellFormed(text) && !richtext_fuzz::WellFormed(ordered))
        std::abort();
    TextMeshProExtension::HasArabChar(text);
    return 0;
}
