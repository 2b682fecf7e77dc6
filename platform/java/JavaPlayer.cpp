/*
 * Fills a JavaStandIn with the activity, player, window and view objects that native code can walk
 * through, and returns the main ones. Fields link the activity to the player and the player to its
 * dialog; the rest is reached through methods whose lambdas answer from the given setup. Parts the
 * setup leaves out show up as Java null instead of missing members.
 */
#include "java/JavaPlayer.h"

namespace engine {

namespace {

int32_t IntField(JavaStandIn& java, const std::shared_ptr<JavaInstance>& obj, const char* name)
{
    auto v = java.GetField(obj, name);
    // A field holding null or another type counts as 0.
    return std::holds_alternative<int32_t>(v) ? std::get<int32_t>(v) : 0;
}

std::shared_ptr<JavaInstance> ObjectArg(const JavaCall& c, size_t i)
{
    // A missing argument, a null and a value that is not an object all raise the same Java
    // exception, naming the class and member called.
    if (i >= c.args.size() || !std::holds_alternative<std::shared_ptr<JavaInstance>>(c.args[i]))
        throw JavaException("java.lang.NullPointerException", c.className + "." + c.member);
    return std::get<std::shared_ptr<JavaInstance>>(c.args[i]);
}

} // namespace

JavaPlayerObjects SetUpJavaPlayer(JavaStandIn& java, const JavaPlayerSetup& setup)
{
    using N = JavaPlayerNames;
    const char* viewClass = "engine.player.PlayerView";
    const char* windowClass = "android.view.Window";
    const char* decorClass = "android.view.View";

    JavaPlayerObjects out;
    out.activity = java.NewInstance(N::kActivityClass);
    out.player = java.NewInstance(N::kPlayerClass);
    java.SetStaticField(N::kActivityClass, N::kCurrentActivityField, out.activity);
    java.SetField(out.activity, N::kPlayerField, out.player);

    java.DefineClass(N::kRectClass);
    java.DefineMethod(N::kRectClass, "height", JavaType::Int,
        [&java](const JavaCall& c) -> JavaSideValue {
            // Computed from the fields at each call: with top 100 and bottom 1500 the height is
            // 1400. The lambda keeps a reference to java, so java must outlive the method.
            return IntField(java, c.target, "bottom") - IntField(java, c.target, "top");
        },
        std::vector<JavaType>{});

    if (setup.hasView)
        out.view = java.NewInstance(viewClass);
    java.DefineMethod(N::kPlayerClass, "getView", JavaType::Object,
        [view = out.view](const JavaCall&) -> JavaSideValue {
            if (view)
                return view;
            return std::monostate{};
        },
        std::vector<JavaType>{});
    java.DefineMethod(viewClass, "getWindowVisibleDisplayFrame", JavaType::Void,
        [&java, setup](const JavaCall& c) -> JavaSideValue {
            // The result travels through the caller's rectangle, whose fields are overwritten.
            // Left and right are both 0, so only the vertical extent carries information. The
            // setup is copied into the lambda, as the caller's object may be gone by the time of
            // the call.
            auto rect = ObjectArg(c, 0);
            java.SetField(rect, "left", int32_t(0));
            java.SetField(rect, "top", int32_t(setup.visibleTop));
            java.SetField(rect, "right", int32_t(0));
            java.SetField(rect, "bottom", int32_t(setup.visibleBottom));
            return std::monostate{};
        },
        std::vector<JavaType>{JavaType::Object});

    std::shared_ptr<JavaInstance> window = java.NewInstance(windowClass);
    std::shared_ptr<JavaInstance> decor;
    if (setup.hasDecorView)
        decor = java.NewInstance(decorClass);
    if (setup.softInputOpen)
        out.dialog = java.NewInstance(N::kDialogClass);
    // The field is written even without a dialog, so it then holds an explicit null.
    java.SetField(out.player, N::kSoftInputDialogField,
        out.dialog ? JavaSideValue(out.dialog) : JavaSideValue(std::monostate{}));
    java.DefineMethod(N::kDialogClass, "getWindow", JavaType::Object,
        [window](const JavaCall&) -> JavaSideValue { return window; }, std::vector<JavaType>{});
    // The window exists in every setup, while its decor view may be null; callers have to check
    // the two separately.
    java.DefineMethod(windowClass, "getDecorView", JavaType::Object,
        [decor](const JavaCall&) -> JavaSideValue {
            if (decor)
                return decor;
            return std::monostate{};
        },
        std::vector<JavaType>{});
    // The height is copied at set-up, so later changes to the setup object do not reach it.
    java.DefineMethod(decorClass, "getHeight", JavaType::Int,
        [h = setup.inputHeight](const JavaCall&) -> JavaSideValue { return int32_t(h); },
        std::vector<JavaType>{});
    return out;
}

} // namespace engine
