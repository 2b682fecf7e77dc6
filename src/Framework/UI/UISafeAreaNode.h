#pragma once
// Safe-area nodes: keep a screen inside the part of the screen the device reports as
// unobstructed. Both kinds poll the insets (NativeConfigManager::GetSafeHeightInfo, pixels:
// x bottom, y top) and the scene scale (SceneScaleY, pixels per canvas unit) every frame and
// reapply when either inset differs exactly from the last applied one (none applied at
// first, so a screen without insets changes nothing). Nothing happens while the scale is 0.
//
// A node marked `isStart` sets the scene scale on its first frame while it is 0: screen
// height / its own rectangle's height. Only a finite positive value is set; a node whose
// rectangle is 0 high tries again on each later frame until the scale is known.
//
// Nothing is restored when a node is disabled or destroyed. Main thread only.
#include <map>
#include <memory>
#include <vector>

#include "Framework/LuaBehaviour/Injection.h"
#include "engine/GameObject.h"
#include "engine/Math.h"

namespace engine {
class CanvasScaler;
class LayoutRect;
}

namespace tessary {

// Shared by both node kinds.
class SafeAreaPoller : public engine::Component
{
public:
    bool isStart = false;
    engine::Vector2 heightInfo() const { return m_heightInfo; }
    float ScaleY() const { return m_scaleY; }

    void CheckAndChange();
    void Start() override;
    void Update() override;

protected:
    SafeAreaPoller() = default;
    SafeAreaPoller(const SafeAreaPoller& o) : Component(o), isStart(o.isStart) {}
    virtual void ApplySafeArea() = 0;
    // Sets the scene scale from this node's height; false while that height gives none.
    virtual bool SetSceneScale(float scale) = 0;
    engine::LayoutRect* target() const;
    std::weak_ptr<engine::Transform> m_target;
    engine::Vector2 m_heightInfo;
    float m_scaleY = 0;

private:
    void tryStart();
    bool m_startPending = false;
};

// Moves its own top edge down by the top inset and its bottom edge up by the bottom inset
// (canvas units), and stretches the listed objects over the strips it leaves: every top
// object ends taller by the top inset and higher by the same amount than at creation,
// every bottom object taller by the bottom inset and lower by it.
//
// initPosTop / initPosBottom hold per listed object (height, local y), filled at creation
// (when isTop / isBottom) and advanced by each application. Applying touches only the first
// min(list length, saved length) objects; an empty or destroyed entry keeps its slot ((0, 0)
// when it was so at creation) and is skipped.
class UISafeAreaNode : public SafeAreaPoller
{
public:
    UISafeAreaNode() = default;
    bool ignoreParent = false;
    bool isTop = true;
    bool isBottom = true;
    std::vector<std::shared_ptr<engine::LayoutRect>> topObjectList, bottomObjectList;
    std::vector<engine::Vector2> initPosTop, initPosBottom;
    engine::Vector2 oldMin() const { return m_oldMin; }
    engine::Vector2 oldMax() const { return m_oldMax; }
    // Authored entries: their layout rectangles are appended to the lists at creation.
    std::vector<std::weak_ptr<engine::GameObject>> authoredTop, authoredBottom;

    void Awake() override;
    void RemapReferences(const engine::CopyMap& map) override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UISafeAreaNode>(new UISafeAreaNode(*this));
    }

protected:
    UISafeAreaNode(const UISafeAreaNode& o);
    void ApplySafeArea() override;
    bool SetSceneScale(float scale) override;

private:
    engine::Vector2 m_oldMin, m_oldMax;
};

// On a canvas object with a canvas scaler. Every direct child anchored to the bottom edge
// (both anchors' y exactly 0) is raised by the bottom inset, every child anchored to the top
// edge (both exactly 1) lowered by the top inset, from the offsets it had when first
// adjusted; children with a UISafeAreaNode set to ignoreParent, and all others, keep theirs.
//
// At creation, with a canvas scaler: when the screen aspect (W / H) is at least the
// reference aspect the scaler fits the height (match 1); otherwise it fits the width
// (match 0), every set entry of `injections` is scaled in x and y by reference / screen
// aspect (and then its UIAnim, when it has one, is disabled) and every set entry of
// `sceneModels` by screen / reference aspect, from the scales saved at creation (one per set
// entry, injections first). The decision is taken once.
class UIChangeToSafeAreaNode : public SafeAreaPoller
{
public:
    UIChangeToSafeAreaNode() = default;
    std::vector<Injection> sceneModels;
    std::vector<Injection> injections;
    const std::vector<engine::Vector3>& oldItemScales() const { return m_oldItemScales; }
    engine::CanvasScaler* canvasScaler() const;

    void Awake() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIChangeToSafeAreaNode>(new UIChangeToSafeAreaNode(*this));
    }

protected:
    UIChangeToSafeAreaNode(const UIChangeToSafeAreaNode& o)
        : SafeAreaPoller(o), sceneModels(o.sceneModels), injections(o.injections)
    {
    }
    void ApplySafeArea() override;
    bool SetSceneScale(float scale) override;

private:
    struct Recorded
    {
        std::weak_ptr<engine::Transform> child;
        engine::Vector2 offsetMin, offsetMax;
    };
    std::weak_ptr<engine::CanvasScaler> m_canvasScaler;
    std::vector<engine::Vector3> m_oldItemScales;
    std::map<const engine::Transform*, Recorded> m_children; // listChildTop / listChildBottom
};

// Moves its rectangle's left edge right by the safe area's left edge in pixels (added to
// canvas units as they are), once at creation, when that edge is past 0.
class UIAdaptation : public engine::Component
{
public:
    UIAdaptation() = default;
    void Awake() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIAdaptation>(new UIAdaptation(*this));
    }

protected:
    UIAdaptation(const UIAdaptation& o) : Component(o) {}
};

// Fits the canvas to the screen's height (match 1) when the screen is at least as wide as
// the reference aspect, else to its width (match 0), once on its first frame. Requires a
// canvas scaler.
class UIAutoChangeMatchModel : public engine::Component
{
public:
    UIAutoChangeMatchModel() = default;
    void Awake() override;
    void Start() override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIAutoChangeMatchModel>(new UIAutoChangeMatchModel(*this));
    }

protected:
    UIAutoChangeMatchModel(const UIAutoChangeMatchModel& o) : Component(o) {}

private:
    std::weak_ptr<engine::CanvasScaler> m_scaler;
};

// Enlarges a background on screens narrower than `designSize`'s aspect d: its local scale
// becomes (d * x / a, d * y / a, 1) for the screen aspect a, at creation and on each Execute
// (which multiplies again).
class UIBGAutoChangeScale : public engine::Component
{
public:
    UIBGAutoChangeScale() = default;
    engine::Vector2 designSize{720, 1387};
    void Execute();
    void Awake() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIBGAutoChangeScale>(new UIBGAutoChangeScale(*this));
    }
    // Registers the scene types "UISafeAreaNode", "UIChangeToSafeAreaNode", "UIAdaptation",
    // "UIAutoChangeMatchModel" and "UIBGAutoChangeScale" ({"designSize": {x, y}}).
    static void RegisterSafeAreaTypes();

protected:
    UIBGAutoChangeScale(const UIBGAutoChangeScale& o) : Component(o), designSize(o.designSize) {}
};

} // namespace tessary
