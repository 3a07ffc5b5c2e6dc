#pragma once

#include <array>

struct SExportVertex;
struct SMatrix3x3;
struct lua_State;

// The arguments of process_vertex for one vertex. Their tables are made once per Lua state and
// refilled in place, so a vertex costs no allocation in the script's state.
class CProcessVertexArguments
{
public:
    static constexpr int knArguments = 25;

    // Makes the tables in the state's registry.
    void Create(lua_State* pState);
    // Forgets the tables, for a state that is being closed.
    void Release();
    // Pushes the 25 arguments: vectors in export axes, directions normalised.
    void Push(lua_State* pState, const SExportVertex& vertex, const SMatrix3x3& matAxes, int nRenderGroup,
              const std::array<float, 6>& afExtents) const;

private:
    // Registry references in argument order; no reference for plain values.
    std::array<int, knArguments> m_anTables = {};
};
