/*
 * Adds engine::Image to the companions that the base class already asks for.
 */
#include "Utils/RestoreMaterialInfo.h"

#include "render/Material.h"
#include "ui/Image.h"

namespace tessary {

void RestoreMaterialInfo::RequiredComponents(std::vector<engine::RequiredComponent>& out) const
{
    Component::RequiredComponents(out);
    Require<engine::Image>(out);
}

} // namespace tessary
