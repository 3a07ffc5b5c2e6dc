/*
 * Keeps the prims of a layer reachable by path and writes the layer either to one string or to a
 * file. DefinePrim builds missing ancestors by calling itself and enters each prim it creates in
 * the path map. ToText and Save share the header and the prims' own writing and differ in the
 * sink: Save's sink splits large arrays into ranges made in parallel and empties the text buffer
 * as it grows. The prims must stay unchanged while Save runs, because that sink points at their
 * values.
 */
#include "export/usd/CUsdaStage.h"

#include "export/CExportTextFile.h"
#include "export/usd/CUsdaTextSink.h"
#include "export/usd/UsdPrimNames.h"
#include "framework/ParallelIndices.h"

#include <algorithm>
#include <string_view>

namespace
{
// Text is handed to the file in pieces of about this size instead of one string as large as it.
constexpr std::size_t kuPieceBytes = std::size_t(1) << 20;
// Elements of an array made as one range; an array of fewer than two ranges is made in place.
constexpr std::size_t kuRangeElements = 16384;

// The sink of a layer being saved: a large array's text is put off and made in ranges on all
// threads at the end of its property, then written after the text before it.
class CSavedLayerSink final : public CUsdaTextSink
{
public:
    explicit CSavedLayerSink(CExportTextFile& file) : m_file(file) {}

    void Flush(std::string& strOut) override
    {
        // The pieces hold text that comes before strOut, so they have to reach the file first, or
        // the layer would be out of order.
        if (!m_aPieces.empty())
            HandOnPieces();
        if (strOut.size() >= kuPieceBytes)
        {
            m_file.Write(strOut);
            strOut.clear();
        }
    }

    // Puts a large array off as one piece with the text so far and one piece per range. With 40000
    // elements the ranges are 0 to 16384, 16384 to 32768 and 32768 to 40000, so four pieces in
    // all. The joined result equals what SUsdaValue::Write would give. A second large value before
    // the next Flush just queues behind the first, with the text between them in a piece of its
    // own.
    void WriteValue(std::string& strOut, const SUsdaValue& value) override
    {
        const std::size_t uCount = value.GetElementCount();
        if (!value.m_bArray || uCount < 2 * kuRangeElements)
        {
            value.Write(strOut);
            return;
        }
        strOut += '[';
        m_aPieces.push_back({strOut, nullptr, 0, 0});
        strOut.clear();
        // The ranges need no separators added here: WriteElements puts a comma before each element
        // except element 0, so the range starting at 16384 begins with one.
        for (std::size_t u = 0; u < uCount; u += kuRangeElements)
            m_aPieces.push_back({std::string(), &value, u, std::min(u + kuRangeElements, uCount)});
        strOut += ']';
    }

    // What is put off, then what strOut holds after it.
    void Finish(std::string& strOut)
    {
        if (!m_aPieces.empty())
            HandOnPieces();
        m_file.Write(strOut);
        strOut.clear();
    }

private:
    struct SPiece
    {
        std::string m_strText;
        const SUsdaValue* m_pValue = nullptr;
        std::size_t m_uFirst = 0;
        std::size_t m_uEnd = 0;
    };

    void HandOnPieces()
    {
        // Each index fills the text of its own piece and only reads the shared value, so the
        // threads need no lock. Pieces without a value already hold their text.
        ForEachIndexInParallel(std::ptrdiff_t(m_aPieces.size()),
                               [this](std::ptrdiff_t i)
                               {
                                   SPiece& piece = m_aPieces[std::size_t(i)];
                                   if (piece.m_pValue != nullptr)
                                       piece.m_pValue->WriteElements(piece.m_strText, piece.m_uFirst, piece.m_uEnd);
                               });
        // The views point into the pieces' strings, so the pieces may be cleared only after the
        // file has taken the text.
        std::vector<std::string_view> aTexts;
        aTexts.reserve(m_aPieces.size());
        for (const SPiece& piece : m_aPieces)
            aTexts.emplace_back(piece.m_strText);
        m_file.WriteTogether(aTexts);
        m_aPieces.clear();
    }

    CExportTextFile& m_file;
    std::vector<SPiece> m_aPieces;
};
} // namespace

CUsdaStage::CUsdaStage() = default;

CUsdaStage::~CUsdaStage() = default;

void CUsdaStage::SetTimeRange(double dStart, double dEnd, double dCodesPerSecond)
{
    m_bTimeRange = true;
    m_dStartTime = dStart;
    m_dEndTime = dEnd;
    m_dTimeCodesPerSecond = dCodesPerSecond;
}

void CUsdaStage::SetCustomLayerString(const std::string& strKey, const std::string& strValue)
{
    for (auto& [strOldKey, strOldValue] : m_aCustomLayerData)
        if (strOldKey == strKey)
        {
            strOldValue = strValue;
            return;
        }
    m_aCustomLayerData.emplace_back(strKey, strValue);
}

