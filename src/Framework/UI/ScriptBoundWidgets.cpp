#include "Framework/UI/ScriptBoundWidgets.h"


namespace tessary {

std::string UISwallowTouch::DefaultScriptFile = "Framework/EngineExt/UISwallowTouch.lua";

void UITabButton::Awake()
{
    if (scriptFile.empty())
        scriptFile = GetDefaultLuaScript();
    LuaBehaviour::Awake();
}

void OnlyShowInHighQuality::Awake()
{
    if (scriptFile.empty())
        scriptFile = GetDefaultLuaScript();
    LuaBehaviour::Awake();
}

void UISwallowTouch::Awake()
{
    scriptFile = DefaultScriptFile;
    LuaBehaviour::Awake();
}

} // namespace tessary
