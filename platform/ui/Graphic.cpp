/*
 * Keeps a UI element's mesh and material up to date and answers pointer hits against its
 * rectangle. Changes set dirty flags and, while the graphic is enabled, hand it to UIWorld;
 * Rebuild later clears the flags and passes the results to the canvas renderer. Hit tests use a
 * cached placement that is refreshed when the transform epoch or the canvas epoch has moved on.
 * Cross-fades take a separate path and write interpolated tints straight to the renderer, without
 * a rebuild.
 */
#include "ui/Graphic.h"

#include <algorithm>
#include <cmath>

#include "engine/Time.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"
#include "ui/UIWorld.h"

namespace engine {

// Copies settings only, and shares the material rather than duplicating it. Dirty flags, fade and
// hit cache keep their defaults, so a clone starts dirty and holds no canvas pointer from the
// original.
Graphic::Graphic(const Graphic& o)
    : UIBehaviour(o), raycastTarget(o.raycastTarget), m_color(o.m_color), m_material(o.m_material)
{
}

void Graphic::RequiredComponents(std::vector<RequiredComponent>& out) const
{
    Require<LayoutRect>(out);
    Require<CanvasRenderer>(out);
}

void Graphic::set_color(Color c)
{
    if (c == m_color)
        return;
    // The base mesh carries the colour in its vertices, so a new colour needs new vertices but no
    // new material.
    m_color = c;
    SetVerticesDirty();
}

std::shared_ptr<Material> Graphic::material() const { return m_material ? m_material : defaultGraphicMaterial(); }

void Graphic::set_material(std::shared_ptr<Material> m)
{
    // Compares pointers: setting the same material again after editing it in place marks nothing
    // dirty.
    if (m == m_material)
        return;
    m_material = std::move(m);
    SetMaterialDirty();
}

std::shared_ptr<Material> Graphic::defaultGraphicMaterial()
{
    auto& world = UIWorld::Current();
    // One default material is shared through the world and made again once it is no longer alive.
    // If the shader is not found the result stays null, and the next call searches again.
    if (!Alive(world.defaultMaterial))
    {
        world.defaultMaterial = nullptr;
        if (auto shader = Shader::Find("UI/Default"))
            world.defaultMaterial = std::make_shared<Material>(shader);
    }
    return world.defaultMaterial;
}

std::shared_ptr<Material> Graphic::materialForRendering()
{
    auto m = GetModifiedMaterial(material());
    // Modifiers chain in component order, each receiving the result of the one before. The loop
    // runs over a copy of the list, so a modifier may add or remove components.
    if (auto* go = gameObject())
        for (auto& c : std::vector(go->components()))
            if (auto* mod = dynamic_cast<IMaterialModifier*>(c.get()); mod && c->isActiveAndEnabled())
                m = mod->GetModifiedMaterial(m);
    return m;
}

void Graphic::SetAllDirty()
{
    SetVerticesDirty();
    SetMaterialDirty();
}

void Graphic::SetVerticesDirty()
{
    // The flag is set even while disabled, but only an enabled graphic is queued; OnEnable marks
    // everything dirty again and queues it then.
    m_verticesDirty = true;
    if (isActiveAndEnabled())
        UIWorld::Current().MarkDirty(*this);
}

void Graphic::SetMaterialDirty()
{
    m_materialDirty = true;
    if (isActiveAndEnabled())
        UIWorld::Current().MarkDirty(*this);
}

void Graphic::Rebuild()
{
    auto* cr = canvasRenderer();
    // Returns with the dirty flags untouched, so the work is still pending if a renderer appears
    // later.
    if (!cr)
        return;
    bool did = false;
    if (m_verticesDirty)
    {
        // Cleared before the mesh is filled, so a change made during the fill sets it again
        // instead of being lost.
        m_verticesDirty = false;
        // The world's builder keeps its storage between rebuilds; a rebuild started from
        // inside another one fills a builder of its own.
        auto& world = UIWorld::Current();
        VertexBuilder own;
        const bool shared = !world.meshBuilderInUse;
        VertexBuilder& vb = shared ? world.meshBuilder : own;
        world.meshBuilderInUse = true;
        vb.Clear();
        try
        {
            OnPopulateMesh(vb);
            if (auto* go = gameObject())
                for (size_t i = 0; i < go->components().size(); ++i) // a modifier may add components
                {
                    Component* c = go->components()[i].get();
                    if (auto* mod = dynamic_cast<IMeshModifier*>(c); mod && c->isActiveAndEnabled())
                        mod->ModifyMesh(vb);
                }
            cr->SetMesh(vb.mesh());
        }
        catch (...)
        {
            // Only the rebuild that took the shared builder gives it back, here and on the normal
            // path. If a nested one did so, another nested rebuild could overwrite the mesh the
            // outer one is still filling.
            if (shared)
                world.meshBuilderInUse = false;
            throw;
        }
        if (shared)
            world.meshBuilderInUse = false;
        did = true;
    }
    if (m_materialDirty)
    {
        m_materialDirty = false;
        cr->SetMaterial(materialForRendering());
        did = true;
    }
    // Counts once per call, even when both mesh and material were renewed.
    if (did)
        ++m_rebuilds;
}

void Graphic::OnPopulateMesh(VertexBuilder& vb)
{
    // Clearing first means that a graphic without a rect transform ends up with an empty mesh.
    vb.Clear();
    auto* r = rectTransform();
    if (!r)
        return;
    Rect rc = r->rect();
    Color32 c = Color32::From(m_color);
    // The four corners go round the rectangle, and the two triangles share the diagonal 0-2. A
    // rect at (-50,-20) sized 100 by 40 spans x from -50 to 50 and y from -20 to 20, with texture
    // coordinates from 0 to 1.
    vb.AddVert({rc.x, rc.y, 0}, c, {0, 0, 0, 0});
    vb.AddVert({rc.x, rc.y + rc.height, 0}, c, {0, 1, 0, 0});
    vb.AddVert({rc.x + rc.width, rc.y + rc.height, 0}, c, {1, 1, 0, 0});
    vb.AddVert({rc.x + rc.width, rc.y, 0}, c, {1, 0, 0, 0});
    vb.AddTriangle(0, 1, 2);
    vb.AddTriangle(2, 3, 0);
}

CanvasRenderer* Graphic::canvasRenderer() const
{
    auto* go = gameObject();
    if (!go)
        return nullptr;
    auto cr = go->GetComponent<CanvasRenderer>();
    return cr.get();
}

Canvas* Graphic::canvas() const
{
    // A disabled canvas is passed over and the search goes on upward, so the result can lie beyond
    // the closest canvas.
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* go = t->gameObject())
            for (auto& c : go->components())
                if (auto* cv = dynamic_cast<Canvas*>(c.get()); cv && cv->isActiveAndEnabled())
                    return cv;
    return nullptr;
}

