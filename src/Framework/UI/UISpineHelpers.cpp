/*
 * Drives three independent components: a tint on a skeleton graphic, a removal triggered by a
 * skeleton's completion event, and a sprite flip-book. The tint and the flip-book do their work in
 * Update, while the removal only reacts to the event it subscribed to in Start and lets go of in
 * OnDestroy. They share no state; only their scene registration is common, gathered in one
 * function at the end.
 */
#include "Framework/UI/UISpineHelpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "engine/Time.h"
#include "skeleton/SkeletonUIGraphic.h"
#include "ui/Image.h"
#include "ui/UITypes.h"

namespace tessary {

using namespace engine;

namespace {

Color Times(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a * k}; }

} // namespace

// --- UISpineAlphaChange ----------------------------------------------------------------

void UISpineAlphaChange::Awake()
{
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    // std::clamp hands NaN back unchanged, because comparisons with NaN are false, so it needs its
    // own check. Values written to alpha later are not clamped, as Update uses them directly.
    if (std::isnan(alpha))
        alpha = 0;
    InitSkeleton();
}

void UISpineAlphaChange::InitSkeleton()
{
    auto g = GetComponentInChildren<SkeletonUIGraphic>();
    if (!g)
        return;
    m_skeletonGraphic = g;
    // The base colour must be read before the tint is written. A repeated call takes the tinted
    // colour as its new base: with alpha 0.5 a channel of 0.8 becomes 0.4, and the next call
    // starts from 0.4 and writes 0.2.
    m_beginColor = g->color();
    g->set_color(Times(m_beginColor, alpha));
}

void UISpineAlphaChange::Update()
{
    if (Alive(m_skeletonGraphic))
        m_skeletonGraphic->set_color(Times(m_beginColor, alpha));
}

// --- UISpineAutoRemove -----------------------------------------------------------------

void UISpineAutoRemove::set_destoryObject(std::shared_ptr<GameObject> go)
{
    m_destoryObject = std::move(go);
    // The flag is only ever raised here. Passing null after a real object keeps it set, so ac()
    // then destroys nothing instead of falling back to the component's own object.
    if (m_destoryObject)
        m_destorySet = true;
}

void UISpineAutoRemove::RemapReferences(const CopyMap& map) { m_destoryObject = map(m_destoryObject); }

void UISpineAutoRemove::Start()
{
    auto g = GetComponent<SkeletonUIGraphic>();
    if (!g)
    {
        Debug::LogWarning("UISpineAutoRemove: no skeleton graphic on '" + gameObject()->name() + "'");
        return;
    }
    m_graphic = g;
    // The handler holds a weak reference, so the subscription does not keep this component alive,
    // and a completion arriving after its death does nothing.
    std::weak_ptr<UISpineAutoRemove> self = std::static_pointer_cast<UISpineAutoRemove>(shared_from_this());
    m_token = g->animationState().Complete.Add([self](TrackEntry&) {
        if (auto s = self.lock(); s && s->IsAlive())
            s->ac();
    });
}

void UISpineAutoRemove::ac()
{
    // Once an object was chosen, only that one is ever removed.
    if (m_destorySet)
    {
        if (Alive(m_destoryObject))
            Object::Destroy(m_destoryObject);
        return;
    }
    if (auto* go = gameObject())
        Object::Destroy(go->shared_from_this());
}

void UISpineAutoRemove::OnDestroy()
{
    // The graphic may be gone already, in which case there is no event left to unsubscribe from.
    // Clearing the token makes subscribed() false.
    if (auto g = m_graphic.lock(); g && m_token)
        g->animationState().Complete.Remove(m_token);
    m_token = 0;
}

// --- UISpriteAnimation -----------------------------------------------------------------

void UISpriteAnimation::RequiredComponents(std::vector<RequiredComponent>& out) const { Require<Image>(out); }

void UISpriteAnimation::RemapReferences(const CopyMap& map) { image = map(image); }

// Replaces whatever image was assigned or copied before with the one on this object.
void UISpriteAnimation::Awake() { image = GetComponent<Image>(); }

