// The safe-area and screen-adaptation nodes for the scripts: Native.UISafeAreaNode (its
// settings and saved values, readable and writable), Native.UIChangeToSafeAreaNode,
// Native.UIAdaptation, Native.UIAutoChangeMatchModel and Native.UIBGAutoChangeScale; also
// their scene component types.
#include <stdexcept>

#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "Framework/LuaBehaviour/wrap_Injection.h"
#include "Framework/UI/UISafeAreaNode.h"
#include "lua/Lua.h"
#include "ui/LayoutRect.h"
#include "ui/UITypes.h"

namespace {

using Json = nlohmann::ordered_json;
using namespace tessary;

// Builds the registry entry for T: a factory that default-constructs it and a hook that fills it
// from the scene's settings. `read` is a plain function pointer, so a lambda passed for it must
// capture nothing; null means that the type has no settings.
template <class T>
void Register(const char* name, void (*read)(T&, const Json&, const engine::SceneRefResolver&))
{
    engine::ComponentType type;
    type.name = name;
    type.create = [] { return std::make_shared<T>(); };
    type.applySettings = [read](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        // Settings that are not a JSON object are skipped without an error, leaving the
        // component's defaults. The cast is unchecked and relies on the component having come from
        // the `create` of the same entry.
        if (s.is_object() && read)
            read(static_cast<T&>(c), s, resolve);
    };
    engine::ClassRegistry::Register(std::move(type));
}

// Appends the object references found under `key` to `out`. An absent key leaves the list
// untouched, while a null element still takes its place as an empty pointer: [a, null, b] adds
// three entries, so later indexes do not shift.
void RefList(const Json& s, const char* key, const engine::SceneRefResolver& resolve,
    std::vector<std::weak_ptr<engine::GameObject>>& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return;
    // Only absence is tolerated. A null or a single reference under the key throws, and the
    // message names the setting.
    if (!it->is_array())
        throw std::invalid_argument(std::string("setting \"") + key + "\": an array is expected");
    for (auto& ref : *it)
        out.push_back(ref.is_null() ? nullptr : resolve(ref));
}

[[maybe_unused]] const bool kRegistered = [] {
    Register<UISafeAreaNode>("UISafeAreaNode", [](UISafeAreaNode& n, const Json& s, const engine::SceneRefResolver& resolve) {
        engine::uisettings::Boolean(s, "ignoreParent", n.ignoreParent);
        engine::uisettings::Boolean(s, "isStart", n.isStart);
        engine::uisettings::Boolean(s, "isTop", n.isTop);
        engine::uisettings::Boolean(s, "isBottom", n.isBottom);
        // The scene's lists land in authoredTop and authoredBottom, while the scripts are bound to
        // topObjectList and bottomObjectList, which are separate members.
        RefList(s, "topObjectList", resolve, n.authoredTop);
        RefList(s, "bottomObjectList", resolve, n.authoredBottom);
    });
    Register<UIChangeToSafeAreaNode>("UIChangeToSafeAreaNode",
        [](UIChangeToSafeAreaNode& n, const Json& s, const engine::SceneRefResolver& resolve) {
            engine::uisettings::Boolean(s, "isStart", n.isStart);
            // Without this key the component keeps the injections it was constructed with.
            if (s.contains("injections"))
                n.injections = LuaBehaviour::ReadInjections(s, resolve);
            if (auto it = s.find("sceneModels"); it != s.end())
            {
                // ReadInjections is handed a settings object, as in the call above. Wrapping the
                // "sceneModels" value under an "injections" key lets the same reader parse the
                // second list.
                Json sub = Json::object();
                sub["injections"] = *it;
                n.sceneModels = LuaBehaviour::ReadInjections(sub, resolve);
            }
        });
    // The null reader makes applySettings do nothing for this type and the next, whatever settings
    // the scene carries.
    Register<UIAdaptation>("UIAdaptation", nullptr);
    Register<UIAutoChangeMatchModel>("UIAutoChangeMatchModel", nullptr);
    Register<UIBGAutoChangeScale>("UIBGAutoChangeScale", [](UIBGAutoChangeScale& b, const Json& s, const engine::SceneRefResolver&) {
        engine::uisettings::Vec2(s, "designSize", b.designSize);
    });
    return true;
}();

} // namespace

LUA_BINDINGS(UISafeAreaNode)
{
    using namespace tessary;
    // The saved positions are bound as ordinary fields like the settings, so a script can
    // overwrite them as well as read them.
    lua::Class<UISafeAreaNode, engine::Component>(L, "Native.UISafeAreaNode")
        .Field("ignoreParent", &UISafeAreaNode::ignoreParent)
        .Field("isStart", &UISafeAreaNode::isStart)
        .Field("isTop", &UISafeAreaNode::isTop)
        .Field("isBottom", &UISafeAreaNode::isBottom)
        .Field("topObjectList", &UISafeAreaNode::topObjectList)
        .Field("bottomObjectList", &UISafeAreaNode::bottomObjectList)
        .Field("initPosTop", &UISafeAreaNode::initPosTop)
        .Field("initPosBottom", &UISafeAreaNode::initPosBottom);
    lua::Class<UIChangeToSafeAreaNode, engine::Component>(L, "Native.UIChangeToSafeAreaNode")
        .Field("isStart", &UIChangeToSafeAreaNode::isStart)
        .Field("injections", &UIChangeToSafeAreaNode::injections)
        .Field("sceneModels", &UIChangeToSafeAreaNode::sceneModels);
    lua::Class<UIAdaptation, engine::Component>(L, "Native.UIAdaptation");
    lua::Class<UIAutoChangeMatchModel, engine::Component>(L, "Native.UIAutoChangeMatchModel");
    lua::Class<UIBGAutoChangeScale, engine::Component>(L, "Native.UIBGAutoChangeScale")
        .Field("designSize", &UIBGAutoChangeScale::designSize)
        .Method("Execute", &UIBGAutoChangeScale::Execute);
}
