/*
 * Declares the curves writer and the sample it takes: the caller fills an SSample with pointers
 * and counts and passes it to SetSample once per time sample.
 */
#pragma once

#include "export/alembic/CAbcSchemaWriter.h"

#include <cstddef>
#include <cstdint>
#include <memory>

class CAbcGeomParamWriter;
class CAbcPropertyWriter;

// A curves object: all curves' points concatenated, with one width per point.
class CAbcCurvesWriter : public CAbcSchemaWriter
{
public:
    enum ECurveType : std::uint8_t
    {
        Cubic = 0,
        Linear = 1,
    };

    struct SSample
    {
        const float* m_pPositions = nullptr;
        std::size_t m_uPoints = 0;
        // One vertex count per curve, m_uCurves in all; together they divide up the m_uPoints
        // points.
        const std::int32_t* m_pCounts = nullptr;
        std::size_t m_uCurves = 0;
        // Null means that this sample brings no widths.
        const float* m_pWidths = nullptr;
        std::size_t m_uWidths = 0;
        std::uint8_t m_uType = Linear;
        bool m_bPeriodic = false;
        std::uint8_t m_uBasis = 0;
    };

    static CAbcCurvesWriter& Create(CAbcObjectWriter& parent, const std::string& strName, std::uint32_t uTimeSampling);
    CAbcCurvesWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling);
    ~CAbcCurvesWriter() override;

    void SetSample(const SSample& sample);

private:
    // These references are bound in declaration order, which also sets the order of the four
    // properties in the file.
    CAbcPropertyWriter& m_bounds;
    CAbcPropertyWriter& m_positions;
    CAbcPropertyWriter& m_counts;
    CAbcPropertyWriter& m_basisAndType;
    std::unique_ptr<CAbcGeomParamWriter> m_pWidths;
    std::uint32_t m_uSamples = 0;
};
