/*
 * Saves a spine's computed geometry to XML and restores it. The layout is a LODs element with a
 * LOD per record, and in it a Part per arm that holds the skin, the cap and one kind of frond.
 * WriteExtraXml and ReadExtraXml have to agree on these names and on the Level and Index
 * attributes, by which the reader places what it finds. The reader checks counts and positions
 * from the file before it uses them, and invalidates the node at the end.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/SBoneRecord.h"
#include "nodes/SCapGeometry.h"

#include <algorithm>
#include <memory>
#include <string>

namespace
{
bool SpineMeshHasIndices(const std::unique_ptr<SSkinMesh>& pMesh)
{
    return pMesh && pMesh->m_uiNumIndices > 0;
}

bool HasSpineChild(ZelMasterXMLInterface& xml, const char* szName)
{
    // Enters and leaves at once, so the cursor is back on the part when the mesh reader is called
    // from there.
    if (!xml.EnterChild(szName))
        return false;
    xml.ExitChild();
    return true;
}

// A mesh read into a fresh record; null when the element is damaged, which the reader reported.
std::unique_ptr<SSkinMesh> ReadSpineMesh(ZelMasterXMLInterface& xml, const std::string& strPrefix,
                                         const std::string& strAlternate, bool bFull)
{
    auto pMesh = std::make_unique<SSkinMesh>();
    if (!pMesh->ReadXml(xml, strPrefix, strAlternate, bFull))
        return nullptr;
    return pMesh;
}
} // namespace

void CSpineNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    // The base class goes first and its data is written in any case; the early return below leaves
    // out only what this class adds.
    CNode::WriteExtraXml(xml);
    ZelSysApp* pApp = ZelSysApp::Get();
    // A backup or an undo step takes no geometry the next compute rebuilds.
    if (!IsActiveInHierarchy(false) || (pApp != nullptr && (pApp->IsApplyingUndo() || pApp->IsAutoSaving())))
        return;

    const bool bLeafStyle = GetBoolSetting(R_GEOMETRY_TYPES_LEAF_STYLE_FRONDS);
    if (bLeafStyle)
        xml.SetChildInt("WindGroup", GetIntSetting(R_WIND_GROUP) + 1);
    // Left out when zero, which is also the reader's default, so a missing element restores the
    // same value.
    if (m_nFrondMaterialOverride != 0)
        xml.SetChildInt("MeshOffset", m_nFrondMaterialOverride);

    const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
    // Without a model nothing is embedded on writing, whereas the reader then asks for the full
    // form.
    const bool bEmbed = pModel != nullptr && pModel->GetTreeBoolOption();
    if (!xml.BeginChild("LODs"))
        return;
    xml.SetAttributeInt("Count", int(m_vecLodRecords.size()));
    // A spine that is not forked writes its main arm alone, even if side arms are still held in
    // the record.
    const int nArms = IsForked() ? int(ARM_COUNT) : 1;
    for (int i = 0; i < int(m_vecLodRecords.size()); ++i)
    {
        if (!xml.BeginChild("LOD"))
            continue;
        xml.SetAttributeInt("Level", i);
        const SSpineLodRecord& record = m_vecLodRecords[std::size_t(i)];
        for (int j = 0; j < nArms; ++j)
        {
            // The null test stands before BeginChild, so a missing arm does not open an element
            // that nobody would close.
            const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(j)].get();
            if (pArm == nullptr || !xml.BeginChild("Part"))
                continue;
            xml.SetAttributeInt("Index", j);
            if (pArm->m_pSkin)
                pArm->m_pSkin->WriteXml(bEmbed, xml, "Branch", m_nBranchMaterial, false);
            if (pArm->m_pCap)
                pArm->m_pCap->WriteXml(bEmbed, xml, m_nCapMaterial);
            // Mesh fronds take precedence and the blade is written only in their absence, so a
            // part carries one kind of frond at most.
            if (SpineMeshHasIndices(pArm->m_pMeshFronds))
                pArm->m_pMeshFronds->WriteXml(bEmbed, xml, bLeafStyle ? "LeafMesh" : "FrondMesh", m_nFrondMaterial,
                                              true);
            else if (SpineMeshHasIndices(pArm->m_pBladeFronds))
                pArm->m_pBladeFronds->WriteXml(bEmbed, xml, bLeafStyle ? "LeafFrond" : "Frond", m_nFrondMaterial,
                                               true);
            // Bones go out only with embedded geometry. ReadExtraXml does not read them back.
            if (bEmbed && xml.BeginChild("Bones"))
            {
                xml.SetAttributeInt("Count", int(pArm->m_vBones.size()));
                for (const SBoneRecord& bone : pArm->m_vBones)
                    bone.WriteXml(xml);
                xml.ExitChild();
            }
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CSpineNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    m_nFrondMaterialOverride = xml.GetChildInt("MeshOffset", 0);

    if (xml.EnterChild("LODs"))
    {
        const CTreeModel* pModel = m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
        const bool bFull = pModel == nullptr || pModel->GetTreeBoolOption();
        // The count comes from the file: it may not size more records than the element holds.
        const int nCount = std::clamp(xml.GetAttributeInt("Count", 0), 0, xml.CountChildren("LOD"));
        // Records below the new count survive the resize; their arms are replaced one at a time as
        // parts are read.
        m_vecLodRecords.resize(std::size_t(nCount));
        if (nCount > 0 && xml.EnterFirstChild())
        {
            do
            {
                // In a do-while loop, continue jumps to the condition, so NextSibling still moves
                // on and a skipped element cannot stall the loop.
                if (xml.GetName() != "LOD")
                    continue;
                const int nLevel = xml.GetAttributeInt("Level", 0);
                if (nLevel < 0)
                {
                    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] has a level %d; it was skipped.\n",
                                            qPrintable(GetName()), nLevel);
                    continue;
                }
                // The level is tested first because entering moves the cursor. An empty LOD fails
                // to enter and so owes no ExitChild.
                if (nLevel >= nCount || !xml.EnterFirstChild())
                    continue;
                SSpineLodRecord& record = m_vecLodRecords[std::size_t(nLevel)];
                do
                {
                    if (xml.GetName() != "Part")
                        continue;
                    const int nIndex = xml.GetAttributeInt("Index", 0);
                    if (nIndex < 0 || nIndex >= ARM_COUNT)
                    {
                        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                                "<warning>[%s] has a part %d, which no spine has; it was skipped.\n",
                                                qPrintable(GetName()), nIndex);
                        continue;
                    }
                    // The arm is complete before it replaces the one in its place.
                    auto pArm = std::make_unique<SSpineArmGeometry>();
                    if (HasSpineChild(xml, "BranchSkin"))
                        pArm->m_pSkin = ReadSpineMesh(xml, "Branch", "", bFull);
                    if (HasSpineChild(xml, "FrondSkin"))
                        pArm->m_pBladeFronds = ReadSpineMesh(xml, "Frond", "", bFull);
                    if (HasSpineChild(xml, "FrondMeshSkin"))
                        pArm->m_pMeshFronds = ReadSpineMesh(xml, "FrondMesh", "LeafMesh", bFull);
                    // Fills the same slot as FrondMeshSkin. If a part holds both, this later one
                    // wins, and a damaged one leaves the slot null. LeafFrondSkin and FrondSkin
                    // share the blade slot in the same way.
                    if (HasSpineChild(xml, "LeafMeshSkin"))
                        pArm->m_pMeshFronds = ReadSpineMesh(xml, "LeafMesh", "FrondMesh", bFull);
                    if (HasSpineChild(xml, "LeafFrondSkin"))
                        pArm->m_pBladeFronds = ReadSpineMesh(xml, "LeafFrond", "Frond", bFull);
                    if (HasSpineChild(xml, "CapSkin"))
                    {
                        auto pCap = std::make_unique<SCapGeometry>();
                        // A cap that fails to read is discarded while the rest of the arm is kept.
                        if (pCap->ReadXml(xml))
                            pArm->m_pCap = std::move(pCap);
                    }
                    // Replaces the whole arm, so of two parts with the same index the later one
                    // stands and nothing is merged.
                    record.m_apArms[std::size_t(nIndex)] = std::move(pArm);
                } while (xml.NextSibling());
                xml.ExitChild();
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
        // Every later pass starts from the main arm: a record the file left without one gets an
        // empty one.
        for (SSpineLodRecord& record : m_vecLodRecords)
        {
            if (!record.m_apArms[ARM_MAIN])
                record.m_apArms[ARM_MAIN] = std::make_unique<SSpineArmGeometry>();
        }
    }
    // Runs even when there is no LODs element, since the material override may have changed.
    Invalidate();
}
