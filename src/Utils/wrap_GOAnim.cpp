// Native.GOAnim with its records Native.GOAnim.TweenSequence and Native.GOAnim.Step and the
// enum Native.GOAnim.AnimType. Records are shared with the component: a script's write to
// `anim.sequences[1].steps[1]` changes the component's own step; Step() makes a new one.
#include "Utils/GOAnim.h"
#include "lua/Lua.h"
#include "render/Volume.h"

namespace {

// Nothing needs the value. The variable exists so that its initializer makes the call, along with
// the program's other static initializers, and maybe_unused keeps the compiler quiet about it.
[[maybe_unused]] const bool kGOAnimTypeRegistered = [] {
    tessary::GOAnim::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(GOAnim)
{
    using tessary::GOAnim;
    using Step = GOAnim::Step;
    using Seq = GOAnim::TweenSequence;
    // The component gets no Factory, unlike the two records below, and no Method either: this
    // table gives scripts data to read and fill, not calls that play it.
    lua::Class<GOAnim, tessary::LuaBehaviour>(L, "Native.GOAnim")
        .Field("sequences", &GOAnim::sequences)
        .Enum<GOAnim::AnimType>("AnimType",
            {{"Position", GOAnim::AnimType::Position}, {"Rotation", GOAnim::AnimType::Rotation},
                {"Scale", GOAnim::AnimType::Scale},
                {"VolumeWeight", GOAnim::AnimType::VolumeWeight}});

    // The factory returns a shared_ptr because a script and a component can both hold the record;
    // it lives until the last holder lets go.
    lua::Class<Seq>(L, "Native.GOAnim.TweenSequence")
        .Factory([] { return std::make_shared<Seq>(); })
        .Field("name", &Seq::name)
        .Field("playOnAwake", &Seq::playOnAwake)
        .Field("steps", &Seq::steps);

    // The strings are the names scripts use. Renaming a C++ member leaves scripts alone, but
    // changing a string breaks them with no compile error.
    lua::Class<Step>(L, "Native.GOAnim.Step")
        .Factory([] { return std::make_shared<Step>(); })
        .Field("animType", &Step::animType)
        .Field("targetTransform", &Step::targetTransform)
        .Field("volume", &Step::volume)
        .Field("hasStartValue", &Step::hasStartValue)
        .Field("startValue", &Step::startValue)
        .Field("endValue", &Step::endValue)
        .Field("startVector", &Step::startVector)
        .Field("endVector", &Step::endVector)
        .Field("isAddOn", &Step::isAddOn)
        .Field("delay", &Step::delay)
        .Field("ease", &Step::ease)
        .Field("loop", &Step::loop)
        .Field("loops", &Step::loops)
        .Field("loopType", &Step::loopType)
        .Field("duration", &Step::duration)
        .Field("disableAfterPlay", &Step::disableAfterPlay)
        .Field("go", &Step::go);
}
