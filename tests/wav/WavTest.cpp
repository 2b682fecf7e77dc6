// Decoding and encoding of WAV bytes, header checks, the read-path check and saving.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <regex>
#include <set>
#include <system_error>
#include <vector>

#include "Utils/UnityWavUtils.h"
#include "WavTestSupport.h"

using tessary::UnityWavUtils;
using namespace wav_test;

namespace {

class WavTest : public ::testing::Test
{
protected:
    WavTest() { engine::Debug::SetStderrEnabled(false); }
    ~WavTest() override { engine::Debug::SetStderrEnabled(true); }

    static std::vector<float> Values(const engine::AudioClip& clip)
    {
        return {clip.data().begin(), clip.data().end()};
    }
    static std::shared_ptr<engine::AudioClip> Decode(const std::string& bytes)
    {
        return UnityWavUtils::ToAudioClip(bytes, 0, "wav");
    }
};

std::shared_ptr<engine::AudioClip> Clip(int channels, int rate, std::vector<float> v)
{
    return engine::AudioClip::Create("clip", channels, rate, std::move(v));
}

} // namespace

TEST_F(WavTest, DecodesEachBitDepthWithItsScaling)
{
    struct Case
    {
        const char* what;
        WavSpec spec;
        std::string samples;
        std::vector<float> values;
    };
    const Case cases[] = {
        {"8-bit is unsigned around 128", {1, 1, 8000, 8}, Bytes({128, 255, 0, 129}),
            {0.0f, 1.0f, -128.0f / 127.0f, 1.0f / 127.0f}},
        {"16-bit divides by 32767", {1, 1, 8000, 16}, Bytes({0xFF, 0x7F, 0x00, 0x80, 0xFF, 0xFF}),
            {1.0f, -32768.0f / 32767.0f, -1.0f / 32767.0f}},
        {"24-bit is the top of a 32-bit integer", {1, 1, 8000, 24},
            Bytes({0x00, 0x00, 0x40, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x01, 0x00, 0x00}),
            {0.5f, -1.0f, -1.0f / 8388608.0f, 1.0f / 8388608.0f}},
        {"32-bit with the float code is still integers", {3, 1, 8000, 32},
            Bytes({0x00, 0x00, 0x00, 0x40, 0x00, 0x00, 0x00, 0x80, 0x00, 0x00, 0x00, 0xC0}),
            {0.5f, -1.0f, -0.5f}},
    };
    for (const auto& c : cases)
    {
        auto clip = Decode(MakeWav(c.spec, c.samples));
        ASSERT_TRUE(clip) << c.what;
        EXPECT_EQ(Values(*clip), c.values) << c.what;
        EXPECT_EQ(clip->channels(), 1) << c.what;
        EXPECT_EQ(clip->frequency(), 8000) << c.what;
        EXPECT_EQ(clip->samples(), int(c.values.size())) << c.what;
        EXPECT_EQ(clip->name(), "wav");
        EXPECT_FALSE(clip->isStreamed());
    }
}

TEST_F(WavTest, DataChunkFollowsAFormatChunkOfAnySize)
{
    // A format chunk of 18 bytes: the data size sits at 42 and the samples at 46. A stray
    // value in the two extra bytes must not be taken for samples.
    std::string bytes = MakeWav({1, 1, 22050, 16, 18}, Bytes({0x00, 0x40, 0x00, 0xC0}));
    bytes[36] = char(0x7F);
    bytes[37] = char(0x7F);
    ASSERT_EQ(Get32(bytes, 42), 4u);
    auto clip = Decode(bytes);
    EXPECT_EQ(Values(*clip), (std::vector<float>{16384.0f / 32767.0f, -16384.0f / 32767.0f}));
    EXPECT_EQ(clip->frequency(), 22050);
}

TEST_F(WavTest, UnknownFormatCodeWarnsAndDecodesByBitDepth)
{
    engine::LogCapture log;
    auto clip = Decode(MakeWav({6, 1, 8000, 8}, Bytes({255})));
    EXPECT_EQ(Values(*clip), std::vector<float>{1.0f});
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0].type, engine::LogType::Warning);
    EXPECT_EQ(log.lines()[0].message, "Unknown wav code format:6");

    log.clear();
    for (uint16_t known : {1, 2, 3, 7, 65534})
        Decode(MakeWav({known, 1, 8000, 8}, Bytes({128})));
    EXPECT_TRUE(log.lines().empty()) << "the known codes log nothing";
}

