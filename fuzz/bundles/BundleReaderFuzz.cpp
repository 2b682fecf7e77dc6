// The bundle reader on arbitrary bytes: the table parser with the checksum out of the way,
// every payload decoder, and the engine's load path (with the checksum made to match, so
// the fuzzer gets past it). Nothing may crash, hang or leak; damage must yield no bundle.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "bundle/AssetBundle.h"
#include "bundle/BundleFormat.h"
#include "engine/Log.h"

namespace {

void Check(bool ok)
{
    if (!ok)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    engine::Debug::SetStderrEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    std::string data(reinterpret_cast<const char*>(bytes), size);
    std::string error;

    engine::ParseOptions lenient;
    lenient.verifyChecksum = false;
    auto index = engine::ParseBundleData(data, error, lenient);
    if (!index)
    {
        Check(!error.empty());
    }
    else
    {
        Check(index->dataSize <= data.size());
        for (const auto& e : index->entries)
        {
            Check(uint64_t(e.offset) + e.size <= index->dataSize);
            std::string_view payload(data.data() + e.offset, e.size);
            if (e.kind == engine::AssetKind::Texture)
                engine::ReadPngInfo(payload, error);
            else if (e.kind == engine::AssetKind::SceneObject)
                engine::ParseSceneObjectTemplate(payload, error);
        }
    }

    // The engine path, past a checksum fixed up to match.
    if (index)
    {
        uint32_t crc = engine::BundleChecksum(std::string_view(data).substr(0, index->dataSize));
        for (int i = 0; i < 4; ++i)
            data[12 + i] = char((crc >> (8 * i)) & 0xff);
    }
    auto bundle = engine::AssetBundle::LoadFromMemory(data, "fuzz");
    Check(bool(bundle) == bool(index));
    if (bundle)
    {
        for (const auto& name : bundle->GetAllAssetNames())
            bundle->LoadAsset(name);
        bundle->Unload(true);
    }
    return 0;
}
