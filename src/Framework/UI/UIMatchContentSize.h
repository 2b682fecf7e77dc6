#pragma once
// Sizes a layout rectangle to the bounding box of its active child rectangles plus a padding,
// per axis, on its first frame and whenever it was marked dirty (one refit per frame however
// many requests came).
//
// The box starts with both corners at (0, 0) and takes each counted child in sibling order; a
// running corner that is exactly (0, 0) counts as unset, so the next child's corner replaces
// it instead of joining it (authored screens rely on this). Children are skipped when listed
// in `ignoreTransforms`, when their own active flag is off, or when they have no layout
// rectangle. Without a target a refit logs a warning and changes nothing. Requires a
// LayoutRect. Scenes author it as type "UIMatchContentSize" with "padding" {x, y},
// "matchTarget" and "ignoreTransforms" ({"$ref": id} or a list of them), "matchWidth",
// "matchHeight". Main thread only.
#include <memory>
#include <optional>
#include <vector>

#include "engine/GameObject.h"

namespace engine {
class LayoutRect;
}

namespace tessary {

class UIMatchContentSize : public engine::Component
{
public:
    engine::Vector2 padding;
    std::shared_ptr<engine::LayoutRect> matchTarget; // none: its own rectangle
    std::optional<std::vector<std::shared_ptr<engine::LayoutRect>>> ignoreTransforms;
    bool matchWidth = false;
    bool matchHeight = false;

    void RebuildLayout();
    engine::Vector2 CalculateSizeDelta();
    void MarkBuildLayoutDirty() { buildLayoutDirty = true; }
    bool isBuildLayoutDirty() const { return buildLayoutDirty; }
    // The settings editor's action: refits now.
    void DoTest() { RebuildLayout(); }
    int refitCount() const { return m_refits; } // RebuildLayout runs that fitted

    void Start() override { RebuildLayout(); }
    void OnEnable() override { checkDirty(); }
    void Update() override { checkDirty(); }
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIMatchContentSize>(new UIMatchContentSize(*this));
    }
    void RemapReferences(const engine::CopyMap& map) override;
    UIMatchContentSize() = default;

    // Registers the scene component type "UIMatchContentSize".
    static void RegisterType();
    // Authored references, resolved when the component wakes.
    std::weak_ptr<engine::GameObject> matchTargetObject;
    std::optional<std::vector<std::weak_ptr<engine::GameObject>>> ignoreObjects;
    void Awake() override;

protected:
    UIMatchContentSize(const UIMatchContentSize& o)
        : Component(o), padding(o.padding), matchTarget(o.matchTarget), ignoreTransforms(o.ignoreTransforms),
          matchWidth(o.matchWidth), matchHeight(o.matchHeight)
    {
    }

private:
    engine::LayoutRect* TryGetMatchTarget();
    static void getLocalPosition(const engine::LayoutRect& child, engine::Vector2& lb, engine::Vector2& rt);
    void checkDirty();
    bool buildLayoutDirty = false;
    int m_refits = 0;
};

} // namespace tessary
