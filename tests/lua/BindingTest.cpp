// Class exposure through one registration per class, driven from scripts.
#include <gtest/gtest.h>

#include <ostream>

#include "LuaFixture.h"
#include "TestClasses.h"

using namespace fixture;

namespace {

std::vector<std::shared_ptr<Actor>> g_world;

} // namespace

LUA_BINDINGS(TestFixtures)
{
    lua::Class<Actor>(L, "Test.Actor")
        .Constructor<std::string>()
        .Method("Kind", &Actor::Kind)
        .Method("Greet", &Actor::Greet)
        .Method("Destroy", &Actor::Destroy)
        .Field("name", &Actor::name)
        .Field("hp", &Actor::hp);
    lua::Class<Player, Actor>(L, "Test.Player")
        .Constructor<std::string>()
        .Field("level", &Player::level);
    lua::Class<Token>(L, "Test.Token")
        .Factory([](int v) { return Token(v); })
        .Property("value", &Token::value)
        .Property("valid", &Token::valid);
    lua::Class<Record>(L, "Test.Record")
        .Factory([](std::string n, int c) {
            return Record{std::move(n), c};
        })
        .Field("name", &Record::name)
        .Field("count", &Record::count);
    lua::Class<Counter>(L, "Test.Counter")
        .Constructor<>()
        .Constructor<int>()
        .Property("value", &Counter::value, &Counter::set_value)
        .Method("Add", lua::Pick<int(int)>(&Counter::Add))
        .Method("Add", lua::Pick<std::string(const std::string&)>(&Counter::Add))
        .Method("Add", &Counter::Describe)
        .Method("Step", &Counter::Step, lua::Defaults(1, false))
        .Method("TryGet", &Counter::TryGet)
        .Method("Twice", &Counter::Twice)
        .Method("Fire", &Counter::Fire)
        .Method("Consume", [](Counter&, Token t) { return t.value(); })
        .Method("Sum",
            [](const Counter&, const std::vector<int>& xs) {
                int s = 0;
                for (int x : xs)
                    s += x;
                return s;
            })
        .Method("Names",
            [](const Counter&, const std::vector<Record>& rs) {
                std::string out;
                for (auto& r : rs)
                    out += r.name + "=" + std::to_string(r.count) + ";";
                return out;
            })
        .Field("mode", &Counter::mode)
        .Field("text", &Counter::text)
        .Field("bytes", &Counter::bytes)
        .Field("numbers", &Counter::numbers)
        .Field("maybe", &Counter::maybe)
        .Field("position", &Counter::position)
        .Field("tint", &Counter::tint)
        .Field("onEvent", &Counter::onEvent)
        .StaticField("tag", &Counter::s_tag)
        .StaticProperty("created", &Counter::Created)
        .Static("MakePlayer", &Counter::MakePlayer)
        .Static("MakeNpc", &Counter::MakeNpc)
        .Static("Fail", &Counter::Fail)
        .Static("Spawn",
            [](const std::string& name) {
                g_world.push_back(std::make_shared<Player>(name));
                return g_world.back();
            })
        .Static("Raw", [](Actor* a) { return a; })
        .Constant("MAX", 99)
        .Enum<Mode>("Mode", {{"Idle", Mode::Idle}, {"Run", Mode::Run}, {"Jump", Mode::Jump}});
}

