// Sizes, digests against md5sum, line splitting, and the local-file loads.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "Framework/Extension/UnityIOExtensionFiles.h"
#include "FilesTestSupport.h"

using tessary::UnityIOExtensionFiles;
using namespace files_test;

namespace {

std::string Md5Sum(const std::string& path)
{
    return Shell("md5sum '" + path + "'").substr(0, 32);
}

// Deterministic bytes of every value.
std::string Pattern(size_t n)
{
    std::string s(n, '\0');
    uint32_t x = 7;
    for (auto& c : s)
    {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return s;
}

} // namespace

TEST(FilesTest, SizesAreTheLow32Bits)
{
    TempDir dir;
    struct Case
    {
        uint64_t length;
        int32_t size;
    };
    // Sparse files: the lengths cost no disk.
    const Case cases[] = {{0, 0}, {5, 5}, {2147483647, 2147483647},
        {2147483648ull, -2147483647 - 1}, {4294967295ull, -1}, {4294967296ull + 5, 5},
        {5000000000ull, 705032704}};
    for (auto c : cases)
    {
        std::string path = dir / ("f" + std::to_string(c.length));
        WriteFile(path, "");
        fs::resize_file(path, c.length);
        EXPECT_EQ(UnityIOExtensionFiles::GetFileByteCount(path), c.size) << c.length;
        EXPECT_EQ(UnityIOExtensionFiles::GetFileSize(path), c.size) << c.length;
    }
    EXPECT_EQ(UnityIOExtensionFiles::GetFileByteCount(dir / "missing"), 0);
    EXPECT_EQ(UnityIOExtensionFiles::GetFileByteCount(dir.path().string()), 0) << "a folder";
    EXPECT_EQ(UnityIOExtensionFiles::GetFileByteCount(""), 0);
}

TEST(FilesTest, FileMd5AgreesWithMd5sum)
{
    TempDir dir;
    // Around MD5's 64-byte block and 56-byte padding edges, and around the 1 MiB read chunk.
    const size_t lengths[] = {0, 1, 55, 56, 63, 64, 65, (1 << 20) - 1, 1 << 20, (1 << 20) + 1,
        size_t(100) << 20};
    for (size_t n : lengths)
    {
        std::string path = dir / ("m" + std::to_string(n));
        WriteFile(path, Pattern(n));
        EXPECT_EQ(UnityIOExtensionFiles::GetFileMd5(path), Md5Sum(path)) << n << " bytes";
    }
    EXPECT_EQ(UnityIOExtensionFiles::GetFileMd5(dir / "m0"), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(UnityIOExtensionFiles::GetFileMd5(dir / "missing"), "");
    EXPECT_EQ(UnityIOExtensionFiles::GetFileMd5(dir.path().string()), "") << "a folder";
}

TEST(FilesTest, FileMd5ReadErrorReachesTheCaller)
{
    // /proc/self/mem is a file that exists and opens, but reading offset 0 fails.
    if (!fs::is_regular_file("/proc/self/mem"))
        GTEST_SKIP() << "no /proc/self/mem";
    EXPECT_THROW(UnityIOExtensionFiles::GetFileMd5("/proc/self/mem"), std::system_error);
}

TEST(FilesTest, StringMd5DigestsTheUtf8Bytes)
{
    TempDir dir;
    const std::string texts[] = {"", "hello", "中文 ünïcode", std::string("a\0b", 3)};
    for (const auto& text : texts)
    {
        WriteFile(dir / "t", text);
        EXPECT_EQ(UnityIOExtensionFiles::GetStringMd5(text), Md5Sum(dir / "t")) << text;
    }
    EXPECT_EQ(UnityIOExtensionFiles::GetStringMd5("hello"), "5d41402abc4b2a76b9719d911017c592");
}

TEST(FilesTest, ReadLinesStopsAtTheFirstEmptyLine)
{
    using Lines = std::vector<std::string>;
    struct Case
    {
        std::string text;
        Lines lines;
    };
    const Case cases[] = {
        {"a\nb\n\nc", {"a", "b"}},
        {"a\r\nb\rc", {"a", "b", "c"}},
        {"", {}},
        {"\nx", {}},
        {"a\n", {"a"}},
        {"a\r\n\r\nb", {"a"}},
        {"a\r\rb", {"a"}},          // a lone CR, then an empty line
        {"a\n\rb", {"a"}},          // LF then CR is two line ends
        {"a\r", {"a"}},
        {" \n\t", {" ", "\t"}},     // white space is not empty
        {"last", {"last"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnityIOExtensionFiles::ReadLines(c.text), c.lines) << testing::PrintToString(c.text);
}

TEST(FilesTest, LocalLoadsCallBackInTheirFirstStep)
{
    FilesEngine env;
    const std::string text = env.root / "t.txt";
    WriteFile(text, "\xEF\xBB\xBFline1\r\nline2\n\nrest");
    const std::string bin = env.root / "b.bin";
    const std::string binBytes = std::string("\xEF\xBB\xBF\0\xFF\xFE", 6);
    WriteFile(bin, binBytes);
    WriteFile(env.root / "empty", "");
    const std::string missing = env.root / "missing";

    struct Results
    {
        int calls = 0;
        std::optional<std::string> value;
    };
    auto text_ = [&](const std::string& path) {
        auto r = std::make_shared<Results>();
        env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileText(path,
            [r](std::optional<std::string> v) { ++r->calls, r->value = std::move(v); }));
        return r;
    };
    auto bytes_ = [&](const std::string& path) {
        auto r = std::make_shared<Results>();
        env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileBytes(path,
            [r](std::optional<std::string> v) { ++r->calls, r->value = std::move(v); }));
        return r;
    };
    auto md5_ = [&](const std::string& path) {
        auto r = std::make_shared<Results>();
        env.runner->StartCoroutine(UnityIOExtensionFiles::GetFileMd5Async(path,
            [r](std::string v) { ++r->calls, r->value = std::move(v); }));
        return r;
    };

    // No frame runs between the start and the checks.
    auto t = text_(text);
    EXPECT_EQ(t->calls, 1);
    EXPECT_EQ(t->value, "line1\r\nline2\n\nrest") << "the byte-order mark is not text";
    auto b = bytes_(bin);
    EXPECT_EQ(b->value, binBytes) << "bytes come as they are";
    EXPECT_EQ(text_(missing)->value, "");
    EXPECT_EQ(bytes_(missing)->value, "");
    EXPECT_EQ(bytes_(missing)->calls, 1);
    EXPECT_EQ(text_(env.root.path().string())->value, "") << "a folder is no file";
    EXPECT_EQ(text_("")->value, std::nullopt);
    EXPECT_EQ(text_("")->calls, 1);
    EXPECT_EQ(bytes_("")->value, std::nullopt);
    EXPECT_EQ(md5_("")->value, "");
    EXPECT_EQ(md5_(missing)->value, "");
    EXPECT_EQ(md5_(env.root / "empty")->value, "") << "no bytes, no digest";
    EXPECT_EQ(UnityIOExtensionFiles::GetFileMd5(env.root / "empty"),
        "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(md5_(bin)->value, UnityIOExtensionFiles::GetFileMd5(bin));

    std::vector<std::vector<std::string>> lines;
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileLines(text,
        [&](std::vector<std::string> l) { lines.push_back(std::move(l)); }));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], (std::vector<std::string>{"line1", "line2"}));
}

