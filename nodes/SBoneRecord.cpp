/*
 * Fills in depth, mass and descendant counts by recursing through the child pointers, and writes
 * single records as XML. The writer puts out the stored results, so the walks must run again after
 * links or masses change. The links must form a tree, as a cycle would never end.
 */
#include "nodes/SBoneRecord.h"

#include "framework/ZelMasterXMLInterface.h"

namespace
{

void WritePoint(ZelMasterXMLInterface& xml, const char* pName, const SVector3& vecPoint)
{
    xml.BeginChild(pName);
    xml.SetChildFloat("X", vecPoint.x);
    xml.SetChildFloat("Y", vecPoint.y);
    xml.SetChildFloat("Z", vecPoint.z);
    xml.ExitChild();
}

} // namespace

void SBoneRecord::SetDepth(int nDepth)
{
    m_nDepth = nDepth;
    for (SBoneRecord* pChild : m_apChildren)
        pChild->SetDepth(nDepth + 1);
}

float SBoneRecord::AccumulateMass()
{
    float fChildren = 0.0f;
    for (SBoneRecord* pChild : m_apChildren)
        fChildren += pChild->AccumulateMass();
    m_fMassWithChildren = m_fMass + fChildren;
    return m_fMassWithChildren;
}

int SBoneRecord::CountChildren()
{
    int nDescendants = 0;
    for (SBoneRecord* pChild : m_apChildren)
        nDescendants += pChild->CountChildren();
    m_nNumChildren = nDescendants;
    // A bone with two childless children stores 2 and returns 3, so its parent counts it as well.
    return m_nNumChildren + 1;
}

void SBoneRecord::WriteXml(ZelMasterXMLInterface& xml) const
{
    if (!xml.BeginChild("Bone"))
        return;
    // Children are not written here; the parent id carries the link.
    xml.SetAttributeInt("ID", int(m_uiID));
    xml.SetChildInt("ParentID", m_nParentID);
    xml.SetChildFloat("Radius", m_fRadius);
    xml.SetChildFloat("Mass", m_fMass);
    xml.SetChildFloat("MassWithChildren", m_fMassWithChildren);
    xml.SetChildInt("Depth", m_nDepth);
    xml.SetChildInt("NumChildren", m_nNumChildren);
    xml.SetChildBool("Breakable", m_bBreakable);
    WritePoint(xml, "Start", m_vecStart);
    WritePoint(xml, "End", m_vecEnd);
    xml.ExitChild();
}
