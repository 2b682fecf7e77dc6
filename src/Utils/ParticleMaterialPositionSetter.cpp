/*
 * Copies one transform's position into a shader property from Update. The constructor looks the
 * property id up once, Awake keeps a weak reference to the renderer, and Update tests each link
 * (root, renderer, material) before it writes.
 */
#include "Utils/ParticleMaterialPositionSetter.h"

#include "engine/Instantiate.h"
#include "particles/ParticleSystem.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "render/Shader.h"

namespace tessary {

ParticleMaterialPositionSetter::ParticleMaterialPositionSetter()
    : _posId(engine::Shader::PropertyToID("_ParticleSystemObjPos"))
{
    SetFrameHandlers(kUpdateHandler);
}

// The renderer is not copied, so a clone finds its own in Awake. `root` still names the source's
// transform until RemapReferences runs.
ParticleMaterialPositionSetter::ParticleMaterialPositionSetter(const ParticleMaterialPositionSetter& o)
    : Component(o), root(o.root), _posId(o._posId)
{
    SetFrameHandlers(kUpdateHandler);
}

std::shared_ptr<engine::Component> ParticleMaterialPositionSetter::Clone() const
{
    return std::shared_ptr<ParticleMaterialPositionSetter>(new ParticleMaterialPositionSetter(*this));
}

void ParticleMaterialPositionSetter::RemapReferences(const engine::CopyMap& map) { root = map(root); }

void ParticleMaterialPositionSetter::RequiredComponents(
    std::vector<engine::RequiredComponent>& out) const
{
    Component::RequiredComponents(out);
    Require<engine::ParticleSystem>(out);
}

void ParticleMaterialPositionSetter::Awake() { _renderer = GetComponent<engine::Renderer>(); }

void ParticleMaterialPositionSetter::Update()
{
    auto renderer = _renderer.lock();
    if (!engine::Alive(root) || !engine::Alive(renderer))
        return;
    // Fetched anew each frame, so a material swapped in later gets the vector too.
    auto material = renderer->sharedMaterial();
    if (!engine::Alive(material))
        return;
    engine::Vector3 p = root->position();
    material->SetVector(_posId, {p.x, p.y, p.z, 0});
}

} // namespace tessary
