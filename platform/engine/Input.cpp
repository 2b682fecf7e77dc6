/*
 * Keeps one record per pointer in the engine's input state and answers mouse and touch queries
 * from it. InjectPointer writes the records, stamping each with the current frame, and the queries
 * compare that stamp with the frame count to tell news from leftovers. Pointer id 0 doubles as
 * mouse button 0. Touch queries go through Live, which prunes the shared list as it reads.
 */
#include "engine/Input.h"

#include <algorithm>
#include <stdexcept>

#include "EngineImpl.h"

namespace engine {

namespace {

InputState& State() { return Engine::Current().impl().input; }
int Frame() { return Engine::Current().impl().frameCount; }

// Drops pointers released on an earlier frame; reports quiet pointers as stationary.
std::vector<Touch> Live()
{
    auto& s = State();
    int now = Frame();
    // A release stays listed for the rest of its own frame, so callers can still see Ended or
    // Canceled.
    std::erase_if(s.pointers, [&](const InputState::Pointer& p) {
        return (p.touch.phase == TouchPhase::Ended || p.touch.phase == TouchPhase::Canceled) &&
               p.frame < now;
    });
    std::vector<Touch> out;
    for (auto& p : s.pointers)
    {
        Touch t = p.touch;
        // Only the returned copy changes; the stored phase and frame stay as injected.
        if (p.frame < now && (t.phase == TouchPhase::Began || t.phase == TouchPhase::Moved))
        {
            t.phase = TouchPhase::Stationary;
            t.deltaPosition = {};
        }
        out.push_back(t);
    }
    return out;
}

} // namespace

Vector3 Input::mousePosition()
{
    auto& s = State();
    return {s.last.x, s.last.y, 0};
}

bool Input::GetMouseButton(int button)
{
    if (button != 0)
        return false;
    for (auto& t : Live())
        if (t.fingerId == 0)
            return t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled;
    return false;
}

// Compares frames, not phases, so a press and release within one frame report both down and up.
bool Input::GetMouseButtonDown(int button) { return button == 0 && State().downFrame == Frame(); }
bool Input::GetMouseButtonUp(int button) { return button == 0 && State().upFrame == Frame(); }

int Input::touchCount() { return int(Live().size()); }

Touch Input::GetTouch(int index)
{
    auto live = Live();
    if (index < 0 || size_t(index) >= live.size())
        throw std::out_of_range("Input.GetTouch: index " + std::to_string(index) + " out of range");
    return live[size_t(index)];
}

void Input::InjectPointer(int id, Vector2 position, TouchPhase phase)
{
    Live(); // settle the old entries first
    auto& s = State();
    int now = Frame();
    auto it = std::find_if(s.pointers.begin(), s.pointers.end(),
        [&](const InputState::Pointer& p) { return p.touch.fingerId == id; });
    if (phase == TouchPhase::Began)
    {
        if (it != s.pointers.end())
            s.pointers.erase(it);
        s.pointers.push_back({{id, position, {}, TouchPhase::Began}, now});
        if (id == 0)
            s.downFrame = now;
    }
    else if (it != s.pointers.end())
    {
        Vector2 delta = position - it->touch.position;
        // From x = 10, moves to 14 and then 20 in one frame give 4, then 6 + 4 = 10.
        if (it->frame == now && phase == TouchPhase::Moved)
            delta = delta + it->touch.deltaPosition; // several moves in one frame add up
        // Without this, a move in the press frame would hide Began from touch readers.
        bool keepBegan = phase == TouchPhase::Moved && it->frame == now &&
                         it->touch.phase == TouchPhase::Began;
        it->touch.deltaPosition = delta;
        it->touch.position = position;
        it->touch.phase = keepBegan ? TouchPhase::Began : phase;
        it->frame = now;
        if (id == 0 && (phase == TouchPhase::Ended || phase == TouchPhase::Canceled))
            s.upFrame = now;
    }
    // Runs for every id, even when no record matched.
    s.last = position;
}

} // namespace engine
