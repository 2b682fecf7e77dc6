#pragma once
// The frame-rate overlay. Every half second of real time it writes the measured frames per
// second into `textFPS`: with the display's resolution and refresh rate in normal mode, as
// a two-digit number in strict mode, where it also shows every frame the average, highest
// (`textMinFPS`, 1 / shortest frame) and lowest (`textMaxFPS`) rates over a ring of the
// last `frameRange` frame times. While `cacheFPS` is on, each measured rate is kept in a
// history that ExportFPS hands out as "58,60,59".
//
// Rates are computed in single precision and rounded half to even. The ring is sized from
// `frameRange` at start (none below 0); later it goes by its own size. Main thread only.
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "ui/MeshText.h"

namespace tessary {

class UIDebugController : public engine::Component
{
public:
    bool strict = false;
    int frameRange = 60;
    std::shared_ptr<engine::MeshText> textFPS, textAverageFPS, textMinFPS, textMaxFPS;

    static constexpr float fpsMeasurePeriod = 0.5f;
    static const std::array<std::string, 100> stringsFrom00To99;

    // The overlay that started last, or null.
    static UIDebugController* instance() { return s_instance; }
    static bool cacheFPS() { return s_cacheFPS; }
    // Switching it on also empties the running overlay's history.
    static void set_cacheFPS(bool on);

    // The history joined with "," (then emptied); "" when nothing was recorded.
    std::string ExportFPS();

    // The two-digit text of a value: truncated toward zero (NaN: 0; outside the 32-bit range,
    // infinities included: the lowest integer), clamped to 0..99.
    static const std::string& TwoDigits(float value);
    // The refresh rate as the shortest decimal text that reads back as the same double.
    static std::string RateText(double hz);

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // For tests.
    const std::vector<float>& ring() const { return m_ring; }
    const std::optional<std::vector<int>>& history() const { return m_fpsList; }

private:
    int measure(float now) const;
    void record(int rate);

    std::vector<float> m_ring;
    int m_ringIndex = 0;
    float m_fpsNextPeriod = 0;
    int m_framesAccu = 0;
    std::optional<std::vector<int>> m_fpsList;
    std::string m_sb;

    static inline UIDebugController* s_instance = nullptr;
    static inline bool s_cacheFPS = false;
};

} // namespace tessary
