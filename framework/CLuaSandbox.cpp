#include "framework/CLuaSandbox.h"

#include "framework/ZelSysApp.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
// The hook runs every this many instructions: often enough to stop an endless loop at once, rare
// enough to cost nothing measurable.
constexpr int knHookInterval = 1000;

CLuaSandbox*& SandboxOf(lua_State* pState)
{
    return *static_cast<CLuaSandbox**>(lua_getextraspace(pState));
}

std::string FormatSeconds(double dSeconds)
{
    char szText[32];
    std::snprintf(szText, sizeof(szText), "%.3g", dSeconds);
    return szText;
}
} // namespace

CLuaSandbox::CLuaSandbox() = default;

CLuaSandbox::~CLuaSandbox()
{
    Close();
}

void* CLuaSandbox::Allocate(void* pUser, void* pBlock, std::size_t uOldSize, std::size_t uNewSize)
{
    CLuaSandbox* pSandbox = static_cast<CLuaSandbox*>(pUser);
    // Without a block the old size names the object's type, not bytes.
    const std::size_t uOld = pBlock != nullptr ? uOldSize : 0;
    if (uNewSize == 0)
    {
        std::free(pBlock);
        pSandbox->m_uMemoryUsed -= uOld;
        return nullptr;
    }
    const std::size_t uLimit = pSandbox->m_uMemoryLimit;
    const std::size_t uUsed = pSandbox->m_uMemoryUsed + pSandbox->m_uMemoryCharged;
    if (uNewSize > uOld && (uUsed >= uLimit || uNewSize - uOld > uLimit - uUsed))
    {
        // Reading the line allocates nothing, so it is safe inside the allocator. Lua collects and
        // retries before it raises, so the last refusal with a line is the one
        // reported; Lua's own work while it raises has no line and keeps the script's.
        const int nLine = pSandbox->m_bRunning ? CurrentScriptLine(pSandbox->m_pState) : -1;
        if (nLine > 0)
            pSandbox->m_nMemoryLine = nLine;
        return nullptr;
    }
    void* pNew = std::realloc(pBlock, uNewSize);
    if (pNew != nullptr)
        pSandbox->m_uMemoryUsed = pSandbox->m_uMemoryUsed - uOld + uNewSize;
    return pNew;
}

int CLuaSandbox::CurrentScriptLine(lua_State* pState)
{
    if (pState == nullptr)
        return -1;
    lua_Debug debug;
    for (int nLevel = 0; lua_getstack(pState, nLevel, &debug) != 0; ++nLevel)
    {
        if (lua_getinfo(pState, "l", &debug) != 0 && debug.currentline > 0)
            return debug.currentline;
    }
    return -1;
}

void* CLuaSandbox::OwnerOf(lua_State* pState)
{
    return SandboxOf(pState)->m_pOwner;
}

bool CLuaSandbox::Charge(std::size_t uBytes)
{
    const std::size_t uUsed = GetMemoryUsed();
    if (uUsed >= m_uMemoryLimit || uBytes > m_uMemoryLimit - uUsed)
        return false;
    m_uMemoryCharged += uBytes;
    return true;
}

void CLuaSandbox::ChargeMemory(lua_State* pState, std::size_t uBytes)
{
    CLuaSandbox* pSandbox = SandboxOf(pState);
    if (!pSandbox->Charge(uBytes))
        pSandbox->RaiseStop(pState, EStop::Memory, CurrentScriptLine(pState));
}

void CLuaSandbox::SetTimeLimit(double dSeconds)
{
    m_dTimeLimit = std::isfinite(dSeconds) && dSeconds > 0.0 ? dSeconds : 0.0;
    m_nTimeUsed = 0;
    m_bProcessorClock = false;
    m_nLimitSetMonotonic = ZelMonotonicNanoseconds();
    m_nLimitSetProcessor = ZelThreadCpuNanoseconds();
    m_nCallStart = m_nLimitSetMonotonic;
}

