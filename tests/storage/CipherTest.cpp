// Digests, the DES text cipher and its encrypted files, and the small conversions.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <system_error>

#include "Framework/Extension/CSharpExtention.h"
#include "StorageTestSupport.h"

using tessary::CSharpExtention;
using namespace storage_test;

namespace {

class CipherTest : public ::testing::Test
{
protected:
    void SetUp() override { CSharpExtention::SetDesEncryKV("12345678", "12345678"); }
    void TearDown() override { tessary::detail::ResetDesSettings(); }
};

TEST(Md5Test, HexDigestOfTextBytes)
{
    struct Case
    {
        const char* text;
        const char* hex;
    };
    for (const Case& c : {
             Case{"", "d41d8cd98f00b204e9800998ecf8427e"},
             Case{"hello", "5d41402abc4b2a76b9719d911017c592"},
             Case{"The quick brown fox jumps over the lazy dog",
                 "9e107d9d372bb6826bd81d3542a419d6"},
             Case{"中文", "a7bac2239fcdcb3a067903d8077c4a07"},
         })
        EXPECT_EQ(CSharpExtention::MD5EncryptString(c.text), c.hex) << c.text;
    EXPECT_EQ(CSharpExtention::MD5EncryptString(std::string("a\0b", 3)),
        CSharpExtention::MD5EncryptString(std::string("a\0b", 3)));
    EXPECT_NE(CSharpExtention::MD5EncryptString(std::string("a\0b", 3)),
        CSharpExtention::MD5EncryptString("a"));
}

// Reference values from another DES implementation.
TEST_F(CipherTest, MatchesReferenceCipherTexts)
{
    struct Case
    {
        const char* key;
        const char* iv;
        const char* plain;
        const char* cipher;
    };
    for (const Case& c : {
             Case{"12345678", "12345678", "", "RDHMAmeVSGY="},
             Case{"12345678", "12345678", "hello", "sxqYZRqwq+Q="},
             Case{"12345678", "12345678", "12345678", "PXWVqYv/gJ1e7qlmi0f0pQ=="},
             Case{"12345678", "12345678", "中文 and more text",
                 "pFreE07QttiHDidSTkSm+0tWZ1D3AjVv"},
             Case{"abcdefgh", "87654321", "hello", "PQTYw4JuRxs="},
             // Only the first 8 bytes of a longer IV count.
             Case{"12345678", "12345678+and-more", "hello", "sxqYZRqwq+Q="},
         })
    {
        CSharpExtention::SetDesEncryKV(c.key, c.iv);
        EXPECT_EQ(CSharpExtention::DesEncryptText(c.plain), c.cipher) << c.plain;
        EXPECT_EQ(CSharpExtention::DesDecrypt(c.cipher), c.plain) << c.cipher;
    }
    EXPECT_EQ(CSharpExtention::_IV, "12345678+and-more");
}

TEST_F(CipherTest, RoundTripsEveryPaddingLength)
{
    std::string text;
    for (int n = 0; n <= 17; ++n, text += char('a' + n))
    {
        std::string cipher = CSharpExtention::DesEncryptText(text);
        size_t blocks = text.size() / 8 + 1;
        EXPECT_EQ(cipher.size(), (blocks * 8 + 2) / 3 * 4) << n;
        EXPECT_EQ(CSharpExtention::DesDecrypt(cipher), text) << n;
    }
}

TEST_F(CipherTest, DecryptSkipsWhiteSpaceButRejectsOtherNonBase64)
{
    EXPECT_EQ(CSharpExtention::DesDecrypt(" sxqY\r\nZRqw\tq+Q=\n"), "hello");
    for (const char* text : {
             "not base64!",
             "sxqYZRqwq+Q",      // padding missing
             "sxqYZRqwq+Q=AAAA", // data after the padding
             "sxqYZRqwq_%_Q=",   // the old "/" escape is not translated
             "sxqYZRqwq-Q=",     // url-safe alphabet
         })
        EXPECT_EQ(CSharpExtention::DesDecrypt(text), std::nullopt) << text;
}

TEST_F(CipherTest, DecryptRaisesForBadPaddingOrBrokenBlocks)
{
    std::string cipher = CSharpExtention::DesEncryptText("hello");
    CSharpExtention::SetDesEncryKV("abcdefgh", "87654321");
    EXPECT_THROW(CSharpExtention::DesDecrypt(cipher), std::runtime_error);
    CSharpExtention::SetDesEncryKV("12345678", "12345678");
    for (const char* text : {"", "AAAA", "AAAAAAAAAAAA"}) // 0, 3 and 9 bytes
        EXPECT_THROW(CSharpExtention::DesDecrypt(text), std::runtime_error) << text;
}

TEST_F(CipherTest, IllFormedUtf8BecomesReplacementCharacters)
{
    struct Case
    {
        std::string plain;
        std::string expected;
    };
    for (const Case& c : {
             Case{"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
             Case{"end\xE2\x82", "end\xEF\xBF\xBD"}, // one U+FFFD for the cut sequence
             Case{"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"}, // overlong "/"
             Case{"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}, // a surrogate
             Case{"ok \xE2\x82\xAC", "ok \xE2\x82\xAC"},
         })
        EXPECT_EQ(CSharpExtention::DesDecrypt(CSharpExtention::DesEncryptText(c.plain)),
            c.expected);
}

TEST_F(CipherTest, UnusableKeysRaiseAndNameTheSetting)
{
    // Plain assignments below: an empty field counts as never given.
    tessary::detail::ResetDesSettings();
    auto messageOf = [](auto&& call) -> std::string
    {
        try
        {
            call();
        }
        catch (const std::invalid_argument& e)
        {
            return std::string("invalid: ") + e.what();
        }
        catch (const std::runtime_error& e)
        {
            return std::string("runtime: ") + e.what();
        }
        return "no error";
    };
    struct Case
    {
        std::string key;
        std::string iv;
        const char* expect;
    };
    for (const Case& c : {
             Case{"", "12345678", "runtime: DES key not set"},
             Case{"12345678", "", "runtime: DES IV not set"},
             Case{"1234567", "12345678", "invalid: DES key must be exactly 8 bytes, got 7"},
             // A longer key is refused, never cut to a key that another one also gives.
             Case{"123456789", "12345678", "invalid: DES key must be exactly 8 bytes, got 9"},
             Case{"12345678", "1234", "invalid: DES IV must be at least 8 bytes, got 4"},
             Case{"\x01\x01\x01\x01\x01\x01\x01\x01", "12345678", "invalid: DES key is a weak"},
             Case{"\xFE\xFE\xFE\xFE\xFE\xFE\xFE\xFE", "12345678", "invalid: DES key is a weak"},
         })
    {
        CSharpExtention::_KEY = c.key;
        CSharpExtention::_IV = c.iv;
        std::string enc = messageOf([] { CSharpExtention::DesEncryptText("x"); });
        std::string dec = messageOf([] { CSharpExtention::DesDecrypt("sxqYZRqwq+Q="); });
        EXPECT_EQ(enc.rfind(c.expect, 0), 0u) << enc;
        EXPECT_EQ(dec.rfind(c.expect, 0), 0u) << dec;
    }
    CSharpExtention::_KEY.clear();
    EXPECT_NE(messageOf([] { CSharpExtention::DesEncryptText("x"); }).find("\"desKey\""),
        std::string::npos);
}

TEST_F(CipherTest, EncryptedFilesHoldOnlyTheBase64Text)
{
    TempDir dir;
    std::string path = dir / "save.txt";
    CSharpExtention::DesEncryptToFile("hello", path);
    EXPECT_EQ(ReadFile(path), "sxqYZRqwq+Q=");
    EXPECT_EQ(CSharpExtention::DesDecryptFile(path), "hello");

    CSharpExtention::DesEncryptToFile("", path); // replaces, never appends
    EXPECT_EQ(ReadFile(path), "RDHMAmeVSGY=");

    WriteFile(path, "sxqYZRqwq+Q=\r\n");
    EXPECT_EQ(CSharpExtention::DesDecryptFile(path), "hello");
    WriteFile(path, "garbage!");
    EXPECT_EQ(CSharpExtention::DesDecryptFile(path), std::nullopt);
    EXPECT_EQ(CSharpExtention::DesDecryptFile(dir / "missing.txt"), "");
    EXPECT_EQ(CSharpExtention::DesDecryptFile(dir.path().string()), ""); // a folder is no file

    EXPECT_THROW(CSharpExtention::DesEncryptToFile("x", dir / "no/such/folder.txt"),
        std::system_error);
}

TEST_F(CipherTest, FailedFileWriteKeepsThePreviousContent)
{
    TempDir dir;
    std::string path = dir / "save.txt";
    CSharpExtention::DesEncryptToFile("hello", path);
    {
        FileSizeLimit limit(64);
        EXPECT_THROW(CSharpExtention::DesEncryptToFile(std::string(4096, 'x'), path),
            std::system_error);
    }
    EXPECT_EQ(ReadFile(path), "sxqYZRqwq+Q=");
    size_t files = 0;
    for (auto& entry : fs::directory_iterator(dir.path()))
        files += entry.is_regular_file();
    EXPECT_EQ(files, 1u) << "the temporary file was left behind";
}

TEST(ConversionsTest, LongToIntKeepsTheLow32Bits)
{
    struct Case
    {
        int64_t in;
        int32_t out;
    };
    for (const Case& c : {
             Case{(int64_t(1) << 32) + 5, 5},
             Case{int64_t(1) << 31, INT32_MIN},
             Case{-1, -1},
             Case{INT64_MIN, 0},
             Case{0x7FFFFFFF, INT32_MAX},
         })
        EXPECT_EQ(CSharpExtention::LongToInt(c.in), c.out) << c.in;
}

TEST(ConversionsTest, FastStartWithComparesCodeUnits)
{
    EXPECT_TRUE(CSharpExtention::FastStartWith(u"abc", u""));
    EXPECT_TRUE(CSharpExtention::FastStartWith(u"", u""));
    EXPECT_TRUE(CSharpExtention::FastStartWith(u"abc", u"ab"));
    EXPECT_FALSE(CSharpExtention::FastStartWith(u"ab", u"abc"));
    EXPECT_FALSE(CSharpExtention::FastStartWith(u"Abc", u"a")); // no case folding
    EXPECT_TRUE(CSharpExtention::FastStartWith(u"\U0001F600x", u"\xD83D")); // half a pair
}

TEST(ConversionsTest, BytesOfTextsAndFiles)
{
    auto [bytes, count] = CSharpExtention::GetBytes("中x");
    EXPECT_EQ(bytes, "中x");
    EXPECT_EQ(count, 4);

    std::FILE* f = std::tmpfile();
    ASSERT_NE(f, nullptr);
    std::fputs("0123456789", f);
    std::fseek(f, 7, SEEK_SET); // read from the start whatever the position
    auto [content, read] = CSharpExtention::GetStreamBytes(f);
    EXPECT_EQ(content, "0123456789");
    EXPECT_EQ(read, 10);
    std::fclose(f);
    EXPECT_THROW(CSharpExtention::GetStreamBytes(nullptr), std::invalid_argument);
}

TEST(ConversionsTest, LocalTimeIsEpochMilliseconds)
{
    double before = std::chrono::duration<double>(
        std::chrono::system_clock::now().time_since_epoch()).count() * 1000.0;
    double t = CSharpExtention::GetLocalTime();
    EXPECT_GE(t, before);
    EXPECT_LT(t - before, 1000.0);
    // Sub-millisecond resolution: a run of readings is not all whole milliseconds.
    bool fraction = false;
    for (int i = 0; i < 100 && !fraction; ++i)
    {
        double v = CSharpExtention::GetLocalTime();
        fraction = v != static_cast<double>(static_cast<int64_t>(v));
    }
    EXPECT_TRUE(fraction);
}

} // namespace
