#pragma once
// A stand-in for a 2D skeletal-animation runtime's UI graphic: a maskable graphic (its colour
// is read and set as any graphic's) that owns an animation state.
//
// The graphic knows named animations with their durations (AddAnimation, or authored as
// "animations": {"name": seconds, ...}). The state plays one animation per track
// (SetAnimation), looping or not, advanced every frame by the scaled frame time times its
// `timeScale`: a play that reaches its duration raises `Complete` once and holds at the end;
// a looping one raises it at the end of every loop. RaiseComplete raises it by hand (tests and
// scripts). Handlers may change the tracks; they see the entry that completed.
// Scenes author "SkeletonUIGraphic" with "color", "raycastTarget", "animations" (name to
// seconds), "animationName", "loop".
// Main thread only.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Event.h"
#include "ui/Graphic.h"

namespace engine {

// One play of an animation on a track.
class TrackEntry : public std::enable_shared_from_this<TrackEntry>
{
public:
    int trackIndex = 0;
    std::string animationName;
    bool loop = false;
    float duration = 0;
    float trackTime = 0;  // seconds played
    int completions = 0;  // Complete raised for this entry
    float timeScale = 1;
    bool isComplete() const { return trackTime >= duration; }
};

class AnimationState
{
public:
    Event<TrackEntry&> Complete;
    float timeScale = 1;

    // Starts `name` on `track` (replacing what played there). Throws std::invalid_argument
    // for an animation the graphic does not know or a negative track.
    std::shared_ptr<TrackEntry> SetAnimation(int track, const std::string& name, bool loop);
    // The entry playing on `track`, or null.
    std::shared_ptr<TrackEntry> GetCurrent(int track) const;
    void ClearTrack(int track);
    void ClearTracks();
    int trackCount() const { return int(m_tracks.size()); }

    // Advances every track by `delta` seconds (times the state's and the entry's scales).
    void Update(float delta);
    // Raises Complete for the entry on `track` (false when the track is empty).
    bool RaiseComplete(int track);

private:
    friend class SkeletonUIGraphic;
    const std::map<std::string, float, std::less<>>* m_animations = nullptr;
    std::vector<std::shared_ptr<TrackEntry>> m_tracks;
};

class SkeletonUIGraphic : public MaskableGraphic
{
public:
    SkeletonUIGraphic();

    // Registers (or changes) an animation; a negative or non-finite duration throws
    // std::invalid_argument.
    void AddAnimation(const std::string& name, float duration);
    bool HasAnimation(const std::string& name) const { return m_animations.count(name) > 0; }
    const std::map<std::string, float, std::less<>>& animations() const { return m_animations; }

    AnimationState& animationState() { return *m_state; }
    // The animation started when the graphic starts (none when empty).
    std::string startingAnimation;
    bool startingLoop = false;

    void Start() override;
    void Update() override;

    std::shared_ptr<Component> Clone() const override
    {
        return std::shared_ptr<SkeletonUIGraphic>(new SkeletonUIGraphic(*this));
    }
    static void RegisterType();

protected:
    SkeletonUIGraphic(const SkeletonUIGraphic& o);

private:
    std::map<std::string, float, std::less<>> m_animations;
    std::unique_ptr<AnimationState> m_state;
};

} // namespace engine
