#include "framework/CLuaSandbox.h"

#include "framework/ZelConsoleApp.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <memory>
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
        EXPECT_EQ(sandbox.GetError(), "line 1: the script ran past its budget of 1000000 instructions (an endless loop?)");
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
        "local t = {}\nfor i = 1, 1e9 do t[i] = i end",
        "local t = {}\nlocal s = string.rep('x', 1 << 30)",
        "local t = {}\nwhile true do t[#t + 1] = {} end",
    };
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        CLuaSandbox sandbox;
        sandbox.SetMemoryLimit(std::size_t(16) << 20);
        ASSERT_TRUE(sandbox.Open());
        EXPECT_FALSE(sandbox.Run(szProgram, "=test"));
        EXPECT_EQ(sandbox.GetError(), "line 2: the script needed more than 16 MB of memory");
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

namespace
{
// Runs the program in a state and answers what it returned, as text; errors become "error: ...".
std::string RunForText(lua_State* L, const char* szProgram)
{
    if (luaL_loadstring(L, szProgram) != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        return std::string("error: ") + lua_tostring(L, -1);
    std::size_t uLength = 0;
    const char* szResult = lua_tolstring(L, -1, &uLength);
    std::string strResult = szResult != nullptr ? std::string(szResult, uLength) : "(not a text)";
    lua_pop(L, 1);
    return strResult;
}
} // namespace

TEST(CLuaSandbox, PatternFunctionsAnswerAsLuasOwn)
{
    // Each program is run by the sandbox's functions and by the standard library's; the answers,
    // results and error messages alike, must be the same.
    const char* apszPrograms[] = {
        "return table.concat({string.find('hello world', 'o w')}, ',')",
        "return table.concat({string.find('hello world', 'l+')}, ',')",
        "return table.concat({string.find('hello world', '(h)(e)(l+)')}, ',')",
        "return table.concat({string.find('hello', 'l', -2)}, ',')",
        "return table.concat({string.find('hello', 'l', 10)}, ',')",
        "return table.concat({string.find('a.b', '.', 1, true)}, ',')",
        "return table.concat({string.find('abc', '')}, ',')",
        "return table.concat({string.find('abc', '', 4)}, ',')",
        "return tostring(string.find('abc', '', 5))",
        "return table.concat({string.find('  key = value', '^%s*(%w+)%s*=%s*(%w+)$')}, ',')",
        "return table.concat({string.find('xab', '^ab')}, ',')",
        "return table.concat({string.find('a$b', '$b')}, ',')",
        "return table.concat({('THE (quick) fox'):find('%((%a+)%)')}, ',')",
        "return table.concat({string.match('key=val', '(%w+)=(%w*)')}, ',')",
        "return table.concat({string.match('hello', '()ll()')}, ',')",
        "return string.match('[[nested]] x', '%b[]')",
        "return string.match('THE (quick) fox', '%f[%a]%a+%f[%A]', 5)",
        "return string.match('abcabc', '(abc)%1')",
        "return string.match('x = 0x1F;', '0x(%x+)')",
        "return string.match('a]b', '[]]')",
        "return string.match('a-b', '[a%-]+')",
        "return string.match('Hello World', '[^%l%s]+', 2)",
        "return string.match('2024-05-06', '(%d+)-(%d+)-(%d+)')",
        "return string.match('aaa', 'a-b')",
        "return string.match('aaab', 'a-b')",
        "return string.match('ab', 'a?b')",
        "return string.match('b', 'a?b')",
        "return string.match('a\\0b', 'a%zb') or 'none'",
        "return string.match('a\\0b', 'a.b')",
        "return string.match('  trim  ', '^%s*(.-)%s*$')",
        "local t = {} for k, v in string.gmatch('a=1, b=2, c=3', '(%w+)=(%w+)') do t[#t+1] = k .. v end return table.concat(t, ';')",
        "local t = {} for w in ('one two  three'):gmatch('%a*') do t[#t+1] = '<' .. w .. '>' end return table.concat(t)",
        "local t = {} for w in ('one two three'):gmatch('%a+', 5) do t[#t+1] = w end return table.concat(t, ',')",
        "local t = {} for p in ('abc'):gmatch('()') do t[#t+1] = p end return table.concat(t, ',')",
        "return (string.gsub('hello world', 'o', '0'))",
        "return table.concat({string.gsub('hello world', '(%w+)', '<%1>')}, ',')",
        "return table.concat({string.gsub('hello world', '%w+', '%0 %0', 1)}, ',')",
        "return table.concat({string.gsub('abc', '', '-')}, ',')",
        "return table.concat({string.gsub('hello', '', '-', 2)}, ',')",
        "return (string.gsub('$name is $age', '%$(%w+)', {name = 'Ann', age = 7}))",
        "return (string.gsub('$name is $x', '%$(%w+)', {name = 'Ann'}))",
        "return (string.gsub('a b c', '%w', function(c) return c:upper() .. '!' end))",
        "return (string.gsub('a b c', '%w', function(c) if c == 'b' then return false end return 'x' end))",
        "return (string.gsub('abc', '()', '%1'))",
        "return (string.gsub('100%', '%%', '%%%%'))",
        "return (string.gsub('xyz', '^x', 'X'))",
        "return (string.gsub(12345, 3, 9))",
        "return string.gsub('abc', '(', 'x')",
        "return string.gsub('abc', '%', 'x')",
        "return string.gsub('abc', '[a', 'x')",
        "return string.gsub('abc', 'a)', 'x')",
        "return string.gsub('abc', '%1', 'x')",
        "return string.gsub('abc', '(a)', '%2')",
        "return string.gsub('abc', 'a', '%x')",
        "return string.gsub('abc', '%b', 'x')",
        "return string.gsub('abc', '%fa', 'x')",
        "return string.gsub('abc', 'a', {a = {}})",
        "return string.gsub('abc', 'a', true)",
        "return string.find('abc', string.rep('(', 40))",
        "return string.match(string.rep('a', 30), string.rep('a?', 210))",
        "return string.find(nil, 'a')",
        "return tostring(string.match('(open', '%b()'))",
        "return string.match('x-y', '[a-]+', 2)",
        "return string.match('Zeta9', '[%a-z]+')",
        "return table.concat({string.find('THE END', '%f[%w]%w+$')}, ',')",
        "return table.concat({string.find('abc', 'b', -10)}, ',')",
        "local t = {} for w in ('^a^b'):gmatch('^%a') do t[#t+1] = w end return table.concat(t, ',')",
        "return (string.gsub('hello', 'l+', {ll = 42}))",
        "return (string.gsub('a.b.c', '%.', '%%'))",
        "return select('#', string.gsub('x', 'x', 'y', 0)) .. (string.gsub('x', 'x', 'y', 0))",
    };
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    std::unique_ptr<lua_State, void (*)(lua_State*)> pPlain(luaL_newstate(), &lua_close);
    luaL_openlibs(pPlain.get());
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        const std::string strExpected = RunForText(pPlain.get(), szProgram);
        EXPECT_EQ(RunForText(sandbox.GetState(), szProgram), strExpected);
    }
}

