// The framework's digest and cipher calls beside nettle's raw calls on the same bytes.
// Each *_Framework benchmark reports `x_floor`: its time per call over its floor's, measured in
// the same run (the floor is registered, and so runs, first).
#include <benchmark/benchmark.h>

#include <nettle/base64.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <nettle/md5.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include "BenchSupport.h"
#include "Framework/Extension/CSharpExtention.h"

using tessary::CSharpExtention;

using bench_support::NsPerCall;

namespace {

// 67,108,864 bytes. The size_t cast makes the shift happen in the wide type.
constexpr size_t kMd5Bytes = size_t(64) << 20;
// 16,777,216 bytes, a multiple of the 8-byte DES block. The encryption floor's fixed padding
// depends on that.
constexpr size_t kDesBytes = size_t(16) << 20;
// Serves as both key and IV in the floors. It must equal the strings given to SetDesEncryKV, or
// the two sides would no longer process the same data.
const uint8_t kKey[8] = {'1', '2', '3', '4', '5', '6', '7', '8'};

// Printable text, deterministic.
const std::string& Text(size_t n)
{
    // Each size is generated once and then shared. std::map never moves its elements, so a
    // returned reference stays valid when another size is added.
    static std::map<size_t, std::string> texts;
    auto& t = texts[n];
    if (t.empty())
    {
        t.resize(n);
        // The fixed seed and the wrapping 32-bit arithmetic give the same text in every run.
        uint32_t x = 12345;
        for (auto& c : t)
        {
            x = x * 1664525u + 1013904223u;
            // Maps the top byte to codes 32 to 126. A byte of 200, for example, gives 200 % 95 =
            // 10, hence code 42, '*'.
            c = static_cast<char>(' ' + (x >> 24) % 95);
        }
    }
    return t;
}

// Carries each floor's time per call to the framework benchmark of the same pair within one
// process.
std::map<std::string, double>& FloorNs()
{
    static std::map<std::string, double> floors;
    return floors;
}

// Both sides must pass the same pair string. A floor stores its time, and a repeated call
// overwrites it. The other side divides by it: 120 ms over a floor of 100 ms gives 1.2. If the
// floor was filtered out, x_floor is left out too.
void Report(benchmark::State& state, const char* pair, bool floor, double ns, size_t bytes)
{
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
    if (floor)
        FloorNs()[pair] = ns;
    else if (auto it = FloorNs().find(pair); it != FloorNs().end() && it->second > 0)
        state.counters["x_floor"] = ns / it->second;
}

void BM_Md5_Floor(benchmark::State& state)
{
    const std::string& text = Text(kMd5Bytes);
    double ns = NsPerCall(state, [&]
    {
        // A new context per call, so each call hashes the whole text from the start.
        md5_ctx ctx;
        md5_init(&ctx);
        md5_update(&ctx, text.size(), reinterpret_cast<const uint8_t*>(text.data()));
        uint8_t digest[MD5_DIGEST_SIZE];
        md5_digest(&ctx, sizeof digest, digest);
        benchmark::DoNotOptimize(digest);
    });
    Report(state, "md5", true, ns, text.size());
}

void BM_Md5_Framework(benchmark::State& state)
{
    const std::string& text = Text(kMd5Bytes);
    double ns = NsPerCall(state, [&]
    {
        benchmark::DoNotOptimize(CSharpExtention::MD5EncryptString(text));
    });
    Report(state, "md5", false, ns, text.size());
}

// Floor: one CBC pass over the pre-padded bytes and one Base64 pass, into ready buffers.
void BM_DesEncrypt_Floor(benchmark::State& state)
{
    const std::string& text = Text(kDesBytes);
    // Because the text length is a multiple of 8, the padding is a whole block of eight bytes with
    // the value 8. Another length would need a different count.
    std::string padded = text + std::string(8, '\x08');
    std::string cipher(padded.size(), '\0');
    // 16,777,224 padded bytes become 22,369,632 characters, four for every three bytes.
    std::string b64(BASE64_ENCODE_RAW_LENGTH(padded.size()), '\0');
    double ns = NsPerCall(state, [&]
    {
        des_ctx ctx;
        des_set_key(&ctx, kKey);
        uint8_t iv[8];
        // cbc_encrypt updates the IV in place, so each call needs a fresh copy to give the same
        // output.
        std::memcpy(iv, kKey, 8);
        auto* out = reinterpret_cast<uint8_t*>(cipher.data());
        // The cast is needed because des_encrypt takes a des_ctx pointer where nettle's generic
        // cipher type takes a void pointer.
        cbc_encrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_encrypt), DES_BLOCK_SIZE, iv,
            padded.size(), out, reinterpret_cast<const uint8_t*>(padded.data()));
        base64_encode_raw(b64.data(), cipher.size(), out);
        benchmark::DoNotOptimize(b64.data());
    });
    Report(state, "des_encrypt", true, ns, text.size());
}

void BM_DesEncrypt_Framework(benchmark::State& state)
{
    const std::string& text = Text(kDesBytes);
    CSharpExtention::SetDesEncryKV("12345678", "12345678");
    double ns = NsPerCall(state, [&]
    {
        benchmark::DoNotOptimize(CSharpExtention::DesEncryptText(text));
    });
    Report(state, "des_encrypt", false, ns, text.size());
}

// Floor: Base64 decode, one CBC pass and the padding byte; no UTF-8 check.
void BM_DesDecrypt_Floor(benchmark::State& state)
{
    CSharpExtention::SetDesEncryKV("12345678", "12345678");
    // Both decryption benchmarks prepare their input with the framework's own encryption, before
    // timing starts.
    const std::string b64 = CSharpExtention::DesEncryptText(Text(kDesBytes));
    std::string bytes(BASE64_DECODE_LENGTH(b64.size()), '\0');
    double ns = NsPerCall(state, [&]
    {
        auto* data = reinterpret_cast<uint8_t*>(bytes.data());
        base64_decode_ctx b;
        base64_decode_init(&b);
        // Set again on each call, because the decoder overwrites n with the number of bytes it
        // wrote.
        size_t n = bytes.size();
        base64_decode_update(&b, &n, data, b64.size(), b64.data());
        base64_decode_final(&b);
        des_ctx ctx;
        des_set_key(&ctx, kKey);
        uint8_t iv[8];
        std::memcpy(iv, kKey, 8);
        // Decrypts in place over the decoded bytes. The next call decodes into the same buffer
        // first, which restores the ciphertext.
        cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(des_decrypt), DES_BLOCK_SIZE, iv,
            n, data, data);
        // The last byte holds the padding count, 8 for this text.
        benchmark::DoNotOptimize(data[n - 1]);
    });
    // Counts plain text bytes and not Base64 characters, so the rates compare with those of
    // encryption.
    Report(state, "des_decrypt", true, ns, kDesBytes);
}

void BM_DesDecrypt_Framework(benchmark::State& state)
{
    CSharpExtention::SetDesEncryKV("12345678", "12345678");
    const std::string b64 = CSharpExtention::DesEncryptText(Text(kDesBytes));
    double ns = NsPerCall(state, [&]
    {
        benchmark::DoNotOptimize(CSharpExtention::DesDecrypt(b64));
    });
    Report(state, "des_decrypt", false, ns, kDesBytes);
}

// Benchmarks run in registration order, so each floor must stay ahead of its framework partner for
// FloorNs to be filled in time.
BENCHMARK(BM_Md5_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Md5_Framework)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesEncrypt_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesEncrypt_Framework)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesDecrypt_Floor)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DesDecrypt_Framework)->Unit(benchmark::kMillisecond);

} // namespace
