#pragma once

#include "export/runtime/CPureVertexProgram.h"
#include "export/sdk/SPackerCallTarget.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

struct SExportVertex;
struct SExportVertexMotion;
struct SMatrix3x3;
struct luaL_Reg;

// An interpreter of the vertex packer's program that packs a share of a level beside others, into
// the rows and batch records it is handed (see CPureVertexProgram for what it refuses).
class CVertexPackerWorker
{
public:
    // A state with the program loaded the same way as the export's interpreter, the budget and the
    // memory cap of limits and dTimeLimit seconds (none if zero), on the calling thread's clock.
    // aFunctions are the packer's functions without print, ending with a null entry. False when
    // loading failed or reached anything but the definition of process_vertex.
    bool Open(const std::string& strChunk, const std::string& strChunkName, std::string_view strBody,
              const luaL_Reg* aFunctions, const CLuaSandbox& limits, double dTimeLimit,
              const std::string& strProgramName, std::size_t uRowValues);
    // Calls process_vertex for one vertex into pRow and pBatch. False when it failed or was impure:
    // the worker is of no further use.
    bool CallVertex(const SExportVertex& vertex, const SExportVertexMotion& motion, const SMatrix3x3& matAxes,
                    int nRenderGroup, const std::array<float, 6>& afExtents, SAttributeValue* pRow,
                    SVertexBatchInfo* pBatch);
    std::int64_t GetTimeUsed() const { return m_program.GetTimeUsed(); }

private:
    CPureVertexProgram m_program;
    SPackerCallTarget m_target;
};