TEST(CLuaSandbox, BacktrackingPatternsStopAtTheBudget)
{
    const char* apszPrograms[] = {
        "local s = string.rep('a', 3000)\nreturn s:find('.-.-.-.-.-.-b')",
        "local s = string.rep('a', 3000)\nreturn s:match('(.*)(.*)(.*)(.*)b')",
        "local s = string.rep('a', 3000)\nreturn s:gsub('a*a*a*a*a*b', 'x')",
        "local s = string.rep('a', 3000)\nfor w in s:gmatch('.-.-.-.-b') do end",
        // Catching the stop and trying again stops again.
        "local s = string.rep('a', 3000)\nwhile true do pcall(string.find, s, '.-.-.-.-.-.-b') end",
    };
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        CLuaSandbox sandbox;
        sandbox.SetInstructionBudget(10'000'000);
        ASSERT_TRUE(sandbox.Open());
        EXPECT_FALSE(sandbox.Run(szProgram, "=test"));
        EXPECT_EQ(sandbox.GetError(), "line 2: a string pattern ran past the script's budget of 10000000 steps (a "
                                      "pattern that backtracks too much?)");
        EXPECT_TRUE(sandbox.Run("x = ('abc'):find('b')", "=test")) << sandbox.GetError();
    }
}

namespace
{
ZelConsoleApp* g_pClockApp = nullptr;

int AdvanceClockOneSecond(lua_State*)
{
    g_pClockApp->AdvanceClock(std::chrono::seconds(1));
    return 0;
}
} // namespace

