#pragma once
// Prepares mesh-text strings for right-to-left display. The text is cut into runs: Arabic
// runs, rich-text tags, single brackets, line breaks, and runs of everything else. Runs of
// everything else are reversed character by character (a surrogate pair or an escape such as
// \u0041 stays one character), brackets are mirrored, the markers "|#}" and "{#|" are dropped,
// and the runs are joined again in the order in which they stand. Arabic runs and tags are
// kept as written; nothing is shaped here (CovertArabic does that).
//
// Texts are UTF-16 code units. Uses the tag checker's shared buffers: main thread only.
#include <string>
#include <string_view>
#include <vector>

#include "MeshText/TextMeshProHtmlTagChecker.h"

namespace tessary {

class TextMeshProExtension
{
public:
    using UnicodeChar = TextMeshProHtmlTagChecker::UnicodeChar;

    static std::u16string CollectTextMeshProStringOrder(std::u16string_view source);

    // Arabic shaping in logical order (ArabicTextTool::Convert).
    static std::u16string CovertArabic(std::u16string_view source);

    // Whether any character of the text, escapes resolved, is Arabic.
    static bool HasArabChar(std::u16string_view source);
    // U+0600-06FF, U+0750-077F, U+080A-08FF, U+FB50-FDFF, U+FE70-FEFF.
    static bool isArabChar(int unicode);

    // The code-point array of the text (see TextMeshProHtmlTagChecker::StringToCharArray).
    static std::vector<UnicodeChar> GetUnicodeChars(std::u16string_view source);

    // The text in reverse order of its characters; a surrogate pair stays in order.
    static std::u16string swapString(std::u16string_view source);

private:
    enum class SegmentType : int
    {
        None = 0,
        ArabicSegment = 1,
        ChineseSegment = 2,
        NumberCharSegment = 3,
        HtmlSegment = 4,
    };

    // The run being gathered: its source extent and, for reversal, its entries.
    struct PendingRun
    {
        int charStartIdx = -1;
        int charLen = -1;
        SegmentType charType = SegmentType::None;
        size_t firstEntry = 0;
        size_t entryCount = 0;
    };

    static bool isSpecialChar(int c);
    static int convertSpecialChar(int c);
    static void addSegment(std::u16string_view source, const std::vector<UnicodeChar>& chars,
                           const PendingRun& run, std::u16string& segments);
};

} // namespace tessary
