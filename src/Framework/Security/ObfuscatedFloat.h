#pragma once
// A number kept masked in memory: the stored double's bit pattern XOR a random salt, with a
// new salt drawn on every read. A value type; copies carry their own mask.
//
// One generator serves every value: it seeds itself once from the clock when first used
// (tests may seed it). Not safe for concurrent use; main thread only.
#include <cstdint>

namespace tessary {

struct ObfuscatedFloat
{
    int64_t saltedValue = 0;
    int64_t salt = 0;

    ObfuscatedFloat() = default;
    ObfuscatedFloat(float value);
    ObfuscatedFloat(double value);

    // The number; re-masks both words with a new salt.
    double GetValue();
    // Read through a copy: this value's words keep their mask.
    double ToDouble() const;
    float ToFloat() const;

    // Tests only: restarts the shared generator from a seed.
    static void SeedGenerator(uint32_t seed);
};

} // namespace tessary
