/*
 * Converts text between UTF-8 and UTF-16, replacing malformed input with U+FFFD instead of
 * failing. Both directions walk the input once and keep no state between calls, so empty input
 * gives an empty string. Decoding checks each byte as it goes, while encoding first joins
 * surrogate pairs into one code point and leaves the byte layout to a shared helper.
 */
#include "lua/Utf.h"

#include <cstdint>

namespace lua {

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Does not check `cp`: a surrogate would be encoded as three bytes, so the caller has to replace
// lone ones first.
void AppendUtf8(std::string& out, uint32_t cp)
{
    if (cp < 0x80)
    {
        out += char(cp);
    }
    else if (cp < 0x800)
    {
        out += char(0xC0 | (cp >> 6));
        out += char(0x80 | (cp & 0x3F));
    }
    else if (cp < 0x10000)
    {
        out += char(0xE0 | (cp >> 12));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
    else
    {
        out += char(0xF0 | (cp >> 18));
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

std::u16string Utf8ToUtf16(std::string_view s)
{
    std::u16string out;
    // Enough for any input: one to three bytes give at most one unit, and four bytes give two.
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    while (i < n)
    {
        const auto b0 = uint8_t(s[i]);
        if (b0 < 0x80)
        {
            out += char16_t(b0);
            ++i;
            continue;
        }
        // Lead byte: length and the allowed range of the second byte (this rejects overlong
        // forms, surrogates and values above U+10FFFF with the first byte that breaks them).
        int len = 0;
        uint8_t lo = 0x80, hi = 0xBF;
        uint32_t cp = 0;
        if (b0 >= 0xC2 && b0 <= 0xDF)
        {
            len = 2;
            cp = b0 & 0x1F;
        }
        else if (b0 >= 0xE0 && b0 <= 0xEF)
        {
            len = 3;
            cp = b0 & 0x0F;
            if (b0 == 0xE0)
                lo = 0xA0;
            if (b0 == 0xED)
                hi = 0x9F;
        }
        else if (b0 >= 0xF0 && b0 <= 0xF4)
        {
            len = 4;
            cp = b0 & 0x07;
            if (b0 == 0xF0)
                lo = 0x90;
            if (b0 == 0xF4)
                hi = 0x8F;
        }
        else
        {
            out += kReplacement;
            ++i;
            continue;
        }
        size_t j = i + 1;
        bool ok = true;
        for (int k = 1; k < len; ++k, ++j)
        {
            if (j >= n)
            {
                ok = false;
                break;
            }
            const auto b = uint8_t(s[j]);
            const uint8_t min = k == 1 ? lo : 0x80;
            const uint8_t max = k == 1 ? hi : 0xBF;
            if (b < min || b > max)
            {
                ok = false;
                break;
            }
            // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
            cp = (cp << 6) | (b & 0x3F);
        }
        if (!ok)
        {
            out += kReplacement;
            // `j` is at least `i + 1`, so the loop always advances. The breaking byte is examined
            // again: E2 82 41 gives U+FFFD and then "A", while ED A0 80 gives three U+FFFD.
            i = j; // resume at the byte that broke the sequence
            continue;
        }
        if (cp >= 0x10000)
        {
            // U+1F600 leaves 0xF600 here, which splits into D83D and DE00.
            cp -= 0x10000;
            out += char16_t(0xD800 + (cp >> 10));
            out += char16_t(0xDC00 + (cp & 0x3FF));
        }
        else
        {
            out += char16_t(cp);
        }
        i = j;
    }
    return out;
}

std::string Utf16ToUtf8(std::u16string_view s)
{
    std::string out;
    // Only a starting size, since one unit can need three bytes.
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i)
    {
        uint32_t c = s[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 &&
            s[i + 1] <= 0xDFFF)
        {
            c = 0x10000 + ((c - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            // Skips the low surrogate, which is already part of `c`.
            ++i;
        }
        else if (c >= 0xD800 && c <= 0xDFFF)
        {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

} // namespace lua
