#include "nodes/SNodeVertexEdits.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <bit>
#include <cstddef>
#include <string>

// The document holds the raw little-endian bytes of the arrays.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(SVector3) == 12 && sizeof(SMatrix3x3) == 36 && sizeof(std::array<float, 2>) == 8);

namespace
{

// The text of the first child element with exactly that name; false when there is none.
bool FindChildText(ZelMasterXMLInterface& xml, const char* pName, std::string& strText)
{
    if (!xml.EnterChild(pName))
        return false;
    strText = xml.GetText();
    xml.ExitChild();
    return true;
}

// Whether Base64 text of this length can hold nBytes.
bool TextHolds(const std::string& strText, std::uint64_t nBytes)
{
    return nBytes * 8 <= std::uint64_t(strText.size()) * 6;
}

// An array whose element count the document gives: the count must be backed by the Base64 text
// of its data before it sizes anything. False, with a description, when it is not.
template <typename T>
bool ReadCountedArray(ZelMasterXMLInterface& xml, const char* pCountName, const char* pDataName,
                      std::vector<T>& aValues, const char*& pProblem)
{
    const int nCount = xml.GetChildInt(pCountName, 0);
    aValues.clear();
    if (nCount == 0)
        return true;
    pProblem = pCountName;
    std::string strText;
    const std::uint64_t nBytes = std::uint64_t(nCount) * sizeof(T);
    if (nCount < 0 || !FindChildText(xml, pDataName, strText) || !TextHolds(strText, nBytes))
        return false;
    pProblem = pDataName;
    aValues.resize(size_t(nCount));
    return Base64Decode(strText.c_str(), aValues.data(), size_t(nBytes));
}

// One of the rig arrays, sized nCount once a present array has backed that count: a missing
// array leaves its field zero; a present one must hold nCount entries.
template <typename T>
bool ReadRigArray(ZelMasterXMLInterface& xml, const char* pDataName, int nCount, std::vector<T>& aValues)
{
    std::string strText;
    const bool bPresent = FindChildText(xml, pDataName, strText);
    const std::uint64_t nBytes = std::uint64_t(nCount) * sizeof(T);
    if (bPresent && !TextHolds(strText, nBytes))
        return false;
    aValues.assign(size_t(nCount), T());
    return !bPresent || Base64Decode(strText.c_str(), aValues.data(), size_t(nBytes));
}

} // namespace

void SNodeVertexEdits::WriteNodeEdits(ZelMasterXMLInterface& xml)
{
    if (!VertexMoves.empty())
    {
        xml.SetChildInt("NumEdits", int(VertexMoves.size()));
        xml.SetChildBinary("VertexMoves", VertexMoves.data(), VertexMoves.size() * sizeof(SVector3));
    }
    if (!VertexRotates.empty())
    {
        xml.SetChildInt("NumRotates", int(VertexRotates.size()));
        xml.SetChildBinary("VertexRotates", VertexRotates.data(), VertexRotates.size() * sizeof(SMatrix3x3));
    }
    if (!CustomVerts.empty())
    {
        xml.SetChildInt("NumCustom", int(CustomVerts.size()));
        xml.SetChildBinary("CustomVerts", CustomVerts.data(), CustomVerts.size() * sizeof(std::array<float, 2>));
    }
    if (!Deleted.empty())
    {
        xml.SetChildInt("NumDeleted", int(Deleted.size()));
        xml.SetChildBinary("Deleted", Deleted.data(), Deleted.size());
    }
    if (!RigRecs.empty())
    {
        const size_t n = RigRecs.size();
        std::vector<SGUID> aGeneratorGuids(n);
        std::vector<SGUID> aNodeGuids(n);
        std::vector<float> afStrengths(n);
        std::vector<std::int32_t> anActions(n);
        for (size_t i = 0; i < n; ++i)
        {
            aGeneratorGuids[i] = RigRecs[i].GeneratorGuid;
            aNodeGuids[i] = RigRecs[i].NodeGuid;
            afStrengths[i] = RigRecs[i].Strength;
            anActions[i] = RigRecs[i].Action;
        }
        xml.SetChildInt("NumRigRecs", int(n));
        xml.SetChildBinary("RigRecGeneratorGuids", aGeneratorGuids.data(), n * sizeof(SGUID));
        xml.SetChildBinary("RigRecNodeGuids", aNodeGuids.data(), n * sizeof(SGUID));
        xml.SetChildBinary("RigRecStrengths", afStrengths.data(), n * sizeof(float));
        xml.SetChildBinary("RigRecActions", anActions.data(), n * sizeof(std::int32_t));
    }
    if (!m_aSelection.empty())
    {
        const size_t n = m_aSelection.size();
        std::vector<std::uint8_t> auStates(n);
        std::vector<float> afStrengths(n);
        m_nSelectedCount = 0;
        for (size_t i = 0; i < n; ++i)
        {
            auStates[i] = m_aSelection[i].State != 0 ? 1 : 0;
            afStrengths[i] = m_aSelection[i].Strength;
            if (auStates[i] != 0)
                ++m_nSelectedCount;
        }
        xml.SetChildInt("NumSelected", int(n));
        xml.SetChildBinary("SelectedStates", auStates.data(), n);
        xml.SetChildBinary("SelectedStrengths", afStrengths.data(), n * sizeof(float));
    }
    xml.SetChildInt("m_uiLastCount", int(m_uiLastCount));
    xml.SetChildBool("m_bSoftSelection", m_bSoftSelection);
    xml.SetChildBool("m_bIgnoreBackfaces", m_bIgnoreBackfaces);
    xml.SetChildBool("m_bFlow", m_bFlow);
    xml.SetChildFloat("m_fFalloffDistance", m_fFalloffDistance);
    xml.SetChildInt("m_eFalloff", m_eFalloff);
}

