/*
 * Lets placement code run against a parent and a template whose answers are plain fields. A test
 * sets the fields on a node, the placement code reads them through the overridden CNode queries,
 * and Clone carries them over to the nodes made from a template. PreparePlacementGenerator should
 * run before a test changes single generator settings, since it overwrites them with fixed values;
 * SplineOf then finds the curve to change.
 */
#pragma once

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "model/generators/CGenerator.h"
#include "model/generators/SChildPlacement.h"
#include "nodes/CNode.h"
#include "nodes/SNodeEdit.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <QString>

#include <map>
#include <vector>

// A node type for the placement tests. As a parent it answers its length, forks, splits and
// attachment frames as the test sets them; as a template it answers the type queries that steer
// the placement pipeline. Clones copy every setting, so a generator's nodes answer like its template.
class CPlacementTestNode : public CPropertylessNode
{
public:
    // One split of the parent, as extension placement reads it.
    struct SSplit
    {
        std::vector<SSpinePoint> m_aSamples;
        bool m_bSkinny = false;
        bool m_bBreak = false;
    };

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("PlacementTestNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Placement test node"); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    // Only what CopySettings lists travels to the clone. Edits made with SetNumberOfChildrenEdit,
    // the name map and the CNode members exposed below start at their defaults.
    CNode* Clone() const override
    {
        auto* pClone = new CPlacementTestNode;
        pClone->CopySettings(*this);
        return pClone;
    }
    // Hands out a writable reference from a const method, which is why the map is mutable. Each
    // node has its own map, so names cached for one do not show up in another.
    std::map<QString, int>& GetPropertyNameMap() const override { return m_mapNames; }

    bool GetAttachmentFrame(float fPosition, float /*fAngle*/, int /*nAnchorIndex*/, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                            CGenerator* /*pGenerator*/, bool /*bFlag*/) override
    {
        // The parent is a straight line along z: with the default length of 10, position 0.5 gives
        // (0, 0, 5).
        vecPosition = SVector3(0.0f, 0.0f, fPosition * m_fLength);
        // The split itself belongs to the upper frame: with a split of 0.5, position 0.49 gets the
        // lower frame and 0.5 the upper. The default split of 2 lies beyond the usual range of 0
        // to 1, so a test that leaves it alone sees only the lower frame.
        matFrame = fPosition < m_fFrameSplit ? m_matFrameBelow : m_matFrameAbove;
        matParentFrame = SMatrix3x3();
        fAttachValue = 0.0f;
        fAttachRadius = 1.0f;
        // The outputs are filled in even when the answer is false, so a caller has to go by the
        // result and not by the values.
        return m_bHasFrame;
    }
    float GetLength() const override { return m_fLength; }
    float GetParentLengthFactor(CGenerator* /*pGenerator*/, const PropertyList& /*aGeneratorProperties*/) const override { return m_fNominalLength; }
    float GetGenerationLengthFactor(const PropertyList& /*aGeneratorProperties*/) const override { return m_fGenerationLengthFactor; }
    void GetSegmentDefaults(int& nCount, float& fPosition) const override
    {
        nCount = m_nForks;
        fPosition = m_fForkPosition;
    }
    int GetNodeTypeCode() const override { return m_bSeedsByPlacementId ? 8 : 7; }
    int GetSegmentCount() const override { return int(m_aSplits.size()); }
    // An index out of range leaves the outputs as they were, and the two skin pointers are not
    // written in either case, so the caller must set them beforehand. The samples are lent out of
    // m_aSplits; adding a split may move them and make an earlier pointer invalid.
    void GetSegment(int nSegment, int /*nSpineLevel*/, const std::vector<SSpinePoint>*& pSamples,
                    const SSkinMesh*& /*pSkin*/, const SSkinMesh*& /*pWeldSkin*/, bool& bSkinny, bool& bBreak,
                    bool /*bForward*/) const override
    {
        if (nSegment < 0 || nSegment >= int(m_aSplits.size()))
            return;
        pSamples = &m_aSplits[size_t(nSegment)].m_aSamples;
        bSkinny = m_aSplits[size_t(nSegment)].m_bSkinny;
        bBreak = m_aSplits[size_t(nSegment)].m_bBreak;
    }
    // The node serves as its own extension, but only once it has a split to extend from.
    CNode* ResolveExtension() override { return m_aSplits.empty() ? nullptr : this; }
    bool IsTreeRoot() const override { return m_bTreeRoot; }
    bool ShowsGenerationSeed() const override { return m_bBase; }
    bool IsBaseReference() const override { return m_bBaseReference; }
    bool RestrictsGenerationSettings() const override { return m_bRestricted; }
    bool SupportsExtendParent() const override { return m_bSupportsExtendParent; }
    bool IsFoliage() const override { return m_bFoliage; }
    bool IsBatchedLeaf() const override { return m_bBatchedLeaf; }
    float GetDefaultChildPosition() const override { return m_fDefaultChildPosition; }

