#include "framework/CLuaSandbox.h"

#include <lua.hpp>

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
    const std::size_t uUsed = pSandbox->m_uMemoryUsed;
    if (uNewSize > uOld && (uUsed >= uLimit || uNewSize - uOld > uLimit - uUsed))
    {
        pSandbox->m_bMemoryExceeded = true;
        return nullptr;
    }
    void* pNew = std::realloc(pBlock, uNewSize);
    if (pNew != nullptr)
        pSandbox->m_uMemoryUsed = pSandbox->m_uMemoryUsed - uOld + uNewSize;
    return pNew;
}

void CLuaSandbox::CountHook(lua_State* pState, lua_Debug*)
{
    CLuaSandbox* pSandbox = SandboxOf(pState);
    pSandbox->m_nInstructionsLeft -= knHookInterval;
    if (pSandbox->m_nInstructionsLeft >= 0)
        return;
    // From now on every instruction fails, so a pcall inside the script cannot swallow the stop.
    if (!pSandbox->m_bBudgetExceeded)
        lua_sethook(pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, 1);
    pSandbox->m_bBudgetExceeded = true;
    luaL_error(pState, "the script ran past its budget of %I instructions", lua_Integer(pSandbox->m_uInstructionBudget));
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

bool CLuaSandbox::Open()
{
    Close();
    m_strError.clear();
    m_uMemoryUsed = 0;
    m_bMemoryExceeded = false;
    m_bBudgetExceeded = false;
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
    lua_getglobal(m_pState, LUA_STRLIBNAME);
    lua_pushnil(m_pState);
    lua_setfield(m_pState, -2, "dump");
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
    m_bBudgetExceeded = false;
    m_bMemoryExceeded = false;
    lua_sethook(m_pState, &CLuaSandbox::CountHook, LUA_MASKCOUNT, knHookInterval);
}

void CLuaSandbox::TakeError(int nStatus)
{
    if (m_bBudgetExceeded)
        m_strError = "the script ran past its budget of " + std::to_string(m_uInstructionBudget) +
                     " instructions (an endless loop?)";
    else if (m_bMemoryExceeded || nStatus == LUA_ERRMEM)
        m_strError = "the script needed more than " + std::to_string(m_uMemoryLimit >> 20) + " MB of memory";
    else
    {
        const char* szMessage = lua_tostring(m_pState, -1);
        m_strError = szMessage != nullptr ? szMessage : "the script raised an error that is not a text";
    }
    lua_pop(m_pState, 1);
    // The next run starts with a normal hook interval again.
    m_bBudgetExceeded = false;
    m_bMemoryExceeded = false;
}

bool CLuaSandbox::Run(std::string_view strSource, const char* szChunkName)
{
    if (m_pState == nullptr)
    {
        m_strError = "no script state is open";
        return false;
    }
    StartBudget();
    int nStatus = luaL_loadbufferx(m_pState, strSource.data(), strSource.size(), szChunkName, "t");
    if (nStatus == LUA_OK)
        nStatus = lua_pcall(m_pState, 0, 0, 0);
    if (nStatus != LUA_OK)
    {
        TakeError(nStatus);
        return false;
    }
    return true;
}

bool CLuaSandbox::Call(int nArguments, int nResults)
{
    if (m_pState == nullptr)
    {
        m_strError = "no script state is open";
        return false;
    }
    StartBudget();
    const int nStatus = lua_pcall(m_pState, nArguments, nResults, 0);
    if (nStatus != LUA_OK)
    {
        TakeError(nStatus);
        return false;
    }
    return true;
}