void CLuaSandbox::TimeOnThisThread()
{
    // On the processor clock every call is timed from its own start; before, the thread's share of
    // the processor is taken from here on, on this thread's clock.
    if (m_bProcessorClock)
        return;
    m_nLimitSetMonotonic = ZelMonotonicNanoseconds();
    m_nLimitSetProcessor = ZelThreadCpuNanoseconds();
}

std::int64_t CLuaSandbox::CallClockNow() const
{
    return m_bProcessorClock ? ZelThreadCpuNanoseconds() : ZelMonotonicNanoseconds();
}

void CLuaSandbox::TimeOnProcessorClock(bool bInCall)
{
    const std::int64_t nMonotonic = ZelMonotonicNanoseconds();
    const std::int64_t nProcessor = ZelThreadCpuNanoseconds();
    const double dShare = std::clamp(double(nProcessor - m_nLimitSetProcessor) /
                                         double(std::max<std::int64_t>(1, nMonotonic - m_nLimitSetMonotonic)),
                                     0.0, 1.0);
    const std::int64_t nWall = m_nTimeUsed + (bInCall ? nMonotonic - m_nCallStart : 0);
    m_nTimeUsed = std::int64_t(double(nWall) * dShare);
    m_nCallStart = nProcessor;
    m_bProcessorClock = true;
}

bool CLuaSandbox::PastTimeLimit()
{
    if (m_dTimeLimit <= 0.0)
        return false;
    const double dLimit = m_dTimeLimit * 1e9;
    if (!m_bProcessorClock && PastHalfTheLimit(ZelMonotonicNanoseconds() - m_nCallStart))
        TimeOnProcessorClock(true);
    return double(m_nTimeUsed + CallClockNow() - m_nCallStart) >= dLimit;
}

void CLuaSandbox::Spend(lua_State* pState, std::int64_t nCount, EStop eBudgetStop)
{
    if (m_eStop != EStop::None)
        RaiseStop(pState, m_eStop, m_nStopLine);
    m_nInstructionsLeft -= nCount;
    if (m_nInstructionsLeft < 0)
        RaiseStop(pState, eBudgetStop, CurrentScriptLine(pState));
    if (PastTimeLimit())
        RaiseStop(pState, EStop::TimeLimit, CurrentScriptLine(pState));
}

void CLuaSandbox::RaiseStop(lua_State* pState, EStop eStop, int nLine)
{
    if (m_eStop == EStop::None)
    {
        m_eStop = eStop;
        m_nStopLine = nLine;
        lua_sethook(pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT | LUA_MASKCALL, 1);
    }
    lua_pushstring(pState, StopMessage().c_str());
    lua_error(pState);
    std::abort(); // lua_error does not return
}

std::string CLuaSandbox::StopMessage() const
{
    std::string strMessage;
    switch (m_eStop)
    {
    case EStop::Budget:
        strMessage = "the script ran past its budget of " + std::to_string(m_uInstructionBudget) +
                     " instructions (an endless loop?)";
        break;
    case EStop::PatternBudget:
        strMessage = "a string pattern ran past the script's budget of " + std::to_string(m_uInstructionBudget) +
                     " steps (a pattern that backtracks too much?)";
        break;
    case EStop::TimeLimit:
        strMessage = "the script ran past its time limit of " + FormatSeconds(m_dTimeLimit) + " seconds";
        break;
    case EStop::Memory:
        strMessage = "the script needed more than " + std::to_string(m_uMemoryLimit >> 20) + " MB of memory";
        break;
    case EStop::None:
        break;
    }
    if (m_nStopLine > 0)
        strMessage = "line " + std::to_string(m_nStopLine) + ": " + strMessage;
    return strMessage;
}

void CLuaSandbox::CountHook(lua_State* pState, lua_Debug* pDebug)
{
    CLuaSandbox* pSandbox = SandboxOf(pState);
    if (pSandbox->m_eStop != EStop::None)
        pSandbox->RaiseStop(pState, pSandbox->m_eStop, pSandbox->m_nStopLine);
    // Only the count hook is set until a stop; after one, calls raise too (above).
    pSandbox->m_nInstructionsLeft -= knHookInterval;
    const bool bPastBudget = pSandbox->m_nInstructionsLeft < 0;
    if (!bPastBudget && !pSandbox->PastTimeLimit())
        return;
    lua_getinfo(pState, "l", pDebug);
    pSandbox->RaiseStop(pState, bPastBudget ? EStop::Budget : EStop::TimeLimit, pDebug->currentline);
}

