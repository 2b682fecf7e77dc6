#pragma once
// The layout rectangle: a transform for UI objects (it takes the plain transform's place when
// added, see GameObject::AddComponent).
//
// Anchored values are primary; the local position's x and y follow from them:
//   size          = parent size (.) (anchorMax - anchorMin) + sizeDelta
//   localPosition = parent rect min + parent size (.) (anchorMin + (anchorMax - anchorMin) (.) pivot)
//                   + anchoredPosition
// (a parent without a layout rectangle counts as size 0 at the origin). Writing the local
// position (or the world position) writes the anchored position back. A change of size or
// pivot moves the children at once and tells the object's UI components.
// Scenes author it as type "LayoutRect" with "anchorMin", "anchorMax", "anchoredPosition",
// "sizeDelta", "pivot" ({x, y}), "localScale" and "localEulerAngles" ({x, y, z}), and
// "localZ". Main thread only.
#include <array>

#include "engine/GameObject.h"

namespace engine {

class LayoutRect : public Transform
{
public:
    LayoutRect() { m_layoutRect = this; }

    Vector2 anchorMin() const { return m_anchorMin; }
    void set_anchorMin(Vector2 v);
    Vector2 anchorMax() const { return m_anchorMax; }
    void set_anchorMax(Vector2 v);
    Vector2 anchoredPosition() const { return m_anchoredPosition; }
    void set_anchoredPosition(Vector2 v);
    Vector2 sizeDelta() const { return m_sizeDelta; }
    void set_sizeDelta(Vector2 v);
    Vector2 pivot() const { return m_pivot; }
    void set_pivot(Vector2 v);
    // The lower-left corner's offset from the lower-left anchor, and the upper-right's from
    // the upper-right anchor; setting one keeps the other corner in place.
    Vector2 offsetMin() const;
    void set_offsetMin(Vector2 v);
    Vector2 offsetMax() const;
    void set_offsetMax(Vector2 v);

    // The rectangle in its own space: x, y = -pivot (.) size.
    Rect rect() const;
    // Lower-left, upper-left, upper-right, lower-right, in local or world space.
    std::array<Vector3, 4> GetLocalCorners() const;
    std::array<Vector3, 4> GetWorldCorners() const;
    void SetSizeWithCurrentAnchors(int axis, float size); // axis 0: x, 1: y

    void set_localPosition(Vector3 p) override;

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<LayoutRect>(new LayoutRect(*this));
    }

protected:
    LayoutRect(const LayoutRect& o)
        : Transform(o), m_anchorMin(o.m_anchorMin), m_anchorMax(o.m_anchorMax),
          m_anchoredPosition(o.m_anchoredPosition), m_sizeDelta(o.m_sizeDelta), m_pivot(o.m_pivot)
    {
        m_layoutRect = this;
    }
    void onParentChanged() override { apply(); }

private:
    friend void RegisterUITypes();
    Vector2 parentSize() const;
    Vector2 parentMin() const;
    // Recomputes the local position and size; tells the children and components on change.
    void apply();

    Vector2 m_anchorMin{0.5f, 0.5f}, m_anchorMax{0.5f, 0.5f};
    Vector2 m_anchoredPosition, m_sizeDelta{100, 100}, m_pivot{0.5f, 0.5f};
    Vector2 m_size{-1, -1}; // last applied size (kept current: every change goes through apply)
    Vector2 m_appliedPivot{-1, -1};
    bool m_applied = false;
};

} // namespace engine
