#pragma once
// A game package on disk, as the player boots it:
//
//   PACKAGE/Scenes/build.json      {"scenes": ["Splash", "LauncherScene", ...]}: the build's
//                                  scenes; the first one opens the game
//   PACKAGE/Scenes/<name>.json     the engine's scene files
//   PACKAGE/Resources/             packaged text resources ("BuildConfig.json")
//   PACKAGE/StreamingAssets/       the read-only streaming folder; "AssetBundle/" holds the
//                                  script bundles and "splash/loading.data"
//
// Plus what a process that boots one (or several in turn) needs around the engine.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace tessary {

struct GamePackage
{
    std::filesystem::path root;
    std::vector<std::string> scenes; // build order

    // Reads the scene list and checks the folders. Throws std::runtime_error saying what is
    // missing or malformed.
    static GamePackage Open(const std::filesystem::path& root);

    const std::string& firstScene() const { return scenes.front(); }
    // The engine folders of this package with `persistentDataPath` as the writable one.
    engine::EngineConfig EngineConfigFor(const std::filesystem::path& persistentDataPath) const;
};

// Registers the scene component types that start-up scenes use: Splash, Launcher,
// LuaBehaviour and Image.
void RegisterStartupComponentTypes();

// Forgets the process-wide state that an earlier engine left behind: the singleton registry,
// the configuration facade, the cache and bundle helpers' class state, the shutdown flag.
// Call before constructing the next engine.
void ResetStartupState();

} // namespace tessary
