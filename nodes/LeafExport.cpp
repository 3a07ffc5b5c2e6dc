/*
 * Decides whether a one-leaf node joins an export and then describes it as a single batch. The
 * first function tests selection and activity; the second copies the level, the lightmap record
 * and the leaf's pose. The batch keeps plain pointers to the node, its generator and its
 * parameter, so those must stay in place while it is used.
 */
#include "nodes/LeafExport.h"

#include "framework/SAxisAngle.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SExportOptions.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/SNodeParameter.h"

bool IsLeafInExportGrouping(const CNode& node, const SExportOptions& options)
{
    const CGenerator* pGenerator = node.GetGenerator();
    // A node without a generator can only qualify through its own selection.
    const bool bSelected = node.IsSelected() || (pGenerator != nullptr && pGenerator->IsSelected());
    if (options.m_bGroupingOnlySelected && !bSelected)
        return false;
    return node.IsActiveInHierarchy(false);
}

void FillSingleLeafBatch(CNode& node, const SExportOptions& options, int nLightmapRecord, const SVector3& vecCentre,
                         float fRadius, const SMatrix3x3& matFrame, SGeometryBatch& batch)
{
    CGenerator* pGenerator = node.GetGenerator();
    SNodeParameter& lightmap = node.GetParameters()[nLightmapRecord];
    batch.m_nLod = options.m_nCurrentLod;
    batch.m_pNode = &node;
    batch.m_pGenerator = pGenerator;
    batch.m_fLightmapScale = lightmap.GetFloat(node.GetEdits());
    batch.m_pLightmapParameter = &lightmap;
    batch.m_pLightmapCurve = pGenerator != nullptr ? pGenerator->GetPropertyCurve(nLightmapRecord) : nullptr;
    batch.m_vecPosition = vecCentre;
    SAxisAngle rotation;
    matFrame.GetAxisAngle(rotation);
    batch.m_vecRotationAxis = rotation.m_vecAxis;
    batch.m_fRotationAngle = rotation.m_fAngle;
    // The scale follows the bounding sphere: a radius of 2 gives 6.
    batch.m_fScale = 3.0f * fRadius;
}
