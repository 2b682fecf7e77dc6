/*
 * Tests screen points against an element's 2D collider, and provides a graphic whose rebuild can
 * be switched off. Awake caches the collider and the transform as weak pointers; the hit test
 * checks both on each call and fetches again what has died or been replaced.
 */
#include "Framework/UI/PolygonButton.h"

#include "physics2d/Physics2D.h"
#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"

namespace tessary {

void PolygonButton::Awake()
{
    m_collider2d = GetComponent<engine::Collider2D>();
    if (auto* go = gameObject())
        m_rectTransform = std::static_pointer_cast<engine::Transform>(go->transform()->shared_from_this());
}

bool PolygonButton::IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera)
{
    auto collider = m_collider2d.lock();
    if (!collider || !collider->IsAlive())
    {
        // A collider added after Awake is picked up here, at the next hit test.
        collider = GetComponent<engine::Collider2D>();
        m_collider2d = collider;
        if (!collider)
            return true;
    }
    auto t = m_rectTransform.lock();
    if (!t || !t->IsAlive() || t.get() != transform())
    {
        // The layout rectangle replaces the plain transform when it is added.
        engine::Transform* now = transform();
        if (!now)
            return true;
        t = std::static_pointer_cast<engine::Transform>(now->shared_from_this());
        m_rectTransform = t;
    }
    const engine::LayoutRect* rect = t->asLayoutRect();
    if (!rect)
        return true;
    engine::Vector3 world;
    if (!engine::RectUtility::ScreenPointToWorldPointInRectangle(*rect, screenPoint, eventCamera, world))
        return false;
    return collider->OverlapPoint({world.x, world.y});
}

void NoDrawImage::set_NoDraw(bool on)
{
    if (on == m_noDraw)
        return;
    m_noDraw = on;
    // Rebuilds that ran while the flag was set produced nothing, so the graphic has to be marked
    // dirty to appear again.
    if (!on)
        SetAllDirty();
}

void NoDrawImage::Rebuild()
{
    if (m_noDraw)
        return;
    MaskableGraphic::Rebuild();
}

} // namespace tessary
