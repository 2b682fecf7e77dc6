#pragma once
// Widgets whose behaviour lives wholly in a game script: the framework side carries their
// settings and names the script that drives each by default (GetDefaultLuaScript). Whether
// creation (Awake) applies that default differs:
// - UITabButton, OnlyShowInHighQuality: when `scriptFile` is empty;
// - UISwallowTouch: always, replacing `scriptFile` with the static DefaultScriptFile;
// - LazyLoadNode, UISpineAsync: never; the authored `scriptFile` is loaded (none when empty).
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Framework/LuaBehaviour/LuaBehaviour.h"

namespace tessary {

class UITabButton : public LuaBehaviour
{
public:
    bool useTabButtonPrefab = true;
    std::vector<std::shared_ptr<engine::GameObject>> listTabButton;
    std::shared_ptr<engine::GameObject> prefabTabButton;
    std::shared_ptr<engine::GameObject> tabButtonRoot;
    int defaultPageIndex = 1;

    std::string GetDefaultLuaScript() override { return "Framework/EngineExt/UITabButton.lua"; }
    void Awake() override;
};

class OnlyShowInHighQuality : public LuaBehaviour
{
public:
    std::string GetDefaultLuaScript() override { return "Modules/Common/OnlyShowInHighQuality.lua"; }
    void Awake() override;
};

// Blocks touches through its script, which drives the UIPointerListener it requires.
class UISwallowTouch : public LuaBehaviour
{
public:
    static std::string DefaultScriptFile; // read at each creation

    std::string GetDefaultLuaScript() override { return DefaultScriptFile; }
    void Awake() override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
};

class LazyLoadNode : public LuaBehaviour
{
public:
    bool isUsePath = false;
    std::shared_ptr<engine::GameObject> loadPrefab;
    std::string loadPath;
    bool useManual = false;

    std::string GetDefaultLuaScript() override { return "Framework/EngineExt/LazyLoadNode.lua"; }
};

class UISpineAsync : public LuaBehaviour
{
public:
    std::string dataPath;
    std::string mtPath;

    std::string GetDefaultLuaScript() override { return "Framework/EngineExt/UISpineTest.lua"; }
};

} // namespace tessary
