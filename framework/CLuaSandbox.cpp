#include "framework/CLuaSandbox.h"

#include "framework/ZelSysApp.h"

#include <lua.hpp>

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
    std::snprintf(szText, sizeof(szText), "%g", dSeconds);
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

std::string CLuaSandbox::WithScriptLine(lua_State* pState, std::string_view strText)
{
    const int nLine = CurrentScriptLine(pState);
    if (nLine <= 0)
        return std::string(strText);
    return "line " + std::to_string(nLine) + ": " + std::string(strText);
}

void CLuaSandbox::ChargeMemory(lua_State* pState, std::size_t uBytes)
{
    CLuaSandbox* pSandbox = SandboxOf(pState);
    const std::size_t uUsed = pSandbox->m_uMemoryUsed + pSandbox->m_uMemoryCharged;
    if (uUsed < pSandbox->m_uMemoryLimit && uBytes <= pSandbox->m_uMemoryLimit - uUsed)
    {
        pSandbox->m_uMemoryCharged += uBytes;
        return;
    }
    pSandbox->RaiseStop(pState, EStop::Memory, CurrentScriptLine(pState));
}

void CLuaSandbox::SetTimeLimit(double dSeconds)
{
    m_dTimeLimit = std::isfinite(dSeconds) && dSeconds > 0.0 ? dSeconds : 0.0;
    m_nDeadline = m_dTimeLimit > 0.0 ? ZelMonotonicNanoseconds() + std::int64_t(m_dTimeLimit * 1e9) : 0;
}

bool CLuaSandbox::PastTimeLimit() const
{
    return m_dTimeLimit > 0.0 && ZelMonotonicNanoseconds() >= m_nDeadline;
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
        lua_sethook(pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, 1);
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
    pSandbox->m_nInstructionsLeft -= knHookInterval;
    const bool bPastBudget = pSandbox->m_nInstructionsLeft < 0;
    if (!bPastBudget && !pSandbox->PastTimeLimit())
        return;
    lua_getinfo(pState, "l", pDebug);
    pSandbox->RaiseStop(pState, bPastBudget ? EStop::Budget : EStop::TimeLimit, pDebug->currentline);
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
    if (m_pState == nullptr)
    {
        m_strError = "no script state is open";
        return false;
    }
    const int nBase = lua_gettop(m_pState);
    StartBudget();
    int nStatus = luaL_loadbufferx(m_pState, strSource.data(), strSource.size(), szChunkName, "t");
    if (nStatus == LUA_OK)
        nStatus = lua_pcall(m_pState, 0, 0, 0);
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
    StartBudget();
    return Finish(lua_pcall(m_pState, nArguments, nResults, 0), nBase);
}

bool CLuaSandbox::Finish(int nStatus, int nBase)
{
    m_bRunning = false;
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
