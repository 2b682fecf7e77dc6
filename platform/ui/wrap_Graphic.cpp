// Graphics for the scripts: Engine.Graphic, MaskableGraphic, Image (with Sprite and its
// enums), RawImage, and the mesh types Engine.UIVertex and Engine.VertexBuilder.
//
// Ownership: graphics are scene components; sprites are engine objects shared by whoever
// holds them; UIVertex and VertexBuilder values made by scripts are copies owned by Lua.
#include "lua/Lua.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "ui/Canvas.h"
#include "ui/LayoutRect.h"
#include "ui/CanvasRenderer.h"
#include "ui/Image.h"
#include "ui/UIWorld.h"

// Publishes the graphic classes, sprites and mesh-building types to Lua. The graphic classes are
// registered from base to derived, Graphic, then MaskableGraphic, then Image and RawImage, and
// each names its direct base, so shared members are bound once. A script can build geometry by
// making UIVertex values, appending them to a VertexBuilder and reading the result as a list.
// Lambdas step in where a C++ signature uses an array reference or an output parameter.
LUA_BINDINGS(Graphic)
{
    using namespace engine;
    // The color and material properties go through setters, while raycastTarget is a bare field
    // whose change calls nothing. The three dirty methods let a script ask for an update itself,
    // and rebuildCount lets it observe the rebuilds.
    lua::Class<Graphic, Component>(L, "Engine.Graphic")
        .Property("color", &Graphic::color, &Graphic::set_color)
        .Field("raycastTarget", &Graphic::raycastTarget)
        .Property("material", &Graphic::material, &Graphic::set_material)
        .Property("materialForRendering", &Graphic::materialForRendering)
        .StaticProperty("defaultGraphicMaterial", &Graphic::defaultGraphicMaterial)
        .Property("canvasRenderer", &Graphic::canvasRenderer)
        .Property("canvas", &Graphic::canvas)
        .Property("rectTransform", &Graphic::rectTransform)
        .Method("SetAllDirty", &Graphic::SetAllDirty)
        .Method("SetVerticesDirty", &Graphic::SetVerticesDirty)
        .Method("SetMaterialDirty", &Graphic::SetMaterialDirty)
        .Property("rebuildCount", &Graphic::rebuildCount)
        .Method("CrossFadeColor", &Graphic::CrossFadeColor)
        .Method("CrossFadeAlpha", &Graphic::CrossFadeAlpha)
        .Method("Raycast", &Graphic::Raycast);

    lua::Class<MaskableGraphic, Graphic>(L, "Engine.MaskableGraphic")
        .Field("maskable", &MaskableGraphic::maskable)
        .Method("SetClipRect", &MaskableGraphic::SetClipRect)
        .Method("RecalculateMasking", &MaskableGraphic::RecalculateMasking)
        .Property("shouldRecalculateStencil", &MaskableGraphic::shouldRecalculateStencil)
        .Property("stencilValue", &MaskableGraphic::stencilValue)
        .Property("isMaskingGraphic", &MaskableGraphic::isMaskingGraphic)
        .Property("maskMaterial", &MaskableGraphic::maskMaterial)
        .Method("GetModifiedMaterial", &MaskableGraphic::GetModifiedMaterial);

    // Create can be called without its last two arguments, which are then (0.5, 0.5) and 100. The
    // four properties have getters only, so a script that wants other values creates another
    // sprite.
    lua::Class<Sprite, Object>(L, "Engine.Sprite")
        .Static("Create", &Sprite::Create, lua::Defaults(Vector2{0.5f, 0.5f}, 100.0f))
        .Property("texture", &Sprite::texture)
        .Property("rect", &Sprite::rect)
        .Property("pivot", &Sprite::pivot)
        .Property("pixelsPerUnit", &Sprite::pixelsPerUnit);

    // Both enums are registered on the class itself rather than under a global name, as they are
    // nested in Image in C++ too.
    lua::Class<Image, MaskableGraphic>(L, "Engine.Image")
        .Enum<Image::Type>("Type", {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}})
        .Enum<Image::FillMethod>("FillMethod",
            {{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical}})
        .Property("sprite", &Image::sprite, &Image::set_sprite)
        .Property("type", &Image::type, &Image::set_type)
        .Property("fillMethod", &Image::fillMethod, &Image::set_fillMethod)
        .Property("fillOrigin", &Image::fillOrigin, &Image::set_fillOrigin)
        .Property("fillAmount", &Image::fillAmount, &Image::set_fillAmount)
        .Method("SetNativeSize", &Image::SetNativeSize);

    lua::Class<RawImage, MaskableGraphic>(L, "Engine.RawImage")
        .Property("texture", &RawImage::texture, &RawImage::set_texture)
        .Property("uvRect", &RawImage::uvRect, &RawImage::set_uvRect);

    // A vertex stores its colour in 8 bits, so the color property loses precision on a round trip:
    // 0.5 becomes 127.5, is stored as 128 and reads back as about 0.502. Values above 1 are stored
    // as 255, and negative ones as 0.
    lua::Class<UIVertex>(L, "Engine.UIVertex")
        .Factory([] { return UIVertex::simpleVert(); })
        .StaticProperty("simpleVert", [] { return UIVertex::simpleVert(); })
        .Field("position", &UIVertex::position)
        .Field("normal", &UIVertex::normal)
        .Field("tangent", &UIVertex::tangent)
        .Property("color", [](const UIVertex& v) { return v.color.ToColor(); },
            [](UIVertex& v, Color c) { v.color = Color32::From(c); })
        .Property("color32", [](const UIVertex& v) {
            // Gives the stored bytes as four whole numbers in the order r, g, b, a; a new vertex
            // gives 255 four times.
            return std::vector<int>{v.color.r, v.color.g, v.color.b, v.color.a};
        })
        .Field("uv0", &UIVertex::uv0)
        .Field("uv1", &UIVertex::uv1)
        .Field("uv2", &UIVertex::uv2)
        .Field("uv3", &UIVertex::uv3);

    // AddVert is overloaded, so its bare address would be ambiguous and Pick names the wanted
    // signature. Scripts get only the form that takes a complete vertex.
    lua::Class<VertexBuilder>(L, "Engine.VertexBuilder")
        .Constructor<>()
        .Property("currentVertCount", &VertexBuilder::currentVertCount)
        .Property("currentIndexCount", &VertexBuilder::currentIndexCount)
        .Method("Clear", &VertexBuilder::Clear)
        .Method("AddVert", lua::Pick<void(const UIVertex&)>(&VertexBuilder::AddVert))
        .Method("AddTriangle", &VertexBuilder::AddTriangle)
        .Method("AddUIVertexQuad",
            [](VertexBuilder& vb, const std::vector<UIVertex>& quad) {
                // The C++ method takes an array of exactly four, but a script's list can have any
                // length. Checking first keeps the subscripts below within bounds and leaves the
                // builder untouched on failure.
                if (quad.size() != 4)
                    throw std::invalid_argument("a quad needs 4 vertices");
                const UIVertex q[4] = {quad[0], quad[1], quad[2], quad[3]};
                vb.AddUIVertexQuad(q);
            })
        .Method("AddUIVertexStream", &VertexBuilder::AddUIVertexStream)
        .Method("AddUIVertexTriangleStream", &VertexBuilder::AddUIVertexTriangleStream)
        .Method("GetUIVertexStream",
            [](const VertexBuilder& vb) {
                // The output parameter becomes a return value, so each call gives the script a new
                // list, empty for a builder without triangles.
                std::vector<UIVertex> out;
                vb.GetUIVertexStream(out);
                return out;
            })
        .Method("PopulateUIVertex", [](const VertexBuilder& vb, int i) {
            UIVertex v;
            // A bad index throws std::out_of_range; -1 does so as well, because it converts to a
            // huge size_t.
            vb.PopulateUIVertex(v, i);
            // The script receives a copy, so an edited vertex takes effect only after SetUIVertex
            // writes it back.
            return v;
        })
        .Method("SetUIVertex", &VertexBuilder::SetUIVertex);
}
