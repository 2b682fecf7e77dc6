#pragma once
// Helpers for animated UI content.
//
// UISpineAlphaChange: on creation `alpha` is clamped to 0..1 and the first skeleton graphic
// on its object or its active descendants is taken (InitSkeleton): its colour then is
// `beginColor`, and every frame the graphic's colour is set to beginColor x alpha (all four
// channels, so it darkens as it fades), over whatever else wrote it.
//
// UISpineAutoRemove: on its first frame it subscribes to the completion event of the
// skeleton graphic on its own object (without one it logs a warning and subscribes nothing).
// Each completion destroys `destoryObject` (deferred) once that was set, even if it died
// since (then nothing is destroyed); the component's own object only when it was never set.
//
// UISpriteAnimation: a flip-book of `spriteList` on its image at `frameRate` frames per
// second, in scaled or unscaled frame time, looping: frame floor(time x frameRate) taken into
// 0 .. count - 1 (a negative rate plays backwards); a change of frame shows that sprite at its
// native size. Enabling resets and plays; disabling stops. Requires an Image.
// Scenes author "UISpineAlphaChange" ("alpha"), "UISpineAutoRemove" ("destoryObject" as
// {"$ref": id}) and "UISpriteAnimation" ("frameRate", "useUnscaleTime").
// Main thread only.
#include <memory>
#include <vector>

#include "engine/Event.h"
#include "engine/GameObject.h"

namespace engine {
class Image;
class SkeletonUIGraphic;
class Sprite;
}

namespace tessary {

class UISpineAlphaChange : public engine::Component
{
public:
    float alpha = 1;

    void InitSkeleton();
    const std::shared_ptr<engine::SkeletonUIGraphic>& skeletonGraphic() const { return m_skeletonGraphic; }
    engine::Color beginColor() const { return m_beginColor; }

    void Awake() override;
    void Update() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UISpineAlphaChange>(new UISpineAlphaChange(*this));
    }
    UISpineAlphaChange() = default;

protected:
    UISpineAlphaChange(const UISpineAlphaChange& o) : Component(o), alpha(o.alpha) {}

private:
    std::shared_ptr<engine::SkeletonUIGraphic> m_skeletonGraphic;
    engine::Color m_beginColor;
};

class UISpineAutoRemove : public engine::Component
{
public:
    const std::shared_ptr<engine::GameObject>& destoryObject() const { return m_destoryObject; }
    void set_destoryObject(std::shared_ptr<engine::GameObject> go);
    bool subscribed() const { return m_token != 0; }

    void Start() override;
    void OnDestroy() override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UISpineAutoRemove>(new UISpineAutoRemove(*this));
    }
    void RemapReferences(const engine::CopyMap& map) override;
    UISpineAutoRemove() = default;

protected:
    UISpineAutoRemove(const UISpineAutoRemove& o)
        : Component(o), m_destoryObject(o.m_destoryObject), m_destorySet(o.m_destorySet)
    {
    }

private:
    void ac();
    std::shared_ptr<engine::GameObject> m_destoryObject;
    bool m_destorySet = false;
    std::weak_ptr<engine::SkeletonUIGraphic> m_graphic;
    uint64_t m_token = 0;
};

class UISpriteAnimation : public engine::Component
{
public:
    float frameRate = 0;
    bool useUnscaleTime = false;
    std::vector<std::shared_ptr<engine::Sprite>> spriteList;
    std::shared_ptr<engine::Image> image;
    float time = 0;
    int currFrameIndex = 0;
    int lastFrameIndex = 0;
    bool isPlaying() const { return m_isPlaying; }

    void Reset();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;
    std::shared_ptr<engine::Component> Clone() const override
    {
        return std::shared_ptr<UISpriteAnimation>(new UISpriteAnimation(*this));
    }
    void RemapReferences(const engine::CopyMap& map) override;
    UISpriteAnimation() = default;

    static void RegisterTypes(); // the three helpers' scene types

protected:
    UISpriteAnimation(const UISpriteAnimation& o)
        : Component(o), frameRate(o.frameRate), useUnscaleTime(o.useUnscaleTime), spriteList(o.spriteList),
          image(o.image)
    {
    }
    void set_isPlaying(bool on) { m_isPlaying = on; }

private:
    void show(int index);
    bool m_isPlaying = false;
};

} // namespace tessary
