#pragma once

#include "export/alembic/EAbcPod.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class CAbcCompoundWriter;
class CAbcPropertyWriter;

// A geometry parameter: one array property, or when indexed a compound of values and indices.
class CAbcGeomParamWriter
{
public:
    // Scope: "con", "uni", "var", "vtx" or "fvr"; an empty interpretation is left out.
    CAbcGeomParamWriter(CAbcCompoundWriter& parent, const std::string& strName, EAbcPod ePod, int nExtent,
                        const std::string& strInterpretation, const std::string& strScope, bool bIndexed,
                        std::uint32_t uTimeSampling);

    // Values one per item; an indexed parameter lists them in order.
    void Set(const void* pValues, std::size_t uValues);
    void SetStrings(const std::vector<std::string>& aValues);
    // Values and the index of each item (an indexed parameter).
    void SetIndexed(const void* pValues, std::size_t uValues, const std::uint32_t* pIndices, std::size_t uIndices);
    void SetStringsIndexed(const std::vector<std::string>& aValues, const std::uint32_t* pIndices,
                           std::size_t uIndices);
    void SetFromPrevious();

private:
    void SetIndicesInOrder(std::size_t uValues);

    std::string m_strName;
    CAbcPropertyWriter* m_pValues = nullptr;
    CAbcPropertyWriter* m_pIndices = nullptr;
};
