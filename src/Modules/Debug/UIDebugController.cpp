/*
 * Counts frames and turns them into on-screen rates. Start opens a measuring period and sizes the
 * ring; Update then counts each frame, and once the period has run out it measures, records and
 * shows the rate before opening the next one. Strict mode goes on to store the frame's time in the
 * ring and rewrite the three ring texts. The recorded history belongs to the overlay, while the
 * switch for it and the current instance are static.
 */
#include "Modules/Debug/UIDebugController.h"

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/Screen.h"
#include "engine/Time.h"

namespace tessary {

namespace {

std::array<std::string, 100> MakeTwoDigits()
{
    std::array<std::string, 100> out;
    for (int i = 0; i < 100; ++i)
        out[size_t(i)] = std::string{char('0' + i / 10), char('0' + i % 10)};
    return out;
}

// Float to 32-bit integer as the platform converts: NaN gives 0, anything outside the range
// (infinities included) the lowest integer.
int ToInt(float v)
{
    if (std::isnan(v))
        return 0;
    // Casting an out-of-range float to int is undefined, hence the test. The lower literal rounds
    // to -2147483648.0f, so that value fails the test too, but INT_MIN is the same number.
    if (!(v > -2147483649.0f && v < 2147483648.0f))
        return INT_MIN;
    return int(v);
}

} // namespace

const std::array<std::string, 100> UIDebugController::stringsFrom00To99 = MakeTwoDigits();

// Returns a reference into the static table, so no string is built per call. 59.7 gives "59", 144
// gives "99", and infinity becomes INT_MIN and so "00".
const std::string& UIDebugController::TwoDigits(float value)
{
    int i = ToInt(value);
    i = i < 0 ? 0 : (i > 99 ? 99 : i);
    return stringsFrom00To99[size_t(i)];
}

std::string UIDebugController::RateText(double hz)
{
    char buf[64];
    // to_chars writes no terminating 0, so r.ptr marks the end. 60.0 gives "60" and 59.94 gives
    // "59.94".
    auto r = std::to_chars(buf, buf + sizeof buf, hz);
    return std::string(buf, r.ptr);
}

void UIDebugController::set_cacheFPS(bool on)
{
    s_cacheFPS = on;
    // Switching off leaves the history in place, so it can still be exported.
    if (on && s_instance && s_instance->m_fpsList)
        s_instance->m_fpsList->clear();
}

std::string UIDebugController::ExportFPS()
{
    if (!m_fpsList)
        return {};
    std::string out;
    for (size_t i = 0; i < m_fpsList->size(); ++i)
    {
        if (i)
            out += ',';
        out += std::to_string((*m_fpsList)[i]);
    }
    m_fpsList->clear();
    return out;
}

void UIDebugController::Start()
{
    m_fpsNextPeriod = float(engine::Time::realtimeSinceStartup()) + fpsMeasurePeriod;
    m_ring.assign(size_t(frameRange > 0 ? frameRange : 0), 0.0f);
    m_ringIndex = 0;
    s_instance = this;
    m_sb.clear();
}

void UIDebugController::OnDestroy()
{
    // A later overlay may have taken the slot in Start; only the current holder may clear it.
    if (s_instance == this)
        s_instance = nullptr;
}

// Frames over the real time since the period began, in single precision, half to even.
int UIDebugController::measure(float now) const
{
    // m_fpsNextPeriod is the period's end, so adding the period length back gives the time since
    // its start. 29 frames in 0.52 s give 55.77, rounded to 56. Update must call this before it
    // resets the count and moves the end.
    float rate = float(m_framesAccu) / (now - m_fpsNextPeriod + fpsMeasurePeriod);
    return int(std::nearbyint(rate));
}

void UIDebugController::record(int rate)
{
    if (!s_cacheFPS)
        return;
    if (!m_fpsList)
        m_fpsList.emplace();
    m_fpsList->push_back(rate);
}

void UIDebugController::Update()
{
    ++m_framesAccu;
    const float now = float(engine::Time::realtimeSinceStartup());
    if (now > m_fpsNextPeriod)
    {
        int rate = measure(now);
        record(rate);
        if (!strict)
        {
            auto res = engine::Screen::currentResolution();
            m_sb.clear();
            m_sb += "FPS: ";
            m_sb += std::to_string(rate);
            m_sb += " | RES: ";
            m_sb += std::to_string(res.width);
            m_sb += "x";
            m_sb += std::to_string(res.height);
            m_sb += " @ ";
            m_sb += RateText(res.refreshRateRatio.value());
            m_sb += " Hz";
            if (textFPS)
                textFPS->set_text(m_sb);
        }
        else if (textFPS)
            textFPS->set_text(TwoDigits(float(rate)));
        m_framesAccu = 0;
        // Counted from now, not from the old end, so a long stall is followed by one full period
        // and not by several short ones.
        m_fpsNextPeriod = now + fpsMeasurePeriod;
    }
    if (!strict)
        return;

    if (!m_ring.empty())
    {
        m_ring[size_t(m_ringIndex)] = engine::Time::unscaledDeltaTime();
        if (++m_ringIndex >= int(m_ring.size()))
            m_ringIndex = 0;
    }
    float sum = 0, shortest = FLT_MAX, longest = 0;
    for (float t : m_ring)
    {
        sum += t;
        shortest = std::fmin(shortest, t);
        longest = std::fmax(longest, t);
    }
    // With an empty ring this is 0/0, a NaN, which TwoDigits shows as "00"; the other two texts
    // also come out as "00".
    float average = sum / float(m_ring.size());
    if (textAverageFPS)
        textAverageFPS->set_text(TwoDigits(1.0f / average));
    if (textMinFPS)
        textMinFPS->set_text(TwoDigits(1.0f / shortest));
    if (textMaxFPS)
        textMaxFPS->set_text(TwoDigits(1.0f / longest));
}

} // namespace tessary
