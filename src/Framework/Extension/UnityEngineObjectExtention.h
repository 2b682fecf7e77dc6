#pragma once
// Small stateless operations on scene objects for the scripts and for the framework's own
// components: one axis of a position, rotation or scale, rotations from Euler degrees,
// image colour channels, anchored positions and sizes, layer assignment over a hierarchy,
// asynchronous copies and an immediate layout rebuild that also asks the nearest content-size
// matcher to refit.
//
// Angles are degrees (times 0.017453292 to radians, about z, then x, then y). One-axis
// setters read the property, replace one component and write the whole value back.
// Operations on a transform, rectangle or image raise std::invalid_argument naming the
// operation when that argument is null or destroyed; IsNull, SetLayer and the input reads
// take any argument. Main thread only.
#include <memory>

#include "engine/Input.h"
#include "engine/Instantiate.h"
#include "engine/Math.h"
#include "tween/Tween.h"

namespace engine {
class GameObject;
class Image;
class LayoutRect;
class Object;
class Transform;
} // namespace engine

namespace tessary {

class UnityEngineObjectExtention
{
public:
    static bool IsNull(const engine::Object* obj);
    static bool IsGameObject(const engine::Object* obj); // a destroyed object still counts

    static void SetPosition(engine::Transform* t, float x, float y, float z);
    static void SetPosition(engine::GameObject* go, float x, float y, float z);
    static void SetLocalPosition(engine::Transform* t, float x, float y, float z);
    static void SetLocalPosition(engine::GameObject* go, float x, float y, float z);
    static void SetPositionX(engine::Transform* t, float v);
    static void SetPositionY(engine::Transform* t, float v);
    static void SetPositionZ(engine::Transform* t, float v);
    static void SetLocalPositionX(engine::Transform* t, float v);
    static void SetLocalPositionY(engine::Transform* t, float v);
    static void SetLocalPositionZ(engine::Transform* t, float v);

    static void SetAnchoredPosition(engine::LayoutRect* r, float x, float y);
    static void SetAnchoredPositionX(engine::LayoutRect* r, float v);
    static void SetAnchoredPositionY(engine::LayoutRect* r, float v);
    static void GetAnchoredPosition(engine::LayoutRect* r, float& x, float& y);
    static void SetAnchorMin(engine::LayoutRect* r, float x, float y);
    static void SetAnchorMax(engine::LayoutRect* r, float x, float y);
    static void SetSizeDelta(engine::LayoutRect* r, float x, float y);
    static float GetRectWidth(engine::LayoutRect* r);

    static void SetRotation(engine::Transform* t, float x, float y, float z);
    static void SetLocalRotation(engine::Transform* t, float x, float y, float z);
    static void SetLocalRotationX(engine::Transform* t, float v);
    static void SetLocalRotationY(engine::Transform* t, float v);
    static void SetLocalRotationZ(engine::Transform* t, float v);
    static void SetLocalScale(engine::Transform* t, float x, float y, float z);
    static void SetLocalScale(engine::Transform* t, float s);
    static void SetLocalScaleX(engine::Transform* t, float v);
    static void SetLocalScaleY(engine::Transform* t, float v);
    static void SetLocalScaleZ(engine::Transform* t, float v);
    static void SetPositionAndRotation(engine::Transform* t, float x, float y, float z, float rx, float ry, float rz);
    // The Euler x angle is the transform's current world one.
    static void SetPositionAndRotationZ(engine::Transform* t, float x, float y, float z, float ry, float rz);

    static void GetInputMousePosition(float& x, float& y);
    static void GetInputTouchPosition(const engine::Touch& touch, float& x, float& y);

    // The angle of v in radians, in [-pi/2, 3pi/2): asin(y / |v|), mirrored to pi - a for x < 0.
    static float Argument(engine::Vector2 v);
    static float Cross(engine::Vector2 a, engine::Vector2 b);

    static void SetFillAmount(engine::Image* image, float amount);
    static void SetColorRGBA(engine::Image* image, float r, float g, float b, float a);
    static void SetColorR(engine::Image* image, float v);
    static void SetColorG(engine::Image* image, float v);
    static void SetColorB(engine::Image* image, float v);
    static void SetColorA(engine::Image* image, float v);

    // The toolkit's immediate rebuild, then the nearest UIMatchContentSize at or above the
    // rectangle (enabled or not) is marked to refit on its next frame.
    static void ForceRebuildLayoutImmediate(engine::LayoutRect* r);
    // Sets the layer of the object and of its descendants active in the hierarchy; nothing
    // for a null, destroyed or inactive object.
    static void SetLayer(engine::GameObject* go, int layer);
    // Quadratic Bezier moves of the anchored position, or of the local position (z set to 0),
    // from where the rectangle is now through `control` to `end`: a float tween from 0 to 1
    // over `duration` with the tween layer's defaults, returned for chaining. The move holds
    // the rectangle weakly: once it is destroyed the steps write nothing and the tween runs on.
    static engine::Tween DOBezierAnchorMove(engine::LayoutRect* r, engine::Vector2 control,
        engine::Vector2 end, float duration);
    static engine::Tween DOBezierLocalMove(engine::LayoutRect* r, engine::Vector2 control,
        engine::Vector2 end, float duration);
    static std::shared_ptr<engine::InstantiateOperation> InstantiateAsync(
        const std::shared_ptr<engine::GameObject>& original, int count, engine::Transform* parent = nullptr);
};

} // namespace tessary