namespace
{
constexpr int knTableRead = 1;
constexpr int knTableWrite = 2;
constexpr int knTableLength = 4;

// A table, or a value whose metatable gives the access asked for; raises the library's error else.
void CheckTableLike(lua_State* pState, int nArgument, int nAccess)
{
    if (lua_type(pState, nArgument) == LUA_TTABLE)
        return;
    int nPushed = 1;
    const auto HasField = [pState, &nPushed](const char* szField) {
        lua_pushstring(pState, szField);
        return lua_rawget(pState, -++nPushed) != LUA_TNIL;
    };
    if (lua_getmetatable(pState, nArgument) != 0 && ((nAccess & knTableRead) == 0 || HasField("__index")) &&
        ((nAccess & knTableWrite) == 0 || HasField("__newindex")) &&
        ((nAccess & knTableLength) == 0 || HasField("__len")))
        lua_pop(pState, nPushed);
    else
        luaL_checktype(pState, nArgument, LUA_TTABLE);
}
} // namespace

void CLuaSandbox::SpendShifts(lua_State* pState, std::int64_t& nShifts)
{
    if (++nShifts < knHookInterval)
        return;
    nShifts = 0;
    SandboxOf(pState)->Spend(pState, knHookInterval, EStop::Budget);
}

int CLuaSandbox::LuaTableMove(lua_State* pState)
{
    const lua_Integer nFirst = luaL_checkinteger(pState, 2);
    const lua_Integer nLast = luaL_checkinteger(pState, 3);
    const lua_Integer nTo = luaL_checkinteger(pState, 4);
    const int nTarget = lua_isnoneornil(pState, 5) ? 1 : 5;
    CheckTableLike(pState, 1, knTableRead);
    CheckTableLike(pState, nTarget, knTableWrite);
    if (nLast >= nFirst)
    {
        luaL_argcheck(pState, nFirst > 0 || nLast < LUA_MAXINTEGER + nFirst, 3, "too many elements to move");
        const lua_Integer nCount = nLast - nFirst + 1;
        luaL_argcheck(pState, nTo <= LUA_MAXINTEGER - nCount + 1, 4, "destination wrap around");
        std::int64_t nShifts = 0;
        // Overlapping ranges in the same table are copied from the end.
        const bool bForward = nTo > nLast || nTo <= nFirst || (nTarget != 1 && lua_compare(pState, 1, nTarget, LUA_OPEQ) == 0);
        for (lua_Integer k = 0; k < nCount; ++k)
        {
            const lua_Integer i = bForward ? k : nCount - 1 - k;
            SpendShifts(pState, nShifts);
            lua_geti(pState, 1, nFirst + i);
            lua_seti(pState, nTarget, nTo + i);
        }
    }
    lua_pushvalue(pState, nTarget);
    return 1;
}

int CLuaSandbox::LuaTableInsert(lua_State* pState)
{
    CheckTableLike(pState, 1, knTableRead | knTableWrite | knTableLength);
    const lua_Integer nEnd = luaL_intop(+, luaL_len(pState, 1), 1);
    lua_Integer nPosition = nEnd;
    switch (lua_gettop(pState))
    {
    case 2:
        break;
    case 3:
    {
        nPosition = luaL_checkinteger(pState, 2);
        luaL_argcheck(pState, lua_Unsigned(nPosition) - 1u < lua_Unsigned(nEnd), 2, "position out of bounds");
        std::int64_t nShifts = 0;
        for (lua_Integer i = nEnd; i > nPosition; --i)
        {
            SpendShifts(pState, nShifts);
            lua_geti(pState, 1, i - 1);
            lua_seti(pState, 1, i);
        }
        break;
    }
    default:
        return luaL_error(pState, "wrong number of arguments to 'insert'");
    }
    lua_seti(pState, 1, nPosition);
    return 0;
}

