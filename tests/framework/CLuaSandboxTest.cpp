/*
 * Tests the Lua sandbox from the outside: which library functions a script can reach, and how its
 * instruction, memory and time limits stop it. A test opens a state, runs program text or calls a
 * global function, and compares the result or the error text. The clock tests put their own
 * ZelConsoleApp in scope and the sandbox takes its time from it without being handed it, so the
 * app is declared first and outlives the sandbox. Instruction budgets start afresh with each call,
 * while time and charged memory add up over several.
 */
#include "framework/CLuaSandbox.h"

#include "framework/ZelConsoleApp.h"

#include <gtest/gtest.h>

#include <lua.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

TEST(CLuaSandbox, RunsOrdinaryPrograms)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    // The result adds 2 from floor, 3 from the repeated text and 2 from the joined table, which
    // makes 7. The equals sign before the chunk name tells Lua to use the rest as it is in
    // messages.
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
    // A removed library shows up as a nil global, and Lua names that global in its error. The
    // method form ('').dump goes through the metatable of strings, so it has to be gone there too.
    // In the last case Lua reads \27 as the byte that opens a binary chunk; load answers nil and a
    // message, and assert raises that message.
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
        // Only part of the message is compared, since Lua puts the position and its own wording
        // around it.
        EXPECT_NE(sandbox.GetError().find(c.m_szMessagePart), std::string::npos) << sandbox.GetError();
    }
}

TEST(CLuaSandbox, RefusesBinaryChunks)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    // The length is passed because the chunk ends in a zero byte, at which a plain C string would
    // stop one byte short.
    EXPECT_FALSE(sandbox.Run(std::string("\x1bLua\x54\x00", 6), "=test"));
    EXPECT_NE(sandbox.GetError().find("binary"), std::string::npos) << sandbox.GetError();
}

// Lua's own pattern matcher never reaches the count hook; the sandbox's counts its steps.
TEST(CLuaSandbox, EndlessLoopsAndBacktrackingPatternsStopAtTheBudget)
{
    struct SCase
    {
        const char* m_szProgram;
        const char* m_szMessage;
    };
    const char* const kszLoop = "line 1: the script ran past its budget of 1000000 instructions (an endless loop?)";
    const char* const kszPattern =
        "line 2: a string pattern ran past the script's budget of 1000000 steps (a pattern that backtracks too much?)";
    const char* const kszShift = "line 2: the script ran past its budget of 1000000 instructions (an endless loop?)";
    // Three ways to burn time are covered: Lua instructions, steps of the pattern matcher and
    // loops inside library functions written in C. In '.-.-.-.-.-.-b' each of the six parts can
    // stop at thousands of places, and with no b in the text every combination fails. In the table
    // cases a huge length comes from __len or from the arguments, while the table itself stays
    // empty.
    const SCase aCases[] = {
        {"while true do end", kszLoop},
        // A pcall inside the script cannot catch the stop and carry on.
        {"while true do pcall(function() while true do end end) end", kszLoop},
        {"local s = string.rep('a', 3000)\nreturn s:find('.-.-.-.-.-.-b')", kszPattern},
        {"local s = string.rep('a', 3000)\nreturn s:match('(.*)(.*)(.*)(.*)b')", kszPattern},
        {"local s = string.rep('a', 3000)\nreturn s:gsub('a*a*a*a*a*b', 'x')", kszPattern},
        {"local s = string.rep('a', 3000)\nfor w in s:gmatch('.-.-.-.-b') do end", kszPattern},
        {"local s = string.rep('a', 3000)\nwhile true do pcall(string.find, s, '.-.-.-.-.-.-b') end", kszPattern},
        // A plain search for a long text that almost matches everywhere.
        {"local s = string.rep('a', 1 << 20)\nreturn s:find(string.rep('a', 1 << 19) .. 'b', 1, true)", kszPattern},
        // Library loops in C over empty slots or C metamethods run no instruction and allocate nothing.
        {"local t = {}\ntable.move(t, 1, 1e15, 2)", kszShift},
        {"local t = setmetatable({}, {__len = function() return math.maxinteger - 1 end})\ntable.insert(t, 1, 'x')",
         kszShift},
        {"local t = setmetatable({}, {__len = function() return math.maxinteger - 1 end})\ntable.remove(t, 1)",
         kszShift},
        {"local t = setmetatable({}, {__len = function() return 1 << 30 end, __index = type, __newindex = type})\n"
         "table.sort(t)",
         kszShift},
        {"local t = setmetatable({}, {__len = function() return 1 << 30 end, __index = type, __newindex = type})\n"
         "table.sort(t, rawequal)",
         kszShift},
        // An element that is the empty text of an empty concat: nothing grows, no instruction runs.
        {"local t = setmetatable({}, {__index = table.concat, __len = rawlen})\n"
         "table.concat(t, '', 1, math.maxinteger)",
         kszShift},
        {"local t = setmetatable({}, {__index = type})\nwhile true do table.unpack(t, 1, 100000) end", kszShift},
        {"local t = setmetatable({}, {__tostring = type})\nlocal f = string.rep('%s', 20)\n"
         "while true do f:format(t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t, t) end",
         "line 3: the script ran past its budget of 1000000 instructions (an endless loop?)"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szProgram);
        CLuaSandbox sandbox;
        // A million is small enough for each case to end quickly, and it is the number that
        // appears in the messages.
        sandbox.SetInstructionBudget(1'000'000);
        ASSERT_TRUE(sandbox.Open());
        EXPECT_FALSE(sandbox.Run(c.m_szProgram, "=test"));
        // The whole text is compared, so a stop by another limit or at another line does not pass
        // for the right one.
        EXPECT_EQ(sandbox.GetError(), c.m_szMessage);
        // The state stays usable and the next call gets a fresh budget.
        EXPECT_TRUE(sandbox.Run("x = ('abc'):find('b')", "=test")) << sandbox.GetError();
    }
}