void Graphic::OnEnable()
{
    auto& world = UIWorld::Current();
    world.graphics.push_back(this);
    ++world.graphicsVersion;
    // Zero is the value of a cache never filled; going back to it discards the placement and
    // canvas remembered from before the graphic was disabled.
    m_hit.epoch = 0;
    SetAllDirty();
}

void Graphic::OnDisable()
{
    // Order does not matter (hits are sorted): swap with the last for a cheap removal.
    auto& world = UIWorld::Current();
    auto& list = world.graphics;
    // Searches from the back, where the most recently enabled graphics usually are; a graphic not
    // in the list is tolerated.
    if (auto it = std::find(list.rbegin(), list.rend(), this); it != list.rend())
    {
        *it = list.back();
        list.pop_back();
    }
    ++world.graphicsVersion;
    // The renderer loses its content here, which is why OnEnable has to mark both mesh and
    // material dirty.
    if (auto* cr = canvasRenderer())
        cr->Clear();
}

void Graphic::CrossFadeColor(Color target, float duration, bool ignoreTimeScale, bool useAlpha)
{
    auto* cr = canvasRenderer();
    if (!cr)
        return;
    // Starting from the tint shown now lets a new fade take over a running one without a jump.
    Color from = cr->GetColor();
    Color to = useAlpha ? target : Color{target.r, target.g, target.b, from.a};
    // Stops a running fade before the early returns below; otherwise it would go on and overwrite
    // the tint set here.
    m_fade.active = false;
    if (from == to)
        return;
    // Written as a negation so that a NaN duration also applies at once. StepFade can then divide
    // by a duration above zero.
    if (!(duration > 0))
    {
        cr->SetColor(to);
        return;
    }
    m_fade = {from, to, duration, 0, ignoreTimeScale, true, true, true};
    m_fadeFrame = Time::frameCount();
    UIWorld::Current().AddFade(*this);
}

