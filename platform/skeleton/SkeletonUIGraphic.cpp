/*
 * Plays named animations as timers on numbered tracks and raises Complete when one ends or loops.
 * SkeletonUIGraphic owns the map of names to durations, and its AnimationState looks names up
 * there through a pointer. Settings fill the map, Start puts the starting animation on track 0,
 * and each Update advances the tracks by the frame time.
 */
#include "skeleton/SkeletonUIGraphic.h"

#include <cmath>
#include <stdexcept>

#include "engine/ClassRegistry.h"
#include "engine/Time.h"
#include "ui/UITypes.h"

namespace engine {

std::shared_ptr<TrackEntry> AnimationState::SetAnimation(int track, const std::string& name, bool loop)
{
    if (track < 0 || track > 1000)
        throw std::invalid_argument("SetAnimation: track " + std::to_string(track) + " is out of range");
    // Without a map, the iterator is an empty placeholder; the test below checks the pointer
    // first, so it is never compared.
    auto it = m_animations ? m_animations->find(name) : decltype(m_animations->end()){};
    if (!m_animations || it == m_animations->end())
        throw std::invalid_argument("SetAnimation: no animation named '" + name + "'");
    // Slots in between are left null: track 3 on an empty state makes four slots, with 0 to 2
    // empty.
    if (int(m_tracks.size()) <= track)
        m_tracks.resize(size_t(track) + 1);
    auto e = std::make_shared<TrackEntry>();
    e->trackIndex = track;
    e->animationName = name;
    e->loop = loop;
    // The duration is copied, so a later AddAnimation under the same name does not change an entry
    // already playing.
    e->duration = it->second;
    m_tracks[size_t(track)] = e;
    return e;
}

std::shared_ptr<TrackEntry> AnimationState::GetCurrent(int track) const
{
    return track >= 0 && track < int(m_tracks.size()) ? m_tracks[size_t(track)] : nullptr;
}

// Empties the slot but keeps it, so other tracks keep their numbers.
void AnimationState::ClearTrack(int track)
{
    if (track >= 0 && track < int(m_tracks.size()))
        m_tracks[size_t(track)] = nullptr;
}

void AnimationState::ClearTracks() { m_tracks.clear(); }

void AnimationState::Update(float delta)
{
    // Written this way round so that NaN is refused along with zero and negative steps.
    if (!(delta > 0))
        return;
    // Handlers run inside this loop and may add or clear tracks, so it goes by index and reads the
    // size anew each time.
    for (size_t i = 0; i < m_tracks.size(); ++i)
    {
        auto e = m_tracks[i]; // a handler may replace the track
        if (!e)
            continue;
        const float before = e->trackTime;
        e->trackTime += delta * timeScale * e->timeScale;
        if (e->loop)
        {
            // Avoids dividing by zero: a loop of no length completes once per update.
            if (e->duration <= 0)
            {
                ++e->completions;
                Complete.Raise(*e);
                continue;
            }
            // Once per loop ended in this step.
            const double ended = std::floor(double(e->trackTime) / e->duration) -
                std::floor(double(before) / e->duration);
            // Loop time is not wrapped, so whole loops are counted before and after. With duration
            // 0.5, going from 0.4 to 1.6 gives 3 - 0 = 3 completions. The count stops early if a
            // handler clears or replaces this track.
            for (double k = 0; k < ended && m_tracks.size() > i && m_tracks[i] == e; ++k)
            {
                ++e->completions;
                Complete.Raise(*e);
            }
        }
        else if (before < e->duration && e->trackTime >= e->duration)
        {
            // Clamping makes the next step begin at the full duration, so the entry does not
            // complete again. With duration 1, a step from 0.9 to 1.1 is held at 1.
            e->trackTime = e->duration;
            ++e->completions;
            Complete.Raise(*e);
        }
        else if (e->trackTime > e->duration)
            e->trackTime = e->duration; // held at the end
    }
}

// Raises completion by hand without moving the track time. The local shared_ptr keeps the entry
// alive if a handler replaces it.
bool AnimationState::RaiseComplete(int track)
{
    auto e = GetCurrent(track);
    if (!e)
        return false;
    ++e->completions;
    Complete.Raise(*e);
    return true;
}

SkeletonUIGraphic::SkeletonUIGraphic() : m_state(std::make_unique<AnimationState>())
{
    m_state->m_animations = &m_animations;
}

// The copy gets its own state, pointed at its own map; sharing the source's pointer would leave it
// dangling once the source is gone. Playing tracks are not copied, just the time scale.
SkeletonUIGraphic::SkeletonUIGraphic(const SkeletonUIGraphic& o)
    : MaskableGraphic(o), startingAnimation(o.startingAnimation), startingLoop(o.startingLoop),
      m_animations(o.m_animations), m_state(std::make_unique<AnimationState>())
{
    m_state->m_animations = &m_animations;
    m_state->timeScale = o.m_state->timeScale;
}

void SkeletonUIGraphic::AddAnimation(const std::string& name, float duration)
{
    // The negated test catches NaN as well as negatives. Adding a known name overwrites its
    // duration.
    if (!(duration >= 0) || !std::isfinite(duration))
        throw std::invalid_argument("AddAnimation: the duration of '" + name + "' must be 0 or more");
    m_animations[name] = duration;
}

void SkeletonUIGraphic::Start()
{
    // An animation already on track 0 is left playing. An unknown starting name is skipped here,
    // where SetAnimation would throw.
    if (!startingAnimation.empty() && HasAnimation(startingAnimation) && !m_state->GetCurrent(0))
        m_state->SetAnimation(0, startingAnimation, startingLoop);
}

void SkeletonUIGraphic::Update() { m_state->Update(Time::deltaTime()); }

void SkeletonUIGraphic::RegisterType()
{
    ComponentType type;
    type.name = "SkeletonUIGraphic";
    type.create = [] { return std::make_shared<SkeletonUIGraphic>(); };
    type.applySettings = [](Component& c, const nlohmann::ordered_json& s, const SceneRefResolver&) {
        auto& g = static_cast<SkeletonUIGraphic&>(c);
        if (!s.is_object())
            return;
        Color col;
        if (uisettings::ColorValue(s, "color", col))
            g.set_color(col);
        uisettings::Boolean(s, "raycastTarget", g.raycastTarget);
        if (auto it = s.find("animations"); it != s.end())
        {
            if (!it->is_object())
                throw std::invalid_argument("setting \"animations\": an object of durations is expected");
            // Entries are added to those already present. A negative number passes the type check
            // and is then refused by AddAnimation.
            for (auto& [name, d] : it->items())
            {
                if (!d.is_number())
                    throw std::invalid_argument("setting \"animations\": a duration is expected");
                g.AddAnimation(name, d.get<float>());
            }
        }
        // The name is not checked against the map here; Start does that.
        uisettings::Name(s, "animationName", g.startingAnimation);
        uisettings::Boolean(s, "loop", g.startingLoop);
    };
    // These are the keys the lambda above reads, so the two need to change together.
    type.settingKeys = {"color", "raycastTarget", "animations", "animationName", "loop"};
    ClassRegistry::Register(std::move(type));
}

} // namespace engine