namespace
{
// Returning 1 tells Lua that one value on the stack is the function's result.
int PushHookMask(lua_State* L)
{
    lua_pushinteger(L, lua_gethookmask(L));
    return 1;
}
} // namespace

// A packer calls C functions dozens of times a vertex: a call hook would cost more than such a
// call does, so only instructions are counted while a script runs.
TEST(CLuaSandbox, ScriptsRunWithoutACallHook)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    lua_State* L = sandbox.GetState();
    // The mask is read from inside a running script, because the hooks that matter are those set
    // while a call is in progress.
    lua_register(L, "hook_mask", &PushHookMask);
    ASSERT_TRUE(sandbox.Run("mask = hook_mask()", "=test")) << sandbox.GetError();
    lua_getglobal(L, "mask");
    const lua_Integer nMask = lua_tointeger(L, -1);
    // Popped before the checks, so the stack is level again whether they pass or not.
    lua_pop(L, 1);
    EXPECT_EQ(nMask & LUA_MASKCALL, 0);
    EXPECT_NE(nMask & LUA_MASKCOUNT, 0);
}

TEST(CLuaSandbox, BudgetRestartsForEveryCall)
{
    CLuaSandbox sandbox;
    sandbox.SetInstructionBudget(100'000);
    ASSERT_TRUE(sandbox.Open());
    ASSERT_TRUE(sandbox.Run("function f() local s = 0 for i = 1, 1000 do s = s + i end return s end", "=test"));
    lua_State* L = sandbox.GetState();
    // The loop inside f runs 1000 times, so 1000 calls need at least a million instructions, ten
    // times the budget. The test passes only if each call starts counting from zero.
    for (int i = 0; i < 1000; ++i)
    {
        lua_getglobal(L, "f");
        ASSERT_TRUE(sandbox.Call(0, 1)) << sandbox.GetError();
        // Each call leaves its one result on the stack; without the pop a thousand of them would
        // pile up.
        lua_pop(L, 1);
    }
}

TEST(CLuaSandbox, MemoryHogsStopAtTheCap)
{
    // The line that grows is the second in each program, as the expected message says. The cases
    // grow one large table, ask for a gigabyte in a single step, and make many small tables that
    // all stay reachable.
    const char* apszPrograms[] = {
        "local t = {}\nfor i = 1, 1e9 do t[i] = i end",
        "local t = {}\nlocal s = string.rep('x', 1 << 30)",
        "local t = {}\nwhile true do t[#t + 1] = {} end",
    };
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        CLuaSandbox sandbox;
        // 16 << 20 bytes is what the message calls 16 MB. The limit is set before Open, so it is
        // in force from the state's first allocation.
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
    // Lua's error() adds the chunk name and line by itself, and the sandbox must pass that on
    // unchanged.
    EXPECT_EQ(sandbox.GetError(), "prog:2: broken");
    // This one fails while compiling, before anything runs, so it covers the other way Run can
    // fail.
    EXPECT_FALSE(sandbox.Run("x = = 1", "=prog"));
    EXPECT_NE(sandbox.GetError().find("prog:1:"), std::string::npos) << sandbox.GetError();
    // Neither failure may leave its message or a function on the stack, or a long-lived state
    // would fill up.
    EXPECT_EQ(lua_gettop(sandbox.GetState()), 0);
}

namespace
{
// Runs the program in a plain state, or through the sandbox when there is one, and answers what it
// returned, as text; errors become "error: ...".
std::string RunForText(lua_State* L, const char* szProgram, CLuaSandbox* pSandbox = nullptr)
{
    // Both states compile through the same call, so the chunk gets the same name and the positions
    // in error messages can be compared word for word.
    if (luaL_loadstring(L, szProgram) != LUA_OK)
        return std::string("error: ") + lua_tostring(L, -1);
    // The sandbox keeps its message in GetError, while a plain pcall leaves it on top of the
    // stack. One result is asked for, so a shorter return is filled with nil and a longer one is
    // cut.
    if (pSandbox != nullptr ? !pSandbox->Call(0, 1) : lua_pcall(L, 0, 1, 0) != LUA_OK)
        return "error: " + (pSandbox != nullptr ? pSandbox->GetError() : std::string(lua_tostring(L, -1)));
    // The length is taken along because some results hold a zero byte, such as the match of 'a.b'.
    // Numbers are turned into text, and other values such as nil give a null pointer.
    std::size_t uLength = 0;
    const char* szResult = lua_tolstring(L, -1, &uLength);
    std::string strResult = szResult != nullptr ? std::string(szResult, uLength) : "(not a text)";
    lua_pop(L, 1);
    return strResult;
}
} // namespace

// Only a program's first result is compared, so many cases join theirs with table.concat: finding
// 'l+' in 'hello world' gives "3,4".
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
        "return table.concat({string.find('abcabd', 'abd')}, ',')",
        "return table.concat({string.find('abc', 'c', 3, true)}, ',')",
        "return tostring(string.find('abc', 'abcd', 1, true))",
        "return table.concat({string.find('a\\0b\\0c', '\\0c', 1, true)}, ',')",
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
        "local t = {1, 2, 3} table.insert(t, 2, 'x') table.insert(t, 'y') return table.concat(t, ',')",
        "local t = {1, 2, 3} return table.remove(t, 1) .. table.remove(t) .. #t",
        "return table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')",
        "return table.concat(table.move({1, 2, 3}, 2, 3, 1, {}), ',')",
        "return table.insert({1}, 5, 'x')",
        "return table.insert({1}, 1, 2, 3)",
        "return table.remove({}, 0) or 'none'",
        "return table.move(nil, 1, 2, 1)",
        "return table.move({}, math.mininteger, 1, 1)",
        "return tostring(string.match('(open', '%b()'))",
        "return string.match('x-y', '[a-]+', 2)",
        "return string.match('Zeta9', '[%a-z]+')",
        "return table.concat({string.find('THE END', '%f[%w]%w+$')}, ',')",
        "return table.concat({string.find('abc', 'b', -10)}, ',')",
        "local t = {} for w in ('^a^b'):gmatch('^%a') do t[#t+1] = w end return table.concat(t, ',')",
        "return (string.gsub('hello', 'l+', {ll = 42}))",
        "return (string.gsub('a.b.c', '%.', '%%'))",
        "return select('#', string.gsub('x', 'x', 'y', 0)) .. (string.gsub('x', 'x', 'y', 0))",
        "local t = {5, 3, 8, 1, 9, 2} table.sort(t) return table.concat(t, ',')",
        "local t = {5, 3, 8, 1, 9, 2} table.sort(t, function(a, b) return a > b end) return table.concat(t, ',')",
        "local t = {} for i = 1, 3000 do t[i] = (i * 7919) % 1000 end table.sort(t) return table.concat(t, ',')",
        "local t = {} for i = 1, 3000 do t[i] = i % 7 end table.sort(t, function(a, b) return a > b end) "
        "return table.concat(t, ',', 1, 20)",
        "local t = {'b', 'a'} table.sort(t) return t[1] .. t[2]",
        "table.sort({3, 1, 2}, 5)",
        "table.sort({1, 'a'})",
        "table.sort(5)",
        "local t = {} for i = 1, 200 do t[i] = 201 - i end table.sort(t, function(a, b) return true end)",
        "return table.concat({1, {}, 3})",
        "return table.concat({1, 2, 3}, '-', 2)",
        "return table.concat({1, 2, 3}, '-', 3, 2)",
        "return table.concat({}, 'x', 1, 1)",
        "return table.concat(5)",
        "return table.concat({1, 2.5, 'x'}, ', ')",
        "return select('#', table.unpack({1, 2, 3}))",
        "return select('#', table.unpack({1, 2, 3}, -1, 1))",
        "return table.unpack({1, 2, 3}, 2, 3)",
        "return table.unpack({}, 1, 1e8)",
        "return table.unpack({}, math.maxinteger, math.maxinteger)",
        "return string.format('%d', 'x')",
        "return ('%d'):format('x')",
        "return string.format('%s|%5.2f|%q', setmetatable({}, {__tostring = function() return 'T' end}), 3.14159, 'a')",
    };
    // One sandbox and one plain state serve the whole list. The programs keep to local variables,
    // so none of them changes what a later one sees.
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    // The deleter closes the plain state on every way out of the test.
    std::unique_ptr<lua_State, void (*)(lua_State*)> pPlain(luaL_newstate(), &lua_close);
    luaL_openlibs(pPlain.get());
    for (const char* szProgram : apszPrograms)
    {
        SCOPED_TRACE(szProgram);
        // The expected answer is computed by the linked Lua itself and not written down, so the
        // comparison follows that library's behaviour and wording.
        const std::string strExpected = RunForText(pPlain.get(), szProgram);
        EXPECT_EQ(RunForText(sandbox.GetState(), szProgram, &sandbox), strExpected);
    }
}

