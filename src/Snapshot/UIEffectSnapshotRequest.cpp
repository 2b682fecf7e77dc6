/*
 * Keeps the settings of a capture within what the recording code can use. Factors and the
 * iteration count are pulled into their range, while an enumeration value outside its set throws
 * before the member is written, so a refused call leaves the old setting standing. The checks are
 * static so that a value can be tested without a request, as the script binding of GetSamplingSize
 * does.
 */
#include "Snapshot/UIEffectSnapshotRequest.h"

#include <stdexcept>
#include <string>

namespace tessary {

namespace {

float Clamp(float v, float lo, float hi)
{
    if (!(v > lo)) // NaN too: a factor that is not a number would reach the shader
        return lo;
    return v > hi ? hi : v;
}

[[noreturn]] void Refuse(const char* what, int v)
{
    throw std::invalid_argument(std::string(what) + " " + std::to_string(v) + " is not one of its values");
}

} // namespace

void UIEffectSnapshotRequest::CheckEffectMode(EffectMode m)
{
    // The updater uses the mode as an index into its keyword table and its material slots, so this
    // bound, that table and the slot formula must change together.
    if (int(m) < 0 || int(m) > 4)
        Refuse("effect mode", int(m));
}
void UIEffectSnapshotRequest::CheckColorMode(ColorMode m)
{
    if (int(m) < 0 || int(m) > 3)
        Refuse("colour mode", int(m));
}
void UIEffectSnapshotRequest::CheckBlurMode(BlurMode m)
{
    if (int(m) < 0 || int(m) > 3)
        Refuse("blur mode", int(m));
}
void UIEffectSnapshotRequest::CheckRate(DownSamplingRate r)
{
    // The rates have gaps: a test for 0 to 8 would let 3, 5, 6 and 7 through, so the valid ones
    // are listed.
    switch (r)
    {
    case DownSamplingRate::None:
    case DownSamplingRate::x1:
    case DownSamplingRate::x2:
    case DownSamplingRate::x4:
    case DownSamplingRate::x8:
        return;
    }
    Refuse("sampling rate", int(r));
}
void UIEffectSnapshotRequest::CheckFilterMode(engine::FilterMode f)
{
    if (int(f) < 0 || int(f) > 2)
        Refuse("filter mode", int(f));
}

void UIEffectSnapshotRequest::set_effectMode(EffectMode m)
{
    CheckEffectMode(m);
    m_EffectMode = m;
}
void UIEffectSnapshotRequest::set_effectFactor(float f) { m_EffectFactor = Clamp(f, 0, 1); }
void UIEffectSnapshotRequest::set_colorMode(ColorMode m)
{
    CheckColorMode(m);
    m_ColorMode = m;
}
void UIEffectSnapshotRequest::set_colorFactor(float f) { m_ColorFactor = Clamp(f, 0, 1); }
void UIEffectSnapshotRequest::set_blurMode(BlurMode m)
{
    CheckBlurMode(m);
    m_BlurMode = m;
}
void UIEffectSnapshotRequest::set_blurFactor(float f) { m_BlurFactor = Clamp(f, 0, 4); }
// 0 becomes 1 and 20 becomes 8; blurring is switched off by BlurMode::None, not by a count of
// zero.
void UIEffectSnapshotRequest::set_blurIterations(int n) { m_BlurIterations = n < 1 ? 1 : n > 8 ? 8 : n; }
void UIEffectSnapshotRequest::set_downSamplingRate(DownSamplingRate r)
{
    CheckRate(r);
    m_DownSamplingRate = r;
}
void UIEffectSnapshotRequest::set_reductionRate(DownSamplingRate r)
{
    CheckRate(r);
    m_ReductionRate = r;
}
void UIEffectSnapshotRequest::set_filterMode(engine::FilterMode f)
{
    CheckFilterMode(f);
    m_FilterMode = f;
}

} // namespace tessary
