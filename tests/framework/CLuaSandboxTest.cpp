#include "framework/CLuaSandbox.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <string>

TEST(CLuaSandbox, RunsOrdinaryPrograms)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    ASSERT_TRUE(sandbox.Run("result = math.floor(2.5) + #string.rep('a', 3) + #table.concat({'x', 'y'})\n"
                            "loaded = load('return 40 + 2')()",
                            "=test"))
        << sandbox.GetError();
    lua_State* L = sandbox.GetState();
    lua_getglobal(L, "result");
    EXPECT_EQ(lua_tointeger(L, -1), 7);
    lua_getglobal(L, "loaded");
    EXPECT_EQ(lua_tointeger(L, -1), 42);
}

TEST(CLuaSandbox, RefusesWhatReachesOutside)
{
    struct SCase
    {
        const char* m_szProgram;
        const char* m_szMessagePart;
    };
    const SCase aCases[] = {
        {"io.open('x', 'w')", "global 'io'"},
        {"os.execute('true')", "global 'os'"},
        {"os.remove('x')", "global 'os'"},
        {"debug.sethook()", "global 'debug'"},
        {"package.loadlib('x', 'y')", "global 'package'"},
        {"require('io')", "global 'require'"},
        {"dofile('x.lua')", "global 'dofile'"},
        {"loadfile('x.lua')", "global 'loadfile'"},
        {"string.dump(print)", "field 'dump'"},
        {"local f = ('').dump; f()", "attempt to call a nil value (local 'f')"},
        {"assert(load('\\27Lua', 'x', 'b'))", "binary"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szProgram);
        CLuaSandbox sandbox;
        ASSERT_TRUE(sandbox.Open());
        EXPECT_FALSE(sandbox.Run(c.m_szProgram, "=test"));
        EXPECT_NE(sandbox.GetError().find(c.m_szMessagePart), std::string::npos) << sandbox.GetError();
    }
}

TEST(CLuaSandbox, RefusesBinaryChunks)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    EXPECT_FALSE(sandbox.Run(std::string("\x1bLua\x54\x00", 6), "=test"));
    EXPECT_NE(sandbox.GetError().find("binary"), std::string::npos) << sandbox.GetError();
}

TEST(CLuaSandbox, EndlessLoopsStopAtTheBudget)
{
    const char* apszPrograms[] = {
        "while true do end",
        // A pcall inside the script cannot catch the stop and carry on.
        "while true do pcall(function() while true do end end) end",
    };
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        CLuaSandbox sandbox;
        sandbox.SetInstructionBudget(1'000'000);
        ASSERT_TRUE(sandbox.Open());
        EXPECT_FALSE(sandbox.Run(szProgram, "=test"));
        EXPECT_EQ(sandbox.GetError(), "the script ran past its budget of 1000000 instructions (an endless loop?)");
        // The state stays usable and the next call gets a fresh budget.
        EXPECT_TRUE(sandbox.Run("x = 1", "=test")) << sandbox.GetError();
    }
}

TEST(CLuaSandbox, BudgetRestartsForEveryCall)
{
    CLuaSandbox sandbox;
    sandbox.SetInstructionBudget(100'000);
    ASSERT_TRUE(sandbox.Open());
    ASSERT_TRUE(sandbox.Run("function f() local s = 0 for i = 1, 1000 do s = s + i end return s end", "=test"));
    lua_State* L = sandbox.GetState();
    for (int i = 0; i < 1000; ++i)
    {
        lua_getglobal(L, "f");
        ASSERT_TRUE(sandbox.Call(0, 1)) << sandbox.GetError();
        lua_pop(L, 1);
    }
}

TEST(CLuaSandbox, MemoryHogsStopAtTheCap)
{
    const char* apszPrograms[] = {
        "local t = {} for i = 1, 1e9 do t[i] = i end",
        "local s = string.rep('x', 1 << 30)",
        "local t = {} while true do t[#t + 1] = {} end",
    };
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        CLuaSandbox sandbox;
        sandbox.SetMemoryLimit(std::size_t(16) << 20);
        ASSERT_TRUE(sandbox.Open());
        EXPECT_FALSE(sandbox.Run(szProgram, "=test"));
        EXPECT_EQ(sandbox.GetError(), "the script needed more than 16 MB of memory");
    }
}

TEST(CLuaSandbox, ScriptErrorsKeepTheirMessage)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    EXPECT_FALSE(sandbox.Run("x = 1\nerror('broken')", "=prog"));
    EXPECT_EQ(sandbox.GetError(), "prog:2: broken");
    EXPECT_FALSE(sandbox.Run("x = = 1", "=prog"));
    EXPECT_NE(sandbox.GetError().find("prog:1:"), std::string::npos) << sandbox.GetError();
    EXPECT_EQ(lua_gettop(sandbox.GetState()), 0);
}