namespace
{
// A C function called by Lua gets only the state, so the app has to be reached through a global.
// It must be set before a script calls tick and cleared before the app goes away.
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
        // The break comes before the increment, so nCalls counts finished calls only. Each adds
        // one second: four make 4 seconds, and the fifth reaches the limit of 5 and is stopped.
        if (!sandbox.Call(0, 0))
            break;
    }
    // Each call is well inside its instruction budget; the fifth second ends the run.
    EXPECT_EQ(nCalls, 4);
    EXPECT_EQ(sandbox.GetError(), "line 3: the script ran past its time limit of 5 seconds");
    // A stopped call must also take its function and its message off the stack.
    EXPECT_EQ(lua_gettop(L), 0);

    // Time outside the calls is the caller's own work and does not count.
    sandbox.SetTimeLimit(5.0);
    app.AdvanceClock(std::chrono::seconds(100));
    lua_getglobal(L, "per_vertex");
    EXPECT_TRUE(sandbox.Call(0, 0)) << sandbox.GetError();

    // A pattern that never reaches the instruction budget still meets the limit.
    sandbox.SetInstructionBudget(std::uint64_t(1) << 60);
    sandbox.SetTimeLimit(0.5);
    EXPECT_FALSE(sandbox.Run("tick()\nlocal s = string.rep('a', 3000)\nreturn s:find('.-.-.-.-.-.-b')", "=test"));
    EXPECT_EQ(sandbox.GetError(), "line 3: the script ran past its time limit of 0.5 seconds");
    // A limit of zero means no limit, so a script that takes a second still succeeds.
    sandbox.SetTimeLimit(0.0);
    EXPECT_TRUE(sandbox.Run("tick()", "=test")) << sandbox.GetError();
    g_pClockApp = nullptr;
}