namespace {

struct ScriptCase
{
    const char* what;
    const char* script; // sets `result` (a string)
    const char* expected;
};
// Test listings show the case, not a dump of its pointers (which changes from run to run).
void PrintTo(const ScriptCase& c, std::ostream* out)
{
    *out << c.what;
}

class ExposureTest : public LuaTest, public ::testing::WithParamInterface<ScriptCase>
{
};

TEST_P(ExposureTest, ScriptSeesMember)
{
    const ScriptCase& c = GetParam();
    Run(c.script);
    EXPECT_EQ(Result<std::string>(), c.expected) << c.what;
}

const ScriptCase kCases[] = {
    {"constructor overloads and property",
        "local a, b = Test.Counter(), Test.Counter(5) "
        "result = a.value .. ',' .. b.value",
        "0,5"},
    {"property write", "local c = Test.Counter() c.value = 7 result = tostring(c.value)", "7"},
    {"instance method", "local c = Test.Counter(2) result = tostring(c:Add(3))", "5"},
    {"overload by string", "local c = Test.Counter(2) result = c:Add('x')", "2x"},
    {"overload by object", "local c = Test.Counter() result = c:Add(Test.Actor('bob'))",
        "actor:bob"},
    {"defaults fill trailing args",
        "local c = Test.Counter() result = c:Step() .. ',' .. c:Step(2) .. ',' .. c:Step(3, true)",
        "1,3,9"},
    {"out param as extra result",
        "local c = Test.Counter(4) local ok, v = c:TryGet('k') local no, w = c:TryGet('z') "
        "result = tostring(ok) .. v .. tostring(no) .. w",
        "truev4false"},
    {"ref param read and returned", "local c = Test.Counter() result = tostring(c:Twice(21))",
        "42"},
    {"field write and read",
        "local a = Test.Actor('a') a.hp = 3 a.name = 'z' result = a.name .. a.hp", "z3"},
    {"static field",
        "local before = Test.Counter.tag Test.Counter.tag = 'new' result = before .. "
        "Test.Counter.tag",
        "tagnew"},
    {"static property", "result = tostring(Test.Counter.created)", "0"},
    {"constant", "result = tostring(Test.Counter.MAX)", "99"},
    {"enum table and names",
        "local c = Test.Counter() c.mode = Test.Counter.Mode.Jump local a = c.mode "
        "c.mode = 'Run' result = a .. ',' .. c.mode",
        "5,1"},
    {"utf16 text round trip",
        "local c = Test.Counter() c.text = 'h\\195\\169 \\240\\159\\152\\128' result = c.text",
        "h\xC3\xA9 \xF0\x9F\x98\x80"},
    {"invalid utf8 becomes U+FFFD", "local c = Test.Counter() c.text = 'a\\255b' result = c.text",
        "a\xEF\xBF\xBD"
        "b"},
    {"byte array as string",
        "local c = Test.Counter() c.bytes = 'a\\0b' result = #c.bytes .. c.bytes:sub(3)", "3b"},
    {"array table",
        "local c = Test.Counter() c.numbers = {4, 5, 6} local t = c.numbers "
        "result = #t .. ':' .. t[3] .. ':' .. c:Sum({1, 2, 3})",
        "3:6:6"},
    {"array of records",
        "local c = Test.Counter() result = c:Names({Test.Record('a', 1), Test.Record('b', 2)})",
        "a=1;b=2;"},
    {"optional",
        "local c = Test.Counter() local a = c.maybe c.maybe = 3 result = tostring(a) .. c.maybe",
        "nil3"},
    {"vector value",
        "local c = Test.Counter() c.position = Engine.Vector3(1, 2, 3) "
        "local p = c.position p.x = 9 result = tostring(c.position + Engine.Vector3.one)",
        "Vector3(2.00, 3.00, 4.00)"},
    {"plain table as vector, colour alpha default",
        "local c = Test.Counter() c.position = {x = 1} c.tint = {r = 1} "
        "result = c.position.y .. ',' .. c.tint.a",
        "0,1"},
    {"vectors compare by value", "result = tostring(Engine.Vector2(1, 2) == Engine.Vector2(1, 2))",
        "true"},
    {"inherited members",
        "local p = Test.Player('pat') p.level = 3 result = p:Greet('you') .. p.level",
        "pat greets you3"},
    {"virtual call and dynamic type",
        "local a = Test.Counter.MakePlayer('q') result = a:Kind() .. tostring(a.level)", "Player1"},
    {"unregistered subclass pushes as nearest registered base",
        "local n = Test.Counter.MakeNpc('n') "
        "result = n:Kind() .. tostring(n.level)",
        "Player1"},
    {"instance method through the class table",
        "local a = Test.Actor('m') result = Test.Actor.Greet(a, 'x')", "m greets x"},
    {"base statics through a derived class table", "result = tostring(Test.Player.Greet ~= nil)",
        "true"},
    {"value copy owned by Lua",
        "local r = Test.Record('r', 2) r.count = r.count + 1 result = r.name .. r.count", "r3"},
    {"move-only value handed over once",
        "local c, t = Test.Counter(), Test.Token(8) local v = c:Consume(t) "
        "result = v .. tostring(t.valid)",
        "8false"},
};

INSTANTIATE_TEST_SUITE_P(Members, ExposureTest, ::testing::ValuesIn(kCases));

TEST_F(LuaTest, SameObjectIsSameProxy)
{
    Run(R"(
        local a = Test.Counter.Spawn('one')
        local same = Test.Counter.Raw(a)
        local seen = {[a] = 'key'}
        result = tostring(rawequal(a, same)) .. ',' .. tostring(seen[same])
    )");
    EXPECT_EQ(Result<std::string>(), "true,key");
    g_world.clear();
}

struct ErrorCase
{
    const char* script;
    const char* fragment;
};
void PrintTo(const ErrorCase& c, std::ostream* out)
{
    *out << c.script;
}

class BindingErrorTest : public LuaTest, public ::testing::WithParamInterface<ErrorCase>
{
};

TEST_P(BindingErrorTest, FailingCallGivesLuaError)
{
    std::string msg = ErrorOf(GetParam().script);
    EXPECT_NE(msg.find(GetParam().fragment), std::string::npos) << msg;
    EXPECT_NE(msg.find("test:1:"), std::string::npos) << "position of the call: " << msg;
}

const ErrorCase kErrors[] = {
    {"Test.Counter.Fail('boom')", "Counter.Fail: boom"},
    {"Test.Counter().value = -1", "Counter.value: negative value"},
    {"Test.Counter():Step('x')", "bad argument #1 to 'Counter.Step' (number expected, got string)"},
    {"Test.Counter():Add(true)", "Counter.Add: no overload takes (boolean)"},
    {"Test.Counter():Add(Test.Counter())", "no overload takes (Counter)"},
    {"Test.Counter().Sum(nil, {})", "bad self for 'Counter.Sum' (Counter expected, got nil)"},
    {"Test.Counter().value = 'x'", "bad value for 'Counter.value' (number expected, got string)"},
    {"Test.Counter().mode = 'Fly'", "invalid Mode 'Fly' (expected one of: Idle, Run, Jump)"},
    {"Test.Counter():Sum({1, 'a'})", "element 2: number expected, got string"},
    {"Test.Counter().nope = 1", "Counter has no writable member 'nope'"},
    {"Test.Counter.nope = 1", "Counter has no static member 'nope' to set"},
    {"Test.Token(1)()", "attempt to call"},
    {"local c, t = Test.Counter(), Test.Token(1) c:Consume(t) c:Consume(t)",
        "Token was already handed over"},
    {"local x = Test.Record('a', 1) + 1", "attempt to perform arithmetic"},
    {"Test.Player('p'):Add(1)", "attempt to call method 'Add'"},
};

INSTANTIATE_TEST_SUITE_P(Errors, BindingErrorTest, ::testing::ValuesIn(kErrors));

} // namespace
