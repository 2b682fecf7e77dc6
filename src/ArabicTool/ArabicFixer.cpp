/*
 * Splits text at line feeds and shapes each line by itself, so that a right-to-left reversal stays
 * within its line and the lines keep their order.
 */
#include "ArabicTool/ArabicFixer.h"

#include "ArabicTool/ArabicFixerTool.h"

namespace tessary {

std::u16string ArabicFixer::Fix(std::u16string_view str, bool showTashkeel, bool useHinduNumbers,
                                bool rtl)
{
    std::u16string out;
    out.reserve(str.size());
    AppendFix(str, showTashkeel, useHinduNumbers, rtl, out);
    return out;
}

void ArabicFixer::AppendFix(std::u16string_view str, bool showTashkeel, bool useHinduNumbers,
                            bool rtl, std::u16string& out)
{
    ArabicFixerTool::showTashkeel = showTashkeel;
    ArabicFixerTool::useHinduNumbers = useHinduNumbers;
    size_t start = 0;
    while (true)
    {
        const size_t nl = str.find(u'\n', start);
        // On the last line nl is npos, and substr cuts the oversized count to what remains. For
        // "ab\n" the second pass starts at 3, the size, and shapes an empty line.
        ArabicFixerTool::AppendFixedLine(str.substr(start, nl - start), rtl, out);
        if (nl == std::u16string_view::npos)
            break;
        out += u'\n';
        start = nl + 1;
    }
}

std::u16string ArabicFixer::Fix(std::u16string_view str, bool rtl)
{
    return Fix(str, true, false, rtl);
}

} // namespace tessary
