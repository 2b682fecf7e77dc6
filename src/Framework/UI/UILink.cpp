/*
 * Turns a pointer release on mesh text into a link action, either in the script or natively. Awake
 * binds the script side, Start finds the text and canvas and hooks the sibling pointer listener,
 * and each release then comes in through that hook. UseLuaImpl is read at every one of these
 * stages, so it needs its final value before Awake. The native path reports through one static
 * callback shared by all links.
 */
#include "Framework/UI/UILink.h"

#include "Framework/UI/UIPointerListener.h"
#include "render/Camera.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/MeshText.h"
#include "ui/RectUtility.h"

namespace tessary {

std::function<void(const std::string&, engine::Vector3)> UILink::linkAction;
std::string UILink::DefaultScriptFile = "Framework/EngineExt/UILink.lua";

// Yields null once the canvas is destroyed or detached from its object. The pointer does not own
// the canvas, so use it at once and don't store it.
engine::Canvas* UILink::canvas() const
{
    auto c = m_canvas.lock();
    return c && c->IsAlive() && c->gameObject() ? c.get() : nullptr;
}

engine::MeshText* UILink::textComponent() const
{
    auto t = m_text.lock();
    return t && t->IsAlive() && t->gameObject() ? t.get() : nullptr;
}

void UILink::Awake()
{
    // Overwrites whatever script the scene settings gave, in native mode too.
    scriptFile = DefaultScriptFile;
    if (!UseLuaImpl)
        return;
    LuaBehaviour::Awake();
    luaOnPointerUp = nullptr;
    if (_scriptEnv.isSet())
    {
        // Fetched as an untyped reference first, so a script without an "OnPointerUp" function
        // leaves the callback empty and releases are ignored.
        lua::Ref fn = _scriptEnv.get<lua::Ref>("OnPointerUp");
        if (fn.type() == LUA_TFUNCTION)
            luaOnPointerUp = fn.as<std::function<void(const lua::Table&, engine::PointerEvent*)>>();
    }
}

void UILink::Start()
{
    if (UseLuaImpl)
        LuaBehaviour::Start();
    m_text = GetComponent<engine::MeshText>();
    m_canvas = GetComponentInParent<engine::Canvas>();
    if (auto listener = GetComponent<UIPointerListener>())
    {
        // The listener's callback holds only a weak reference, so it neither keeps this link alive
        // nor calls into it after destruction.
        std::weak_ptr<UILink> self = std::static_pointer_cast<UILink>(shared_from_this());
        listener->pointerUp = [self](engine::PointerEvent* e) {
            if (auto link = self.lock(); link && link->IsAlive())
                link->OnPointerUp(e);
        };
    }
}

void UILink::OnDestroy()
{
    // Lets go of the script function before the base class tears down.
    luaOnPointerUp = nullptr;
    LuaBehaviour::OnDestroy();
}

void UILink::OnPointerUp(engine::PointerEvent* e)
{
    if (!e)
        return;
    if (UseLuaImpl)
    {
        if (luaOnPointerUp && _scriptEnv.isSet())
            luaOnPointerUp(_scriptEnv, e);
        return;
    }
    engine::Canvas* c = canvas();
    engine::MeshText* text = textComponent();
    if (!c || !text)
        return;
    const engine::Camera* cam =
        c->renderMode() == engine::RenderMode::ScreenSpaceCamera ? c->worldCamera().get() : nullptr;
    // A negative index means that no link lies under the pointer.
    const int index = text->FindIntersectingLink({e->position.x, e->position.y, 0}, cam);
    if (index < 0)
        return;
    // Copied, so the id stays valid even if the action changes the text.
    const std::string id = text->links()[size_t(index)].id;
    if (!linkAction || id.empty())
        return;
    // Stays at the zero vector when the canvas has no layout rectangle; the action is still
    // called.
    engine::Vector3 world{};
    if (auto* rect = c->transform() ? c->transform()->asLayoutRect() : nullptr)
        engine::RectUtility::ScreenPointToWorldPointInRectangle(*rect, e->position, cam, world);
    linkAction(id, world);
}

void UILink::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    LuaBehaviour::RequiredComponents(out);
    Require<engine::MeshText>(out);
    Require<UIPointerListener>(out);
}

void UILink::RegisterType()
{
    engine::ComponentType type;
    type.name = "UILink";
    type.baseName = "LuaBehaviour";
    type.create = [] { return std::make_shared<UILink>(); };
    type.settingKeys = SettingKeys();
    type.settingKeys.push_back("UseLuaImpl");
    type.applySettings = [](engine::Component& c, const nlohmann::ordered_json& s,
                             const engine::SceneRefResolver& resolve) {
        auto& link = static_cast<UILink&>(c);
        ReadSettings(link, s, resolve);
        if (s.is_object())
            if (auto it = s.find("UseLuaImpl"); it != s.end())
            {
                // A wrong type such as 1 or "true" is rejected and not converted; a missing key
                // leaves the current value.
                if (!it->is_boolean())
                    throw std::invalid_argument("setting \"UseLuaImpl\": a boolean is expected");
                link.UseLuaImpl = it->get<bool>();
            }
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