int CLuaSandbox::LuaTableRemove(lua_State* pState)
{
    CheckTableLike(pState, 1, knTableRead | knTableWrite | knTableLength);
    const lua_Integer nSize = luaL_len(pState, 1);
    lua_Integer nPosition = luaL_optinteger(pState, 2, nSize);
    if (nPosition != nSize)
        luaL_argcheck(pState, lua_Unsigned(nPosition) - 1u <= lua_Unsigned(nSize), 2, "position out of bounds");
    lua_geti(pState, 1, nPosition);
    std::int64_t nShifts = 0;
    for (; nPosition < nSize; ++nPosition)
    {
        SpendShifts(pState, nShifts);
        lua_geti(pState, 1, nPosition + 1);
        lua_seti(pState, 1, nPosition);
    }
    lua_pushnil(pState);
    lua_seti(pState, 1, nPosition);
    return 1;
}

int CLuaSandbox::LuaTableConcat(lua_State* pState)
{
    CheckTableLike(pState, 1, knTableRead | knTableLength);
    lua_Integer nLast = luaL_len(pState, 1);
    std::size_t uSeparator = 0;
    const char* pSeparator = luaL_optlstring(pState, 2, "", &uSeparator);
    lua_Integer i = luaL_optinteger(pState, 3, 1);
    nLast = luaL_optinteger(pState, 4, nLast);
    luaL_Buffer buffer;
    luaL_buffinit(pState, &buffer);
    std::int64_t nShifts = 0;
    // The last element is added apart, so the loop never steps past the largest integer.
    for (; i <= nLast; ++i)
    {
        SpendShifts(pState, nShifts);
        lua_geti(pState, 1, i);
        if (lua_isstring(pState, -1) == 0)
            luaL_error(pState, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(pState, -1),
                       static_cast<LUAI_UACINT>(i));
        luaL_addvalue(&buffer);
        if (i == nLast)
            break;
        luaL_addlstring(&buffer, pSeparator, uSeparator);
    }
    luaL_pushresult(&buffer);
    return 1;
}

int CLuaSandbox::LuaTableUnpack(lua_State* pState)
{
    lua_Integer i = luaL_optinteger(pState, 2, 1);
    const lua_Integer nLast = lua_isnoneornil(pState, 3) ? luaL_len(pState, 1) : luaL_checkinteger(pState, 3);
    if (i > nLast)
        return 0;
    // Elements minus one, in unsigned arithmetic so that no range overflows.
    lua_Unsigned uCount = lua_Unsigned(nLast) - lua_Unsigned(i);
    if (uCount >= lua_Unsigned(INT_MAX) || lua_checkstack(pState, int(++uCount)) == 0)
        return luaL_error(pState, "too many results to unpack");
    std::int64_t nShifts = 0;
    for (; i < nLast; ++i)
    {
        SpendShifts(pState, nShifts);
        lua_geti(pState, 1, i);
    }
    lua_geti(pState, 1, nLast);
    return int(uCount);
}

bool CLuaSandbox::SortLess(lua_State* pState, int nFirst, int nSecond)
{
    SpendShifts(pState, SandboxOf(pState)->m_nComparisons);
    if (lua_isnil(pState, 2))
        return lua_compare(pState, nFirst, nSecond, LUA_OPLT) != 0;
    lua_pushvalue(pState, 2);
    lua_pushvalue(pState, nFirst - 1);
    lua_pushvalue(pState, nSecond - 2);
    lua_call(pState, 2, 1);
    const bool bLess = lua_toboolean(pState, -1) != 0;
    lua_pop(pState, 1);
    return bLess;
}

namespace
{
// Swaps in elements i and j the two values on the stack top, a[i] taking the topmost.
void SetTwo(lua_State* pState, unsigned int i, unsigned int j)
{
    lua_seti(pState, 1, i);
    lua_seti(pState, 1, j);
}

// Ranges at least this long take a pivot away from the middle once a split came out lopsided.
constexpr unsigned int kuRandomPivotRange = 100;
} // namespace

