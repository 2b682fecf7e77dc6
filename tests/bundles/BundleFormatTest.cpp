/*
 * Builds small bundles in memory, damages them on purpose and checks what the bundle parser, the
 * bundle builder, the PNG header reader and the scene-object template parser accept or refuse.
 * Several parser tests start from the bytes of one fixed two-asset bundle and patch fields at
 * known offsets. Where a check behind the checksum is the target, the checksum is recomputed after
 * the patch so that the parser gets that far. The tests share no state. A refusal shows as an
 * empty result, and the table-driven tests also look for a fragment of the error text, so that a
 * case cannot pass for the wrong reason.
 */
#include <cstring>
#include <functional>

#include <gtest/gtest.h>

#include "BundleTestUtil.h"
#include "bundle/BundleFormat.h"

using namespace engine;
using bundletest::Asset;
using bundletest::BuildData;

namespace {

// Stores the low byte first, so 0x0102 becomes the bytes 02 01. It overwrites in place and never
// grows the string, so both positions must already exist.
void PutU16(std::string& d, size_t at, uint16_t v)
{
    d[at] = char(v & 0xff);
    d[at + 1] = char(v >> 8);
}

void PutU32(std::string& d, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        d[at + i] = char((v >> (8 * i)) & 0xff);
}

// After a patch, make size-independent damage reach the parser behind the checksum.
void FixChecksum(std::string& d)
{
    // Offset 12 still holds the old checksum while the new one is computed, so this works only
    // because BundleChecksum does not depend on the four bytes stored there. The string must be at
    // least 16 bytes long.
    PutU32(d, 12, BundleChecksum(d));
}

// "b" bundle with assets "a1" and "a2": name at 22, entries at 23 and 37.
constexpr size_t kEntry1 = 23;
// An entry is a fixed part of 12 bytes followed by its name: kind at +0, a reserved byte at +1,
// name length at +2, payload offset at +4, payload size at +8. With the two-letter name "a1" the
// second entry starts at 23 + 12 + 2 = 37.
constexpr size_t kEntry2 = kEntry1 + 12 + 2;

// The offsets above hold only for these name lengths and this order. The payload lengths, 5 and 6,
// matter too: one of the damage cases claims a size of 7.
std::string TwoAssets()
{
    return BuildData("b", {{"a1", AssetKind::Text, "first"}, {"a2", AssetKind::Text, "second"}});
}

} // namespace

TEST(BundleFormat, RoundTripsEveryKindInOrder)
{
    std::string png = bundletest::MakePng(4, 2);
    std::string tmpl = R"({"objects":[{"id":1,"name":"Root"}]})";
    std::string data = BuildData("ui/main.data", {{"assets/readme.txt", AssetKind::Text, "hello"},
                                                  {"empty.bytes", AssetKind::Text, ""},
                                                  {"icon.png", AssetKind::Texture, png},
                                                  {"button.template.json", AssetKind::SceneObject, tmpl}});
    std::string error;
    auto index = ParseBundleData(data, error);
    ASSERT_TRUE(index) << error;
    EXPECT_EQ(index->name, "ui/main.data");
    EXPECT_EQ(index->dataSize, data.size());
    ASSERT_EQ(index->entries.size(), 4u);
    const char* names[] = {"assets/readme.txt", "empty.bytes", "icon.png", "button.template.json"};
    std::string payloads[] = {"hello", "", png, tmpl};
    for (size_t i = 0; i < 4; ++i)
    {
        const BundleEntry* e = index->Find(names[i]);
        // Comparing addresses shows both that the entries kept the order in which they were added
        // and that Find returns a pointer into the index, which is valid only as long as the index
        // is.
        ASSERT_EQ(e, &index->entries[i]) << names[i];
        EXPECT_EQ(data.substr(e->offset, e->size), payloads[i]) << names[i];
    }
    EXPECT_EQ(index->entries[2].kind, AssetKind::Texture);
    EXPECT_EQ(index->entries[3].kind, AssetKind::SceneObject);
    EXPECT_EQ(index->Find("missing"), nullptr);

    // Bytes behind the declared size (a bundle embedded in a larger file) are not read.
    ASSERT_TRUE(ParseBundleData(data + "trailing junk", error)) << error;
}

