/*
 * Clips the registered graphics to the intersection of this mask's rectangle with those of its
 * enabled ancestor masks. PerformClipping computes that area through ClipRect and passes it to
 * each clippable. Enabling or disabling a mask updates the world's mask list, then has the
 * clippables on its object and below recalculate their clipping. Both lists hold plain pointers
 * and own nothing, so entries must be removed before their objects go away.
 */
#include "ui/RectMask2D.h"

#include <algorithm>
#include <cmath>

#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/UIWorld.h"

namespace engine {

void RectMask2D::AddClippable(IClippable* c)
{
    // Null and repeated entries are refused, so a clippable is told once per pass.
    if (c && std::find(m_clippables.begin(), m_clippables.end(), c) == m_clippables.end())
        m_clippables.push_back(c);
}

void RectMask2D::RemoveClippable(IClippable* c) { std::erase(m_clippables, c); }

Rect RectMask2D::canvasRect() const
{
    auto* r = rectTransform();
    if (!r)
        return {};
    // Rectangles can be intersected only in one common space, the root canvas's. With no canvas
    // found, the mask's own local space is used.
    const Transform* space = r;
    if (auto* go = gameObject())
        if (auto c = go->GetComponentInParent<Canvas>(false))
            if (auto* root = c->rootCanvas(); root && root->transform())
                space = root->transform();
    auto corners = r->GetWorldCorners();
    // Infinite starting bounds let the first corner replace them. Taking all four corners gives
    // the enclosing upright box: a 100 x 100 square turned by 45 degrees measures about 141 each
    // way.
    float x0 = HUGE_VALF, y0 = HUGE_VALF, x1 = -HUGE_VALF, y1 = -HUGE_VALF;
    for (auto& p : corners)
    {
        Vector3 q = space->InverseTransformPoint(p);
        x0 = std::min(x0, q.x);
        y0 = std::min(y0, q.y);
        x1 = std::max(x1, q.x);
        y1 = std::max(y1, q.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

bool RectMask2D::ClipRect(Rect& out) const
{
    Rect r = canvasRect();
    float x0 = r.x, y0 = r.y, x1 = r.x + r.width, y1 = r.y + r.height;
    // Starts at the parent, since this mask's own rectangle is already the starting area. Own x
    // from 0 to 100 under an ancestor from 60 to 200 leaves 60 to 100.
    for (const Transform* t = transform() ? transform()->parent() : nullptr; t; t = t->parent())
    {
        const GameObject* go = t->gameObject();
        if (!go)
            continue;
        for (auto& c : go->components())
            if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->IsAlive() && m->isActiveAndEnabled())
            {
                Rect e = m->canvasRect();
                x0 = std::max(x0, e.x);
                y0 = std::max(y0, e.y);
                x1 = std::min(x1, e.x + e.width);
                y1 = std::min(y1, e.y + e.height);
            }
    }
    // Areas that merely touch count as empty; out is then a zero rectangle and the result false.
    const bool valid = x1 > x0 && y1 > y0;
    out = valid ? Rect{x0, y0, x1 - x0, y1 - y0} : Rect{};
    return valid;
}

void RectMask2D::PerformClipping()
{
    Rect clip;
    const bool valid = ClipRect(clip);
    // A clippable may re-register while it is told: walk a copy.
    auto list = m_clippables;
    for (IClippable* c : list)
    {
        // An earlier call in this loop may have unregistered c, so the live list is checked before
        // the copied pointer is used.
        if (std::find(m_clippables.begin(), m_clippables.end(), c) == m_clippables.end())
            continue;
        // An empty area is still passed on, with valid false, so the clippables are told about
        // that case as well.
        c->SetClipRect(clip, valid);
        c->Cull(clip, valid);
        c->SetClipSoftness(softness);
    }
}

RectMask2D* RectMask2D::GetRectMaskFor(const GameObject* go)
{
    // Begins at the object itself, so its own mask counts, and returns the nearest enabled one.
    // Inactive objects are passed over without ending the search.
    for (const Transform* t = go ? go->transform() : nullptr; t; t = t->parent())
    {
        const GameObject* o = t->gameObject();
        if (!o || !o->activeInHierarchy())
            continue;
        for (auto& c : o->components())
            if (auto* m = dynamic_cast<RectMask2D*>(c.get()); m && m->IsAlive() && m->isActiveAndEnabled())
                return m;
    }
    return nullptr;
}

void RectMask2D::Notify2DMaskStateChanged(GameObject* go)
{
    if (!go)
        return;
    // Gather first: a clippable's re-registration must not disturb the walk.
    std::vector<IClippable*> found;
    // An explicit stack covers the object and its whole subtree, inactive children included.
    std::vector<Transform*> stack{go->transform()};
    while (!stack.empty())
    {
        Transform* t = stack.back();
        stack.pop_back();
        if (auto* o = t->gameObject())
            for (auto& c : o->components())
                if (auto* cl = dynamic_cast<IClippable*>(c.get()); cl && c->IsAlive())
                    found.push_back(cl);
        for (Transform* child : t->children())
            stack.push_back(child);
    }
    for (IClippable* c : found)
        c->RecalculateClipping();
}

void RectMask2D::OnEnable()
{
    auto& masks = UIWorld::Current().rectMasks;
    // Keeps a single entry in the list if the mask is already registered.
    if (std::find(masks.begin(), masks.end(), this) == masks.end())
        masks.push_back(this);
    Notify2DMaskStateChanged(gameObject());
}

void RectMask2D::OnDisable()
{
    std::erase(UIWorld::Current().rectMasks, this);
    Notify2DMaskStateChanged(gameObject());
}

void RectMask2D::OnDestroy()
{
    // Does nothing if OnDisable already removed the entry; otherwise it keeps the world from
    // holding a pointer to a destroyed mask.
    std::erase(UIWorld::Current().rectMasks, this);
    m_clippables.clear();
}

} // namespace engine
