/*
 * Supplies neutral answers for node queries that have nothing to report at this level: false,
 * null, -1 or empty lists.
 */
#include "nodes/CNode.h"

#include "nodes/SCageVertex.h"

bool CNode::HasFailedAttachment() const
{
    return false;
}

const std::vector<SCageFace>* CNode::GetCageRecords() const
{
    return nullptr;
}

bool CNode::IsLodRecordMarked(int /*nLevel*/) const
{
    return false;
}

bool CNode::HasUvDrops() const
{
    return false;
}

// Returning false leaves both output arguments untouched, so the caller must not read them.
bool CNode::GetTileMaterial(int /*nTileU*/, int /*nTileV*/, std::int32_t& /*nMaterial*/,
                            std::int32_t& /*nUvArea*/) const
{
    return false;
}

int CNode::GetChildMaterialRecord() const
{
    return -1;
}

bool CNode::IsInsideOut() const
{
    return false;
}

// Empties the two lists so that no earlier ring or hole survives; the attach point, roll and
// parent value keep what the caller passed.
int CNode::AttachSubdivisionChild(SVector3& /*vecAttach*/, float& /*fRoll*/, float& /*fParentValue*/,
                                  const SMatrix3x3& /*matChildFrame*/, float /*fChildRadius*/, float /*fUpper*/,
                                  float /*fLower*/, std::vector<SCageVertex>& aRing, std::vector<std::int32_t>& aHole,
                                  bool /*bRectangular*/)
{
    aRing.clear();
    aHole.clear();
    return 4;
}

void CNode::ReleaseSubdivisionChild(const std::vector<std::int32_t>& /*aHole*/)
{
}
