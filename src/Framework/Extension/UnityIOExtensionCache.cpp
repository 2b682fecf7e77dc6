/*
 * Derives the cache folders from the engine's persistent and streaming folders, reads the packaged
 * JSON configuration, and wipes cached bundles when the build changes.
 * GetResourceBuildConfigObject runs EnsureClassInit, then caches the parsed object and fills the
 * pack tables in one function-local State. The two pack queries read only that State, so a
 * configuration read has to come first for the tables to count. CompareAssetVersion takes the
 * build number from the same object and lets a marker file decide whether to delete.
 */
#include "Framework/Extension/UnityIOExtensionCache.h"

#include <charconv>
#include <ctime>
#include <filesystem>
#include <limits>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "Config/Const.h"
#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "engine/Application.h"
#include "engine/Log.h"
#include "engine/Resources.h"

namespace fs = std::filesystem;
using nlohmann::ordered_json;

namespace tessary {

std::string UnityIOExtensionCache::LocalCacheDir;
std::string UnityIOExtensionCache::PackageAssetBundleDir;
std::string UnityIOExtensionCache::LocalAssetBundleDir;
std::string UnityIOExtensionCache::LocalPatchVersionPath;
std::string UnityIOExtensionCache::LocalInstallDir;
std::string UnityIOExtensionCache::LocalInstallPath;
std::string UnityIOExtensionCache::LocalLogDir;
bool UnityIOExtensionCache::bIsFirstLaunch = false;

namespace {

constexpr const char* kIsAAB = "isAAB";
constexpr const char* kAssetPack = "assetPack";

using PackTable = std::vector<std::pair<std::string, std::vector<std::string>>>;

// An empty buildConfigObject means that no usable object has been read yet, so the next request
// reads the resource again.
struct State
{
    bool initialised = false;
    std::optional<ordered_json> buildConfigObject;
    std::optional<ordered_json> inAppAssetPacks; // a JSON array
    // Vectors of pairs keep the configuration's order, which GetAssetPackName depends on because
    // it returns the first match.
    PackTable installTimeAssetPacks;
    PackTable fastFollowAssetPacks;
};

State& S()
{
    // Built on the first call, so use from another file's static initialiser does not depend on
    // initialisation order.
    static State state;
    return state;
}

// Errors say which key is wrong and never quote values: the configuration carries the cipher
// settings, and these messages end up in the log.
[[noreturn]] void ConfigError(const std::string& what)
{
    throw std::runtime_error(Const::ResourceBuildConfigName + ": " + what);
}

// A pack prefix as text: texts as they are, numbers and booleans as written.
std::string TextValue(const ordered_json& v, const std::string& where)
{
    if (v.is_string())
        return v.get<std::string>();
    // dump gives the JSON spelling: the number 12 becomes "12" and true becomes "true". Null,
    // arrays and objects fall through to the error.
    if (v.is_number() || v.is_boolean())
        return v.dump();
    ConfigError(where + " holds a value that is not a text");
}

// Appends to the table, and a pack enters it only after its whole prefix list has been converted.
// With {"a": ["x/"], "b": 3}, pack a stays in the table although b throws.
void FillPacks(const ordered_json& packs, const std::string& key, PackTable& table)
{
    if (!packs.is_object())
        ConfigError("\"assetPack\"/\"" + key + "\" is not an object");
    for (const auto& [name, prefixes] : packs.items())
    {
        std::string where = "pack \"" + name + "\"";
        if (!prefixes.is_array())
            ConfigError(where + " is not an array");
        std::vector<std::string> list;
        for (const auto& p : prefixes)
            list.push_back(TextValue(p, where));
        table.emplace_back(name, std::move(list));
    }
}

// Takes a JSON integer or a text that holds nothing but one. Everything else throws, including
// 3.0, which the reader stores as a floating-point number.
int32_t BuildNumber(const ordered_json& v)
{
    const char* bad = "\"svnVersion\" is not a 32-bit integer";
    // This test comes first because is_number_integer is also true for unsigned values, and one
    // above the int64_t range would change if read as int64_t.
    if (v.is_number_unsigned())
    {
        if (v.get<uint64_t>() > uint64_t(std::numeric_limits<int32_t>::max()))
            ConfigError(bad);
        return static_cast<int32_t>(v.get<uint64_t>());
    }
    if (v.is_number_integer())
    {
        auto n = v.get<int64_t>();
        if (n < std::numeric_limits<int32_t>::min() || n > std::numeric_limits<int32_t>::max())
            ConfigError(bad);
        return static_cast<int32_t>(n);
    }
    if (v.is_string())
    {
        const auto& s = v.get_ref<const std::string&>();
        int32_t n = 0;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), n);
        // from_chars stops at the first character it cannot use, so the end test is what rejects
        // "12a". "-5" gives -5, while "2147483648" fails with a range error.
        if (!s.empty() && ec == std::errc() && end == s.data() + s.size())
            return n;
    }
    ConfigError(bad);
}

