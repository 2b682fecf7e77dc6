/*
 * Loads asset bundles from files or memory, lists the loaded ones per engine and hands out the
 * assets inside. Every way of loading ends in Open, which parses the index, refuses a second
 * bundle of the same name and registers the new one. Assets are decoded on request and cached in
 * m_loaded; texts and textures are built over the shared m_data bytes. Unload, Object::Destroy and
 * the end of the engine all go through release, after which lookups find nothing.
 */
#include "bundle/AssetBundle.h"

#include <algorithm>
#include <climits>
#include <fstream>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/MainThread.h"

namespace engine {

// The list of loaded bundles of one engine. It lives as long as its engine: the engine's
// frame-hook list holds the only strong reference, so a destroyed engine takes its bundles
// with it and the next engine (tests build many) starts with an empty list even when it
// reuses the old one's address.
struct AssetBundle::Registry
{
    std::vector<std::shared_ptr<AssetBundle>> bundles;

    ~Registry()
    {
        // When this runs no strong reference to the registry is left, so release cannot lock
        // m_home and skips its erase. The bundles are walked in a local list, with the member
        // already empty.
        auto list = std::move(bundles);
        for (auto& b : list)
        {
            // The engine is going away: no engine calls, just mark the bundle gone.
            b->release(false, true);
        }
    }
};

namespace {

// Finds or creates the list of the current engine, matched by address. Expired entries are erased
// before the search, so a newer engine at a reused address cannot match an old one.
std::shared_ptr<AssetBundle::Registry> CurrentRegistry()
{
    // Loads made with no engine at all (tools) share one list.
    static auto detached = std::make_shared<AssetBundle::Registry>();
    if (!Engine::HasCurrent())
        return detached;

    static std::vector<std::pair<Engine*, std::weak_ptr<AssetBundle::Registry>>> perEngine;
    Engine* engine = &Engine::Current();
    std::erase_if(perEngine, [](const auto& e) { return e.second.expired(); });
    for (auto& [e, weak] : perEngine)
        if (e == engine)
            if (auto r = weak.lock())
                return r;
    auto r = std::make_shared<AssetBundle::Registry>();
    // The hook does nothing when it runs; its captured r is what keeps the registry alive, as
    // perEngine holds just a weak pointer.
    engine->frameHooks.Add([r] {});
    perEngine.emplace_back(engine, r);
    return r;
}

std::string AsciiLower(std::string_view s)
{
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}

bool KindMatches(AssetKind kind, AssetType type)
{
    switch (type)
    {
    case AssetType::Any: return true;
    case AssetType::TextAsset: return kind == AssetKind::Text;
    case AssetType::Texture2D: return kind == AssetKind::Texture;
    case AssetType::SceneObject: return kind == AssetKind::SceneObject;
    }
    return false;
}

void LogLoadError(std::string_view origin, std::string_view why)
{
    Debug::LogError("Failed to load AssetBundle '" + std::string(origin) + "': " +
                    std::string(why));
}

} // namespace

AssetBundle::AssetBundle(BundleIndex index, SharedBytes data)
    : m_index(std::move(index)), m_data(std::move(data))
{
    set_name(m_index.name);
}

AssetBundle::~AssetBundle() = default;

std::shared_ptr<AssetBundle> AssetBundle::Open(std::string data, std::string_view origin,
                                               uint32_t crc)
{
    std::string error;
    ParseOptions options;
    options.expectedChecksum = crc;
    auto index = ParseBundleData(data, error, options);
    if (!index)
    {
        LogLoadError(origin, error);
        return nullptr;
    }
    auto registry = CurrentRegistry();
    // The name comes from the parsed index, so files with different paths can clash here.
    // Unloading a bundle takes it off this list and frees its name for another load.
    for (const auto& b : registry->bundles)
        if (b->bundleName() == index->name)
        {
            LogLoadError(origin, "another bundle with the name '" + index->name +
                                     "' is already loaded");
            return nullptr;
        }
    // Drop any bytes behind the bundle data before sharing the buffer.
    data.resize(index->dataSize);
    data.shrink_to_fit();
    std::shared_ptr<AssetBundle> bundle(
        new AssetBundle(std::move(*index), std::make_shared<const std::string>(std::move(data))));
    registry->bundles.push_back(bundle);
    bundle->m_home = registry;
    return bundle;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, uint32_t crc,
                                                       uint64_t offset)
{
    // A NUL would cut the path short; a folder opens and reports a size near 2^63; a pipe or
    // device blocks or never ends. Only regular files are bundles.
    if (path.find('\0') != std::string::npos)
    {
        LogLoadError(path, "the path holds a NUL character");
        return nullptr;
    }
    std::error_code ec;
    // The error_code form does not throw when the lookup fails. A missing file gives not_found,
    // which passes the checks below so that the open reports it.
    auto type = std::filesystem::status(path, ec).type();
    if (type == std::filesystem::file_type::directory)
    {
        LogLoadError(path, "the path is a folder");
        return nullptr;
    }
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::not_found)
    {
        LogLoadError(path, "not a regular file");
        return nullptr;
    }
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
    {
        LogLoadError(path, "cannot open the file");
        return nullptr;
    }
    std::streamoff size = in.tellg();
    // With a 100-byte file, offset 40 reads the last 60 bytes and offset 101 is refused. Offset
    // 100 passes with an empty buffer, which is left to ParseBundleData to judge.
    if (size < 0 || offset > uint64_t(size))
    {
        LogLoadError(path, "offset " + std::to_string(offset) + " lies beyond the end of the file");
        return nullptr;
    }
    std::string data(size_t(uint64_t(size) - offset), '\0');
    in.seekg(std::streamoff(offset));
    if (!in.read(data.data(), std::streamsize(data.size())))
    {
        LogLoadError(path, "read error");
        return nullptr;
    }
    return Open(std::move(data), path, crc);
}

