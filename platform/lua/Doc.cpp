/*
 * Keeps one process-wide list of registration entries behind a mutex, drops repeats as they come
 * in and hands out copies, so no caller holds a reference into it. It also finds a type's script
 * name and joins strings for signature texts.
 */
#include "lua/Doc.h"

#include <mutex>
#include <set>

#include "lua/Detail.h"

namespace lua::doc {

namespace {

struct Book
{
    std::mutex mutex;
    std::vector<Entry> entries;
    std::set<std::tuple<std::string, int, std::string, void*, size_t, std::string, uint32_t>> seen;
};

Book& TheBook()
{
    static Book book;
    return book;
}

} // namespace

void SetRecording(bool on)
{
    g_recording.store(on, std::memory_order_relaxed);
}

void Record(Entry entry)
{
    Book& b = TheBook();
    std::lock_guard lock(b.mutex);
    auto key = std::make_tuple(entry.path, int(entry.kind), entry.name,
        reinterpret_cast<void*>(entry.signature), entry.defaults, entry.detail, entry.nullable);
    // The key was built from copies, so `entry` is still whole when it is moved. A repeat makes
    // insert report false and is dropped.
    if (b.seen.insert(std::move(key)).second)
        b.entries.push_back(std::move(entry));
}

std::vector<Entry> Entries()
{
    Book& b = TheBook();
    std::lock_guard lock(b.mutex);
    return b.entries;
}

std::string ClassName(const std::type_info& type)
{
    const detail::TypeInfo* t = detail::FindType(type);
    return t && !t->name.empty() ? t->name : "userdata";
}

std::string Join(const std::vector<std::string>& parts, const char* separator)
{
    std::string s;
    for (size_t i = 0; i < parts.size(); ++i)
        s += (i ? separator : "") + parts[i];
    return s;
}

} // namespace lua::doc
