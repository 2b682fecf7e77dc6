#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "Framework/Security/ObfuscatedFloat.h"

namespace {

using tessary::ObfuscatedFloat;

TEST(ObfuscatedFloatTest, ReadsTheSameNumberWhileBothWordsChange)
{
    ObfuscatedFloat::SeedGenerator(7);
    ObfuscatedFloat f(1.5);
    for (int i = 0; i < 200; ++i)
    {
        // Copied first, because the GetValue call below rewrites both words.
        int64_t salted = f.saltedValue, salt = f.salt;
        EXPECT_EQ(f.salt & (int64_t(1) << 31), 0);
        EXPECT_EQ(uint64_t(f.salt) >> 63, 0u);
        ASSERT_EQ(f.saltedValue ^ f.salt, std::bit_cast<int64_t>(1.5));
        EXPECT_EQ(f.GetValue(), 1.5);
        EXPECT_NE(f.saltedValue, salted);
        EXPECT_NE(f.salt, salt);
    }
}

TEST(ObfuscatedFloatTest, ConversionsReadACopyAndFloatsWidenFirst)
{
    ObfuscatedFloat f(0.1f);
    const int64_t salted = f.saltedValue, salt = f.salt;
    EXPECT_EQ(f.ToDouble(), double(0.1f));
    EXPECT_EQ(f.ToFloat(), 0.1f);
    EXPECT_EQ(f.saltedValue, salted); // the converted value keeps its mask
    EXPECT_EQ(f.salt, salt);

    ObfuscatedFloat copy = f;
    EXPECT_EQ(copy.GetValue(), double(0.1f));
    EXPECT_EQ(f.saltedValue, salted);

    // Bits are compared because 0.0 == -0.0 would hide a lost sign; NaN equals nothing, so it
    // needs isnan.
    for (double v : {0.0, -0.0, -2.75, 1e300, std::numeric_limits<double>::infinity()})
        EXPECT_EQ(std::bit_cast<int64_t>(ObfuscatedFloat(v).GetValue()), std::bit_cast<int64_t>(v));
    EXPECT_TRUE(std::isnan(ObfuscatedFloat(std::nan("")).GetValue()));
}

} // namespace