void Graphic::CrossFadeAlpha(float alpha, float duration, bool ignoreTimeScale)
{
    auto* cr = canvasRenderer();
    if (!cr)
        return;
    // Takes the current tint as the target and changes only its alpha. A colour fade still running
    // is replaced, and its red, green and blue stay where they had got to.
    Color c = cr->GetColor();
    c.a = alpha;
    CrossFadeColor(c, duration, ignoreTimeScale, true);
}

bool Graphic::StepFade(float scaledDt, float unscaledDt)
{
    auto* cr = canvasRenderer();
    if (!m_fade.active || !cr)
        return false;
    if (Time::frameCount() == m_fadeFrame)
        return true; // the fade starts moving on the next frame
    m_fade.elapsed += m_fade.unscaled ? unscaledDt : scaledDt;
    // With duration 0.5 and elapsed 0.125, t is 0.25, so an alpha going from 1 to 0 is set to
    // 0.75. The clamp keeps a long frame from overshooting the target.
    float t = std::clamp(m_fade.elapsed / m_fade.duration, 0.0f, 1.0f);
    auto lerp = [t](float a, float b) { return a + (b - a) * t; };
    cr->SetColor({lerp(m_fade.from.r, m_fade.to.r), lerp(m_fade.from.g, m_fade.to.g),
        lerp(m_fade.from.b, m_fade.to.b), lerp(m_fade.from.a, m_fade.to.a)});
    if (t >= 1)
        m_fade.active = false;
    return m_fade.active;
}

void Graphic::refreshHitCache()
{
    auto& world = UIWorld::Current();
    m_hit.epoch = Transform::changeEpoch();
    m_hit.canvasEpoch = world.canvasEpoch;
    m_hit.canvas = canvas();
    auto* r = rectTransform();
    m_hit.flat = false;
    if (!r)
    {
        m_hit.rect = {};
        return;
    }
    m_hit.rect = r->rect();
    Quaternion q = r->rotation();
    Vector3 s = r->lossyScale();
    // Only an unrotated rectangle with non-zero scale gets the fast mapping, since a zero scale
    // has no inverse. Others keep flat false and go through the full transform in RectHolds.
    if (std::fabs(q.x) < 1e-6f && std::fabs(q.y) < 1e-6f && std::fabs(q.z) < 1e-6f && s.x != 0 && s.y != 0)
    {
        Vector3 p = r->position();
        m_hit.flat = true;
        m_hit.tx = p.x;
        m_hit.ty = p.y;
        m_hit.tz = p.z;
        m_hit.isx = 1 / s.x;
        m_hit.isy = 1 / s.y;
    }
}

bool Graphic::RectHolds(const Ray& ray) { return RectHolds(ray, UIWorld::Current().canvasEpoch); }

