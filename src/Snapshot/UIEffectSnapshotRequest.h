#pragma once
// The settings of one screen capture and, after it, its result texture.
//
// The setters clamp the factors and the iteration count, and refuse a value outside its
// enumeration (std::invalid_argument). `renderTexture` is a stamped pool reference: once the
// texture went back to the pool it reads as none. `postAction` holds the callbacks run when
// a capture is done, in the order they were added.
//
// Ownership: held by std::shared_ptr, by its UIEffectSnapshot or by the script that made it;
// its own texture belongs to that owner (the shared global texture to the updater).
// Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "render/RenderTexture.h"

namespace engine {
class CommandBuffer;
}

namespace tessary {

class UIEffectSnapshot;

class UIEffectSnapshotRequest : public std::enable_shared_from_this<UIEffectSnapshotRequest>
{
public:
    enum class EffectMode : int32_t
    {
        None = 0,
        Grayscale = 1,
        Sepia = 2,
        Nega = 3,
        Pixel = 4,
    };
    enum class ColorMode : int32_t
    {
        Multiply = 0,
        Fill = 1,
        Add = 2,
        Subtract = 3,
    };
    enum class BlurMode : int32_t
    {
        None = 0,
        FastBlur = 1,
        MediumBlur = 2,
        DetailBlur = 3,
    };
    enum class DownSamplingRate : int32_t
    {
        None = 0,
        x1 = 1,
        x2 = 2,
        x4 = 4,
        x8 = 8,
    };
    using Callback = std::function<void(const std::shared_ptr<UIEffectSnapshotRequest>&)>;

    UIEffectSnapshotRequest() = default;
    UIEffectSnapshotRequest(const UIEffectSnapshotRequest&) = delete;
    UIEffectSnapshotRequest& operator=(const UIEffectSnapshotRequest&) = delete;

    EffectMode effectMode() const { return m_EffectMode; }
    void set_effectMode(EffectMode m);
    float effectFactor() const { return m_EffectFactor; }
    void set_effectFactor(float f); // clamped to 0..1
    ColorMode colorMode() const { return m_ColorMode; }
    void set_colorMode(ColorMode m);
    float colorFactor() const { return m_ColorFactor; }
    void set_colorFactor(float f); // clamped to 0..1
    engine::Color effectColor() const { return m_EffectColor; }
    void set_effectColor(engine::Color c) { m_EffectColor = c; }
    BlurMode blurMode() const { return m_BlurMode; }
    void set_blurMode(BlurMode m);
    float blurFactor() const { return m_BlurFactor; }
    void set_blurFactor(float f); // clamped to 0..4
    int blurIterations() const { return m_BlurIterations; }
    void set_blurIterations(int n); // clamped to 1..8
    DownSamplingRate downSamplingRate() const { return m_DownSamplingRate; }
    void set_downSamplingRate(DownSamplingRate r);
    DownSamplingRate reductionRate() const { return m_ReductionRate; }
    void set_reductionRate(DownSamplingRate r);
    engine::FilterMode filterMode() const { return m_FilterMode; }
    void set_filterMode(engine::FilterMode f);

    // colorMode x 16 + effectMode x 256 + blurMode.
    int materialHash() const { return int(m_ColorMode) * 16 + int(m_EffectMode) * 256 + int(m_BlurMode); }

    static void CheckEffectMode(EffectMode m);
    static void CheckColorMode(ColorMode m);
    static void CheckBlurMode(BlurMode m);
    static void CheckRate(DownSamplingRate r);
    static void CheckFilterMode(engine::FilterMode f);

    // The result of the last capture (none once given back).
    engine::TextureRef renderTexture;
    // The capture goes to the shared global texture.
    bool globalMode = false;
    // Set from recording until execution.
    std::shared_ptr<engine::CommandBuffer> commandBuffer;
    // Called with the request when a capture is done.
    std::vector<Callback> postAction;

    // The component that made this request as its own (none for a script's request).
    std::weak_ptr<UIEffectSnapshot> owner;
    bool hasOwner = false;

private:
    EffectMode m_EffectMode = EffectMode::None;
    float m_EffectFactor = 1;
    ColorMode m_ColorMode = ColorMode::Multiply;
    float m_ColorFactor = 1;
    engine::Color m_EffectColor{1, 1, 1, 1};
    BlurMode m_BlurMode = BlurMode::FastBlur;
    float m_BlurFactor = 1;
    int32_t m_BlurIterations = 2;
    DownSamplingRate m_DownSamplingRate = DownSamplingRate::x2;
    DownSamplingRate m_ReductionRate = DownSamplingRate::x2;
    engine::FilterMode m_FilterMode = engine::FilterMode::Bilinear;
};

} // namespace tessary
