#pragma once
// A raw image that shows a screen capture: its own request's texture, or the shared global
// texture in global mode, stretched over the root canvas.
//
// Scenes author it as "UIEffectSnapshot" with the raw image's settings and "fitToScreen",
// "captureOnEnable", "globalMode", "captureOnce". Its request's own texture is given back to
// the pool by Release, by a disable when it captures on every enable, and by destruction;
// never the shared global texture, which belongs to the updater. Main thread only.
#include <memory>

#include "Snapshot/UIEffectSnapshotRequest.h"
#include "ui/Image.h"

namespace tessary {

class UIEffectSnapshot : public engine::RawImage
{
public:
    using Request = UIEffectSnapshotRequest;

    UIEffectSnapshot();

    // Captures into the request (null does nothing) and the shared texture; adds the callback
    // to the request's callbacks, which stay for later captures.
    static void CaptureForGlobal(const std::shared_ptr<Request>& request, Request::Callback callback);
    // The same with a new request of these settings (the zero colour counts as white).
    static std::shared_ptr<Request> CaptureForGlobal(Request::EffectMode effectMode, float effectFactor,
        Request::ColorMode colorMode, float colorFactor, engine::Color effectColor, Request::BlurMode blurMode,
        float blurFactor, int blurIterations, Request::DownSamplingRate samplingRate,
        Request::DownSamplingRate reductionRate, engine::FilterMode filterMode, Request::Callback callback);

    // Captures into the own request; its callbacks become this component's own action
    // (then `callback`, when given).
    void Capture(Request::Callback callback = nullptr);
    // Gives the own texture back (only drops the reference to the shared one).
    void Release();

    const std::shared_ptr<Request>& request() const { return m_Request; }
    // The shared texture in global mode, else the request's (null for none).
    std::shared_ptr<engine::RenderTexture> capturedTexture() const;
    static std::shared_ptr<engine::RenderTexture> globalCapturedTexture();

    bool fitToScreen() const { return m_FitToScreen; }
    void set_fitToScreen(bool on) { m_FitToScreen = on; }
    bool captureOnEnable() const { return m_CaptureOnEnable; }
    void set_captureOnEnable(bool on) { m_CaptureOnEnable = on; }
    bool globalMode() const { return m_GlobalMode; }
    void set_globalMode(bool on) { m_GlobalMode = on; }
    bool captureOnce() const { return m_CaptureOnce; }
    void set_captureOnce(bool on) { m_CaptureOnce = on; }
    bool hasCapture() const { return m_hasCapture; }

    // Stretches it over the root canvas (with fitToScreen, on a canvas).
    void FitToScreen();

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void RegisterType();

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UIEffectSnapshot>(new UIEffectSnapshot(*this));
    }

protected:
    // A copy takes the settings with a request of its own (no texture, no callbacks).
    UIEffectSnapshot(const UIEffectSnapshot& o);
    void OnPopulateMesh(engine::VertexBuilder& vb) override;

private:
    friend class UIEffectSnapshotUpdater;
    void ownAction();
    void show(std::shared_ptr<engine::RenderTexture> t);
    void giveBack();

    std::shared_ptr<Request> m_Request;
    bool m_FitToScreen = true;
    bool m_CaptureOnEnable = false;
    bool m_GlobalMode = false;
    bool m_CaptureOnce = false;
    bool m_hasCapture = false;
};

} // namespace tessary
