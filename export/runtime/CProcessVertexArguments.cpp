/*
 * Turns one export vertex into the 25 arguments of a process_vertex call. Create has to run first:
 * it finds out which parameters the script body mentions and makes a registry table for each
 * argument that is not a plain value. Push then refills those tables for a vertex and leaves 25
 * values on the Lua stack in parameter order. The size list, the names in the script head and the
 * sequence in Push share one numbering, so moving an argument means changing all three.
 */
#include "export/runtime/CProcessVertexArguments.h"

#include "export/runtime/PackerScripts.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "geometry/SExportVertex.h"
#include "geometry/SExportVertexMotion.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

namespace
{
// Entries of each argument's table; 0 for plain values.
constexpr int kanTableSizes[CProcessVertexArguments::knArguments] = {3, 3, 3, 2, 2, 3, 3, 3, 3, 0, 0, 3, 3,
                                                                     0, 3, 3, 3, 0, 3, 0, 0, 0, 0, 0, 6};

SVector3 ToExportDirection(const SVector3& v, const SMatrix3x3& m)
{
    const SVector3 d = m.Transform(v);
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // The division drops whatever scale m holds: (0, 0, 2) under an identity matrix gives (0, 0,
    // 1). A zero vector is returned as it is, since dividing by its length would give NaN.
    return fLength != 0.0f ? SVector3(d.x / fLength, d.y / fLength, d.z / fLength) : d;
}

// The table stays on the stack when this returns, because it is itself the argument being pushed.
void FillTable(lua_State* L, int nReference, const float* pafValues, int nCount)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, nReference);
    for (int i = 0; i < nCount; ++i)
    {
        lua_pushnumber(L, lua_Number(pafValues[i]));
        // Lua arrays count from 1, so pafValues[0] lands in entry 1. The set must be raw: on the
        // first fill the entries are still nil, and an ordinary set would run a __newindex given
        // through SetTablesMetatable.
        lua_rawseti(L, -2, i + 1);
    }
}

void FillVector(lua_State* L, int nReference, const SVector3& v)
{
    const float af[3] = {v.x, v.y, v.z};
    FillTable(L, nReference, af, 3);
}

bool IsNameCharacter(char c)
{
    // The cast is needed because isalnum is undefined for negative values, which a plain char can
    // hold for bytes above 127.
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// The text holds the name as a whole word anywhere, in a comment or a string too.
bool HoldsWord(std::string_view strText, std::string_view strName)
{
    // The search goes on one character after a rejected hit. Looking for "normal" in "binormal,
    // normal", the hit at 2 fails because an "i" precedes it, and the one at 10 is accepted.
    for (std::size_t u = strText.find(strName); u != std::string_view::npos; u = strText.find(strName, u + 1))
    {
        const std::size_t uEnd = u + strName.size();
        if ((u == 0 || !IsNameCharacter(strText[u - 1])) && (uEnd == strText.size() || !IsNameCharacter(strText[uEnd])))
            return true;
    }
    return false;
}
} // namespace

