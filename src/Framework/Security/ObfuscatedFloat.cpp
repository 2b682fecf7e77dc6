/*
 * Stores a number as two words whose XOR is the bit pattern of a double. Floats are widened first,
 * so there is one stored form, and a default-made value, with both words 0, reads as 0.0.
 */
#include "Framework/Security/ObfuscatedFloat.h"

#include <bit>
#include <chrono>
#include <random>

namespace tessary {

namespace {

std::mt19937& Generator()
{
    static std::mt19937 gen(
        uint32_t(std::chrono::steady_clock::now().time_since_epoch().count()));
    return gen;
}

// A non-negative 32-bit integer below 2^31 - 1, as the platform's default generator draws.
int64_t Next()
{
    std::uniform_int_distribution<int32_t> d(0, INT32_MAX - 1);
    return d(Generator());
}

// Bits 31 and 63 are always 0: each half is below 2^31.
int64_t NewSalt()
{
    // Draws of 1 and 2 give 0x0000000100000002.
    int64_t a = Next();
    int64_t b = Next();
    return (a << 32) | b;
}

} // namespace

ObfuscatedFloat::ObfuscatedFloat(float value) : ObfuscatedFloat(double(value)) {}

ObfuscatedFloat::ObfuscatedFloat(double value) : salt(NewSalt())
{
    saltedValue = std::bit_cast<int64_t>(value) ^ salt;
}

double ObfuscatedFloat::GetValue()
{
    // The plain bits must be recovered before the salt is replaced, as the old salt is needed to
    // unmask them.
    int64_t bits = saltedValue ^ salt;
    salt = NewSalt();
    saltedValue = bits ^ salt;
    return std::bit_cast<double>(bits);
}

double ObfuscatedFloat::ToDouble() const
{
    // GetValue writes to its object, hence the copy in a const method. The shared generator still
    // advances.
    ObfuscatedFloat copy = *this;
    return copy.GetValue();
}

float ObfuscatedFloat::ToFloat() const { return float(ToDouble()); }

void ObfuscatedFloat::SeedGenerator(uint32_t seed) { Generator().seed(seed); }

} // namespace tessary
