/*
 * Applies changed options to the model. Most setters store the value, raise a flag for the rework
 * it calls for and ask for a redraw, so the rework itself comes later. The collision setters act
 * at once and put leaves or proxies back where needed. OnLodSettingsChanged pulls the level
 * settings from the properties of the start node's generator into the fields that GenerateLods
 * reads.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/SNodeParameter.h"

#include <QString>

// One value for all models, while the refresh flags raised on a change belong to a single model.
std::int32_t CTreeModel::s_nGlobalDisplayMode = 0;

namespace
{

void RequestAssetRefresh(int nKind)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestAssetRefresh(nKind);
}

} // namespace

// ---- Leaf and proxy collision ----

void CTreeModel::SetLeafCullTolerance(float fTolerance)
{
    m_fLeafCullTolerance = fTolerance;
}

void CTreeModel::SetLeafSpreadFactor(float fFactor)
{
    m_fLeafSpreadFactor = fFactor;
}

void CTreeModel::SetLeafCollisionAutomatic(std::int32_t nMode)
{
    // Leaves culled or moved under the old mode would stay so under the new one.
    RestoreCulledLeaves(0);
    RestoreLeafPositions();
    m_nLeafCollisionAutomatic = nMode;
}

void CTreeModel::SetLeafCollisionEnabled(bool bEnabled)
{
    // An unchanged value returns here, so switching off twice does not restore twice.
    if (m_bLeafCollisionEnabled == bEnabled)
        return;
    m_bLeafCollisionEnabled = bEnabled;
    if (!bEnabled)
    {
        RestoreCulledLeaves(0);
        RestoreLeafPositions();
    }
}

void CTreeModel::SetLeafCollisionStyle(std::int32_t nStyle)
{
    // Restored while the old style is still set. There is no test for an unchanged style, so
    // setting the same one again also undoes the collision.
    RestoreCulledLeaves(0);
    RestoreLeafPositions();
    m_nLeafCollisionStyle = nStyle;
}

void CTreeModel::SetProxyCulling(bool bOn)
{
    m_bProxyCulling = bOn;
    // Both directions take effect at once, without waiting for a compute.
    if (bOn)
        CullProxies();
    else
        RestoreProxies();
}

void CTreeModel::SetProxyCollisionScale(float fScale, bool bCullNow)
{
    m_fProxyCollisionScale = fScale;
    // With bCullNow false the new scale is only stored, and proxies already culled stay as they
    // are.
    if (bCullNow)
        CullProxies();
}

// ---- Geometry type ----

void CTreeModel::SetBranchGeometryQuads(bool bQuads)
{
    m_bBranchGeometryQuads = bQuads;
    m_bRebuildAll = true;
    RequestAppRedraw();
    RequestAssetRefresh(1);
}

void CTreeModel::SetLeafGeometryQuads(bool bQuads)
{
    m_bLeafGeometryQuads = bQuads;
    m_bRebuildAll = true;
    RequestAppRedraw();
    RequestAssetRefresh(1);
}

void CTreeModel::SetSubdivisionGeometryQuads(bool bQuads)
{
    m_bSubdivisionGeometryQuads = bQuads;
    // Goes through the start node and a new compute, where the branch and leaf switches ask for a
    // full rebuild.
    if (m_pStartNode != nullptr)
        m_pStartNode->Invalidate();
    m_bNeedsCompute = true;
    RequestAppRedraw();
    RequestAssetRefresh(1);
}

void CTreeModel::SetComputeVertexColors(bool bCompute)
{
    m_bComputeVertexColors = bCompute;
    m_bRebuildAll = true;
    RequestAppRedraw();
}

bool CTreeModel::GetTreeBoolOption() const
{
    // The start node's own edit wins over the base value.
    const CStartNode* pStart = dynamic_cast<const CStartNode*>(m_pStartNode);
    // Without a start node of this type, or without its parameters, the option reads as false. The
    // cast also gives null for a null start node.
    if (pStart == nullptr || pStart->GetParameters() == nullptr)
        return false;
    return pStart->GetParameters()[CStartNode::R_FILE_EMBED_GEOMETRY].GetBool(pStart->GetEdits());
}

// ---- Dynamic levels of detail ----

void CTreeModel::OnLodSettingsChanged()
{
    if (m_pStartNode == nullptr)
        return;
    StopCollisionThread();
    // Kept for the comparison at the end, since the count may be changed twice in between.
    const std::int32_t nOldCount = m_nLodCount;
    m_bLodSettingsChanged = true;

    CGenerator* pTree = m_pStartNode->GetGenerator();
    if (pTree != nullptr)
    {
        // Gives null for a property that is missing or is not a spline. The type test is what
        // makes the static cast valid.
        auto spline = [pTree](const char16_t* pKey) -> CSplineProperty* {
            ZelProperty* pProperty = pTree->FindProperty(pKey);
            return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty)
                                                                          : nullptr;
        };
        // A spline property answers with its base value, and others with their plain number. A
        // missing one gives 0, whereas the integer reader below falls back to the default passed
        // in.
        auto value = [&spline, pTree](const char16_t* pKey) -> float {
            if (CSplineProperty* pSpline = spline(pKey))
                return pSpline->GetBaseValue();
            ZelProperty* pProperty = pTree->FindProperty(pKey);
            return pProperty != nullptr ? float(pProperty->GetReal()) : 0.0f;
        };
        auto integer = [pTree](const char16_t* pKey, std::int32_t nDefault) {
            ZelProperty* pProperty = pTree->FindProperty(pKey);
            return pProperty != nullptr ? std::int32_t(pProperty->GetInt()) : nDefault;
        };

        m_nLodCount = integer(u"Dynamic LOD:Number", m_nLodCount);
        // The order must match the curve indices in GenerateLods: 0 branches, 1 decorations, 2
        // leaves, 3 fronds, 4 the growth of leaves by score.
        static constexpr const char16_t* kapCurveKeys[5] = {
            u"Dynamic LOD:Branches", u"Dynamic LOD:Decorations", u"Dynamic LOD:Leaves", u"Dynamic LOD:Fronds",
            u"Dynamic LOD:Leaf Settings:Grow scale"};
        for (int i = 0; i < 5; ++i)
        {
            if (CSplineProperty* pSpline = spline(kapCurveKeys[i]))
            {
                // The curve must exist before it is dereferenced in the next line. A slot whose
                // property is missing keeps its old curve.
                pSpline->EnsureProfileCurve();
                m_aLodCurves[size_t(i)] = *pSpline->GetProfileCurve();
            }
        }
        // The same property also filled curve slot 4: the curve shapes the growth by score, and
        // this base value multiplies it.
        m_fLodGrowScale = value(u"Dynamic LOD:Leaf Settings:Grow scale");
        if (ZelProperty* pEnabled = pTree->FindProperty(u"Dynamic LOD:Enabled"))
            m_bLodEnabled = pEnabled->GetBool();
        m_nLodLeafSeed = integer(u"Dynamic LOD:Leaf Settings:Seed", m_nLodLeafSeed);
        m_fLodLeafJumble = value(u"Dynamic LOD:Leaf Settings:Jumble");
    }

    // Applied after both properties are read: a number of 4 with the switch off still ends as 1,
    // which counts as a change if the old count was 4.
    if (!m_bLodEnabled)
        m_nLodCount = 1;
    if (m_nLodCount != nOldCount)
    {
        // The window's context must be current before the buffers are invalidated, as OpenGL
        // buffers belong to a context.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->MakeWindowContextCurrent();
        InvalidateRenderBuffers();
    }
    m_bLodSettingsChanged = true;
    RequestAppRedraw();
}

// ---- Other switches ----

void CTreeModel::SetDrawFlags(std::uint32_t uFlags)
{
    m_uDrawFlags = uFlags;
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestRedraw();
        pApp->UpdateUndoMenu();
    }
}

void CTreeModel::SetGlobalDisplayMode(std::int32_t nMode)
{
    // Setting the same mode again must not cost a rebuild of the selection buffers.
    if (nMode == s_nGlobalDisplayMode)
        return;
    s_nGlobalDisplayMode = nMode;
    m_bSelectionBuffersDirty = true;
    m_bDisplayRefresh = true;
    RequestAppRedraw();
}

std::map<QString, QString> CTreeModel::GetTreeInformation() const
{
    // A missing start node, or one of another type, gives an empty map.
    if (const auto* pStart = dynamic_cast<const CStartNode*>(m_pStartNode))
        return pStart->GetTreeInformation();
    return {};
}