TEST(BundleFormat, EveryTruncationIsRejected)
{
    std::string data = TwoAssets();
    std::string error;
    for (size_t n = 0; n < data.size(); ++n)
    {
        std::string cut = data.substr(0, n);
        EXPECT_FALSE(ParseBundleData(cut, error)) << "length " << n;
        EXPECT_FALSE(error.empty());
        // Even a cut whose declared size and checksum were made to agree with it must fail
        // on the table or payload bounds.
        if (n >= 16)
        {
            // From 16 bytes on the cut has room for the whole checksum field at 12 to 15; a
            // shorter one could not be patched.
            PutU32(cut, 8, uint32_t(n));
            FixChecksum(cut);
            EXPECT_FALSE(ParseBundleData(cut, error)) << "consistent length " << n;
        }
    }
}

TEST(BundleFormat, EverySingleByteChangeIsRejected)
{
    std::string data = TwoAssets();
    std::string error;
    for (size_t i = 0; i < data.size(); ++i)
    {
        std::string bad = data;
        // XOR with a non-zero value changes any byte, so no round of the loop tests the intact
        // bundle by accident.
        bad[i] = char(bad[i] ^ 0x5a);
        EXPECT_FALSE(ParseBundleData(bad, error)) << "byte " << i;
    }
}

