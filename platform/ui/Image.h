#pragma once
// Images: a sprite (a texture and a pixel rectangle of it) drawn over the layout rectangle,
// optionally filled only in part; and RawImage, a whole texture with a uv rectangle.
// Scenes author "Image" with "color" {r, g, b, a}, "raycastTarget", "fillAmount",
// "type" ("Simple", "Filled"), "fillMethod" ("Horizontal", "Vertical"), "fillOrigin";
// "RawImage" with "color", "raycastTarget", "uvRect" {x, y, width, height}.
// Main thread only.
#include <memory>

#include "engine/Object.h"
#include "ui/Graphic.h"

namespace engine {

class Texture2D;

class Sprite : public Object
{
public:
    // Throws std::invalid_argument for a negative or non-finite rectangle or pixelsPerUnit <= 0.
    static std::shared_ptr<Sprite> Create(std::shared_ptr<Object> texture, Rect rect,
        Vector2 pivot = {0.5f, 0.5f}, float pixelsPerUnit = 100);

    const std::shared_ptr<Object>& texture() const { return m_texture; }
    Rect rect() const { return m_rect; }
    Vector2 pivot() const { return m_pivot; }
    float pixelsPerUnit() const { return m_ppu; }

private:
    std::shared_ptr<Object> m_texture;
    Rect m_rect;
    Vector2 m_pivot;
    float m_ppu = 100;
};

class Image : public MaskableGraphic
{
public:
    enum class Type
    {
        Simple = 0,
        Filled = 3,
    };
    enum class FillMethod
    {
        Horizontal = 0,
        Vertical = 1,
    };

    const std::shared_ptr<Sprite>& sprite() const { return m_sprite; }
    void set_sprite(std::shared_ptr<Sprite> sprite);
    Type type() const { return m_type; }
    void set_type(Type t);
    FillMethod fillMethod() const { return m_fillMethod; }
    void set_fillMethod(FillMethod m);
    // 0: from the left (or bottom), 1: from the right (or top).
    int fillOrigin() const { return m_fillOrigin; }
    void set_fillOrigin(int origin);
    float fillAmount() const { return m_fillAmount; }
    void set_fillAmount(float amount); // clamped to 0..1
    // Sizes the rectangle to the sprite's pixels (scaled by 100 / pixelsPerUnit).
    void SetNativeSize();

    std::shared_ptr<Component> Clone() const override { return std::shared_ptr<Image>(new Image(*this)); }
    Image() = default;

protected:
    Image(const Image&) = default;
    void OnPopulateMesh(VertexBuilder& vb) override;

private:
    std::shared_ptr<Sprite> m_sprite;
    Type m_type = Type::Simple;
    FillMethod m_fillMethod = FillMethod::Horizontal;
    int m_fillOrigin = 0;
    float m_fillAmount = 1;
};

class RawImage : public MaskableGraphic
{
public:
    const std::shared_ptr<Object>& texture() const { return m_texture; }
    void set_texture(std::shared_ptr<Object> t);
    Rect uvRect() const { return m_uvRect; }
    void set_uvRect(Rect r);

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<RawImage>(new RawImage(*this));
    }
    RawImage() = default;

protected:
    RawImage(const RawImage&) = default;
    void OnPopulateMesh(VertexBuilder& vb) override;

private:
    std::shared_ptr<Object> m_texture;
    Rect m_uvRect{0, 0, 1, 1};
};

} // namespace engine
