/*
 * Saves a branch's UV drops as a UvDrops element with one Drop child per entry, and loads them
 * back into the list held by SUvTileState. A branch without drops writes no element, and loading a
 * file that has the element replaces the drops already held.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "nodes/branch/SUvTileState.h"

#include <memory>
#include <string>

void CBranchNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    if (!m_pUvTileState || m_pUvTileState->m_aDrops.empty() || !xml.BeginChild("UvDrops"))
        return;
    for (const SUvTileState::SDrop& drop : m_pUvTileState->m_aDrops)
    {
        if (!xml.BeginChild("Drop"))
            continue;
        xml.SetAttributeInt("Material", drop.m_iMaterial);
        xml.SetAttributeInt("UvArea", drop.m_iUvArea);
        xml.SetAttributeInt("Index", drop.m_nIndex);
        // Kept so that a drop's weight survives the file instead of coming back as 1.
        xml.SetAttributeFloat("Weight", drop.m_fWeight);
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CBranchNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    if (xml.EnterChild("UvDrops"))
    {
        if (!m_pUvTileState)
            m_pUvTileState = std::make_unique<SUvTileState>();
        m_pUvTileState->m_aDrops.clear();
        if (xml.EnterFirstChild())
        {
            do
            {
                // The continue jumps to the NextSibling test, so a child with another name is
                // passed over and the walk goes on.
                if (xml.GetName() != std::string("Drop"))
                    continue;
                SUvTileState::SDrop drop;
                drop.m_iMaterial = xml.GetAttributeInt("Material", 0);
                drop.m_iUvArea = xml.GetAttributeInt("UvArea", 0);
                drop.m_nIndex = xml.GetAttributeInt("Index", -1);
                // Files written before weights were kept read as weight 1.
                drop.m_fWeight = xml.GetAttributeFloat("Weight", 1.0f);
                // A Drop without an Index reads as -1 and is left out, because the index later
                // addresses an entry of m_aChoices.
                if (drop.m_nIndex >= 0)
                    m_pUvTileState->m_aDrops.push_back(drop);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    CNode::ReadExtraXml(xml);
    Invalidate();
}

void CBranchNode::ClearClassEdits()
{
    // The state object itself stays, so the branch remains tiled and loses just its drops.
    if (m_pUvTileState)
        m_pUvTileState->m_aDrops.clear();
}