CUsdaPrim* CUsdaStage::DefinePrim(const std::string& strPath, const std::string& strType)
{
    if (CUsdaPrim* pFound = GetPrim(strPath))
    {
        // An empty type leaves the existing one alone. The recursive call for a parent relies on
        // this, as it passes no type and would otherwise wipe the parent's.
        if (!strType.empty())
            pFound->SetTypeName(strType);
        return pFound;
    }
    if (!UsdPrimNames::IsValidPrimPath(strPath))
        return nullptr;
    const std::size_t uSlash = strPath.rfind('/');
    const std::string strName = strPath.substr(uSlash + 1);
    CUsdaPrim* pPrim = nullptr;
    // A slash at position 0 is the only one in the path, as in "/Tree", so the prim is a root.
    if (uSlash == 0)
    {
        auto pRoot = std::make_unique<CUsdaPrim>(strName, strPath);
        pPrim = pRoot.get();
        m_apRoots.push_back(std::move(pRoot));
    }
    else
    {
        // For "/A/B/C" on an empty stage this asks for "/A/B", which asks for "/A", and the prims
        // are then made from the root down. The result is used without a null check, which relies
        // on the parent of a valid prim path being valid too.
        CUsdaPrim* pParent = DefinePrim(strPath.substr(0, uSlash));
        pPrim = &pParent->AddChild(strName);
    }
    pPrim->SetTypeName(strType);
    m_mapPrims.emplace(strPath, pPrim);
    return pPrim;
}

CUsdaPrim* CUsdaStage::GetPrim(const std::string& strPath) const
{
    const auto it = m_mapPrims.find(strPath);
    return it != m_mapPrims.end() ? it->second : nullptr;
}

void CUsdaStage::WriteHeader(std::string& strOut) const
{
    strOut += "#usda 1.0\n(\n";
    if (!m_aCustomLayerData.empty())
    {
        strOut += "    customLayerData = {\n";
        for (const auto& [strKey, strValue] : m_aCustomLayerData)
        {
            strOut += "        string ";
            if (UsdPrimNames::IsValidIdentifier(strKey))
                strOut += strKey;
            else
                SUsdaValue::AppendQuoted(strOut, strKey);
            strOut += " = ";
            SUsdaValue::AppendQuoted(strOut, strValue);
            strOut += '\n';
        }
        strOut += "    }\n";
    }
    strOut += "    defaultPrim = ";
    SUsdaValue::AppendQuoted(strOut, m_strDefaultPrim);
    strOut += '\n';
    if (m_bTimeRange)
    {
        strOut += "    endTimeCode = ";
        SUsdaValue::AppendDouble(strOut, m_dEndTime);
        strOut += '\n';
    }
    strOut += "    metersPerUnit = ";
    // Zero, the value when none was set, and negative numbers fall back to 0.01, which means
    // centimetres.
    SUsdaValue::AppendDouble(strOut, m_dMetersPerUnit > 0.0 ? m_dMetersPerUnit : 0.01);
    strOut += '\n';
    // The time range is written in two parts because the metadata entries come out in alphabetical
    // order, with metersPerUnit between the end and the start.
    if (m_bTimeRange)
    {
        strOut += "    startTimeCode = ";
        SUsdaValue::AppendDouble(strOut, m_dStartTime);
        strOut += "\n    timeCodesPerSecond = ";
        SUsdaValue::AppendDouble(strOut, m_dTimeCodesPerSecond);
        strOut += '\n';
    }
    if (!m_strUpAxis.empty())
    {
        strOut += "    upAxis = ";
        SUsdaValue::AppendQuoted(strOut, m_strUpAxis);
        strOut += '\n';
    }
    strOut += ")\n";
}

std::string CUsdaStage::ToText() const
{
    std::string strOut;
    WriteHeader(strOut);
    // The base sink writes values in place and its Flush does nothing, so the whole text stays in
    // strOut.
    CUsdaTextSink keep;
    for (const auto& pRoot : m_apRoots)
    {
        strOut += '\n';
        pRoot->Write(strOut, 0, keep);
    }
    return strOut;
}

bool CUsdaStage::Save(const std::string& strPath) const
{
    CExportTextFile file;
    if (!file.Open(strPath))
        return false;
    std::string strOut;
    // The buffer is emptied only at flush points, after it has passed one piece in size, so it
    // gets room for that overshoot.
    strOut.reserve(2 * kuPieceBytes);
    WriteHeader(strOut);
    CSavedLayerSink sink(file);
    for (const auto& pRoot : m_apRoots)
    {
        strOut += '\n';
        pRoot->Write(strOut, 0, sink);
    }
    // This has to come before Commit: text below the piece size is still in strOut and would
    // otherwise be missing from the file.
    sink.Finish(strOut);
    return file.Commit();
}
