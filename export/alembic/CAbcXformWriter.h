#pragma once

#include "export/alembic/CAbcSchemaWriter.h"

#include <cstdint>
#include <vector>

class CAbcPropertyWriter;

// A transform object. Every sample has the same list of operations: one translation, or one
// 4x4 matrix in row-vector order (translation in the last row).
class CAbcXformWriter : public CAbcSchemaWriter
{
public:
    static CAbcXformWriter& Create(CAbcObjectWriter& parent, const std::string& strName, std::uint32_t uTimeSampling);
    CAbcXformWriter(CAbcObjectWriter& object, std::uint32_t uTimeSampling);

    void SetTranslation(double dX, double dY, double dZ);
    void SetMatrix(const double adMatrix[16]);
    std::uint32_t GetSampleCount() const { return m_uSamples; }
    void Finish() override;

private:
    void SetSample(const std::vector<std::uint8_t>& aOps, const double* pValues, bool bIdentity);

    CAbcPropertyWriter* m_pInherits = nullptr;
    CAbcPropertyWriter* m_pOps = nullptr;
    CAbcPropertyWriter* m_pValues = nullptr;
    std::vector<std::uint8_t> m_aOps;
    std::vector<double> m_adFirst;
    std::vector<bool> m_abAnimated;
    bool m_bNotIdentity = false;
    std::uint32_t m_uSamples = 0;
};
