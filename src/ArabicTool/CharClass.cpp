#include "ArabicTool/CharClass.h"

#include <unicode/uchar.h>

namespace tessary::charclass {

// Calling ICU per character made shaping plus reordering about 15% slower; 64 KiB of
// table buys a plain load.
Classes Build()
{
    Classes t{};
    for (UChar32 c = 0; c < 0x10000; ++c)
    {
        const uint32_t gc = U_GET_GC_MASK(c);
        uint8_t f = 0;
        if (gc & U_GC_P_MASK)
            f |= Punctuation;
        if (gc & U_GC_N_MASK)
            f |= Number;
        if (gc & U_GC_S_MASK)
            f |= Symbol;
        if (gc & U_GC_LL_MASK)
            f |= Lower;
        if (gc & U_GC_LU_MASK)
            f |= Upper;
        if (u_isUWhiteSpace(c))
            f |= WhiteSpace;
        t.of[c] = f;
    }
    return t;
}

} // namespace tessary::charclass
