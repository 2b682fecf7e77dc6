/*
 * Builds one engine with one camera and renderer asset, and turns the render log into short
 * strings that tests compare with literal lists. A test adds features, steps the engine, then asks
 * for the records of one buffer, of one sample scope or of the whole frame. The three queries read
 * lastFrame() at the time of the call and share one formatter, so a change to that text format
 * reaches the expected lists of all of them.
 */
#pragma once
// A camera with a renderer asset and the log read back as short texts, for the tests of the
// layer-object, outline, radial blur and small passes.
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/GameObject.h"
#include "engine/Screen.h"
#include "render/Camera.h"
#include "render/RenderWorld.h"
#include "render/Shader.h"
#include "render/Volume.h"

namespace pass_test {

using namespace engine;

inline EngineConfig RigConfig()
{
    EngineConfig c;
    c.scenesPath = TESSARY_SOURCE_DIR "/tests/rendering/data/scenes";
    c.maximumDeltaTime = 10;
    c.fixedDeltaTime = 1;
    return c;
}

struct PassRig
{
    // Declared before the camera so that it exists when the constructor body creates objects, and
    // so that the camera pointer is released before the engine is destroyed.
    Engine engine{RigConfig()};
    std::shared_ptr<Camera> camera;

    PassRig(int width, int height)
    {
        Screen::SetSize(width, height);
        camera = GameObject::Create("Main Camera")->AddComponent<Camera>();
        camera->renderer = std::make_shared<RendererAsset>();
    }

    // Hands back the pointer it was given, so a test can create, list and keep a feature in one
    // expression; the renderer and the test then share the same object.
    template <class T>
    std::shared_ptr<T> Add(std::shared_ptr<T> feature)
    {
        camera->renderer->AddFeature(feature);
        return feature;
    }

    RenderWorld& world() { return RenderWorld::Current(); }

    static std::string Target(const TargetRef& t)
    {
        switch (t.kind)
        {
        case TargetRef::Kind::None: return "-";
        case TargetRef::Kind::CameraTarget: return "C";
        case TargetRef::Kind::BuiltinCameraTarget: return "B";
        case TargetRef::Kind::Temporary: return Shader::PropertyName(int(t.id));
        case TargetRef::Kind::ScreenImage: return "S";
        case TargetRef::Kind::Texture: return "X";
        }
        return "?";
    }

    // The last frame's records of one buffer as texts: "Blit C>_GrabTex", "Blit a>b#0",
    // "GetTemporary _GrabTex 960x540", "SetGlobalTexture _GrabTex=_GrabTex",
    // "SetGlobalFloat _CustomTimer"...
    std::vector<std::string> Records(const std::string& buffer)
    {
        std::vector<std::string> out;
        // Records carry the buffer as an id, so the name is converted once and compared as a
        // number. Log order is kept, and a buffer that recorded nothing gives an empty list.
        const int id = Shader::PropertyToID(buffer);
        for (const auto& r : world().lastFrame())
            if (r.buffer == id)
                out.push_back(Text(r));
        return out;
    }

    static std::string Text(const RenderCommandRecord& r)
    {
        std::string s = RenderCommandKindName(r.kind);
        switch (r.kind)
        {
        case RenderCommandKind::Blit:
            s += " " + Target(r.source) + ">" + Target(r.dest);
            // The pass number appears only when a material is set, so a plain copy reads "Blit
            // C>S" and a material blit reads "Blit a>C#0".
            if (r.material)
                s += "#" + std::to_string(r.pass);
            break;
        case RenderCommandKind::GetTemporary:
            s += " " + Shader::PropertyName(r.property) + " " + std::to_string(int(r.value.x)) + "x" +
                std::to_string(int(r.value.y));
            break;
        case RenderCommandKind::ReleaseTemporary:
        case RenderCommandKind::SetGlobalFloat:
        case RenderCommandKind::SetGlobalVector:
        case RenderCommandKind::BeginSample:
        case RenderCommandKind::EndSample:
            s += " " + Shader::PropertyName(r.property);
            break;
        case RenderCommandKind::SetGlobalTexture:
            s += " " + Shader::PropertyName(r.property) + "=" + Target(r.source);
            break;
        case RenderCommandKind::SetRenderTarget:
        case RenderCommandKind::Clear:
        case RenderCommandKind::DrawRenderers:
            s += " " + Target(r.dest);
            break;
        case RenderCommandKind::DrawShaderTag:
            s += " " + Shader::PropertyName(r.property);
            break;
        case RenderCommandKind::RenderState:
            s += " " + std::to_string(int(r.value.x));
            break;
        case RenderCommandKind::DrawRenderer:
            s += " " + Shader::PropertyName(r.property) + ">" + Target(r.dest) + "#" + std::to_string(r.pass);
            break;
        default:
            break;
        }
        return s;
    }

    // The records from the first "BeginSample <tag>" to the next "EndSample <tag>" of the last
    // frame, draws included (they belong to no buffer): "Blit C>_layerRT1#-1", "DrawRenderers C"...
    std::vector<std::string> Between(const std::string& tag)
    {
        // Both markers are part of the result. A tag that never begins gives an empty list, one
        // that never ends runs to the end of the frame, and a nested scope of the same tag would
        // stop at the inner end.
        std::vector<std::string> out;
        const int id = Shader::PropertyToID(tag);
        bool in = false;
        for (const auto& r : world().lastFrame())
        {
            if (r.kind == RenderCommandKind::BeginSample && r.property == id)
                in = true;
            // The push sits between the two checks so that the opening record and the closing one
            // are both kept.
            if (in)
                out.push_back(Text(r));
            if (in && r.kind == RenderCommandKind::EndSample && r.property == id)
                break;
        }
        return out;
    }

    // Every record of the last frame as text, whatever its buffer.
    std::vector<std::string> AllRecords()
    {
        std::vector<std::string> out;
        for (const auto& r : world().lastFrame())
            out.push_back(Shader::PropertyName(r.buffer) + ": " + Text(r));
        return out;
    }
};

} // namespace pass_test
