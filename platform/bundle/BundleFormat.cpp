/*
 * Reads, writes and checks the binary bundle format, and validates the PNG and JSON payloads
 * stored in it. Parsing goes from the fixed header through the checksum to the bundle name, the
 * asset table and finally the payload ranges, with each length checked before the bytes it covers
 * are read. Building writes the same layout and patches the checksum in at the end. The name rules
 * are shared by both directions, and integers are stored low byte first whatever the host's byte
 * order.
 */
#include "bundle/BundleFormat.h"

#include <cstring>
#include <limits>
#include <unordered_set>

#include <png.h>
#include <zlib.h>

namespace engine {

namespace {

using namespace bundleformat;

// Offsets of the fixed header fields.
constexpr size_t kOffVersion = 4;
constexpr size_t kOffFlags = 6;
constexpr size_t kOffSize = 8;
constexpr size_t kOffCrc = 12;
constexpr size_t kOffCount = 16;
constexpr size_t kCrcStart = 16; // the checksum covers everything after its own field

// Bytes 01 02 read as 0x0201, or 513. The uint8_t casts matter where char is signed: a byte of
// 0x80 or more would otherwise sign-extend and fill the upper bits. There is no bounds check, so
// callers make sure the bytes exist.
uint16_t ReadU16(std::string_view d, size_t at)
{
    return uint16_t(uint8_t(d[at]) | uint8_t(d[at + 1]) << 8);
}

uint32_t ReadU32(std::string_view d, size_t at)
{
    // Each byte is widened to uint32_t before the shift, because a plain uint8_t promotes to int
    // and a high top byte shifted by 24 would not fit in one.
    return uint32_t(uint8_t(d[at])) | uint32_t(uint8_t(d[at + 1])) << 8 |
           uint32_t(uint8_t(d[at + 2])) << 16 | uint32_t(uint8_t(d[at + 3])) << 24;
}

void PutU16(std::string& out, uint16_t v)
{
    out.push_back(char(v & 0xff));
    out.push_back(char(v >> 8));
}

void PutU32(std::string& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(char((v >> (8 * i)) & 0xff));
}

// Overwrites four bytes already present in the string; unlike PutU32 it does not grow it.
void SetU32(std::string& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = char((v >> (8 * i)) & 0xff);
}

// The upper limit is what the 16-bit length field can hold, which is what makes the uint16_t casts
// in Build lossless.
bool ValidName(std::string_view name)
{
    return !name.empty() && name.size() <= 0xffff && name.find('\0') == std::string_view::npos;
}

std::optional<BundleIndex> Fail(std::string& error, std::string text)
{
    error = std::move(text);
    return std::nullopt;
}

} // namespace

const char* AssetKindName(AssetKind kind)
{
    switch (kind)
    {
    case AssetKind::Text: return "text";
    case AssetKind::Texture: return "texture";
    case AssetKind::SceneObject: return "sceneobject";
    }
    return "unknown";
}

const BundleEntry* BundleIndex::Find(std::string_view assetName) const
{
    // The table stores positions in entries, not pointers, so an index can be moved or copied
    // without breaking it. The returned pointer itself lasts only as long as this index's entries
    // stay in place.
    auto it = byName.find(assetName);
    return it == byName.end() ? nullptr : &entries[it->second];
}

uint32_t BundleChecksum(std::string_view data)
{
    // Stops the subtraction below from wrapping on short input; the result is the CRC of no bytes.
    if (data.size() <= kCrcStart)
        return uint32_t(crc32(0L, Z_NULL, 0));
    // zlib takes a 32-bit length per call; feed large data in pieces.
    uLong crc = crc32(0L, Z_NULL, 0);
    const auto* p = reinterpret_cast<const Bytef*>(data.data()) + kCrcStart;
    size_t left = data.size() - kCrcStart;
    while (left > 0)
    {
        // A piece is at most 1 GiB: 2.5 GiB goes in as 1, 1 and 0.5. Passing the running value
        // back into crc32 gives the same result as one pass over everything.
        uInt n = uInt(std::min<size_t>(left, 1u << 30));
        crc = crc32(crc, p, n);
        p += n;
        left -= n;
    }
    return uint32_t(crc);
}

std::optional<BundleIndex> ParseBundleData(std::string_view data, std::string& error,
                                           const ParseOptions& options)
{
    if (data.size() < kHeaderSize)
        return Fail(error, "truncated bundle: " + std::to_string(data.size()) +
                               " bytes, the header alone takes " + std::to_string(kHeaderSize));
    if (std::memcmp(data.data(), kMagic, 4) != 0)
        return Fail(error, "not a bundle (bad magic)");
    uint16_t version = ReadU16(data, kOffVersion);
    if (version != kVersion)
        return Fail(error, "unsupported bundle version " + std::to_string(version));
    if (ReadU16(data, kOffFlags) != 0)
        return Fail(error, "unsupported bundle flags");

    BundleIndex index;
    index.dataSize = ReadU32(data, kOffSize);
    index.checksum = ReadU32(data, kOffCrc);
    // The declared size is checked from both sides. Below the header size, the remaining-bytes
    // arithmetic further down would wrap; above the real size, it would allow reads past the
    // buffer.
    if (index.dataSize < kHeaderSize)
        return Fail(error, "damaged bundle: declared size " + std::to_string(index.dataSize) +
                               " is smaller than the header");
    if (index.dataSize > data.size())
        return Fail(error, "truncated bundle: declares " + std::to_string(index.dataSize) +
                               " bytes, " + std::to_string(data.size()) + " present");
    // From here on the declared size is the limit. With 100 bytes present and 60 declared, the
    // last 40 take no part in the checksum or the range checks.
    data = data.substr(0, index.dataSize);

    // Compares against the stored field, not a computed value, and does so even when
    // verifyChecksum is off. The next check ties the stored field to the actual bytes.
    if (options.expectedChecksum != 0 && options.expectedChecksum != index.checksum)
        return Fail(error, "bundle checksum differs from the expected one");
    if (options.verifyChecksum && BundleChecksum(data) != index.checksum)
        return Fail(error, "damaged bundle: checksum mismatch");

    uint32_t count = ReadU32(data, kOffCount);
    size_t pos = kHeaderSize;
    // Written as a subtraction so that a large n cannot overflow pos + n. This needs pos to stay
    // within data.size(), which holds as long as pos moves only past bytes already checked.
    auto need = [&](size_t n) { return data.size() - pos >= n; };

    if (!need(2))
        return Fail(error, "truncated bundle name");
    size_t nameLen = ReadU16(data, pos);
    pos += 2;
    if (!need(nameLen))
        return Fail(error, "truncated bundle name");
    index.name.assign(data.substr(pos, nameLen));
    pos += nameLen;
    if (!ValidName(index.name))
        return Fail(error, "damaged bundle: invalid bundle name");

    // Every entry takes at least its fixed part and one name byte: bound the count before
    // reserving anything.
    if (count > (data.size() - pos) / (kEntryFixedSize + 1))
        return Fail(error, "damaged bundle: asset count " + std::to_string(count) +
                               " does not fit the data");
    // An entry takes at least 12 + 1 bytes, so 33 remaining bytes allow a count of at most 2. A
    // damaged count therefore cannot ask for memory out of proportion to the file.
    index.entries.reserve(count);
    index.byName.reserve(count);
    for (uint32_t i = 0; i < count; ++i)
    {
        if (!need(kEntryFixedSize))
            return Fail(error, "truncated asset table at entry " + std::to_string(i));
        // Fixed part of an entry: kind at 0, a reserved byte at 1, name length at 2, payload
        // offset at 4 and payload size at 8. The name follows directly.
        uint8_t kind = uint8_t(data[pos]);
        uint8_t reserved = uint8_t(data[pos + 1]);
        size_t len = ReadU16(data, pos + 2);
        BundleEntry e;
        e.offset = ReadU32(data, pos + 4);
        e.size = ReadU32(data, pos + 8);
        pos += kEntryFixedSize;
        if (kind < 1 || kind > 3 || reserved != 0)
            return Fail(error, "damaged asset table: entry " + std::to_string(i) +
                                   " has unknown kind " + std::to_string(kind));
        e.kind = AssetKind(kind);
        if (!need(len))
            return Fail(error, "truncated asset table at entry " + std::to_string(i));
        e.name.assign(data.substr(pos, len));
        pos += len;
        if (!ValidName(e.name))
            return Fail(error, "damaged asset table: entry " + std::to_string(i) +
                                   " has an invalid name");
        // entries.size() before the push is the position this entry is about to take, so the
        // emplace must precede the push_back.
        if (!index.byName.emplace(e.name, index.entries.size()).second)
            return Fail(error, "damaged asset table: duplicate asset '" + e.name + "'");
        index.entries.push_back(std::move(e));
    }

    // Known only once the whole table has been read, hence the second loop. Payloads may not reach
    // back into the header or table.
    const size_t payloadStart = pos;
    for (const auto& e : index.entries)
    {
        // The sum is done in 64 bits: offset 0xFFFFFFF0 plus size 0x20 would wrap to 0x10 in 32
        // bits and pass. Gaps and overlaps between payloads are accepted, and so is an empty
        // payload at the very end of the data.
        if (e.offset < payloadStart || uint64_t(e.offset) + e.size > data.size())
            return Fail(error, "damaged bundle: asset '" + e.name + "' lies outside the data");
    }
    return index;
}

bool BundleBuilder::Add(std::string assetName, AssetKind kind, std::string bytes,
                        std::string& error)
{
    if (!ValidName(assetName))
    {
        error = "invalid asset name '" + assetName + "'";
        return false;
    }
    if (m_names.count(assetName))
    {
        error = "duplicate asset '" + assetName + "'";
        return false;
    }
    // The name is copied into the table first, because the next line moves it away. A rejected
    // asset returns before this point and leaves the builder unchanged.
    m_names.emplace(assetName, m_assets.size());
    m_assets.push_back({std::move(assetName), kind, std::move(bytes)});
    return true;
}

std::optional<std::string> BundleBuilder::Build(std::string& error) const
{
    if (!ValidName(m_name))
    {
        error = "invalid bundle name '" + m_name + "'";
        return std::nullopt;
    }
    // tableEnd becomes the offset of the first payload, total the size of the whole bundle. For
    // bundle "ui" with one asset "a" of 5 bytes, tableEnd is 20 + 2 + 2 + 12 + 1 = 37 and total is
    // 42.
    uint64_t tableEnd = kHeaderSize + 2 + m_name.size();
    uint64_t total = tableEnd;
    for (const auto& a : m_assets)
    {
        tableEnd += kEntryFixedSize + a.name.size();
        total += kEntryFixedSize + a.name.size() + a.bytes.size();
    }
    // Passing this check is what lets the size, offset and payload lengths be cast to 32 bits
    // below without loss.
    if (total > std::numeric_limits<uint32_t>::max())
    {
        error = "bundle '" + m_name + "' would exceed 4 GiB";
        return std::nullopt;
    }

    std::string out;
    out.reserve(size_t(total));
    out.append(kMagic, 4);
    PutU16(out, kVersion);
    PutU16(out, 0);
    PutU32(out, uint32_t(total));
    PutU32(out, 0); // checksum, filled below
    PutU32(out, uint32_t(m_assets.size()));
    PutU16(out, uint16_t(m_name.size()));
    out += m_name;
    // Offsets are handed out in m_assets order, so the payload loop further down has to append in
    // that same order.
    uint64_t offset = tableEnd;
    for (const auto& a : m_assets)
    {
        out.push_back(char(a.kind));
        out.push_back(0);
        PutU16(out, uint16_t(a.name.size()));
        PutU32(out, uint32_t(offset));
        PutU32(out, uint32_t(a.bytes.size()));
        out += a.name;
        offset += a.bytes.size();
    }
    for (const auto& a : m_assets)
        out += a.bytes;
    // Must come after every other write, since the checksum covers the count, the table and the
    // payloads. The field itself lies before the covered range, so filling it in does not alter
    // the result.
    SetU32(out, kOffCrc, BundleChecksum(out));
    return out;
}

// Reads the header without decoding the pixels, so success does not prove that the image data is
// intact.
std::optional<PngInfo> ReadPngInfo(std::string_view png, std::string& error)
{
    png_image image{};
    // libpng's simplified API expects a zeroed struct with the version set before the first call.
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size()))
    {
        // The message lives inside the image struct and is copied out before the struct is
        // released.
        error = std::string("not a PNG image: ") + image.message;
        png_image_free(&image);
        return std::nullopt;
    }
    PngInfo info{image.width, image.height};
    png_image_free(&image);
    return info;
}

