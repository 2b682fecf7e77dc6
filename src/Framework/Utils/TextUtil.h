#pragma once
// Splits rich text (text with colour, size, bold, italic... tags) into display units, one per
// character or one per word. Every unit carries the tags that enclose it in the source, opened
// in front and closed behind, so each unit is a well-formed rich text of its own; tag values
// come back lower-cased. Texts are UTF-16 code units. Main thread only.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tessary {

class TextUtil
{
public:
    // Every unit repeats all tags open around it, so the output grows with the square of
    // the nesting: more than this many tags open at once throws std::length_error.
    static constexpr size_t kMaxOpenTags = 64;

    // One unit per character (spaces and line feeds included; a surrogate pair is one
    // character). A backslash followed by 'n' reads as a line feed. Throws
    // HtmlParser::ParseError for a "<" directly followed by another "<".
    static std::vector<std::u16string> ParseChineseText(std::u16string_view text);

    // One unit per space-separated word, empty pieces dropped. Text outside any tag also
    // splits at the no-break space U+00A0. Same escapes and errors as ParseChineseText.
    static std::vector<std::u16string> ParseArabicText(std::u16string_view text);

    // True when the scripts' configuration names Arabic ("ar") as the current language,
    // also when it names none.
    static bool IsArabic();

    // Answers the current language code: the configuration "debug_control", key "cur_lang",
    // default "ar". Set by whoever owns the script configuration; unset reads as "ar".
    static std::function<std::u16string()> currentLanguage;
};

} // namespace tessary
