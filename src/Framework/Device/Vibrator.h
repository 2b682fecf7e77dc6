#pragma once
// Pulses the vibration motor a number of times, UNIT_VIBRATE_DURATION seconds of real time
// apart, on a routine of the singleton's component.
//
// Vibrate while idle starts the routine; while pulsing it only replaces the number of
// pulses left (the routine keeps its timing and the new delay is ignored). The routine
// clears `running` however it ends (finished, stopped, its object deactivated or
// destroyed), so a later Vibrate starts a new one. Main thread only.
#include <memory>

#include "Framework/Singleton/MonoSingleton.h"
#include "engine/Coroutine.h"

namespace tessary {

class Vibrator : public MonoSingleton<Vibrator>
{
public:
    static constexpr float UNIT_VIBRATE_DURATION = 0.5f;

    void Vibrate(int count, float delay);

    bool running() const { return m_running; }
    int count() const { return m_count; }

private:
    engine::Routine Pulses(float delay);

    bool m_running = false;
    int m_count = 1;
};

} // namespace tessary
