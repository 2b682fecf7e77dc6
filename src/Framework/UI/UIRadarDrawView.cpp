/*
 * Turns a set of axis rectangles and their fractions into the vertices of a radar polygon and its
 * outline. The setters store a value and mark the vertices dirty, and OnPopulateMesh later reads
 * the stored state, works out one corner per axis and leaves the corners in _corners for
 * DrawFrame. Fractions are keyed by the address of the axis rectangle, not by index, so code that
 * replaces the rectangles has to carry the keys along, as RemapReferences does. Scene settings
 * record only which objects are meant; Awake turns those into rectangles.
 */
#include "Framework/UI/UIRadarDrawView.h"

#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "ui/LayoutRect.h"
#include "ui/RectUtility.h"
#include "ui/UITypes.h"

namespace tessary {

using namespace engine;

UIRadarDrawView::UIRadarDrawView()
    : _fillColor{0.89f, 1.0f, 0.76f, 0.5f}, _frameColor{1.0f, 236.0f / 255.0f, 195.0f / 255.0f, 0.5f}
{
}

// The copy still points at the source's rectangles until RemapReferences runs. The vertex, index
// and corner lists are left out because each mesh fill rebuilds them.
UIRadarDrawView::UIRadarDrawView(const UIRadarDrawView& o)
    : MaskableGraphic(o), _fillColor(o._fillColor), _frameColor(o._frameColor), _frameWidth(o._frameWidth),
      _points(o._points), _centerPoint(o._centerPoint), _percentMap(o._percentMap)
{
}

void UIRadarDrawView::RemapReferences(const CopyMap& map)
{
    // A fresh map is filled, since changing keys inside _percentMap while searching it could mix
    // old and new addresses.
    std::unordered_map<const LayoutRect*, float> remapped;
    for (auto& p : _points)
    {
        auto copy = map(p);
        // The lookup needs the old address, so it must come before p is overwritten below.
        if (auto it = _percentMap.find(p.get()); it != _percentMap.end())
            remapped[copy.get()] = it->second;
        p = copy;
    }
    // Entries whose rectangle is no longer among the points are dropped here.
    _percentMap = std::move(remapped);
    _centerPoint = map(_centerPoint);
}

// Fractions follow the rectangle, not the position in the list: after changing {A, B} to {B, A},
// index 0 reads the fraction that was set for B.
void UIRadarDrawView::SetPoints(std::vector<std::shared_ptr<LayoutRect>> points)
{
    _points = std::move(points);
    SetVerticesDirty();
}

void UIRadarDrawView::set_centerPoint(std::shared_ptr<LayoutRect> c)
{
    _centerPoint = std::move(c);
    SetVerticesDirty();
}

// Several axes can be set with isRefresh false and the last one with true, which asks for a single
// rebuild. The clamp turns 1.4 into 1 and -0.2 into 0. Two indices that share a rectangle share
// one entry.
void UIRadarDrawView::SetPercentage(int index, float percent, bool isRefresh)
{
    if (index < 0 || index >= int(_points.size()))
        return;
    _percentMap[_points[size_t(index)].get()] = percent < 0 ? 0.0f : std::min(percent, 1.0f);
    if (isRefresh)
        SetVerticesDirty();
}

float UIRadarDrawView::GetPercentage(int index) const
{
    if (index < 0 || index >= int(_points.size()))
        return 0;
    auto it = _percentMap.find(_points[size_t(index)].get());
    return it == _percentMap.end() ? 0.0f : it->second;
}

void UIRadarDrawView::set_FillColor(Color c)
{
    _fillColor = c;
    SetVerticesDirty();
}

void UIRadarDrawView::set_frameColor(Color c)
{
    _frameColor = c;
    SetVerticesDirty();
}

void UIRadarDrawView::set_frameWidth(float w)
{
    _frameWidth = w;
    SetVerticesDirty();
}

void UIRadarDrawView::OnPopulateMesh(VertexBuilder& vb)
{
    // Clearing comes before the checks, so a chart that loses its centre or an axis point ends up
    // empty instead of keeping its last shape.
    vb.Clear();
    const size_t n = _points.size();
    LayoutRect* own = rectTransform();
    if (n < 3 || !own || !Alive(_centerPoint))
        return;
    // One dead axis point gives up the whole polygon; the loops below dereference every point
    // without checking again.
    for (auto& p : _points)
        if (!Alive(p))
            return;

    const Vector2 c = _centerPoint->anchoredPosition();
    _corners.resize(n);
    // The projection with no camera, as RectUtility::ScreenPointToLocalPointInRectangle does
    // it, with the rectangle's plane and its world-to-local map (affine) taken once: the ray
    // from the screen point (x, y, 0) along +z meets the plane, and the hit maps to local
    // space. The map's columns are sampled 1024 units away, so that they keep their precision.
    const Vector3 p0 = own->position();
    const Vector3 normal = own->rotation() * Vector3{0, 0, -1};
    // With l0 as the image of p0, any world point p0 + d maps to l0 + ax * d.x + ay * d.y + az *
    // d.z. For an unrotated rectangle at world scale 2, the sample 1024 units along x lands 512
    // local units away, so ax is (0.5, 0, 0).
    const Vector3 l0 = own->InverseTransformPoint(p0);
    constexpr float kStep = 1024;
    const Vector3 ax = (own->InverseTransformPoint(p0 + Vector3{kStep, 0, 0}) - l0) * (1 / kStep);
    const Vector3 ay = (own->InverseTransformPoint(p0 + Vector3{0, kStep, 0}) - l0) * (1 / kStep);
    const Vector3 az = (own->InverseTransformPoint(p0 + Vector3{0, 0, kStep}) - l0) * (1 / kStep);
    // A plane seen edge-on has no usable hit and would mean dividing by a normal.z near 0. The
    // limit is relative to the normal's length, so scaling the normal does not change the answer.
    // When the test fails, local keeps its default value.
    const bool meets = std::fabs(normal.z) > 1e-6f * std::sqrt(normal.sqrMagnitude());
    for (size_t i = 0; i < n; ++i)
    {
        const Vector2 screen = RectUtility::WorldToScreenPoint(nullptr, _points[i]->position());
        Vector2 local;
        if (meets)
        {
            // Solves normal · ((x, y, t) - p0) = 0 for t, the depth at which the ray meets the
            // plane. For a rectangle facing straight along z the normal is (0, 0, -1), so t equals
            // p0.z and d.z below becomes 0.
            const float t = ((p0.x - screen.x) * normal.x + (p0.y - screen.y) * normal.y + p0.z * normal.z) / normal.z;
            if (std::isfinite(t))
            {
                const Vector3 d{screen.x - p0.x, screen.y - p0.y, t - p0.z};
                local = {l0.x + ax.x * d.x + ay.x * d.y + az.x * d.z, l0.y + ax.y * d.x + ay.y * d.y + az.y * d.z};
            }
        }
        auto it = _percentMap.find(_points[i].get());
        float f = it == _percentMap.end() ? 0.0f : it->second;
        f = f < 0 ? 0.0f : std::min(f, 1.0f);
        // Interpolates from the centre to the axis point: centre x 10, axis x 110 and fraction
        // 0.25 give 35. An axis without an entry has fraction 0 and collapses onto the centre.
        _corners[i] = {c.x + (local.x - c.x) * f, c.y + (local.y - c.y) * f};
    }

    _vbo.clear();
    _indices.clear();
    const Rect rc = own->rect();
    const float w = rc.width, h = rc.height;
    const Color32 fill = Color32::From(_fillColor);
    UIVertex v = UIVertex::simpleVert();
    v.position = {c.x, c.y, 0};
    v.color = fill;
    v.uv0 = {0.5f, 0.5f, 0, 0};
    _vbo.push_back(v);
    for (size_t i = 0; i < n; ++i)
    {
        // Texture coordinates are measured from the centre point, which gets the middle of the
        // texture wherever it lies in the rectangle. With width 200, a corner 50 to the right gets
        // u = (100 + 50) / 200 = 0.75.
        const Vector2 k = _corners[i];
        v.position = {k.x, k.y, 0};
        // A flat rectangle gives the middle of the texture rather than a division by 0.
        v.uv0 = {w != 0 ? (w / 2 + k.x - c.x) / w : 0.5f, h != 0 ? (h / 2 + k.y - c.y) / h : 0.5f, 0, 0};
        _vbo.push_back(v);
    }
    // The modulo closes the fan: for n = 3 the triangles are (0, 1, 2), (0, 2, 3) and (0, 3, 1).
    for (size_t k = 1; k <= n; ++k)
    {
        _indices.push_back(0);
        _indices.push_back(int(k));
        _indices.push_back(int(k % n + 1));
    }
    // The fill is added before the outline, so the outline's triangles come later in the mesh and
    // draw over it.
    vb.AddUIVertexStream(_vbo, _indices);
    if (_frameWidth > 0)
        DrawFrame(vb);
}

// Relies on _corners from the fill in progress, so it may run only after OnPopulateMesh has
// computed them. The wrap to index 0 adds the closing edge.
void UIRadarDrawView::DrawFrame(VertexBuilder& vb)
{
    const Color32 color = Color32::From(_frameColor);
    const size_t n = _corners.size();
    for (size_t i = 0; i < n; ++i)
        AddLine(vb, _corners[i], _corners[(i + 1) % n], color, _frameWidth);
}

// Widens the segment by half the width on each side along its perpendicular (-uy, ux). From (0, 0)
// to (10, 0) with width 2 the offset is (0, 1), giving the corners (0, -1), (0, 1), (10, 1), (10,
// -1).
void UIRadarDrawView::AddLine(VertexBuilder& vb, Vector2 p1, Vector2 p2, Color32 color, float width)
{
    const float dx = p2.x - p1.x, dy = p2.y - p1.y;
    const float len = std::sqrt(dx * dx + dy * dy);
    float ux = 0, uy = 0;
    // Two neighbouring corners can coincide, for instance when both axes are at 0. The direction
    // then stays (0, 0) and the quad has no area, which avoids a division by 0.
    if (len > 0.00001f)
    {
        ux = dx / len;
        uy = dy / len;
    }
    const float ox = -uy * width / 2, oy = ux * width / 2;
    UIVertex quad[4] = {};
    const Vector2 at[4] = {{p1.x - ox, p1.y - oy}, {p1.x + ox, p1.y + oy}, {p2.x + ox, p2.y + oy}, {p2.x - ox, p2.y - oy}};
    for (int i = 0; i < 4; ++i)
    {
        quad[i].normal = {0, 0, 0};
        quad[i].tangent = {0, 0, 0, 0};
        quad[i].position = {at[i].x, at[i].y, 0};
        quad[i].color = color;
    }
    vb.AddUIVertexQuad(quad);
}

void UIRadarDrawView::Awake()
{
    // Gives null for an object that is gone or has no layout rectangle. The null is still appended
    // below, so later axes keep their authored index, and OnPopulateMesh draws nothing while it is
    // there.
    auto rectOf = [](const std::weak_ptr<GameObject>& w) -> std::shared_ptr<LayoutRect> {
        auto go = w.lock();
        if (!go || !go->IsAlive())
            return nullptr;
        auto* r = go->transform()->asLayoutRect();
        return r ? std::static_pointer_cast<LayoutRect>(r->shared_from_this()) : nullptr;
    };
    // Points assigned before waking win over the authored ones; the centre below follows the same
    // rule.
    if (!pointObjects.empty() && _points.empty())
    {
        for (auto& w : pointObjects)
            _points.push_back(rectOf(w));
        SetVerticesDirty();
    }
    if (!_centerPoint && centerObject.lock())
        set_centerPoint(rectOf(centerObject));
    // Once resolved, the authored references are dropped, so running Awake again adds no points
    // twice.
    pointObjects.clear();
    centerObject.reset();
}

void UIRadarDrawView::RegisterType()
{
    using Json = nlohmann::ordered_json;
    ComponentType type;
    type.name = "UIRadarDrawView";
    type.create = [] { return std::make_shared<UIRadarDrawView>(); };
    type.applySettings = [](Component& c, const Json& s, const SceneRefResolver& resolve) {
        auto& r = static_cast<UIRadarDrawView&>(c);
        if (!s.is_object())
            return;
        // A colour is assigned only when ColorValue reports one, so the constructor's default
        // stays otherwise. The fields are written directly, without the setters' dirty mark.
        Color col;
        if (uisettings::ColorValue(s, "fillColor", col))
            r._fillColor = col;
        if (uisettings::ColorValue(s, "frameColor", col))
            r._frameColor = col;
        uisettings::Number(s, "frameWidth", r._frameWidth);
        uisettings::Boolean(s, "raycastTarget", r.raycastTarget);
        if (auto it = s.find("points"); it != s.end() && !it->is_null())
        {
            if (!it->is_array())
                throw std::invalid_argument("setting \"points\": a list is expected");
            for (auto& ref : *it)
            {
                auto go = resolve(ref);
                if (!go)
                    throw std::invalid_argument("setting \"points\": no object of that id");
                // Only the object is kept at this stage; its rectangle is looked up in Awake.
                r.pointObjects.push_back(go);
            }
        }
        if (auto it = s.find("centerPoint"); it != s.end() && !it->is_null())
        {
            auto go = resolve(*it);
            if (!go)
                throw std::invalid_argument("setting \"centerPoint\": no object of that id");
            r.centerObject = go;
        }
    };
    // These are the same six keys that applySettings reads above; keep the two in step when adding
    // a setting.
    type.settingKeys = {"fillColor", "frameColor", "frameWidth", "raycastTarget", "points", "centerPoint"};
    ClassRegistry::Register(std::move(type));
}

} // namespace tessary
