/*
 * Stores a copy of the built mesh and counts it.
 */
#include "ui/CanvasRenderer.h"

namespace engine {

void CanvasRenderer::SetMesh(const UIMesh& mesh)
{
    m_mesh = mesh;
    ++m_meshUpdates;
}

} // namespace engine
