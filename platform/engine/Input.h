#pragma once
// Pointer input of the headless engine: the mouse and the touches, fed by injected pointers
// (the UI event system's PointerDown/Move/Up, tests, the player). Pointer 0 is also the
// mouse's left button; every pointer that is down is a touch. Main thread only.
#include <vector>

#include "engine/Math.h"

namespace engine {

enum class TouchPhase
{
    Began = 0,
    Moved = 1,
    Stationary = 2,
    Ended = 3,
    Canceled = 4,
};

struct Touch
{
    int fingerId = 0;
    Vector2 position;
    Vector2 deltaPosition; // since the previous report of this pointer
    TouchPhase phase = TouchPhase::Began;
};

class Input
{
public:
    // The last injected pointer position (z is 0).
    static Vector3 mousePosition();
    // Button 0 follows pointer 0; other buttons are never pressed.
    static bool GetMouseButton(int button);
    static bool GetMouseButtonDown(int button); // pressed during this frame
    static bool GetMouseButtonUp(int button);   // released during this frame
    // Pointers that are down, plus those released during this frame (phase Ended).
    static int touchCount();
    static Touch GetTouch(int index); // throws std::out_of_range

    // Reports a pointer: Began presses it, Moved moves it, Ended / Canceled release it.
    static void InjectPointer(int id, Vector2 position, TouchPhase phase);
};

// Per-engine input state (kept by the engine, read through Input).
struct InputState
{
    struct Pointer
    {
        Touch touch;
        int frame = 0; // frame of its last report
    };
    std::vector<Pointer> pointers;
    Vector2 last;
    int downFrame = -1, upFrame = -1;
};

} // namespace engine
