/*
 * Checks a game package on disk, derives the engine's folder settings from it and prepares the
 * process for an engine run. Open does all the checking and throws at the first problem;
 * EngineConfigFor afterwards only joins paths. The two free functions work on process-wide state
 * and do not depend on a package.
 */
#include "Modules/Launcher/GamePackage.h"
#include "Utils/MatAnim.h"
#include "Utils/UIAnim.h"

#include <fstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "Framework/Extension/CSharpExtention.h"
#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/LuaStateMachineBehaviour.h"
#include "Framework/Singleton/SingletonManager.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "Framework/Utils/NativeConfigManager.h"
#include "Modules/Launcher/Launcher.h"
#include "Modules/Launcher/Splash.h"
#include "anim/Animator.h"
#include "physics2d/Physics2D.h"
#include "ui/UITypes.h"

namespace fs = std::filesystem;

namespace tessary {

namespace {

void RequireFolder(const fs::path& p, const std::string& what)
{
    // With an error_code, is_directory returns false where it would otherwise throw, so a path
    // that cannot be examined ends in the same message as a missing one.
    std::error_code ec;
    if (!fs::is_directory(p, ec))
        throw std::runtime_error("not a game package: " + what + " '" + p.string() +
            "' is missing");
}

} // namespace

GamePackage GamePackage::Open(const fs::path& root)
{
    RequireFolder(root, "the folder");
    RequireFolder(root / "Scenes", "the scene folder");
    RequireFolder(root / "StreamingAssets", "the streaming folder");

    fs::path list = root / "Scenes" / "build.json";
    std::ifstream in(list, std::ios::binary);
    if (!in)
        throw std::runtime_error("not a game package: '" + list.string() + "' is missing");
    // The last argument turns parse exceptions off: broken JSON comes back as a discarded value.
    // The tests below run left to right, so doc["scenes"] is read only once the key is known to
    // exist.
    nlohmann::json doc = nlohmann::json::parse(in, nullptr, false);
    if (doc.is_discarded() || !doc.is_object() || !doc.contains("scenes") ||
        !doc["scenes"].is_array() || doc["scenes"].empty())
        throw std::runtime_error("'" + list.string() +
            "' must be {\"scenes\": [\"FirstScene\", ...]} with at least one scene");

    GamePackage pkg;
    pkg.root = root;
    // Order and duplicates are kept, and a single bad entry rejects the whole package.
    for (const auto& s : doc["scenes"])
    {
        if (!s.is_string() || s.get<std::string>().empty())
            throw std::runtime_error("'" + list.string() + "': scene names are non-empty texts");
        pkg.scenes.push_back(s.get<std::string>());
    }
    // The list is known to be non-empty here, which firstScene() needs. "Splash" leads to
    // Scenes/Splash.json; the files of later scenes are not checked.
    fs::path first = root / "Scenes" / (pkg.firstScene() + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(first, ec))
        throw std::runtime_error("the first scene '" + first.string() + "' is missing");
    return pkg;
}

engine::EngineConfig GamePackage::EngineConfigFor(const fs::path& persistentDataPath) const
{
    engine::EngineConfig c;
    c.persistentDataPath = persistentDataPath;
    c.streamingAssetsPath = root / "StreamingAssets";
    c.dataPath = root;
    // Open does not check this folder, unlike the streaming and scene folders.
    c.resourcesPath = root / "Resources";
    c.scenesPath = root / "Scenes";
    return c;
}

// Also covers the state machine behaviour, the animation types and 2D physics. UIDebugController
// is not listed because it registers itself during static initialisation.
void RegisterStartupComponentTypes()
{
    LuaBehaviour::RegisterType();
    LuaStateMachineBehaviour::RegisterType();
    Launcher::RegisterType();
    Splash::RegisterType();
    engine::RegisterUITypes();
    engine::Animator::RegisterType();
    UIAnim::RegisterType();
    MatAnim::RegisterType();
    engine::Physics2D::RegisterTypes();
}

void ResetStartupState()
{
    // These are statics, so they outlive the engine object and have to be cleared by hand between
    // two packages in one process.
    SingletonManager::ResetForTests();
    NativeConfigManager::ResetForTests();
    UnityIOExtensionCache::ResetClassState();
    UnityIOExtensionBundles::ResetClassState();
    detail::ResetDesSettings(); // the cipher defaults are the new package's
    ApplicationUtil::ApplicationDestroy = false;
}

} // namespace tessary