    // A "Common:Number of children" edit of nValue.
    void SetNumberOfChildrenEdit(int nValue)
    {
        // Edits are found through an index per common setting, so the edit is appended first and
        // its position stored after. A second call appends another edit and points the index at
        // it, from 0 to 1; the first stays in the list but is no longer the one referred to.
        SNodeEdit edit;
        edit.m_value.SetInt(nValue);
        m_vecEdits.push_back(edit);
        m_anCommonEditIndex[CE_NUMBER_OF_CHILDREN] = std::int16_t(m_vecEdits.size() - 1);
    }
    // A split whose samples have the radius at the start and at the end.
    void AddSplit(float fStartRadius, float fEndRadius, bool bSkinny, bool bBreak)
    {
        SSplit split;
        // Two samples are the least that can have a different radius at each end; their other
        // fields keep the defaults of SSpinePoint.
        split.m_aSamples.resize(2);
        split.m_aSamples[0].m_fRadius = fStartRadius;
        split.m_aSamples[1].m_fRadius = fEndRadius;
        split.m_bSkinny = bSkinny;
        split.m_bBreak = bBreak;
        m_aSplits.push_back(split);
    }

    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fAngleStartPercent;
    using CNode::m_fLocalSizeScalar;
    using CNode::m_fInheritedSizeScalar;
    using CNode::m_fRelativeStartPercent;
    using CNode::m_fRelativeStartPercentForParentCurve;
    using CNode::m_fSink;
    using CNode::m_nAnchorIndex;
    using CNode::m_nHitIndex;
    using CNode::m_nPlacementCode;
    using CNode::m_nPlacementId;
    using CNode::m_nSplitSlot;
    using CNode::m_setGeneratedBy;

