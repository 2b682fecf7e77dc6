/*
 * Checks a scene object, then reads or writes one of its properties. Most operations pass their
 * pointer and their own name through Live, which throws for a null or destroyed object and
 * otherwise yields a reference to work on. Single-component setters for vectors and colours are
 * generated by two macros that copy the value, change one field and write it back. The Bezier
 * moves differ in that they outlast the call: StartBezier records the curve in a BezierMove, which
 * the tween then calls at each step.
 */
#include "Framework/Extension/UnityEngineObjectExtention.h"

#include <cmath>
#include <stdexcept>

#include "Framework/UI/UIMatchContentSize.h"
#include "engine/GameObject.h"
#include "ui/Image.h"
#include "ui/LayoutRect.h"
#include "ui/UIWorld.h"

namespace tessary {

namespace {

using namespace engine;

// Both tests are needed because a destroyed object can still sit behind a non-null pointer. The
// two strings go into the message, as in "SetPositionX: the transform is null or destroyed".
template <class T>
T& Live(T* obj, const char* op, const char* what)
{
    if (!obj || !obj->IsAlive())
        throw std::invalid_argument(std::string(op) + ": the " + what + " is null or destroyed");
    return *obj;
}

Transform& T(Transform* t, const char* op) { return Live(t, op, "transform"); }
LayoutRect& R(LayoutRect* r, const char* op) { return Live(r, op, "layout rectangle"); }
Image& I(Image* i, const char* op) { return Live(i, op, "image"); }
// For the overloads that take a scene object: the liveness check is made on the object itself, and
// the error names it rather than its transform.
Transform& OfObject(GameObject* go, const char* op) { return *Live(go, op, "scene object").transform(); }

// Sets the parent before its children and stops at the first inactive object on each branch, so
// everything below an inactive child keeps its old layer.
void Walk(Transform* t, int layer)
{
    GameObject* go = t->gameObject();
    if (!go || !go->activeInHierarchy())
        return;
    go->layer = layer;
    for (auto* child : t->children())
        Walk(child, layer);
}

} // namespace

bool UnityEngineObjectExtention::IsNull(const Object* obj) { return !obj || !obj->IsAlive(); }

// The cast result serves as the bool: null input or an object of another type gives false.
// Liveness is not consulted, unlike in IsNull.
bool UnityEngineObjectExtention::IsGameObject(const Object* obj) { return dynamic_cast<const GameObject*>(obj); }

void UnityEngineObjectExtention::SetPosition(Transform* t, float x, float y, float z)
{
    T(t, "SetPosition").set_position({x, y, z});
}

void UnityEngineObjectExtention::SetPosition(GameObject* go, float x, float y, float z)
{
    OfObject(go, "SetPosition").set_position({x, y, z});
}

void UnityEngineObjectExtention::SetLocalPosition(Transform* t, float x, float y, float z)
{
    T(t, "SetLocalPosition").set_localPosition({x, y, z});
}

void UnityEngineObjectExtention::SetLocalPosition(GameObject* go, float x, float y, float z)
{
    OfObject(go, "SetLocalPosition").set_localPosition({x, y, z});
}

// Get and Set are the accessor names of one property, and #Name turns the method's name into the
// text for the error message. The getter's result is copied, so nothing changes until Set runs:
// SetPositionY with 9 on (1, 2, 3) writes (1, 9, 3). The rotation setters take the same route
// through the three Euler angles.
#define AXIS_SETTER(Name, Get, Set, field)                                    \
    void UnityEngineObjectExtention::Name(Transform* t, float v)              \
    {                                                                         \
        auto& tr = T(t, #Name);                                               \
        auto value = tr.Get();                                                \
        value.field = v;                                                      \
        tr.Set(value);                                                        \
    }

AXIS_SETTER(SetPositionX, position, set_position, x)
AXIS_SETTER(SetPositionY, position, set_position, y)
AXIS_SETTER(SetPositionZ, position, set_position, z)
AXIS_SETTER(SetLocalPositionX, localPosition, set_localPosition, x)
AXIS_SETTER(SetLocalPositionY, localPosition, set_localPosition, y)
AXIS_SETTER(SetLocalPositionZ, localPosition, set_localPosition, z)
AXIS_SETTER(SetLocalRotationX, localEulerAngles, set_localEulerAngles, x)
AXIS_SETTER(SetLocalRotationY, localEulerAngles, set_localEulerAngles, y)
AXIS_SETTER(SetLocalRotationZ, localEulerAngles, set_localEulerAngles, z)
AXIS_SETTER(SetLocalScaleX, localScale, set_localScale, x)
AXIS_SETTER(SetLocalScaleY, localScale, set_localScale, y)
AXIS_SETTER(SetLocalScaleZ, localScale, set_localScale, z)
#undef AXIS_SETTER

void UnityEngineObjectExtention::SetAnchoredPosition(LayoutRect* r, float x, float y)
{
    R(r, "SetAnchoredPosition").set_anchoredPosition({x, y});
}

void UnityEngineObjectExtention::SetAnchoredPositionX(LayoutRect* r, float v)
{
    auto& rt = R(r, "SetAnchoredPositionX");
    // The current y is read back because the setter takes both coordinates at once.
    rt.set_anchoredPosition({v, rt.anchoredPosition().y});
}

void UnityEngineObjectExtention::SetAnchoredPositionY(LayoutRect* r, float v)
{
    auto& rt = R(r, "SetAnchoredPositionY");
    rt.set_anchoredPosition({rt.anchoredPosition().x, v});
}

void UnityEngineObjectExtention::GetAnchoredPosition(LayoutRect* r, float& x, float& y)
{
    Vector2 p = R(r, "GetAnchoredPosition").anchoredPosition();
    x = p.x;
    y = p.y;
}

void UnityEngineObjectExtention::SetAnchorMin(LayoutRect* r, float x, float y)
{
    R(r, "SetAnchorMin").set_anchorMin({x, y});
}

void UnityEngineObjectExtention::SetAnchorMax(LayoutRect* r, float x, float y)
{
    R(r, "SetAnchorMax").set_anchorMax({x, y});
}

void UnityEngineObjectExtention::SetSizeDelta(LayoutRect* r, float x, float y)
{
    R(r, "SetSizeDelta").set_sizeDelta({x, y});
}

float UnityEngineObjectExtention::GetRectWidth(LayoutRect* r) { return R(r, "GetRectWidth").rect().width; }

void UnityEngineObjectExtention::SetRotation(Transform* t, float x, float y, float z)
{
    T(t, "SetRotation").set_rotation(Quaternion::Euler(x, y, z));
}

void UnityEngineObjectExtention::SetLocalRotation(Transform* t, float x, float y, float z)
{
    T(t, "SetLocalRotation").set_localRotation(Quaternion::Euler(x, y, z));
}

void UnityEngineObjectExtention::SetLocalScale(Transform* t, float x, float y, float z)
{
    T(t, "SetLocalScale").set_localScale({x, y, z});
}

void UnityEngineObjectExtention::SetLocalScale(Transform* t, float s)
{
    T(t, "SetLocalScale").set_localScale({s, s, s});
}

void UnityEngineObjectExtention::SetPositionAndRotation(
    Transform* t, float x, float y, float z, float rx, float ry, float rz)
{
    T(t, "SetPositionAndRotation").SetPositionAndRotation({x, y, z}, Quaternion::Euler(rx, ry, rz));
}

void UnityEngineObjectExtention::SetPositionAndRotationZ(Transform* t, float x, float y, float z, float ry, float rz)
{
    auto& tr = T(t, "SetPositionAndRotationZ");
    // The current x angle is read while the arguments are built, before the call changes the
    // rotation. Both ry and rz replace the old angles.
    tr.SetPositionAndRotation({x, y, z}, Quaternion::Euler(tr.eulerAngles().x, ry, rz));
}

void UnityEngineObjectExtention::GetInputMousePosition(float& x, float& y)
{
    Vector3 p = Input::mousePosition();
    x = p.x;
    y = p.y;
}

void UnityEngineObjectExtention::GetInputTouchPosition(const Touch& touch, float& x, float& y)
{
    x = touch.position.x;
    y = touch.position.y;
}

float UnityEngineObjectExtention::Argument(Vector2 v)
{
    // asin alone covers only the right half-plane, so a negative x is mirrored. For (-1, -1) asin
    // gives about -0.785 and the result is about 3.927, which is 225 degrees. The vector must not
    // be zero, since 0 / 0 makes the result NaN.
    float a = std::asin(v.y / std::sqrt(v.x * v.x + v.y * v.y));
    return v.x < 0 ? 3.1415927f - a : a;
}

// Positive when b lies counter-clockwise of a, negative when clockwise and 0 when they are
// parallel: (1, 0) and (0, 1) give 1. Swapping the arguments flips the sign.
float UnityEngineObjectExtention::Cross(Vector2 a, Vector2 b) { return a.x * b.y - a.y * b.x; }

void UnityEngineObjectExtention::SetFillAmount(Image* image, float amount)
{
    I(image, "SetFillAmount").set_fillAmount(amount);
}

void UnityEngineObjectExtention::SetColorRGBA(Image* image, float r, float g, float b, float a)
{
    I(image, "SetColorRGBA").set_color({r, g, b, a});
}

// Same copy, change and write-back as AXIS_SETTER, so the other three channels keep their values.
#define COLOR_SETTER(Name, field)                              \
    void UnityEngineObjectExtention::Name(Image* image, float v) \
    {                                                          \
        auto& img = I(image, #Name);                           \
        Color c = img.color();                                 \
        c.field = v;                                           \
        img.set_color(c);                                      \
    }

COLOR_SETTER(SetColorR, r)
COLOR_SETTER(SetColorG, g)
COLOR_SETTER(SetColorB, b)
COLOR_SETTER(SetColorA, a)
#undef COLOR_SETTER

void UnityEngineObjectExtention::ForceRebuildLayoutImmediate(LayoutRect* r)
{
    auto& rect = R(r, "ForceRebuildLayoutImmediate");
    // The rebuild runs before the matcher is marked. Having no matcher above the rectangle is
    // normal and ends the work here.
    Layout::ForceRebuildImmediate(&rect);
    if (auto matcher = rect.GetComponentInParent<UIMatchContentSize>(true))
        matcher->MarkBuildLayoutDirty();
}

void UnityEngineObjectExtention::SetLayer(GameObject* go, int layer)
{
    if (!go || !go->IsAlive())
        return;
    Walk(go->transform(), layer);
}

std::shared_ptr<InstantiateOperation> UnityEngineObjectExtention::InstantiateAsync(
    const std::shared_ptr<GameObject>& original, int count, Transform* parent)
{
    // The engine:: qualifier is required: the bare name would find this member function first and
    // call it again without end.
    return engine::InstantiateAsync(original, count, parent);
}

namespace {

// The one record a Bezier move keeps while its tween lives.
struct BezierMove
{
    // Locked anew at each step, so the tween does not keep the rectangle alive between steps.
    std::weak_ptr<LayoutRect> rect;
    Vector2 start, control, end;
    bool local;

    // Called by the tween with its progress t. The weights u*u, 2*t*u and t*t add up to 1, so t =
    // 0 gives the start and t = 1 the end. Halfway from (0, 0) through (10, 20) to (20, 0) the
    // point is (10, 10): the control point pulls the path without lying on it.
    void operator()(float t) const
    {
        auto r = rect.lock();
        // A failed lock means the memory is gone; the second test catches a rectangle that was
        // destroyed while something else still holds a pointer to it.
        if (!r || !r->IsAlive())
            return;
        const float u = 1 - t;
        const Vector2 p{u * u * start.x + 2 * t * u * control.x + t * t * end.x,
            u * u * start.y + 2 * t * u * control.y + t * t * end.y};
        if (local)
            r->set_localPosition({p.x, p.y, 0});
        else
            r->set_anchoredPosition(p);
    }
};

// The tween itself only runs a number from 0 to 1, and the BezierMove given as its setter turns
// that into a position. The start point is read here, at the call, so moving the rectangle before
// the first step does not shift the curve.
engine::Tween StartBezier(const char* what, LayoutRect* r, Vector2 control, Vector2 end, float duration,
    bool local)
{
    LayoutRect& rect = R(r, what);
    BezierMove move;
    // shared_from_this needs a rectangle already owned by a shared_ptr; otherwise it throws
    // std::bad_weak_ptr.
    move.rect = std::static_pointer_cast<LayoutRect>(rect.shared_from_this());
    if (local)
    {
        // The start must come from the same property that the steps write, or the first step would
        // make the rectangle jump.
        const engine::Vector3 p = rect.localPosition();
        move.start = {p.x, p.y};
    }
    else
        move.start = rect.anchoredPosition();
    move.control = control;
    move.end = end;
    move.local = local;
    // No tween target: the tween outlives a destroyed rectangle, as its scripts expect.
    return engine::Tweens::To([] { return 0.0f; }, std::move(move), 1.0f, duration);
}

} // namespace

engine::Tween UnityEngineObjectExtention::DOBezierAnchorMove(LayoutRect* r, Vector2 control, Vector2 end,
    float duration)
{
    return StartBezier("DOBezierAnchorMove", r, control, end, duration, false);
}

engine::Tween UnityEngineObjectExtention::DOBezierLocalMove(LayoutRect* r, Vector2 control, Vector2 end,
    float duration)
{
    return StartBezier("DOBezierLocalMove", r, control, end, duration, true);
}

} // namespace tessary
