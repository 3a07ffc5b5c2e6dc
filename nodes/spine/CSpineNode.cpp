/*
 * Reads a spine node's settings and curves, reacts to changed properties and pressed buttons,
 * measures its bounds and copies geometry settings between containers. Values combine a stored
 * parameter with the node's edits, and curves come from the generator or, failing that, from
 * presets built once for the class. A flagged property change discards control points and refits
 * the drawn curve, while ApplyDrawnLength carries a drawn length back to the generator. The refit
 * and the button actions are skipped while a document is written or an undo step is applied.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/SBox.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/GlobalWindSelection.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SCapGeometry.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

namespace
{
const SNodeTypeRegistration s_spineNodeRegistration("CSpineNode", []() -> CNode* { return new CSpineNode; });

// Lets callers ask for the model without testing the generator first; a null generator gives a
// null model.
CTreeModel* SpineModelOf(const CGenerator* pGenerator)
{
    return pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
}

// While a document is written or an undo step is applied, property reactions of nodes only echo
// what the document already holds.
bool IsSpineDocumentBusy()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application object nothing counts as busy, so nodes still react to their
    // properties.
    return pApp != nullptr && (pApp->IsDocumentSerializing() || pApp->IsApplyingUndo());
}

// The class's preset curves, for nodes read outside a generator.
const ZelBezierSpline* SpinePresetCurve(int nRecord)
{
    // The language runs this initialiser once, on first use, and the curves are shared by all
    // spine nodes from then on. The vector is not changed later, so the returned pointers stay
    // good.
    static const std::vector<ZelBezierSpline> s_aCurves = [] {
        std::vector<SPropertyTemplate> aRecords(std::size_t(CSpineNode::RECORD_COUNT));
        CSpineNode::FillRecords(aRecords);
        std::vector<ZelBezierSpline> aCurves(aRecords.size());
        // Records without a profile curve get preset 1, so each record number has a curve to
        // evaluate.
        for (std::size_t i = 0; i < aRecords.size(); ++i)
            aCurves[i].SetPreset(aRecords[i].HasA(SPropertyTemplate::kA0ProfileCurve)
                                     ? aRecords[i].m_nProfileCurvePreset
                                     : 1);
        return aCurves;
    }();
    // The number is not checked: it must lie from 0 to RECORD_COUNT - 1.
    return &s_aCurves[std::size_t(nRecord)];
}
} // namespace

CSpineNode::CSpineNode()
{
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    // Points into this object, so it holds only while the node stays at its address.
    m_pParameters = m_aParameters.data();
    for (int i = 0; i < int(ClassSeedNames().size()); ++i)
    {
        // Not every seed name needs a counter; a null one is passed over.
        if (std::uint32_t* pCursor = GetSeedCounter(i))
            SeedRandomIndex(*pCursor, 0);
    }
}

CSpineNode::~CSpineNode()
{
    m_vecLodRecords.clear();
    ForgetHandDrawnFit();
}

// ---- Settings ----

float CSpineNode::GetFloatSetting(int nRecord) const
{
    // The edits go along with each read, so a change made on this node can take part in the value.
    // Neither this getter nor its siblings check nRecord.
    return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits);
}

std::int32_t CSpineNode::GetIntSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits);
}

bool CSpineNode::GetBoolSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetBool(m_vecEdits);
}

std::int32_t CSpineNode::GetOverrideSetting(int nRecord) const
{
    // Remains the answer when GetOverride writes nothing, so no override and an override of 0 look
    // the same to callers.
    std::int32_t nOverride = 0;
    m_aParameters[std::size_t(nRecord)].GetOverride(m_vecEdits, nOverride);
    return nOverride;
}

// The override is added to the raw word and does not replace it. The sum wraps: 4294967295 with an
// override of 2 gives 1.
std::uint32_t CSpineNode::GetSeedSetting(int nRecord) const
{
    // Both words may sit near the top of the range: a signed sum could overflow.
    return std::uint32_t(m_aParameters[std::size_t(nRecord)].GetRaw()) + std::uint32_t(GetOverrideSetting(nRecord));
}

float CSpineNode::EvaluateSpineCurve(float fX, int nRecord) const
{
    // Positions beyond the curve take the value at its nearer end: 1.2 is read as 1.
    fX = std::clamp(fX, 0.0f, 1.0f);
    const ZelBezierSpline* pCurve =
        m_pGenerator != nullptr ? const_cast<CGenerator*>(m_pGenerator)->GetPropertyCurve(nRecord) : nullptr;
    // Covers both a node without a generator and a generator that has no curve for this record.
    if (pCurve == nullptr)
        pCurve = SpinePresetCurve(nRecord);
    // The node's own curve edit is handed over beside the base curve, not in its place; null means
    // there is none.
    const SNodeEdit* pEdit = m_aParameters[std::size_t(nRecord)].FindEdit(m_vecEdits);
    return pCurve->Evaluate(fX, pEdit != nullptr ? pEdit->m_pCurve.get() : nullptr);
}

// ---- Extra values ----

void CSpineNode::SetCustomValue(int nId, std::int32_t nValue)
{
    // Writes to ids outside the array are dropped, and the getters answer 0 for them.
    if (nId >= 0 && nId < int(m_anExtraValues.size()))
        m_anExtraValues[std::size_t(nId)] = nValue;
}

void CSpineNode::SetCustomFloat(int nId, float fValue)
{
    // Keeps the float's bits, not its value: 1.0f is stored as 0x3F800000, which GetCustomValue
    // would report as 1065353216. A slot must therefore be read with the getter that matches its
    // setter. memcpy does this without breaking the aliasing rules.
    if (nId >= 0 && nId < int(m_anExtraValues.size()))
        std::memcpy(&m_anExtraValues[std::size_t(nId)], &fValue, sizeof(fValue));
}

std::int32_t CSpineNode::GetCustomValue(int nId) const
{
    return nId >= 0 && nId < int(m_anExtraValues.size()) ? m_anExtraValues[std::size_t(nId)] : 0;
}

float CSpineNode::GetCustomFloat(int nId) const
{
    float fValue = 0.0f;
    if (nId >= 0 && nId < int(m_anExtraValues.size()))
        std::memcpy(&fValue, &m_anExtraValues[std::size_t(nId)], sizeof(fValue));
    return fValue;
}

// ---- Reactions to properties ----

void CSpineNode::Update()
{
    CNode::Update();
    if (TestState(NS_SUSPEND_UPDATE) || !TestState(NS_OWN_PROPERTIES))
        return;
    // The bar, re-placement, geometry and display reactions are the node base's; the spine adds
    // the re-fit of its drawn curve.
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    // Both answers are collected over all records before any reaction runs, because a reaction may
    // alter properties in turn.
    bool bRefit = false;
    bool bForms = false;
    for (int i = 0; i < int(aRecords.size()); ++i)
    {
        // Templates and own properties share one numbering, so index i names the same record in
        // both.
        const ZelProperty* pProperty = GetOwnEditProperty(i);
        if (pProperty == nullptr || !pProperty->IsChanged())
            continue;
        bRefit = bRefit || aRecords[std::size_t(i)].HasD(SPropertyTemplate::kD1ResetControlPoints);
        bForms = bForms || aRecords[std::size_t(i)].HasC(SPropertyTemplate::kC0ReloadAll);
    }
    ApplyOwnPropertyFlags();
    if (bForms)
        AdaptNodeProperties();
    if (bRefit && !IsSpineDocumentBusy())
    {
        // The control points describe the curve as it was before the change, so they go before the
        // refit. Without a model there are none to remove, and the refit still runs.
        if (CTreeModel* pModel = SpineModelOf(m_pGenerator))
            pModel->RemoveControlPoints(this, true);
        RefitHandDrawn();
    }
}

bool CSpineNode::IsActionProperty(ZelProperty* pProperty)
{
    // The node's own buttons are recognised by pointer; the generator's, tested next, by name.
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES) &&
        (pProperty == GetOwnEditProperty(R_WIND_EDIT_GLOBAL_WIND) ||
         pProperty == GetOwnEditProperty(R_HAND_DRAWN_TOGGLE_HAND_DRAWN)))
        return true;
    return IsGeneratorActionProperty(pProperty) || CNode::IsActionProperty(pProperty);
}

bool CSpineNode::IsGeneratorActionProperty(const ZelProperty* pProperty) const
{
    // Asked of the generator's template node, which has no edits of its own.
    if (pProperty == nullptr)
        return false;
    // The strings must equal the property keys exactly. OnGeneratorPropertyAction compares with
    // the first of them again, so a renamed key has to change in both places.
    const QString strKey = pProperty->GetName();
    return strKey == QLatin1String("Wind:Edit global wind") || strKey == QLatin1String("Hand Drawn:Toggle hand drawn");
}

void CSpineNode::OnGeneratorPropertyAction(ZelProperty* pProperty, CGenerator* pGenerator)
{
    // The name test also turns away a null property, which makes the dereference below valid.
    if (IsSpineDocumentBusy() || pGenerator == nullptr || !IsGeneratorActionProperty(pProperty))
        return;
    // Just two names get this far, so the other branch means the hand drawn toggle.
    if (pProperty->GetName() == QLatin1String("Wind:Edit global wind"))
        SelectGlobalWind(pGenerator->GetModel());
    else if (CTreeModel* pModel = pGenerator->GetModel())
        pModel->ToggleHandDrawn(pGenerator);
}

void CSpineNode::OnPropertyAction(ZelProperty* pProperty)
{
    // Drops the whole action, the base's share included.
    if (IsSpineDocumentBusy())
        return;
    if (pProperty != nullptr && TestState(NS_OWN_PROPERTIES))
    {
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pProperty == GetOwnEditProperty(R_WIND_EDIT_GLOBAL_WIND))
        {
            SelectGlobalWind(SpineModelOf(m_pGenerator));
        }
        else if (pProperty == GetOwnEditProperty(R_HAND_DRAWN_TOGGLE_HAND_DRAWN))
        {
            // Converts this node alone, whereas the generator's button passes the whole generator
            // to ToggleHandDrawn.
            if (CTreeModel* pModel = SpineModelOf(m_pGenerator))
                pModel->ConvertToHandDrawn(this, true, true, false);
            if (pApp != nullptr)
            {
                pApp->RequestRedraw();
                pApp->RequestPropertyBarRefresh(true, true);
            }
        }
    }
    CNode::OnPropertyAction(pProperty);
}

bool CSpineNode::ClearHandDrawn()
{
    CNode::ClearHandDrawn();
    // The fit is forgotten even while the document is busy; just the property changes below are
    // held back then.
    ForgetHandDrawnFit();
    if (!IsSpineDocumentBusy())
    {
        // "Generate": the node follows its generator's perturbance again.
        if (ZelProperty* pPerturbance = GetOwnEditProperty(R_SPINE_PERTURBANCE))
            pPerturbance->SetInt(0);
        ClearHandDrawnProperties();
    }
    // Reports that the kuGrown bit is clear, not whether anything was removed.
    return (m_ucSpineFlags & kuGrown) == 0;
}

void CSpineNode::ApplyDrawnLength()
{
    if (m_pGenerator == nullptr)
        return;
    auto* pProperty = dynamic_cast<CSplineProperty*>(m_pGenerator->GetPropertyByIndex(R_SPINE_LENGTH));
    if (pProperty == nullptr)
        return;
    // With several nodes the generator's length can only grow: at a base value of 10, a drawn 12
    // is taken over and an 8 ignored. A sole node passes on its length in either direction. The
    // negated comparison also turns away NaN when there are several nodes.
    if (!(GetLength() > pProperty->GetBaseValue()) && m_pGenerator->GetNodes().size() != 1)
        return;
    constexpr int knPresetMax = 1;
    pProperty->SetValue(GetLength());
    // The variance goes to 0 and both curves get the same preset, so that earlier settings do not
    // vary the drawn length.
    pProperty->SetVariance(0.0f);
    // The curve must exist before front() is used, which is undefined on an empty list; the
    // profile curve below needs the same care before its pointer is followed.
    pProperty->EnsureParentCurve();
    pProperty->GetParentCurves().front().SetPreset(knPresetMax);
    pProperty->EnsureProfileCurve();
    pProperty->GetProfileCurve()->SetPreset(knPresetMax);
    // Announced once at the end, when value, variance and both curves fit together.
    pProperty->ValueChanged();
}

// ---- Bounds ----

void CSpineNode::ExpandBounds(SBox& box) const
{
    CNode::ExpandBounds(box);
    // An inactive node adds just what the base has added.
    if (!IsActiveInHierarchy(false))
        return;
    // Without a fork arm 0 is the one that counts, even if a record still holds others.
    const int nArms = IsForked() ? ARM_COUNT : 1;
    // All detail levels are included, so the box does not depend on which one is shown.
    for (const SSpineLodRecord& record : m_vecLodRecords)
    {
        for (int k = 0; k < nArms; ++k)
        {
            const SSpineArmGeometry* pArm = record.m_apArms[std::size_t(k)].get();
            if (pArm == nullptr)
                continue;
            // Suppressed parts are left out, so geometry that is held but not shown does not widen
            // the box.
            if (!(record.m_uFlags & SSpineLodRecord::kuBranchSkinSuppressed) && pArm->m_pSkin)
                pArm->m_pSkin->ExpandBounds(box);
            if (!(record.m_uFlags & SSpineLodRecord::kuFrondsSuppressed))
            {
                // Mesh fronds come before blade fronds. A mesh without vertices counts as absent
                // and lets the blades be measured.
                if (pArm->m_pMeshFronds && pArm->m_pMeshFronds->m_uiNumVertices > 0)
                    pArm->m_pMeshFronds->ExpandBounds(box);
                else if (pArm->m_pBladeFronds)
                    pArm->m_pBladeFronds->ExpandBounds(box);
            }
            if (!(record.m_uFlags & SSpineLodRecord::kuCapSuppressed) && pArm->m_pCap)
                pArm->m_pCap->m_cMesh.ExpandBounds(box);
        }
    }
}

// ---- Geometry settings copy ----

void CSpineNode::CopyAssetSettings(ZelPropertyContainer* pFrom, ZelPropertyContainer* pTo, bool bFlag) const
{
    // The flag governs texture coordinates alone; material rows are copied either way.
    CopyGeometrySettings(pFrom, pTo, bFlag ? 1 : 0);
}

void CSpineNode::CopyGeometrySettings(ZelPropertyContainer* pSource, ZelPropertyContainer* pDestination,
                                      int nCopyTextureCoordinates)
{
    if (pSource == nullptr || pDestination == nullptr)
        return;
    for (const char* szKind : {"Branch", "Cap", "Frond"})
    {
        ZelProperty* pEnabled = pSource->FindProperty(QStringLiteral("Geometry Types:") + QLatin1String(szKind));
        if (pEnabled == nullptr)
            continue;
        // Brought up to date before it is read, as a disabled kind hands over no materials.
        pEnabled->Update();
        if (!pEnabled->GetBool())
            continue;
        const QString strRows = QStringLiteral("Materials:") + QLatin1String(szKind);
        ZelProperty* pFromRows = pSource->FindProperty(strRows);
        ZelProperty* pToRows = pDestination->FindProperty(strRows);
        // The casts below check nothing themselves, so this test is what makes them valid.
        if (pFromRows == nullptr || pToRows == nullptr || !pFromRows->IsMultiProperty() ||
            !pToRows->IsMultiProperty())
            continue;
        auto* pFrom = static_cast<ZelMultiProperty*>(pFromRows);
        auto* pTo = static_cast<ZelMultiProperty*>(pToRows);
        // A destination that already has rows keeps them, so existing choices are not overwritten
        // and repeating the copy adds no duplicates.
        if (pTo->GetRowCount() != 0)
            continue;
        for (int nRow = 0; nRow < pFrom->GetRowCount(); ++nRow)
        {
            pTo->AddRow();
            // The added row is taken to be the last: after the first AddRow the count is 1 and the
            // index 0.
            const int nNew = pTo->GetRowCount() - 1;
            ZelProperty* pFirstFrom = pFrom->GetChild(nRow, 0);
            ZelProperty* pFirstTo = pTo->GetChild(nNew, 0);
            if (pFirstFrom != nullptr && pFirstTo != nullptr)
                pFirstTo->SetInt(pFirstFrom->GetInt());
            // The second column's four bytes go over unchanged, whatever they mean in this list.
            ZelProperty* pSecondFrom = pFrom->GetChild(nRow, 1);
            ZelProperty* pSecondTo = pTo->GetChild(nNew, 1);
            if (pSecondFrom != nullptr && pSecondTo != nullptr)
                pSecondTo->SetValue(pSecondFrom->GetValue());
        }
    }
    if (nCopyTextureCoordinates == 0)
        return;

    ZelProperty* pFromStyle = pSource->FindProperty(QStringLiteral("Texture Coordinates:Base:Style"));
    ZelProperty* pToStyle = pDestination->FindProperty(QStringLiteral("Texture Coordinates:Base:Style"));
    // A missing style on either side ends the copy here, so the detail settings further down are
    // not copied either.
    if (pFromStyle == nullptr || pToStyle == nullptr)
        return;
    const std::int32_t nStyle = pFromStyle->GetInt();
    // Style 0 covers both directions, 1 just U and 2 just V. With style 2 the V tile is copied,
    // the destination's U tile stays and its style becomes 2. Any other number copies neither tile
    // and leaves the style alone.
    const bool bU = nStyle == 0 || nStyle == 1;
    const bool bV = nStyle == 0 || nStyle == 2;
    if (bU)
        CNode::CopyGeometrySettings(pSource, pDestination, QStringLiteral("Texture Coordinates:Base:U tile"));
    if (bV)
        CNode::CopyGeometrySettings(pSource, pDestination, QStringLiteral("Texture Coordinates:Base:V tile"));
    if (bU || bV)
        pToStyle->SetInt(bU && bV ? 0 : (bU ? 1 : 2));
    // The detail settings go over one key at a time, whatever the base style was.
    for (const char* szKey :
         {"Texture Coordinates:Detail:Style", "Texture Coordinates:Detail:U tile", "Texture Coordinates:Detail:V tile",
          "Texture Coordinates:Detail:Twist", "Texture Coordinates:Detail:Random twist direction",
          "Texture Coordinates:Detail:Clamp:Style", "Texture Coordinates:Detail:Clamp:Left",
          "Texture Coordinates:Detail:Clamp:Right", "Texture Coordinates:Detail:Clamp:Bottom",
          "Texture Coordinates:Detail:Clamp:Top"})
        CNode::CopyGeometrySettings(pSource, pDestination, QString::fromLatin1(szKey));
}
