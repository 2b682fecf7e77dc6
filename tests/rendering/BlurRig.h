/*
 * Builds a small scene for blur tests and turns the recorded commands of the last frame into short
 * strings and counts. The constructor sets the screen size, registers a shader, and creates a
 * camera with the chosen features and a volume that is already enabled and dirty. A test then
 * steps the engine and calls the helpers, which read the world's log of that frame, so they must
 * be called after the step they describe.
 */
#pragma once
// A camera with the UI blur features and a volume, for the blur tests.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Rendering/RendererFeature/UIBlur/UIBlurRendererFeature.h"
#include "Rendering/RendererFeature/UIBlur/UIBlurVolume.h"
#include "Rendering/RendererFeature/UIBlur/UIDualBlurRendererFeature.h"
#include "engine/ClassRegistry.h"
#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/Camera.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"
#include "render/Volume.h"

namespace blur_test {

using namespace engine;
using tessary::UIBlurRendererFeature;
using tessary::UIBlurVolume;
using tessary::UIDualBlurRendererFeature;

// Bit flags: a test passes kInPlace | kDual to get both features on the same camera.
enum Features
{
    kInPlace = 1,
    kDual = 2,
};

struct Rig
{
    // Declared first, so it is constructed before the other members and destroyed after them; the
    // constructor body creates its objects with the engine already alive.
    Engine engine;
    std::shared_ptr<Shader> shader;
    std::shared_ptr<Camera> camera;
    std::shared_ptr<Volume> volumeComponent;
    std::shared_ptr<UIBlurVolume> volume;
    std::shared_ptr<UIBlurRendererFeature> inPlace;
    std::shared_ptr<UIDualBlurRendererFeature> dual;

    // By default the shader has three default-constructed passes; a test that needs kernels or
    // other pass data supplies its own list.
    Rig(int width, int height, int features, std::vector<ShaderPass> passes = {{}, {}, {}})
    {
        Screen::SetSize(width, height);
        shader = Shader::Register("Test/UIBlur",
            {{"_OffsetX", ShaderPropertyType::Float}, {"_OffsetY", ShaderPropertyType::Float},
                {"_BlurSize", ShaderPropertyType::Float}, {"_MaskColor", ShaderPropertyType::Color}},
            std::move(passes));
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        camera->renderer = std::make_shared<RendererAsset>();
        // The in-place feature is added before the dual one, which fixes their order in the
        // renderer when both are chosen. A feature that was not chosen stays null.
        if (features & kInPlace)
        {
            inPlace = std::make_shared<UIBlurRendererFeature>();
            inPlace->renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing;
            inPlace->blurMat = std::make_shared<Material>(shader);
            camera->renderer->AddFeature(inPlace);
        }
        if (features & kDual)
        {
            dual = std::make_shared<UIDualBlurRendererFeature>();
            dual->renderPassEvent = RenderPassEvent::BeforeRenderingPostProcessing;
            dual->blurMat = std::make_shared<Material>(shader);
            camera->renderer->AddFeature(dual);
        }
        volumeComponent = GameObject::Create("Volume")->AddComponent<Volume>();
        volume = volumeComponent->profile()->Add<UIBlurVolume>();
        volume->set_Enable(true);
        volume->set_IsDirty(true);
    }

    RenderWorld& world() { return RenderWorld::Current(); }

    // The last frame's blits of one buffer, as "source>dest" or "source>dest#pass", naming
    // the camera target C, temporaries T1 and T2, chain levels L1.., the kept image F and no
    // source "-".
    std::vector<std::string> Blits(const std::string& buffer)
    {
        std::vector<std::string> out;
        const int id = Shader::PropertyToID(buffer);
        for (const auto& r : world().lastFrame())
            if (r.buffer == id && r.kind == RenderCommandKind::Blit)
            {
                std::string s = Name(r.source) + ">" + Name(r.dest);
                // A material id of zero marks a plain copy, which gets no pass suffix.
                if (r.material)
                    s += "#" + std::to_string(r.pass);
                out.push_back(s);
            }
        return out;
    }

    std::string Name(const TargetRef& t)
    {
        switch (t.kind)
        {
        case TargetRef::Kind::None: return "-";
        case TargetRef::Kind::CameraTarget:
        case TargetRef::Kind::BuiltinCameraTarget: return "C";
        case TargetRef::Kind::Temporary:
            return t.id == Shader::PropertyToID("_UIBlurTex") ? "T1"
                : t.id == Shader::PropertyToID("_UIBlurTex2") ? "T2" : "T?";
        case TargetRef::Kind::ScreenImage: return "S";
        case TargetRef::Kind::Texture:
            // The dual feature or its pass may be absent; its textures then cannot be told apart
            // and come out as "X".
            if (dual && dual->_uiBlurPass)
            {
                auto& p = *dual->_uiBlurPass;
                // The log holds instance ids rather than pointers, so textures are matched by id.
                // The kept image is tried before the chain levels.
                if (p._finalRenderTexture && p._finalRenderTexture->GetInstanceID() == t.id)
                    return "F";
                // Index 0 is named L1, in line with the names the blit strings use.
                for (size_t i = 0; i < p._renderTextures.size(); ++i)
                    if (p._renderTextures[i]->GetInstanceID() == t.id)
                        return "L" + std::to_string(i + 1);
            }
            return "X";
        }
        return "?";
    }

    // Counts records of one kind that were issued through the named buffer; commands from other
    // buffers are left out.
    int Count(RenderCommandKind kind, const std::string& buffer)
    {
        int n = 0;
        const int id = Shader::PropertyToID(buffer);
        for (const auto& r : world().lastFrame())
            n += r.kind == kind && r.buffer == id ? 1 : 0;
        return n;
    }
};

} // namespace blur_test
