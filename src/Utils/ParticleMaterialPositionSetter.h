#pragma once
// Every frame writes the world position of `root`, as the vector (x, y, z, 0), into
// "_ParticleSystemObjPos" of its renderer's shared material, so every renderer sharing that
// material sees it. Its object carries a particle system (a required companion), whose
// renderer is taken when the component wakes. Without a root, renderer or shared material
// it writes nothing, quietly.
//
// Scenes author it as type "ParticleMaterialPositionSetter" with "root" (an object
// reference: that object's transform). Main thread only.
#include <memory>

#include "engine/GameObject.h"

namespace engine {
class Renderer;
}

namespace tessary {

class ParticleMaterialPositionSetter : public engine::Component
{
public:
    ParticleMaterialPositionSetter();

    std::shared_ptr<engine::Transform> root;

    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    void Awake() override;
    void Update() override;

    std::shared_ptr<engine::Component> Clone() const override;
    void RemapReferences(const engine::CopyMap& map) override;
    static void RegisterType();

protected:
    ParticleMaterialPositionSetter(const ParticleMaterialPositionSetter& o);

private:
    std::weak_ptr<engine::Renderer> _renderer;
    int _posId = 0;
};

} // namespace tessary
