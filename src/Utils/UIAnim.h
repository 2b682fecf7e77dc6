#pragma once
// Tween sequences authored as data on UI elements: each sequence is a list of steps, each
// step drives one property of a target (alpha, anchored position, rotation, scale, a
// volume's blend weight, an anchor, the size, the pivot) over a duration, after a delay,
// optionally from a start value. Building a sequence plays it: the tween layer starts it at
// its next update. Records are shared: a script's handle to a sequence or a step is the
// component's own record. Sequence numbers are 0-based. Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "tween/Tween.h"

namespace engine {
class Button;
class CanvasGroup;
class Graphic;
class LayoutRect;
class Volume;
} // namespace engine

namespace tessary {

class UIAnim : public engine::Component
{
public:
    enum class AnimType : int32_t
    {
        Alpha = 1,
        Position = 2,
        Rotation = 3,
        Scale = 4,
        VolumeWeight = 5,
        Anchor = 6,
        RectSize = 7,
        Pivot = 8,
    };
    // Authoring preview selection: bit k-1 stands for sequence k.
    enum class SequenceIndex : int32_t
    {
        None = 0,
        No1 = 1,
        No2 = 2,
        No3 = 4,
        No4 = 8,
        No5 = 16,
        No6 = 32,
        No7 = 64,
        No8 = 128,
        No9 = 256,
        No10 = 512,
        No11 = 1024,
        No12 = 2048,
    };

    struct Step
    {
        AnimType animType = AnimType(0);
        std::shared_ptr<engine::LayoutRect> rect;
        std::shared_ptr<engine::Graphic> graphic;
        std::shared_ptr<engine::CanvasGroup> canvasGroup;
        std::shared_ptr<engine::Volume> volume;
        bool hasStartValue = false;
        float startValue = 0;
        float endValue = 0;
        engine::Vector3 startVector;
        engine::Vector3 endVector;
        bool isAddOn = false;
        bool firstFrame = false;
        bool anchorMin = false;
        float delay = 0;
        int ease = 0;
        float duration = 0;
        bool disableAfterPlay = false;
        std::shared_ptr<engine::GameObject> go;
    };

    struct TweenSequence
    {
        std::string name;
        bool playOnAwake = false;
        bool playOnEnable = false;
        std::shared_ptr<engine::Button> playOnButtonClick;
        bool useTimeScale = false;
        bool loop = false;
        int loops = 1;
        int loopType = 0;
        std::vector<std::shared_ptr<Step>> steps;
    };

    std::vector<std::shared_ptr<TweenSequence>> sequences;
    SequenceIndex debugPlayIndex = SequenceIndex::None;
    bool isDebugPlayingTween = false;

    // Builds sequence `idx` (killing, without completing, the one built before for it) and
    // returns it; an inactive handle when `idx` is out of range.
    engine::Tween GetSequence(int idx);
    void PlaySequence(int idx);
    void PlaySequence(const std::string& name);
    void PlayAll();
    void ForceCompleteSequenceByIndex(int idx);

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    std::shared_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CopyMap& map) override;
    static void RegisterType();

    UIAnim() = default;

protected:
    UIAnim(const UIAnim& o);

private:
    void PlayRightNow(Step& step);
    // Appends the start and end tweens of a step; false when building must stop.
    bool AppendTweens(engine::Tween& seq, const std::shared_ptr<Step>& step);
    engine::LayoutRect* RectOf(Step& step);

    std::map<int, engine::Tween> seqs;
    bool started = false;
};

} // namespace tessary