void CProcessVertexArguments::Create(lua_State* L, std::string_view strBody)
{
    // The parameter names in order, from the head that declares them.
    std::string_view strNames = PackerScripts::kszProcessVertexHead;
    // A head of the form f(a, b) is cut down to "a, b" by these two steps.
    strNames = strNames.substr(strNames.find('(') + 1);
    strNames = strNames.substr(0, strNames.find(')'));
    for (int i = 0; i < knArguments; ++i)
    {
        const std::size_t uComma = strNames.find(',');
        std::string_view strName = strNames.substr(0, uComma);
        // A name of nothing but spaces makes the find return npos; the min limits that to the
        // name's length, as remove_prefix must not go past the end.
        strName.remove_prefix(std::min(strName.find_first_not_of(' '), strName.size()));
        m_abNamed[std::size_t(i)] = HoldsWord(strBody, strName);
        // After the last name no comma is left. npos + 1 would wrap to 0 and read that name again,
        // so the rest is set to empty instead.
        strNames = uComma == std::string_view::npos ? std::string_view() : strNames.substr(uComma + 1);
    }
    for (int i = 0; i < knArguments; ++i)
    {
        // LUA_NOREF marks a plain value, which SetTablesMetatable skips.
        m_anTables[std::size_t(i)] = LUA_NOREF;
        if (kanTableSizes[i] == 0)
            continue;
        lua_createtable(L, kanTableSizes[i], 0);
        // luaL_ref pops the table, so the stack is level again after each round, and the registry
        // entry keeps the table from being collected.
        m_anTables[std::size_t(i)] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void CProcessVertexArguments::SetTablesMetatable(lua_State* L) const
{
    for (const int nTable : m_anTables)
    {
        if (nTable == LUA_NOREF)
            continue;
        lua_rawgeti(L, LUA_REGISTRYINDEX, nTable);
        // lua_setmetatable pops the metatable it sets, so it gets a copy; the caller's own stays
        // on top for the next table.
        lua_pushvalue(L, -2);
        lua_setmetatable(L, -2);
        lua_pop(L, 1);
    }
}

void CProcessVertexArguments::Release()
{
    // Only the reference numbers are dropped; the tables themselves go when the state and its
    // registry are closed.
    m_anTables.fill(LUA_NOREF);
}

void CProcessVertexArguments::Push(lua_State* L, const SExportVertex& v, const SExportVertexMotion& motion,
                                   const SMatrix3x3& m, int nRenderGroup, const std::array<float, 6>& afExtents) const
{
    const std::array<int, knArguments>& r = m_anTables;
    // An argument the body never names keeps its table as it is.
    const auto Vector = [&](int i, const auto& fnValue)
    {
        if (m_abNamed[std::size_t(i)])
            FillVector(L, r[std::size_t(i)], fnValue());
        else
            lua_rawgeti(L, LUA_REGISTRYINDEX, r[std::size_t(i)]);
    };
    const auto Table = [&](int i, const float* pafValues, int nCount)
    {
        if (m_abNamed[std::size_t(i)])
            FillTable(L, r[std::size_t(i)], pafValues, nCount);
        else
            lua_rawgeti(L, LUA_REGISTRYINDEX, r[std::size_t(i)]);
    };
    // Read by position: 0 to 2 a vector, 3 to 5 a direction, 6 a number, then 7 to 13 in the same
    // pattern, and 14 a number.
    const float* w = motion.m_afWind;
    Vector(0, [&] { return m.Transform(v.m_vecAnchor); });
    Vector(1, [&] { return m.Transform(v.m_vecOffset); });
    Vector(2, [&] { return m.Transform(motion.m_vecLodOffset); });
    Table(3, v.m_vecTexCoord, 2);
    Table(4, v.m_vecLightmapTexCoord, 2);
    Vector(5, [&] { return ToExportDirection(v.m_vecNormal, m); });
    Vector(6, [&] { return ToExportDirection(v.m_vecBinormal, m); });
    Vector(7, [&] { return ToExportDirection(v.m_vecTangent, m); });
    Table(8, v.m_vecColor, 3);
    // The colour is split: its first three entries fill table 8, while the fourth is argument 9, a
    // plain number.
    lua_pushnumber(L, lua_Number(v.m_vecColor[3]));
    lua_pushnumber(L, lua_Number(v.m_fAmbientOcclusion));
    Vector(11, [&] { return m.Transform(SVector3(w[0], w[1], w[2])); });
    Vector(12, [&] { return ToExportDirection(SVector3(w[3], w[4], w[5]), m); });
    lua_pushnumber(L, lua_Number(w[6]));
    Vector(14, [&] { return m.Transform(motion.m_vecWindBranch1Origin); });
    Vector(15, [&] { return m.Transform(SVector3(w[7], w[8], w[9])); });
    Vector(16, [&] { return ToExportDirection(SVector3(w[10], w[11], w[12]), m); });
    lua_pushnumber(L, lua_Number(w[13]));
    Vector(18, [&] { return m.Transform(motion.m_vecWindBranch2Origin); });
    lua_pushnumber(L, lua_Number(w[14]));
    lua_pushinteger(L, lua_Integer(v.m_nBoneId));
    lua_pushboolean(L, v.m_bTwoSided ? 1 : 0);
    lua_pushinteger(L, lua_Integer(nRenderGroup));
    lua_pushinteger(L, lua_Integer(v.m_eGeometryType));
    // The extents are passed on unchanged; unlike the vectors above, they are not put through m
    // here.
    Table(24, afExtents.data(), 6);
}
