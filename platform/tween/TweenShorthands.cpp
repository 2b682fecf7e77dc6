// Property tweens of engine objects: transforms, materials and volumes (and, in
// TweenUi.cpp, the UI types). Each property is a pair of plain functions, so making and
// killing such a tween allocates nothing once the pools are warm; the written object is
// the tween's target.
#include <stdexcept>

#include "engine/GameObject.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "render/Volume.h"
#include "tween/Tween.h"

namespace engine {

namespace {

// The cast is unchecked. It holds because the tables that use it are passed only by the functions
// below that take a `Transform*`.
Transform& T(Object& o) { return static_cast<Transform&>(o); }

// Fills three of the four lanes and leaves out[3] as it was, which suits the tables declared with
// 3 components.
void Put3(float out[4], Vector3 v)
{
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}
Vector3 Get3(const float in[4]) { return {in[0], in[1], in[2]}; }

const TweenProperty kLocalPosition{3, false,
    [](Object& o, int, float out[4]) { Put3(out, T(o).localPosition()); },
    [](Object& o, int, const float in[4]) { T(o).set_localPosition(Get3(in)); }};
const TweenProperty kPosition{3, false,
    [](Object& o, int, float out[4]) { Put3(out, T(o).position()); },
    [](Object& o, int, const float in[4]) { T(o).set_position(Get3(in)); }};
const TweenProperty kLocalScale{3, false,
    [](Object& o, int, float out[4]) { Put3(out, T(o).localScale()); },
    [](Object& o, int, const float in[4]) { T(o).set_localScale(Get3(in)); }};
// The one table here with the flag set: its four lanes form a single quaternion, not independent
// numbers. The lane order x, y, z, w must match the array built in LocalRotation.
const TweenProperty kLocalRotation{4, true,
    [](Object& o, int, float out[4]) {
        Quaternion q = T(o).localRotation();
        out[0] = q.x;
        out[1] = q.y;
        out[2] = q.z;
        out[3] = q.w;
    },
    [](Object& o, int, const float in[4]) {
        T(o).set_localRotation({in[0], in[1], in[2], in[3]});
    }};

Material& M(Object& o) { return static_cast<Material&>(o); }

// `id` is the shader property id that Make takes as `key`. The transform and volume tables ignore
// that argument.
const TweenProperty kMaterialFloat{1, false,
    [](Object& o, int id, float out[4]) { out[0] = M(o).GetFloat(id); },
    [](Object& o, int id, const float in[4]) { M(o).SetFloat(id, in[0]); }};
const TweenProperty kMaterialVector{4, false,
    [](Object& o, int id, float out[4]) {
        Vector4 v = M(o).GetVector(id);
        out[0] = v.x;
        out[1] = v.y;
        out[2] = v.z;
        out[3] = v.w;
    },
    [](Object& o, int id, const float in[4]) {
        M(o).SetVector(id, {in[0], in[1], in[2], in[3]});
    }};

// `weight` is a plain field, so values are stored directly, with no setter and no clamping here.
const TweenProperty kVolumeWeight{1, false,
    [](Object& o, int, float out[4]) { out[0] = static_cast<Volume&>(o).weight; },
    [](Object& o, int, const float in[4]) { static_cast<Volume&>(o).weight = in[0]; }};

// Turns the caller's raw pointer into a shared one for the tween. `what` opens the error text, as
// in "Tweens.Position: a live target is needed".
std::shared_ptr<Object> Hold(Object* o, const char* what)
{
    // Has to come first, since shared_from_this is called through the pointer.
    if (!Alive(o))
        throw std::invalid_argument(std::string(what) + ": a live target is needed");
    return o->shared_from_this();
}

// `to` holds four lanes whatever the property's size. `key` is 0 for properties that need no id.
Tween Make(Object* o, const char* what, const TweenProperty& p, int key, const float to[4], float d)
{
    return Tweens::Property(Hold(o, what), p, key, to, d);
}

} // namespace

Tween Tweens::LocalPosition(Transform* t, Vector3 to, float duration)
{
    // Lane 3 is padding, as Get3 reads only the first three.
    const float v[4] = {to.x, to.y, to.z, 0};
    return Make(t, "Tweens.LocalPosition", kLocalPosition, 0, v, duration);
}

Tween Tweens::Position(Transform* t, Vector3 to, float duration)
{
    const float v[4] = {to.x, to.y, to.z, 0};
    return Make(t, "Tweens.Position", kPosition, 0, v, duration);
}

Tween Tweens::LocalScale(Transform* t, Vector3 to, float duration)
{
    const float v[4] = {to.x, to.y, to.z, 0};
    return Make(t, "Tweens.LocalScale", kLocalScale, 0, v, duration);
}

Tween Tweens::LocalRotation(Transform* t, Vector3 eulerDegrees, float duration)
{
    // Converted once, up front, so the end value is an orientation and not an angle: 360 degrees
    // names the same orientation as 0, and whole turns are not kept.
    Quaternion q = Quaternion::Euler(eulerDegrees);
    const float v[4] = {q.x, q.y, q.z, q.w};
    return Make(t, "Tweens.LocalRotation", kLocalRotation, 0, v, duration);
}

Tween Tweens::MaterialFloat(Material* m, std::string_view property, float to, float duration)
{
    const float v[4] = {to, 0, 0, 0};
    // The name is resolved once here, so reads and writes use the id. Being an argument, it is
    // resolved before Make checks the target.
    return Make(m, "Tweens.MaterialFloat", kMaterialFloat, Shader::PropertyToID(property), v,
        duration);
}

Tween Tweens::MaterialVector(Material* m, std::string_view property, Vector4 to, float duration)
{
    const float v[4] = {to.x, to.y, to.z, to.w};
    return Make(m, "Tweens.MaterialVector", kMaterialVector, Shader::PropertyToID(property), v,
        duration);
}

Tween Tweens::VolumeWeight(Volume* volume, float to, float duration)
{
    const float v[4] = {to, 0, 0, 0};
    return Make(volume, "Tweens.VolumeWeight", kVolumeWeight, 0, v, duration);
}

} // namespace engine