TEST(FilesTest, IllFormedUtf8TextBecomesReplacementCharacters)
{
    FilesEngine env;
    WriteFile(env.root / "bad.txt", "ok \xC3 \xE4\xB8 \xFF end \xE4\xB8\xAD");
    std::optional<std::string> got;
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileText(env.root / "bad.txt",
        [&](std::optional<std::string> v) { got = std::move(v); }));
    EXPECT_EQ(got, "ok \xEF\xBF\xBD \xEF\xBF\xBD \xEF\xBF\xBD end \xE4\xB8\xAD");
}

TEST(FilesTest, LoadFailuresEndTheRoutineWithoutACallback)
{
    FilesEngine env;
    engine::LogCapture log;
    int calls = 0;
    // No lines can be made of the null text of an empty path.
    env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileLines("",
        [&](std::vector<std::string>) { ++calls; }));
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(log.count(engine::LogType::Exception), 1u);

    if (fs::is_regular_file("/proc/self/mem"))
    {
        log.clear();
        auto co = env.runner->StartCoroutine(UnityIOExtensionFiles::LoadFileBytes("/proc/self/mem",
            [&](std::optional<std::string>) { ++calls; }));
        EXPECT_EQ(calls, 0) << "a read error calls nothing";
        EXPECT_EQ(log.count(engine::LogType::Exception), 1u);
        EXPECT_FALSE(co && co->isRunning());
    }

    // The callbacks are required.
    EXPECT_THROW(UnityIOExtensionFiles::LoadFileText("x", nullptr), std::invalid_argument);
    EXPECT_THROW(UnityIOExtensionFiles::LoadFileBytes("x", nullptr), std::invalid_argument);
    EXPECT_THROW(UnityIOExtensionFiles::LoadFileLines("x", nullptr), std::invalid_argument);
    EXPECT_THROW(UnityIOExtensionFiles::GetFileMd5Async("x", nullptr), std::invalid_argument);
}
