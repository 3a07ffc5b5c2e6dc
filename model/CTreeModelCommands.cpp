/*
 * Carries out edits on the whole model: setting one property from text, reseeding, clearing hand
 * edits, resetting lightmap scalars and resizing. The tree is not computed here: the commands
 * change generators, nodes and forces and raise flags such as m_bNeedsCompute and m_bRebuildAll,
 * which ContinueCompute acts on later. Reseeding and ClearNodeEdits first count the node edits
 * that would be lost and ask for consent. Clearing and resizing record undo snapshots before the
 * change.
 */
#include "model/CTreeModel.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{

void SetSplineBase(CSplineProperty* pSpline, float fValue)
{
    // An equal value returns early, so ValueChanged is not raised when nothing changed.
    if (pSpline->GetBaseValue() == fValue)
        return;
    pSpline->SetValue(fValue);
    pSpline->ValueChanged();
}

} // namespace

void CTreeModel::AddUndoSnapshot(ZelBase* pObject, const QString& strLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pObject, strLabel, false);
}

// Only raises flags and asks for a redraw. The compute starts when ContinueCompute finds
// m_bNeedsCompute set and no other compute pending.
void CTreeModel::MarkRecomputeAndRedraw()
{
    m_bNeedsCompute = true;
    m_bRenderBuffersDirty = true;
    m_bRenderBuffersRefresh = true;
    RequestAppRedraw();
}

// The first generator with the given name wins if several share it. An unknown name or key, or
// text that does not parse as a number where one is needed, changes nothing, prints an error and
// returns false.
bool CTreeModel::SetGeneratorProperty(const QString& strGenerator, const QString& strKey, const QString& strValue)
{
    CGenerator* pGenerator = nullptr;
    for (CGenerator* p : m_aGenerators)
    {
        if (p != nullptr && p->GetName() == strGenerator)
        {
            pGenerator = p;
            break;
        }
    }
    ZelProperty* pProperty = pGenerator != nullptr ? pGenerator->FindProperty(strKey) : nullptr;
    bool bSet = false;
    if (pProperty != nullptr)
    {
        bool bOk = false;
        // A spline property takes the number as its base value, so it is told apart before the
        // switch on plain types.
        if (pProperty->IsSplineProperty())
        {
            const float fValue = strValue.toFloat(&bOk);
            if (bOk)
                SetSplineBase(static_cast<CSplineProperty*>(pProperty), fValue);
        }
        else
        {
            switch (pProperty->GetType())
            {
            case PT_BOOLEAN:
                // Only the exact text counts as true; "True" and "1" do not.
                pProperty->SetBool(strValue == QStringLiteral("true"));
                // Other text is no failure: "yes" stores false and the method still returns true.
                bOk = true;
                break;
            case PT_INTEGER:
            {
                const qint32 nValue = strValue.toInt(&bOk, 10);
                if (bOk)
                    pProperty->SetInt(nValue);
                break;
            }
            case PT_REAL:
            {
                const double dValue = strValue.toDouble(&bOk);
                if (bOk)
                    pProperty->SetReal(dValue);
                break;
            }
            case PT_STRING:
            case PT_FILENAME:
                pProperty->SetString(strValue);
                bOk = true;
                break;
            // Types without a case cannot be set from text: bOk stays false and the error is
            // printed.
            default:
                break;
            }
        }
        bSet = bOk;
    }
    if (!bSet)
    {
        std::printf("<arborvane error> Unable to set property '%s' on generator '%s'.\n", qPrintable(strKey),
                    qPrintable(strGenerator));
        // Standard output may be buffered when it goes to a pipe or file; the flush makes the
        // error appear at once.
        std::fflush(stdout);
    }
    return bSet;
}

void CTreeModel::RandomizeSeeds(bool bSelectedOnly, std::uint32_t* pCursor)
{
    SetEditedNode(nullptr);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->RequestWindowRefresh();

    std::vector<CGenerator*> apGenerators;
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr && (!bSelectedOnly || pGenerator->IsSelected()))
            apGenerators.push_back(pGenerator);
    }
    const std::uint32_t uAtRisk = CountNodeEditsAtRisk(apGenerators, true);
    // Declining leaves the seeds as they were. Without an application there is nobody to ask and
    // the change goes ahead.
    if (uAtRisk > 0 && pApp != nullptr && !pApp->ConfirmEditLoss(int(uAtRisk)))
        return;
    for (CGenerator* pGenerator : apGenerators)
        pGenerator->Randomize(pCursor, false);
    MarkRecomputeAndRedraw();
}

// Takes in every generator, selected or not. A negative seed is valid: -1 wraps to 4294967295 when
// it starts the sequence.
void CTreeModel::ReseedGenerators(std::int32_t nSeed)
{
    SetEditedNode(nullptr);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp != nullptr)
        pApp->RequestWindowRefresh();
    // New seeds regrow every node, so hand edits are lost as with any other reseed. Every
    // generator is listed already: descendants would be counted twice.
    std::vector<CGenerator*> apGenerators;
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            apGenerators.push_back(pGenerator);
    }
    const std::uint32_t uAtRisk = CountNodeEditsAtRisk(apGenerators, false);
    if (uAtRisk > 0 && pApp != nullptr && !pApp->ConfirmEditLoss(int(uAtRisk)))
        return;
    // A generator of its own, so that the same number gives the same seeds whatever ran before.
    std::mt19937 values{std::uint32_t(nSeed)};
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator != nullptr)
            pGenerator->Randomize(values, false);
    }
    MarkRecomputeAndRedraw();
}

