// Destroyed host objects, the housekeeping tick, and reference leaks over many cycles.
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "TestClasses.h"

using namespace fixture;

namespace {

// Checks what scripts see once a host object is destroyed, and that proxies, callbacks and
// containers passed between C++ and Lua leave nothing behind. Spawned actors are owned twice, by
// this list and by the script's proxy, so a test clears the list to make the proxy the last owner.
// state->Tick() then releases the proxies of destroyed objects, and the counters in state->stats()
// show how many. The later tests cover UTF conversion and the lifetime of returned records.
std::vector<std::shared_ptr<Actor>> g_actors;

class LifetimeTest : public LuaTest
{
protected:
    void SetUp() override
    {
        // Creates the state that the registrations below go into.
        LuaTest::SetUp();
        lua::Class<Actor>(L(), "Test.Actor")
            .Constructor<std::string>()
            .Method("Greet", &Actor::Greet)
            .Method("Destroy", &Actor::Destroy)
            .Field("hp", &Actor::hp)
            .Static("Spawn",
                [](const std::string& n) {
                    // The second owner keeps the actor alive even if the script drops its proxy.
                    g_actors.push_back(std::make_shared<Actor>(n));
                    return g_actors.back();
                })
            .Static("Keep",
                [](std::function<std::string(std::string)> f) {
                    // Static, so the function stays referenced from C++ between calls. Each call
                    // replaces the previous one, and passing nil empties it, as the leak test does
                    // at its end.
                    static std::function<std::string(std::string)> kept;
                    kept = std::move(f);
                    // Calling an empty std::function throws, so the nil case answers with an empty
                    // string.
                    return kept ? kept("x") : std::string();
                })
            .Static("Name", [](Actor* a) { return a ? a->name : std::string("null"); });
    }
    void TearDown() override
    {
        LuaTest::TearDown();
        // The list outlives the test, and TickReleasesProxiesOfDestroyedObjects relies on index 0
        // being its own first actor.
        g_actors.clear();
    }
};

TEST_F(LifetimeTest, DestroyedObjectsAnswerAndRefuseCalls)
{
    Run(R"(
        a = Test.Actor.Spawn('a')
        local before = a:isDestroyed()
        a:Destroy()
        result = tostring(before) .. tostring(a:isDestroyed()) .. tostring(a)
    )");
    // Only the first 29 characters are compared: 9 for "falsetrue" and 20 for "Actor (destroyed):
    // 0". What follows is not pinned.
    EXPECT_EQ(Result<std::string>().substr(0, 29), "falsetrueActor (destroyed): 0");
    // Call, read and write are tried separately, and each one must refuse.
    for (const char* use : {"a:Greet('x')", "return a.hp", "a.hp = 1"})
    {
        std::string msg = ErrorOf(use);
        EXPECT_NE(msg.find("attempt to use a destroyed Actor"), std::string::npos)
            << use << ": " << msg;
    }
    // An error caught earlier in the chunk must not change the function named in the later one.
    EXPECT_NE(ErrorOf("pcall(error) a:Greet('x')").find("Actor.Greet"), std::string::npos);
    // Passing a destroyed object on is the callee's business (engine code checks IsAlive).
    Run("result = Test.Actor.Name(a)");
    // No tick has run, so the proxy still holds the actor and its name can be read. After a tick
    // the same call gets null, as the next test shows.
    EXPECT_EQ(Result<std::string>(), "a");
}

TEST_F(LifetimeTest, TickReleasesProxiesOfDestroyedObjects)
{
    Run("a = Test.Actor.Spawn('a') b = Test.Actor.Spawn('b') a:Destroy()");
    // Taken before the list is cleared; index 0 is `a`, spawned first.
    std::weak_ptr<Actor> weakA = g_actors[0];
    g_actors.clear();
    EXPECT_FALSE(weakA.expired()) << "the script's proxy still holds it";
    const auto before = state->stats();
    state->Tick();
    EXPECT_EQ(state->stats().ticks, before.ticks + 1);
    // Only `a` was destroyed, so one proxy is released while `b` keeps working.
    EXPECT_EQ(state->stats().releasedProxies, before.releasedProxies + 1);
    EXPECT_TRUE(weakA.expired()) << "the tick dropped the hold on the destroyed object";
    Run("result = tostring(a:isDestroyed()) .. Test.Actor.Name(a) .. b:Greet('c')");
    EXPECT_EQ(Result<std::string>(), "truenullb greets c");
    EXPECT_NE(ErrorOf("a:Greet('x')").find("destroyed"), std::string::npos);
    state->Tick();
    EXPECT_EQ(state->stats().releasedProxies, before.releasedProxies + 1) << "released once";
}

// 10,000 cycles of objects made by scripts and by C++, with callbacks held by C++, leave
// nothing behind once collected.
TEST_F(LifetimeTest, NoReferenceLeaksOverManyCycles)
{
    // Collects leftovers of the setup first, so that they do not inflate the baseline.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    const lua::Stats base = state->stats();
    const int baseActors = g_liveActors;
    // Each round makes one actor from the script and one from C++, uses a proxy as a table key and
    // replaces the kept callback. Every third spawned actor is destroyed, 3333 in all, so both
    // live and dead objects go through collection.
    Run(R"(
        for i = 1, 10000 do
            local made = Test.Actor('m' .. i)
            local spawned = Test.Actor.Spawn('s' .. i)
            local keyed = { [spawned] = made }
            spawned.hp = i
            Test.Actor.Keep(function(s) return s .. i end)
            if i % 3 == 0 then spawned:Destroy() end
            if i % 1000 == 0 then collectgarbage() end
        end
        Test.Actor.Keep(nil)
    )");
    // Drops the C++ owners before the tick and the collections; otherwise the 10,000 spawned
    // actors would still count as live.
    g_actors.clear();
    state->Tick();
    // Two passes, because Lua frees an object with a finalizer only in a cycle after the one that
    // ran it.
    lua_gc(L(), LUA_GCCOLLECT, 0);
    lua_gc(L(), LUA_GCCOLLECT, 0);
    const lua::Stats after = state->stats();
    EXPECT_EQ(after.liveRefs, base.liveRefs);
    EXPECT_EQ(after.bridges, base.bridges);
    EXPECT_EQ(after.proxies, base.proxies);
    EXPECT_EQ(g_liveActors, baseActors);
    Run("local n = 0 for _ in pairs(debug.getregistry()) do n = n + 1 end result = n");
    const int registrySize = Result<int>();
    // A slot lost per callback would add 1000 keys to the registry. The count may shrink, hence
    // the "at most" below.
    Run("for i = 1, 1000 do Test.Actor.Keep(function() return '' end) end Test.Actor.Keep(nil) "
        "collectgarbage()");
    Run("local n = 0 for _ in pairs(debug.getregistry()) do n = n + 1 end result = n");
    EXPECT_LE(Result<int>(), registrySize) << "registry slots are reused, not accumulated";
}

TEST(LuaUtfTest, ConvertsAndReplacesIllFormedSequences)
{
    struct Case
    {
        std::string utf8;
        std::u16string utf16;
    };
    // Each bad sequence becomes one U+FFFD per part that cannot be continued: E2 82 is a valid
    // start and gives one, while A0 cannot follow ED, so ED A0 80 gives three. The literal with
    // \xFF is split because the b after it would be read as another hex digit.
    const Case cases[] = {
        {"abc", u"abc"}, {"\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
        {"\xF0\x9F\x98\x80", u"\U0001F600"},
        {"a\xFF"
         "b",
            u"a\uFFFD"
            "b"},
        {"\xC0\xAF", u"\uFFFD\uFFFD"},                     // overlong
        {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},           // encoded surrogate
        {"\xE2\x82", u"\uFFFD"},                           // truncated at the end
        {"\xE2\x82x", u"\uFFFDx"},                         // truncated before an ASCII byte
        {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
    };
    for (const Case& c : cases)
        EXPECT_EQ(lua::Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(lua::Utf16ToUtf8(u"\u00E9\U0001F600"), "\xC3\xA9\xF0\x9F\x98\x80");
    EXPECT_EQ(lua::Utf16ToUtf8(std::u16string(1, char16_t(0xD800)) + u"x"), "\xEF\xBF\xBDx");
}

} // namespace

namespace {

struct Record
{
    std::string name;
    int value = 0;
};

class RecordListTest : public LuaTest
{
};

// Elements of a returned list outlive the temporary the list was returned in.
TEST_F(RecordListTest, ReturnedContainersHandOutCopies)
{
    lua::Class<Record>(L(), "Test.Record").Field("name", &Record::name).Field("value", &Record::value);
    lua::Class<Record>(L(), "Test.Record")
        .Static("List", [] { return std::vector<Record>{{"a", 1}, {"b", 2}}; })
        .Static("Maybe", [] { return std::optional<Record>(Record{"c", 3}); })
        .Static("Map", [] { return std::map<std::string, Record>{{"k", {"d", 4}}}; });
    // The C++ containers are gone when the calls return, and the collection runs before any field
    // is read. Elements that pointed into them would be dangling here; copies still give "a2cd4".
    Run(R"(
        local list, maybe, map = Test.Record.List(), Test.Record.Maybe(), Test.Record.Map()
        collectgarbage()
        result = list[1].name .. list[2].value .. maybe.name .. map.k.name .. map.k.value
    )");
    EXPECT_EQ(Result<std::string>(), "a2cd4");
}

} // namespace
