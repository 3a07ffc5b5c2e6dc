#pragma once

#include <array>
#include <string_view>

struct SExportVertex;
struct SExportVertexMotion;
struct SMatrix3x3;
struct lua_State;

// The arguments of process_vertex for one vertex. Their tables are made once per Lua state and
// refilled in place, so a vertex costs no allocation in the script's state.
class CProcessVertexArguments
{
public:
    static constexpr int knArguments = 25;

    // Makes the tables in the state's registry. strBody is the script's text inside process_vertex:
    // a table whose parameter name it never holds as a word cannot be read by it (a script has no
    // debug library, and a chunk it loads sees none of its locals), so it is no longer refilled.
    void Create(lua_State* pState, std::string_view strBody);
    // Gives every table the metatable on the stack top, which stays there.
    void SetTablesMetatable(lua_State* pState) const;
    // Forgets the tables, for a state that is being closed.
    void Release();
    // Pushes the 25 arguments: vectors in export axes, directions normalised.
    void Push(lua_State* pState, const SExportVertex& vertex, const SExportVertexMotion& motion,
              const SMatrix3x3& matAxes, int nRenderGroup, const std::array<float, 6>& afExtents) const;

private:
    // Registry references in argument order; no reference for plain values.
    std::array<int, knArguments> m_anTables = {};
    // The body names the argument.
    std::array<bool, knArguments> m_abNamed = {};
};
