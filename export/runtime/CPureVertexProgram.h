#pragma once

#include "export/runtime/CProcessVertexArguments.h"
#include "framework/CLuaSandbox.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct SExportVertex;
struct SExportVertexMotion;
struct SMatrix3x3;
struct luaL_Reg;

// An interpreter of a vertex script's process_vertex that packs a share of the vertices beside
// others. Its process_vertex sees only the packer's functions and its own arguments: reaching any
// other global, writing one, replacing its environment or adding to an argument table marks it
// impure, since the calls could then see each other and only the export's one interpreter, in
// order, packs what the script means.
class CPureVertexProgram
{
public:
    // A state with the script loaded the same way as the export's interpreter, the budget and the
    // memory cap of limits and dTimeLimit seconds (none if zero), on the calling thread's clock.
    // aFunctions are the packer's functions without print, ending with a null entry; they find
    // pOwner through CLuaSandbox::OwnerOf. False when loading failed or reached anything but the
    // definition of process_vertex.
    bool Open(const std::string& strChunk, const std::string& strChunkName, std::string_view strBody,
              const luaL_Reg* aFunctions, const CLuaSandbox& limits, double dTimeLimit, void* pOwner);
    // Calls process_vertex for one vertex. False when it failed or was impure: the program is of no
    // further use.
    bool CallVertex(const SExportVertex& vertex, const SExportVertexMotion& motion, const SMatrix3x3& matAxes,
                    int nRenderGroup, const std::array<float, 6>& afExtents);
    std::int64_t GetTimeUsed() const { return m_lua.GetTimeUsed(); }
    // Bytes the state holds now, its own heap and what its functions charged.
    std::size_t GetMemoryUsed() const { return m_lua.GetMemoryUsed(); }

private:
    // Any global but the packer's functions, read or written.
    static int RaiseImpure(lua_State* pState);
    // The environment is still the one given, with the functions as they were.
    bool KeptEnvironment() const;

    CLuaSandbox m_lua;
    CProcessVertexArguments m_arguments;
    const luaL_Reg* m_aFunctions = nullptr;
    // process_vertex's upvalue that holds its environment; 0 when it reads no global.
    int m_nEnvironmentUpvalue = 0;
    bool m_bImpure = false;
};
