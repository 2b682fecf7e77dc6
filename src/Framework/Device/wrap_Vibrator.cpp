// Script face of the vibration singleton: Native.Vibrator.Instance:Vibrate(count, delay).
#include "Framework/Device/Vibrator.h"
#include "Framework/Singleton/wrap_MonoSingleton.h"

LUA_BINDINGS(Vibrator)
{
    using tessary::Vibrator;
    tessary::BindMonoSingleton<Vibrator>(L, "Native.Vibrator")
        .Constant("UNIT_VIBRATE_DURATION", Vibrator::UNIT_VIBRATE_DURATION)
        .Method("Vibrate", &Vibrator::Vibrate);
}
