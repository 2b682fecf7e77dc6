#pragma once
// Taps on links of mesh text. A script-bound component whose script is always
// `DefaultScriptFile`; it requires a mesh text and a UIPointerListener on its object.
//
// Creation: scriptFile = DefaultScriptFile. In script mode (`UseLuaImpl`) the script loads
// and receives "Awake", and its "OnPointerUp" is looked up; otherwise no script is loaded.
// First frame: in script mode the script's "Start" runs; then the mesh text on the object
// and the nearest canvas above are taken, and the up handler replaces the listener's
// `pointerUp`. Up in script mode calls the script's "OnPointerUp" (table, record) and
// nothing else. Up in native mode finds the link under the record's position through the
// canvas's camera (screen-space-camera canvases only, else none), and when it has an id
// and `linkAction` is set, calls linkAction(id, the position projected onto the canvas's
// rectangle plane). Without a canvas or a mesh text a tap is one on no link. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "Framework/LuaBehaviour/LuaBehaviour.h"
#include "engine/Math.h"

namespace engine {
class Canvas;
class MeshText;
class PointerEvent;
}

namespace tessary {

class UILink : public LuaBehaviour
{
public:
    static std::function<void(const std::string&, engine::Vector3)> linkAction;
    static std::string DefaultScriptFile;

    bool UseLuaImpl = false;

    void OnPointerUp(engine::PointerEvent* e);
    engine::Canvas* canvas() const;
    engine::MeshText* textComponent() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void RequiredComponents(std::vector<engine::RequiredComponent>& out) const override;

    // Registers the scene component type "UILink" (LuaBehaviour's settings and "UseLuaImpl").
    static void RegisterType();

private:
    std::weak_ptr<engine::Canvas> m_canvas;
    std::weak_ptr<engine::MeshText> m_text;
    std::function<void(const lua::Table&, engine::PointerEvent*)> luaOnPointerUp;
};

} // namespace tessary
