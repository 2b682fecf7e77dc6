// Native.UIEffectSnapshot, Native.UIEffectSnapshotRequest and Native.UIEffectSnapshotUpdater
// for the scripts; also the scene type "UIEffectSnapshot". Callbacks receive the request.
#include <tuple>

#include "Snapshot/UIEffectSnapshot.h"
#include "Snapshot/UIEffectSnapshotUpdater.h"
#include "lua/Lua.h"
#include "render/CommandBuffer.h"
#include "render/RenderTexture.h"

namespace {

using tessary::UIEffectSnapshot;
using tessary::UIEffectSnapshotRequest;
using tessary::UIEffectSnapshotUpdater;
using Request = UIEffectSnapshotRequest;

// Registers the scene type while static objects are initialised. The constant's value is never
// read; it exists to give the call a place to run.
[[maybe_unused]] const bool kRegistered = [] {
    UIEffectSnapshot::RegisterType();
    return true;
}();

// The optional callback at zero-based position `i`. A missing argument and an explicit nil both
// give an empty function, so scripts may leave the callback out or pass nil; the updater skips
// empty callbacks when a capture is done.
Request::Callback CallbackAt(const lua::Varargs& a, int i)
{
    if (a.size() <= i || a.type(i) == LUA_TNIL)
        return nullptr;
    return a.get<Request::Callback>(i);
}

} // namespace

