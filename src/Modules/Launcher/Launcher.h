#pragma once
// The script-bound component of "LauncherScene" that starts the game's scripts.
//
// Its Awake does nothing: the launcher script is neither loaded nor sent "Awake" then. Its
// first frame (Start) runs the install check (errors swallowed), gets the Lua host (the first
// time, that builds the state and runs the entry script) and calls its Init (which runs the
// entry script again after a ClearSingletons), loads `scriptFile` and calls the script's
// "Start" with its instance table. A script that is missing, returns no table or has no
// "Start" makes Start throw, which the engine logs; the start-up ends there.
//
// Every other handler is LuaBehaviour's. Scene settings (type "Launcher") are LuaBehaviour's.
// Main thread only.
#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "engine/Event.h"

namespace tessary {

class Launcher : public LuaBehaviour
{
public:
    void Awake() override;
    void Start() override;

    // Raised when a launcher's first frame begins, before the install check and the Lua host.
    static engine::Event<Launcher&>& starting();
    // Raised after a launcher script's "Start" has returned (the player's "booted").
    static engine::Event<Launcher&>& launched();

    // Registers the scene component type "Launcher".
    static void RegisterType();
};

} // namespace tessary
