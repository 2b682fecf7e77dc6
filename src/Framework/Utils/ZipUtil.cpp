#include "Framework/Utils/ZipUtil.h"

// Entries are written strictly inside the target folder. A name is judged first on its own
// (rooted names, drive letters, ".." parts that climb above the top), then against the disk:
// every folder on the way is created one level at a time, and a link met on the way must
// resolve inside the target, or the entry is refused before anything is written through it.
// Files are opened without following a final link, so nothing the archive names can reach
// outside. Link entries themselves are refused: unpacking never creates a link.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zip.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <unordered_map>

#include "Framework/Extension/UnityEngineDebugExtension.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

constexpr size_t kCopyBufferSize = 64 * 1024; // a small buffer costs a third more per file

class UnzipError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

[[noreturn]] void fail(const std::string& what)
{
    throw UnzipError(what);
}

std::string inQuotes(std::string_view text)
{
    return "'" + std::string(text) + "'";
}

std::string errnoText(int err)
{
    return std::generic_category().message(err);
}

// Backslashes count as separators here: some archivers write them, and a name that climbs
// with them is hostile wherever the files end up.
bool nameClimbsOut(std::string_view name)
{
    if (name.empty() || name.front() == '/' || name.front() == '\\')
        return true;
    if (name.size() >= 2 && name[1] == ':' &&
        ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z')))
        return true;
    int depth = 0;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string_view::npos)
            end = name.size();
        std::string_view part = name.substr(start, end - start);
        if (part == "..")
        {
            if (--depth < 0)
                return true;
        }
        else if (!part.empty() && part != ".")
        {
            ++depth;
        }
        start = end + 1;
    }
    return false;
}

// Compares whole components, so "/t/out-old" does not count as inside "/t/out".
bool isWithin(const fs::path& root, const fs::path& p, bool allowRoot)
{
    auto q = p.begin();
    for (auto r = root.begin(); r != root.end(); ++r, ++q)
        if (q == p.end() || *r != *q)
            return false;
    return allowRoot || q != p.end();
}

bool isLinkEntry(zip_t* zip, zip_uint64_t index)
{
    zip_uint8_t opsys = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(zip, index, 0, &opsys, &attributes) != 0)
        return false;
    return opsys == ZIP_OPSYS_UNIX && ((attributes >> 16) & S_IFMT) == S_IFLNK;
}

class EntryReader
{
public:
    EntryReader(zip_t* zip, zip_uint64_t index)
    {
        m_file = zip_fopen_index(zip, index, 0);
        if (!m_file)
            fail(zip_strerror(zip));
    }
    ~EntryReader() { zip_fclose(m_file); }
    EntryReader(const EntryReader&) = delete;
    EntryReader& operator=(const EntryReader&) = delete;

    // Returns 0 at the end of the content; damaged data (bad CRC, broken stream) throws.
    size_t read(char* buffer, size_t size)
    {
        zip_int64_t got = zip_fread(m_file, buffer, size);
        if (got < 0)
            fail(zip_file_strerror(m_file));
        return static_cast<size_t>(got);
    }

private:
    zip_file_t* m_file = nullptr;
};

class OutputFile
{
public:
    explicit OutputFile(const fs::path& path) : m_path(path)
    {
        m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (m_fd < 0)
            fail("cannot create " + inQuotes(path.native()) + ": " + errnoText(errno));
    }
    ~OutputFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    void write(const char* data, size_t size)
    {
        while (size > 0)
        {
            ssize_t done = ::write(m_fd, data, size);
            if (done < 0)
            {
                if (errno == EINTR)
                    continue;
                fail("cannot write " + inQuotes(m_path.native()) + ": " + errnoText(errno));
            }
            data += done;
            size -= static_cast<size_t>(done);
        }
    }

    void close()
    {
        int fd = m_fd;
        m_fd = -1;
        if (::close(fd) != 0)
            fail("cannot write " + inQuotes(m_path.native()) + ": " + errnoText(errno));
    }

private:
    fs::path m_path;
    int m_fd = -1;
};

