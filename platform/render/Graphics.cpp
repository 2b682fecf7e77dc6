/*
 * Runs immediate blits through one shared command buffer and passes a camera's image through the
 * effect components on its object. Both Blit overloads fill the buffer held in ImmediateState,
 * then Run executes and empties it. RunImageHook sets hookCamera while the effects run, so a Blit
 * made inside an effect reaches the RenderContext with that camera.
 */
#include "render/Graphics.h"

#include <exception>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "render/Camera.h"
#include "render/CommandBuffer.h"
#include "render/Material.h"
#include "render/RenderPass.h"
#include "render/RenderTexture.h"
#include "render/RenderWorld.h"

namespace engine {

namespace {

struct ImmediateState
{
    CommandBuffer buffer; // unnamed: its records carry buffer 0
    Camera* hookCamera = nullptr;
    std::vector<IPostRenderImage*> effects;
    std::vector<std::weak_ptr<Component>> effectRefs;
};

ImmediateState& State() { return Engine::Current().LayerState<ImmediateState>(); }

// Null means the screen image here, which suits destinations; the Blit overloads turn a null
// source into None before calling. A texture must be owned by a shared_ptr, or shared_from_this
// throws.
RenderTargetIdentifier Target(RenderTexture* t)
{
    if (!t)
        return RenderTargetIdentifier::ScreenImage();
    return RenderTargetIdentifier::Texture(
        TextureRef(std::static_pointer_cast<RenderTexture>(t->shared_from_this())));
}

void Run(ImmediateState& s)
{
    RenderContext context(RenderWorld::Current(), s.hookCamera);
    context.ExecuteCommandBuffer(s.buffer);
    s.buffer.Clear();
}

} // namespace

void Graphics::Blit(RenderTexture* source, RenderTexture* dest)
{
    auto& s = State();
    // Drops commands left behind if an earlier execution threw before Run could clear them.
    s.buffer.Clear();
    s.buffer.Blit(source ? Target(source) : RenderTargetIdentifier::None(), Target(dest));
    Run(s);
}

void Graphics::Blit(RenderTexture* source, RenderTexture* dest, const std::shared_ptr<Material>& material, int pass)
{
    auto& s = State();
    s.buffer.Clear();
    // A null or destroyed material falls back to the plain copy, and `pass` is then ignored.
    if (Alive(material))
        s.buffer.Blit(source ? Target(source) : RenderTargetIdentifier::None(), Target(dest), material, pass);
    else
        s.buffer.Blit(source ? Target(source) : RenderTargetIdentifier::None(), Target(dest));
    Run(s);
}

Camera* Graphics::imageHookCamera() { return State().hookCamera; }

bool Graphics::RunImageHook(Camera& camera, RenderTexture& source, RenderTexture& dest)
{
    auto& s = State();
    auto* go = camera.gameObject();
    if (!go)
        return false;
    // Collected first (allocation-free once grown): an effect may add or remove components.
    s.effects.clear();
    s.effectRefs.clear();
    for (auto& c : go->components())
        if (auto* e = dynamic_cast<IPostRenderImage*>(c.get()); e && c->IsAlive() && c->isActiveAndEnabled())
        {
            s.effects.push_back(e);
            s.effectRefs.push_back(c);
        }
    if (s.effects.empty())
        return false;
    // Saved and put back at the end, so a hook started inside another one hands the outer camera
    // back.
    Camera* outer = s.hookCamera;
    s.hookCamera = &camera;
    RenderTexture* src = &source;
    TextureRef carried; // the temporary between two effects
    const size_t n = s.effects.size();
    for (size_t i = 0; i < n; ++i)
    {
        TextureRef next;
        RenderTexture* dst = &dest;
        // With three effects A, B and C: A writes temporary 1, B reads it and writes temporary 2,
        // C reads that and writes `dest`.
        if (i + 1 < n)
        {
            next = RenderTexture::GetTemporary(source.width(), source.height(), 0, source.format());
            dst = next.get();
        }
        // An earlier effect may have destroyed this one, so the weak reference is checked before
        // the raw pointer is used.
        if (!s.effectRefs[i].expired() && s.effectRefs[i].lock()->IsAlive())
        {
            try
            {
                s.effects[i]->OnRenderImage(*src, *dst);
            }
            catch (const std::exception& e)
            {
                Debug::LogException(e.what(), "in a camera's post-render image hook");
            }
        }
        // The effect that read this temporary has finished. The last round leaves `next` empty, so
        // nothing is still held after the loop.
        if (carried)
            RenderTexture::ReleaseTemporary(carried);
        carried = next;
        src = dst;
    }
    s.hookCamera = outer;
    return true;
}

} // namespace engine
