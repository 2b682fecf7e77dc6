#include "Framework/Device/Vibrator.h"

#include "engine/Device.h"

namespace tessary {

namespace {

// Lives in the routine's frame: clears the flag when the frame ends, also when the
// routine is stopped and its frame destroyed without resuming.
struct ClearOnExit
{
    bool& flag;
    ~ClearOnExit() { flag = false; }
};

} // namespace

void Vibrator::Vibrate(int count, float delay)
{
    m_count = count;
    if (!m_running)
        StartCoroutine(Pulses(delay));
}

engine::Routine Vibrator::Pulses(float delay)
{
    m_running = true;
    ClearOnExit clear{m_running};
    if (delay > 0)
        co_await engine::WaitForSecondsRealtime{delay};
    while (m_count > 0)
    {
        engine::Device::Vibrate();
        --m_count;
        co_await engine::WaitForSecondsRealtime{UNIT_VIBRATE_DURATION};
    }
}

} // namespace tessary
