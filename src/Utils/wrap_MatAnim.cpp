/*
 * Exposes material animation to Lua as four classes: the component, its per-property animations,
 * their steps, and the provider that reaches the material. A script fills a MatAnim's anims with
 * PropertyAnim records, each with a property name and a list of AnimStep records, and starts them
 * with PlayAllSteps or Play. The providers stand between the component and an image or renderer,
 * and swap materials or put the last one back. The component type is registered before its class
 * is bound.
 */
#include "Utils/MatAnim.h"
#include "lua/Lua.h"
#include "render/Material.h"
#include "render/Renderer.h"
#include "ui/Image.h"

LUA_BINDINGS(MatAnim)
{
    using tessary::AnimStep;
    using tessary::MatAnim;
    using tessary::MaterialProvider;
    using tessary::PropertyAnim;
    // This call runs when the bindings are installed, not during static initialization.
    MatAnim::RegisterType();

    // provider and providers are bound as properties with a getter alone, since they are results
    // of the component's own search for targets and not settings. The lambda's deduced return type
    // drops any reference, so the list is handed over by value.
    lua::Class<MatAnim, engine::Component>(L, "Native.MatAnim")
        .Field("targetType", &MatAnim::targetType)
        .Field("targetImage", &MatAnim::targetImage)
        .Field("targetChild", &MatAnim::targetChild)
        .Field("findingRoot", &MatAnim::findingRoot)
        .Field("findingPath", &MatAnim::findingPath)
        .Field("findAllChildren", &MatAnim::findAllChildren)
        .Field("matIndex", &MatAnim::matIndex)
        .Field("toRenderingLayer", &MatAnim::toRenderingLayer)
        .Field("playOnAwake", &MatAnim::playOnAwake)
        .Field("onlyOnce", &MatAnim::onlyOnce)
        .Field("playOnDisable", &MatAnim::playOnDisable)
        .Field("disableOnComplete", &MatAnim::disableOnComplete)
        .Field("ignoreTimeScale", &MatAnim::ignoreTimeScale)
        .Field("anims", &MatAnim::anims)
        .Method("PlayAllSteps", &MatAnim::PlayAllSteps)
        .Method("Play", &MatAnim::Play)
        .Property("provider", &MatAnim::provider)
        .Property("providers", [](const MatAnim& m) { return m.providers(); })
        .Enum<MatAnim::TargetType>("TargetType",
            {{"Image", MatAnim::TargetType::Image}, {"Hero", MatAnim::TargetType::Hero},
                {"Find", MatAnim::TargetType::Find},
                {"BattleObject", MatAnim::TargetType::BattleObject}});

    lua::Class<PropertyAnim>(L, "Native.PropertyAnim")
        .Factory([] { return std::make_shared<PropertyAnim>(); })
        .Field("propertyName", &PropertyAnim::propertyName)
        .Field("steps", &PropertyAnim::steps);

    // The record has room for every value type: a Float step runs from startValue to endValue,
    // while a ChangeMaterial step uses changeMaterial or rollbackMaterial. valueType decides which
    // of them count.
    lua::Class<AnimStep>(L, "Native.AnimStep")
        .Factory([] { return std::make_shared<AnimStep>(); })
        .Field("delay", &AnimStep::delay)
        .Field("valueType", &AnimStep::valueType)
        .Field("hasStartValue", &AnimStep::hasStartValue)
        .Field("startValue", &AnimStep::startValue)
        .Field("endValue", &AnimStep::endValue)
        .Field("startValueVector", &AnimStep::startValueVector)
        .Field("endValueVector", &AnimStep::endValueVector)
        .Field("startColor", &AnimStep::startColor)
        .Field("endColor", &AnimStep::endColor)
        .Field("changeMaterial", &AnimStep::changeMaterial)
        .Field("repeatMaterial", &AnimStep::repeatMaterial)
        .Field("rollbackMaterial", &AnimStep::rollbackMaterial)
        .Field("autoRollbackOnDisable", &AnimStep::autoRollbackOnDisable)
        .Field("duration", &AnimStep::duration)
        .Field("ease", &AnimStep::ease)
        .Field("loop", &AnimStep::loop)
        .Field("loopTimes", &AnimStep::loopTimes)
        .Field("loopType", &AnimStep::loopType)
        .Enum<AnimStep::ValueType>("ValueType",
            {{"Float", AnimStep::ValueType::Float}, {"Vector", AnimStep::ValueType::Vector},
                {"Color", AnimStep::ValueType::Color},
                {"ChangeMaterial", AnimStep::ValueType::ChangeMaterial}});

    // Two factories under one class name are told apart by their arguments: an image alone, or a
    // renderer with the index of one of its material slots.
    lua::Class<MaterialProvider>(L, "Native.MaterialProvider")
        .Factory([](std::shared_ptr<engine::Image> image) {
            // The pointer arrived by value, so moving it hands over this copy without another
            // change of the reference count.
            return std::make_shared<MaterialProvider>(std::move(image));
        })
        .Factory([](std::shared_ptr<engine::Renderer> renderer, int matIndex) {
            return std::make_shared<MaterialProvider>(std::move(renderer), matIndex);
        })
        .Field("image", &MaterialProvider::image)
        .Field("renderer", &MaterialProvider::renderer)
        .Field("matIndex", &MaterialProvider::matIndex)
        .Field("lastMaterial", &MaterialProvider::lastMaterial)
        .Field("autoRollbackOnDisable", &MaterialProvider::autoRollbackOnDisable)
        .Property("gameObject", &MaterialProvider::gameObject)
        .Method("GetMaterial", &MaterialProvider::GetMaterial)
        .Method("ChangeMaterial", &MaterialProvider::ChangeMaterial)
        .Method("UseLastMaterial", &MaterialProvider::UseLastMaterial)
        .Method("OnDisable", &MaterialProvider::OnDisable)
        .Method("ToString", &MaterialProvider::ToString);
}