    // The real length and the nominal one are separate, as they answer different queries
    // (GetLength and GetParentLengthFactor); a test can set them apart to see which one a result
    // depends on.
    float m_fLength = 10.0f;
    float m_fNominalLength = 10.0f;
    float m_fGenerationLengthFactor = 1.0f;
    int m_nForks = 1;
    float m_fForkPosition = 1.0f;
    bool m_bSeedsByPlacementId = false;
    bool m_bHasFrame = true;
    // Frames below and from m_fFrameSplit on.
    float m_fFrameSplit = 2.0f;
    SMatrix3x3 m_matFrameBelow;
    SMatrix3x3 m_matFrameAbove;
    std::vector<SSplit> m_aSplits;
    bool m_bTreeRoot = false;
    bool m_bBase = false;
    bool m_bBaseReference = false;
    bool m_bRestricted = false;
    bool m_bSupportsExtendParent = false;
    bool m_bFoliage = false;
    bool m_bBatchedLeaf = false;
    float m_fDefaultChildPosition = 1.0f;
    mutable std::map<QString, int> m_mapNames;

private:
    // A setting added to this class has to be added here as well, or nodes cloned from a template
    // fall back to its default while the template itself answers correctly.
    void CopySettings(const CPlacementTestNode& other)
    {
        m_fLength = other.m_fLength;
        m_fNominalLength = other.m_fNominalLength;
        m_fGenerationLengthFactor = other.m_fGenerationLengthFactor;
        m_nForks = other.m_nForks;
        m_fForkPosition = other.m_fForkPosition;
        m_bSeedsByPlacementId = other.m_bSeedsByPlacementId;
        m_bHasFrame = other.m_bHasFrame;
        m_fFrameSplit = other.m_fFrameSplit;
        m_matFrameBelow = other.m_matFrameBelow;
        m_matFrameAbove = other.m_matFrameAbove;
        m_aSplits = other.m_aSplits;
        m_bTreeRoot = other.m_bTreeRoot;
        m_bBase = other.m_bBase;
        m_bBaseReference = other.m_bBaseReference;
        m_bRestricted = other.m_bRestricted;
        m_bSupportsExtendParent = other.m_bSupportsExtendParent;
        m_bFoliage = other.m_bFoliage;
        m_bBatchedLeaf = other.m_bBatchedLeaf;
        m_fDefaultChildPosition = other.m_fDefaultChildPosition;
    }
};

// The generator's properties made, and its shared settings brought to plain values that draw
// nothing from the random table: placement from 0 to 1, size scalar 1, no sink, knockout,
// rotation, position offset, pruning or clipping, one extension per split, seed 0, legacy style.
inline void PreparePlacementGenerator(CGenerator& generator)
{
    // "Generation:Mode" serves as the sign that the properties exist, so calling this again does
    // not create them twice but still resets the values.
    if (generator.FindProperty(u"Generation:Mode") == nullptr)
        generator.CreateProperties();
    const struct
    {
        const char16_t* m_szKey;
        float m_fValue;
    } aValues[] = {
        {u"Generation:First", 0.0f},
        {u"Generation:Last", 1.0f},
        {u"Generation:Size scalar", 1.0f},
        {u"Generation:Sink", 0.0f},
        {u"Generation:Knockout", 0.0f},
        {u"Generation:Resolution", 0.0f},
        {u"Generation:Shared:Rotation", 0.0f},
        {u"Generation:Shared:Position", 0.0f},
        {u"Generation:Pruning", 1.0f},
        {u"Generation:Shared:Boundaries:Clip", 0.0f},
        {u"Generation:Shared:Extend parent:Count", 1.0f},
    };
    for (const auto& value : aValues)
    {
        ZelProperty* pFound = generator.FindProperty(value.m_szKey);
        // A key that is absent or not a spline is passed over; the cast below relies on this
        // check.
        if (pFound == nullptr || !pFound->IsSplineProperty())
            continue;
        auto* pProperty = static_cast<CSplineProperty*>(pFound);
        // Without parent curves a property evaluates to its plain value.
        pProperty->GetParentCurves().clear();
        pProperty->SetOption(CSplineProperty::kEnableState, false);
        pProperty->SetValue(value.m_fValue);
        if (ZelBezierSpline* pProfile = pProperty->GetProfileCurve())
            pProfile->SetPreset(2);
    }
    // Unlike the curves above, these three are used without a check, so the generator must have
    // them once its properties are made.
    generator.FindProperty(u"Random Seeds:Generation")->SetInt(0);
    generator.FindProperty(u"Random Seeds:Style")->SetInt(0);
    generator.FindProperty(u"Generation:Shared:Extend parent")->SetInt(0);
}

// The generator's spline property under the key.
inline CSplineProperty* SplineOf(CGenerator& generator, const char16_t* szKey)
{
    // Gives null both for an unknown key and for a property that is not a spline, so a null result
    // does not say which of the two it was.
    ZelProperty* pProperty = generator.FindProperty(szKey);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}
