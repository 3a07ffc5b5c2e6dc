#include "export/usd/CUsdaStage.h"

#include "export/CExportTextFile.h"
#include "export/usd/UsdPrimNames.h"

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
        if (!strType.empty())
            pFound->SetTypeName(strType);
        return pFound;
    }
    if (!UsdPrimNames::IsValidPrimPath(strPath))
        return nullptr;
    const std::size_t uSlash = strPath.rfind('/');
    const std::string strName = strPath.substr(uSlash + 1);
    CUsdaPrim* pPrim = nullptr;
    if (uSlash == 0)
    {
        auto pRoot = std::make_unique<CUsdaPrim>(strName, strPath);
        pPrim = pRoot.get();
        m_apRoots.push_back(std::move(pRoot));
    }
    else
    {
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
    SUsdaValue::AppendDouble(strOut, m_dMetersPerUnit > 0.0 ? m_dMetersPerUnit : 0.01);
    strOut += '\n';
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
    const auto keep = [](std::string&) {};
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
    strOut.reserve(std::size_t(1) << 21);
    WriteHeader(strOut);
    // Big layers go out in pieces instead of one string as large as the file.
    const auto flush = [&file](std::string& strText)
    {
        if (strText.size() >= (std::size_t(1) << 20))
        {
            file.Write(strText);
            strText.clear();
        }
    };
    for (const auto& pRoot : m_apRoots)
    {
        strOut += '\n';
        pRoot->Write(strOut, 0, flush);
    }
    file.Write(strOut);
    return file.Commit();
}
