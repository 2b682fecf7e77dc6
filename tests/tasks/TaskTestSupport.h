#pragma once
// Shared helpers of the task tests: a temporary folder, small file helpers, archives built
// with libzip, and a bounded wait for work done on other threads.
#include <sys/stat.h>
#include <zip.h>

#include <chrono>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "common/TestSupport.h"

namespace tasktest {

namespace fs = std::filesystem;

using test_support::ReadFile;
using test_support::TempDir;

// Unlike the shared WriteFile, a failed write stops the test at once.
inline void writeFile(const fs::path& path, const std::string& content)
{
    if (!test_support::WriteFile(path, content))
        throw std::runtime_error("cannot write " + path.string());
}

// Every entry under `root` (links not followed): relative path -> "dir", "link:<target>" or
// the file's content.
inline std::map<std::string, std::string> snapshot(const fs::path& root)
{
    std::map<std::string, std::string> out;
    if (!fs::exists(fs::symlink_status(root)))
        return out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it)
    {
        std::string rel = fs::relative(it->path(), root).string();
        fs::file_status status = fs::symlink_status(it->path());
        if (fs::is_symlink(status))
            out[rel] = "link:" + fs::read_symlink(it->path()).string();
        else if (fs::is_directory(status))
            out[rel] = "dir";
        else
            out[rel] = ReadFile(it->path());
    }
    return out;
}

// Regular files only, as relative path -> content.
inline std::map<std::string, std::string> filesUnder(const fs::path& root)
{
    std::map<std::string, std::string> out;
    for (auto& [rel, content] : snapshot(root))
        if (content != "dir" && content.rfind("link:", 0) != 0)
            out[rel] = content;
    return out;
}

// Builds an archive entry by entry; names go in exactly as given.
class ZipBuilder
{
public:
    explicit ZipBuilder(const std::string& path) : m_path(path)
    {
        int error = 0;
        m_zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
        if (!m_zip)
            throw std::runtime_error("cannot create archive " + path);
    }
    ~ZipBuilder()
    {
        if (m_zip)
            zip_discard(m_zip);
    }
    ZipBuilder(const ZipBuilder&) = delete;
    ZipBuilder& operator=(const ZipBuilder&) = delete;

    ZipBuilder& file(const std::string& name, const std::string& content, bool deflate = true)
    {
        m_contents.push_back(content); // libzip reads the buffer at close
        const std::string& kept = m_contents.back();
        zip_source_t* source = zip_source_buffer(m_zip, kept.data(), kept.size(), 0);
        zip_int64_t index = zip_file_add(m_zip, name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0)
        {
            zip_source_free(source);
            throw std::runtime_error(std::string("zip_file_add: ") + zip_strerror(m_zip));
        }
        zip_set_file_compression(m_zip, index, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
        m_last = index;
        return *this;
    }
    ZipBuilder& folder(const std::string& name)
    {
        if (zip_dir_add(m_zip, name.c_str(), ZIP_FL_ENC_UTF_8) < 0)
            throw std::runtime_error(std::string("zip_dir_add: ") + zip_strerror(m_zip));
        return *this;
    }
    // A link entry the way unix archivers write one: the target as content, S_IFLNK mode.
    ZipBuilder& symlink(const std::string& name, const std::string& target)
    {
        file(name, target, false);
        zip_file_set_external_attributes(m_zip, static_cast<zip_uint64_t>(m_last), 0,
                                         ZIP_OPSYS_UNIX, (S_IFLNK | 0777u) << 16);
        return *this;
    }
    void close()
    {
        if (zip_close(m_zip) != 0)
            throw std::runtime_error(std::string("zip_close: ") + zip_strerror(m_zip));
        m_zip = nullptr;
    }

private:
    std::string m_path;
    zip_t* m_zip = nullptr;
    std::deque<std::string> m_contents;
    zip_int64_t m_last = -1;
};

// Polls until `done` holds; false after `limit`.
inline bool waitUntil(const std::function<bool()>& done,
                      std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    return test_support::WaitUntil(done, limit);
}

// Text that varies enough to make deflate work, reproducible from `seed`.
inline std::string sampleText(size_t size, unsigned seed)
{
    std::string out;
    out.reserve(size);
    unsigned state = seed * 2654435761u + 1;
    while (out.size() < size)
    {
        state = state * 1103515245u + 12345u;
        unsigned word = (state >> 16) % 50;
        out += "word" + std::to_string(word) + ((state >> 8) % 7 == 0 ? "\n" : " ");
    }
    out.resize(size);
    return out;
}

} // namespace tasktest
