// Scene readers of the UI component types.
#include "ui/UITypes.h"

#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "ui/Canvas.h"
#include "ui/CanvasRenderer.h"
#include "ui/EventSystem.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/RectMask2D.h"
#include "ui/Selectable.h"
#include "ui/StencilMask.h"

namespace engine {

namespace uisettings {

namespace {

// Being noreturn lets Enum end in a call to it without a return value.
[[noreturn]] void Bad(const char* key, const std::string& why)
{
    throw std::invalid_argument(std::string("setting \"") + key + "\": " + why);
}

// The limit of 1e30 lies well inside the range of float, so the narrowing below cannot turn a
// large finite double into infinity.
float Finite(const Json& v, const char* key)
{
    if (!v.is_number())
        Bad(key, "a number is expected");
    double d = v.get<double>();
    if (!std::isfinite(d) || std::fabs(d) > 1e30)
        Bad(key, "the number is out of range");
    return float(d);
}

// A missing member takes the default, while one that is present but not a number throws. The
// message names the whole setting, not the member.
float Field(const Json& o, const char* key, const char* field, float dflt)
{
    auto it = o.find(field);
    return it == o.end() ? dflt : Finite(*it, key);
}

// Null means that the key is absent. A JSON null under the key is not an object and throws.
const Json* Object(const Json& s, const char* key)
{
    auto it = s.find(key);
    if (it == s.end())
        return nullptr;
    if (!it->is_object())
        Bad(key, "an object is expected");
    return &*it;
}

} // namespace

// The readers from here on share one contract: an absent key returns false and leaves `out` as it
// was, a good value is stored and returns true, and a value of the wrong kind throws before `out`
// is touched. Callers rely on this when they pass a component's field directly or leave a local
// uninitialised until the reader returns true.
bool Number(const Json& s, const char* key, float& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return false;
    out = Finite(*it, key);
    return true;
}

bool Integer(const Json& s, const char* key, int& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return false;
    // A number written with a fraction, even 1.0, is parsed as floating point and is refused here.
    if (!it->is_number_integer())
        Bad(key, "an integer is expected");
    auto v = it->get<int64_t>();
    // Both ends, -2^30 and 2^30, are still accepted.
    if (v < -(1 << 30) || v > (1 << 30))
        Bad(key, "the integer is out of range");
    out = int(v);
    return true;
}

bool Boolean(const Json& s, const char* key, bool& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return false;
    if (!it->is_boolean())
        Bad(key, "a boolean is expected");
    out = it->get<bool>();
    return true;
}

// Replaces the whole vector: {"x": 5} gives (5, 0) and does not keep the old y. Both members are
// read before `out` is assigned, so a bad one leaves it unchanged.
bool Vec2(const Json& s, const char* key, Vector2& out)
{
    const Json* o = Object(s, key);
    if (!o)
        return false;
    out = {Field(*o, key, "x", 0), Field(*o, key, "y", 0)};
    return true;
}

bool Vec3(const Json& s, const char* key, Vector3& out)
{
    const Json* o = Object(s, key);
    if (!o)
        return false;
    out = {Field(*o, key, "x", 0), Field(*o, key, "y", 0), Field(*o, key, "z", 0)};
    return true;
}

// All four members default to 0, so a width given without a height makes a rectangle of zero
// height.
bool RectValue(const Json& s, const char* key, Rect& out)
{
    const Json* o = Object(s, key);
    if (!o)
        return false;
    out = {Field(*o, key, "x", 0), Field(*o, key, "y", 0), Field(*o, key, "width", 0),
        Field(*o, key, "height", 0)};
    return true;
}

// Missing channels become 1, not the current value: {"r": 0} gives (0, 1, 1, 1), and an empty
// object gives opaque white.
bool ColorValue(const Json& s, const char* key, Color& out)
{
    const Json* o = Object(s, key);
    if (!o)
        return false;
    out = {Field(*o, key, "r", 1), Field(*o, key, "g", 1), Field(*o, key, "b", 1), Field(*o, key, "a", 1)};
    return true;
}

bool Name(const Json& s, const char* key, std::string& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return false;
    if (!it->is_string())
        Bad(key, "a name is expected");
    out = it->get<std::string>();
    return true;
}

// Accepts either a listed name, compared exactly including case, or the integer value of a listed
// entry. Since both paths search the same list, a number with no entry is refused just like an
// unknown name, and `out` can only receive a listed value.
template <class E>
bool Enum(const Json& s, const char* key, std::initializer_list<std::pair<const char*, E>> names, E& out)
{
    auto it = s.find(key);
    if (it == s.end())
        return false;
    if (it->is_number_integer())
    {
        for (auto& [n, v] : names)
            if (int64_t(v) == it->get<int64_t>())
            {
                out = v;
                return true;
            }
        Bad(key, "no value " + it->dump());
    }
    if (!it->is_string())
        Bad(key, "a name or a number is expected");
    for (auto& [n, v] : names)
        if (it->get_ref<const std::string&>() == n)
        {
            out = v;
            return true;
        }
    Bad(key, "unknown name " + it->dump());
}

} // namespace uisettings

namespace {

using Json = nlohmann::ordered_json;
using namespace uisettings;

// Ties a scene type name to a factory and a settings reader. The reader is a plain function
// pointer, so the lambdas passed in cannot capture; what they need comes through their arguments.
// T needs a default constructor that make_shared can reach. Readers apply settings one at a time,
// so those read before an error stay applied.
template <class T>
void Register(const char* name, void (*read)(T&, const Json&, const SceneRefResolver&))
{
    ComponentType type;
    type.name = name;
    type.create = [] { return std::make_shared<T>(); };
    type.applySettings = [read](Component& c, const Json& s, const SceneRefResolver& resolve) {
        // Settings that are not an object are skipped without an error, and the component stays as
        // it was created. The cast is unchecked: the component must be a T, as one made by the
        // factory above is.
        if (s.is_object())
            read(static_cast<T&>(c), s, resolve);
    };
    ClassRegistry::Register(std::move(type));
}

template <class T>
std::shared_ptr<T> RefComponent(const Json& s, const char* key, const SceneRefResolver& resolve)
{
    auto it = s.find(key);
    if (it == s.end() || it->is_null())
        return nullptr;
    auto go = resolve(*it);
    if (!go)
        throw std::invalid_argument(std::string("setting \"") + key + "\": no object of that id");
    return go->GetComponent<T>();
}

// The colour goes through its setter, while raycastTarget is a plain field that Boolean fills only
// when the key is there.
void ReadGraphic(Graphic& g, const Json& s)
{
    Color c;
    if (ColorValue(s, "color", c))
        g.set_color(c);
    Boolean(s, "raycastTarget", g.raycastTarget);
}

// Overlays the authored entries on the block passed in, so colours that are not named keep their
// values. Within a named colour, however, missing channels become 1.
void ReadColors(ColorBlock& b, const Json& s)
{
    auto it = s.find("colors");
    if (it == s.end())
        return;
    if (!it->is_object())
        throw std::invalid_argument("setting \"colors\": an object is expected");
    const Json& o = *it;
    ColorValue(o, "normalColor", b.normalColor);
    ColorValue(o, "highlightedColor", b.highlightedColor);
    ColorValue(o, "pressedColor", b.pressedColor);
    ColorValue(o, "selectedColor", b.selectedColor);
    ColorValue(o, "disabledColor", b.disabledColor);
    Number(o, "colorMultiplier", b.colorMultiplier);
    Number(o, "fadeDuration", b.fadeDuration);
}

// Selectable's references resolve when the object wakes (the target may come later in
// the file): the reader stores the object and Awake looks the graphic up.
void ReadSelectable(Selectable& sel, const Json& s, const SceneRefResolver& resolve)
{
    bool on = true;
    if (Boolean(s, "interactable", on))
        sel.set_interactable(on);
    // Works on a copy and sets it back whole, so set_colors runs even when the scene has no
    // "colors".
    ColorBlock b = sel.colors();
    ReadColors(b, s);
    sel.set_colors(b);
    // An absent or null reference leaves the target as it is; an id that resolves to nothing is an
    // error.
    if (auto it = s.find("targetGraphic"); it != s.end() && !it->is_null())
    {
        auto go = resolve(*it);
        if (!go)
            throw std::invalid_argument("setting \"targetGraphic\": no object of that id");
        sel.targetGraphicObject = go;
    }
}

} // namespace

// Makes the shared graphic settings available to readers elsewhere, since ReadGraphic has internal
// linkage.
void uisettings::ReadGraphicSettings(Graphic& g, const Json& s)
{
    ReadGraphic(g, s);
}

void uisettings::ReadSelectableSettings(Selectable& sel, const Json& s, const SceneRefResolver& resolve)
{
    ReadSelectable(sel, s, resolve);
}

void RegisterUITypes()
{
    // StencilMask supplies its own registration; the types below are registered with a reader
    // written in place.
    StencilMask::RegisterType();
    // Anchors, position, size and pivot are written straight to the fields, and the single apply()
    // at the end takes them in together. A new setting must be read before that call.
    Register<LayoutRect>("LayoutRect", [](LayoutRect& r, const Json& s, const SceneRefResolver&) {
        Vector2 v;
        if (Vec2(s, "anchorMin", v))
            r.m_anchorMin = v;
        if (Vec2(s, "anchorMax", v))
            r.m_anchorMax = v;
        if (Vec2(s, "anchoredPosition", v))
            r.m_anchoredPosition = v;
        if (Vec2(s, "sizeDelta", v))
            r.m_sizeDelta = v;
        if (Vec2(s, "pivot", v))
            r.m_pivot = v;
        Vector3 v3;
        if (Vec3(s, "localScale", v3))
            r.set_localScale(v3);
        if (Vec3(s, "localEulerAngles", v3))
            r.set_localEulerAngles(v3);
        float z;
        // Only the depth is authored here; x and y go in as 0, ahead of apply().
        if (Number(s, "localZ", z))
            r.setLocalPositionRaw({0, 0, z});
        r.apply();
    });
    Register<Canvas>("Canvas", [](Canvas& c, const Json& s, const SceneRefResolver& resolve) {
        // Starts from the current mode, and the setter is called only if the scene names one.
        RenderMode mode = c.renderMode();
        if (Enum(s, "renderMode",
                {{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                    {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera}, {"WorldSpace", RenderMode::WorldSpace}},
                mode))
            c.set_renderMode(mode);
        float f;
        if (Number(s, "planeDistance", f))
            c.set_planeDistance(f);
        int order;
        if (Integer(s, "sortingOrder", order))
            c.set_sortingOrder(order);
        bool on;
        if (Boolean(s, "overrideSorting", on))
            c.set_overrideSorting(on);
        // Stores the object and does not look for a camera on it, so an object without one raises
        // no error at this point.
        if (auto it = s.find("worldCamera"); it != s.end() && !it->is_null())
        {
            auto go = resolve(*it);
            if (!go)
                throw std::invalid_argument("setting \"worldCamera\": no object of that id");
            c.worldCameraObject = go;
        }
    });
    // Each value is read whatever the scale mode is, so a scene may author settings for both
    // modes.
    Register<CanvasScaler>("CanvasScaler", [](CanvasScaler& c, const Json& s, const SceneRefResolver&) {
        ScaleMode mode = c.uiScaleMode();
        if (Enum(s, "uiScaleMode",
                {{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                    {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}},
                mode))
            c.set_uiScaleMode(mode);
        Vector2 v;
        if (Vec2(s, "referenceResolution", v))
            c.set_referenceResolution(v);
        float f;
        if (Number(s, "matchWidthOrHeight", f))
            c.set_matchWidthOrHeight(f);
        if (Number(s, "scaleFactor", f))
            c.set_scaleFactor(f);
    });
    // The fields themselves serve as outputs, so settings left out keep the component's defaults.
    Register<CanvasGroup>("CanvasGroup", [](CanvasGroup& g, const Json& s, const SceneRefResolver&) {
        Number(s, "alpha", g.alpha);
        Boolean(s, "interactable", g.interactable);
        Boolean(s, "blocksRaycasts", g.blocksRaycasts);
        Boolean(s, "ignoreParentGroups", g.ignoreParentGroups);
    });
    Register<CanvasRenderer>("CanvasRenderer", [](CanvasRenderer& r, const Json& s, const SceneRefResolver&) {
        Boolean(s, "cull", r.cull);
    });
    Register<Image>("Image", [](Image& img, const Json& s, const SceneRefResolver&) {
        ReadGraphic(img, s);
        Image::Type type = img.type();
        if (Enum(s, "type", {{"Simple", Image::Type::Simple}, {"Filled", Image::Type::Filled}}, type))
            img.set_type(type);
        Image::FillMethod method = img.fillMethod();
        if (Enum(s, "fillMethod",
                {{"Horizontal", Image::FillMethod::Horizontal}, {"Vertical", Image::FillMethod::Vertical}}, method))
            img.set_fillMethod(method);
        int origin;
        if (Integer(s, "fillOrigin", origin))
        {
            // Checked before the setter is called, so a bad origin never reaches the image.
            if (origin != 0 && origin != 1)
                throw std::invalid_argument("setting \"fillOrigin\": 0 or 1 is expected");
            img.set_fillOrigin(origin);
        }
        float f;
        if (Number(s, "fillAmount", f))
            img.set_fillAmount(f);
    });
    Register<RawImage>("RawImage", [](RawImage& img, const Json& s, const SceneRefResolver&) {
        ReadGraphic(img, s);
        Rect r;
        if (RectValue(s, "uvRect", r))
            img.set_uvRect(r);
    });
    Register<RectMask2D>("RectMask2D", [](RectMask2D& m, const Json& s, const SceneRefResolver&) {
        // Giving only one axis sets the other to 0.
        Vec2(s, "softness", m.softness);
    });
    Register<EventSystem>("EventSystem", [](EventSystem& e, const Json& s, const SceneRefResolver&) {
        int px;
        if (Integer(s, "pixelDragThreshold", px))
        {
            // Zero is allowed; only negative thresholds are refused.
            if (px < 0)
                throw std::invalid_argument("setting \"pixelDragThreshold\": not negative");
            e.pixelDragThreshold = px;
        }
    });
    Register<Button>("Button", [](Button& b, const Json& s, const SceneRefResolver& resolve) {
        ReadSelectable(b, s, resolve);
    });
    Register<Toggle>("Toggle", [](Toggle& t, const Json& s, const SceneRefResolver& resolve) {
        // The selectable settings come first, then those that only a toggle has.
        ReadSelectable(t, s, resolve);
        bool on;
        // Uses SetIsOnWithoutNotify because loading an authored state is not a click by the user.
        if (Boolean(s, "isOn", on))
            t.SetIsOnWithoutNotify(on);
        if (auto it = s.find("graphic"); it != s.end() && !it->is_null())
        {
            auto go = resolve(*it);
            if (!go)
                throw std::invalid_argument("setting \"graphic\": no object of that id");
            t.graphicObject = go;
        }
    });
    Register<ScrollView>("ScrollView", [](ScrollView& v, const Json& s, const SceneRefResolver& resolve) {
        // Both references follow the same rule: absent or null is skipped, and an id that cannot
        // be resolved throws with the key in the message.
        for (const char* key : {"content", "viewport"})
            if (auto it = s.find(key); it != s.end() && !it->is_null())
            {
                auto go = resolve(*it);
                if (!go)
                    throw std::invalid_argument(std::string("setting \"") + key + "\": no object of that id");
                (std::string(key) == "content" ? v.contentObject : v.viewportObject) = go;
            }
        Boolean(s, "horizontal", v.horizontal);
        Boolean(s, "vertical", v.vertical);
        Enum(s, "movementType",
            {{"Unrestricted", MovementType::Unrestricted}, {"Elastic", MovementType::Elastic},
                {"Clamped", MovementType::Clamped}},
            v.movementType);
        Number(s, "elasticity", v.elasticity);
        Boolean(s, "inertia", v.inertia);
        // Read into a local so that the range check comes before the field is written; 0 and 1
        // themselves are valid.
        float rate;
        if (Number(s, "decelerationRate", rate))
        {
            if (rate < 0 || rate > 1)
                throw std::invalid_argument("setting \"decelerationRate\": 0..1 is expected");
            v.decelerationRate = rate;
        }
    });
}

} // namespace engine
