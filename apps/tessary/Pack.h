#pragma once
// `tessary pack`: builds bundle files for the game package.
//
//   tessary pack bundle  DIR --name NAME -o OUT   one bundle of every file under DIR
//   tessary pack scripts DIR -o OUT [--bits 32|64|both]
//                                                 the eleven script bundles per word size
//   tessary pack list    FILE [--offset N]        the name and assets of a bundle file
//
// OUT is a bundle folder (the package's or the local cache's "AssetBundle"); a bundle named
// "splash/loading.data" is written to OUT/splash/loading.data. Files are written whole
// (temporary file, then rename) and only after every input was read and checked.
#include <filesystem>
#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

namespace tessary::pack {

struct PackError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

struct WrittenBundle
{
    std::filesystem::path path;
    std::string name;
    size_t assets = 0;
    size_t bytes = 0; // of the file, head included
};

// Asset names are the lower-cased paths relative to `source`; "*.png" files become
// textures, "*.template.json" files scene-object templates, every other file a text asset.
// Names starting with "." are skipped. Throws PackError.
WrittenBundle PackFolder(const std::filesystem::path& source, const std::string& bundleName,
                         const std::filesystem::path& outputDir);

struct ScriptOptions
{
    bool bits32 = true;
    bool bits64 = true;
};

// Every "*.lua" under `source` (the scripts' "Assets/LuaScripts" folder) goes to the bundle
// the bundle-name rule names for its asset:
//   lj64_*: LuaJIT bytecode under "assets/luajit/64/<path>.bytes" (the loader's first
//           candidate in a 64-bit process);
//   lj32_*: the script text under "assets/luascripts/<path>.bytes" (the loader's second
//           candidate; a 64-bit LuaJIT cannot write 32-bit bytecode).
// All eleven bundles of each word size are written, empty ones too, so that no candidate
// lookup meets a missing bundle. A script that does not compile fails the whole pack.
std::vector<WrittenBundle> PackScripts(const std::filesystem::path& source,
                                       const std::filesystem::path& outputDir,
                                       const ScriptOptions& options = {});

// LuaJIT bytecode of `source` (debug info kept, chunk named `chunkName`). Throws PackError
// with LuaJIT's message when it does not compile.
std::string CompileLua(const std::string& source, const std::string& chunkName);

// The chunk name of the script at `rel` (a path below the script root), as the host's loader
// names a module it loads as text: "@" + the path without ".lua" ("@Framework/AppEvent/AppEvent"),
// so tracebacks read the same from bytecode and from text.
std::string ScriptChunkName(const std::string& rel);

// The subcommand: args are what follows "pack". Returns the exit code (0 ok, 1 failure,
// 2 usage).
int PackCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
void PrintPackUsage(std::ostream& out);

} // namespace tessary::pack