namespace
{
// A machine busy with other work: its clock runs on by seconds while the script's thread waits.
class CBusyMachineApp : public ZelConsoleApp
{
public:
    // Every read jumps ten seconds, twice the limit used in the test. The thread's processor clock
    // is not overridden, so that one keeps showing real use.
    std::int64_t GetMonotonicNanoseconds() override { return m_nNow += 10'000'000'000; }

private:
    std::int64_t m_nNow = 0;
};
} // namespace

TEST(CLuaSandbox, TimeLimitCountsTheScriptsOwnProcessorTime)
{
    CBusyMachineApp app;
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    // Takes the instruction budget out of play, so that the time limit decides both runs.
    sandbox.SetInstructionBudget(std::uint64_t(1) << 60);
    sandbox.SetTimeLimit(5.0);
    // The monotonic clock passes the limit at its first step, yet the run must succeed because the
    // loop itself needs far less than five seconds of processor time.
    EXPECT_TRUE(sandbox.Run("local n = 0\nfor i = 1, 100000 do n = n + i end", "=test")) << sandbox.GetError();
    // A script that runs past the limit itself still meets it.
    sandbox.SetTimeLimit(0.05);
    // This loop really uses the processor, so the limit is kept short to end the test soon.
    EXPECT_FALSE(sandbox.Run("local n = 0\nwhile true do n = n + 1 end", "=test"));
    EXPECT_EQ(sandbox.GetError(), "line 2: the script ran past its time limit of 0.05 seconds");
}

namespace
{
// The processor clock moves half as fast as the monotonic one, as on a shared machine, and its
// reads are counted: reading it is a system call.
class CCountedClocksApp : public ZelConsoleApp
{
public:
    std::int64_t GetMonotonicNanoseconds() override { return m_nMonotonic += 1'000'000; }
    // Each read adds half a millisecond, against a whole one for the monotonic clock, and is
    // counted for the test to look at.
    std::int64_t GetThreadCpuNanoseconds() override
    {
        ++m_nProcessorReads;
        return m_nProcessor += 500'000;
    }

