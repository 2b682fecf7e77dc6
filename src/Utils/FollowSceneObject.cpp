/*
 * Holds a weak handle to a transform found by name and writes that transform's position plus
 * `offset` onto its own object in Update. When the handle no longer yields a living target, Update
 * searches again instead of moving. SetOffsetTo and AddToPosition both parse their text through
 * ReadNumbers; the first starts a tween that writes the same `offset` Update reads.
 */
#include "Utils/FollowSceneObject.h"

#include <array>
#include <charconv>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "Framework/Extension/UnityEngineDebugExtension.h"

namespace tessary {

namespace {

// The result is a view into the caller's text and lives no longer than it. Only spaces and tabs
// go, so a line break stays and makes the number parse fail.
std::string_view Trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t'))
        s.remove_suffix(1);
    return s;
}

// The first `N` comma-separated numbers of `text`, read the same in every locale.
template <size_t N>
std::array<float, N> ReadNumbers(std::string_view text)
{
    // Empty parts are kept: "1,,2" splits into three, and empty text into one.
    std::vector<std::string_view> parts;
    for (size_t from = 0;;)
    {
        size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string_view::npos ? comma : comma - from));
        if (comma == std::string_view::npos)
            break;
        from = comma + 1;
    }
    if (parts.size() < N)
        throw std::invalid_argument("\"" + std::string(text) + "\" has " +
            std::to_string(parts.size()) + (parts.size() == 1 ? " part" : " parts") + "; " +
            std::to_string(N) + " comma-separated numbers are needed");
    std::array<float, N> out{};
    for (size_t i = 0; i < N; ++i)
    {
        std::string_view p = Trim(parts[i]);
        // "+5" is parsed as "5", while "+-5" and a lone "+" keep their plus and are rejected
        // below.
        std::string_view digits = p;
        // from_chars takes a minus but no plus.
        if (digits.size() > 1 && digits.front() == '+' && digits[1] != '-' && digits[1] != '+')
            digits.remove_prefix(1);
        float v = 0;
        auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v,
            std::chars_format::general);
        // The end check rejects trailing text such as "1.5x". from_chars accepts "inf" and "nan",
        // so finiteness is tested separately.
        if (digits.empty() || ec != std::errc() || end != digits.data() + digits.size() ||
            !std::isfinite(v))
            throw std::invalid_argument("part " + std::to_string(i + 1) + " (\"" +
                std::string(parts[i]) + "\") of \"" + std::string(text) +
                "\" is not a finite decimal number");
        out[i] = v;
    }
    return out;
}

} // namespace

// `_target` and `_tween` are left out, so a copy looks up its own target and does not share a
// running tween.
FollowSceneObject::FollowSceneObject(const FollowSceneObject& o)
    : Component(o), targetName(o.targetName), offset(o.offset), onlyX(o.onlyX),
      willStop(o.willStop), stopAtX(o.stopAtX)
{
    SetFrameHandlers(kUpdateHandler);
}

std::shared_ptr<engine::Component> FollowSceneObject::Clone() const
{
    // The copy constructor is protected, which std::make_shared could not reach.
    return std::shared_ptr<FollowSceneObject>(new FollowSceneObject(*this));
}

engine::Transform* FollowSceneObject::target() const
{
    // The handle can still lock after the engine has destroyed the object, hence the Alive test.
    // The raw pointer returned owns nothing, so fetch it anew rather than store it.
    auto t = _target.lock();
    return engine::Alive(t) ? t.get() : nullptr;
}

void FollowSceneObject::Update()
{
    engine::Transform* own = transform();
    if (!own)
        return;
    // Tested before moving, so one step may overshoot: with stopAtX 10, an object at 9 whose
    // target is at 12 lands on 12 and then stays.
    if (willStop && own->position().x >= stopAtX)
        return;
    if (engine::Transform* t = target())
    {
        engine::Vector3 p = t->position();
        if (onlyX)
        {
            engine::Vector3 mine = own->position();
            own->set_position({p.x + offset.x, mine.y, mine.z});
        }
        else
            own->set_position(p + offset);
        return;
    }
    UnityEngineDebugExtension::LogWarning(std::string("目前找不到目标对象：") + targetName);
    _target.reset();
    if (auto go = engine::GameObject::Find(targetName))
        if (auto* t = go->transform())
            _target = std::static_pointer_cast<engine::Transform>(t->shared_from_this());
}

void FollowSceneObject::SetOffsetTo(std::string_view text)
{
    _tween.Kill();
    auto n = ReadNumbers<4>(text);
    // Weak, so the tween's callbacks do not keep the component alive.
    std::weak_ptr<FollowSceneObject> self =
        std::static_pointer_cast<FollowSceneObject>(shared_from_this());
    // "1,2,0,0.5" takes `offset` to (1, 2, 0) in 0.5 seconds.
    _tween = engine::Tweens::To(
        [self]() {
            auto s = self.lock();
            return s ? s->offset : engine::Vector3{};
        },
        [self](engine::Vector3 v) {
            if (auto s = self.lock())
                s->offset = v;
        },
        engine::Vector3{n[0], n[1], n[2]}, n[3]);
    _tween.SetManualUpdate(true).SetTarget(shared_from_this());
}

void FollowSceneObject::AddToPosition(std::string_view text)
{
    // While a target is followed, the next Update overwrites this shift, except on y and z with
    // `onlyX`.
    auto n = ReadNumbers<3>(text);
    if (engine::Transform* own = transform())
        own->set_position(own->position() + engine::Vector3{n[0], n[1], n[2]});
}

void FollowSceneObject::OnDestroy() { _tween.Kill(); }

} // namespace tessary