void UISpriteAnimation::OnEnable()
{
    m_isPlaying = true;
    Reset();
}

void UISpriteAnimation::OnDisable() { m_isPlaying = false; }

// The index must lie within spriteList, as it is not checked here: Reset calls only with a
// non-empty list and Update clamps first. A null sprite is still assigned, but the image then
// keeps its current size.
void UISpriteAnimation::show(int index)
{
    if (!Alive(image))
        return;
    image->set_sprite(spriteList[size_t(index)]);
    if (spriteList[size_t(index)])
        image->SetNativeSize();
}

void UISpriteAnimation::Reset()
{
    if (!image)
        image = GetComponent<Image>();
    time = 0;
    currFrameIndex = 0;
    if (!spriteList.empty())
        show(0);
}

void UISpriteAnimation::Update()
{
    if (!m_isPlaying)
        return;
    // Time advances even while the list is empty, so sprites added later start at the frame for
    // the time already elapsed since the last Reset.
    time += useUnscaleTime ? Time::unscaledDeltaTime() : Time::deltaTime();
    const double count = double(spriteList.size());
    if (spriteList.empty())
        return;
    // In doubles, so that no frame number overflows an integer; a negative one wraps backwards.
    double f = std::floor(double(time * frameRate));
    if (!std::isfinite(f))
        f = 0;
    // fmod keeps the sign of its first operand, so a negative result is shifted up by one cycle.
    // With 4 sprites, rate -10 and time 0.25, floor(-2.5) is -3, and -3 + 4 selects frame 1.
    double index = std::fmod(f, count);
    if (index < 0)
        index += count;
    currFrameIndex = std::clamp(int(index), 0, int(spriteList.size()) - 1);
    // The sprite and its native size are applied only on a change, so other code can resize the
    // image while a frame is held.
    if (currFrameIndex != lastFrameIndex)
    {
        lastFrameIndex = currFrameIndex;
        show(currFrameIndex);
    }
}

void UISpriteAnimation::RegisterTypes()
{
    using Json = nlohmann::ordered_json;
    {
        ComponentType type;
        type.name = "UISpineAlphaChange";
        type.create = [] { return std::make_shared<UISpineAlphaChange>(); };
        type.applySettings = [](Component& c, const Json& s, const SceneRefResolver&) {
            if (s.is_object())
                uisettings::Number(s, "alpha", static_cast<UISpineAlphaChange&>(c).alpha);
        };
        type.settingKeys = {"alpha"};
        ClassRegistry::Register(std::move(type));
    }
    {
        ComponentType type;
        type.name = "UISpineAutoRemove";
        type.create = [] { return std::make_shared<UISpineAutoRemove>(); };
        type.applySettings = [](Component& c, const Json& s, const SceneRefResolver& resolve) {
            if (!s.is_object())
                return;
            // An absent or null setting leaves the target unset, so completion removes the
            // component's own object. An id that resolves to nothing throws instead, which keeps a
            // bad reference from silently turning into that fallback.
            if (auto it = s.find("destoryObject"); it != s.end() && !it->is_null())
            {
                auto go = resolve(*it);
                if (!go)
                    throw std::invalid_argument("setting \"destoryObject\": no object of that id");
                static_cast<UISpineAutoRemove&>(c).set_destoryObject(go);
            }
        };
        type.settingKeys = {"destoryObject"};
        ClassRegistry::Register(std::move(type));
    }
    {
        ComponentType type;
        type.name = "UISpriteAnimation";
        type.create = [] { return std::make_shared<UISpriteAnimation>(); };
        type.applySettings = [](Component& c, const Json& s, const SceneRefResolver&) {
            auto& a = static_cast<UISpriteAnimation&>(c);
            if (!s.is_object())
                return;
            uisettings::Number(s, "frameRate", a.frameRate);
            uisettings::Boolean(s, "useUnscaleTime", a.useUnscaleTime);
        };
        // The sprites are not a scene setting here, so spriteList has to be filled by other means.
        type.settingKeys = {"frameRate", "useUnscaleTime"};
        ClassRegistry::Register(std::move(type));
    }
}

} // namespace tessary
