/*
 * Finds, loads and tracks asset bundles, and works out which script bundle a path belongs to. A
 * bundle name is resolved to the local folder first and the package folder second, then loaded at
 * once or through a routine. Two static tables back this: one of loaded bundles, refreshed from
 * the engine at limited intervals, and one of pending asynchronous loads, at most one per name. An
 * asynchronous load runs start, waits for the request and then runs finish, while a FinishGuard
 * closes its bookkeeping even if the routine dies midway. The script-bundle rule lower-cases the
 * path and derives a slot from one character behind "modules".
 */
#include "Framework/Extension/UnityIOExtensionBundles.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include <unicode/uchar.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "Config/Const.h"
#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "engine/Log.h"

namespace tessary {

// Filled by ReloadAssetBundles under each bundle's own name. An entry can outlive its bundle, so a
// lookup tests it for life first.
std::unordered_map<std::string, AssetBundlePtr> UnityIOExtensionBundles::assetBundleDic;
std::vector<std::pair<std::string, std::shared_ptr<AssetBundleAsyncItem>>>
    UnityIOExtensionBundles::assetBundleAsyncDic;
// In milliseconds on the nowMillis clock. Zero lets the next refresh through once that clock reads
// more than the interval.
double UnityIOExtensionBundles::lastRefreshCacheTimeStamp = 0;
// In seconds; ReloadAssetBundles converts it. ResetClassState repeats this default and must be
// kept in step with it.
int32_t UnityIOExtensionBundles::ReloadAssetBundlesInterval = 3;
std::function<double()> UnityIOExtensionBundles::nowMillis = [] {
    return CSharpExtention::GetLocalTime();
};

namespace {

using Pending = std::shared_ptr<AssetBundleAsyncItem>;

// Returns a shared pointer, so the caller can go on using the item after its entry leaves the
// table. Null means that no load of that name is pending.
Pending FindPending(const std::string& name)
{
    for (auto& [n, item] : UnityIOExtensionBundles::assetBundleAsyncDic)
        if (n == name)
            return item;
    return nullptr;
}

// Removes the entry under `name` only when it is `item` (a cancelled load's routine must
// not drop a newer load of the same name).
void RemovePending(const std::string& name, const AssetBundleAsyncItem* item)
{
    auto& table = UnityIOExtensionBundles::assetBundleAsyncDic;
    auto it = std::find_if(table.begin(), table.end(), [&](const auto& e) {
        return e.first == name && e.second.get() == item;
    });
    if (it != table.end())
        table.erase(it);
}

template <typename F>
void RequireCallback(const F& callback, const char* who)
{
    if (!callback)
        throw std::invalid_argument(std::string(who) + ": the callback is required");
}

} // namespace

// Ends a load's bookkeeping however its routine ends: finished normally, failed, or
// destroyed with its component. Waiting second loads see the item finished, and the
// pending entry goes when it is still this item's.
struct AssetBundleAsyncItem::FinishGuard
{
    // Shared ownership keeps the item valid until the destructor has finished with it.
    std::shared_ptr<AssetBundleAsyncItem> item;
    // True for LoadNamed, which puts the item in the table; false for a direct Load, which does
    // not.
    bool ownsEntry;
    ~FinishGuard()
    {
        item->finished = true;
        if (ownsEntry)
            RemovePending(item->assetBundleName, item.get());
    }
};

// ---- AssetBundleAsyncItem

AssetBundleAsyncItem::AssetBundleAsyncItem(std::string name, AssetBundleCallback cb)
    : assetBundleName(std::move(name)), callback(std::move(cb))
{
    // Tests the member, because the parameter has been moved from by now.
    RequireCallback(callback, "AssetBundleAsyncItem");
}

// Returns false when the path or the request raised an exception. The request then stays null, and
// callers must skip the wait but still run finish.
bool AssetBundleAsyncItem::start()
{
    // A load that cannot start still ends in the callback (with null), never in silence.
    try
    {
        std::string path = UnityIOExtensionBundles::ResolveBundlePath(assetBundleName);
        assetBundleCreateRequest =
            engine::AssetBundle::LoadFromFileAsync(path, 0, Const::BundleHeadByteCount);
    }
    catch (const std::exception& e)
    {
        engine::Debug::LogError("LoadAssetBundleAsync '" + assetBundleName + "': " + e.what());
        return false;
    }
    // A cancelled load's bundle goes as soon as it arrives, so that its name is free for a
    // new load at once, and also when the routine waiting for it has died.
    assetBundleCreateRequest->completed.Add([flag = cancelFlag](engine::AsyncOperation& op) {
        // The handler captures the flag rather than the item. Holding the item would form a cycle:
        // item, request, handler, item.
        if (!*flag)
            return;
        auto bundle = static_cast<engine::AssetBundleCreateRequest&>(op).assetBundle();
        // Cancel or finish may have unloaded the bundle already, hence the test.
        if (engine::Alive(bundle))
            bundle->Unload(true);
    });
    return true;
}

// Runs exactly the same for a load that never started, whose request is null. A cancelled load
// unloads whatever arrived and reports null; otherwise a null arrival falls back to the table of
// loaded bundles.
void AssetBundleAsyncItem::finish()
{
    AssetBundlePtr result;
    AssetBundlePtr arrived = assetBundleCreateRequest ? assetBundleCreateRequest->assetBundle()
                                                      : nullptr;
    if (isCancel)
    {
        if (engine::Alive(arrived))
            arrived->Unload(true);
    }
    else
    {
        result = arrived ? arrived
                         : UnityIOExtensionBundles::TryGetAssetBundleFromCache(assetBundleName);
    }
    // Set before the callback, so code called from it already sees this load as done. The pending
    // entry stays until the guard is destroyed, after the callback returns.
    finished = true;
    callback(result);
}

// Takes the item by value: the copy in the routine's frame keeps it alive while the routine is
// suspended.
engine::Routine AssetBundleAsyncItem::LoadSteps(std::shared_ptr<AssetBundleAsyncItem> self)
{
    FinishGuard guard{self, false};
    if (self->start())
        co_await self->assetBundleCreateRequest;
    self->finish();
}

engine::Routine AssetBundleAsyncItem::Load()
{
    // The item must already be owned by a shared_ptr, as shared_from_this demands.
    return LoadSteps(shared_from_this());
}

// Two flags serve two readers: finish looks at isCancel, the completion handler at cancelFlag. A
// bundle that has already arrived is unloaded here, because its handler ran while the flag was
// still false. The callback is not called from here; the routine still does so, with null, if it
// gets to finish.
void AssetBundleAsyncItem::Cancel()
{
    isCancel = true;
    *cancelFlag = true;
    if (assetBundleCreateRequest)
        if (auto bundle = assetBundleCreateRequest->assetBundle(); engine::Alive(bundle))
            bundle->Unload(true);
}

// ---- Paths and synchronous loads

std::string UnityIOExtensionBundles::GetAssetLocationPath(const std::string& name)
{
    return name;
}

std::string UnityIOExtensionBundles::ResolveBundlePath(const std::string& name)
{
    // Must come before the two folder paths are read.
    UnityIOExtensionCache::EnsureClassInit();
    std::string local = UnityIOExtensionCache::LocalAssetBundleDir + "/" + name;
    std::error_code ec;
    // The error_code form does not throw, so an unreadable local path simply leads to the package
    // folder. That second path is returned without a check, and a missing file shows up only when
    // the load is tried.
    if (std::filesystem::is_regular_file(local, ec))
        return local;
    return UnityIOExtensionCache::PackageAssetBundleDir + "/" + name;
}

AssetBundlePtr UnityIOExtensionBundles::LoadAssetBundle(const std::string& name)
{
    auto bundle =
        engine::AssetBundle::LoadFromFile(ResolveBundlePath(name), 0, Const::BundleHeadByteCount);
    if (bundle)
        return bundle;
    // A null load may still be answered by a bundle of that name which the engine already holds.
    return TryGetAssetBundleFromCache(name);
}

// ---- The loaded-bundle table

AssetBundlePtr UnityIOExtensionBundles::TryGetAssetBundleFromCache(const std::string& name)
{
    return GetAssetBundleFromCache(name, true);
}

AssetBundlePtr UnityIOExtensionBundles::GetAssetBundleFromCache(const std::string& bundleName,
                                                                bool autoReload)
{
    // A dead entry is dropped and the search goes on as if the name had not been found, so a
    // reloaded bundle can take its place.
    if (auto it = assetBundleDic.find(bundleName); it != assetBundleDic.end())
    {
        if (engine::Alive(it->second))
            return it->second;
        assetBundleDic.erase(it);
    }
    if (!autoReload)
        return nullptr;
    // This may do nothing if the last refresh was too recent, so null means "not known yet" rather
    // than "not loaded".
    ReloadAssetBundles();
    auto it = assetBundleDic.find(bundleName);
    return it == assetBundleDic.end() ? nullptr : it->second;
}

void UnityIOExtensionBundles::ReloadAssetBundles()
{
    double now = nowMillis();
    // The product in 64 bits: a large interval must not wrap into a negative one.
    int64_t intervalMs = int64_t(ReloadAssetBundlesInterval) * 1000;
    // With an interval of 3 and a last refresh at 10000, a call at 13000 returns and one at 13001
    // refreshes. Written as a negated comparison, it also returns when the clock yields NaN.
    if (!(now - lastRefreshCacheTimeStamp > double(intervalMs)))
        return;
    lastRefreshCacheTimeStamp = now;
    // Adds and overwrites entries but removes none; dead ones go when GetAssetBundleFromCache
    // meets them.
    for (auto& bundle : engine::AssetBundle::GetAllLoadedAssetBundles())
        assetBundleDic[bundle->name()] = bundle;
}

void UnityIOExtensionBundles::Clear()
{
    lastRefreshCacheTimeStamp = 0;
    assetBundleDic.clear();
    // The table is emptied before anything is cancelled, so code reached from Cancel cannot
    // disturb this loop. The clear that follows gives the moved-from vector a definite state.
    // Guards of these loads later find no entry and remove nothing.
    auto pending = std::move(assetBundleAsyncDic);
    assetBundleAsyncDic.clear();
    for (auto& [name, item] : pending)
        item->Cancel();
}

// Clear leaves the interval and the clock alone, so both go back to their initial values here.
void UnityIOExtensionBundles::ResetClassState()
{
    Clear();
    ReloadAssetBundlesInterval = 3;
    nowMillis = [] { return CSharpExtention::GetLocalTime(); };
}

// ---- Asynchronous loads

engine::Routine AssetBundleAsyncItem::LoadNamed(std::string name, AssetBundleCallback callback)
{
    // (Declared outside the if: GCC 12 mishandles condition variables across co_await.)
    Pending first = FindPending(name);
    if (first)
    {
        // One pending load per name: this one reports failure once the first is done.
        while (!first->isFinished())
            co_await engine::NextFrame{};
        callback(nullptr);
        co_return;
    }
    // The name is copied, not moved, because the table entry below needs it too.
    auto item = std::make_shared<AssetBundleAsyncItem>(name, std::move(callback));
    // Registered before the load starts, so that a second request for the name finds it and
    // CancelAssetBundleLoadAsync can reach it.
    UnityIOExtensionBundles::assetBundleAsyncDic.emplace_back(name, item);
    // The item's Load steps, inline (routines do not await other routines); the guard is
    // the last step.
    FinishGuard guard{item, true};
    if (item->start())
        co_await item->assetBundleCreateRequest;
    item->finish();
}

engine::Routine UnityIOExtensionBundles::LoadAssetBundleAsync(std::string name,
                                                              AssetBundleCallback callback)
{
    // This function is not itself a routine, so a missing callback throws straight to the caller.
    RequireCallback(callback, "LoadAssetBundleAsync");
    return AssetBundleAsyncItem::LoadNamed(std::move(name), std::move(callback));
}

void UnityIOExtensionBundles::CancelAssetBundleLoadAsync(const std::string& name)
{
    if (Pending item = FindPending(name))
    {
        item->Cancel();
        // The entry goes now rather than when the routine ends, which lets a new load of the name
        // begin at once. The old routine's guard compares items and so leaves the newer entry in
        // place.
        RemovePending(name, item.get());
    }
}

namespace {

// Bundle, path and callback are taken by value because they must survive in the routine's frame
// across the wait.
engine::Routine LoadAssetSteps(AssetBundlePtr bundle, std::string path, engine::AssetType type,
                               std::function<void(std::shared_ptr<engine::Object>)> callback)
{
    auto request = bundle->LoadAssetAsync(std::move(path), type);
    co_await request;
    callback(request->asset());
}

engine::Routine LoadSceneObjectSteps(
    AssetBundlePtr bundle, std::string path,
    std::function<void(std::shared_ptr<engine::SceneObjectTemplate>)> callback)
{
    auto request = bundle->LoadAssetAsync(std::move(path), engine::AssetType::SceneObject);
    co_await request;
    // An asset of any other type becomes null here, so the callback must be ready for null.
    callback(std::dynamic_pointer_cast<engine::SceneObjectTemplate>(request->asset()));
    // The routine ends one frame after the callback, not together with it.
    co_await engine::NextFrame{};
}

void RequireBundle(const AssetBundlePtr& bundle)
{
    if (!bundle)
        throw std::invalid_argument("LoadAssetAsync: the bundle is null");
}

} // namespace

engine::Routine UnityIOExtensionBundles::LoadAssetAsync(
    AssetBundlePtr bundle, std::string path, engine::AssetType type,
    std::function<void(std::shared_ptr<engine::Object>)> callback)
{
    RequireBundle(bundle);
    RequireCallback(callback, "LoadAssetAsync");
    return LoadAssetSteps(std::move(bundle), std::move(path), type, std::move(callback));
}

engine::Routine UnityIOExtensionBundles::LoadAssetAsync(
    AssetBundlePtr bundle, std::string path,
    std::function<void(std::shared_ptr<engine::SceneObjectTemplate>)> callback)
{
    RequireBundle(bundle);
    RequireCallback(callback, "LoadAssetAsync");
    return LoadSceneObjectSteps(std::move(bundle), std::move(path), std::move(callback));
}

// ---- Script bundle names

namespace {

bool IsAscii(std::string_view s)
{
    // The cast matters where char is signed: bytes from 0x80 up would be negative and pass the
    // test. Empty text counts as ASCII.
    return std::all_of(s.begin(), s.end(), [](char c) { return (unsigned char)c < 0x80; });
}

} // namespace

std::u16string LowerCaseUtf16(std::string_view utf8)
{
    std::u16string out;
    if (IsAscii(utf8))
    {
        out.resize(utf8.size());
        for (size_t i = 0; i < utf8.size(); ++i)
        {
            char c = utf8[i];
            out[i] = char16_t(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        }
        return out;
    }
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    // First of two passes: with no buffer, ICU only measures the length and reports a buffer
    // overflow, which is the expected outcome here. Malformed UTF-8 becomes U+FFFD instead of
    // failing.
    u_strFromUTF8WithSub(nullptr, 0, &length, utf8.data(), int32_t(utf8.size()), 0xFFFD,
                         nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw std::runtime_error("LowerCaseUtf16: cannot convert the path");
    std::u16string units(size_t(length), u'\0');
    // ICU functions return at once when handed a failed status, so the overflow from measuring
    // must be cleared before the second pass.
    status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(units.data(), length, nullptr, utf8.data(), int32_t(utf8.size()),
                         0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("LowerCaseUtf16: cannot convert the path");
    out.reserve(units.size());
    for (int32_t i = 0; i < length;)
    {
        UChar32 c;
        // Advances i by one unit, or by two for a surrogate pair.
        U16_NEXT(units.data(), i, length, c);
        // Maps one code point to one, without regard to locale or neighbouring letters.
        UChar32 lower = u_tolower(c);
        if (U16_LENGTH(lower) != U16_LENGTH(c))
            lower = c; // keep the length in code units
        if (U16_LENGTH(lower) == 1)
            out.push_back(char16_t(lower));
        else
        {
            out.push_back(char16_t(U16_LEAD(lower)));
            out.push_back(char16_t(U16_TRAIL(lower)));
        }
    }
    return out;
}

std::string LowerCasePath(std::string_view utf8)
{
    if (IsAscii(utf8))
    {
        std::string out(utf8);
        for (char& c : out)
            if (c >= 'A' && c <= 'Z')
                c = char(c - 'A' + 'a');
        return out;
    }
    // The byte length can change on this route: the Kelvin sign takes three bytes in UTF-8 and its
    // lower case "k" takes one. The result is therefore measured again before it is written.
    std::u16string lower = LowerCaseUtf16(utf8);
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = 0;
    u_strToUTF8WithSub(nullptr, 0, &length, lower.data(), int32_t(lower.size()), 0xFFFD,
                       nullptr, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        throw std::runtime_error("LowerCasePath: cannot convert the path");
    std::string out(size_t(length), '\0');
    status = U_ZERO_ERROR;
    u_strToUTF8WithSub(out.data(), length, nullptr, lower.data(), int32_t(lower.size()), 0xFFFD,
                       nullptr, &status);
    if (U_FAILURE(status))
        throw std::runtime_error("LowerCasePath: cannot convert the path");
    return out;
}

namespace {

[[noreturn]] void NoDigitBehindModules(std::string_view path)
{
    throw std::out_of_range("GetLuaBundleName: no character 8 places after \"modules\" in '" +
                            std::string(path) + "'");
}

// The rule over an ASCII path already lower-cased.
int SlotOfLowerAscii(std::string_view lower, std::string_view path)
{
    // Only the first occurrence counts, and a path that begins with "modules" goes to the core
    // bundle just like one without it.
    size_t at = lower.find("modules");
    if (at == std::string_view::npos || at == 0)
        return UnityIOExtensionBundles::kLuaCoreBundle;
    size_t pick = at + 8; // past "modules" and the separator behind it
    if (pick >= lower.size())
        NoDigitBehindModules(path);
    // The character's code is used, not its value as a digit. In "lua/modules/bag.lua" the word
    // starts at 4, so the pick is 'b' at 12, and 98 % 10 gives slot 8. "lua/modules/" has nothing
    // at 12 and throws.
    return (unsigned char)(lower[pick]) % 10;
}

// ASCII lower-casing of `path` into `out`; false (out unspecified) when a byte is not ASCII.
// Eight bytes at a time: a byte in 'A'..'Z' gains 0x20.
bool LowerAsciiInto(std::string_view path, std::string& out)
{
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    out.resize(path.size());
    const char* in = path.data();
    char* to = out.data();
    uint64_t seen = 0;
    size_t i = 0;
    for (; i + 8 <= path.size(); i += 8)
    {
        uint64_t w;
        // memcpy avoids any alignment demand. Byte order does not matter, since each byte is
        // handled on its own.
        std::memcpy(&w, in + i, 8);
        seen |= w;
        // With the high bits cleared, the additions below cannot carry into the next byte: the
        // largest sum is 0x7F + 0x3F = 0xBE.
        const uint64_t low7 = w & ~kHigh;
        const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes; // high bit: byte >= 'A'
        const uint64_t pastZ = low7 + (0x80 - 'Z' - 1) * kOnes; // high bit: byte > 'Z'
        // A byte keeps its high bit here only if it is ASCII, at least 'A' and not past 'Z'.
        // Shifted by two, 0x80 becomes 0x20, which turns 0x41 'A' into 0x61 'a'.
        w |= (atLeastA & ~pastZ & ~w & kHigh) >> 2;
        std::memcpy(to + i, &w, 8);
    }
    // The last bytes, seven at most, go one at a time.
    for (; i < path.size(); ++i)
    {
        unsigned char c = (unsigned char)in[i];
        seen |= c;
        to[i] = char(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
    // All bytes were OR-ed together, so a single test tells whether one of them was outside ASCII.
    return (seen & kHigh) == 0;
}

} // namespace

int UnityIOExtensionBundles::LuaBundleSlot(std::string_view path)
{
    if (std::string lower; LowerAsciiInto(path, lower)) // the common case: no UTF-16 round trip
        return SlotOfLowerAscii(lower, path);
    static constexpr std::u16string_view kModules = u"modules";
    // For other paths the pick is a UTF-16 unit, not a byte, and that decides the slot: an "é"
    // behind "modules/" is 233 and gives 3, whereas its first UTF-8 byte, 195, would give 5.
    std::u16string lower = LowerCaseUtf16(path);
    size_t at = lower.find(kModules);
    if (at == std::u16string::npos || at == 0)
        return kLuaCoreBundle;
    size_t pick = at + 8;
    if (pick >= lower.size())
        NoDigitBehindModules(path);
    return lower[pick] % 10;
}

std::string UnityIOExtensionBundles::LuaBundleName(std::string_view prefix, int slot)
{
    if (slot == kLuaCoreBundle)
        return std::string(prefix) + "_core.data";
    // The slot must be 0 to 9, because it is written as one character: prefix "lua" and slot 8
    // make "lua_8.data".
    return std::string(prefix) + "_" + char('0' + slot) + ".data";
}

std::string UnityIOExtensionBundles::GetLuaBundleName(std::string_view prefix,
                                                      std::string_view path)
{
    return LuaBundleName(prefix, LuaBundleSlot(path));
}

// Gives the same slot as LuaBundleSlot and also hands back the lower-cased path, with a single
// pass for ASCII. If the slot rule throws, `lower` has already been overwritten.
int UnityIOExtensionBundles::LowerCaseLuaPath(std::string_view path, std::string& lower)
{
    if (LowerAsciiInto(path, lower))
        return SlotOfLowerAscii(lower, path);
    int slot = LuaBundleSlot(path);
    // Replaces what the failed ASCII attempt left in the buffer.
    lower = LowerCasePath(path);
    return slot;
}

} // namespace tessary
