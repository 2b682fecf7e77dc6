#pragma once
// The engine's bundle data: parsing and building, with no engine objects involved (the
// packer, the fuzz target and engine::AssetBundle all share it). Layout in docs/BUNDLES.md.
//
// Everything here is pure: functions take bytes and return a value or an error text, never
// throw on bad input, and never read past the bytes they were given.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json.hpp>

namespace engine {

// Kinds of asset a bundle stores; the numbers are written to files.
enum class AssetKind : uint8_t
{
    Text = 1,        // raw bytes (scripts, bytecode, JSON data...)
    Texture = 2,     // a PNG file
    SceneObject = 3, // a scene-object template: JSON in the scene-file layout, one root
};

const char* AssetKindName(AssetKind kind); // "text", "texture", "sceneobject"

namespace bundleformat {

inline constexpr char kMagic[4] = {'T', 'S', 'B', 'D'};
inline constexpr uint16_t kVersion = 1;
inline constexpr size_t kHeaderSize = 20;
inline constexpr size_t kEntryFixedSize = 12;
// What the packer writes in front of the engine data (the framework skips it unread).
inline constexpr char kFileHead[4] = {'T', 'S', 'H', '1'};

} // namespace bundleformat

// Lets the name tables be searched with a string_view, without building a string.
struct NameHash
{
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};
using NameTable = std::unordered_map<std::string, size_t, NameHash, std::equal_to<>>;

struct BundleEntry
{
    std::string name;
    AssetKind kind;
    uint32_t offset; // from the start of the bundle data
    uint32_t size;
};

// A validated table of contents. Payload offsets are checked against the data it was
// parsed from; keep that buffer alive to read them.
struct BundleIndex
{
    std::string name;
    uint32_t dataSize = 0;
    uint32_t checksum = 0;
    std::vector<BundleEntry> entries; // in file order
    NameTable byName;

    const BundleEntry* Find(std::string_view assetName) const;
};

struct ParseOptions
{
    // Off only for tools that want to look into a damaged file (and for fuzzing, where
    // the checksum would hide the table parser from the fuzzer).
    bool verifyChecksum = true;
    // Non-zero: the data's checksum must equal this value.
    uint32_t expectedChecksum = 0;
};

// Parses bundle data starting at data[0]. Bytes after the declared size are ignored.
// On failure returns nullopt and sets `error` to a one-line reason.
std::optional<BundleIndex> ParseBundleData(std::string_view data, std::string& error,
                                           const ParseOptions& options = {});

// CRC-32 (zlib's) of the bytes the checksum field covers.
uint32_t BundleChecksum(std::string_view bundleData);

// Builds bundle data. Names must be unique and non-empty; sizes fit 32 bits.
class BundleBuilder
{
public:
    explicit BundleBuilder(std::string bundleName) : m_name(std::move(bundleName)) {}

    // Returns false (and sets `error`) for an empty, duplicate or NUL-holding name.
    bool Add(std::string assetName, AssetKind kind, std::string bytes, std::string& error);
    size_t count() const { return m_assets.size(); }

    // The bundle data, without the file head. Fails when the result would pass 4 GiB.
    std::optional<std::string> Build(std::string& error) const;

private:
    struct Asset
    {
        std::string name;
        AssetKind kind;
        std::string bytes;
    };
    std::string m_name;
    std::vector<Asset> m_assets;
    NameTable m_names;
};

struct PngInfo
{
    uint32_t width = 0;
    uint32_t height = 0;
};

// Reads the size of a PNG from its header (libpng); nullopt with `error` when the bytes are
// not a PNG that libpng accepts.
std::optional<PngInfo> ReadPngInfo(std::string_view png, std::string& error);

// Parses and checks a scene-object template:
//   { "objects": [ { "id": 1, "name": "Button", "active": true, "parent": 0,
//                    "components": [ { "type": "Name", "settings": { ... } } ] }, ... ] }
// Ids are non-zero and unique, a parent must come earlier in the list, and exactly one
// object (the first) is the root.
std::optional<nlohmann::ordered_json> ParseSceneObjectTemplate(std::string_view json,
                                                               std::string& error);

} // namespace engine
