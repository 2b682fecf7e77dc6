#pragma once
// Tween sequences of scene objects (position, rotation, scale, a volume's blend weight) as
// authored data, played by the fixed script "Framework/EngineExt/GOAnim.lua": the component
// is a LuaBehaviour whose creation sets that script (over any authored `scriptFile`) before
// the base loads it and calls its "Awake". The script reads the data through the instance
// table's "luaBehaviour"; records are shared, so a script's write reaches the component.
//
// Scenes author it as type "GOAnim": the LuaBehaviour settings and "sequences": [{"name",
// "playOnAwake", "steps": [{"animType", "targetTransform" (object reference), "volume"
// (reference to an object with a Volume), "hasStartValue", "startValue", "endValue",
// "startVector", "endVector" {x, y, z}, "isAddOn", "delay", "ease", "loop", "loops",
// "loopType", "duration", "disableAfterPlay"}]}]. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "engine/Math.h"

namespace engine {
class Volume;
}

namespace tessary {

class GOAnim : public LuaBehaviour
{
public:
    static constexpr const char* kScript = "Framework/EngineExt/GOAnim.lua";

    enum class AnimType : int32_t
    {
        Position = 1,
        Rotation = 2,
        Scale = 3,
        VolumeWeight = 4,
    };

    struct Step
    {
        AnimType animType = AnimType(0);
        std::shared_ptr<engine::Transform> targetTransform;
        std::shared_ptr<engine::Volume> volume;
        bool hasStartValue = false;
        float startValue = 0;
        float endValue = 0;
        engine::Vector3 startVector;
        engine::Vector3 endVector;
        bool isAddOn = false;
        float delay = 0;
        int ease = 0;
        bool loop = false;
        int loops = 1;
        int loopType = 0;
        float duration = 0;
        bool disableAfterPlay = false;
        std::shared_ptr<engine::GameObject> go;
    };

    struct TweenSequence
    {
        std::string name;
        bool playOnAwake = false;
        std::vector<std::shared_ptr<Step>> steps;
    };

    std::vector<std::shared_ptr<TweenSequence>> sequences;

    void Awake() override;

    static void RegisterType();
};

} // namespace tessary
