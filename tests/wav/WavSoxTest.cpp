// Cross-check with another WAV tool (sox): its files at every bit depth decode to the values
// it reads itself, and the files written here are read back by it sample for sample.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "Utils/UnityWavUtils.h"
#include "WavTestSupport.h"

using tessary::UnityWavUtils;
using namespace wav_test;

namespace {

// Runs a shell command; returns its standard output, or fails the test.
std::string Shell(const std::string& command)
{
    int rc = -1;
    std::string out = test_support::Shell(command + " 2>/dev/null", &rc);
    EXPECT_EQ(rc, 0) << command;
    return out;
}

bool HaveSox() { return std::system("sox --version >/dev/null 2>&1") == 0; }

std::vector<int32_t> Int32s(const std::string& raw)
{
    std::vector<int32_t> v(raw.size() / 4);
    std::memcpy(v.data(), raw.data(), v.size() * 4);
    return v;
}

class WavSoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (!HaveSox())
            GTEST_SKIP() << "sox is not installed";
        engine::Debug::SetStderrEnabled(false);
    }
    void TearDown() override { engine::Debug::SetStderrEnabled(true); }
    TempDir dir;
    std::string At(const std::string& name) const { return (dir.path() / name).string(); }
};

} // namespace

TEST_F(WavSoxTest, SoxFilesDecodeToTheValuesSoxReads)
{
    struct Depth
    {
        int bits;
        const char* encoding;
        // Our value from sox's left-justified 32-bit reading of the same sample.
        float (*expected)(int32_t);
    };
    const Depth depths[] = {
        {8, "unsigned-integer", [](int32_t s) { return float(s >> 24) / 127.0f; }},
        {16, "signed-integer", [](int32_t s) { return float(int16_t(s >> 16)) / 32767.0f; }},
        {24, "signed-integer", [](int32_t s) { return float(s) * (1.0f / 2147483648.0f); }},
        {32, "signed-integer", [](int32_t s) { return float(s) * (1.0f / 2147483648.0f); }},
    };
    for (int channels : {1, 2, 3})
        for (const auto& d : depths)
        {
            std::string file = At("sox" + std::to_string(d.bits) + "_" +
                std::to_string(channels) + ".wav");
            // Full-scale noise reaches both extremes of every depth; wavpcm keeps the plain
            // format chunk (the reader takes the data chunk right after it).
            Shell("sox -D -R -n -r 11025 -c " + std::to_string(channels) + " -e " + d.encoding +
                " -b " + std::to_string(d.bits) + " -t wavpcm " + file +
                " synth 0.05 whitenoise gain -n 0");
            std::vector<int32_t> soxValues =
                Int32s(Shell("sox -D " + file + " -t raw -e signed-integer -b 32 -"));
            ASSERT_FALSE(soxValues.empty());

            auto clip = UnityWavUtils::ToAudioClip(ReadFile(file), 0, "wav");
            ASSERT_TRUE(clip);
            EXPECT_EQ(clip->channels(), channels);
            EXPECT_EQ(clip->frequency(), 11025);
            ASSERT_EQ(clip->data().size(), soxValues.size()) << d.bits << " bits";
            EXPECT_EQ(size_t(clip->samples()) * size_t(channels), soxValues.size());
            size_t mismatches = 0;
            for (size_t i = 0; i < soxValues.size(); ++i)
                mismatches += clip->data()[i] != d.expected(soxValues[i]);
            EXPECT_EQ(mismatches, 0u) << d.bits << " bits, " << channels << " channels";
        }
}

TEST_F(WavSoxTest, SoxReadsOurFilesBack)
{
    for (int channels : {1, 2})
    {
        std::vector<float> values;
        for (int i = 0; i < 2000; ++i)
            values.push_back(float(((i * 7919) % 65535) - 32767) / 32767.0f);
        auto clip = engine::AudioClip::Create("rec", channels, 16000, values);
        std::string file = At("ours" + std::to_string(channels) + ".wav");
        WriteFile(file, UnityWavUtils::FromAudioClip(clip));

        EXPECT_EQ(Shell("sox --i -c " + file), std::to_string(channels) + "\n");
        EXPECT_EQ(Shell("sox --i -r " + file), "16000\n");
        EXPECT_EQ(Shell("sox --i -b " + file), "16\n");
        EXPECT_EQ(Shell("sox --i -e " + file), "Signed Integer PCM\n");
        EXPECT_EQ(Shell("sox --i -s " + file), std::to_string(2000 / channels) + "\n");

        std::string raw = Shell("sox -D " + file + " -t raw -e signed-integer -b 16 -");
        ASSERT_EQ(raw.size(), values.size() * 2);
        for (size_t i = 0; i < values.size(); ++i)
        {
            int16_t s;
            std::memcpy(&s, raw.data() + 2 * i, 2);
            ASSERT_EQ(s, int16_t(std::lrint(values[i] * 32767.0))) << i;
        }
    }
}

TEST_F(WavSoxTest, ExtensibleFileWithAFactChunkIsRefused)
{
    // sox's default 24-bit header puts a "fact" chunk between the format and data chunks;
    // that layout is not read, and must fail cleanly rather than decode the wrong bytes.
    std::string file = At("ext24.wav");
    Shell("sox -D -R -n -r 8000 -c 1 -b 24 " + file + " synth 0.01 sine 440");
    std::string bytes = ReadFile(file);
    ASSERT_EQ(bytes.substr(60, 4), "fact");
    try
    {
        UnityWavUtils::ToAudioClip(bytes, 0, "wav");
        ADD_FAILURE() << "decoded the fact chunk as samples";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_THAT(e.what(), ::testing::HasSubstr("\"fact\", not \"data\""));
    }
}
