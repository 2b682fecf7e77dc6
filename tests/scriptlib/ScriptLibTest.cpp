// The native script library: entry points, module openers and the JSON module.
#include <gtest/gtest.h>

#include "lua/Lua.h"
#include "scriptlib/ScriptLib.h"

namespace {

// GoogleTest builds a new fixture for each test, so modules and globals loaded into one lua::State
// don't reach the next test. The counters sit behind free functions, not in the state, so SetUp
// has to clear them itself.
class ScriptLibTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        scriptlib::ResetCounters();
        state.Preload("pb", scriptlib::OpenPb);
        state.Preload("rapidjson", scriptlib::OpenRapidjson);
        state.Preload("stagemap", scriptlib::OpenStagemap);
    }

    // Gives the chunk's first result as text, so a number is compared as "2". The chunk must
    // return at least one value, since index 0 is read without a check.
    std::string Eval(const std::string& code) { return state.Run(code, "t")[0].toString(); }

    lua::State state;
};

TEST_F(ScriptLibTest, InitAndUpdateRecordTheirCallSites)
{
    std::vector<std::string> lines;
    EXPECT_EQ(scriptlib::Init(state, "/data/persist", "/pkg/stream", "",
                  [&](const std::string& s) { lines.push_back(s); }),
        0);
    scriptlib::Update();
    scriptlib::Update();
    auto c = scriptlib::GetCounters();
    EXPECT_EQ(c.inits, 1);
    EXPECT_EQ(c.updates, 2);
    EXPECT_EQ(c.persistentDataPath, "/data/persist");
    EXPECT_EQ(c.streamingAssetsPath, "/pkg/stream");
    EXPECT_EQ(c.reserved, "");
    // Init writes one line through the callback and the two updates add none.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("/data/persist"), std::string::npos);
    EXPECT_EQ(Eval("return require('stagemap').frames()"), "2");
}

TEST_F(ScriptLibTest, ModulesOpenOnFirstRequireOnly)
{
    EXPECT_EQ(Eval("return require('pb').version .. require('stagemap').version"), "0.1.00.1.0");
    EXPECT_EQ(
        Eval("require('pb') require('rapidjson') return require('rapidjson')._NAME"), "rapidjson");
    // Both chunks ran on one state, where require caches a loaded module: pb and rapidjson were
    // required twice, yet their openers ran once.
    auto c = scriptlib::GetCounters();
    EXPECT_EQ(c.pbOpens, 1);
    EXPECT_EQ(c.stagemapOpens, 1);
    EXPECT_EQ(c.rapidjsonOpens, 1);
}

TEST_F(ScriptLibTest, JsonEncodes)
{
    struct Case
    {
        const char* value;
        const char* json;
    };
    // An unmarked empty table encodes as an object, so an empty list needs rapidjson.array. Keys 1
    // and 3 leave a hole, which turns the table into an object with string keys. The Lua escapes
    // \195\169 are the UTF-8 bytes of é, while the lone byte 255 is not valid UTF-8 and comes out
    // as U+FFFD (EF BF BD).
    const Case cases[] = {
        {"{b = 1, a = 'x', c = true}", R"({"a":"x","b":1,"c":true})"},
        {"{1, 2.5, 'three', rapidjson.null}", R"([1,2.5,"three",null])"},
        {"{}", "{}"},
        {"rapidjson.array({})", "[]"},
        {"rapidjson.object({1, 2})", R"({"1":1,"2":2})"},
        {"{[1] = 'a', [3] = 'c'}", R"({"1":"a","3":"c"})"},
        {"{list = {{id = 1}, {id = 2}}}", R"({"list":[{"id":1},{"id":2}]})"},
        {R"('caf\195\169 "q"')", R"("café \"q\"")"},
        {"'bad \\255'", "\"bad \xEF\xBF\xBD\""},
        {"-0.125", "-0.125"},
        {"1e300", "1e+300"},
    };
    for (const Case& c : cases)
    {
        // The module is a local of the chunk so that a case can name rapidjson.null or
        // rapidjson.array. Lua's table order is unspecified, so sort_keys is what makes the text
        // comparable.
        std::string code =
            std::string("local rapidjson = require('rapidjson') return rapidjson.encode(") +
            c.value + ", {sort_keys = true})";
        EXPECT_EQ(Eval(code), c.json) << c.value;
    }
    EXPECT_EQ(Eval("local j = require('rapidjson') return j.encode({a = {1}}, {pretty = true})"),
        "{\n    \"a\": [\n        1\n    ]\n}");
}

TEST_F(ScriptLibTest, JsonDecodesAndRoundTrips)
{
    // The chunk leaves `result` and `same` as globals for state.Get to read. 9007199254740993 is
    // 2^53 + 1, which a double cannot hold, so it reads back as 9007199254740992. The decoded []
    // and {} must stay distinct when encoded again, although both are empty tables.
    state.Run(R"(
        local j = require('rapidjson')
        local v = j.decode('{"name":"x","list":[1,2,{"k":null}],"empty":[],"obj":{},"n":-1.5,"big":9007199254740993}')
        result = table.concat({ v.name, #v.list, tostring(v.list[3].k == j.null), v.n,
            j.encode(v.empty), j.encode(v.obj), string.format('%.0f', v.big) }, ',')
        local again = j.decode(j.encode(v, {sort_keys = true}))
        same = again.list[2] == 2 and again.name == 'x' and j.encode(again.empty) == '[]'
    )",
        "t");
    EXPECT_EQ(state.Get<std::string>("result"), "x,3,true,-1.5,[],{},9007199254740992");
    EXPECT_TRUE(state.Get<bool>("same"));
}

TEST_F(ScriptLibTest, JsonRefusesWhatItCannotRepresent)
{
    // Decoding reports failure by returning nil and a message, whereas the encoding failures
    // further down are raised as errors.
    EXPECT_EQ(
        Eval("local v, e = require('rapidjson').decode('{\"a\":') return tostring(v) .. ' ' .. "
             "tostring(e:find('parse error') ~= nil)"),
        "nil true");
    EXPECT_EQ(Eval("local v, e = require('rapidjson').decode(string.rep('[', 500) .. "
                   "string.rep(']', 500)) "
                   "return tostring(v) .. ' ' .. e"),
        "nil nesting too deep");
    // A table that contains itself is stopped by the depth limit, and 0/0 is NaN. The holed table
    // fails here because it is marked as an array; unmarked, it would become an object.
    const char* encodeErrors[][2] = {
        {"local t = {} t.self = t return t", "nesting too deep"},
        {"return {f = print}", "cannot encode a function"},
        {"return 0/0", "non-finite"},
        {"return {[{}] = 1}", "table key must be a string or a number"},
        {"return rapidjson.array({[2] = 1})", "non-sequence"},
    };
    for (auto& [value, fragment] : encodeErrors)
    {
        std::string code = std::string("rapidjson = require('rapidjson') local v = (function() ") +
                           value + " end)() return rapidjson.encode(v)";
        // ADD_FAILURE records and carries on, so one value that encodes without an error doesn't
        // hide the cases after it.
        try
        {
            state.Run(code, "t");
            ADD_FAILURE() << "no error for " << value;
        }
        catch (const lua::Error& e)
        {
            EXPECT_NE(e.message().find(fragment), std::string::npos)
                << value << ": " << e.message();
        }
    }
}

} // namespace
