// Member lookups on proxies run in the VM over per-class tables that are built on first use
// and rebuilt when registrations change; method closures take receivers of their own class
// without the checked lookup. These pin what those shortcuts could break.
#include <gtest/gtest.h>

#include "LuaFixture.h"
#include "TestClasses.h"

using namespace fixture;

// Test.Actor and Test.Player come from the fixture bindings of BindingTest.cpp.
namespace {

// The first lookup of a class goes through the builder, later ones through the VM: an error
// of a getter names the script's line either way.
TEST_F(LuaTest, LookupGetterErrorsCarryTheScriptPositionOnEveryLookup)
{
    Run(R"(
        local a = Test.Actor('a')
        a:Destroy()
        local errs = {}
        for i = 1, 3 do
            local ok, err = pcall(function() return a.hp end)
            errs[#errs + 1] = err
        end
        result = table.concat(errs, '|')
    )");
    const std::string e = "test:6: Actor.hp: attempt to use a destroyed Actor";
    EXPECT_EQ(Result<std::string>(), e + "|" + e + "|" + e);
}

// Members registered after proxies were used show on them, on subclasses too; a closure taken
// before an overload was added dispatches over both.
TEST_F(LuaTest, LookupLaterRegistrationsReachLiveProxies)
{
    Run(R"(
        p = Test.Player('p')
        greet = p.Greet
        result = p:Greet('x') .. ',' .. tostring(p.level) .. ',' .. tostring(p.Extra)
    )");
    EXPECT_EQ(Result<std::string>(), "p greets x,1,nil");
    lua::Class<Actor>(L(), "Test.Actor")
        .Method("Extra", [](const Actor& a) { return a.name + "!"; })
        .Method("Greet", [](const Actor& a, int n) { return a.name + " greets #" + std::to_string(n); })
        .Property("tag", [](const Actor& a) { return "tag:" + a.name; })
        .Property("Extra", [](const Actor&) { return 0; }); // a method of that name wins
    Run(R"(
        result = p:Extra() .. ',' .. p.tag .. ',' .. greet(p, 'y') .. ',' .. greet(p, 2) .. ',' ..
            Test.Actor('a'):Extra() .. ',' .. type(p.Extra) .. ',' .. tostring(p.nothing)
    )");
    EXPECT_EQ(Result<std::string>(), "p!,tag:p,p greets y,p greets #2,a!,function,nil");
}

// Receivers of the member's own class take the short path; subclasses, other classes, plain
// values and released objects take the checked one, with the usual messages.
TEST_F(LuaTest, LookupReceiverChecksOnEveryPath)
{
    Run(R"(
        local a, p = Test.Actor('a'), Test.Player('p')
        local greet = a.Greet
        local out = {greet(a, 'x'), greet(p, 'y')}
        -- light userdata (a closure's own upvalue), a foreign full userdata, a long string
        local _, light = debug.getupvalue(greet, 1)
        for _, bad in ipairs({{}, 5, false, light, io.stdout, string.rep('x', 200)}) do
            local ok, err = pcall(greet, bad, 'x')
            out[#out + 1] = err
        end
        p:Destroy()
        local ok, err = pcall(greet, p, 'z')
        out[#out + 1] = err
        a:Destroy()
        ok, err = pcall(greet, a, 'z')
        out[#out + 1] = err
        result = table.concat(out, '|')
    )");
    EXPECT_EQ(Result<std::string>(),
        "a greets x|p greets y|"
        "bad self for 'Actor.Greet' (Actor expected, got table)|"
        "bad self for 'Actor.Greet' (Actor expected, got number)|"
        "bad self for 'Actor.Greet' (Actor expected, got boolean)|"
        "bad self for 'Actor.Greet' (Actor expected, got userdata)|"
        "bad self for 'Actor.Greet' (Actor expected, got userdata)|"
        "bad self for 'Actor.Greet' (Actor expected, got string)|"
        "Actor.Greet: attempt to use a destroyed Player|"
        "Actor.Greet: attempt to use a destroyed Actor");
}

} // namespace
