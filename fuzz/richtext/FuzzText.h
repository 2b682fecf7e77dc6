#pragma once
// Fuzz input as UTF-16: an even first byte maps every further byte to one code unit (markup
// is ASCII, so mutations stay structured); an odd one reads little-endian pairs, reaching
// every code unit, surrogates included.
#include <cstddef>
#include <cstdint>
#include <string>

namespace richtext_fuzz {

inline std::u16string Text(const uint8_t* data, size_t size)
{
    std::u16string text;
    if (size == 0)
        return text;
    if ((data[0] & 1) == 0)
    {
        text.assign(data + 1, data + size);
        return text;
    }
    for (size_t i = 1; i + 1 < size; i += 2)
        text.push_back(static_cast<char16_t>(data[i] | (data[i + 1] << 8)));
    return text;
}

// No lone surrogates.
inline bool WellFormed(std::u16string_view s)
{
    for (size_t i = 0; i < s.size(); ++i)
    {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF)
        {
            ++i;
        }
        else if (s[i] >= 0xD800 && s[i] <= 0xDFFF)
        {
            return false;
        }
    }
    return true;
}

} // namespace richtext_fuzz
