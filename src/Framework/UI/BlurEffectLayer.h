#pragma once
// Backdrop blur layers: camera image effects (on the camera's object) that blur what the
// camera renders with the shader "Tessary/BackBlur" (see BackBlur.h), through a material
// made from it on first use (hidden, not saved).
//
// BlurEffectLayer blurs once (the default) or every frame (`m_isRuntimeBlur`). Once: the
// result stays held in `renderBuffer`, the raw image shows it in its start colour with alpha
// 1, and the camera and the layer switch off; running it again releases the earlier result
// once the new one is kept. Enabling hides the raw image (alpha 0). On its first frame the
// layer switches off without a camera, and switches the camera and itself off without a raw
// image. Destruction (unless ApplicationUtil::ApplicationDestroy) destroys the material and,
// once, releases the kept result and clears the raw image's texture.
//
// UIRapidBlurEffect blurs every frame at the source's format; its settings follow the
// statics ChangeValue (downsampling), ChangeValue2 (spread) and ChangeValue3 (iterations)
// every frame, which each instance sets from its own settings on its first frame.
// Disabling destroys the material. Scenes author both by type name with their settings
// ("m_camera" and "m_rawImage" as {"$ref": id}). Main thread only.
#include <memory>
#include <string>

#include "engine/GameObject.h"
#include "render/Graphics.h"
#include "render/RenderTexture.h"

namespace engine {
class Camera;
class Material;
class RawImage;
class Shader;
}

namespace tessary {

class BlurEffectLayer : public engine::Component, public engine::IPostRenderImage
{
public:
    bool m_isRuntimeBlur = false;
    std::shared_ptr<engine::Camera> m_camera;
    std::shared_ptr<engine::RawImage> m_rawImage;
    std::shared_ptr<engine::Shader> CurShader;
    int DownSampleNum = 1;
    float BlurSpreadSize = 0;
    int BlurIterations = 4;

    // CurMaterial, made from CurShader when missing (null without a shader).
    std::shared_ptr<engine::Material> material();
    // The kept one-shot result (empty before and after).
    const engine::TextureRef& renderBuffer() const { return m_renderBuffer; }

    void OnEnable() override;
    void Start() override;
    void OnDestroy() override;
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<BlurEffectLayer>(new BlurEffectLayer(*this));
    }
    void RemapReferences(const engine::CopyMap& map) override;
    BlurEffectLayer() = default;
    static void RegisterType();
    std::weak_ptr<engine::GameObject> cameraObject, rawImageObject; // authored references
    void Awake() override;

protected:
    BlurEffectLayer(const BlurEffectLayer& o)
        : Component(o), m_isRuntimeBlur(o.m_isRuntimeBlur), m_camera(o.m_camera), m_rawImage(o.m_rawImage),
          CurShader(o.CurShader), DownSampleNum(o.DownSampleNum), BlurSpreadSize(o.BlurSpreadSize),
          BlurIterations(o.BlurIterations)
    {
    }

private:
    std::string ShaderName = "Tessary/BackBlur";
    engine::TextureRef m_renderBuffer;
    std::shared_ptr<engine::Material> CurMaterial;
    engine::Color m_colorRawImage{1, 1, 1, 1};
};

class UIRapidBlurEffect : public engine::Component, public engine::IPostRenderImage
{
public:
    std::shared_ptr<engine::Shader> CurShader;
    static int ChangeValue;
    static float ChangeValue2;
    static int ChangeValue3;
    int DownSampleNum = 2;
    float BlurSpreadSize = 3.0f;
    int BlurIterations = 3;

    std::shared_ptr<engine::Material> material();

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture& destination) override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIRapidBlurEffect>(new UIRapidBlurEffect(*this));
    }
    UIRapidBlurEffect() = default;
    static void RegisterType();
    // The statics back to 0 (tests between cases).
    static void ResetStatics();

protected:
    UIRapidBlurEffect(const UIRapidBlurEffect& o)
        : Component(o), CurShader(o.CurShader), DownSampleNum(o.DownSampleNum), BlurSpreadSize(o.BlurSpreadSize),
          BlurIterations(o.BlurIterations)
    {
    }

private:
    std::string ShaderName = "Tessary/BackBlur";
    std::shared_ptr<engine::Material> CurMaterial;
};

} // namespace tessary