bool SNodeVertexEdits::ReadNodeEdits(ZelMasterXMLInterface& xml)
{
    // Everything is read into locals and handed over only once the whole record is sound.
    std::vector<SVector3> aMoves;
    std::vector<SMatrix3x3> aRotates;
    std::vector<std::array<float, 2>> aCustom;
    std::vector<std::uint8_t> auDeleted;
    const char* pProblem = nullptr;
    bool bSound = ReadCountedArray(xml, "NumEdits", "VertexMoves", aMoves, pProblem) &&
                  ReadCountedArray(xml, "NumRotates", "VertexRotates", aRotates, pProblem) &&
                  ReadCountedArray(xml, "NumCustom", "CustomVerts", aCustom, pProblem) &&
                  ReadCountedArray(xml, "NumDeleted", "Deleted", auDeleted, pProblem);

    std::vector<SVertexRigRecord> aRigs;
    if (bSound)
    {
        const int nRigs = xml.GetChildInt("NumRigRecs", 0);
        pProblem = "NumRigRecs";
        bSound = nRigs >= 0;
        if (bSound && nRigs > 0)
        {
            std::vector<SGUID> aGeneratorGuids;
            std::vector<SGUID> aNodeGuids;
            std::vector<float> afStrengths;
            std::vector<std::int32_t> anActions;
            // The count sizes the records only when the arrays that are there back it.
            std::string strText;
            const char* const apNames[4] = {"RigRecGeneratorGuids", "RigRecNodeGuids", "RigRecStrengths",
                                            "RigRecActions"};
            const std::uint64_t anEntryBytes[4] = {sizeof(SGUID), sizeof(SGUID), sizeof(float), sizeof(std::int32_t)};
            bool bBacked = false;
            bool bShort = false;
            for (int k = 0; k < 4; ++k)
            {
                if (!FindChildText(xml, apNames[k], strText))
                    continue;
                bBacked = true;
                bShort = bShort || !TextHolds(strText, std::uint64_t(nRigs) * anEntryBytes[k]);
            }
            bBacked = bBacked && !bShort;
            bSound = bBacked && ReadRigArray(xml, "RigRecGeneratorGuids", nRigs, aGeneratorGuids) &&
                     ReadRigArray(xml, "RigRecNodeGuids", nRigs, aNodeGuids) &&
                     ReadRigArray(xml, "RigRecStrengths", nRigs, afStrengths) &&
                     ReadRigArray(xml, "RigRecActions", nRigs, anActions);
            if (bSound)
            {
                aRigs.resize(size_t(nRigs));
                for (size_t i = 0; i < aRigs.size(); ++i)
                    aRigs[i] = {aGeneratorGuids[i], aNodeGuids[i], afStrengths[i], anActions[i]};
            }
        }
    }
    if (!bSound)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<error>Vertex edits of skin %d, LOD %d are damaged at \"%s\" and were not read.\n",
                                int(m_nSkin), int(m_nLod), pProblem);
        return false;
    }

    VertexMoves = std::move(aMoves);
    VertexRotates = std::move(aRotates);
    CustomVerts = std::move(aCustom);
    Deleted = std::move(auDeleted);
    RigRecs = std::move(aRigs);

    m_uiLastCount = std::uint32_t(xml.GetChildInt("m_uiLastCount", int(m_uiLastCount)));
    m_bSoftSelection = xml.GetChildBool("m_bSoftSelection", m_bSoftSelection);
    m_bIgnoreBackfaces = xml.GetChildBool("m_bIgnoreBackfaces", m_bIgnoreBackfaces);
    m_bFlow = xml.GetChildBool("m_bFlow", m_bFlow);
    m_fFalloffDistance = xml.GetChildFloat("m_fFalloffDistance", m_fFalloffDistance);
    m_eFalloff = xml.GetChildInt("m_eFalloff", m_eFalloff);

    // Counts that disagree are repaired, not refused: rotations that do not pair with the moves
    // are dropped, a selection of another size is ignored and rigging of another size cleared.
    if (VertexRotates.size() != VertexMoves.size())
        VertexRotates.assign(VertexMoves.size(), SMatrix3x3());
    const size_t n = VertexMoves.size();
    m_aSelection.resize(n);
    m_aSelectionColors.resize(n, SVector3(0.0f, 0.0f, 0.0f));
    m_aPointColors.resize(n, SVector3(1.0f, 1.0f, 1.0f));
    m_bModified = true;

    if (xml.GetChildInt("NumSelected", 0) == int(n) && n > 0)
    {
        std::vector<std::uint8_t> auStates(n);
        std::vector<float> afStrengths(n);
        std::string strText;
        if (FindChildText(xml, "SelectedStates", strText) && TextHolds(strText, n) &&
            Base64Decode(strText.c_str(), auStates.data(), n))
        {
            for (size_t i = 0; i < n; ++i)
                m_aSelection[i].State = auStates[i] != 0 ? 1 : 0;
        }
        if (FindChildText(xml, "SelectedStrengths", strText) && TextHolds(strText, n * sizeof(float)) &&
            Base64Decode(strText.c_str(), afStrengths.data(), n * sizeof(float)))
        {
            for (size_t i = 0; i < n; ++i)
                m_aSelection[i].Strength = afStrengths[i];
        }
    }

    if (RigRecs.size() != m_aSelection.size())
    {
        RigRecs.resize(m_aSelection.size());
        for (SVertexRigRecord& rig : RigRecs)
        {
            rig.Strength = 0.0f;
            rig.Action = SVertexRigRecord::ACTION_AUTOMATIC;
        }
    }
    UpdateSelectionSummary();
    return true;
}
