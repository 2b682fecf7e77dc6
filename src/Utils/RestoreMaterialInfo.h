#pragma once
// Holds a material and an image reference for other code; it has no behaviour. Its object
// carries a UI image (a required companion).
//
// Scenes author it as type "RestoreMaterialInfo" (no settings). Main thread only.
#include <memory>

#include "engine/GameObject.h"

namespace engine {
class Image;
class Material;
} // namespace engine

namespace tessary {

class RestoreMaterialInfo : public engine::Component
{
public:
    RestoreMaterialInfo() { SetFrameHandlers(0); }

    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;

    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<RestoreMaterialInfo>(new RestoreMaterialInfo(*this));
    }
    static void RegisterType();

protected:
    RestoreMaterialInfo(const RestoreMaterialInfo& o) : Component(o) { SetFrameHandlers(0); }

private:
    std::shared_ptr<engine::Material> _copyMat;
    std::shared_ptr<engine::Image> _targetImage;
};

} // namespace tessary
