#pragma once
// Public entry of the Arabic shaper.
#include <string>
#include <string_view>

namespace tessary {

class ArabicFixer
{
public:
    // Shapes every "\n"-separated line of `str`. Sets ArabicFixerTool's showTashkeel and
    // useHinduNumbers, which keep these values afterwards. `rtl`: the first character of
    // the result is the leftmost on screen; otherwise the input's order is kept.
    static std::u16string Fix(std::u16string_view str, bool showTashkeel, bool useHinduNumbers,
                              bool rtl);
    static std::u16string Fix(std::u16string_view str, bool rtl);
    // Fix, appending the result to `out`.
    static void AppendFix(std::u16string_view str, bool showTashkeel, bool useHinduNumbers,
                          bool rtl, std::u16string& out);
};

} // namespace tessary
