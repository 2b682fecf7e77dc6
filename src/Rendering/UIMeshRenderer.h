#pragma once
// Draws an authored mesh inside the canvas UI: a copy of `mesh` scaled to fill the layout
// rectangle goes to the object's canvas renderer, with `Material` (plain), a stencil-writing
// copy of it (`mask`, masking the maskable images below) or a stencil-testing copy
// (`maskable`). Rectangular clipping masks clip it through the clippable interface. After
// all updates of a frame, the values that an animation wrote into the mesh renderer's
// property block are copied onto the material the canvas renderer uses.
//
// Ownership: the component owns its mesh and material copies: a mesh copy is destroyed when
// the next replaces it, earlier material copies when a setup replaces them, all of them on
// destruction. Disabling gives each collected child image back its earlier material while it
// still holds the one the setup gave it. Scenes author it as type "UIMeshRenderer".
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "engine/Math.h"
#include "render/MaterialPropertyBlock.h"
#include "ui/RectMask2D.h"
#include "ui/UIBehaviour.h"

namespace engine {
class CanvasRenderer;
class Image;
class Material;
class Mesh;
class MeshRenderer;
}

namespace tessary {

class UIMeshRenderer : public engine::UIBehaviour, public engine::IClippable
{
public:
    // A material value to copy from the mesh renderer's property block.
    struct AnimatableProperty
    {
        enum class Type : int
        {
            Color = 0,
            Vector = 1,
            Float = 2,
            Range = 3,
            Texture = 4,
        };
        std::string name;
        Type type = Type::Float;
        int id = 0; // made from the name when the record is loaded (see Make)
        static AnimatableProperty Make(std::string name, Type type);
    };
    using CullStateChangedEvent = engine::Event<bool>;

    UIMeshRenderer() = default;

    std::vector<AnimatableProperty> _animatableProperties;
    std::weak_ptr<engine::MeshRenderer> meshRenderer;
    std::shared_ptr<engine::Material> Material;
    std::shared_ptr<engine::Mesh> mesh; // the source, never changed
    bool mask = false;
    bool showMaskGraphic = false;
    bool maskable = false;
    bool maskableForClip = true;
    bool preserveAspect = false;

    CullStateChangedEvent& onCullStateChanged() { return m_OnCullStateChanged; }
    engine::LayoutRect* rectTransform() const { return m_rect; }

    // IClippable.
    engine::GameObject* clippableObject() const override { return gameObject(); }
    engine::LayoutRect* clippableRect() const override { return m_rect; }
    void RecalculateClipping() override;
    void Cull(engine::Rect clipRect, bool validRect) override;
    void SetClipRect(engine::Rect clipRect, bool validRect) override;
    void SetClipSoftness(engine::Vector2 softness) override;
    virtual void OnCullingChanged() {}

    // What the last setup and rebuild left.
    const std::shared_ptr<engine::Mesh>& meshCopy() const { return m_meshCopy; }
    const std::vector<std::shared_ptr<engine::Image>>& childImage() const { return m_childImage; }
    const std::vector<engine::Vector3>& baseVertices() const { return m_baseVertices; }
    engine::RectMask2D* parentMask() const;
    float cachedWidth() const { return m_cachedWidth; }
    float cachedHeight() const { return m_cachedHeight; }
    int rebuilds() const { return m_rebuilds; }
    const engine::MaterialPropertyBlock& materialPropertyBlock() const { return m_block; }

    // Hands the canvas renderer a new scaled copy of the source mesh (none without one).
    void RebuildMesh();

    void Awake() override;
    void OnEnable() override;
    void Update() override;
    void LateUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void RegisterType();
    std::shared_ptr<engine::Component> Clone() const override;

protected:
    UIMeshRenderer(const UIMeshRenderer& o);

private:
    void lookUp();
    void setup();
    void updateClipParent();
    void updateCull(bool cull);
    void giveBackChildMaterials();
    void freeMaterialCopies();

    engine::CanvasRenderer* m_canvasRenderer = nullptr;
    engine::LayoutRect* m_rect = nullptr;
    std::weak_ptr<engine::RectMask2D> m_ParentMask;
    std::vector<std::shared_ptr<engine::Image>> m_childImage;
    // Per collected image: the material it had before the setup, and the one the setup gave.
    struct ChildMaterial
    {
        std::weak_ptr<engine::Image> image;
        std::shared_ptr<engine::Material> before, given;
    };
    std::vector<ChildMaterial> m_childMaterials;
    std::shared_ptr<engine::Material> m_selfCopy;
    std::shared_ptr<engine::Mesh> m_meshCopy;
    std::vector<engine::Vector3> m_baseVertices;
    float m_cachedWidth = 0, m_cachedHeight = 0;
    engine::MaterialPropertyBlock m_block;
    CullStateChangedEvent m_OnCullStateChanged;
    int m_rebuilds = 0;
    bool m_warned = false;
};

} // namespace tessary
