/*
 * Settles which script path each widget uses before LuaBehaviour::Awake runs, so the base class
 * starts with the final path. The touch-swallowing widget also declares the pointer listener it
 * needs on its object.
 */
#include "Framework/UI/ScriptBoundWidgets.h"

#include "Framework/UI/UIPointerListener.h"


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

void UISwallowTouch::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    Require<UIPointerListener>(out);
}

} // namespace tessary