// Replaces each "{0}" and goes on behind the inserted digits: for build 42, "install_{0}.txt"
// becomes "install_42.txt". A path without "{0}" comes back unchanged, so every build would then
// share one marker.
std::string MarkerPath(std::string format, int32_t build)
{
    const std::string number = std::to_string(build);
    for (size_t at = format.find("{0}"); at != std::string::npos;
         at = format.find("{0}", at + number.size()))
        format.replace(at, 3, number);
    return format;
}

// A missing path and a failed query both count as no file, without an exception.
bool IsFile(const std::string& path)
{
    std::error_code ec;
    auto st = fs::status(path, ec);
    return !ec && fs::exists(st) && !fs::is_directory(st);
}

bool IsFolder(const std::string& path)
{
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// The form follows the C locale. The install check looks only at whether the marker exists, so
// this text is for people to read.
std::string LocalNow()
{
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char text[64];
    size_t n = std::strftime(text, sizeof text, "%c", &local);
    return std::string(text, n);
}

} // namespace

void UnityIOExtensionCache::EnsureClassInit()
{
    State& s = S();
    // Returning here also keeps paths that the scripts assigned after the first use.
    if (s.initialised)
        return;
    const std::string persistent = engine::Application::persistentDataPath();
    const std::string streaming = engine::Application::streamingAssetsPath();
    LocalCacheDir = persistent + "/LocalCache";
    PackageAssetBundleDir = streaming + "/AssetBundle";
    LocalAssetBundleDir = persistent + "/LocalCache/AssetBundle";
    LocalPatchVersionPath = persistent + "/LocalCache/version.txt";
    LocalInstallDir = persistent + "/LocalCache/install";
    // The "{0}" stays in the field; MarkerPath fills it in for each check.
    LocalInstallPath = LocalInstallDir + "/install_{0}.txt";
    LocalLogDir = LocalCacheDir + "/log";
    // Set last, so an exception from the folder queries leaves the class uninitialised and the
    // next call tries again.
    s.initialised = true;
}

void UnityIOExtensionCache::ResetClassState()
{
    // This also clears the initialised flag, so the next EnsureClassInit builds the paths anew.
    S() = State{};
    for (std::string* field : {&LocalCacheDir, &PackageAssetBundleDir, &LocalAssetBundleDir,
             &LocalPatchVersionPath, &LocalInstallDir, &LocalInstallPath, &LocalLogDir})
        field->clear();
    bIsFirstLaunch = false;
}

const ordered_json* UnityIOExtensionCache::GetResourceBuildConfigObject()
{
    EnsureClassInit();
    State& s = S();
    if (s.buildConfigObject)
        return &*s.buildConfigObject;

    const std::string text = LoadResourceText(Const::ResourceBuildConfigName);
    // A missing resource arrives here as "", which the JSON reader would reject with an exception;
    // blank text is treated the same way.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos)
        return nullptr;
    ordered_json parsed;
    try
    {
        parsed = ordered_json::parse(text);
    }
    catch (const ordered_json::parse_error& e)
    {
        // The reader's own message quotes the text around the error; give only where it is.
        ConfigError("not valid JSON (parse error " + std::to_string(e.id) + " at byte "
            + std::to_string(e.byte) + ")");
    }
    // Valid JSON of another kind, such as [1], is not cached.
    if (!parsed.is_object())
        return nullptr;
    // Cached before the steps below, so if one of them throws, later calls return the object
    // without running them again. FillPacks appends, so a second run would enter packs twice.
    s.buildConfigObject = std::move(parsed);
    const ordered_json& config = *s.buildConfigObject;
    detail::FillDesSettings(config);

    // Filled once, by this caching call; a shape error leaves what was added so far.
    auto packs = config.find(kAssetPack);
    if (packs != config.end() && packs->is_object())
    {
        auto inApp = packs->find(InApp);
        if (inApp != packs->end())
        {
            // The in-app entry is a flat list of prefixes, not an object of packs. Any other shape
            // counts as no list instead of an error, and the elements are checked only when
            // isInGoogleAssetPacker reaches them.
            if (inApp->is_array())
                s.inAppAssetPacks = *inApp;
            else
                s.inAppAssetPacks.reset();
        }
        auto installTime = packs->find(InstallTime);
        if (installTime != packs->end())
            FillPacks(*installTime, std::string(InstallTime), s.installTimeAssetPacks);
        auto fastFollow = packs->find(FastFollow);
        if (fastFollow != packs->end())
            FillPacks(*fastFollow, std::string(FastFollow), s.fastFollowAssetPacks);
        // Information lines go to the engine log directly: the framework's Log is debug-only.
        engine::Debug::Log("=assetPackObject  " + packs->dump());
    }
    return &config;
}

