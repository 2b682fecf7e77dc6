/*
 * Places root canvases over the screen and answers questions that depend on the transform tree:
 * which canvas is root, which scale and sorting order count, and how nested groups combine.
 * Setters store their value and then call UpdateRootRect, which does nothing unless the canvas is
 * an enabled root outside world mode. A scaler stores only its settings; its refresh makes the
 * neighbouring canvas ask ScaleFor again. Enabled canvases are listed in UIWorld by raw pointer,
 * so OnEnable and OnDisable must stay paired.
 */
#include "ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "render/Camera.h"
#include "ui/LayoutRect.h"
#include "ui/UIWorld.h"

namespace engine {

// ---- Canvas

Canvas::Canvas(const Canvas& o)
    : Component(o), referencePixelsPerUnit(o.referencePixelsPerUnit), m_renderMode(o.m_renderMode),
      m_camera(o.m_camera), m_planeDistance(o.m_planeDistance), m_sortingOrder(o.m_sortingOrder),
      m_overrideSorting(o.m_overrideSorting), m_scaleFactor(o.m_scaleFactor)
{
}

void Canvas::RequiredComponents(std::vector<RequiredComponent>& out) const { Require<LayoutRect>(out); }

void Canvas::set_renderMode(RenderMode m)
{
    // Stored before UpdateRootRect, which branches on it. Switching to WorldSpace leaves the
    // rectangle where it was.
    m_renderMode = m;
    ++UIWorld::Current().canvasEpoch;
    UpdateRootRect();
}

void Canvas::set_worldCamera(std::shared_ptr<Camera> c)
{
    m_camera = std::move(c);
    UpdateRootRect();
}

void Canvas::set_planeDistance(float d)
{
    m_planeDistance = d;
    UpdateRootRect();
}

void Canvas::set_scaleFactor(float f)
{
    // Written as a negation so that NaN is refused too. UpdateRootRect divides the screen size by
    // this factor.
    if (!(f > 0) || !std::isfinite(f))
        throw std::invalid_argument("Canvas.scaleFactor must be a positive number");
    m_scaleFactor = f;
    UpdateRootRect();
}

// Climbs to the very top and keeps the last enabled canvas met, so the outermost one wins. Without
// one above, the result is this canvas, even if it is disabled itself.
Canvas* Canvas::rootCanvas() const
{
    const Canvas* root = this;
    if (!transform())
        return const_cast<Canvas*>(root);
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* go = t->gameObject())
            for (auto& c : go->components())
                if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->isActiveAndEnabled())
                {
                    root = cv;
                    // Leaves only the component loop; the climb goes on.
                    break;
                }
    return const_cast<Canvas*>(root);
}

bool Canvas::isRootCanvas() const { return rootCanvas() == this; }

float Canvas::scaleFactor() const
{
    const Canvas* root = rootCanvas();
    // Goes one step at most, since the root has no enabled canvas above it.
    if (root != this)
        return root->scaleFactor();
    if (auto* go = gameObject())
        if (auto scaler = go->GetComponent<CanvasScaler>(); scaler && scaler->isActiveAndEnabled())
            return scaler->ScaleFor(float(Screen::width()), float(Screen::height()));
    return m_scaleFactor;
}

int Canvas::effectiveSortingOrder() const
{
    // A canvas without a transform counts as root and returns here, so transform() can be used
    // below.
    if (m_overrideSorting || isRootCanvas())
        return m_sortingOrder;
    // The nearest enclosing canvas that decides.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (auto* go = t->gameObject())
            for (auto& c : go->components())
                if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->isActiveAndEnabled())
                    return cv->effectiveSortingOrder();
    return m_sortingOrder;
}

Camera* Canvas::eventCamera() const
{
    const Canvas* root = rootCanvas();
    if (root->m_renderMode == RenderMode::ScreenSpaceOverlay || !Alive(root->m_camera))
        return nullptr;
    return root->m_camera.get();
}

// Overlay example: 1920 x 1080 at factor 1.5 gives a size of 1280 x 720, scale 1.5 and centre
// (960, 540).
void Canvas::UpdateRootRect()
{
    if (!isActiveAndEnabled() || !isRootCanvas() || m_renderMode == RenderMode::WorldSpace)
        return;
    auto* r = dynamic_cast<LayoutRect*>(transform());
    if (!r)
        return;
    const float w = float(Screen::width()), h = float(Screen::height());
    const float s = scaleFactor();
    // Both anchors share one point, so the size delta below is the full size.
    r->set_anchorMin({0, 0});
    r->set_anchorMax({0, 0});
    r->set_pivot({0.5f, 0.5f});
    r->set_sizeDelta({w / s, h / s});
    r->set_rotation({});
    if (m_renderMode == RenderMode::ScreenSpaceCamera && Alive(m_camera))
    {
        Vector3 centre = m_camera->ScreenToWorldPoint({w / 2, h / 2, m_planeDistance});
        Vector3 right = m_camera->ScreenToWorldPoint({w / 2 + 1, h / 2, m_planeDistance});
        // World length of one pixel at the plane distance. With 0.01 and factor 2, k is 0.02, and
        // a 1920 pixel screen becomes 960 units x 0.02 = 19.2 wide.
        float perPixel = std::sqrt((right - centre).sqrMagnitude());
        float k = s * perPixel;
        Vector3 ps = r->parent() ? r->parent()->lossyScale() : Vector3{1, 1, 1};
        // Dividing by the parent's scale makes the world scale come out as k; a zero axis counts
        // as 1 to avoid dividing by zero.
        r->set_localScale({k / (ps.x ? ps.x : 1), k / (ps.y ? ps.y : 1), k / (ps.z ? ps.z : 1)});
        r->set_position(centre);
    }
    else
    {
        // Also taken in camera mode when no live camera is set.
        Vector3 ps = r->parent() ? r->parent()->lossyScale() : Vector3{1, 1, 1};
        r->set_localScale({s / (ps.x ? ps.x : 1), s / (ps.y ? ps.y : 1), s / (ps.z ? ps.z : 1)});
        r->set_position({w / 2, h / 2, 0});
    }
}

