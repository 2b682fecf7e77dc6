#include "ArabicTool/ArabicTable.h"

namespace tessary {

ArabicTable::ArabicTable()
{
    m_rows = {
        {0x0621, 0xFE80}, // HAMZA
        {0x0622, 0xFE81}, // ALEF WITH MADDA ABOVE
        {0x0623, 0xFE83}, // ALEF WITH HAMZA ABOVE
        {0x0624, 0xFE85}, // WAW WITH HAMZA ABOVE
        {0x0625, 0xFE87}, // ALEF WITH HAMZA BELOW
        {0x0626, 0xFE89}, // YEH WITH HAMZA ABOVE
        {0x0627, 0xFE8D}, // ALEF
        {0x0628, 0xFE8F}, // BEH
        {0x0629, 0xFE93}, // TEH MARBUTA
        {0x062A, 0xFE95}, // TEH
        {0x062B, 0xFE99}, // THEH
        {0x062C, 0xFE9D}, // JEEM
        {0x062D, 0xFEA1}, // HAH
        {0x062E, 0xFEA5}, // KHAH
        {0x062F, 0xFEA9}, // DAL
        {0x0630, 0xFEAB}, // THAL
        {0x0631, 0xFEAD}, // REH
        {0x0632, 0xFEAF}, // ZAIN
        {0x0633, 0xFEB1}, // SEEN
        {0x0634, 0xFEB5}, // SHEEN
        {0x0635, 0xFEB9}, // SAD
        {0x0636, 0xFEBD}, // DAD
        {0x0637, 0xFEC1}, // TAH
        {0x0638, 0xFEC5}, // ZAH
        {0x0639, 0xFEC9}, // AIN
        {0x063A, 0xFECD}, // GHAIN
        {0x0641, 0xFED1}, // FEH
        {0x0642, 0xFED5}, // QAF
        {0x0643, 0xFED9}, // KAF
        {0x0644, 0xFEDD}, // LAM
        {0x0645, 0xFEE1}, // MEEM
        {0x0646, 0xFEE5}, // NOON
        {0x0647, 0xFEE9}, // HEH
        {0x0648, 0xFEED}, // WAW
        // ALEF MAKSURA borrows FARSI YEH's forms, which have an initial and a medial one.
        {0x0649, 0xFBFC},
        {0x064A, 0xFEF1}, // YEH
        {0x067E, 0xFB56}, // PEH
        {0x0686, 0xFB7A}, // TCHEH
        {0x0698, 0xFB8A}, // JEH
        {0x06A9, 0xFB8E}, // KEHEH
        {0x06AF, 0xFB92}, // GAF
        {0x06CC, 0xFBFC}, // FARSI YEH
    };
    for (const auto& row : m_rows)
        m_index[row.from - kFirst] = static_cast<char16_t>(row.to);
}

const ArabicTable& ArabicTable::ArabicMapper()
{
    static const ArabicTable table;
    return table;
}

const std::vector<ArabicMapping>& ArabicTable::mapList() { return ArabicMapper().m_rows; }

} // namespace tessary
