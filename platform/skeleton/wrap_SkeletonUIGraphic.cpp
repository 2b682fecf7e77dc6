// The skeleton stand-in for the scripts: Engine.SkeletonUIGraphic (scene type of the same
// name), Engine.AnimationState and Engine.TrackEntry. `Complete` takes a Lua function
// (AddComplete / RemoveComplete by token).
#include "lua/Lua.h"
#include "skeleton/SkeletonUIGraphic.h"

namespace {

// The initialiser of this constant registers the scene type as a side effect, so no other code
// here has to call RegisterType. The value itself is not read, hence maybe_unused.
[[maybe_unused]] const bool kRegistered = [] {
    engine::SkeletonUIGraphic::RegisterType();
    return true;
}();

} // namespace

LUA_BINDINGS(SkeletonUIGraphic)
{
    using namespace engine;
    // isComplete is worked out from trackTime and duration at each read, so a script that writes
    // trackTime changes that answer too; the write itself raises no Complete.
    lua::Class<TrackEntry>(L, "Engine.TrackEntry")
        .ReadOnlyField("trackIndex", &TrackEntry::trackIndex)
        .ReadOnlyField("animationName", &TrackEntry::animationName)
        .Field("loop", &TrackEntry::loop)
        .ReadOnlyField("duration", &TrackEntry::duration)
        .Field("trackTime", &TrackEntry::trackTime)
        .ReadOnlyField("completions", &TrackEntry::completions)
        .Field("timeScale", &TrackEntry::timeScale)
        .Property("isComplete", &TrackEntry::isComplete);

    lua::Class<AnimationState>(L, "Engine.AnimationState")
        .Field("timeScale", &AnimationState::timeScale)
        .Method("SetAnimation", &AnimationState::SetAnimation)
        .Method("GetCurrent", &AnimationState::GetCurrent)
        .Method("ClearTrack", &AnimationState::ClearTrack)
        .Method("ClearTracks", &AnimationState::ClearTracks)
        .Property("trackCount", &AnimationState::trackCount)
        .Method("Update", &AnimationState::Update)
        .Method("RaiseComplete", &AnimationState::RaiseComplete)
        .Method("AddComplete",
            [](AnimationState& s, std::function<void(std::shared_ptr<TrackEntry>)> fn) {
                // The event passes a plain reference; shared_from_this turns it into a shared
                // pointer, so a script may keep the entry after the call. The entry must already
                // be owned by a shared_ptr. The token travels to Lua as a double, which is exact
                // up to 2^53.
                return double(s.Complete.Add([fn](TrackEntry& e) { fn(e.shared_from_this()); }));
            })
        .Method("RemoveComplete", [](AnimationState& s, double token) { return s.Complete.Remove(uint64_t(token)); });

    // The AnimationState property hands out a raw pointer to the state that the graphic owns, so
    // it is valid only as long as the graphic lives.
    lua::Class<SkeletonUIGraphic, MaskableGraphic>(L, "Engine.SkeletonUIGraphic")
        .Method("AddAnimation", &SkeletonUIGraphic::AddAnimation)
        .Method("HasAnimation", &SkeletonUIGraphic::HasAnimation)
        .Property("AnimationState", [](SkeletonUIGraphic& g) { return &g.animationState(); })
        .Field("startingAnimation", &SkeletonUIGraphic::startingAnimation)
        .Field("startingLoop", &SkeletonUIGraphic::startingLoop);
}
