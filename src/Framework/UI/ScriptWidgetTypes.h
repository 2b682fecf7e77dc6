#pragma once
// Registers the scene component types "UITableView", "UITabButton", "OnlyShowInHighQuality",
// "UISwallowTouch", "LazyLoadNode", "UISpineAsync" and "UIGuideEvent" (their script faces
// do it when they load).
namespace tessary {
void RegisterScriptWidgetTypes();
}