std::shared_ptr<AssetBundleCreateRequest> AssetBundle::LoadFromFileAsync(const std::string& path,
                                                                         uint32_t crc,
                                                                         uint64_t offset)
{
    auto request = std::make_shared<AssetBundleCreateRequest>();
    // Reading, parsing and registering all happen inside the posted callback. It captures path by
    // value because the caller's string may be gone by the time it runs.
    MainThread::Post([request, path, crc, offset] {
        // Whatever fails, the request completes, or its waiters would wait for ever.
        try
        {
            request->m_bundle = LoadFromFile(path, crc, offset);
        }
        catch (const std::exception& e)
        {
            LogLoadError(path, e.what());
        }
        request->Complete();
    });
    return request;
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::string data,
                                                         std::string_view origin, uint32_t crc)
{
    return Open(std::move(data), origin, crc);
}

std::vector<std::shared_ptr<AssetBundle>> AssetBundle::GetAllLoadedAssetBundles()
{
    return CurrentRegistry()->bundles;
}

void AssetBundle::UnloadAllAssetBundles(bool unloadAllObjects)
{
    // Walks a copy of the list, since each Unload erases its bundle from the registry's own
    // vector.
    for (auto& b : GetAllLoadedAssetBundles())
        b->Unload(unloadAllObjects);
}

const BundleEntry* AssetBundle::findEntry(std::string_view assetName) const
{
    if (const BundleEntry* e = m_index.Find(assetName))
        return e;
    // The spelling as given is tried first; this retry lets Icon.PNG find an entry stored as
    // icon.png.
    return m_index.Find(AsciiLower(assetName));
}

bool AssetBundle::Contains(std::string_view assetName) const
{
    return !m_unloaded && findEntry(assetName) != nullptr;
}

std::vector<std::string> AssetBundle::GetAllAssetNames() const
{
    std::vector<std::string> names;
    if (m_unloaded)
        return names;
    names.reserve(m_index.entries.size());
    for (const auto& e : m_index.entries)
        names.push_back(e.name);
    return names;
}