TEST_F(WavTest, MultiChannelClipsHoldWholeFrames)
{
    // Five 16-bit values over two channels: two frames, the odd value dropped.
    auto clip = Decode(MakeWav({1, 2, 8000, 16},
        Bytes({0x01, 0x00, 0x02, 0x00, 0x03, 0x00, 0x04, 0x00, 0x05, 0x00})));
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(clip->samples(), 2);
    EXPECT_EQ(Values(*clip),
        (std::vector<float>{1 / 32767.0f, 2 / 32767.0f, 3 / 32767.0f, 4 / 32767.0f}));

    // So a stereo file read and written back keeps its length and samples exactly.
    std::string stereo = MakeWav({1, 2, 44100, 16},
        Bytes({0x10, 0x00, 0xF0, 0xFF, 0xFF, 0x7F, 0x01, 0x80, 0x00, 0x00, 0x34, 0x12}));
    EXPECT_EQ(UnityWavUtils::FromAudioClip(Decode(stereo)), stereo);
}

TEST_F(WavTest, HeaderFieldsAreCheckedAgainstTheLength)
{
    const std::string good = MakeWav({1, 1, 8000, 16}, Bytes({1, 0, 2, 0, 3, 0}));
    // Every cut of a good file stops short of what its header claims.
    for (size_t n = 0; n < good.size(); ++n)
        EXPECT_THROW(Decode(good.substr(0, n)), std::runtime_error) << n << " bytes";

    struct Case
    {
        const char* what;
        std::string bytes;
        const char* message;
    };
    auto withFormatSize = [&](int32_t f) {
        std::string b = good;
        b[16] = char(f & 0xFF);
        b[17] = char((f >> 8) & 0xFF);
        b[18] = char((f >> 16) & 0xFF);
        b[19] = char((f >> 24) & 0xFF);
        return b;
    };
    const Case cases[] = {
        {"negative format chunk size", withFormatSize(-8), "format chunk size -8"},
        {"most negative format chunk size", withFormatSize(std::numeric_limits<int32_t>::min()),
            "format chunk size -2147483648"},
        {"format chunk size past the end", withFormatSize(std::numeric_limits<int32_t>::max()),
            "runs past the end"},
        {"format chunk too small for its fields", withFormatSize(4), "below 16"},
        {"negative data size", MakeWav({1, 1, 8000, 16, 16, -2}, Bytes({1, 0})), "negative"},
        {"data size past the end", MakeWav({1, 1, 8000, 16, 16, 4}, Bytes({1, 0})),
            "data size 4 runs past the end"},
        {"huge data size", MakeWav({1, 1, 8000, 16, 16, 0x7FFFFFFF}, Bytes({1, 0})),
            "runs past the end"},
        {"another chunk before the data", [&] {
             std::string b = good;
             b.replace(36, 4, "LIST");
             return b;
         }(), "\"LIST\", not \"data\""},
        {"unsupported depth", MakeWav({1, 1, 8000, 12}, Bytes({1, 0})),
            "12 bit depth is not supported."},
        {"zero depth", MakeWav({1, 1, 8000, 0}, ""), "0 bit depth is not supported."},
        {"no channels", MakeWav({1, 0, 8000, 16}, Bytes({1, 0})), "channel count is 0"},
        {"no sample rate", MakeWav({1, 1, 0, 16}, Bytes({1, 0})), "sample rate 0"},
        {"negative sample rate", MakeWav({1, 1, -5, 16}, Bytes({1, 0})), "sample rate -5"},
    };
    for (const auto& c : cases)
    {
        try
        {
            Decode(c.bytes);
            ADD_FAILURE() << c.what << ": no error";
        }
        catch (const std::runtime_error& e)
        {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message)) << c.what;
        }
    }
    EXPECT_STREQ([] {
        try
        {
            Decode(MakeWav({1, 1, 8000, 12}, ""));
        }
        catch (const std::exception& e)
        {
            return std::string(e.what());
        }
        return std::string();
    }().c_str(), "12 bit depth is not supported.");
}

TEST_F(WavTest, EmptyDataGivesAnEmptyClip)
{
    auto clip = Decode(MakeWav({1, 2, 8000, 24}, ""));
    EXPECT_EQ(clip->samples(), 0);
    EXPECT_EQ(clip->channels(), 2);
    EXPECT_EQ(UnityWavUtils::FromAudioClip(clip).size(), 44u);
}

