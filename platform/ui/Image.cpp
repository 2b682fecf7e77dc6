/*
 * Turns sprite and texture settings into one four-vertex quad on the layout rectangle. The setters
 * do no geometry: each drops a write of the value already held, stores a new one and marks what
 * became stale, so the mesh is built in OnPopulateMesh from the fields as they stand then. A
 * sprite change dirties everything, while fill and uv changes dirty only the vertices. Both mesh
 * builders clear the builder first and leave it empty when the object has no layout rectangle.
 */
#include "ui/Image.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "ui/LayoutRect.h"

namespace engine {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Object> texture, Rect rect, Vector2 pivot, float ppu)
{
    auto finite = [](float v) { return std::isfinite(v); };
    // The finite test also refuses NaN, which would slip past the two comparisons with 0. Zero
    // width or height is accepted, and so is a null texture.
    if (!finite(rect.x) || !finite(rect.y) || !finite(rect.width) || !finite(rect.height) ||
        rect.width < 0 || rect.height < 0)
        throw std::invalid_argument("Sprite.Create: the rectangle must be finite and not negative");
    // Written as !(ppu > 0) so that NaN fails too; infinity needs the second test. SetNativeSize
    // divides by this value, so zero must not get in.
    if (!(ppu > 0) || !finite(ppu))
        throw std::invalid_argument("Sprite.Create: pixelsPerUnit must be positive");
    auto s = std::make_shared<Sprite>();
    s->m_texture = std::move(texture);
    s->m_rect = rect;
    s->m_pivot = pivot;
    s->m_ppu = ppu;
    if (s->m_texture)
        s->set_name(s->m_texture->name());
    return s;
}

void Image::set_sprite(std::shared_ptr<Sprite> sprite)
{
    if (sprite == m_sprite)
        return;
    m_sprite = std::move(sprite);
    SetAllDirty();
}

void Image::set_type(Type t)
{
    if (t == m_type)
        return;
    m_type = t;
    SetVerticesDirty();
}

void Image::set_fillMethod(FillMethod m)
{
    if (m == m_fillMethod)
        return;
    m_fillMethod = m;
    SetVerticesDirty();
}

void Image::set_fillOrigin(int origin)
{
    if (origin == m_fillOrigin)
        return;
    m_fillOrigin = origin;
    SetVerticesDirty();
}

void Image::set_fillAmount(float amount)
{
    // NaN is handled first because clamp would hand it back, and a stored NaN never equals
    // anything, so the early return below could not work. 1.5 is stored as 1.
    amount = std::isnan(amount) ? 0.0f : std::clamp(amount, 0.0f, 1.0f);
    if (amount == m_fillAmount)
        return;
    m_fillAmount = amount;
    SetVerticesDirty();
}

void Image::SetNativeSize()
{
    auto* r = rectTransform();
    if (!r || !m_sprite)
        return;
    // A 64 x 32 sprite at 200 pixels per unit gives k = 0.5 and a size of 32 x 16.
    float k = 100.0f / m_sprite->pixelsPerUnit();
    Rect sr = m_sprite->rect();
    // With both anchors at one point the parent's size drops out of the size formula, so sizeDelta
    // alone is the final size.
    r->set_anchorMax(r->anchorMin());
    r->set_sizeDelta({sr.width * k, sr.height * k});
}

void Image::OnPopulateMesh(VertexBuilder& vb)
{
    vb.Clear();
    auto* r = rectTransform();
    if (!r)
        return;
    Rect rc = r->rect();
    float x0 = rc.x, y0 = rc.y, x1 = rc.x + rc.width, y1 = rc.y + rc.height;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
    if (m_type == Type::Filled)
    {
        // The builder is already cleared, so an empty fill draws nothing instead of a quad of zero
        // width.
        if (m_fillAmount <= 0)
            return;
        float f = m_fillAmount;
        // Any origin other than 1 fills from the left or bottom.
        bool fromEnd = m_fillOrigin == 1;
        if (m_fillMethod == FillMethod::Horizontal)
        {
            if (fromEnd)
            {
                // Position and uv are cut by the same share, so the picture is cropped, not
                // squeezed. For x from 0 to 200 and f = 0.25, x0 becomes 150 and u0 0.75: the last
                // quarter of the texture on the last quarter of the rectangle.
                x0 = x1 - (x1 - x0) * f;
                u0 = 1 - f;
            }
            else
            {
                x1 = x0 + (x1 - x0) * f;
                u1 = f;
            }
        }
        else if (fromEnd)
        {
            y0 = y1 - (y1 - y0) * f;
            v0 = 1 - f;
        }
        else
        {
            y1 = y0 + (y1 - y0) * f;
            v1 = f;
        }
    }
    Color32 c = Color32::From(m_color);
    vb.AddVert({x0, y0, 0}, c, {u0, v0, 0, 0});
    vb.AddVert({x0, y1, 0}, c, {u0, v1, 0, 0});
    vb.AddVert({x1, y1, 0}, c, {u1, v1, 0, 0});
    vb.AddVert({x1, y0, 0}, c, {u1, v0, 0, 0});
    // The corners run lower-left, upper-left, upper-right, lower-right; the two triangles share
    // the diagonal 0-2 and wind the same way.
    vb.AddTriangle(0, 1, 2);
    vb.AddTriangle(2, 3, 0);
}

void RawImage::set_texture(std::shared_ptr<Object> t)
{
    if (t == m_texture)
        return;
    m_texture = std::move(t);
    // The quad does not depend on the texture, so the vertices stay valid.
    SetMaterialDirty();
}

void RawImage::set_uvRect(Rect r)
{
    if (r == m_uvRect)
        return;
    m_uvRect = r;
    SetVerticesDirty();
}

void RawImage::OnPopulateMesh(VertexBuilder& vb)
{
    vb.Clear();
    auto* r = rectTransform();
    if (!r)
        return;
    Rect rc = r->rect();
    Rect uv = m_uvRect;
    Color32 c = Color32::From(m_color);
    // The uv rectangle is passed on unclamped: a width of 2 gives u from 0 to 2 across the quad.
    vb.AddVert({rc.x, rc.y, 0}, c, {uv.x, uv.y, 0, 0});
    vb.AddVert({rc.x, rc.y + rc.height, 0}, c, {uv.x, uv.y + uv.height, 0, 0});
    vb.AddVert({rc.x + rc.width, rc.y + rc.height, 0}, c, {uv.x + uv.width, uv.y + uv.height, 0, 0});
    vb.AddVert({rc.x + rc.width, rc.y, 0}, c, {uv.x + uv.width, uv.y, 0, 0});
    vb.AddTriangle(0, 1, 2);
    vb.AddTriangle(2, 3, 0);
}

} // namespace engine