LUA_BINDINGS(UIEffectSnapshot)
{
    // The properties use the checked setters, so a script that writes 20 to blurIterations reads
    // back 8, and a mode outside its enumeration throws. The hash, the result texture, the command
    // buffer and the callback count have a getter only, and globalMode is bound as a plain field
    // without any check. The enumeration names given here are what scripts refer to, so renaming
    // one breaks them.
    lua::Class<Request>(L, "Native.UIEffectSnapshotRequest")
        .Constructor<>()
        .Enum<Request::EffectMode>("EffectMode",
            {{"None", Request::EffectMode::None}, {"Grayscale", Request::EffectMode::Grayscale},
                {"Sepia", Request::EffectMode::Sepia}, {"Nega", Request::EffectMode::Nega},
                {"Pixel", Request::EffectMode::Pixel}})
        .Enum<Request::ColorMode>("ColorMode",
            {{"Multiply", Request::ColorMode::Multiply}, {"Fill", Request::ColorMode::Fill},
                {"Add", Request::ColorMode::Add}, {"Subtract", Request::ColorMode::Subtract}})
        .Enum<Request::BlurMode>("BlurMode",
            {{"None", Request::BlurMode::None}, {"FastBlur", Request::BlurMode::FastBlur},
                {"MediumBlur", Request::BlurMode::MediumBlur}, {"DetailBlur", Request::BlurMode::DetailBlur}})
        .Enum<Request::DownSamplingRate>("DownSamplingRate",
            {{"None", Request::DownSamplingRate::None}, {"x1", Request::DownSamplingRate::x1},
                {"x2", Request::DownSamplingRate::x2}, {"x4", Request::DownSamplingRate::x4},
                {"x8", Request::DownSamplingRate::x8}})
        .Property("effectMode", &Request::effectMode, &Request::set_effectMode)
        .Property("effectFactor", &Request::effectFactor, &Request::set_effectFactor)
        .Property("colorMode", &Request::colorMode, &Request::set_colorMode)
        .Property("colorFactor", &Request::colorFactor, &Request::set_colorFactor)
        .Property("effectColor", &Request::effectColor, &Request::set_effectColor)
        .Property("blurMode", &Request::blurMode, &Request::set_blurMode)
        .Property("blurFactor", &Request::blurFactor, &Request::set_blurFactor)
        .Property("blurIterations", &Request::blurIterations, &Request::set_blurIterations)
        .Property("downSamplingRate", &Request::downSamplingRate, &Request::set_downSamplingRate)
        .Property("reductionRate", &Request::reductionRate, &Request::set_reductionRate)
        .Property("filterMode", &Request::filterMode, &Request::set_filterMode)
        .Property("materialHash", &Request::materialHash)
        // What the reflection reaches: the last result (nil once given back), the mode flag,
        // the buffer between recording and execution, and the number of callbacks held.
        .Property("renderTexture",
            [](const Request& r) { return r.renderTexture ? r.renderTexture.texture : nullptr; })
        .Field("globalMode", &Request::globalMode)
        .Property("commandBuffer", [](const Request& r) { return r.commandBuffer; })
        .Property("postActionCount", [](const Request& r) { return int(r.postAction.size()); });

    // Reading `instance` is not passive: it creates the hidden updater object when there is none
    // yet. Register may be given nil, which the updater ignores. queuedCount drops to 0 after each
    // recording pass, although the captures themselves are executed only at the end of the frame.
    lua::Class<UIEffectSnapshotUpdater, engine::Component>(L, "Native.UIEffectSnapshotUpdater")
        .StaticProperty("instance", &UIEffectSnapshotUpdater::instance)
        .Method("Register", &UIEffectSnapshotUpdater::Register, lua::Nullable{1})
        .Property("queuedCount", [](const UIEffectSnapshotUpdater& u) { return int(u.queued().size()); })
        // w, h = GetSamplingSize(rate)
        .Static("GetSamplingSize",
            [](Request::DownSamplingRate rate) {
                // GetSamplingSize divides by any positive number it is given, so a rate such as 3
                // has to be refused here.
                Request::CheckRate(rate);
                int w = 0, h = 0;
                UIEffectSnapshotUpdater::GetSamplingSize(rate, w, h);
                // The two output parameters become two results for the script.
                return std::make_tuple(w, h);
            })
        .StaticProperty("globalCapturedTexture", [] {
            // The reference is tested before its texture is handed out, so a script gets nil
            // before the first global capture and not a texture that has gone back to the pool.
            auto ref = UIEffectSnapshotUpdater::globalCapturedTexture();
            return ref ? ref.texture : nullptr;
        });

    // Capture takes variable arguments only so that its callback can be left out.
    // globalCapturedTexture ignores the object it is read from: every snapshot reports the same
    // shared texture.
    lua::Class<UIEffectSnapshot, engine::RawImage>(L, "Native.UIEffectSnapshot")
        // CaptureForGlobal(request[, callback]) or CaptureForGlobal(effectMode, effectFactor,
        // colorMode, colorFactor, effectColor, blurMode, blurFactor, blurIterations,
        // samplingRate, reductionRate, filterMode[, callback]) -> the new request.
        .Static("CaptureForGlobal",
            [](lua::Varargs a) -> std::shared_ptr<Request> {
                // The two forms are told apart by the number of arguments alone: up to two mean a
                // request with an optional callback, three or more mean the list of settings. A
                // new optional argument on the first form would have to move this limit.
                if (a.size() <= 2)
                {
                    // Without a request, or with nil, a null pointer is passed on and also
                    // returned.
                    auto request = a.size() > 0 && a.type(0) != LUA_TNIL ? a.get<std::shared_ptr<Request>>(0) : nullptr;
                    UIEffectSnapshot::CaptureForGlobal(request, CallbackAt(a, 1));
                    // Hands back the same request that came in, so that both forms return the
                    // request in use.
                    return request;
                }
                // Positions 0 to 10 are the settings and 11 is the callback. The sampling rate at
                // 8 and the reduction rate at 9 have the same type, so the compiler would not
                // notice if they were swapped. Each value is fetched by its fixed position, so the
                // order in which C++ evaluates the arguments does not matter.
                return UIEffectSnapshot::CaptureForGlobal(a.get<Request::EffectMode>(0), a.get<float>(1),
                    a.get<Request::ColorMode>(2), a.get<float>(3), a.get<engine::Color>(4),
                    a.get<Request::BlurMode>(5), a.get<float>(6), a.get<int>(7),
                    a.get<Request::DownSamplingRate>(8), a.get<Request::DownSamplingRate>(9),
                    a.get<engine::FilterMode>(10), CallbackAt(a, 11));
            })
        .Method("Capture", [](UIEffectSnapshot& s, lua::Varargs a) { s.Capture(CallbackAt(a, 0)); })
        .Method("Release", &UIEffectSnapshot::Release)
        .Property("request", [](const UIEffectSnapshot& s) { return s.request(); })
        .Property("capturedTexture", &UIEffectSnapshot::capturedTexture)
        .Property("globalCapturedTexture", [](const UIEffectSnapshot&) { return UIEffectSnapshot::globalCapturedTexture(); })
        .Property("fitToScreen", &UIEffectSnapshot::fitToScreen, &UIEffectSnapshot::set_fitToScreen)
        .Property("captureOnEnable", &UIEffectSnapshot::captureOnEnable, &UIEffectSnapshot::set_captureOnEnable)
        .Property("globalMode", &UIEffectSnapshot::globalMode, &UIEffectSnapshot::set_globalMode)
        .Property("captureOnce", &UIEffectSnapshot::captureOnce, &UIEffectSnapshot::set_captureOnce)
        .Method("FitToScreen", &UIEffectSnapshot::FitToScreen);
}
