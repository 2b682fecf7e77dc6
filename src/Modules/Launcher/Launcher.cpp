#include "Modules/Launcher/Launcher.h"

#include <stdexcept>

#include "Framework/Extension/UnityIOExtensionCache.h"
#include "ScriptHost/XLuaManager.h"

namespace tessary {

void Launcher::Awake() {}

void Launcher::Start()
{
    starting().Raise(*this);
    try
    {
        UnityIOExtensionCache::CompareAssetVersion();
    }
    catch (...)
    {
        // A failed install check must not stop the game from starting.
    }
    XLuaManager::Instance()->Init();
    if (scriptFile.empty())
        throw std::runtime_error("Launcher: no scriptFile is set");
    LoadScript(scriptFile);
    if (_scriptEnv.isNil())
        throw std::runtime_error("Launcher: the script '" + scriptFile + "' returned no table");
    if (!luaStart)
        throw std::runtime_error("Launcher: the script '" + scriptFile + "' has no Start");
    luaStart(_scriptEnv);
    launched().Raise(*this);
}

engine::Event<Launcher&>& Launcher::starting()
{
    static engine::Event<Launcher&> event;
    return event;
}

engine::Event<Launcher&>& Launcher::launched()
{
    static engine::Event<Launcher&> event;
    return event;
}

void Launcher::RegisterType()
{
    engine::ComponentType type;
    type.name = "Launcher";
    type.baseName = "LuaBehaviour";
    type.create = [] { return std::make_shared<Launcher>(); };
    type.settingKeys = SettingKeys();
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        ReadSettings(static_cast<Launcher&>(c), s, resolve);
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
