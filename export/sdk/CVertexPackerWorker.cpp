/*
 * Runs the packer's program for single vertices in an interpreter of its own. After Open has
 * succeeded, CallVertex aims the call target at the caller's row and batch record, so that what
 * the script sets lands there.
 */
#include "export/sdk/CVertexPackerWorker.h"

bool CVertexPackerWorker::Open(const std::string& strChunk, const std::string& strChunkName, std::string_view strBody,
                               const luaL_Reg* aFunctions, const CLuaSandbox& limits, double dTimeLimit,
                               const std::string& strProgramName, std::size_t uRowValues)
{
    // Only the address is kept, so the caller's string must outlive the worker's calls.
    m_target.m_pProgramName = &strProgramName;
    m_target.m_uRowValues = uRowValues;
    return m_program.Open(strChunk, strChunkName, strBody, aFunctions, limits, dTimeLimit, &m_target);
}

bool CVertexPackerWorker::CallVertex(const SExportVertex& vertex, const SExportVertexMotion& motion,
                                     const SMatrix3x3& matAxes, int nRenderGroup,
                                     const std::array<float, 6>& afExtents, SAttributeValue* pRow,
                                     SVertexBatchInfo* pBatch)
{
    m_target.m_pValues = pRow;
    m_target.m_pBatch = pBatch;
    const bool bCalled = m_program.CallVertex(vertex, motion, matAxes, nRenderGroup, afExtents);
    // The pointers are valid for one call only.
    m_target.m_pValues = nullptr;
    m_target.m_pBatch = nullptr;
    return bCalled;
}
