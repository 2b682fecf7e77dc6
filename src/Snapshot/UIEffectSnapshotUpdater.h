#pragma once
// The hidden, persistent component that runs screen captures: requests queue here, each is
// recorded into a command buffer just before the canvases render (willRenderCanvases) and
// executed at the end of that frame, then its callbacks run.
//
// Ownership: one updater per engine (`instance` makes it on a hidden object kept across
// scene loads). It owns the shared global texture, the effect materials (one per
// combination of the three modes) and the command buffers between recording and execution.
// The shared texture goes back to the pool only when a global capture needs another size.
// Main thread only.
#include <memory>
#include <vector>

#include "Snapshot/UIEffectSnapshotRequest.h"
#include "engine/Coroutine.h"
#include "engine/Event.h"
#include "engine/GameObject.h"

namespace engine {
class Material;
}

namespace tessary {

class UIEffectSnapshotUpdater : public engine::Component
{
public:
    using Request = UIEffectSnapshotRequest;

    // The updater in use: the remembered one, else one found in the scene, else a new one on
    // a hidden object "UIEffectSnapshotUpdater" kept across scene loads.
    static std::shared_ptr<UIEffectSnapshotUpdater> instance();
    // Queues a request; null or one already queued is ignored.
    void Register(const std::shared_ptr<Request>& request);
    const std::vector<std::shared_ptr<Request>>& queued() const { return s_Requests; }

    // The capture size for a rate: the screen (the window when windowed, else the display's
    // current resolution) for None, else a power of two on the long side.
    static void GetSamplingSize(Request::DownSamplingRate rate, int& width, int& height);
    // The shared global texture (none before the first global capture).
    static engine::TextureRef globalCapturedTexture();

    // The effect material of a request's modes, made once per combination and cached.
    // Throws std::runtime_error when the effect shader was not found.
    static std::shared_ptr<engine::Material> GetMaterial(const Request& request);
    static size_t cachedMaterials();

    // Records every queued request (the willRenderCanvases handler).
    void OnBeforeCanvasRebuild();

    void OnEnable() override;
    void OnDisable() override;

private:
    void record(const std::shared_ptr<Request>& request);
    // `target` is the result texture as recorded: a hand-out given back since is not written.
    static engine::Routine Execute(std::shared_ptr<Request> request, engine::TextureRef target);

    std::vector<std::shared_ptr<Request>> s_Requests;
    engine::Event<>::Token m_token = 0;
};

} // namespace tessary
