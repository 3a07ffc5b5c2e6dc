/*
 * Runs process_vertex in a Lua state of its own and gives up once a call could influence another.
 * Open runs the chunk in a closed table, checks that it defined exactly one Lua function, and then
 * gives that function an environment with just the packer's functions. The function and this
 * environment stay in the two lowest stack slots, where CallVertex and KeptEnvironment expect
 * them. The metamethods record a forbidden access in m_bImpure, which is tested apart from the
 * call's own result.
 */
#include "export/runtime/CPureVertexProgram.h"

#include <lua.hpp>

#include <cstring>

namespace
{
// Stack places of the program's state between calls.
constexpr int knProcessVertex = 1;
constexpr int knEnvironment = 2;
} // namespace

// The upvalue is a bare pointer to m_bImpure, so the program object must stay at its address while
// the state can still run the script.
int CPureVertexProgram::RaiseImpure(lua_State* L)
{
    *static_cast<bool*>(lua_touserdata(L, lua_upvalueindex(1))) = true;
    return luaL_error(L, "impure");
}

bool CPureVertexProgram::Open(const std::string& strChunk, const std::string& strChunkName, std::string_view strBody,
                              const luaL_Reg* aFunctions, const CLuaSandbox& limits, double dTimeLimit, void* pOwner)
{
    m_lua.SetInstructionBudget(limits.GetInstructionBudget());
    m_lua.SetMemoryLimit(limits.GetMemoryLimit());
    m_lua.SetTimeLimit(dTimeLimit);
    m_aFunctions = aFunctions;
    m_bImpure = false;
    m_nEnvironmentUpvalue = 0;
    if (!m_lua.Open())
        return false;
    m_lua.SetOwner(pOwner);
    lua_State* L = m_lua.GetState();
    const auto PushRaiseImpure = [this, L]
    {
        lua_pushlightuserdata(L, &m_bImpure);
        lua_pushcclosure(L, &CPureVertexProgram::RaiseImpure, 1);
    };
    // The chunk runs in a table of its own that answers no global: all it may do is define
    // process_vertex, which then captures nothing but that table as its environment.
    lua_newtable(L);
    // Only reads are trapped here. The chunk's own definition of process_vertex is a write to this
    // table and has to get through.
    lua_createtable(L, 0, 1);
    PushRaiseImpure();
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    if (!m_lua.Load(strChunk, strChunkName.c_str()))
        return false;
    lua_pushvalue(L, -2);
    // The first upvalue of a loaded main chunk is its _ENV. lua_setupvalue pops the value only
    // when it succeeds, hence the pop on failure.
    if (lua_setupvalue(L, -2, 1) == nullptr)
        lua_pop(L, 1);
    if (!m_lua.Call(0, 0) || m_bImpure)
        return false;
    lua_pushnil(L);
    if (lua_next(L, -2) == 0)
        return false;
    // The key's type is tested before lua_tostring, which would turn a number key into a string in
    // place and upset the traversal.
    const bool bOnlyFunction = lua_type(L, -2) == LUA_TSTRING && std::strcmp(lua_tostring(L, -2), "process_vertex") == 0 &&
                               lua_type(L, -1) == LUA_TFUNCTION && lua_iscfunction(L, -1) == 0;
    // lua_next consumes a key, so it gets a copy and the original keeps its slot. The table is
    // then at -4, and any second entry in it rejects the script.
    lua_pushvalue(L, -2);
    if (!bOnlyFunction || lua_next(L, -4) != 0)
        return false;
    // Stack: load environment, key, process_vertex. Its one upvalue may be its environment only.
    for (int n = 1;; ++n)
    {
        const char* szName = lua_getupvalue(L, -1, n);
        if (szName == nullptr)
            break;
        const bool bEnvironment = std::strcmp(szName, "_ENV") == 0 && lua_rawequal(L, -1, -4) != 0;
        lua_pop(L, 1);
        if (!bEnvironment || m_nEnvironmentUpvalue != 0)
            return false;
        m_nEnvironmentUpvalue = n;
    }
    // The function moves into slot 1, over the load environment, and lua_settop drops the leftover
    // key.
    lua_replace(L, knProcessVertex);
    lua_settop(L, knProcessVertex);
    // The calls' environment: the functions as plain fields, anything else impure.
    lua_newtable(L);
    // The functions go in before the metatable is set; afterwards each new field would run
    // __newindex and count as impure.
    luaL_setfuncs(L, aFunctions, 0);
    lua_createtable(L, 0, 2);
    PushRaiseImpure();
    lua_setfield(L, -2, "__index");
    PushRaiseImpure();
    lua_setfield(L, -2, "__newindex");
    lua_setmetatable(L, -2);
    if (m_nEnvironmentUpvalue != 0)
    {
        lua_pushvalue(L, knEnvironment);
        lua_setupvalue(L, knProcessVertex, m_nEnvironmentUpvalue);
    }
    // An entry a call adds to an argument table would be there in the next call.
    m_arguments.Create(L, strBody);
    lua_createtable(L, 0, 1);
    PushRaiseImpure();
    lua_setfield(L, -2, "__newindex");
    m_arguments.SetTablesMetatable(L);
    lua_settop(L, knEnvironment);
    return true;
}

// __newindex fires only for absent keys, so a script that overwrites one of the given functions,
// or assigns to _ENV, raises nothing. Both are found here by comparing after the call.
bool CPureVertexProgram::KeptEnvironment() const
{
    lua_State* L = m_lua.GetState();
    if (m_nEnvironmentUpvalue == 0)
        return true;
    lua_getupvalue(L, knProcessVertex, m_nEnvironmentUpvalue);
    bool bKept = lua_rawequal(L, -1, knEnvironment) != 0;
    lua_pop(L, 1);
    for (const luaL_Reg* pFunction = m_aFunctions; bKept && pFunction->name != nullptr; ++pFunction)
    {
        lua_pushstring(L, pFunction->name);
        // The raw read matters: a function set to nil would otherwise reach __index and raise an
        // error outside a protected call. Here it reads as nil and fails the comparison.
        lua_rawget(L, knEnvironment);
        bKept = lua_tocfunction(L, -1) == pFunction->func;
        lua_pop(L, 1);
    }
    return bKept;
}

bool CPureVertexProgram::CallVertex(const SExportVertex& vertex, const SExportVertexMotion& motion,
                                    const SMatrix3x3& matAxes, int nRenderGroup,
                                    const std::array<float, 6>& afExtents)
{
    lua_State* L = m_lua.GetState();
    // The call consumes the function it is given, so a copy goes on the stack and slot 1 keeps the
    // original.
    lua_pushvalue(L, knProcessVertex);
    m_arguments.Push(L, vertex, motion, matAxes, nRenderGroup, afExtents);
    const bool bCalled = m_lua.Call(CProcessVertexArguments::knArguments, 0);
    return bCalled && !m_bImpure && KeptEnvironment();
}
