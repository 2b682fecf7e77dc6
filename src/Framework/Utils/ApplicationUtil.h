#pragma once
// The application-utility component. Here: the process-wide shutdown flag.
#include "engine/GameObject.h"

namespace tessary {

class ApplicationUtil : public engine::Component
{
public:
    // Set while the application shuts down: destruction handlers that read it return at
    // once (no script runs, nothing is disposed or released). False at start; the scripts
    // read and write it; nothing in the framework clears it. Main thread only.
    static bool ApplicationDestroy;
};

} // namespace tessary
