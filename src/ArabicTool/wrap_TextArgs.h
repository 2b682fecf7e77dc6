#pragma once
// Argument helpers shared by the text classes' wrap files. Scripts pass a character either
// as its code (a number) or as a one-character string; both reach the same C++ call.
#include <stdexcept>
#include <string>
#include <string_view>

namespace tessary::wrap {

// The one UTF-16 code unit of `s`.
inline char16_t OneCodeUnit(std::u16string_view s)
{
    if (s.size() != 1)
        throw std::invalid_argument("one character expected, got " + std::to_string(s.size()) +
                                    " UTF-16 code units");
    return s[0];
}

// The one code point of `s` (a surrogate pair counts as one).
inline int OneCodePoint(std::u16string_view s)
{
    if (s.size() == 2 && s[0] >= 0xD800 && s[0] <= 0xDBFF && s[1] >= 0xDC00 && s[1] <= 0xDFFF)
        return 0x10000 + ((s[0] - 0xD800) << 10) + (s[1] - 0xDC00);
    return OneCodeUnit(s);
}

} // namespace tessary::wrap
