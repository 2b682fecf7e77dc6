#pragma once
// The line algorithm of the Arabic shaper: contextual forms, LAM-ALEF ligatures,
// diacritics and the ordering of left-to-right runs inside right-to-left text.
//
// Main thread only: the settings are process-wide and `ArabicFixer::Fix` rewrites two of
// them at every call.
#include <string>
#include <string_view>
#include <vector>

#include "ArabicTool/TashkeelLocation.h"

namespace tessary {

class ArabicFixerTool
{
public:
    static inline bool showTashkeel = true;    // put diacritics back after shaping
    static inline bool combineTashkeel = true; // SHADDA + short vowel -> one form
    static inline bool useHinduNumbers = false; // '0'..'9' -> U+0660..U+0669

    // Shapes one line (no "\n" handling). `rtl`: visual order, else logical order.
    static std::u16string FixLine(std::u16string_view str, bool rtl);
    // FixLine, appending the result to `out`.
    static void AppendFixedLine(std::u16string_view str, bool rtl, std::u16string& out);

    // The text without diacritics; `tashkeelLocation` is replaced by the removed ones.
    static std::u16string RemoveTashkeel(std::u16string_view str,
                                         std::vector<TashkeelLocation>& tashkeelLocation);
    // `letters` with the recorded diacritics put back in record order. Records that
    // point past what has been built so far are put at the end.
    static std::u16string ReturnTashkeel(std::u16string_view letters,
                                         const std::vector<TashkeelLocation>& tashkeelLocation);

    static bool IsIgnoredCharacter(char16_t ch);
    // Tests on a table-mapped text; an index outside it answers false.
    static bool IsLeadingLetter(std::u16string_view letters, int index);
    static bool IsFinishingLetter(std::u16string_view letters, int index);
    static bool IsMiddleLetter(std::u16string_view letters, int index);
};

} // namespace tessary
