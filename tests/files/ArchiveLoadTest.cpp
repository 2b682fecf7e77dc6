// Loads of entries inside the package archive ("jar:file://<archive>!/<entry>"), read through
// the engine's web request on later frames.
#include <gtest/gtest.h>

#include <zip.h>

#include <optional>
#include <string>
#include <vector>

#include "Framework/Extension/UnityIOExtensionFiles.h"
#include "FilesTestSupport.h"

using tessary::UnityIOExtensionFiles;
using namespace files_test;

namespace {

void MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries)
{
    int err = 0;
    zip_t* za = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (const auto& [name, bytes] : entries)
    {
        zip_source_t* src = zip_source_buffer(za, bytes.data(), bytes.size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

class ArchiveLoadTest : public ::testing::Test
{
protected:
    FilesEngine env;
    std::string archive = env.root / "package.apk";
    const std::string text = "\xEF\xBB\xBF" "first\nsecond\n\nignored";
    const std::string binary = std::string("\0\x01\xFF\xFE data", 9);

    void SetUp() override
    {
        MakeZip(archive, {{"assets/a.txt", text}, {"assets/b.bin", binary}, {"assets/empty", ""}});
    }
    std::string Url(const std::string& entry) const { return "jar:file://" + archive + "!/" + entry; }
};

} // namespace

TEST_F(ArchiveLoadTest, EntriesArriveOnALaterFrame)
{
    std::optional<std::string> gotText, gotBytes, gotMd5;
    std::vector<std::string> gotLines;
    bool textCalled = false, bytesCalled = false, linesCalled = false;
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileText(Url("assets/a.txt"),
        [&](std::optional<std::string> v) { textCalled = true, gotText = std::move(v); }));
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileBytes(Url("assets/b.bin"),
        [&](std::optional<std::string> v) { bytesCalled = true, gotBytes = std::move(v); }));
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileLines(Url("assets/a.txt"),
        [&](std::vector<std::string> v) { linesCalled = true, gotLines = std::move(v); }));
    env.runner->StartCoroutine(UnityIOExtensionFiles::GetFileMd5Async(Url("assets/b.bin"),
        [&](std::string v) { gotMd5 = std::move(v); }));
    EXPECT_FALSE(textCalled || bytesCalled || linesCalled || gotMd5) << "nothing in the first step";

    ASSERT_TRUE(env.StepUntil([&] { return textCalled && bytesCalled && linesCalled && gotMd5; }));
    EXPECT_EQ(gotText, "first\nsecond\n\nignored");
    EXPECT_EQ(gotBytes, binary);
    EXPECT_EQ(gotLines, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(gotMd5, UnityIOExtensionFiles::GetStringMd5(binary));

    // An empty entry: empty bytes, and so no digest.
    std::optional<std::string> emptyBytes, emptyMd5;
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileBytes(Url("assets/empty"),
        [&](std::optional<std::string> v) { emptyBytes = std::move(v); }));
    env.runner->StartCoroutine(UnityIOExtensionFiles::GetFileMd5Async(Url("assets/empty"),
        [&](std::string v) { emptyMd5 = std::move(v); }));
    ASSERT_TRUE(env.StepUntil([&] { return emptyBytes && emptyMd5; }));
    EXPECT_EQ(emptyBytes, "");
    EXPECT_EQ(emptyMd5, "");
}

TEST_F(ArchiveLoadTest, FailedReadsLogTheirPath)
{
    for (const std::string& url :
        {Url("assets/missing.txt"), "jar:file://" + (env.root / "no-such.apk") + "!/a.txt"})
    {
        engine::LogCapture log;
        std::vector<std::string> order; // callbacks and error lines, as they happen
        auto errorLines = [&] { return log.count(engine::LogType::Error); };
        size_t seenErrors = 0;
        auto note = [&](const std::string& what) {
            for (; seenErrors < errorLines(); ++seenErrors)
                order.push_back("error");
            order.push_back(what);
        };
        bool textCalled = false, linesCalled = false;
        std::optional<std::string> md5;
        std::optional<std::optional<std::string>> bytes;
        env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileText(url,
            [&](std::optional<std::string>) { textCalled = true; }));
        env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileLines(url,
            [&](std::vector<std::string>) { linesCalled = true; }));
        ASSERT_TRUE(env.StepUntil([&] { return errorLines() >= 2; })) << url;
        EXPECT_FALSE(textCalled) << "a failed text read calls nothing";
        EXPECT_FALSE(linesCalled);

        seenErrors = errorLines();
        env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileBytes(url,
            [&](std::optional<std::string> v) { bytes = v, note("callback"); }));
        ASSERT_TRUE(env.StepUntil([&] { return errorLines() >= 3; }));
        for (; seenErrors < errorLines(); ++seenErrors)
            order.push_back("error");
        EXPECT_EQ(order, (std::vector<std::string>{"callback", "error"}))
            << "the bytes callback gets null before the error is logged";
        ASSERT_TRUE(bytes);
        EXPECT_EQ(*bytes, std::nullopt);

        env.runner->StartCoroutine(UnityIOExtensionFiles::GetFileMd5Async(url,
            [&](std::string v) { md5 = std::move(v); }));
        ASSERT_TRUE(env.StepUntil([&] { return md5.has_value(); }));
        EXPECT_EQ(md5, "");

        for (const auto& line : log.lines())
        {
            if (line.type == engine::LogType::Error)
            {
                EXPECT_EQ(line.message, "async load failed: " + url);
            }
        }
        EXPECT_EQ(log.count(engine::LogType::Exception), 0u);
    }
}

TEST_F(ArchiveLoadTest, StoppedRoutineReleasesItsRequest)
{
    auto token = std::make_shared<int>(0);
    std::weak_ptr<int> held = token;
    bool called = false;
    auto co = env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileBytes(Url("assets/b.bin"),
        [&called, token](std::optional<std::string>) { called = true; }));
    token.reset();
    ASSERT_TRUE(co && co->isRunning());
    EXPECT_FALSE(held.expired()) << "the waiting routine holds its state";
    env.runner->StopCoroutine(co);
    EXPECT_TRUE(held.expired()) << "stopping frees the routine with its request";
    for (int i = 0; i < 5; ++i)
        env.engine->Step();
    EXPECT_FALSE(called);
}