bool CLuaSandbox::SortPair(lua_State* pState, unsigned int uFirst, unsigned int uSecond)
{
    lua_geti(pState, 1, uFirst);
    lua_geti(pState, 1, uSecond);
    if (SortLess(pState, -1, -2))
    {
        SetTwo(pState, uFirst, uSecond);
        return true;
    }
    lua_pop(pState, 2);
    return false;
}

unsigned int CLuaSandbox::SortPartition(lua_State* pState, unsigned int uLow, unsigned int uHigh)
{
    unsigned int i = uLow;
    unsigned int j = uHigh - 1;
    // a[lo .. i] <= P <= a[j .. up], a[up - 1] == P.
    for (;;)
    {
        while (lua_geti(pState, 1, ++i), SortLess(pState, -1, -2))
        {
            if (i == uHigh - 1)
                luaL_error(pState, "invalid order function for sorting");
            lua_pop(pState, 1);
        }
        while (lua_geti(pState, 1, --j), SortLess(pState, -3, -1))
        {
            if (j < i)
                luaL_error(pState, "invalid order function for sorting");
            lua_pop(pState, 1);
        }
        if (j < i)
        {
            lua_pop(pState, 1);
            SetTwo(pState, uHigh - 1, i);
            return i;
        }
        SetTwo(pState, i, j);
    }
}

void CLuaSandbox::SortRange(lua_State* pState, unsigned int uLow, unsigned int uHigh, unsigned int uRandom)
{
    while (uLow < uHigh)
    {
        SortPair(pState, uLow, uHigh);
        if (uHigh - uLow == 1)
            break;
        unsigned int uPivot = (uLow + uHigh) / 2;
        if (uHigh - uLow >= kuRandomPivotRange && uRandom != 0)
        {
            const unsigned int uQuarter = (uHigh - uLow) / 4;
            uPivot = uRandom % (uQuarter * 2) + (uLow + uQuarter);
        }
        // The median of the three ends in the pivot's place.
        if (!SortPair(pState, uLow, uPivot))
            SortPair(pState, uPivot, uHigh);
        if (uHigh - uLow == 2)
            break;
        lua_geti(pState, 1, uPivot);
        lua_pushvalue(pState, -1);
        lua_geti(pState, 1, uHigh - 1);
        SetTwo(pState, uPivot, uHigh - 1);
        uPivot = SortPartition(pState, uLow, uHigh);
        unsigned int uSmaller = 0;
        // The shorter side recursively, the longer one in this loop: the depth stays logarithmic.
        if (uPivot - uLow < uHigh - uPivot)
        {
            SortRange(pState, uLow, uPivot - 1, uRandom);
            uSmaller = uPivot - uLow;
            uLow = uPivot + 1;
        }
        else
        {
            SortRange(pState, uPivot + 1, uHigh, uRandom);
            uSmaller = uHigh - uPivot;
            uHigh = uPivot - 1;
        }
        // A lopsided split moves the pivot; the library takes the clock for it, this takes the range,
        // so a sort does the same on every run.
        if ((uHigh - uLow) / 128 > uSmaller)
            uRandom = (uLow * 2654435761u) ^ (uHigh * 40503u) ^ uSmaller;
    }
}

int CLuaSandbox::LuaTableSort(lua_State* pState)
{
    CheckTableLike(pState, 1, knTableRead | knTableWrite | knTableLength);
    const lua_Integer nCount = luaL_len(pState, 1);
    if (nCount > 1)
    {
        luaL_argcheck(pState, nCount < INT_MAX, 1, "array too big");
        if (!lua_isnoneornil(pState, 2))
            luaL_checktype(pState, 2, LUA_TFUNCTION);
        lua_settop(pState, 2);
        SortRange(pState, 1, static_cast<unsigned int>(nCount), 0);
    }
    return 0;
}

int CLuaSandbox::LuaFormat(lua_State* pState)
{
    SandboxOf(pState)->Spend(pState, lua_gettop(pState), EStop::Budget);
    // Called in this frame, so that its argument errors name format as the library's do.
    return lua_tocfunction(pState, lua_upvalueindex(1))(pState);
}

