// The render phase of the frame loop, after LateUpdate and the frame hooks, before the
// end-of-frame routines.
#include "render/RenderWorld.h"

namespace engine {

void RenderWorld::RunRenderPhase()
{
    ++renderFrame;
    EndFrameLog();
}

} // namespace engine
