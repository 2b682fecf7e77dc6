/*
 * Builds bundle files from folders on disk and lists the contents of existing ones. PackCommand
 * picks the mode and parses its options; PackFolder and PackScripts then walk the source with
 * ListFiles, feed each accepted file to a bundle builder and hand the filled builders to
 * WriteBundle. List goes the other way, reading one file and parsing the data behind its head. Bad
 * input and failed writes travel as PackError and end in exit code 1, while command-line mistakes
 * travel as std::invalid_argument and end in exit code 2 with the usage text.
 */
#include "Pack.h"

#include "Args.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <system_error>

#include <lua.hpp>

#include "Config/Const.h"
#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "bundle/BundleFormat.h"

namespace fs = std::filesystem;

namespace tessary::pack {

namespace {

constexpr const char* kScriptRoot = "Assets/LuaScripts/";
constexpr const char* kBytecodeRoot = "Assets/LuaJit/";

std::string ReadFile(const fs::path& path)
{
    // A folder opens as a stream and reads as a failure that names nothing.
    std::error_code ec;
    if (fs::is_directory(path, ec))
        throw PackError(path.string() + " is a folder, not a file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw PackError("cannot read " + path.string());
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        throw PackError("cannot read " + path.string());
    return bytes;
}

// Regular files under `root`, as '/'-separated relative paths, sorted so that bundles come
// out byte-identical from run to run.
std::vector<std::string> ListFiles(const fs::path& root)
{
    std::error_code ec;
    if (!fs::is_directory(root, ec))
        throw PackError("not a folder: " + root.string());
    std::vector<std::string> files;
    fs::recursive_directory_iterator it(root, ec), end;
    if (ec)
        throw PackError("cannot list " + root.string() + ": " + ec.message());
    // A folder that cannot be opened ends the walk with an error at the increment that
    // tried to enter it: report it rather than pack what came before as the whole tree.
    fs::path current = root;
    // The last entry visited is either the folder that the failed increment tried to enter or a
    // sibling inside the folder being read, hence the fallback to the parent. The lookup has its
    // own error code because ec still holds the cause that goes into the message.
    auto unreadable = [&] {
        std::error_code dirEc;
        fs::path folder = fs::is_directory(current, dirEc) ? current : current.parent_path();
        return PackError("cannot read the folder " + folder.string() + ": " + ec.message());
    };
    for (; it != end; it.increment(ec))
    {
        if (ec)
            throw unreadable();
        current = it->path();
        std::string leaf = it->path().filename().string();
        // Skipping the entry alone is not enough for a dot folder: its children would still be
        // visited, and a leaf such as "config" inside ".git" has no dot of its own. Disabling the
        // pending recursion prunes the whole subtree.
        if (!leaf.empty() && leaf[0] == '.')
        {
            if (it->is_directory(ec))
                it.disable_recursion_pending();
            continue;
        }
        // A symlink to a file counts as a regular file here, but with its default options the
        // iterator doesn't descend into symlinked folders.
        if (it->is_regular_file(ec))
            files.push_back(it->path().lexically_relative(root).generic_string());
    }
    // A failed increment turns the iterator into the end iterator, so the loop stops as if the
    // walk were finished. Only this check tells the two apart.
    if (ec)
        throw unreadable();
    std::sort(files.begin(), files.end());
    return files;
}

// The size comparison must come first: with a tail longer than s the unsigned subtraction would
// wrap and substr would throw.
bool EndsWith(std::string_view s, std::string_view tail)
{
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// A bundle name is a relative path below the bundle folder; anything that could land the
// file elsewhere is refused.
void CheckBundleName(const std::string& name)
{
    bool ok = !name.empty() && name.front() != '/' && name.find('\\') == std::string::npos &&
              name.find('\0') == std::string::npos;
    // The bound is <= so that a trailing slash is caught: for "ui/" the second pass starts at 3,
    // the size of the name, and finds an empty part. The same test refuses "a//b".
    for (size_t start = 0; ok && start <= name.size();)
    {
        size_t end = name.find('/', start);
        if (end == std::string::npos)
            end = name.size();
        std::string_view part(name.data() + start, end - start);
        ok = !part.empty() && part != "." && part != "..";
        start = end + 1;
    }
    if (!ok)
        throw PackError("bad bundle name '" + name + "': use a relative path such as ui/main.data");
}

// Head plus bundle data, written beside the target and renamed over it.
WrittenBundle WriteBundle(const engine::BundleBuilder& builder, const std::string& name,
                          const fs::path& outputDir)
{
    std::string error;
    auto data = builder.Build(error);
    if (!data)
        throw PackError(error);
    fs::path target = outputDir / fs::path(name);
    std::error_code ec;
    fs::create_directories(target.parent_path(), ec);
    if (ec)
        throw PackError("cannot create " + target.parent_path().string() + ": " + ec.message());
    // The temporary file sits in the target's own folder, so the rename stays within one file
    // system and a reader sees either the old bundle or the complete new one.
    fs::path temp = target;
    temp += ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(engine::bundleformat::kFileHead, Const::BundleHeadByteCount);
        out.write(data->data(), std::streamsize(data->size()));
        // Closing flushes what is still buffered, so a full disk may show up only now. The stream
        // is therefore tested after the close and before the rename.
        out.close();
        if (!out)
        {
            fs::remove(temp, ec);
            throw PackError("cannot write " + temp.string());
        }
    }
    fs::rename(temp, target, ec);
    if (ec)
    {
        fs::remove(temp, ec);
        throw PackError("cannot write " + target.string() + ": " + ec.message());
    }
    return {target, name, builder.count(), size_t(Const::BundleHeadByteCount) + data->size()};
}

// Puts the source file in front of the builder's message, since the builder isn't told which file
// the bytes came from.
void Add(engine::BundleBuilder& builder, std::string name, engine::AssetKind kind,
         std::string bytes, const std::string& from)
{
    std::string error;
    if (!builder.Add(std::move(name), kind, std::move(bytes), error))
        throw PackError(from + ": " + error);
}

// The lua_dump callback. It may be called several times for one chunk, so it appends to the string
// that CompileLua passes as ud; returning 0 tells Lua to go on.
int Writer(lua_State*, const void* p, size_t size, void* ud)
{
    static_cast<std::string*>(ud)->append(static_cast<const char*>(p), size);
    return 0;
}

} // namespace

// The suffix test ignores case but the rest of the path keeps its own: "UI/Main.LUA" becomes
// "@UI/Main". The leading "@" is Lua's mark for a chunk that is named after a file.
std::string ScriptChunkName(const std::string& rel)
{
    std::string name = rel;
    if (EndsWith(LowerCasePath(name), ".lua"))
        name.resize(name.size() - 4);
    return "@" + name;
}

// Each call uses a fresh state, which the unique_ptr closes on the throwing paths too. The script
// is only loaded, never run, so it needs none of its globals or modules here. Lua's error text
// belongs to the state; PackError copies it before the state is closed.
std::string CompileLua(const std::string& source, const std::string& chunkName)
{
    std::unique_ptr<lua_State, void (*)(lua_State*)> L(luaL_newstate(), lua_close);
    if (!L)
        throw PackError("cannot create a Lua state");
    if (luaL_loadbuffer(L.get(), source.data(), source.size(), chunkName.c_str()) != 0)
        throw PackError(lua_tostring(L.get(), -1));
    std::string bytecode;
    if (lua_dump(L.get(), Writer, &bytecode) != 0)
        throw PackError("cannot dump the bytecode of " + chunkName);
    return bytecode;
}

WrittenBundle PackFolder(const fs::path& source, const std::string& bundleName,
                         const fs::path& outputDir)
{
    // Checked before any file is read, because WriteBundle joins the name to the output folder as
    // it stands.
    CheckBundleName(bundleName);
    engine::BundleBuilder builder(bundleName);
    for (const std::string& rel : ListFiles(source))
    {
        std::string bytes = ReadFile(source / rel);
        // The lowered name serves as the asset name and for the suffix tests, so "Logo.PNG" is a
        // texture too. The original rel is still needed to open the file and to name it in errors.
        std::string name = LowerCasePath(rel);
        std::string error;
        engine::AssetKind kind = engine::AssetKind::Text;
        if (EndsWith(name, ".png"))
        {
            if (!engine::ReadPngInfo(bytes, error))
                throw PackError(rel + ": " + error);
            kind = engine::AssetKind::Texture;
        }
        else if (EndsWith(name, ".template.json"))
        {
            if (!engine::ParseSceneObjectTemplate(bytes, error))
                throw PackError(rel + ": " + error);
            kind = engine::AssetKind::SceneObject;
        }
        // Both name and bytes are moved from here, so every check that reads them has to come
        // earlier.
        Add(builder, std::move(name), kind, std::move(bytes), rel);
    }
    return WriteBundle(builder, bundleName, outputDir);
}

std::vector<WrittenBundle> PackScripts(const fs::path& source, const fs::path& outputDir,
                                       const ScriptOptions& options)
{
    // The builders of one word size, keyed by bundle name. The map's ordering also fixes the order
    // in which the bundles are written and reported.
    struct Set
    {
        std::string prefix;
        std::map<std::string, engine::BundleBuilder> bundles;
    };
    std::vector<Set> sets;
    if (options.bits64)
        sets.push_back({std::string(Const::LuaJit64BundlePrefix), {}});
    if (options.bits32)
        sets.push_back({std::string(Const::LuaJit32BundlePrefix), {}});
    if (sets.empty())
        throw PackError("no word size chosen");
    for (auto& set : sets)
    {
        // One core bundle plus the digits 0 to 9 gives the eleven names. They are created before
        // any script is seen, so a bundle that receives no script still has a builder to write.
        std::vector<std::string> names{set.prefix + "_core.data"};
        for (int d = 0; d < 10; ++d)
            names.push_back(set.prefix + "_" + std::to_string(d) + ".data");
        for (auto& n : names)
            set.bundles.emplace(n, engine::BundleBuilder(n));
    }

    size_t scripts = 0;
    for (const std::string& rel : ListFiles(source))
    {
        if (!EndsWith(LowerCasePath(rel), ".lua"))
            continue;
        // Counts scripts, not files: other files are passed over silently, but a folder without a
        // single script is refused below.
        ++scripts;
        std::string text = ReadFile(source / rel);
        for (auto& set : sets)
        {
            bool is64 = set.prefix == Const::LuaJit64BundlePrefix;
            // The ".lua" stays in the asset path: "UI/Main.lua" becomes
            // "Assets/LuaJit/64/UI/Main.lua.bytes" in the 64-bit set and
            // "Assets/LuaScripts/UI/Main.lua.bytes" in the other.
            std::string path = is64 ? std::string(kBytecodeRoot) + "64/" + rel + ".bytes"
                                    : std::string(kScriptRoot) + rel + ".bytes";
            std::string bytes;
            if (is64)
            {
                try
                {
                    bytes = CompileLua(text, ScriptChunkName(rel));
                }
                catch (const PackError& e)
                {
                    // CompileLua doesn't know the file, so its error is rethrown with the relative
                    // path in front. The first script that fails stops the pack before anything is
                    // written.
                    throw PackError(rel + ": " + e.what());
                }
            }
            else
                bytes = text;
            std::string bundle;
            try
            {
                // The bundle is chosen from the path in its original case; only the asset name is
                // lowered, further down.
                bundle = UnityIOExtensionBundles::GetLuaBundleName(set.prefix, path);
            }
            catch (const std::out_of_range& e)
            {
                throw PackError(rel + ": " + e.what());
            }
            // The lookup uses at() and not operator[], so a name outside the prepared eleven
            // throws instead of quietly adding another bundle.
            Add(set.bundles.at(bundle), LowerCasePath(path), engine::AssetKind::Text,
                std::move(bytes), rel);
        }
    }
    if (scripts == 0)
        throw PackError("no .lua files under " + source.string());

    // Writing starts only after all scripts are in their builders. Bundles are then replaced one
    // at a time, so a write that fails part-way leaves the earlier ones already renewed.
    std::vector<WrittenBundle> written;
    for (auto& set : sets)
        for (auto& [name, builder] : set.bundles)
            written.push_back(WriteBundle(builder, name, outputDir));
    return written;
}

void PrintPackUsage(std::ostream& out)
{
    out << "usage: tessary pack MODE ...  (options as --opt VALUE or --opt=VALUE)\n"
           "\n"
           "tessary pack bundle DIR --name NAME -o OUT\n"
           "    Packs every file under DIR into the bundle NAME, written to OUT/NAME.\n"
           "    Assets are named by their lower-cased path below DIR; *.png files are\n"
           "    textures, *.template.json files scene-object templates, the rest text.\n"
           "tessary pack scripts DIR -o OUT [--bits 32|64|both]\n"
           "    Packs the Lua scripts under DIR (the Assets/LuaScripts folder) into the\n"
           "    eleven script bundles per word size: lj64_* hold LuaJIT bytecode under\n"
           "    assets/luajit/64/<path>.bytes, lj32_* the script text under\n"
           "    assets/luascripts/<path>.bytes. Default: both word sizes.\n"
           "tessary pack list FILE [--offset N]\n"
           "    Prints the bundle's name and its assets (kind, size, name). The bundle\n"
           "    data starts N bytes into the file (default 4, behind the head).\n";
}

namespace {

using cli::Args;

// Every pack option takes a value; "-o" is "--out".
Args ParseArgs(const std::vector<std::string>& args, size_t from,
               const std::vector<std::string>& known)
{
    // The specs keep bare pointers into the strings of known, which must stay alive until
    // cli::ParseArgs returns.
    std::vector<cli::OptionSpec> specs;
    for (const auto& k : known)
        specs.push_back({k.c_str(), true, k == "out" ? 'o' : char(0)});
    return cli::ParseArgs(std::vector<std::string>(args.begin() + long(from), args.end()), specs);
}

// An empty value counts as missing, so "--name=" is refused just like leaving the option out.
std::string Need(const Args& a, const std::string& key)
{
    auto v = a.value(key);
    if (!v || v->empty())
        throw std::invalid_argument("--" + key + " is required");
    return *v;
}

void Report(std::ostream& out, const WrittenBundle& b)
{
    out << "wrote " << b.path.string() << " (" << b.assets << " assets, " << b.bytes
        << " bytes)\n";
}

int List(const Args& a, std::ostream& out, std::ostream& err)
{
    if (a.positional.size() != 1)
        throw std::invalid_argument("list takes one FILE");
    uint64_t offset = Const::BundleHeadByteCount;
    if (auto v = a.value("offset"))
    {
        // The whole text must be consumed: "12x" stops at the x and is refused, as are an empty
        // value, "-1" and a number too large for 64 bits. Without the option, offset keeps the
        // head's size.
        auto [p, ec] = std::from_chars(v->data(), v->data() + v->size(), offset);
        if (ec != std::errc() || p != v->data() + v->size())
            throw std::invalid_argument("--offset needs a number");
    }
    std::string bytes = ReadFile(a.positional[0]);
    // remove_prefix past the end would be undefined, so this check has to precede it. An offset
    // equal to the file size passes and gives the parser an empty view.
    if (offset > bytes.size())
        throw PackError("offset lies beyond the end of " + a.positional[0]);
    std::string_view data(bytes);
    data.remove_prefix(size_t(offset));
    std::string error;
    auto index = engine::ParseBundleData(data, error);
    if (!index)
        throw PackError(a.positional[0] + ": " + error);
    // std::hex sticks to the stream, so std::dec must follow the checksum or the asset sizes below
    // would print in hexadecimal.
    out << "bundle " << index->name << " (" << index->entries.size() << " assets, "
        << index->dataSize << " bytes, crc " << std::hex << index->checksum << std::dec
        << ")\n";
    for (const auto& e : index->entries)
        out << "  " << engine::AssetKindName(e.kind) << "\t" << e.size << "\t" << e.name << "\n";
    return 0;
}

} // namespace

int PackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err)
{
    if (args.empty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        // Help that was asked for goes to out with code 0; a bare "pack" is a usage error, so the
        // same text goes to err with code 2.
        PrintPackUsage(args.empty() ? err : out);
        return args.empty() ? 2 : 0;
    }
    const std::string& mode = args[0];
    try
    {
        if (mode == "bundle")
        {
            Args a = ParseArgs(args, 1, {"name", "out"});
            if (a.positional.size() != 1)
                throw std::invalid_argument("bundle takes one DIR");
            Report(out, PackFolder(a.positional[0], Need(a, "name"), Need(a, "out")));
            return 0;
        }
        if (mode == "scripts")
        {
            Args a = ParseArgs(args, 1, {"out", "bits"});
            if (a.positional.size() != 1)
                throw std::invalid_argument("scripts takes one DIR");
            ScriptOptions options;
            // Both word sizes start enabled and each choice switches off the other, so "both" and
            // a missing option change nothing.
            if (auto bits = a.value("bits"))
            {
                if (*bits == "32")
                    options.bits64 = false;
                else if (*bits == "64")
                    options.bits32 = false;
                else if (*bits != "both")
                    throw std::invalid_argument("--bits takes 32, 64 or both");
            }
            for (const auto& b : PackScripts(a.positional[0], Need(a, "out"), options))
                Report(out, b);
            return 0;
        }
        if (mode == "list")
            return List(ParseArgs(args, 1, {"offset"}), out, err);
        throw std::invalid_argument("unknown pack mode '" + mode + "'");
    }
    catch (const std::invalid_argument& e)
    {
        err << "tessary pack: " << e.what() << "\n\n";
        PrintPackUsage(err);
        return 2;
    }
    catch (const std::exception& e)
    {
        err << "tessary pack: error: " << e.what() << "\n";
        return 1;
    }
}

} // namespace tessary::pack
