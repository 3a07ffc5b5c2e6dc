#include "export/runtime/CProcessVertexArguments.h"

#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "geometry/SExportVertex.h"

#include <lua.hpp>

#include <cmath>

namespace
{
// Entries of each argument's table; 0 for plain values.
constexpr int kanTableSizes[CProcessVertexArguments::knArguments] = {3, 3, 3, 2, 2, 3, 3, 3, 3, 0, 0, 3, 3,
                                                                     0, 3, 3, 3, 0, 3, 0, 0, 0, 0, 0, 6};

SVector3 ToExportDirection(const SVector3& v, const SMatrix3x3& m)
{
    const SVector3 d = m.Transform(v);
    const float fLength = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return fLength != 0.0f ? SVector3(d.x / fLength, d.y / fLength, d.z / fLength) : d;
}

void FillTable(lua_State* L, int nReference, const float* pafValues, int nCount)
{
    lua_rawgeti(L, LUA_REGISTRYINDEX, nReference);
    for (int i = 0; i < nCount; ++i)
    {
        lua_pushnumber(L, lua_Number(pafValues[i]));
        lua_rawseti(L, -2, i + 1);
    }
}

void FillVector(lua_State* L, int nReference, const SVector3& v)
{
    const float af[3] = {v.x, v.y, v.z};
    FillTable(L, nReference, af, 3);
}
} // namespace

void CProcessVertexArguments::Create(lua_State* L)
{
    for (int i = 0; i < knArguments; ++i)
    {
        m_anTables[std::size_t(i)] = LUA_NOREF;
        if (kanTableSizes[i] == 0)
            continue;
        lua_createtable(L, kanTableSizes[i], 0);
        m_anTables[std::size_t(i)] = luaL_ref(L, LUA_REGISTRYINDEX);
    }
}

void CProcessVertexArguments::Release()
{
    m_anTables.fill(LUA_NOREF);
}

void CProcessVertexArguments::Push(lua_State* L, const SExportVertex& v, const SMatrix3x3& m, int nRenderGroup,
                                   const std::array<float, 6>& afExtents) const
{
    const std::array<int, knArguments>& r = m_anTables;
    FillVector(L, r[0], m.Transform(v.m_vecAnchor));
    FillVector(L, r[1], m.Transform(v.m_vecOffset));
    FillVector(L, r[2], m.Transform(v.m_vecLodOffset));
    FillTable(L, r[3], v.m_vecTexCoord, 2);
    FillTable(L, r[4], v.m_vecLightmapTexCoord, 2);
    FillVector(L, r[5], ToExportDirection(v.m_vecNormal, m));
    FillVector(L, r[6], ToExportDirection(v.m_vecBinormal, m));
    FillVector(L, r[7], ToExportDirection(v.m_vecTangent, m));
    FillTable(L, r[8], v.m_vecColor, 3);
    lua_pushnumber(L, lua_Number(v.m_vecColor[3]));
    lua_pushnumber(L, lua_Number(v.m_fAmbientOcclusion));
    const float* w = v.m_afWind;
    FillVector(L, r[11], m.Transform(SVector3(w[0], w[1], w[2])));
    FillVector(L, r[12], ToExportDirection(SVector3(w[3], w[4], w[5]), m));
    lua_pushnumber(L, lua_Number(w[6]));
    FillVector(L, r[14], m.Transform(v.m_vecWindBranch1Origin));
    FillVector(L, r[15], m.Transform(SVector3(w[7], w[8], w[9])));
    FillVector(L, r[16], ToExportDirection(SVector3(w[10], w[11], w[12]), m));
    lua_pushnumber(L, lua_Number(w[13]));
    FillVector(L, r[18], m.Transform(v.m_vecWindBranch2Origin));
    lua_pushnumber(L, lua_Number(w[14]));
    lua_pushinteger(L, lua_Integer(v.m_nBoneId));
    lua_pushboolean(L, v.m_bTwoSided ? 1 : 0);
    lua_pushinteger(L, lua_Integer(nRenderGroup));
    lua_pushinteger(L, lua_Integer(v.m_eGeometryType));
    FillTable(L, r[24], afExtents.data(), 6);
}
