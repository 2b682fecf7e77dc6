#pragma once
// Tween sequences of shader properties: for each named property one sequence of steps
// (float, vector and colour tweens, material swaps); the properties of one material play side
// by side. The material comes from a MaterialProvider: a UI image's material, or one slot of
// a renderer's own material copies. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "tween/Tween.h"

namespace engine {
class Image;
class Material;
class Renderer;
} // namespace engine

namespace tessary {

class AnimStep
{
public:
    enum class ValueType : int32_t
    {
        Float = 1,
        Vector = 2,
        Color = 3,
        ChangeMaterial = 4,
    };

    float delay = 0;
    ValueType valueType = ValueType::Float;
    bool hasStartValue = false;
    float startValue = 0;
    float endValue = 0;
    engine::Vector4 startValueVector;
    engine::Vector4 endValueVector;
    engine::Color startColor{0, 0, 0, 0};
    engine::Color endColor{0, 0, 0, 0};
    std::shared_ptr<engine::Material> changeMaterial;
    bool repeatMaterial = false;
    bool rollbackMaterial = false;
    bool autoRollbackOnDisable = false;
    float duration = 0;
    int ease = 0;
    bool loop = false;
    int loopTimes = 0;
    int loopType = 0;
};

class PropertyAnim
{
public:
    std::string propertyName;
    std::vector<std::shared_ptr<AnimStep>> steps;
};

// One material source: an image, or a renderer and a slot.
class MaterialProvider
{
public:
    explicit MaterialProvider(std::shared_ptr<engine::Image> image);
    MaterialProvider(std::shared_ptr<engine::Renderer> renderer, int matIndex);

    std::shared_ptr<engine::Image> image;
    std::shared_ptr<engine::Renderer> renderer;
    int matIndex = 0;
    std::shared_ptr<engine::Material> lastMaterial;
    bool autoRollbackOnDisable = false;

    std::shared_ptr<engine::GameObject> gameObject() const;
    std::shared_ptr<engine::Material> GetMaterial() const;
    // Swaps `material` in; kills, without completing, the tweens of the material swapped out.
    // A renderer slot that does not exist changes and kills nothing.
    void ChangeMaterial(std::shared_ptr<engine::Material> material, bool autoRollback);
    void UseLastMaterial();
    void OnDisable();
    std::string ToString() const { return "MaterialProvider"; }
};

class MatAnim : public engine::Component
{
public:
    enum class TargetType : int32_t
    {
        Image = 1,
        Hero = 2,
        Find = 3,
        BattleObject = 4,
    };

    TargetType targetType = TargetType::Image;
    std::shared_ptr<engine::Image> targetImage;
    std::string targetChild;
    std::shared_ptr<engine::Transform> findingRoot;
    std::string findingPath;
    bool findAllChildren = false;
    int matIndex = 0;
    uint32_t toRenderingLayer = 0;
    bool playOnAwake = false;
    bool onlyOnce = false;
    bool playOnDisable = false;
    bool disableOnComplete = false;
    bool ignoreTimeScale = false;
    std::vector<std::shared_ptr<PropertyAnim>> anims;

    void PlayAllSteps();
    void Play() { PlayAllSteps(); }

    // The sources made when the component was created (for scripts and tests).
    std::shared_ptr<MaterialProvider> provider() const { return matRenderer; }
    const std::vector<std::shared_ptr<MaterialProvider>>& providers() const { return matRenderers; }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    std::shared_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CopyMap& map) override;
    static void RegisterType();

    MatAnim() = default;

protected:
    MatAnim(const MatAnim& o);

private:
    void PlayAllStepsPerMat(const std::shared_ptr<MaterialProvider>& m);

    const std::string NAME_FLAG = "(CloneMat)";
    std::shared_ptr<MaterialProvider> matRenderer;
    std::vector<std::shared_ptr<MaterialProvider>> matRenderers;
    std::map<MaterialProvider*, std::map<std::string, engine::Tween>> seqs;
    std::shared_ptr<engine::Material> m_clone; // the creation clone this component holds
    bool started = false;
};

} // namespace tessary
