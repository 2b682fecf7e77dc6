// The script reference's signatures, as the registrations give them.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lua/Lua.h"

namespace {

// Registers one throwaway class with script-reference recording switched on, then compares the
// text recorded for its members with a table of expected signatures. The registrations cover
// constructors, defaults, out parameters, callbacks, nullable arguments, variadics, properties,
// fields and an enum. Most of Gadget's bodies are stubs, since the test reads signatures and calls
// none of them.
struct Gadget
{
    enum class Mode { Slow, Fast };
    explicit Gadget(std::string) {}
    int Add(int a, int b) { return a + b; }
    bool TryGet(const std::string&, int& out) { out = 1; return true; }
    std::vector<std::string> Names() const { return {}; }
    std::string label;
};

// Rendered signature (or detail) per member name of `path`.
std::map<std::string, std::string> Described(const std::string& path)
{
    // A name that occurs twice keeps its last entry. Signature and detail are joined without a
    // separator, so "{string}" and "read-only" come out as "{string}read-only".
    std::map<std::string, std::string> out;
    for (const auto& e : lua::doc::Entries())
        if (e.path == path)
            out[e.name] = (e.signature ? e.signature(e.defaults, e.nullable) : "") + e.detail;
    return out;
}

TEST(ScriptReference, SignaturesFollowTheCppTypes)
{
    // Recording has to be on before the class is registered, because the entries read below come
    // from these calls.
    lua::doc::SetRecording(true);
    lua::State state;
    lua::Class<Gadget>(state.get(), "Test.Gadget")
        .Constructor<std::string>()
        .Method("Add", &Gadget::Add, lua::Defaults(1))
        .Method("TryGet", &Gadget::TryGet)
        .Method("Each", [](Gadget&, std::function<bool(int)>) {})
        .Method("Maybe", [](Gadget&, const std::string&, float) {}, lua::Nullable{1})
        .Static("Make", [](lua::Table, lua::Varargs) { return std::shared_ptr<Gadget>(); })
        .Static("Find", [](std::string_view) -> std::optional<double> { return {}; })
        .Property("names", &Gadget::Names)
        .Field("label", &Gadget::label)
        .Enum<Gadget::Mode>("Mode", {{"Slow", Gadget::Mode::Slow}, {"Fast", Gadget::Mode::Fast}});
    lua::doc::SetRecording(false);

    // The whole map is compared, so a surplus or missing member fails too. Add has one default,
    // which brackets its last parameter.
    const std::map<std::string, std::string> want = {
        {"", "(string)"}, // the constructor (the class entry itself has no signature)
        {"Add", "(integer, [integer]) -> integer"},
        {"TryGet", "(string, integer) -> boolean, integer"}, // out parameters come back
        {"Each", "(function(integer): boolean)"},
        {"Maybe", "(string?, number)"},
        {"Make", "(table, ...) -> Gadget?"},
        {"Find", "(string) -> number?"},
        {"names", "{string}read-only"},
        {"label", "string"},
        {"Mode", "Slow = 0, Fast = 1"},
    };
    EXPECT_EQ(Described("Test.Gadget"), want);
}

} // namespace
