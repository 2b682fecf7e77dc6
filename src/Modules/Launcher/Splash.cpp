#include "Modules/Launcher/Splash.h"

#include <exception>
#include <filesystem>
#include <stdexcept>

#include "Framework/Extension/UnityIOExtensionBundles.h"
#include "Framework/Extension/UnityIOExtensionCache.h"
#include "bundle/AssetBundle.h"
#include "engine/SceneManager.h"

namespace tessary {

void Splash::Awake()
{
    std::exception_ptr error;
    try
    {
        showSplashPicture();
    }
    catch (...)
    {
        error = std::current_exception();
    }
    StartCoroutine(loadLauncher(this));
    engine::Object::DontDestroyOnLoad(gameObjectPtr());
    if (error)
        std::rethrow_exception(error);
}

void Splash::showSplashPicture()
{
    if (!imgSplash && imgSplashObject)
        imgSplash = imgSplashObject->GetComponent<engine::Image>();

    UnityIOExtensionCache::EnsureClassInit();
    std::error_code ec;
    std::string local = UnityIOExtensionCache::LocalAssetBundleDir + "/" + SplashBundleName;
    if (!std::filesystem::is_regular_file(local, ec))
        return;
    AssetBundlePtr bundle = UnityIOExtensionBundles::LoadAssetBundle(SplashBundleName);
    if (!bundle)
        return;
    // The caller owns the bundle: unload it however the picture fares; what was loaded
    // from it stays.
    struct Unload
    {
        engine::AssetBundle& bundle;
        ~Unload() { bundle.Unload(false); }
    } unload{*bundle};

    auto texture = bundle->LoadAsset<engine::Texture2D>(SplashAssetName);
    if (!texture)
        return;
    if (!imgSplash)
        throw std::logic_error("Splash: imgSplash names no image");
    engine::Rect whole{0, 0, float(texture->width()), float(texture->height())};
    imgSplash->set_sprite(engine::Sprite::Create(std::move(texture), whole));
}

engine::Routine Splash::loadLauncher(Splash* self)
{
    if (!self->autoLoadNextScene)
        co_return;
    co_await engine::WaitForSeconds{0.1f};
    engine::SceneManager::LoadScene(NextSceneName);
}

void Splash::RegisterType()
{
    engine::ComponentType type;
    type.name = "Splash";
    type.create = [] { return std::make_shared<Splash>(); };
    type.settingKeys = {"autoLoadNextScene", "imgSplash"};
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        if (!s.is_object())
            return;
        auto& self = static_cast<Splash&>(c);
        self.autoLoadNextScene = s.value("autoLoadNextScene", true);
        if (auto it = s.find("imgSplash"); it != s.end() && resolve)
            self.imgSplashObject = resolve(*it);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