int CLuaSandbox::TextOnlyLoad(lua_State* pState)
{
    // load (chunk [, chunkname [, mode [, env]]]) with the mode forced to text.
    if (lua_gettop(pState) < 3)
        lua_settop(pState, 3);
    lua_pushliteral(pState, "t");
    lua_replace(pState, 3);
    lua_pushvalue(pState, lua_upvalueindex(1));
    lua_insert(pState, 1);
    lua_call(pState, lua_gettop(pState) - 1, LUA_MULTRET);
    return lua_gettop(pState);
}

int CLuaSandbox::CollectGarbage(lua_State* pState)
{
    // Stopping or tuning the collector would let a script outgrow the cap unseen; counting is harmless.
    const char* szOption = luaL_optstring(pState, 1, "collect");
    if (std::strcmp(szOption, "count") != 0)
        return luaL_error(pState, "collectgarbage answers only \"count\" in a script");
    const int nKilobytes = lua_gc(pState, LUA_GCCOUNT);
    const int nBytes = lua_gc(pState, LUA_GCCOUNTB);
    lua_pushnumber(pState, lua_Number(nKilobytes) + lua_Number(nBytes) / 1024.0);
    return 1;
}

bool CLuaSandbox::Open()
{
    Close();
    m_strError.clear();
    m_uMemoryUsed = 0;
    m_uMemoryCharged = 0;
    m_nInstructionsLeft = std::int64_t(m_uInstructionBudget);
    m_eStop = EStop::None;
    m_nStopLine = -1;
    m_bRunning = false;
    m_pState = lua_newstate(&CLuaSandbox::Allocate, this);
    if (m_pState == nullptr)
    {
        m_strError = "the script's state could not be created";
        return false;
    }
    SandboxOf(m_pState) = this;
    // No io, os, package, debug or coroutine library: a user program reaches nothing outside.
    const luaL_Reg aLibraries[] = {
        {LUA_GNAME, luaopen_base}, {LUA_MATHLIBNAME, luaopen_math}, {LUA_STRLIBNAME, luaopen_string},
        {LUA_TABLIBNAME, luaopen_table}};
    for (const luaL_Reg& library : aLibraries)
    {
        luaL_requiref(m_pState, library.name, library.func, 1);
        lua_pop(m_pState, 1);
    }
    for (const char* szName : {"dofile", "loadfile", "require"})
    {
        lua_pushnil(m_pState);
        lua_setglobal(m_pState, szName);
    }
    lua_getglobal(m_pState, "load");
    lua_pushcclosure(m_pState, &CLuaSandbox::TextOnlyLoad, 1);
    lua_setglobal(m_pState, "load");
    lua_pushcfunction(m_pState, &CLuaSandbox::CollectGarbage);
    lua_setglobal(m_pState, "collectgarbage");
    lua_getglobal(m_pState, LUA_STRLIBNAME);
    lua_pushnil(m_pState);
    lua_setfield(m_pState, -2, "dump");
    const luaL_Reg aPatternFunctions[] = {{"find", &CLuaSandbox::LuaFind},
                                          {"match", &CLuaSandbox::LuaMatch},
                                          {"gmatch", &CLuaSandbox::LuaGmatch},
                                          {"gsub", &CLuaSandbox::LuaGsub},
                                          {nullptr, nullptr}};
    luaL_setfuncs(m_pState, aPatternFunctions, 0);
    lua_getfield(m_pState, -1, "format");
    lua_pushcclosure(m_pState, &CLuaSandbox::LuaFormat, 1);
    lua_setfield(m_pState, -2, "format");
    lua_pop(m_pState, 1);
    // Their loops over empty slots or C metamethods run no instruction and may allocate nothing, so
    // they count each element or comparison.
    lua_getglobal(m_pState, LUA_TABLIBNAME);
    const luaL_Reg aShiftingFunctions[] = {{"move", &CLuaSandbox::LuaTableMove},
                                           {"insert", &CLuaSandbox::LuaTableInsert},
                                           {"remove", &CLuaSandbox::LuaTableRemove},
                                           {"concat", &CLuaSandbox::LuaTableConcat},
                                           {"unpack", &CLuaSandbox::LuaTableUnpack},
                                           {"sort", &CLuaSandbox::LuaTableSort},
                                           {nullptr, nullptr}};
    luaL_setfuncs(m_pState, aShiftingFunctions, 0);
    lua_pop(m_pState, 1);
    return true;
}

