// The folder listings of ApplicationUtil: a drawn tree and a plain sorted list.
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/ustring.h>
#include <unicode/utf16.h>

#include "Framework/Extension/UnityEngineDebugExtension.h"
#include "Framework/Utils/ApplicationUtil.h"

namespace tessary {

namespace fs = std::filesystem;

namespace {

constexpr const char* kNewLine = "\n";

// Root-locale collation, opened once. Comparing is read-only and safe to share.
const UCollator* RootCollator()
{
    // Opened on the first call. If opening throws, the static stays uninitialised and the next
    // call tries again.
    static std::unique_ptr<UCollator, void (*)(UCollator*)> collator = [] {
        UErrorCode status = U_ZERO_ERROR;
        UCollator* c = ucol_open("", &status);
        if (U_FAILURE(status))
            throw std::runtime_error(std::string("cannot open the root collator: ") +
                u_errorName(status));
        return std::unique_ptr<UCollator, void (*)(UCollator*)>(c, ucol_close);
    }();
    return collator.get();
}

bool CollateLess(const std::string& a, const std::string& b)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollationResult r = ucol_strcollUTF8(RootCollator(), a.data(), int32_t(a.size()), b.data(),
        int32_t(b.size()), &status);
    // If ICU cannot compare the names, byte order decides, so sorting still goes on. Equal names
    // return false in both directions, as std::sort requires.
    if (U_FAILURE(status))
        return a < b;
    return r == UCOL_LESS;
}

std::u16string ToUtf16(const std::string& s)
{
    // One UTF-16 unit per input byte is always enough: "é" takes two bytes and one unit, an emoji
    // four bytes and two units. The real length is cut to size afterwards, and malformed bytes
    // become U+FFFD instead of failing the conversion.
    std::u16string out(s.size(), u'\0');
    int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), int32_t(out.size()), &length,
        s.data(), int32_t(s.size()), 0xFFFD, nullptr, &status);
    out.resize(U_SUCCESS(status) ? size_t(length) : 0);
    return out;
}

// Ordinal comparison of UTF-16 code units after mapping each to upper case.
bool OrdinalIgnoreCaseLess(const std::string& a, const std::string& b)
{
    // A surrogate is half of a character and has no case of its own, so it is compared as it
    // stands. An upper-case form that does not fit in one unit is ignored as well, which keeps the
    // comparison unit by unit.
    auto upper = [](char16_t c) -> char16_t {
        if (U16_IS_SURROGATE(c))
            return c;
        UChar32 u = u_toupper(c);
        return u <= 0xFFFF ? char16_t(u) : c;
    };
    std::u16string ua = ToUtf16(a), ub = ToUtf16(b);
    return std::lexicographical_compare(ua.begin(), ua.end(), ub.begin(), ub.end(),
        [&](char16_t x, char16_t y) { return upper(x) < upper(y); });
}

bool IsHidden(const std::string& name) { return !name.empty() && name[0] == '.'; }

// "/data/logs" gives "logs"; a path that ends with "/" gives an empty name.
std::string NameOf(const std::string& fullPath)
{
    size_t slash = fullPath.find_last_of('/');
    return slash == std::string::npos ? fullPath : fullPath.substr(slash + 1);
}

// The absolute form with "/" separators and "." and ".." resolved; it ends with "/" only when
// the path given does (or it is the root).
std::string FullPath(const std::string& path)
{
    std::string p = path;
    std::replace(p.begin(), p.end(), '\\', '/');
    std::string full = fs::absolute(fs::path(p)).lexically_normal().generic_string();
    // Normalising "/x/a/b/.." yields "/x/a/", with a slash the caller did not write, so it is
    // dropped. The size test keeps the root "/" intact.
    if (!p.ends_with('/') && full.size() > 1 && full.ends_with('/'))
        full.pop_back();
    return full;
}

// Length in bytes of a listed file; a link that leads nowhere usable shows its own length.
uint64_t EntrySize(const std::string& path)
{
    std::error_code ec;
    // This follows links, so a link to a file shows the size of its target. It fails for a broken
    // link or a link to a folder, and lstat then measures the link itself.
    auto size = fs::file_size(path, ec);
    if (!ec)
        return size;
    struct stat st{};
    if (::lstat(path.c_str(), &st) == 0)
        return uint64_t(st.st_size);
    // This leaves the whole recursion: ScanDirectoryAsTree catches it and returns the error text
    // in place of the partial tree.
    throw fs::filesystem_error("cannot read the size", path, ec);
}

// `bytes` / `unit` with one decimal, halves rounded away from zero, computed exactly.
std::string OneDecimal(uint64_t bytes, uint64_t unit)
{
    // Adding half a unit before the division rounds halves up: 1280 bytes in units of 1024 give
    // (12800 + 512) / 1024 = 13, shown as "1.3". The 128-bit type keeps the multiplication by ten
    // from overflowing for large sizes.
    unsigned __int128 tenths = ((unsigned __int128)(bytes) * 10 + unit / 2) / unit;
    auto whole = uint64_t(tenths / 10);
    auto digit = unsigned(tenths % 10);
    return std::to_string(whole) + "." + std::to_string(digit);
}

std::string SizeText(uint64_t bytes)
{
    if (bytes < 1024)
        return std::to_string(bytes) + " B";
    if (bytes < 1048576)
        return OneDecimal(bytes, 1024) + " KB";
    return OneDecimal(bytes, 1048576) + " MB";
}

// Carries the options and the growing text through the recursion; every level appends to the same
// `out`, so lines must be written in display order.
struct TreeWriter
{
    int maxDepth;
    bool showSize;
    bool showHidden;
    std::string out;