TEST_F(WavTest, WritesThe44ByteHeader)
{
    struct Case
    {
        int channels;
        uint32_t dataSize;
    };
    for (auto c : {Case{1, 16000}, Case{2, 32000}})
    {
        auto clip = engine::AudioClip::Create("rec", 8000, c.channels, 8000);
        std::string b = UnityWavUtils::FromAudioClip(clip);
        ASSERT_EQ(b.size(), 44 + c.dataSize);
        EXPECT_EQ(b.substr(0, 4), "RIFF");
        EXPECT_EQ(Get32(b, 4), 36 + c.dataSize);
        EXPECT_EQ(b.substr(8, 8), "WAVEfmt ");
        EXPECT_EQ(Get32(b, 16), 16u);
        EXPECT_EQ(Get16(b, 20), 1u);
        EXPECT_EQ(Get16(b, 22), c.channels);
        EXPECT_EQ(Get32(b, 24), 8000u);
        EXPECT_EQ(Get32(b, 28), uint32_t(c.channels * 2 * 8000));
        EXPECT_EQ(Get16(b, 32), c.channels * 2);
        EXPECT_EQ(Get16(b, 34), 16u);
        EXPECT_EQ(b.substr(36, 4), "data");
        EXPECT_EQ(Get32(b, 40), c.dataSize);
    }
}

TEST_F(WavTest, SamplesRoundToNearestAndOverflowThrows)
{
    const float minus32768 = -32768.0f / 32767.0f;
    struct Case
    {
        float v;
        int16_t pcm;
    };
    const Case ok[] = {{1.0f, 32767}, {-1.0f, -32767}, {0.0f, 0}, {0.5f, 16384}, {-0.5f, -16384},
        {1.0f / 32767.0f, 1}, {0.4f / 32767.0f, 0}, {-0.6f / 32767.0f, -1}, {minus32768, -32768},
        {1.000015f, 32767}};
    std::vector<float> values;
    for (auto c : ok)
        values.push_back(c.v);
    std::string b = UnityWavUtils::FromAudioClip(Clip(1, 8000, values));
    for (size_t i = 0; i < std::size(ok); ++i)
        EXPECT_EQ(int16_t(Get16(b, 44 + 2 * i)), ok[i].pcm) << "value " << ok[i].v;

    const float bad[] = {1.00002f, -1.00008f, 2.0f, std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN()};
    for (float v : bad)
        EXPECT_THROW(UnityWavUtils::FromAudioClip(Clip(1, 8000, {0.0f, v})), std::overflow_error)
            << "value " << v;
}

TEST_F(WavTest, ClipArgumentsAreChecked)
{
    std::optional<std::string> path = "stale";
    EXPECT_THROW(UnityWavUtils::FromAudioClip(nullptr, path), std::invalid_argument);
    EXPECT_THROW(UnityWavUtils::BitDepth(nullptr), std::invalid_argument);
    auto clip = Clip(1, 8000, {0.5f});
    engine::Object::Destroy(clip);
    EXPECT_THROW(UnityWavUtils::FromAudioClip(clip), std::invalid_argument);
    auto live = Clip(1, 8000, {0.5f});
    UnityWavUtils::FromAudioClip(live, path);
    EXPECT_FALSE(path) << "no path unless saved";
}

TEST_F(WavTest, BitDepthRoundsHalvesToEven)
{
    struct Case
    {
        int frames, channels, rate;
        int result; // -1: overflow
    };
    const Case cases[] = {
        {8000, 1, 8000, 1},    // one second
        {3, 2, 2, 4},          // 1.5 s × 6 / 2 = 4.5
        {1, 6, 2, 2},          // 0.5 s × 6 / 2 = 1.5
        {1, 2, 2, 0},          // 0.5
        {6, 1, 4, 2},          // 2.25
        {0, 1, 8000, 0},
        {8820000, 2, 44100, -1}, // 200 s of stereo: 80000
    };
    for (auto c : cases)
    {
        auto clip = engine::AudioClip::Create("c", c.frames, c.channels, c.rate);
        if (c.result < 0)
            EXPECT_THROW(UnityWavUtils::BitDepth(clip), std::overflow_error);
        else
            EXPECT_EQ(UnityWavUtils::BitDepth(clip), c.result)
                << c.frames << " frames " << c.channels << " ch " << c.rate << " Hz";
    }
}

TEST_F(WavTest, ReadsOnlyInsideTheDataFolders)
{
    WavEngine env;
    const std::string bytes = MakeWav({1, 1, 8000, 16}, Bytes({0xFF, 0x7F}));
    WriteFile(env.persistent / "rec/a.wav", bytes);
    WriteFile(env.data / "b.wav", bytes);
    WriteFile(env.root.path() / "outside.wav", bytes);
    WriteFile(env.root.path() / "persistentX/c.wav", bytes);

    for (auto p : {env.persistent / "rec/a.wav", env.data / "b.wav",
             env.persistent / "rec/../rec/./a.wav", env.data / ".." / "data" / "b.wav"})
    {
        auto clip = UnityWavUtils::ToAudioClip(p.string());
        ASSERT_TRUE(clip) << p;
        EXPECT_EQ(Values(*clip), std::vector<float>{1.0f});
    }

    // Paths whose text begins with a data folder but that lie outside it.
    for (auto p : {env.persistent / ".." / "outside.wav", env.data / "../outside.wav",
             env.root.path() / "persistentX/c.wav", env.root.path() / "outside.wav",
             env.persistent / "rec/../../outside.wav"})
    {
        engine::LogCapture log;
        EXPECT_EQ(UnityWavUtils::ToAudioClip(p.string()), nullptr) << p;
        ASSERT_EQ(log.count(engine::LogType::Warning), 1u) << p;
        EXPECT_TRUE(log.contains("application's data folders"));
    }

    // Inside, but no file: the error reaches the caller.
    EXPECT_THROW(UnityWavUtils::ToAudioClip((env.persistent / "missing.wav").string()),
        std::system_error);
    EXPECT_THROW(UnityWavUtils::ToAudioClip((env.persistent / "rec").string()),
        std::system_error);
}

