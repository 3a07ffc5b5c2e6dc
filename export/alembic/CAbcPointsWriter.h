/*
 * Declares the points writer, which takes a whole frame of points per call.
 */
#pragma once

#include "export/alembic/CAbcSchemaWriter.h"

#include <cstddef>
#include <cstdint>

class CAbcPropertyWriter;

// A points object: positions with one id each.
class CAbcPointsWriter : public CAbcSchemaWriter
{
public:
    static CAbcPointsWriter& Create(CAbcObjectWriter& parent, const std::string& strName, std::uint32_t uTimeSampling);
    CAbcPointsWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling);

    // pPositions holds three floats per point and pIds one id per point, so 5 points need 15
    // floats and 5 ids.
    void SetSample(const float* pPositions, const std::uint64_t* pIds, std::size_t uPoints);

private:
    CAbcPropertyWriter& m_bounds;
    CAbcPropertyWriter& m_positions;
    CAbcPropertyWriter& m_ids;
};