class Extraction
{
public:
    Extraction(const std::string& zipPath, const std::string& dest)
    {
        if (dest.empty())
            fail("the destination is empty");
        fs::create_directories(dest);
        m_root = fs::canonical(dest);
        std::error_code ec;
        if (fs::is_directory(zipPath, ec))
            fail(inQuotes(zipPath) + " is a folder, not an archive");

        // No consistency check on open: it refuses archives that hold a name twice (well
        // formed: the later entry wins) and costs many seeks. Damaged entries still fail as
        // they are read, on their CRC or their compressed data.
        int code = 0;
        m_zip = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
        if (!m_zip)
        {
            zip_error_t error;
            zip_error_init_with_code(&error, code);
            std::string text = zip_error_strerror(&error);
            zip_error_fini(&error);
            fail(text);
        }
    }
    ~Extraction()
    {
        if (m_zip)
            zip_discard(m_zip); // opened read-only: nothing to write back
    }
    Extraction(const Extraction&) = delete;
    Extraction& operator=(const Extraction&) = delete;

    void run()
    {
        zip_int64_t count = zip_get_num_entries(m_zip, 0);
        for (zip_int64_t i = 0; i < count; ++i)
        {
            auto index = static_cast<zip_uint64_t>(i);
            const char* rawName = zip_get_name(m_zip, index, 0);
            if (!rawName)
                fail(zip_strerror(m_zip));
            std::string_view name = rawName;
            try
            {
                entry(index, name);
            }
            catch (const std::exception& e)
            {
                // Every failure from here on names the entry it stopped at.
                fail("entry " + inQuotes(name) + ": " + e.what());
            }
        }
    }

private:
    void entry(zip_uint64_t index, std::string_view name)
    {
        if (nameClimbsOut(name))
            fail("lies outside the target folder");
        if (isLinkEntry(m_zip, index))
            fail("is a symbolic link");
        if (name.back() == '/')
            return; // folder entries create nothing

        fs::path relative = fs::path(std::string(name)).lexically_normal();
        if (!relative.has_filename() || relative.filename() == "." ||
            relative.filename() == "..")
            fail("names no file");
        fs::path folder = folderFor(relative.parent_path());
        extract(index, folder / relative.filename());
    }


    // The real folder for a relative folder of the archive, created level by level.
    fs::path folderFor(const fs::path& relative)
    {
        auto found = m_folders.find(relative.native());
        if (found != m_folders.end())
            return found->second;

        fs::path current = m_root;
        for (const fs::path& part : relative)
        {
            current /= part;
            fs::file_status status = fs::symlink_status(current);
            if (fs::is_symlink(status))
            {
                std::error_code ec;
                fs::path real = fs::canonical(current, ec);
                if (ec || !isWithin(m_root, real, true))
                    fail("folder " + inQuotes(current.native()) +
                         " is a link that leads outside the target folder");
                current = real;
                status = fs::status(current);
            }
            if (status.type() == fs::file_type::not_found)
                fs::create_directory(current);
            else if (!fs::is_directory(status))
                fail("cannot create folder " + inQuotes(current.native()) +
                     ": a file is in the way");
        }
        m_folders.emplace(relative.native(), current);
        return current;
    }

    void extract(zip_uint64_t index, const fs::path& target)
    {
        fs::file_status status = fs::symlink_status(target);
        if (fs::is_symlink(status))
        {
            std::error_code ec;
            fs::path real = fs::weakly_canonical(target, ec);
            if (ec || !isWithin(m_root, real, false))
                fail("file " + inQuotes(target.native()) +
                     " is a link that leads outside the target folder");
        }
        else if (fs::is_directory(status))
        {
            fail("cannot create " + inQuotes(target.native()) + ": a folder is in the way");
        }
        if (status.type() != fs::file_type::not_found)
            fs::remove(target); // a link goes, never what it points to

        EntryReader reader(m_zip, index);
        OutputFile out(target);
        static thread_local char buffer[kCopyBufferSize];
        while (size_t got = reader.read(buffer, sizeof buffer))
            out.write(buffer, got);
        out.close();
    }

    zip_t* m_zip = nullptr;
    fs::path m_root;
    std::unordered_map<std::string, fs::path> m_folders;
};

void logUnzipError(const std::string& zipPath, const std::string& cause)
{
    UnityEngineDebugExtension::LogErrorFormat("UnZip {0} Error: {1}", zipPath, cause);
}

} // namespace

bool ZipUtil::UnZip(const std::string& zipPath, const std::string& dest)
{
    try
    {
        Extraction extraction(zipPath, dest);
        extraction.run();
        return true;
    }
    catch (const std::exception& e)
    {
        logUnzipError(zipPath, e.what());
    }
    catch (...)
    {
        logUnzipError(zipPath, "unknown error");
    }
    return false;
}

} // namespace tessary