// Establishes what SceneObjectTemplate::Instantiate takes for granted: a non-empty list, unique
// integer ids, parents listed first, and optional fields of the right type when present. Component
// type names and the contents of settings are not judged here; Instantiate deals with those per
// component.
std::optional<nlohmann::ordered_json> ParseSceneObjectTemplate(std::string_view text,
                                                               std::string& error)
{
    using Json = nlohmann::ordered_json;
    // The final false turns exceptions off, so a syntax error yields a discarded value, tested
    // below.
    Json doc = Json::parse(text.begin(), text.end(), nullptr, false);
    auto fail = [&](std::string why) -> std::optional<Json> {
        error = "scene-object template: " + std::move(why);
        return std::nullopt;
    };
    if (doc.is_discarded())
        return fail("not valid JSON");
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array())
        return fail("expected an object with an \"objects\" array");
    const Json& objects = doc["objects"];
    if (objects.empty())
        return fail("no objects");

    std::unordered_set<int64_t> seen;
    for (size_t i = 0; i < objects.size(); ++i)
    {
        const Json& o = objects[i];
        std::string where = "object " + std::to_string(i);
        if (!o.is_object())
            return fail(where + " is not an object");
        auto id = o.find("id");
        if (id == o.end() || !id->is_number_integer() || id->get<int64_t>() == 0)
            return fail(where + " needs a non-zero integer \"id\"");
        int64_t parent = 0;
        if (auto p = o.find("parent"); p != o.end())
        {
            if (!p->is_number_integer())
                return fail(where + ": \"parent\" must be an integer");
            parent = p->get<int64_t>();
        }
        if (i == 0 && parent != 0)
            return fail("the first object must be the root");
        // Ids 1, 5 (parent 1) and 7 (parent 5) pass; listing 7 before 5 fails. An object's own id
        // joins the set only after this test, so it cannot be its own parent.
        if (i > 0 && (parent == 0 || !seen.count(parent)))
            return fail(where + " must have a parent listed before it");
        if (!seen.insert(id->get<int64_t>()).second)
            return fail(where + " repeats id " + std::to_string(id->get<int64_t>()));
        // A missing field is fine, as Instantiate supplies a default, but its value() calls would
        // throw on one of the wrong type.
        if (auto n = o.find("name"); n != o.end() && !n->is_string())
            return fail(where + ": \"name\" must be a string");
        if (auto a = o.find("active"); a != o.end() && !a->is_boolean())
            return fail(where + ": \"active\" must be a boolean");
        if (auto c = o.find("components"); c != o.end())
        {
            if (!c->is_array())
                return fail(where + ": \"components\" must be an array");
            for (const Json& comp : *c)
            {
                if (!comp.is_object() || !comp.contains("type") || !comp["type"].is_string())
                    return fail(where + ": every component needs a \"type\" string");
                if (auto s = comp.find("settings"); s != comp.end() && !s->is_object())
                    return fail(where + ": component \"settings\" must be an object");
            }
        }
    }
    return doc;
}

} // namespace engine