// Builds the object for one entry, or logs the reason and returns null. Text and texture objects
// receive the shared buffer with an offset and size, whereas a scene object is parsed here into
// its own template.
std::shared_ptr<Object> AssetBundle::decode(const BundleEntry& e)
{
    std::string error;
    switch (e.kind)
    {
    case AssetKind::Text:
        return std::make_shared<TextAsset>(e.name, m_data, e.offset, e.size);
    case AssetKind::Texture:
    {
        std::string_view png(m_data->data() + e.offset, e.size);
        auto info = ReadPngInfo(png, error);
        // Texture2D is given int sizes, so larger values must be stopped before the casts.
        // Resetting info sends them down the common error path after the switch.
        if (info && (info->width > INT_MAX || info->height > INT_MAX))
        {
            info.reset();
            error = "texture too large";
        }
        if (info)
            return std::make_shared<Texture2D>(e.name, m_data, e.offset, e.size,
                                               int(info->width), int(info->height));
        break;
    }
    case AssetKind::SceneObject:
    {
        auto json = ParseSceneObjectTemplate(std::string_view(m_data->data() + e.offset, e.size),
                                             error);
        if (json)
            return std::make_shared<SceneObjectTemplate>(e.name, std::move(*json));
        break;
    }
    }
    Debug::LogError("AssetBundle '" + bundleName() + "': cannot load asset '" + e.name +
                    "': " + error);
    return nullptr;
}

std::shared_ptr<Object> AssetBundle::LoadAsset(std::string_view assetName, AssetType type)
{
    if (m_unloaded)
        return nullptr;
    const BundleEntry* e = findEntry(assetName);
    if (!e || !KindMatches(e->kind, type))
        return nullptr;
    // Keyed by the entry's stored name, not the one asked for, so two spellings of one asset share
    // an object. If that object has been destroyed since, it is decoded again into the same slot.
    auto& slot = m_loaded[e->name];
    if (!Alive(slot))
        slot = decode(*e);
    return slot;
}

std::shared_ptr<AssetBundleRequest> AssetBundle::LoadAssetAsync(std::string assetName,
                                                                AssetType type)
{
    auto request = std::make_shared<AssetBundleRequest>();
    // Holding self keeps the bundle object in existence until the callback runs. If it was
    // unloaded in between, LoadAsset returns null and the request still completes.
    auto self = std::static_pointer_cast<AssetBundle>(shared_from_this());
    MainThread::Post([request, self, assetName = std::move(assetName), type] {
        request->m_asset = self->LoadAsset(assetName, type);
        request->Complete();
    });
    return request;
}

void AssetBundle::release(bool unloadAllLoadedObjects, bool markDeadNow)
{
    if (m_unloaded)
        return;
    // Set before anything else, so that a repeated or nested call returns at once.
    m_unloaded = true;
    if (auto registry = m_home.lock())
        std::erase_if(registry->bundles, [this](const auto& b) { return b.get() == this; });
    m_home.reset();
    // The cache is emptied before any Destroy runs, so code reached from there finds no cached
    // objects in this bundle. When the flag is false the bundle just drops its references, and
    // objects held elsewhere live on.
    auto loaded = std::move(m_loaded);
    m_loaded.clear();
    if (unloadAllLoadedObjects)
        for (auto& [name, obj] : loaded)
            if (Alive(obj))
                Object::Destroy(obj);
    if (markDeadNow)
        markDead();
}

void AssetBundle::Unload(bool unloadAllLoadedObjects)
{
    // Keep this alive while the registry lets go of it.
    auto self = shared_from_this();
    release(unloadAllLoadedObjects, true);
}

void AssetBundle::OnObjectDestroyed()
{
    // Object::Destroy on a bundle unloads it, keeping the loaded objects.
    release(false, false);
}

} // namespace engine