TEST(CLuaSandbox, TimeLimitCoversAllCallsTogether)
{
    ZelConsoleApp app;
    app.FixClock(1700000000);
    g_pClockApp = &app;
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    lua_State* L = sandbox.GetState();
    lua_register(L, "tick", &AdvanceClockOneSecond);
    ASSERT_TRUE(sandbox.Run("function per_vertex()\n  tick()\n  for i = 1, 5000 do end\nend", "=test"));
    sandbox.SetTimeLimit(5.0);
    int nCalls = 0;
    for (; nCalls < 100; ++nCalls)
    {
        lua_getglobal(L, "per_vertex");
        if (!sandbox.Call(0, 0))
            break;
    }
    // Each call is well inside its instruction budget; the fifth second ends the run.
    EXPECT_EQ(nCalls, 4);
    EXPECT_EQ(sandbox.GetError(), "line 3: the script ran past its time limit of 5 seconds");
    EXPECT_EQ(lua_gettop(L), 0);

    // A pattern that never reaches the instruction budget still meets the limit.
    sandbox.SetInstructionBudget(std::uint64_t(1) << 60);
    sandbox.SetTimeLimit(0.001);
    app.AdvanceClock(std::chrono::seconds(1));
    EXPECT_FALSE(sandbox.Run("local s = string.rep('a', 3000)\nreturn s:find('.-.-.-.-.-.-b')", "=test"));
    EXPECT_EQ(sandbox.GetError(), "line 2: the script ran past its time limit of 0.001 seconds");
    sandbox.SetTimeLimit(0.0);
    EXPECT_TRUE(sandbox.Run("tick()", "=test")) << sandbox.GetError();
    g_pClockApp = nullptr;
}

TEST(CLuaSandbox, CollectGarbageOnlyCounts)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    ASSERT_TRUE(sandbox.Run("kb = collectgarbage('count')", "=test")) << sandbox.GetError();
    lua_getglobal(sandbox.GetState(), "kb");
    EXPECT_GT(lua_tonumber(sandbox.GetState(), -1), 1.0);
    lua_pop(sandbox.GetState(), 1);
    for (const char* szProgram : {"collectgarbage()", "collectgarbage('stop')", "collectgarbage('collect')",
                                  "collectgarbage('incremental', 1000)", "collectgarbage('step', 1e9)"})
    {
        SCOPED_TRACE(szProgram);
        EXPECT_FALSE(sandbox.Run(szProgram, "=test"));
        EXPECT_EQ(sandbox.GetError(), "test:1: collectgarbage answers only \"count\" in a script");
    }
}

namespace
{
int ChargeOneMegabyte(lua_State* L)
{
    CLuaSandbox::ChargeMemory(L, std::size_t(1) << 20);
    return 0;
}
} // namespace

TEST(CLuaSandbox, ChargedMemoryCountsAgainstTheCap)
{
    CLuaSandbox sandbox;
    sandbox.SetMemoryLimit(std::size_t(16) << 20);
    ASSERT_TRUE(sandbox.Open());
    lua_register(sandbox.GetState(), "grow", &ChargeOneMegabyte);
    ASSERT_TRUE(sandbox.Run("for i = 1, 10 do grow() end", "=test")) << sandbox.GetError();
    // The charges stay for the state's life: the next run starts where the first ended.
    EXPECT_FALSE(sandbox.Run("x = 1\nfor i = 1, 10 do pcall(grow) end", "=test"));
    EXPECT_EQ(sandbox.GetError(), "line 2: the script needed more than 16 MB of memory");
    // A fresh state starts from nothing charged.
    ASSERT_TRUE(sandbox.Open());
    lua_register(sandbox.GetState(), "grow", &ChargeOneMegabyte);
    EXPECT_TRUE(sandbox.Run("for i = 1, 10 do grow() end", "=test")) << sandbox.GetError();
}

TEST(CLuaSandbox, ScriptLineIsThatOfTheCallingScript)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    lua_State* L = sandbox.GetState();
    lua_register(L, "where", [](lua_State* pState) {
        lua_pushstring(pState, CLuaSandbox::WithScriptLine(pState, "here").c_str());
        return 1;
    });
    ASSERT_TRUE(sandbox.Run("x = 1\n\nresult = where()", "=test")) << sandbox.GetError();
    lua_getglobal(L, "result");
    EXPECT_STREQ(lua_tostring(L, -1), "line 3: here");
    lua_pop(L, 1);
    EXPECT_EQ(CLuaSandbox::WithScriptLine(L, "outside"), "outside");
}