TEST(BundleFormat, DamageBehindAValidChecksumIsRejected)
{
    struct Case
    {
        const char* what;
        std::function<void(std::string&)> patch;
        const char* message;
    };
    // Entry numbers in messages count from zero, so a count of 3 fails at "entry 2", where the
    // table has already ended. Byte kEntry2 + 13 is the second letter of "a2"; making it '1'
    // repeats "a1". The size 0xfffffff0 is the overflow case: added to a payload offset in 32 bits
    // it acts like subtracting 16 and would seem to end inside the data.
    const Case cases[] = {
        {"magic", [](std::string& d) { d[0] = 'X'; }, "bad magic"},
        {"version", [](std::string& d) { PutU16(d, 4, 2); }, "version 2"},
        {"flags", [](std::string& d) { PutU16(d, 6, 1); }, "flags"},
        {"size below header", [](std::string& d) { PutU32(d, 8, 10); }, "smaller than the header"},
        {"huge count", [](std::string& d) { PutU32(d, 16, 0xffffffffu); }, "does not fit"},
        {"count one too many", [](std::string& d) { PutU32(d, 16, 3); }, "entry 2"},
        {"empty bundle name", [](std::string& d) { PutU16(d, 20, 0); }, "invalid bundle name"},
        {"kind 0", [](std::string& d) { d[kEntry1] = 0; }, "unknown kind 0"},
        {"kind 4", [](std::string& d) { d[kEntry2] = 4; }, "unknown kind 4"},
        {"reserved byte", [](std::string& d) { d[kEntry1 + 1] = 1; }, "unknown kind"},
        {"empty asset name", [](std::string& d) { PutU16(d, kEntry2 + 2, 0); }, "invalid name"},
        {"name over payloads", [](std::string& d) { PutU16(d, kEntry2 + 2, 0xffff); }, "truncated"},
        {"duplicate name", [](std::string& d) { d[kEntry2 + 13] = '1'; }, "duplicate asset 'a1'"},
        {"offset in the table", [](std::string& d) { PutU32(d, kEntry1 + 4, 0); }, "outside"},
        {"size past the end", [](std::string& d) { PutU32(d, kEntry2 + 8, 7); }, "outside"},
        {"size wraps 32 bits", [](std::string& d) { PutU32(d, kEntry2 + 8, 0xfffffff0u); }, "outside"},
    };
    for (const auto& c : cases)
    {
        std::string data = TwoAssets();
        c.patch(data);
        // Has to follow the patch. In the other order the parser would stop at a checksum mismatch
        // and the message check below would fail.
        FixChecksum(data);
        std::string error;
        EXPECT_FALSE(ParseBundleData(data, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(BundleFormat, ChecksumOptions)
{
    std::string data = TwoAssets();
    std::string error;
    auto index = ParseBundleData(data, error);
    ASSERT_TRUE(index);

    ParseOptions pinned;
    pinned.expectedChecksum = index->checksum;
    EXPECT_TRUE(ParseBundleData(data, error, pinned));
    // The data is still intact here; only the caller's pinned value differs, and the message says
    // "expected" instead of reporting a mismatch within the data.
    pinned.expectedChecksum = index->checksum + 1;
    EXPECT_FALSE(ParseBundleData(data, error, pinned));
    EXPECT_NE(error.find("expected"), std::string::npos);

    // A payload change is only caught by the checksum; tools may look past it.
    std::string bad = data;
    // The last byte belongs to the payload "second", so the header and the table stay valid and
    // the lenient parse below can succeed.
    bad.back() = 'X';
    EXPECT_FALSE(ParseBundleData(bad, error));
    EXPECT_NE(error.find("checksum mismatch"), std::string::npos);
    ParseOptions lenient;
    lenient.verifyChecksum = false;
    EXPECT_TRUE(ParseBundleData(bad, error, lenient));
}

TEST(BundleFormat, BuilderRejectsBadNames)
{
    BundleBuilder builder("b");
    std::string error;
    EXPECT_TRUE(builder.Add("a", AssetKind::Text, "x", error));
    EXPECT_FALSE(builder.Add("a", AssetKind::Text, "y", error));
    EXPECT_NE(error.find("duplicate"), std::string::npos);
    EXPECT_FALSE(builder.Add("", AssetKind::Text, "y", error));
    // The explicit length keeps the NUL inside the name. Without it the string would end at "a"
    // and be refused as a duplicate, which would prove nothing about NUL bytes.
    EXPECT_FALSE(builder.Add(std::string("a\0b", 3), AssetKind::Text, "y", error));
    // The three refused calls left nothing behind in the builder.
    EXPECT_EQ(builder.count(), 1u);

    // An empty bundle name is reported by Build, not by the constructor.
    BundleBuilder unnamed("");
    EXPECT_FALSE(unnamed.Build(error));
}

TEST(BundleFormat, PngInfo)
{
    std::string error;
    std::string png = bundletest::MakePng(5, 3);
    auto info = ReadPngInfo(png, error);
    ASSERT_TRUE(info) << error;
    EXPECT_EQ(info->width, 5u);
    EXPECT_EQ(info->height, 3u);

    // Twenty bytes of a PNG hold the signature, the first chunk's length and type, and the width,
    // but not the height. The 64 zero bytes are long enough for a header but lack the signature.
    for (std::string bad : {std::string(), png.substr(0, 20), std::string("not a png at all"),
                            std::string(64, '\0')})
    {
        EXPECT_FALSE(ReadPngInfo(bad, error)) << bad.size();
        EXPECT_NE(error.find("not a PNG"), std::string::npos);
    }
}

TEST(BundleFormat, SceneObjectTemplates)
{
    std::string error;
    auto ok = ParseSceneObjectTemplate(
        R"({"objects":[{"id":7,"name":"Root","components":[{"type":"A","settings":{"x":1}}]},
                       {"id":8,"parent":7,"active":false},{"id":9,"parent":8}]})",
        error);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ((*ok)["objects"].size(), 3u);

    struct Case
    {
        const char* json;
        const char* message;
    };
    // Ids must be whole and non-zero, the first object is the only one without a parent, and a
    // parent has to stand earlier in the list. In the case with ids 1, 2 and 3, object 2 names
    // object 3, which exists but comes later, so it is refused.
    const Case cases[] = {
        {"{", "not valid JSON"},
        {"[]", "\"objects\" array"},
        {R"({"objects":{}})", "\"objects\" array"},
        {R"({"objects":[]})", "no objects"},
        {R"({"objects":[1]})", "not an object"},
        {R"({"objects":[{"name":"x"}]})", "\"id\""},
        {R"({"objects":[{"id":0}]})", "\"id\""},
        {R"({"objects":[{"id":1.5}]})", "\"id\""},
        {R"({"objects":[{"id":1,"parent":2}]})", "first object must be the root"},
        {R"({"objects":[{"id":1},{"id":2}]})", "parent listed before"},
        {R"({"objects":[{"id":1},{"id":2,"parent":3},{"id":3,"parent":1}]})", "parent listed before"},
        {R"({"objects":[{"id":1},{"id":1,"parent":1}]})", "repeats id 1"},
        {R"({"objects":[{"id":1,"name":3}]})", "\"name\""},
        {R"({"objects":[{"id":1,"active":"yes"}]})", "\"active\""},
        {R"({"objects":[{"id":1,"components":{}}]})", "\"components\""},
        {R"({"objects":[{"id":1,"components":[{"settings":{}}]}]})", "\"type\""},
        {R"({"objects":[{"id":1,"components":[{"type":"A","settings":[]}]}]})", "\"settings\""},
    };
    for (const auto& c : cases)
    {
        EXPECT_FALSE(ParseSceneObjectTemplate(c.json, error)) << c.json;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.json << ": " << error;
    }
}