void Canvas::OnEnable()
{
    // A camera already set by code takes precedence over the authored object.
    if (auto go = worldCameraObject.lock(); go && go->IsAlive() && !m_camera)
        m_camera = go->GetComponent<Camera>();
    auto& world = UIWorld::Current();
    world.canvases.push_back(this);
    ++world.canvasEpoch;
    // Weak, so the resize listener does not keep the canvas alive.
    std::weak_ptr<Canvas> self = std::static_pointer_cast<Canvas>(shared_from_this());
    m_screenToken = Engine::Current().screenResized.Add([self] {
        if (auto c = self.lock(); c && c->IsAlive())
            c->UpdateRootRect();
    });
    UpdateRootRect();
}

void Canvas::OnDisable()
{
    auto& world = UIWorld::Current();
    // The list holds raw pointers, so a canvas left in it would dangle once destroyed.
    std::erase(world.canvases, this);
    ++world.canvasEpoch;
    Engine::Current().screenResized.Remove(m_screenToken);
}

void Canvas::ForceUpdateCanvases() { UIWorld::Current().Update(false); }

Event<>& Canvas::willRenderCanvases() { return UIWorld::Current().willRenderCanvases; }

// ---- CanvasScaler

void CanvasScaler::RequiredComponents(std::vector<RequiredComponent>& out) const { Require<Canvas>(out); }

float CanvasScaler::ScaleFor(float w, float h) const
{
    if (m_mode == ScaleMode::ConstantPixelSize)
        return m_constant;
    // Blending logarithms treats doubling and halving evenly. With reference 800 x 600 and match
    // 0.5, a 1600 x 300 screen gives 1 and -1, hence factor 1; 1600 x 600 gives about 1.41.
    float lw = std::log2(w / m_reference.x), lh = std::log2(h / m_reference.y);
    float s = std::exp2(lw + (lh - lw) * m_match);
    // A screen side of 0 ends as NaN or 0 and falls back to 1.
    return std::isfinite(s) && s > 0 ? s : 1.0f;
}

void CanvasScaler::set_uiScaleMode(ScaleMode m)
{
    m_mode = m;
    refresh();
}

void CanvasScaler::set_referenceResolution(Vector2 r)
{
    if (!std::isfinite(r.x) || !std::isfinite(r.y))
        throw std::invalid_argument("CanvasScaler.referenceResolution must be finite");
    // The floor keeps ScaleFor's divisions and logarithms defined.
    m_reference = {std::max(r.x, 1e-5f), std::max(r.y, 1e-5f)};
    refresh();
}

void CanvasScaler::set_matchWidthOrHeight(float m)
{
    if (!std::isfinite(m))
        throw std::invalid_argument("CanvasScaler.matchWidthOrHeight must be finite");
    m_match = std::clamp(m, 0.0f, 1.0f);
    refresh();
}

void CanvasScaler::set_scaleFactor(float f)
{
    if (!std::isfinite(f))
        throw std::invalid_argument("CanvasScaler.scaleFactor must be finite");
    // Unlike Canvas::set_scaleFactor, zero and negative values are raised to 0.01, not refused.
    m_constant = std::max(f, 0.01f);
    refresh();
}

void CanvasScaler::refresh()
{
    if (auto* go = gameObject())
        if (auto c = go->GetComponent<Canvas>())
            c->UpdateRootRect();
}

void CanvasScaler::OnEnable() { refresh(); }
void CanvasScaler::OnDisable() { refresh(); }

// ---- CanvasGroup

namespace {

// Visits enabled groups from the object upwards until `f` returns false.
template <class F>
void EachGroup(const GameObject& go, F&& f)
{
    for (const Transform* t = go.transform(); t; t = t->parent())
    {
        auto* o = t->gameObject();
        if (!o)
            continue;
        for (auto& c : o->components())
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled())
            {
                if (!f(*g))
                    return;
                // Tested after `f`, so the group that ignores its parents still counts itself.
                if (g->ignoreParentGroups)
                    return;
            }
    }
}

} // namespace

float CanvasGroup::AlphaFor(const GameObject& go)
{
    float a = 1;
    EachGroup(go, [&](const CanvasGroup& g) {
        // Two nested groups at 0.5 give 0.25; no group gives 1.
        a *= g.alpha;
        return true;
    });
    return a;
}

bool CanvasGroup::InteractableFor(const GameObject& go)
{
    bool on = true;
    // The assignment both records the flag and ends the climb at the first false.
    EachGroup(go, [&](const CanvasGroup& g) { return on = g.interactable; });
    return on;
}

bool CanvasGroup::BlocksRaycastsFor(const GameObject& go)
{
    bool on = true;
    EachGroup(go, [&](const CanvasGroup& g) { return on = g.blocksRaycasts; });
    return on;
}

} // namespace engine
