#include "ArabicTool/ArabicFixer.h"

#include "ArabicTool/ArabicFixerTool.h"

namespace tessary {

std::u16string ArabicFixer::Fix(std::u16string_view str, bool showTashkeel, bool useHinduNumbers,
                                bool rtl)
{
    ArabicFixerTool::showTashkeel = showTashkeel;
    ArabicFixerTool::useHinduNumbers = useHinduNumbers;

    if (str.find(u'\n') == std::u16string_view::npos)
        return ArabicFixerTool::FixLine(str, rtl);

    std::u16string out;
    out.reserve(str.size());
    size_t start = 0;
    while (true)
    {
        const size_t nl = str.find(u'\n', start);
        out += ArabicFixerTool::FixLine(str.substr(start, nl - start), rtl);
        if (nl == std::u16string_view::npos)
            break;
        out += u'\n';
        start = nl + 1;
    }
    return out;
}

std::u16string ArabicFixer::Fix(std::u16string_view str, bool rtl)
{
    return Fix(str, true, false, rtl);
}

} // namespace tessary