    void Line(const std::string& text)
    {
        out += text;
        out += kNewLine;
    }

    // `prefix` is the indentation inherited from the ancestors and `childPrefix` the part this
    // folder adds; together they start each line of the level. Below a folder that is not last,
    // the parts "    " and "│   " give lines such as "    │   └── x". `depth` is 1 for the entries
    // of the scanned folder.
    void List(const std::string& path, const std::string& prefix, const std::string& childPrefix,
        int depth)
    {
        std::vector<std::string> files, folders;
        {
            // An unreadable folder keeps what was read before the error, often nothing.
            std::error_code ec;
            // An empty path stands for the root, so that joining with "/" below gives "/etc" and
            // not "//etc". When opening fails, `ec` is set and the loop does not run.
            fs::directory_iterator it(path.empty() ? "/" : path, ec), end;
            while (!ec && it != end)
            {
                const std::string full = path + "/" + it->path().filename().string();
                // A link to a folder is an entry, never entered: a cycle cannot recurse.
                if (!it->is_symlink(ec) && !ec && it->is_directory(ec) && !ec)
                    folders.push_back(full);
                else if (!ec)
                    files.push_back(full);
                // The error-code form is used because ++ would throw. It also resets `ec`, so an
                // entry whose type could not be read is left out of both lists and the walk
                // continues.
                it.increment(ec);
            }
        }
        std::sort(files.begin(), files.end(), CollateLess);
        std::sort(folders.begin(), folders.end(), CollateLess);

        auto listed = [&](const std::string& full) { return showHidden || !IsHidden(NameOf(full)); };
        // Counts just the entries that will be printed. If hidden ones were included, `n` would
        // never reach the total and no line would get the closing corner.
        const auto total = std::count_if(folders.begin(), folders.end(), listed) +
            std::count_if(files.begin(), files.end(), listed);
        // The counter runs on through both loops. With two folders and one file the total is 3, so
        // the second folder still gets "├── " and the file gets the corner.
        long n = 0;
        for (const auto& folder : folders)
        {
            if (!listed(folder))
                continue;
            ++n;
            const bool last = n == total;
            Line(prefix + childPrefix + (last ? "└── " : "├── ") + NameOf(folder));
            // With maxDepth 2, the folders at depth 1 are entered and those at depth 2 are only
            // listed. A negative limit is below every depth, so nothing is entered.
            if (maxDepth == 0 || depth < maxDepth)
                List(folder, prefix + childPrefix, last ? "    " : "│   ", depth + 1);
        }
        for (const auto& file : files)
        {
            if (!listed(file))
                continue;
            ++n;
            std::string entry = NameOf(file);
            if (showSize)
                entry += "  [" + SizeText(EntrySize(file)) + "]";
            Line(prefix + childPrefix + (n == total ? "└── " : "├── ") + entry);
        }
    }
};

} // namespace

std::string ApplicationUtil::ScanDirectoryAsTree(const std::string& directoryPath, int maxDepth,
    bool showSize, bool showHidden)
{
    if (directoryPath.empty())
        return "Error: Path is empty";
    try
    {
        const std::string full = FullPath(directoryPath);
        if (!fs::is_directory(full))
            return "Error: Directory not exists\n" + full;
        TreeWriter writer{maxDepth, showSize, showHidden, {}};
        writer.Line(NameOf(full));
        writer.Line("└──");
        // Entries are joined to the folder with "/"; a trailing one is not doubled.
        std::string base = full;
        // FullPath keeps a trailing slash the caller wrote. The root is left alone here and turned
        // into the empty path in the call below, the form List expects for it.
        if (base.size() > 1 && base.back() == '/')
            base.pop_back();
        writer.List(base == "/" ? "" : base, "", "    ", 1);
        return writer.out;
    }
    catch (const std::exception& e)
    {
        return std::string("Error: ") + e.what();
    }
}

std::vector<std::string> ApplicationUtil::GetDirectoryContentsSimple(
    const std::string& directoryPath, bool showHidden)
{
    std::vector<std::string> names;
    if (directoryPath.empty())
        return names;
    try
    {
        const fs::path full = fs::absolute(fs::path(directoryPath));
        if (!fs::is_directory(full))
            return names;
        // Folders, then files, each gathered whole before it joins the list.
        for (bool wantFolders : {true, false})
        {
            // An error in the middle of a pass discards that pass's names: if reading the files
            // fails, the result holds the folders alone.
            std::vector<std::string> part;
            for (const auto& entry : fs::directory_iterator(full))
            {
                // This test follows links, so a link to a folder is listed with "@" here, whereas
                // the tree shows it among the files.
                if (entry.is_directory() != wantFolders)
                    continue;
                std::string name = entry.path().filename().string();
                if (!showHidden && IsHidden(name))
                    continue;
                part.push_back(wantFolders ? name + "@" : name);
            }
            names.insert(names.end(), part.begin(), part.end());
        }
        // The test reads the finished names, so a file whose own name ends in "@" sorts among the
        // folders. Names differing only in case compare equal, and std::sort promises no order
        // between them.
        std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
            bool fa = a.ends_with('@'), fb = b.ends_with('@');
            if (fa != fb)
                return fa;
            return OrdinalIgnoreCaseLess(a, b);
        });
    }
    catch (const std::exception& e)
    {
        UnityEngineDebugExtension::LogError(std::string("GetDirectoryContentsSimple 错误: ") +
            e.what());
    }
    return names;
}

} // namespace tessary