void CTreeModel::ResetLightmapScalars()
{
    const QString strLabel = QStringLiteral("reset lightmap scalars");
    if (m_pStartNode != nullptr)
        m_pStartNode->ResetLightmapScalars();
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        AddUndoSnapshot(pGenerator, strLabel);
        pGenerator->ResetLightmapWeights();
    }
    // ContinueCompute answers this flag by invalidating the start node, requesting every generator
    // and setting m_bNeedsCompute itself, so that flag is not raised here.
    m_bRebuildAll = true;
    m_bGeometryChanged = true;
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->RequestPropertyBarRefresh(false, false);
        pApp->RefreshMaterialPreviews();
    }
}

void CTreeModel::ClearNodeEdits()
{
    const QString strLabel = QStringLiteral("clear node edits");
    std::vector<CGenerator*> apGenerators;
    GetSelectedGenerators(apGenerators);
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::uint32_t uAtRisk = CountNodeEditsAtRisk(apGenerators, false);
    if (uAtRisk > 0 && pApp != nullptr && !pApp->ConfirmEditLoss(int(uAtRisk)))
        return;
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            // The snapshots have to be taken before ClearNodeEdits below, or undo would record
            // nodes already cleared. Culled nodes and nodes without edits are left out.
            if (pNode != nullptr && pNode->HasEdits() && !pNode->IsCulled())
                AddUndoSnapshot(pNode, strLabel);
        }
        pGenerator->ClearNodeEdits();
    }
    if (!m_aProjectors.empty())
        m_bRebuildAll = true;
    MarkRecomputeAndRedraw();
}

// Works on the selected generators like ClearNodeEdits, but does not ask first. Its snapshots use
// the same HasEdits test, not one for freehand edits alone.
void CTreeModel::ClearFreehandEdits()
{
    const QString strLabel = QStringLiteral("clear freehand edits");
    std::vector<CGenerator*> apGenerators;
    GetSelectedGenerators(apGenerators);
    for (CGenerator* pGenerator : apGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (pNode != nullptr && pNode->HasEdits() && !pNode->IsCulled())
                AddUndoSnapshot(pNode, strLabel);
        }
        pGenerator->ClearFreehandEdits();
    }
    MarkRecomputeAndRedraw();
}

void CTreeModel::RescaleScene(float fFactor, const QString& strDescription)
{
    if (m_pStartNode == nullptr)
        return;
    AddUndoSnapshot(m_pStartNode, strDescription);
    if (CGenerator* pGenerator = m_pStartNode->GetGenerator())
        AddUndoSnapshot(pGenerator, strDescription);
    if (m_pFan != nullptr)
        AddUndoSnapshot(m_pFan, strDescription);
    // Forces and collision objects do not get the factor through this call; each is scaled on its
    // own below, after its own snapshot.
    m_pStartNode->SetCommonEdits(fFactor, strDescription);
    for (CForceObject* pForce : m_aForces)
    {
        if (pForce == nullptr)
            continue;
        AddUndoSnapshot(pForce, strDescription);
        pForce->Rescale(fFactor);
    }
    ScaleCollisionObjects(fFactor, strDescription);
    m_bRebuildAll = true;
}

// Multiplies the base values of a fixed list of spline properties on every generator and scales
// the collision objects. Unlike RescaleScene it leaves the start node's edits and the forces
// alone. The factor must not be zero, because inverse keys divide by it.
void CTreeModel::ScaleAbsoluteSizes(float fFactor, const QString& strDescription)
{
    if (m_pStartNode == nullptr)
        return;
    struct SScaledKey
    {
        const char16_t* m_pKey;
        bool m_bInverse;
    };
    // Each key once, in this order; a frequency shrinks where a size grows.
    static constexpr SScaledKey kaKeys[] = {
        {u"Spine:Length:Absolute", false},
        {u"Skin:Radius:Absolute", false},
        {u"Generation:Interval:Frequency", true},
        {u"Leaves:Size", false},
        {u"Mesh:Scale", false},
        {u"Mesh:Scale:Absolute", false},
        {u"Generation:Phyllotaxy:Nodes:Internode length", false},
        {u"Generation:Sink", false},
        {u"Placement:Radius", false},
        {u"Shape:Radius", false},
    };
    ScaleCollisionObjects(fFactor, strDescription);
    for (CGenerator* pGenerator : m_aGenerators)
    {
        if (pGenerator == nullptr)
            continue;
        AddUndoSnapshot(pGenerator, strDescription);
        for (const SScaledKey& key : kaKeys)
        {
            ZelProperty* pProperty = pGenerator->FindProperty(key.m_pKey);
            // A generator need not have every key, and the cast below is valid for spline
            // properties only.
            if (pProperty == nullptr || !pProperty->IsSplineProperty())
                continue;
            CSplineProperty* pSpline = static_cast<CSplineProperty*>(pProperty);
            // With a factor of 2 a length of 10 becomes 20 and a frequency of 4 becomes 2, so
            // length times frequency stays 40.
            const float fScale = key.m_bInverse ? 1.0f / fFactor : fFactor;
            SetSplineBase(pSpline, pSpline->GetBaseValue() * fScale);
        }
    }
    m_bRebuildAll = true;
}
