#pragma once
// Character classes of the shaping and reordering code, by Unicode general category,
// tested on single UTF-16 code units (a lone surrogate is of category Cs).
#include <cstdint>

namespace tessary::charclass {

enum : uint8_t
{
    Punctuation = 1 << 0, // P*
    Number = 1 << 1,      // N*
    Symbol = 1 << 2,      // S*
    Lower = 1 << 3,       // Ll
    Upper = 1 << 4,       // Lu
    WhiteSpace = 1 << 5,  // the White_Space property
};

struct Classes
{
    uint8_t of[0x10000];
};
Classes Build(); // from ICU

// One byte per code unit, built on first use and kept for the process.
inline const uint8_t* Table()
{
    static const Classes table = Build();
    return table.of;
}

inline uint8_t Of(char16_t c) { return Table()[c]; }
inline bool IsPunctuation(char16_t c) { return Of(c) & Punctuation; }
inline bool IsNumber(char16_t c) { return Of(c) & Number; }
inline bool IsSymbol(char16_t c) { return Of(c) & Symbol; }
inline bool IsLower(char16_t c) { return Of(c) & Lower; }
inline bool IsUpper(char16_t c) { return Of(c) & Upper; }
inline bool IsWhiteSpace(char16_t c) { return Of(c) & WhiteSpace; }
inline bool IsSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDFFF; }

} // namespace tessary::charclass