TEST_F(WavTest, ReadPathWithoutAnApplicationDataFolder)
{
    // With no data folder configured, only the persistent folder counts (an empty folder
    // must not mean "everywhere").
    TempDir root;
    engine::EngineConfig config;
    config.persistentDataPath = root.path() / "p";
    engine::Engine e(config);
    std::string elsewhere = (fs::current_path() / "x.wav").string();
    EXPECT_EQ(UnityWavUtils::ToAudioClip(elsewhere), nullptr);
}

TEST_F(WavTest, SavesUnderThePersistentFolderWithoutOverwriting)
{
    WavEngine env;
    auto clip = Clip(1, 8000, {0.25f, -0.25f});
    const std::regex name(R"((\d{6})-(\d{6})-(\d{3})(-\d+)?\.wav)");

    auto before = std::chrono::system_clock::now();
    std::set<std::string> paths;
    std::string bytes;
    for (int i = 0; i < 5; ++i)
    {
        std::optional<std::string> path;
        bytes = UnityWavUtils::FromAudioClip(clip, path, true, "recordings");
        ASSERT_TRUE(path);
        EXPECT_EQ(fs::path(*path).parent_path(), env.persistent / "recordings");
        EXPECT_TRUE(std::regex_match(fs::path(*path).filename().string(), name)) << *path;
        EXPECT_EQ(ReadFile(*path), bytes);
        paths.insert(*path);
    }
    EXPECT_EQ(paths.size(), 5u) << "saves in the same millisecond keep each other";
    EXPECT_EQ(std::distance(fs::directory_iterator(env.persistent / "recordings"),
                  fs::directory_iterator()), 5);

    // The stamp is the UTC time of the save.
    std::smatch m;
    std::string first = fs::path(*paths.begin()).filename().string();
    ASSERT_TRUE(std::regex_match(first, m, name));
    std::tm tm{};
    strptime((m[1].str() + m[2].str()).c_str(), "%y%m%d%H%M%S", &tm);
    auto stamp = std::chrono::system_clock::from_time_t(timegm(&tm)) +
        std::chrono::milliseconds(std::stoi(m[3].str()));
    EXPECT_LE(std::chrono::abs(stamp - before), std::chrono::seconds(2));

    // Not saved: no path, no file.
    std::optional<std::string> none = "x";
    UnityWavUtils::FromAudioClip(clip, none, false, "other");
    EXPECT_FALSE(none);
    EXPECT_FALSE(fs::exists(env.persistent / "other"));
}

TEST_F(WavTest, SaveRefusesFolderNamesThatLeaveThePersistentFolder)
{
    WavEngine env;
    auto clip = Clip(1, 8000, {0.0f});
    const std::string bads[] = {"", ".", "..", "a/b", "../up", "..\\up", "/abs", std::string("a\0b", 3)};
    for (const auto& bad : bads)
    {
        std::optional<std::string> path;
        EXPECT_THROW(UnityWavUtils::FromAudioClip(clip, path, true, bad), std::invalid_argument)
            << bad;
        EXPECT_FALSE(path);
    }
    EXPECT_TRUE(fs::is_empty(env.persistent));
    EXPECT_TRUE(fs::is_empty(env.root.path() / "data"));

    // A clip out of range saves nothing.
    std::optional<std::string> path;
    EXPECT_THROW(UnityWavUtils::FromAudioClip(Clip(1, 8000, {3.0f}), path, true, "rec"),
        std::overflow_error);
    EXPECT_FALSE(fs::exists(env.persistent / "rec"));
}

TEST_F(WavTest, SaveFailureReachesTheCaller)
{
    WavEngine env;
    WriteFile(env.persistent / "taken", "a file where the folder should be");
    std::optional<std::string> path;
    EXPECT_THROW(UnityWavUtils::FromAudioClip(Clip(1, 8000, {0.0f}), path, true, "taken"),
        std::system_error);
    EXPECT_FALSE(path);
}
