#pragma once
// Shared fixture for tests of Lua-facing code: a fresh state per test, scripts that leave
// their answer in the global `result`, and a stack-balance check at the end.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>

#include "lua/Lua.h"

class LuaTest : public ::testing::Test
{
protected:
    void SetUp() override { state = std::make_unique<lua::State>(); }

    void TearDown() override
    {
        if (state)
        {
            EXPECT_EQ(lua_gettop(*state), 0) << "unbalanced Lua stack";
        }
    }

    lua_State* L() const { return state->get(); }

    // Runs a chunk; a Lua error fails the test with its message and traceback.
    void Run(std::string_view code, std::string_view name = "test")
    {
        try
        {
            state->Run(code, name);
        }
        catch (const lua::Error& e)
        {
            ADD_FAILURE() << e.what();
        }
    }

    // The error message of a chunk that must fail ("" when it did not).
    std::string ErrorOf(std::string_view code, std::string_view name = "test")
    {
        try
        {
            state->Run(code, name);
        }
        catch (const lua::Error& e)
        {
            return e.message();
        }
        return "";
    }

    template <class T>
    T Result()
    {
        return state->Get<T>("result");
    }

    std::unique_ptr<lua::State> state;
};