std::string UnityIOExtensionCache::LoadResourceText(const std::string& fileName)
{
    return engine::Resources::LoadText(fileName).value_or(std::string());
}

bool UnityIOExtensionCache::UsePADLoadAsset()
{
    const ordered_json* config = GetResourceBuildConfigObject();
    if (!config)
        return false;
    auto it = config->find(kIsAAB);
    if (it == config->end())
        return false;
    // A text such as "true" is rejected, not converted.
    if (!it->is_boolean())
        ConfigError("\"isAAB\" is not a boolean");
    return it->get<bool>();
}

void UnityIOExtensionCache::CompareAssetVersion()
{
    int32_t build = 0;
    // The build number is settled before any file is touched, so a configuration error cannot lead
    // to a deletion. A missing configuration is no error: build stays 0 and the check goes on with
    // that marker.
    try
    {
        EnsureClassInit();
        const ordered_json* config = GetResourceBuildConfigObject();
        if (config && config->contains(Const::SvnVersion))
            build = BuildNumber(config->at(Const::SvnVersion));
    }
    catch (const std::exception& e)
    {
        UnityEngineDebugExtension::LogWarning(std::string("install check skipped: ") + e.what());
        return;
    }

    // A failure ends the check where it happens; the next start tries again, as no marker was
    // written.
    try
    {
        // Going from build 41 to 42 finds no marker for 42, removes the install folder with the
        // marker for 41 and writes the new one. Going back to 41 would therefore wipe the bundles
        // again.
        const std::string marker = MarkerPath(LocalInstallPath, build);
        if (IsFile(marker))
            return;
        if (IsFolder(LocalAssetBundleDir))
            fs::remove_all(LocalAssetBundleDir);
        if (IsFolder(LocalInstallDir))
            fs::remove_all(LocalInstallDir);
        fs::create_directories(LocalInstallDir);
        // Written after the deletions, because its existence tells later starts that they are
        // complete. The flag follows, so it stays untouched when the write throws.
        detail::WriteFileReplacing(marker, LocalNow());
        bIsFirstLaunch = true;
        engine::Debug::Log("create install cache");
    }
    catch (const std::exception&)
    {
    }
}

void UnityIOExtensionCache::WriteAssetVersion(int32_t version)
{
    // The path below is empty until the class is initialised, and this may be its first use.
    EnsureClassInit();
    detail::WriteFileReplacing(LocalPatchVersionPath, std::to_string(version));
}

std::string UnityIOExtensionCache::GetAssetPackName(std::string_view assetBundleName)
{
    const State& s = S();
    // Order decides, not length: if pack a lists "ui/" and a later pack b lists "ui/map/", the
    // name "ui/map/x" gives a. An empty prefix matches every name.
    for (const PackTable* table : {&s.installTimeAssetPacks, &s.fastFollowAssetPacks})
        for (const auto& [pack, prefixes] : *table)
            for (const auto& prefix : prefixes)
                if (assetBundleName.starts_with(prefix))
                    return pack;
    return std::string(BaseAssetPack);
}

bool UnityIOExtensionCache::isInGoogleAssetPacker(std::string_view assetBundleName)
{
    if (assetBundleName.find('/') == std::string_view::npos)
        return false;
    const State& s = S();
    if (!s.inAppAssetPacks)
        return true;
    // With the list ["ui/"], "ui/x" gives false and "map/x" gives true. An entry that is not a
    // text, number or boolean throws, but only when no earlier prefix matched.
    for (const auto& prefix : *s.inAppAssetPacks)
        if (assetBundleName.starts_with(TextValue(prefix, "\"assetPack\"/\"inApp\"")))
            return false;
    return true;
}

} // namespace tessary
