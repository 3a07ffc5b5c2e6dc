/*
 * Keeps a spine's count records in the number form that its segment and bone styles call for.
 * SpineForms holds the rules; AdaptSpineForms applies them to the generator's properties, and
 * AdaptNodeProperties to the node's own edits. When a generator is loaded, the changed records are
 * reloaded into its nodes before the base class carries on. GetCountSetting is the reading side
 * and returns a count as a float in either form.
 */
#include "nodes/spine/CSpineNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"

#include <cfloat>
#include <vector>

// Which records are whole numbers follows "Segments:Style" and "Physics:Bone style": counts that
// are scaled by the spine's size are real, fixed counts whole.

namespace
{
struct SSpineForm
{
    int m_nRecord;
    bool m_bWhole;
    float m_fMinimum;
};

// The forms that the two style values ask for.
std::vector<SSpineForm> SpineForms(std::int32_t nSegmentStyle, std::int32_t nBoneStyle)
{
    // Style 0 scales both kinds of count, 1 fixes those around the spine, 2 fixes the length, and
    // 3 fixes both.
    const bool bFixedLength = nSegmentStyle >= 2;
    const bool bFixedAround = nSegmentStyle != 0 && nSegmentStyle != 2;
    // A fixed count starts at 1, while a scaled one may go down to 0.
    return {{CSpineNode::R_SEGMENTS_LENGTH, bFixedLength, bFixedLength ? 1.0f : 0.0f},
            {CSpineNode::R_PHYSICS_BONES, nBoneStyle != 1, 0.0f},
            {CSpineNode::R_SEGMENTS_RADIAL, bFixedAround, bFixedAround ? 1.0f : 0.0f},
            {CSpineNode::R_SEGMENTS_CAP, bFixedAround, bFixedAround ? 1.0f : 0.0f},
            {CSpineNode::R_SEGMENTS_FROND_SHAPE, bFixedAround, bFixedAround ? 1.0f : 0.0f}};
}

ZelProperty* SpineRecordAt(CNode::PropertyList& aProperties, int nRecord)
{
    // The cast turns a negative index into a huge one, so this single test covers both ends.
    return std::size_t(nRecord) < aProperties.size() ? aProperties[std::size_t(nRecord)] : nullptr;
}
} // namespace

std::vector<int> CSpineNode::AdaptSpineForms(PropertyList& aGeneratorProperties)
{
    std::vector<int> anChanged;
    ZelProperty* pSegmentStyle = SpineRecordAt(aGeneratorProperties, R_SEGMENTS_STYLE);
    ZelProperty* pBoneStyle = SpineRecordAt(aGeneratorProperties, R_PHYSICS_BONE_STYLE);
    if (pSegmentStyle == nullptr || pBoneStyle == nullptr)
        return anChanged;
    for (const SSpineForm& form : SpineForms(pSegmentStyle->GetInt(), pBoneStyle->GetInt()))
    {
        ZelProperty* pProperty = SpineRecordAt(aGeneratorProperties, form.m_nRecord);
        if (pProperty == nullptr || !pProperty->IsSplineProperty())
            continue;
        auto* pSpline = static_cast<CSplineProperty*>(pProperty);
        // A property already in its form is left alone, so a repeated call reports no change and
        // the property bar is not refreshed without need.
        if (pSpline->HasOption(CSplineProperty::kWholeNumber) == form.m_bWhole &&
            pSpline->GetValueMinimum() == form.m_fMinimum && pSpline->GetValueMaximum() == FLT_MAX)
            continue;
        pSpline->SetOption(CSplineProperty::kWholeNumber, form.m_bWhole);
        pSpline->SetValueRange(form.m_fMinimum, FLT_MAX);
        pSpline->ValueChanged();
        anChanged.push_back(form.m_nRecord);
    }
    return anChanged;
}

void CSpineNode::AdaptGeneratorProperties(PropertyList& aGeneratorProperties)
{
    // The bar builds whole-number rows with spin boxes of their own.
    ZelSysApp* pApp = ZelSysApp::Get();
    // The adapting call stands first in the condition so that it also runs without an application
    // object.
    if (!AdaptSpineForms(aGeneratorProperties).empty() && pApp != nullptr)
        pApp->RequestPropertyBarRefresh(true, false);
}

void CSpineNode::OnGeneratorLoaded(CGenerator* pGenerator)
{
    if (pGenerator == nullptr)
        return;
    // The nodes were loaded in the forms the file held.
    for (const int nRecord : AdaptSpineForms(pGenerator->GetRecordProperties()))
        pGenerator->LoadParameterForAllNodes(nRecord);
    CNode::OnGeneratorLoaded(pGenerator);
}

void CSpineNode::AdaptNodeProperties()
{
    if (!TestState(NS_OWN_PROPERTIES))
        return;
    bool bChanged = false;
    // The node's own choices: an edit of 0 keeps the generator's.
    const std::int32_t nSegmentStyle = m_aParameters[R_SEGMENTS_STYLE].GetEnum(m_vecEdits, false);
    const std::int32_t nBoneStyle = m_aParameters[R_PHYSICS_BONE_STYLE].GetEnum(m_vecEdits, false);
    for (const SSpineForm& form : SpineForms(nSegmentStyle, nBoneStyle))
    {
        ZelProperty* pProperty = GetOwnEditProperty(form.m_nRecord);
        if (pProperty == nullptr)
            continue;
        // An edit may be a curve, whose option is switched, or a plain value, whose type is
        // changed. In both cases an edit that already fits is passed over and does not count as a
        // change.
        if (pProperty->IsSplineProperty())
        {
            auto* pSpline = static_cast<CSplineProperty*>(pProperty);
            if (pSpline->HasOption(CSplineProperty::kWholeNumber) == form.m_bWhole)
                continue;
            pSpline->SetOption(CSplineProperty::kWholeNumber, form.m_bWhole);
            pSpline->ValueChanged();
        }
        else
        {
            const int nType = form.m_bWhole ? PT_INTEGER : PT_REAL;
            if (pProperty->GetType() == nType)
                continue;
            pProperty->ChangeType(nType);
        }
        bChanged = true;
    }
    if (bChanged && IsSelected())
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(true, false);
    }
}

float CSpineNode::GetCountSetting(int nRecord) const
{
    // The generator's form tells how the value was loaded into the node.
    bool bWhole = GetPropertyTemplates()[std::size_t(nRecord)].m_nType == PT_INTEGER;
    // The template's type is the fallback; a spline property of the generator overrides it. After
    // a style change the same record may therefore move from the real getter to the integer one.
    if (ZelProperty* pProperty = m_pGenerator != nullptr ? m_pGenerator->GetPropertyByIndex(nRecord) : nullptr;
        pProperty != nullptr && pProperty->IsSplineProperty())
        bWhole = static_cast<const CSplineProperty*>(pProperty)->HasOption(CSplineProperty::kWholeNumber);
    return bWhole ? float(GetIntSetting(nRecord)) : GetFloatSetting(nRecord);
}
