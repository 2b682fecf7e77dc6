// Native.UIRadarDrawView, Native.UISoftMask and Native.HoleImage for the scripts (also their
// scene component types of the same names).
#include "Framework/UI/HoleImage.h"
#include "Framework/UI/UIRadarDrawView.h"
#include "Framework/UI/UISoftMask.h"
#include "lua/Lua.h"
#include "render/Material.h"
#include "ui/LayoutRect.h"

namespace {

// Static initialisation runs the three registrations in this order. A further component type bound
// in this source would need its own call here to be registered alongside them.
[[maybe_unused]] const bool kRegistered = [] {
    tessary::UIRadarDrawView::RegisterType();
    tessary::UISoftMask::RegisterType();
    tessary::HoleImage::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(UIRadarDrawView)
{
    using namespace tessary;
    using engine::LayoutRect;
    // Points is given a getter only, so a script replaces the list through SetPoints. The lambdas
    // for SetPoints and centerPoint spell out the argument types the binding converts to, shared
    // pointers to LayoutRect; the centre pointer is then moved into its setter.
    lua::Class<UIRadarDrawView, engine::MaskableGraphic>(L, "Native.UIRadarDrawView")
        .Property("Points", &UIRadarDrawView::Points)
        .Method("SetPoints",
            [](UIRadarDrawView& r, const std::vector<std::shared_ptr<LayoutRect>>& points) { r.SetPoints(points); })
        .Property("centerPoint", &UIRadarDrawView::centerPoint,
            [](UIRadarDrawView& r, std::shared_ptr<LayoutRect> c) { r.set_centerPoint(std::move(c)); })
        .Method("SetPercentage", &UIRadarDrawView::SetPercentage)
        .Method("GetPercentage", &UIRadarDrawView::GetPercentage)
        .Property("FillColor", &UIRadarDrawView::FillColor, &UIRadarDrawView::set_FillColor)
        .Property("frameColor", &UIRadarDrawView::frameColor, &UIRadarDrawView::set_frameColor)
        .Property("frameWidth", &UIRadarDrawView::frameWidth, &UIRadarDrawView::set_frameWidth);

    // The four soft values are plain fields with no setter named here; Update and UpdateMaterial
    // are bound as separate calls.
    lua::Class<UISoftMask, engine::Component>(L, "Native.UISoftMask")
        .Field("softLeft", &UISoftMask::softLeft)
        .Field("softRight", &UISoftMask::softRight)
        .Field("softUp", &UISoftMask::softUp)
        .Field("softDown", &UISoftMask::softDown)
        .Field("currentMaterial", &UISoftMask::currentMaterial)
        .Method("Update", &UISoftMask::Update)
        .Method("UpdateMaterial", &UISoftMask::UpdateMaterial);

    // No members are added here, so this line gives the scripts the type name and its link to the
    // engine::Image base.
    lua::Class<HoleImage, engine::Image>(L, "Native.HoleImage");
}
