// Property tweens of the canvas UI: canvas-group alpha, a graphic's colour and alpha, and a
// layout rectangle's anchored position, anchors, size delta and pivot.
#include <stdexcept>

#include "tween/Tween.h"
#include "ui/Canvas.h"
#include "ui/Graphic.h"
#include "ui/LayoutRect.h"

namespace engine {

namespace {

// These casts are unchecked too. The typed pointer parameters of the public functions below
// guarantee the match, so a table must be passed only with its own type.
LayoutRect& R(Object& o) { return static_cast<LayoutRect&>(o); }
Graphic& G(Object& o) { return static_cast<Graphic&>(o); }

// Writes lanes 0 and 1 only; the tables using it declare 2 components.
void Put2(float out[4], Vector2 v)
{
    out[0] = v.x;
    out[1] = v.y;
}
Vector2 Get2(const float in[4]) { return {in[0], in[1]}; }

// `alpha` is a plain field, stored unclamped. CanvasGroup::AlphaFor reads it on request, so no
// notification is needed for that result to change.
const TweenProperty kCanvasGroupAlpha{1, false,
    [](Object& o, int, float out[4]) { out[0] = static_cast<CanvasGroup&>(o).alpha; },
    [](Object& o, int, const float in[4]) { static_cast<CanvasGroup&>(o).alpha = in[0]; }};
// Lane order r, g, b, a must match the array built in GraphicColor.
const TweenProperty kGraphicColor{4, false,
    [](Object& o, int, float out[4]) {
        Color c = G(o).color();
        out[0] = c.r;
        out[1] = c.g;
        out[2] = c.b;
        out[3] = c.a;
    },
    [](Object& o, int, const float in[4]) { G(o).set_color({in[0], in[1], in[2], in[3]}); }};
// Red, green and blue untouched.
const TweenProperty kGraphicAlpha{1, false,
    [](Object& o, int, float out[4]) { out[0] = G(o).color().a; },
    [](Object& o, int, const float in[4]) {
        // The colour is read afresh on each write, so a change of red, green or blue made while
        // the tween runs survives. Writing 0.25 over (1, 0.5, 0, 1) gives (1, 0.5, 0, 0.25).
        Color c = G(o).color();
        c.a = in[0];
        G(o).set_color(c);
    }};
const TweenProperty kAnchoredPosition{2, false,
    [](Object& o, int, float out[4]) { Put2(out, R(o).anchoredPosition()); },
    [](Object& o, int, const float in[4]) { R(o).set_anchoredPosition(Get2(in)); }};
// Reads the whole position, replaces x and writes it back, so y may be moved by other code
// meanwhile: 25 written over (10, 40) gives (25, 40).
const TweenProperty kAnchoredPositionX{1, false,
    [](Object& o, int, float out[4]) { out[0] = R(o).anchoredPosition().x; },
    [](Object& o, int, const float in[4]) {
        Vector2 p = R(o).anchoredPosition();
        p.x = in[0];
        R(o).set_anchoredPosition(p);
    }};
const TweenProperty kAnchorMin{2, false,
    [](Object& o, int, float out[4]) { Put2(out, R(o).anchorMin()); },
    [](Object& o, int, const float in[4]) { R(o).set_anchorMin(Get2(in)); }};
// Each anchor is its own property and is written without comparing it with the other one.
const TweenProperty kAnchorMax{2, false,
    [](Object& o, int, float out[4]) { Put2(out, R(o).anchorMax()); },
    [](Object& o, int, const float in[4]) { R(o).set_anchorMax(Get2(in)); }};
const TweenProperty kSizeDelta{2, false,
    [](Object& o, int, float out[4]) { Put2(out, R(o).sizeDelta()); },
    [](Object& o, int, const float in[4]) { R(o).set_sizeDelta(Get2(in)); }};
const TweenProperty kPivot{2, false,
    [](Object& o, int, float out[4]) { Put2(out, R(o).pivot()); },
    [](Object& o, int, const float in[4]) { R(o).set_pivot(Get2(in)); }};

// Passes key 0, because the getters and setters in this file ignore their id argument. Throws
// std::invalid_argument, with `what` in the text, when the target is not alive.
Tween Make(Object* o, const char* what, const TweenProperty& p, const float to[4], float d)
{
    // The check precedes shared_from_this, which needs a live object behind the pointer.
    if (!Alive(o))
        throw std::invalid_argument(std::string(what) + ": a live target is needed");
    return Tweens::Property(o->shared_from_this(), p, 0, to, d);
}

} // namespace

Tween Tweens::CanvasGroupAlpha(CanvasGroup* g, float to, float duration)
{
    // One-component properties use lane 0 only; the zeros fill the array to the four lanes that
    // Make passes on.
    const float v[4] = {to, 0, 0, 0};
    return Make(g, "Tweens.CanvasGroupAlpha", kCanvasGroupAlpha, v, duration);
}

Tween Tweens::GraphicColor(Graphic* g, Color to, float duration)
{
    // Alpha is a target here as well. A GraphicAlpha tween on the same graphic writes the same
    // channel, so whichever writes last decides it.
    const float v[4] = {to.r, to.g, to.b, to.a};
    return Make(g, "Tweens.GraphicColor", kGraphicColor, v, duration);
}

Tween Tweens::GraphicAlpha(Graphic* g, float to, float duration)
{
    const float v[4] = {to, 0, 0, 0};
    return Make(g, "Tweens.GraphicAlpha", kGraphicAlpha, v, duration);
}

Tween Tweens::AnchoredPosition(LayoutRect* r, Vector2 to, float duration)
{
    const float v[4] = {to.x, to.y, 0, 0};
    return Make(r, "Tweens.AnchoredPosition", kAnchoredPosition, v, duration);
}

Tween Tweens::AnchoredPositionX(LayoutRect* r, float to, float duration)
{
    // Only x is given a target; the setter takes y from the rectangle at each write.
    const float v[4] = {to, 0, 0, 0};
    return Make(r, "Tweens.AnchoredPositionX", kAnchoredPositionX, v, duration);
}

Tween Tweens::AnchorMin(LayoutRect* r, Vector2 to, float duration)
{
    const float v[4] = {to.x, to.y, 0, 0};
    return Make(r, "Tweens.AnchorMin", kAnchorMin, v, duration);
}

Tween Tweens::AnchorMax(LayoutRect* r, Vector2 to, float duration)
{
    const float v[4] = {to.x, to.y, 0, 0};
    return Make(r, "Tweens.AnchorMax", kAnchorMax, v, duration);
}

Tween Tweens::SizeDelta(LayoutRect* r, Vector2 to, float duration)
{
    const float v[4] = {to.x, to.y, 0, 0};
    return Make(r, "Tweens.SizeDelta", kSizeDelta, v, duration);
}

Tween Tweens::Pivot(LayoutRect* r, Vector2 to, float duration)
{
    // Lanes 2 and 3 are padding that Get2 does not read.
    const float v[4] = {to.x, to.y, 0, 0};
    return Make(r, "Tweens.Pivot", kPivot, v, duration);
}

} // namespace engine
