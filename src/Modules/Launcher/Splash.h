#pragma once
// The component of the opening scene: shows the splash picture from the local bundle cache when
// one is there, keeps its object across scene loads and, while `autoLoadNextScene` is on,
// loads "LauncherScene" 0.1 s of game time later.
//
// Awake: when <LocalAssetBundleDir>/splash/loading.data exists, that bundle is loaded and its
// texture "loading.png" goes into `imgSplash`; the bundle is then unloaded keeping the
// texture, on every path (an error included). Whatever happened, the routine starts and the
// object survives scene loads; an error then passes on to the engine, which logs it.
//
// Scene settings (type "Splash"): "imgSplash": {"$ref": id} (an object with an Image),
// "autoLoadNextScene": bool (default true). Main thread only.
#include <memory>
#include <string>

#include "engine/ClassRegistry.h"
#include "engine/Coroutine.h"
#include "engine/GameObject.h"
#include "ui/Image.h"

namespace tessary {

class Splash : public engine::Component
{
public:
    static constexpr const char* SplashBundleName = "splash/loading.data";
    static constexpr const char* SplashAssetName = "loading.png";
    static constexpr const char* NextSceneName = "LauncherScene";

    std::shared_ptr<engine::Image> imgSplash;
    bool autoLoadNextScene = true;

    void Awake() override;

    // Registers the scene component type "Splash".
    static void RegisterType();

private:
    void showSplashPicture();
    static engine::Routine loadLauncher(Splash* self);

    // The authored image's object, resolved to its Image at Awake (scene components are
    // attached after the settings are read).
    std::shared_ptr<engine::GameObject> imgSplashObject;
};

} // namespace tessary
