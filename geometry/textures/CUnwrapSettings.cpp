/*
 * Holds one shared record of unwrap settings together with a list of rows that carry a switch and
 * a scale. Sizes, modes and scales are clamped as they are set, so later reads find them in range.
 * A change of model or control mode rebuilds the rows through RefillControls, which resets their
 * switches and scales, so row edits belong after those calls.
 */
#include "geometry/textures/CUnwrapSettings.h"

#include "assets/CAssets.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"

#include <algorithm>
#include <cmath>

namespace
{
// Creation is left to Instance, so Existing can look without making a record.
std::unique_ptr<CUnwrapSettings>& Slot()
{
    static std::unique_ptr<CUnwrapSettings> s_pInstance;
    return s_pInstance;
}
} // namespace

CUnwrapSettings& CUnwrapSettings::Instance(bool bRecreate)
{
    std::unique_ptr<CUnwrapSettings>& pInstance = Slot();
    // Replacing the record destroys the old one: references and pointers taken earlier must not be
    // used afterwards.
    if (bRecreate || pInstance == nullptr)
        pInstance = std::make_unique<CUnwrapSettings>();
    return *pInstance;
}

CUnwrapSettings* CUnwrapSettings::Existing()
{
    return Slot().get();
}

void CUnwrapSettings::SetModel(CTreeModel* pModel, int nMaxSize)
{
    m_pModel = pModel;
    if (pModel != nullptr && !m_bModelSeen)
    {
        // Converts once only: a fresh atlas record goes from 512 to 2048, and a second model must
        // not make that 8192.
        m_bModelSeen = true;
        // The form's 512 is a tile size: as an atlas it is four tiles wide.
        SetSize(m_bAtlas ? m_nSize * 4 : m_nSize / 4);
    }
    // The floor of 128 keeps the limit from dropping below the lower bound, which std::clamp in
    // SetSize needs.
    m_nMaxSize = std::max(kMinSize, nMaxSize > 0 ? nMaxSize : kDefaultMaxSize);
    SetSize(m_nSize);
    RefillControls();
}

// The size is taken as an atlas size without conversion, but a first SetModel made later still
// multiplies it by four.
void CUnwrapSettings::SetDefaults(int nSize, bool bFavorTexture)
{
    m_nFavor = bFavorTexture ? 100 : 50;
    m_bAtlas = true;
    SetSize(nSize);
    m_nControlMode = CONTROL_MATERIAL;
    RefillControls();
}

void CUnwrapSettings::UpdateType(bool bAtlas)
{
    if (bAtlas == m_bAtlas)
        return;
    m_bAtlas = bAtlas;
    // The clamp can make a round trip inexact: an atlas of 256 becomes a tile of 128, not 64, and
    // returns as 512.
    SetSize(bAtlas ? m_nSize * 4 : m_nSize / 4);
}

void CUnwrapSettings::SetControlMode(int nMode)
{
    m_nControlMode = std::clamp(nMode, 0, 2);
    RefillControls();
}

void CUnwrapSettings::SetSize(int nSize)
{
    m_nSize = std::clamp(nSize, kMinSize, m_nMaxSize);
}

void CUnwrapSettings::SetFavorArea(int nFavor)
{
    m_nFavor = std::clamp(nFavor, 0, 100);
}

QString CUnwrapSettings::SizeLabel() const
{
    return m_bAtlas ? QStringLiteral("Size") : QStringLiteral("Tile Size");
}

void CUnwrapSettings::RefillControls()
{
    m_aRows.clear();
    m_mapGeneratorRows.clear();
    auto add = [this](const QString& strLabel) { m_aRows.push_back(SRow{strLabel}); };
    if (m_nControlMode == CONTROL_GEOMETRY_TYPE)
    {
        for (const char* pName : {"Branches", "SubD branches", "Caps", "Fronds", "Leaves", "Facing leaves", "Meshes"})
            add(QString::fromLatin1(pName));
    }
    else if (m_nControlMode == CONTROL_MATERIAL)
    {
        // A material's row number is its position in the asset list.
        if (m_pModel != nullptr && m_pModel->GetAssets() != nullptr)
            for (const CAssets::SMaterial& material : m_pModel->GetAssets()->GetMaterials())
                add(QString::fromStdString(material.Name));
    }
    else if (m_pModel != nullptr)
    {
        if (CGenerator* pStart = m_pModel->GetTreeGenerator())
        {
            std::vector<CGenerator*> apGenerators;
            m_pModel->GetDescendantGenerators(pStart, apGenerators);
            for (CGenerator* pGenerator : apGenerators)
            {
                // A generator reached twice keeps its first row.
                if (pGenerator == nullptr || m_mapGeneratorRows.count(pGenerator) != 0)
                    continue;
                // Taken before add appends, so it is the new row's index.
                m_mapGeneratorRows[pGenerator] = int(m_aRows.size());
                add(pGenerator->GetName());
            }
        }
    }
}

const CUnwrapSettings::SRow* CUnwrapSettings::Row(int nRow) const
{
    if (nRow < 0 || nRow >= int(m_aRows.size()))
        return nullptr;
    return &m_aRows[std::size_t(nRow)];
}

int CUnwrapSettings::GetControlFor(const CGenerator* pGenerator) const
{
    // A generator without a row must not take the first generator's settings.
    const auto it = m_mapGeneratorRows.find(pGenerator);
    // Row rejects -1, so such a generator reads as not unwrapped, with weight 1.
    return it != m_mapGeneratorRows.end() ? it->second : -1;
}

bool CUnwrapSettings::IsRowEnabled(int nRow) const
{
    const SRow* pRow = Row(nRow);
    return pRow != nullptr && pRow->m_bUnwrapped;
}

float CUnwrapSettings::GetRowWeight(int nRow) const
{
    const SRow* pRow = Row(nRow);
    return pRow != nullptr ? float(pRow->m_nScale) / 1000.0f : 1.0f;
}

void CUnwrapSettings::SetRowEnabled(int nRow, bool bUnwrapped)
{
    if (Row(nRow) != nullptr)
        m_aRows[std::size_t(nRow)].m_bUnwrapped = bUnwrapped;
}

void CUnwrapSettings::SetRowSlider(int nRow, float fValue)
{
    SetRowScale(nRow, int(std::lround(std::clamp(fValue, 0.0f, 1.0f) * 1000.0f)));
}

void CUnwrapSettings::SetRowScale(int nRow, int nScale)
{
    if (Row(nRow) != nullptr)
        m_aRows[std::size_t(nRow)].m_nScale = std::clamp(nScale, 0, 1000);
}
