/*
 * Gives the bundle tests valid input without fixture files: real PNG bytes encoded by libpng and
 * bundle bytes made by the engine's own builder, in memory or as a file with a head in front.
 * Failures are thrown as exceptions, so broken test input ends the test at once.
 */
#pragma once
// Shared helpers of the bundle tests: temporary folders, PNG bytes, bundle files.
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <png.h>

#include "bundle/BundleFormat.h"
#include "common/TestSupport.h"

namespace bundletest {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::TempDir;
using test_support::WriteFile;

inline std::string MakePng(uint32_t width, uint32_t height)
{
    // Widening the width first makes the whole product size_t, so it cannot wrap in 32 bits.
    std::vector<uint8_t> rgba(size_t(width) * height * 4, 0x7f);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng only reports the size needed; the second call then writes into a
    // buffer of that size.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png size");
    std::string out(size, '\0');
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        throw std::runtime_error("png write");
    // The second call sets size to the bytes really written, so the string is cut to exactly that.
    out.resize(size);
    return out;
}

struct Asset
{
    std::string name;
    engine::AssetKind kind;
    std::string bytes;
};

inline std::string BuildData(const std::string& bundleName, const std::vector<Asset>& assets)
{
    engine::BundleBuilder builder(bundleName);
    std::string error;
    for (const auto& a : assets)
        if (!builder.Add(a.name, a.kind, a.bytes, error))
            throw std::runtime_error(error);
    auto data = builder.Build(error);
    if (!data)
        throw std::runtime_error(error);
    return *data;
}

// A bundle file as the packer writes it: the 4-byte head, then the data.
inline void WriteBundleFile(const fs::path& path, const std::string& bundleName,
                            const std::vector<Asset>& assets, const std::string& head = "HEAD")
{
    WriteFile(path, head + BuildData(bundleName, assets));
}

} // namespace bundletest
