/*
 * Fits a layout rectangle around its children. Scene settings store object references weakly,
 * Awake turns them into rectangles, and Start does the first fit. After that MarkBuildLayoutDirty
 * only sets a flag, which the next Update or OnEnable consumes through checkDirty, while
 * RebuildLayout fits at once. Both routes measure with CalculateSizeDelta and write the result to
 * the target's size delta.
 */
#include "Framework/UI/UIMatchContentSize.h"

#include <algorithm>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "engine/Log.h"
#include "ui/LayoutRect.h"
#include "ui/UITypes.h"

namespace tessary {

using engine::LayoutRect;
using engine::Vector2;

void UIMatchContentSize::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    Require<LayoutRect>(out);
}

// After a copy, the rectangles still point at the source's objects; the map swaps each for its
// counterpart, so the copy doesn't measure or resize the original.
void UIMatchContentSize::RemapReferences(const engine::CopyMap& map)
{
    matchTarget = map(matchTarget);
    if (ignoreTransforms)
        for (auto& r : *ignoreTransforms)
            r = map(r);
}

void UIMatchContentSize::Awake()
{
    // A matchTarget that is already set, by code or by copying, wins over the authored reference.
    if (auto go = matchTargetObject.lock(); go && go->IsAlive() && !matchTarget)
        if (auto* r = go->transform()->asLayoutRect())
            matchTarget = std::static_pointer_cast<LayoutRect>(r->shared_from_this());
    // Likewise an existing ignore list is kept, even an empty one. Objects that are gone or have
    // no layout rectangle are left out.
    if (ignoreObjects && !ignoreTransforms)
    {
        ignoreTransforms.emplace();
        for (auto& w : *ignoreObjects)
            if (auto go = w.lock(); go && go->transform()->asLayoutRect())
                ignoreTransforms->push_back(
                    std::static_pointer_cast<LayoutRect>(go->transform()->shared_from_this()));
    }
}

void UIMatchContentSize::checkDirty()
{
    if (!buildLayoutDirty)
        return;
    RebuildLayout();
    // Cleared even if no target was found, so one request gives one attempt and not a warning
    // every frame.
    buildLayoutDirty = false;
}

// Falls back to this object's own rectangle when the chosen target is unset or destroyed.
LayoutRect* UIMatchContentSize::TryGetMatchTarget()
{
    if (engine::Alive(matchTarget))
        return matchTarget.get();
    if (auto* t = transform())
        if (auto* r = t->asLayoutRect())
            return r;
    engine::Debug::LogWarning("UIMatchContentSize: no layout rect can be found at '" + name() + "'");
    return nullptr;
}

// Gives the child's lower-left and upper-right corners in its parent's space; scale and rotation
// are not considered. A 100 by 40 child at (10, 20) with pivot (0.5, 0.5) gives (-40, 0) and (60,
// 40).
inline void UIMatchContentSize::getLocalPosition(const LayoutRect& child, Vector2& lb, Vector2& rt)
{
    const engine::Rect r = child.rect();
    const engine::Vector3 p = child.localPosition();
    const Vector2 pivot = child.pivot();
    lb = {p.x + (0 - pivot.x) * r.width, p.y + (0 - pivot.y) * r.height};
    rt = {p.x + (1 - pivot.x) * r.width, p.y + (1 - pivot.y) * r.height};
}

Vector2 UIMatchContentSize::CalculateSizeDelta()
{
    if (!matchWidth && !matchHeight)
        return {};
    LayoutRect* target = TryGetMatchTarget();
    if (!target)
        return {};
    // Compared with a squared length, so a corner within roughly 0.000003 units of the origin
    // counts as unset.
    constexpr float kUnset = 9.99999944e-11f;
    float mnx = 0, mny = 0, mxx = 0, mxy = 0; // locals, so the loop keeps them in registers
    const bool filter = ignoreTransforms.has_value() && !ignoreTransforms->empty();
    for (engine::Transform* child : target->children())
    {
        const engine::GameObject* go = child->gameObject();
        if (!go || !go->activeSelf())
            continue;
        const LayoutRect* r = child->asLayoutRect();
        if (!r)
            continue;
        if (filter &&
            std::any_of(ignoreTransforms->begin(), ignoreTransforms->end(),
                [&](const std::shared_ptr<LayoutRect>& i) { return i.get() == r; }))
            continue;
        Vector2 lb, rt;
        getLocalPosition(*r, lb, rt);
        // Example: children spanning (0, 0) to (100, 50) and (30, 60) to (130, 110). The first
        // leaves the low corner at the origin, so the second replaces it with (30, 60), and the
        // box is 100 by 50 before padding. Reordering the children can therefore change the size.
        if (mnx * mnx + mny * mny < kUnset)
            mnx = lb.x, mny = lb.y;
        else
            mnx = std::min(mnx, lb.x), mny = std::min(mny, lb.y);
        if (mxx * mxx + mxy * mxy < kUnset)
            mxx = rt.x, mxy = rt.y;
        else
            mxx = std::max(mxx, rt.x), mxy = std::max(mxy, rt.y);
    }
    const Vector2 mn{mnx, mny}, mx{mxx, mxy};
    const Vector2 current = target->sizeDelta();
    // An axis that isn't matched keeps its present size. With no counted children, a matched axis
    // becomes just the padding.
    return {matchWidth ? mx.x - mn.x + padding.x : current.x, matchHeight ? mx.y - mn.y + padding.y : current.y};
}

void UIMatchContentSize::RebuildLayout()
{
    if (!matchWidth && !matchHeight)
        return;
    LayoutRect* target = TryGetMatchTarget();
    if (!target)
        return;
    // The early return above matters: with both axes off CalculateSizeDelta returns zero, which
    // would collapse the target here.
    target->set_sizeDelta(CalculateSizeDelta());
    ++m_refits;
}

void UIMatchContentSize::RegisterType()
{
    using Json = nlohmann::ordered_json;
    engine::ComponentType type;
    type.name = "UIMatchContentSize";
    type.create = [] { return std::make_shared<UIMatchContentSize>(); };
    type.applySettings = [](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        auto& m = static_cast<UIMatchContentSize&>(c);
        if (!s.is_object())
            return;
        engine::uisettings::Vec2(s, "padding", m.padding);
        engine::uisettings::Boolean(s, "matchWidth", m.matchWidth);
        engine::uisettings::Boolean(s, "matchHeight", m.matchHeight);
        if (auto it = s.find("matchTarget"); it != s.end() && !it->is_null())
        {
            auto go = resolve(*it);
            if (!go)
                throw std::invalid_argument("setting \"matchTarget\": no object of that id");
            // Only the object is kept; its rectangle is looked up in Awake.
            m.matchTargetObject = go;
        }
        if (auto it = s.find("ignoreTransforms"); it != s.end() && !it->is_null())
        {
            if (!it->is_array())
                throw std::invalid_argument("setting \"ignoreTransforms\": a list is expected");
            m.ignoreObjects.emplace();
            for (auto& ref : *it)
            {
                auto go = resolve(ref);
                if (!go)
                    throw std::invalid_argument("setting \"ignoreTransforms\": no object of that id");
                m.ignoreObjects->push_back(go);
            }
        }
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace tessary
