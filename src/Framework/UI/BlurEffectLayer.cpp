#include "Framework/UI/BlurEffectLayer.h"

#include <stdexcept>

#include "Framework/UI/BackBlur.h"
#include "Framework/Utils/ApplicationUtil.h"
#include "engine/ClassRegistry.h"
#include "engine/Instantiate.h"
#include "render/Camera.h"
#include "render/Material.h"
#include "render/Shader.h"
#include "ui/Image.h"
#include "ui/UITypes.h"

namespace tessary {

using namespace engine;

namespace {

std::shared_ptr<Material> MaterialOf(std::shared_ptr<Material>& slot, const std::shared_ptr<Shader>& shader)
{
    if (!Alive(slot))
    {
        slot = nullptr;
        if (!Alive(shader))
            return nullptr;
        slot = std::make_shared<Material>(shader);
        slot->hideFlags = HideFlags::HideAndDontSave;
    }
    return slot;
}

void ReadBlurSettings(const nlohmann::ordered_json& s, int& down, float& spread, int& iterations)
{
    uisettings::Integer(s, "DownSampleNum", down);
    uisettings::Number(s, "BlurSpreadSize", spread);
    uisettings::Integer(s, "BlurIterations", iterations);
}

} // namespace

// --- BlurEffectLayer -------------------------------------------------------------------

std::shared_ptr<Material> BlurEffectLayer::material() { return MaterialOf(CurMaterial, CurShader); }

void BlurEffectLayer::OnEnable()
{
    if (Alive(m_rawImage))
    {
        Color c = m_rawImage->color();
        c.a = 0;
        m_rawImage->set_color(c);
    }
}

void BlurEffectLayer::Start()
{
    if (!Alive(m_camera))
    {
        set_enabled(false);
        return;
    }
    if (!Alive(m_rawImage))
    {
        m_camera->set_enabled(false);
        set_enabled(false);
        return;
    }
    if (!Alive(CurShader))
        CurShader = Shader::Find(ShaderName);
    m_colorRawImage = m_rawImage->color();
    m_colorRawImage.a = 1;
}

void BlurEffectLayer::OnRenderImage(RenderTexture& source, RenderTexture& destination)
{
    if (!Alive(CurShader))
    {
        Graphics::Blit(&source, &destination);
        return;
    }
    auto mat = material();
    BackBlurSettings settings{DownSampleNum, BlurSpreadSize, BlurIterations, RenderTextureFormat::RGB111110Float, true};
    TextureRef b = RunBackBlur(source, destination, mat, settings);
    if (m_isRuntimeBlur)
    {
        RenderTexture::ReleaseTemporary(b);
        return;
    }
    // A run after an earlier one: the earlier result goes back once the new one is kept.
    TextureRef earlier = m_renderBuffer;
    m_renderBuffer = b;
    if (earlier && earlier.get() != b.get())
        RenderTexture::ReleaseTemporary(earlier);
    if (Alive(m_rawImage))
    {
        m_rawImage->set_texture(m_renderBuffer.texture);
        m_rawImage->set_color(m_colorRawImage);
    }
    if (Alive(m_camera))
        m_camera->set_enabled(false);
    set_enabled(false);
}

void BlurEffectLayer::OnDestroy()
{
    if (ApplicationUtil::ApplicationDestroy)
        return;
    if (CurMaterial)
        Object::DestroyImmediate(CurMaterial);
    CurMaterial = nullptr;
    if (!m_isRuntimeBlur && (m_renderBuffer.texture || (Alive(m_rawImage) && m_rawImage->texture())))
    {
        if (m_renderBuffer)
            RenderTexture::ReleaseTemporary(m_renderBuffer);
        m_renderBuffer = {};
        if (Alive(m_rawImage))
            m_rawImage->set_texture(nullptr);
    }
}

void BlurEffectLayer::RemapReferences(const CopyMap& map)
{
    m_camera = map(m_camera);
    m_rawImage = map(m_rawImage);
}

void BlurEffectLayer::Awake()
{
    if (auto go = cameraObject.lock(); go && !m_camera)
        m_camera = go->GetComponent<Camera>();
    if (auto go = rawImageObject.lock(); go && !m_rawImage)
        m_rawImage = go->GetComponent<RawImage>();
    cameraObject.reset();
    rawImageObject.reset();
}

void BlurEffectLayer::RegisterType()
{
    ComponentType type;
    type.name = "BlurEffectLayer";
    type.create = [] { return std::make_shared<BlurEffectLayer>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver& resolve) {
        auto& b = static_cast<BlurEffectLayer&>(c);
        if (!s.is_object())
            return;
        uisettings::Boolean(s, "m_isRuntimeBlur", b.m_isRuntimeBlur);
        ReadBlurSettings(s, b.DownSampleNum, b.BlurSpreadSize, b.BlurIterations);
        auto ref = [&](const char* key, std::weak_ptr<GameObject>& out) {
            if (auto it = s.find(key); it != s.end() && !it->is_null())
            {
                auto go = resolve(*it);
                if (!go)
                    throw std::invalid_argument(std::string("setting \"") + key + "\": no object of that id");
                out = go;
            }
        };
        ref("m_camera", b.cameraObject);
        ref("m_rawImage", b.rawImageObject);
    };
    type.settingKeys = {"m_isRuntimeBlur", "m_camera", "m_rawImage", "DownSampleNum", "BlurSpreadSize", "BlurIterations"};
    ClassRegistry::Register(std::move(type));
}

// --- UIRapidBlurEffect -----------------------------------------------------------------

int UIRapidBlurEffect::ChangeValue = 0;
float UIRapidBlurEffect::ChangeValue2 = 0;
int UIRapidBlurEffect::ChangeValue3 = 0;

void UIRapidBlurEffect::ResetStatics()
{
    ChangeValue = 0;
    ChangeValue2 = 0;
    ChangeValue3 = 0;
}

std::shared_ptr<Material> UIRapidBlurEffect::material() { return MaterialOf(CurMaterial, CurShader); }

void UIRapidBlurEffect::Start()
{
    ChangeValue = DownSampleNum;
    ChangeValue2 = BlurSpreadSize;
    ChangeValue3 = BlurIterations;
    CurShader = Shader::Find(ShaderName);
}

void UIRapidBlurEffect::Update()
{
    DownSampleNum = ChangeValue;
    BlurSpreadSize = ChangeValue2;
    BlurIterations = ChangeValue3;
}

void UIRapidBlurEffect::OnDisable()
{
    if (CurMaterial)
        Object::DestroyImmediate(CurMaterial);
    CurMaterial = nullptr;
}

void UIRapidBlurEffect::OnRenderImage(RenderTexture& source, RenderTexture& destination)
{
    if (!Alive(CurShader))
    {
        Graphics::Blit(&source, &destination);
        return;
    }
    BackBlurSettings settings{DownSampleNum, BlurSpreadSize, BlurIterations, source.format(), false};
    TextureRef b = RunBackBlur(source, destination, material(), settings);
    RenderTexture::ReleaseTemporary(b);
}

void UIRapidBlurEffect::RegisterType()
{
    ComponentType type;
    type.name = "UIRapidBlurEffect";
    type.create = [] { return std::make_shared<UIRapidBlurEffect>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        auto& b = static_cast<UIRapidBlurEffect&>(c);
        if (s.is_object())
            ReadBlurSettings(s, b.DownSampleNum, b.BlurSpreadSize, b.BlurIterations);
    };
    type.settingKeys = {"DownSampleNum", "BlurSpreadSize", "BlurIterations"};
    ClassRegistry::Register(std::move(type));
}

} // namespace tessary