void CLuaSandbox::Close()
{
    if (m_pState != nullptr)
        lua_close(m_pState);
    m_pState = nullptr;
}

void CLuaSandbox::StartBudget()
{
    m_nInstructionsLeft = std::int64_t(m_uInstructionBudget);
    m_eStop = EStop::None;
    m_nStopLine = -1;
    m_nMemoryLine = -1;
    m_bRunning = true;
    if (m_dTimeLimit > 0.0)
    {
        if (PastHalfTheLimit(0))
            TimeOnProcessorClock(false);
        m_nCallStart = CallClockNow();
    }
    m_nComparisons = 0;
    // No call hook: a call from Lua is an instruction, and the library loops that call functions
    // without running one count for themselves. A call hook would add a good part of a short C
    // function's cost to each of its calls (a packer makes dozens a vertex).
    lua_sethook(m_pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, knHookInterval);
}

void CLuaSandbox::TakeError(int nStatus)
{
    if (m_eStop != EStop::None)
        m_strError = StopMessage();
    else if (nStatus == LUA_ERRMEM)
    {
        m_eStop = EStop::Memory;
        m_nStopLine = m_nMemoryLine;
        m_strError = StopMessage();
    }
    else
    {
        const char* szMessage = lua_tostring(m_pState, -1);
        m_strError = szMessage != nullptr ? szMessage : "the script raised an error that is not a text";
    }
    lua_pop(m_pState, 1);
}

bool CLuaSandbox::Run(std::string_view strSource, const char* szChunkName)
{
    // Compiling and running share one budget, and the time of both counts.
    if (!Load(strSource, szChunkName))
        return false;
    const int nBase = lua_gettop(m_pState) - 1;
    m_bRunning = true;
    return Finish(lua_pcall(m_pState, 0, 0, 0), nBase);
}

bool CLuaSandbox::Load(std::string_view strSource, const char* szChunkName)
{
    if (m_pState == nullptr)
    {
        m_strError = "no script state is open";
        return false;
    }
    const int nBase = lua_gettop(m_pState);
    StartBudget();
    const int nStatus = luaL_loadbufferx(m_pState, strSource.data(), strSource.size(), szChunkName, "t");
    if (nStatus == LUA_OK)
    {
        m_bRunning = false;
        return true;
    }
    return Finish(nStatus, nBase);
}

bool CLuaSandbox::Call(int nArguments, int nResults)
{
    if (m_pState == nullptr)
    {
        m_strError = "no script state is open";
        return false;
    }
    const int nBase = lua_gettop(m_pState) - nArguments - 1;
    // Calls too short for a hook to fire in them still add up to the limit.
    if (m_dTimeLimit > 0.0 && m_bProcessorClock && double(m_nTimeUsed) >= 1e9 * m_dTimeLimit)
    {
        lua_settop(m_pState, nBase);
        m_eStop = EStop::TimeLimit;
        m_nStopLine = -1;
        m_strError = StopMessage();
        m_eStop = EStop::None;
        return false;
    }
    StartBudget();
    return Finish(lua_pcall(m_pState, nArguments, nResults, 0), nBase);
}

bool CLuaSandbox::Finish(int nStatus, int nBase)
{
    m_bRunning = false;
    if (m_dTimeLimit > 0.0)
        m_nTimeUsed += CallClockNow() - m_nCallStart;
    // A stop that a pcall inside the script caught still ends the call.
    if (nStatus == LUA_OK && m_eStop != EStop::None)
    {
        lua_settop(m_pState, nBase);
        lua_pushnil(m_pState);
        nStatus = LUA_ERRRUN;
    }
    if (nStatus != LUA_OK)
    {
        TakeError(nStatus);
        // The next run starts with a normal hook interval again.
        m_eStop = EStop::None;
        return false;
    }
    return true;
}
