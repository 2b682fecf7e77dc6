#pragma once
// The letter table: each Arabic letter that the shaper knows, with its isolated
// presentation form. Its contextual forms follow the isolated one: +1 final, +2 initial,
// +3 medial.
#include <array>
#include <vector>

namespace tessary {

struct ArabicMapping
{
    ArabicMapping(int from, int to) : from(from), to(to) {}

    int from; // a letter
    int to;   // its isolated presentation form
};

class ArabicTable
{
public:
    // The single table, built on first access and kept for the process.
    static const ArabicTable& ArabicMapper();

    // The isolated form of a known letter; any other code comes back unchanged.
    int Convert(int toBeConverted) const
    {
        if (toBeConverted < kFirst || toBeConverted > kLast)
            return toBeConverted;
        const char16_t to = m_index[toBeConverted - kFirst];
        return to ? to : toBeConverted;
    }

    // The 42 rows, in table order.
    static const std::vector<ArabicMapping>& mapList();

private:
    ArabicTable();

    static constexpr int kFirst = 0x0621;
    static constexpr int kLast = 0x06CC;

    std::vector<ArabicMapping> m_rows;
    // Direct index over the letters' code range, so a lookup is not a scan of the rows.
    std::array<char16_t, kLast - kFirst + 1> m_index{};
};

} // namespace tessary
