// Parameters declared nullable, the signature listing built from the registrations, and
// error texts that name their function once.
#include <gtest/gtest.h>

#include <stdexcept>

#include "LuaFixture.h"

namespace {

// Registers a small class whose functions differ in which parameters accept nil, then checks the
// calls, the signature listing and the error texts against those declarations. The bindings below
// serve the three tests, which reach them as Test.Greeter. `last` only gives Greet some state to
// write.
struct Greeter
{
    std::string last;
};

} // namespace

LUA_BINDINGS(NullableFixtures)
{
    // Nullable positions count from 1 and leave out self, so Nullable{2} on Greet means `name`,
    // not `times`.
    lua::Class<Greeter>(L, "Test.Greeter")
        .Constructor<>()
        .Static("Echo", [](const std::string& s) { return "[" + s + "]"; }, lua::Nullable{1})
        .Static("Strict", [](const std::string& s) { return s; })
        .Static("View", [](std::string_view a, int n) { return std::string(a) + std::to_string(n); },
            lua::Nullable{1})
        .Static("Fail", [](std::string_view) -> int {
            // The text begins with the function's own name, which ErrorTextsNameTheFunctionOnce
            // needs: the binding's prefix must not repeat it.
            throw std::runtime_error("Fail: nothing to do");
        })
        .Method("Greet",
            [](Greeter& self, int times, const std::string& name) {
                self.last = name;
                return std::string(size_t(times), '*') + name;
            },
            lua::Nullable{2}, lua::Defaults(std::string("you")))
        .Method("Count", [](Greeter&, std::vector<int> xs) { return int(xs.size()); });
}

TEST_F(LuaTest, NullableParametersTakeNilAsNoValue)
{
    struct Case
    {
        const char* code;
        const char* expect;
    };
    // A nil and a missing argument must act alike. View(nil, 3) joins an empty text with "3",
    // while Greet(2, nil) takes the default and gives two stars and "you".
    for (const Case& c : {
             Case{"return Test.Greeter.Echo(nil)", "[]"},
             Case{"return Test.Greeter.Echo()", "[]"},
             Case{"return Test.Greeter.Echo('a')", "[a]"},
             Case{"return Test.Greeter.View(nil, 3)", "3"},
             // A default still wins over the empty value.
             Case{"return Test.Greeter():Greet(2, nil)", "**you"},
             Case{"return Test.Greeter():Greet(1, 'x')", "*x"},
         })
    {
        auto r = state->Run(c.code, "test");
        // Asserted, since r[0] is read next.
        ASSERT_EQ(r.size(), 1u) << c.code;
        EXPECT_EQ(r[0].as<std::string>(), c.expect) << c.code;
    }
    // Parameters not declared so keep raising, naming the function and the argument.
    for (const char* code : {"Test.Greeter.Strict(nil)", "Test.Greeter.View('a', nil)",
             "Test.Greeter():Greet(nil, 'x')"})
    {
        // View appears in both lists: its first parameter takes nil, its second does not.
        std::string msg = ErrorOf(code);
        EXPECT_NE(msg.find("bad argument #"), std::string::npos) << code << ": " << msg;
        EXPECT_NE(msg.find("Greeter."), std::string::npos) << code << ": " << msg;
    }
}

TEST_F(LuaTest, SignaturesListEveryRegisteredFunction)
{
    auto find = [&](const std::string& path, const std::string& name) -> const lua::Signature* {
        // The pointer returned points into this list, which is why it is static. Every call
        // refills it, so a result is valid only until the next find; the checks on echo must end
        // before greet is looked up.
        static std::vector<lua::Signature> list;
        list = lua::Signatures(L());
        for (auto& s : list)
            if (s.path == path && s.name == name)
                return &s;
        return nullptr;
    };
    const lua::Signature* echo = find("Test.Greeter", "Echo");
    ASSERT_NE(echo, nullptr);
    EXPECT_EQ(echo->kind, "static");
    ASSERT_EQ(echo->overloads.size(), 1u);
    // Checked before the overload is dereferenced below.
    ASSERT_TRUE(echo->overloads[0]);
    ASSERT_EQ(echo->overloads[0]->size(), 1u);
    EXPECT_EQ((*echo->overloads[0])[0].type, "string");
    EXPECT_TRUE((*echo->overloads[0])[0].nilOk);

    const lua::Signature* greet = find("Test.Greeter", "Greet");
    ASSERT_NE(greet, nullptr);
    EXPECT_EQ(greet->kind, "method");
    const auto& params = *greet->overloads[0]; // self is not listed
    ASSERT_EQ(params.size(), 2u);
    EXPECT_EQ(params[0].type, "number");
    EXPECT_FALSE(params[0].nilOk);
    // `name` has both a default and a Nullable mark, while `times` has neither.
    EXPECT_TRUE(params[1].nilOk);
    EXPECT_EQ((*find("Test.Greeter", "Count")->overloads[0])[0].type, "table");
    // The constructor is listed under the last part of the class path.
    EXPECT_EQ(find("Test.Greeter", "Greeter")->kind, "constructor");

    // The same list from a script.
    Run(R"(
        local n = 0
        for _, s in ipairs(debug.getregistry()["lua.signatures"]()) do
            if s.path == "Test.Greeter" and s.name == "Echo" then
                n = #s.overloads[1].params
            end
        end
        result = n
    )");
    // n starts at 0, so a missing entry fails as well as a wrong count.
    EXPECT_EQ(Result<int>(), 1);
}

TEST_F(LuaTest, ErrorTextsNameTheFunctionOnce)
{
    std::string msg = ErrorOf("Test.Greeter.Fail('x')");
    EXPECT_NE(msg.find("Greeter.Fail: nothing to do"), std::string::npos) << msg;
    // Catches the doubled form "Greeter.Fail: Fail: nothing to do".
    EXPECT_EQ(msg.find("Fail: Fail"), std::string::npos) << msg;
    EXPECT_NE(msg.find("test:1:"), std::string::npos) << msg;
}