bool Graphic::RectHolds(const Ray& ray, uint64_t canvasEpoch)
{
    // Either epoch alone makes the cache stale: one follows transform changes, the other canvas
    // changes.
    if (m_hit.epoch != Transform::changeEpoch() || m_hit.canvasEpoch != canvasEpoch)
        refreshHitCache();
    const Rect& rc = m_hit.rect;
    float lx, ly;
    if (m_hit.flat)
    {
        float px = ray.origin.x, py = ray.origin.y;
        // A slanted ray is carried on to the rectangle's z plane first; a ray straight along z
        // keeps its origin's x and y.
        if (ray.direction.x != 0 || ray.direction.y != 0)
        {
            if (ray.direction.z == 0)
                return false;
            float t = (m_hit.tz - ray.origin.z) / ray.direction.z;
            px += ray.direction.x * t;
            py += ray.direction.y * t;
        }
        else if (ray.direction.z == 0)
            return false;
        // Undoes position and scale: world x 130 with tx 100 and scale 2 (isx 0.5) gives local x
        // 15, which is compared with the local rectangle.
        lx = (px - m_hit.tx) * m_hit.isx;
        ly = (py - m_hit.ty) * m_hit.isy;
    }
    else
    {
        auto* r = rectTransform();
        if (!r)
            return false;
        Vector3 hit;
        // A rotated rectangle needs a true plane intersection, and the hit point is then brought
        // into local space.
        if (!RectUtility::IntersectPlane(ray, r->position(), r->rotation() * Vector3{0, 0, -1}, hit))
            return false;
        Vector3 l = r->InverseTransformPoint(hit);
        lx = l.x;
        ly = l.y;
    }
    return lx >= rc.x && lx <= rc.x + rc.width && ly >= rc.y && ly <= rc.y + rc.height;
}

bool Graphic::worldRect(float& x0, float& y0, float& x1, float& y1, float& z)
{
    // Reads the cache as it stands and does not refresh it, so a caller needs an up-to-date one,
    // for instance from hitCanvas just before.
    if (!m_hit.flat)
        return false;
    const Rect& rc = m_hit.rect;
    float sx = 1 / m_hit.isx, sy = 1 / m_hit.isy;
    float ax = m_hit.tx + rc.x * sx, bx = m_hit.tx + (rc.x + rc.width) * sx;
    float ay = m_hit.ty + rc.y * sy, by = m_hit.ty + (rc.y + rc.height) * sy;
    // A negative scale swaps the edges. With tx 100, rc.x -10, width 20 and scale -2, ax is 120
    // and bx is 80, so x0 becomes 80 and x1 120.
    x0 = std::min(ax, bx);
    x1 = std::max(ax, bx);
    y0 = std::min(ay, by);
    y1 = std::max(ay, by);
    z = m_hit.tz;
    return true;
}

Canvas* Graphic::hitCanvas(uint64_t canvasEpoch)
{
    if (m_hit.epoch != Transform::changeEpoch() || m_hit.canvasEpoch != canvasEpoch)
        refreshHitCache();
    return m_hit.canvas;
}

bool Graphic::Raycast(Vector2 screenPoint, Camera* eventCamera)
{
    // Set once a group ignores its parents: canvas groups further up no longer count, but raycast
    // filters are still asked all the way to the root.
    bool groupsDone = false;
    for (Transform* t = transform(); t; t = t->parent())
    {
        auto* go = t->gameObject();
        if (!go)
            continue;
        // Filters are called during the loop and may change the component list, so it runs over a
        // copy and skips components that are no longer alive.
        for (auto& c : std::vector(go->components()))
        {
            if (!c->IsAlive())
                continue;
            if (auto* filter = dynamic_cast<IRaycastFilter*>(c.get()); filter && c->isActiveAndEnabled())
                if (!filter->IsRaycastLocationValid(screenPoint, eventCamera))
                    return false;
            if (groupsDone)
                continue;
            if (auto* g = dynamic_cast<CanvasGroup*>(c.get()); g && g->isActiveAndEnabled())
            {
                if (!g->blocksRaycasts)
                    return false;
                if (g->ignoreParentGroups)
                    groupsDone = true;
            }
        }
    }
    return true;
}

void MaskableGraphic::SetClipRect(Rect r, bool validRect)
{
    if (auto* cr = canvasRenderer())
    {
        if (validRect)
            cr->EnableRectClipping(r);
        else
            cr->DisableRectClipping();
    }
    // Recorded even without a renderer, so isClipped reflects the last request rather than what
    // the renderer holds.
    m_clipped = validRect;
}

} // namespace engine
