// Scene component types of the script-bound widgets. Each reads the script-bound settings
// ("scriptFile", "injections"...) and then its own: numbers, flags, texts, enumerations by
// number and objects as {"$ref": id}. Bad values raise std::invalid_argument, which the scene
// loader logs.
#include <stdexcept>

#include "Framework/UI/ScriptBoundWidgets.h"
#include "Framework/UI/ScriptWidgetTypes.h"
#include "Framework/UI/UIGuideEvent.h"
#include "Framework/UI/UITableView.h"
#include "engine/ClassRegistry.h"
#include "ui/UITypes.h"

namespace tessary {

namespace {

using Json = nlohmann::ordered_json;
namespace us = engine::uisettings;

// One widget's reader: the settings it reads and how.
template <class W>
struct Reader
{
    // These are references into the running applySettings call, so a Reader must not be stored
    // beyond the read function it is passed to.
    const Json& s;
    const engine::SceneRefResolver& resolve;
    W& w;

    // An absent or null key leaves the member as it was. Anything else must resolve to an object,
    // or the read stops with an exception.
    void ref(const char* key, std::shared_ptr<engine::GameObject>& out) const
    {
        auto it = s.find(key);
        if (it == s.end() || it->is_null())
            return;
        // An empty resolver is treated like an unknown id: the member becomes null and the
        // exception below follows.
        out = resolve ? resolve(*it) : nullptr;
        if (!out)
            throw std::invalid_argument(std::string("setting \"") + key + "\": no object of that id");
    }
    template <class E>
    void enumeration(const char* key, E& out) const
    {
        // Starts from the current value and writes back only when the key supplied an integer, so
        // an absent key keeps the member's default. The number is cast directly, so authored
        // scenes depend on the numeric values of the enumerators and renumbering them changes what
        // those scenes mean.
        int v = int(out);
        if (us::Integer(s, key, v))
            out = E(v);
    }
};

// Ties a scene name to a widget class. The key list and the read function are separate, so a new
// setting has to be added to both. W must derive from LuaBehaviour, whose settings are read for
// each widget registered here.
template <class W>
void Register(const char* name, std::vector<std::string> keys, void (*read)(const Reader<W>&))
{
    engine::ComponentType type;
    type.name = name;
    type.baseName = "LuaBehaviour";
    type.create = [] { return std::make_shared<W>(); };
    type.settingKeys = LuaBehaviour::SettingKeys();
    // The widget's own keys are appended to the inherited ones, so settingKeys covers what both
    // readers accept.
    type.settingKeys.insert(type.settingKeys.end(), keys.begin(), keys.end());
    type.applySettings = [read](engine::Component& c, const Json& s, const engine::SceneRefResolver& resolve) {
        // The cast relies on create above making exactly a W for this type.
        auto& w = static_cast<W&>(c);
        // The shared settings go first. If they throw, none of the widget's own settings are read;
        // if a widget setting throws later, the shared ones stay applied.
        LuaBehaviour::ReadSettings(w, s, resolve);
        if (s.is_object())
            read(Reader<W>{s, resolve, w});
    };
    engine::ClassRegistry::Register(std::move(type));
}

} // namespace

// The key strings below are the format of authored scenes and must match them letter for letter,
// odd spellings included.
void RegisterScriptWidgetTypes()
{
    Register<UITableView>("UITableView",
        {"cellItem", "supportAsync", "cellSize", "adjustItemWidth", "adjustItemHeight", "startMargin", "endMargin",
            "itemSpace", "verticalFillOrder", "horizontalFillOrder", "inPieces", "alignCenterInLastRow",
            "alignCenterWhenNotShowFull", "horizontalAlignment", "verticalAlignment", "horizontalMargin",
            "verticalMargin", "eachPageLength", "useCellAnimationNew", "firstItemDelay", "itemInterval",
            "cellAnimationName"},
        [](const Reader<UITableView>& r) {
            auto& w = r.w;
            // Read first, so an unknown cellItem id throws before any other table setting is
            // applied and the rest keep their defaults.
            r.ref("cellItem", w.cellItem);
            us::Boolean(r.s, "supportAsync", w.supportAsync);
            us::Vec2(r.s, "cellSize", w.cellSize);
            us::Boolean(r.s, "adjustItemWidth", w.adjustItemWidth);
            us::Boolean(r.s, "adjustItemHeight", w.adjustItemHeight);
            us::Number(r.s, "startMargin", w.startMargin);
            us::Number(r.s, "endMargin", w.endMargin);
            us::Number(r.s, "itemSpace", w.itemSpace);
            r.enumeration("verticalFillOrder", w.verticalFillOrder);
            r.enumeration("horizontalFillOrder", w.horizontalFillOrder);
            us::Integer(r.s, "inPieces", w.inPieces);
            us::Boolean(r.s, "alignCenterInLastRow", w.alignCenterInLastRow);
            us::Boolean(r.s, "alignCenterWhenNotShowFull", w.alignCenterWhenNotShowFull);
            r.enumeration("horizontalAlignment", w.horizontalAlignment);
            r.enumeration("verticalAlignment", w.verticalAlignment);
            us::Number(r.s, "horizontalMargin", w.horizontalMargin);
            us::Number(r.s, "verticalMargin", w.verticalMargin);
            us::Integer(r.s, "eachPageLength", w.eachPageLength);
            us::Boolean(r.s, "useCellAnimationNew", w.useCellAnimationNew);
            us::Number(r.s, "firstItemDelay", w.firstItemDelay);
            us::Number(r.s, "itemInterval", w.itemInterval);
            us::Name(r.s, "cellAnimationName", w.cellAnimationName);
        });
    Register<UITabButton>("UITabButton",
        {"useTabButtonPrefab", "listTabButton", "prefabTabButton", "tabButtonRoot", "defaultPageIndex"},
        [](const Reader<UITabButton>& r) {
            auto& w = r.w;
            us::Boolean(r.s, "useTabButtonPrefab", w.useTabButtonPrefab);
            // An absent or null list keeps the current entries, whereas an empty array clears
            // them.
            if (auto it = r.s.find("listTabButton"); it != r.s.end() && !it->is_null())
            {
                if (!it->is_array())
                    throw std::invalid_argument("setting \"listTabButton\": a list is expected");
                // The authored list replaces the entries instead of adding to them.
                w.listTabButton.clear();
                for (const auto& ref : *it)
                {
                    // Entries are stored as they resolve. With three entries of which the second
                    // is unknown, the list ends up holding just the first, and the three settings
                    // after the loop are not read.
                    auto go = r.resolve ? r.resolve(ref) : nullptr;
                    if (!go)
                        throw std::invalid_argument("setting \"listTabButton\": no object of that id");
                    w.listTabButton.push_back(go);
                }
            }
            r.ref("prefabTabButton", w.prefabTabButton);
            r.ref("tabButtonRoot", w.tabButtonRoot);
            us::Integer(r.s, "defaultPageIndex", w.defaultPageIndex);
        });
    // This widget and the next have no settings of their own, so their readers are empty and only
    // the shared script settings apply.
    Register<OnlyShowInHighQuality>("OnlyShowInHighQuality", {}, [](const Reader<OnlyShowInHighQuality>&) {});
    Register<UISwallowTouch>("UISwallowTouch", {}, [](const Reader<UISwallowTouch>&) {});
    Register<LazyLoadNode>("LazyLoadNode", {"isUsePath", "loadPrefab", "loadPath", "useManual"},
        [](const Reader<LazyLoadNode>& r) {
            // The flag does not decide what is read: loadPrefab and loadPath are both taken when
            // present, and an unknown loadPrefab id throws even if isUsePath is true.
            us::Boolean(r.s, "isUsePath", r.w.isUsePath);
            r.ref("loadPrefab", r.w.loadPrefab);
            us::Name(r.s, "loadPath", r.w.loadPath);
            us::Boolean(r.s, "useManual", r.w.useManual);
        });
    Register<UISpineAsync>("UISpineAsync", {"dataPath", "mtPath"}, [](const Reader<UISpineAsync>& r) {
        us::Name(r.s, "dataPath", r.w.dataPath);
        us::Name(r.s, "mtPath", r.w.mtPath);
    });
    // The guide step's records are built by the guide scripts; screens author its scalars.
    Register<UIGuideEvent>("UIGuideEvent",
        {"type", "timeDelay", "textParams", "intParams", "intParams2", "intParams3", "intParams4", "intParams5",
            "closeDelayTime", "isForce", "isOpenRightNow", "paramObjct1", "trueButton", "actionType",
            "isClosePanel", "tagType", "perfebString", "perfebString2", "isCore", "isLastStep", "isStopAni",
            "openMask"},
        [](const Reader<UIGuideEvent>& r) {
            // Settings apply in the order written, and a throw ends the sequence. A bad
            // paramObjct1 id, for example, leaves type through isOpenRightNow applied, while
            // trueButton and everything after it keep their earlier values.
            auto& w = r.w;
            us::Integer(r.s, "type", w.type);
            us::Number(r.s, "timeDelay", w.timeDelay);
            us::Name(r.s, "textParams", w.textParams);
            us::Integer(r.s, "intParams", w.intParams);
            us::Integer(r.s, "intParams2", w.intParams2);
            us::Integer(r.s, "intParams3", w.intParams3);
            us::Integer(r.s, "intParams4", w.intParams4);
            us::Integer(r.s, "intParams5", w.intParams5);
            us::Integer(r.s, "closeDelayTime", w.closeDelayTime);
            us::Boolean(r.s, "isForce", w.isForce);
            us::Boolean(r.s, "isOpenRightNow", w.isOpenRightNow);
            r.ref("paramObjct1", w.paramObjct1);
            r.ref("trueButton", w.trueButton);
            // This and tagType are enumerations stored as numbers, while type above is a plain
            // integer member.
            r.enumeration("actionType", w.actionType);
            us::Boolean(r.s, "isClosePanel", w.isClosePanel);
            r.enumeration("tagType", w.tagType);
            us::Name(r.s, "perfebString", w.perfebString);
            us::Name(r.s, "perfebString2", w.perfebString2);
            us::Boolean(r.s, "isCore", w.isCore);
            us::Boolean(r.s, "isLastStep", w.isLastStep);
            us::Boolean(r.s, "isStopAni", w.isStopAni);
            us::Boolean(r.s, "openMask", w.openMask);
        });
}

} // namespace tessary