    int m_nProcessorReads = 0;

private:
    std::int64_t m_nMonotonic = 0;
    std::int64_t m_nProcessor = 0;
};

// A state with increment(n) and no instruction budget to speak of, so only the time limit stops it.
void OpenWithIncrement(CLuaSandbox& sandbox)
{
    // An ASSERT in a helper leaves only the helper. The tests therefore call it inside
    // ASSERT_NO_FATAL_FAILURE, which ends the test as well.
    ASSERT_TRUE(sandbox.Open());
    sandbox.SetInstructionBudget(std::uint64_t(1) << 60);
    ASSERT_TRUE(sandbox.Run("function increment(n) return n + 1 end", "=test")) << sandbox.GetError();
}

// The function goes on the stack before its argument, as Lua's calling order requires. No results
// are asked for, so the stack stays level over thousands of calls.
bool CallIncrement(CLuaSandbox& sandbox)
{
    lua_getglobal(sandbox.GetState(), "increment");
    lua_pushinteger(sandbox.GetState(), 1);
    return sandbox.Call(1, 0);
}
} // namespace

// A packer script is called once a vertex: short calls far inside the limit must not each read the
// processor clock, and calls that add up past the limit are still stopped.
TEST(CLuaSandbox, ManyShortCallsAreTimedCheaplyAndStillMeetTheLimit)
{
    CCountedClocksApp app;
    CLuaSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(OpenWithIncrement(sandbox));
    // One second is 1000 steps of the monotonic clock but 2000 of the processor clock, so the
    // count of calls shows which of them the limit follows.
    sandbox.SetTimeLimit(1.0);
    for (int i = 0; i < 400; ++i)
        ASSERT_TRUE(CallIncrement(sandbox)) << sandbox.GetError();
    // At one read or more a call this would be at least 400; two leaves room for a starting value
    // and one later look.
    EXPECT_LE(app.m_nProcessorReads, 2);

    int nCalls = 400;
    // The call is made before the bound is tested, and the one that fails is not counted. The
    // bound keeps the loop finite should the limit never strike.
    while (CallIncrement(sandbox) && nCalls < 100'000)
        ++nCalls;
    // The text has no line number, unlike that of a stop inside a long loop.
    EXPECT_EQ(sandbox.GetError(), "the script ran past its time limit of 1 seconds");
    // Half the limit on the monotonic clock, then the rest on the processor clock.
    EXPECT_GT(nCalls, 1000);
    EXPECT_LT(nCalls, 4000);
}

namespace
{
// One clock that both threads read; the thread that sets the limit has had the processor for an
// hour before, and each thread has the processor to itself.
class CTwoThreadsApp : public ZelConsoleApp
{
public:
    // Both clocks advance the same counter, so a read of either one also moves the other on by a
    // millisecond.
    std::int64_t GetMonotonicNanoseconds() override { return m_nNow += 1'000'000; }
    std::int64_t GetThreadCpuNanoseconds() override
    {
        // The main thread's clock is 3600 seconds ahead. If the worker's time were measured from a
        // start taken on the main thread, it would come out about an hour below zero and the limit
        // would not be met.
        const std::int64_t nEarlier = std::this_thread::get_id() == m_mainThread ? std::int64_t(3600'000'000'000) : 0;
        return nEarlier + (m_nNow += 1'000'000);
    }

private:
    // Taken when the app is constructed, so the app has to be made on the thread that sets the
    // limit.
    std::thread::id m_mainThread = std::this_thread::get_id();
    // A plain integer is enough: while the worker runs, the main thread only waits in join.
    std::int64_t m_nNow = 0;
};
} // namespace

// The packer's levels are packed on a thread of their own: its calls are timed on its own
// processor clock, not against the one of the thread that set the limit.
TEST(CLuaSandbox, CallsFromAnotherThreadStillMeetTheLimit)
{
    CTwoThreadsApp app;
    CLuaSandbox sandbox;
    ASSERT_NO_FATAL_FAILURE(OpenWithIncrement(sandbox));
    sandbox.SetTimeLimit(1.0);
    int nCalls = 0;
    // The sandbox and the counter are captured by reference, which holds because the thread is
    // joined before either goes out of scope.
    std::thread worker(
        [&sandbox, &nCalls]
        {
            // Has to run on the worker itself and before its first call, so that the timing starts
            // from this thread's own processor clock.
            sandbox.TimeOnThisThread();
            while (CallIncrement(sandbox) && nCalls < 100'000)
                ++nCalls;
        });
    // The error and the count may be read only after the join, since the worker writes both.
    worker.join();
    EXPECT_EQ(sandbox.GetError(), "the script ran past its time limit of 1 seconds");
    // A call takes a millisecond of the thread's processor, so about a thousand fill the second.
    EXPECT_GT(nCalls, 800);
    EXPECT_LT(nCalls, 1200);
}

TEST(CLuaSandbox, CollectGarbageOnlyCounts)
{
    CLuaSandbox sandbox;
    ASSERT_TRUE(sandbox.Open());
    ASSERT_TRUE(sandbox.Run("kb = collectgarbage('count')", "=test")) << sandbox.GetError();
    lua_getglobal(sandbox.GetState(), "kb");
    // The count is in kilobytes, and a state with its libraries open holds more than one.
    EXPECT_GT(lua_tonumber(sandbox.GetState(), -1), 1.0);
    lua_pop(sandbox.GetState(), 1);
    // Called without an argument, collectgarbage means "collect", so that form has to be refused
    // as well.
    for (const char* szProgram : {"collectgarbage()", "collectgarbage('stop')", "collectgarbage('collect')",
                                  "collectgarbage('incremental', 1000)", "collectgarbage('step', 1e9)"})
    {
        SCOPED_TRACE(szProgram);
        EXPECT_FALSE(sandbox.Run(szProgram, "=test"));
        // The "test:1:" prefix marks this as an ordinary script error, raised at the line that
        // made the call.
        EXPECT_EQ(sandbox.GetError(), "test:1: collectgarbage answers only \"count\" in a script");
    }
}

namespace
{
// Reports a megabyte without allocating it through Lua, as a function does whose memory lies
// outside the state.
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
    // Ten megabytes fit under the cap of 16. The ten of the next run would bring the total to 20,
    // so that run is stopped partway, even though each charge is wrapped in a pcall.
    ASSERT_TRUE(sandbox.Run("for i = 1, 10 do grow() end", "=test")) << sandbox.GetError();
    // The charges stay for the state's life: the next run starts where the first ended.
    EXPECT_FALSE(sandbox.Run("x = 1\nfor i = 1, 10 do pcall(grow) end", "=test"));
    EXPECT_EQ(sandbox.GetError(), "line 2: the script needed more than 16 MB of memory");
    // A fresh state starts from nothing charged.
    ASSERT_TRUE(sandbox.Open());
    // Opening again replaces the state and its globals, so grow has to be registered once more.
    lua_register(sandbox.GetState(), "grow", &ChargeOneMegabyte);
    EXPECT_TRUE(sandbox.Run("for i = 1, 10 do grow() end", "=test")) << sandbox.GetError();
}
