#pragma once
// WAV bytes built field by field, temporary folders and an engine over them.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "common/TestSupport.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace wav_test {

namespace fs = std::filesystem;

inline void Put16(std::string& s, uint32_t v)
{
    s += char(v & 0xFF);
    s += char((v >> 8) & 0xFF);
}

inline void Put32(std::string& s, uint32_t v)
{
    Put16(s, v & 0xFFFF);
    Put16(s, v >> 16);
}

struct WavSpec
{
    WavSpec(uint16_t code, uint16_t channels, int32_t rate, uint16_t bits,
        int32_t formatSize = 16, std::optional<int32_t> dataSize = std::nullopt)
        : code(code), channels(channels), rate(rate), bits(bits), formatSize(formatSize),
          dataSize(dataSize)
    {
    }
    uint16_t code;
    uint16_t channels;
    int32_t rate;
    uint16_t bits;
    int32_t formatSize;
    std::optional<int32_t> dataSize; // default: the sample bytes' length
};

// A RIFF/WAVE file: the format chunk (padded with zeros to formatSize), then the data chunk.
inline std::string MakeWav(const WavSpec& w, const std::string& sampleBytes)
{
    std::string s = "RIFF";
    Put32(s, uint32_t(4 + 8 + w.formatSize + 8 + sampleBytes.size()));
    s += "WAVEfmt ";
    Put32(s, uint32_t(w.formatSize));
    Put16(s, w.code);
    Put16(s, w.channels);
    Put32(s, uint32_t(w.rate));
    Put32(s, uint32_t(w.rate * w.channels * (w.bits / 8)));
    Put16(s, uint32_t(w.channels * (w.bits / 8)));
    Put16(s, w.bits);
    s.append(size_t(w.formatSize > 16 ? w.formatSize - 16 : 0), '\0');
    s += "data";
    Put32(s, uint32_t(w.dataSize.value_or(int32_t(sampleBytes.size()))));
    return s + sampleBytes;
}

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values)
        s += char(v);
    return s;
}

inline uint32_t Get32(const std::string& s, size_t at)
{
    return uint32_t(uint8_t(s[at])) | uint32_t(uint8_t(s[at + 1])) << 8 |
        uint32_t(uint8_t(s[at + 2])) << 16 | uint32_t(uint8_t(s[at + 3])) << 24;
}

inline uint16_t Get16(const std::string& s, size_t at)
{
    return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8);
}

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

// An engine whose persistent-data and application data folders are temporary.
struct WavEngine
{
    TempDir root;
    fs::path persistent = root.path() / "persistent";
    fs::path data = root.path() / "data";
    std::unique_ptr<engine::Engine> engine;

    WavEngine()
    {
        engine::EngineConfig config;
        config.persistentDataPath = persistent;
        config.dataPath = data;
        fs::create_directories(persistent);
        fs::create_directories(data);
        engine = std::make_unique<engine::Engine>(config);
    }
};

} // namespace wav_test
