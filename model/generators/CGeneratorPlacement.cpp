/*
 * Turns a generator's settings into child nodes on a parent. GenerateChildren drives the work for
 * one parent: it asks each linked generator for a list of placements, lets exclusive placements of
 * different generators compete for their slots, and only then has PlaceChildren match the lists to
 * existing children, creating or deleting nodes as needed. Placements that are knocked out,
 * clipped or beaten stay in their list with a removed mark, because nodes are matched by index.
 * Random values come from cursors seeded with the generation seed and a per-parent offset, so the
 * order of draws is part of the result. SeedNodes finishes nodes whose seeding was put off.
 */
#include "model/generators/CGenerator.h"

#include "framework/CSplineProperty.h"
#include "framework/GlobToRegularExpression.h"
#include "framework/RandomTable.h"
#include "framework/SMatrix3x3.h"
#include "framework/SSpinePoint.h"
#include "framework/SVector3.h"
#include "framework/ZelDisplayObject.h"
#include "model/generators/CGenerationAlgorithm.h"
#include "model/generators/CLink.h"
#include "model/CTreeModel.h"
#include "model/generators/CohesionNoiseOffsets.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SChildPlacementList.h"
#include "model/SSurfaceHit.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/SProjectorHit.h"

#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <vector>

namespace
{

// Generation message catalogue entries.
constexpr std::int32_t knMessageInvalidBaseParent = 109;
constexpr std::int32_t knMessageReferencePassTooEarly = 110;

// "Generation:Shared:Extend parent" values.
constexpr std::int32_t knExtendAny = 1;
// The split choices compare the split number, the skinny, fat and break choices the flags
// GetSegment reports. Bottom is handled apart from the others, since it looks at the first sample
// of the parent and not at the ends of its splits.
constexpr std::int32_t knExtendSplit1 = 2;
constexpr std::int32_t knExtendSplit2 = 3;
constexpr std::int32_t knExtendSkinny = 4;
constexpr std::int32_t knExtendFat = 5;
constexpr std::int32_t knExtendBreaksOnly = 6;
constexpr std::int32_t knExtendBottom = 7;
constexpr std::int32_t knExtendNoBreaks = 8;

constexpr std::int32_t knSeedStyleOptimal = 1;

// Whether a container force holds a world point. Force objects cannot answer this yet, so no
// container holds anything: an include list removes every placement, an exclude list none.
bool IsInsideContainer(const CForceObject* /*pContainer*/, const SVector3& /*vecPoint*/)
{
    return false;
}

// The world point of a placement on the parent, as a child there would be attached.
bool GetPlacementPoint(CNode* pParent, const SChildPlacement& placement, std::uint32_t uiIndex,
                       CGenerator* pGenerator, SVector3& vecPoint)
{
    // Only vecPoint reaches the caller; the frames, attachment values and details are scratch
    // space the call has to be given. A false result means there is no point to test.
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fAttachRadius = 0.0f;
    // The simplest node types pass a zeroed detail record.
    std::array<float, 64> afDetails{};
    return pParent->GetAttachmentFrame(placement.m_fPosition, placement.m_fRoll, placement.m_nAnchorIndex, vecPoint,
                                       matFrame, matParentFrame, fAttachValue, fAttachRadius, afDetails.data(),
                                       uiIndex, pGenerator, true);
}

CNode* AsChildNode(ZelDisplayObject* pObject)
{
    // Null and objects that are not nodes both give null, which is what makes the static_cast
    // valid and lets callers pass raw list entries.
    return pObject != nullptr && pObject->IsNode() ? static_cast<CNode*>(pObject) : nullptr;
}

bool IsChildOf(ZelDisplayObject* pObject, const CGenerator* pGenerator)
{
    const CNode* pNode = AsChildNode(pObject);
    return pNode != nullptr && pNode->GetGenerator() == pGenerator;
}

// Exclusive placements of different generators that claim one slot: the lower priority is
// removed, and on a tie the one being looked at loses.
void SettleSlotConflicts(std::vector<SChildPlacementList>& aLists)
{
    // With priorities 0.7 and 0.4 on one slot the 0.4 record is removed; at 0.5 each, the record
    // of the outer loop goes and the other stays. Records within one list never compete, so
    // several extensions of one generator may share a slot. The records are only marked, never
    // erased, so indices hold.
    for (size_t i = 0; i < aLists.size(); ++i)
    {
        for (SChildPlacement& a : aLists[i].m_aPlacements)
        {
            if (a.IsRemoved() || !a.IsExclusive())
                continue;
            for (size_t j = 0; j < aLists.size() && !a.IsRemoved(); ++j)
            {
                // A generator linked twice does not compete with itself.
                if (j == i || aLists[j].m_pGenerator == aLists[i].m_pGenerator)
                    continue;
                for (SChildPlacement& b : aLists[j].m_aPlacements)
                {
                    if (a.IsRemoved())
                        break;
                    if (b.IsRemoved() || !b.IsExclusive() || b.m_nSlot != a.m_nSlot)
                        continue;
                    if (a.m_fPriority > b.m_fPriority)
                        b.SetRemoved(true);
                    else
                        a.SetRemoved(true);
                }
            }
        }
    }
}
} // namespace

// Appends to aPlacements and leaves earlier records in place. The result is not a success flag for
// the list: a missing seed property gives true with nothing added, and records can be added while
// false is returned, since only the algorithm's own answer is passed on. GenerateChildren goes by
// the list alone.
bool CGenerator::GeneratePlacements(int nSeedOffset, PlacementList& aPlacements, float fParentLength, CNode* pParent,
                                    bool bBatched)
{
    if (m_pGenerationSeedProperty == nullptr)
        return true;
    const std::uint32_t uiSeed = std::uint32_t(GetGenerationSeed());
    // Seed and offset are combined as unsigned numbers, so a negative offset or a large sum wraps
    // around instead of overflowing a signed integer.
    const std::uint32_t uiOffset = std::uint32_t(nSeedOffset);
    std::uint32_t uiCursor = 0;
    SeedRandomIndex(uiCursor, uiSeed + uiOffset);

    if (m_bHandDrawn || pParent == nullptr)
        return false;
    if (!bBatched && m_pTemplateNode != nullptr && m_pTemplateNode->IsBatchedLeaf())
        return false;
    // An empty list is not neutral: PlaceChildren deletes the children left over after it, unless
    // the generator is hand drawn. An inactive generator thus loses its nodes on this parent.
    if (!m_bActive)
        return false;

    // EvaluateHierarchyProperty answers 0 for a null property, which would shrink children to
    // nothing where the size scalar is missing. The default passed here, 1 for sizes and counts,
    // takes its place.
    const auto evaluate = [this, pParent](CSplineProperty* pProperty, float fDefault, std::uint32_t* pCursor,
                                          float fX, float fY, float fOffset)
    {
        return pProperty != nullptr ? EvaluateHierarchyProperty(pParent, pProperty, pCursor, fX, fY, fOffset)
                                    : fDefault;
    };
    const bool bRestricted = m_pTemplateNode != nullptr && m_pTemplateNode->RestrictsGenerationSettings();

    bool bResult = false;
    // Marks where this call's records begin; knockout and the final numbering start here and leave
    // the records of earlier calls alone.
    const size_t nStart = aPlacements.size();
    m_bPlacedByParent = false;
    // The range the algorithm mapped its children into; clipping widens it.
    float fFirst = 0.0f;
    float fLast = 1.0f;

    if (pParent->ProvidesChildPlacements())
    {
        m_bPlacedByParent = true;
        // First and last are given the same cursor one after the other, so swapping them could
        // change both values and the draws that follow.
        const float fOwnFirst =
            m_pFirstProperty != nullptr ? EvaluateForParent(pParent, m_pFirstProperty, &uiCursor, 0.0f) : 0.0f;
        const float fOwnLast =
            m_pLastProperty != nullptr ? EvaluateForParent(pParent, m_pLastProperty, &uiCursor, 0.0f) : 1.0f;
        const int nAnchors = m_pAnchorsProperty != nullptr ? m_pAnchorsProperty->GetInt() : 0;
        pParent->GenerateOwnChildPlacements(aPlacements, this, nSeedOffset, fOwnFirst, fOwnLast, nAnchors);
    }
    else if (m_pTemplateNode != nullptr && m_pTemplateNode->ShowsGenerationSeed())
    {
        // The generator owns its hits through raw pointers. They are freed here before the list is
        // rebuilt, so indices and pointers from the previous run end with them.
        for (SSurfaceHit* pHit : m_apSurfaceHits)
            delete pHit;
        m_apSurfaceHits.clear();
        std::uint32_t uiSizeCursor = 0;
        std::uint32_t uiSinkCursor = 0;
        // Size and sink get cursors of their own, so that what they draw does not shift knockout,
        // ids or rotation. Seed 10 with offset 3 starts them at 13 and 7; the subtraction wraps
        // when the offset is the larger.
        SeedRandomIndex(uiSizeCursor, uiSeed + uiOffset);
        SeedRandomIndex(uiSinkCursor, uiSeed - uiOffset);
        if (!pParent->IsTreeRoot())
        {
            // This only reports the parent. The steps further down still run, on a list without
            // new records.
            PostGenerationMessage(m_messageQueue, knMessageInvalidBaseParent, this);
        }
        else if (m_pModel != nullptr)
        {
            // One candidate per projector ray; the node reads its hit back as anchor record.
            m_aAnchorRecords.clear();
            std::vector<SProjectorHit> aHits;
            for (ZelDisplayObject* pObject : m_pModel->GetProjectors())
            {
                auto* pProjector = dynamic_cast<CProjector*>(pObject);
                // aHits gathers the hits of all projectors; this index marks where the current
                // one's begin, so none is turned into a placement twice.
                const size_t nFirst = aHits.size();
                if (pProjector == nullptr || !pProjector->CastRays(this, m_nLastPass, aHits))
                    continue;
                for (size_t i = nFirst; i < aHits.size(); ++i)
                {
                    AnchorRecord record;
                    // Copies the first sizeof(AnchorRecord) bytes of the hit. The two types must
                    // keep the same layout over that length, and a hit must not be smaller than a
                    // record; changing one means changing the other.
                    std::memcpy(static_cast<void*>(&record), &aHits[i], sizeof(record));
                    m_aAnchorRecords.push_back(record);
                    SChildPlacement placement;
                    placement.m_pGenerator = this;
                    // Taken after the push, so it names the record just added. Clearing
                    // m_aAnchorRecords later invalidates the index.
                    placement.m_nAnchorIndex = std::int32_t(m_aAnchorRecords.size() - 1);
                    placement.m_fSizeScalar = evaluate(m_pSizeScalarProperty, 1.0f, &uiSizeCursor, 0.0f, 0.0f,
                                                       kfSizeScalarOffset);
                    placement.m_fSink = evaluate(m_pSinkProperty, 0.0f, &uiSinkCursor, 0.0f, 0.0f, kfSinkOffset);
                    aPlacements.push_back(placement);
                }
            }
            for (CGenerator* pReference : m_pModel->GetGenerators())
            {
                if (pReference == nullptr || pReference->m_pTemplateNode == nullptr ||
                    !pReference->m_pTemplateNode->IsBaseReference())
                    continue;
                // The filter belongs to the reference and is matched against this generator's
                // name. A reference without such a property accepts every generator.
                if (ZelProperty* pFilter = pReference->FindProperty(QStringLiteral("Settings:Base filter")))
                {
                    if (!GlobToRegularExpression(pFilter->GetString(), true, true).match(GetName()).hasMatch())
                        continue;
                }
                // The loop below reads the reference's node list directly, so the reference has to
                // be finished first. Otherwise it is skipped, and the message goes into its own
                // queue, not this generator's.
                if (!pReference->m_bFinishedThisPass)
                {
                    PostGenerationMessage(pReference->m_messageQueue, knMessageReferencePassTooEarly, pReference);
                    continue;
                }
                for (CNode* pNode : pReference->m_apNodes)
                {
                    if (pNode == nullptr)
                        continue;
                    // The hit is owned by m_apSurfaceHits from the push on. The node pointers
                    // inside it are borrowed from the reference and do not keep those nodes alive.
                    auto* pHit = new SSurfaceHit;
                    pHit->m_pNode = pNode;
                    pHit->m_pParentNode = pNode->GetParentNode();
                    pHit->m_bValid =
                        pNode->IsValid() && pHit->m_pParentNode != nullptr && pHit->m_pParentNode->IsValid();
                    pHit->m_bReference = true;
                    m_apSurfaceHits.push_back(pHit);

                    SChildPlacement placement;
                    placement.m_pGenerator = this;
                    placement.m_fPosition = pNode->GetPositionAlong();
                    placement.m_nHitIndex = std::int32_t(m_apSurfaceHits.size() - 1);
                    // PlaceChildren copies the hit index only when this flag is set and otherwise
                    // writes -1, so index and flag have to be set together.
                    placement.SetFlag(SChildPlacement::kuFlagHitIndex, true);
                    // NS_EXTENSION was written by PlaceChildren from the reference placement's
                    // exclusive flag; copying it back makes a child on an extension compete for
                    // its slot too.
                    placement.SetFlag(SChildPlacement::kuFlagExclusive, pNode->TestState(CNode::NS_EXTENSION));
                    placement.m_fSizeScalar = evaluate(m_pSizeScalarProperty, 1.0f, &uiSizeCursor, 0.0f, 0.0f,
                                                       kfSizeScalarOffset);
                    placement.m_fSink = evaluate(m_pSinkProperty, 0.0f, &uiSinkCursor, 0.0f, 0.0f, kfSinkOffset);
                    aPlacements.push_back(placement);
                }
            }
        }
    }
    else if (!bRestricted)
    {
        // An index out of range or an empty entry means no algorithm: nothing is added, and fFirst
        // and fLast keep their 0 and 1.
        CGenerationAlgorithm* pAlgorithm = m_nActiveAlgorithm >= 0 && m_nActiveAlgorithm < knAlgorithmCount
                                               ? m_apAlgorithms[size_t(m_nActiveAlgorithm)]
                                               : nullptr;
        if (pAlgorithm != nullptr)
            bResult =
                pAlgorithm->Generate(uiSeed, nSeedOffset, aPlacements, fParentLength, pParent, &fFirst, &fLast);
        const int nClickPlace = m_pClickPlaceProperty != nullptr ? m_pClickPlaceProperty->GetInt() : -2;
        pParent->ApplyFreehandBends(aPlacements, this, fFirst, fLast, nClickPlace);
    }

    // Knockout draws once per record whatever its value, so the streams of the other records do
    // not depend on it.
    if (!bRestricted)
    {
        const float fResolution =
            m_pResolutionProperty != nullptr && m_pModel != nullptr
                ? m_pResolutionProperty->EvaluateProfile(m_pModel->GetResolution())
                : 0.0f;
        for (size_t i = nStart; i < aPlacements.size(); ++i)
        {
            SChildPlacement& placement = aPlacements[i];
            // The null cursor keeps this evaluation out of the random stream, so the comparison
            // below makes the one draw. Knockout 0.3 plus resolution 0.1 removes the record on a
            // draw of 0.25 and keeps it on 0.6.
            const float fKnockout = evaluate(m_pKnockoutProperty, 0.0f, nullptr, placement.m_fCurveCoordinate,
                                             placement.m_fRoll, kfKnockoutOffset);
            if (fKnockout + fResolution > DrawRandom(uiCursor))
                placement.SetRemoved(true);
        }
    }

    // Containers test every record of the list, also those of earlier calls.
    if (m_bIncludeContainers)
    {
        for (size_t i = 0; i < aPlacements.size(); ++i)
        {
            SChildPlacement& placement = aPlacements[i];
            if (placement.IsRemoved())
                continue;
            // Removed first and brought back only by a container that holds the point. A placement
            // whose point cannot be found therefore stays removed, and one that was knocked out is
            // never brought back.
            placement.SetRemoved(true);
            SVector3 vecPoint;
            if (!GetPlacementPoint(pParent, placement, std::uint32_t(i), this, vecPoint))
                continue;
            for (const CForceObject* pContainer : m_apIncludeContainers)
            {
                if (IsInsideContainer(pContainer, vecPoint))
                {
                    placement.SetRemoved(false);
                    break;
                }
            }
        }
    }
    if (m_bExcludeContainers)
    {
        for (size_t i = 0; i < aPlacements.size(); ++i)
        {
            SChildPlacement& placement = aPlacements[i];
            if (placement.IsRemoved())
                continue;
            SVector3 vecPoint;
            // The opposite default to the include pass: without a point there is nothing to
            // exclude, so the placement stays.
            if (!GetPlacementPoint(pParent, placement, std::uint32_t(i), this, vecPoint))
                continue;
            for (const CForceObject* pContainer : m_apExcludeContainers)
            {
                if (IsInsideContainer(pContainer, vecPoint))
                {
                    placement.SetRemoved(true);
                    break;
                }
            }
        }
    }

    // Extra placements come after knockout and containers: they are never knocked out or excluded.
    const bool bBaseTemplate = m_pTemplateNode != nullptr && m_pTemplateNode->ShowsGenerationSeed();
    // bRestricted is true only with a template node, so the pointer can be used without another
    // test. Such a template gets a single placement at its default position instead of a
    // distribution.
    if (bRestricted && !m_pTemplateNode->SupportsExtendParent() && !bBaseTemplate)
    {
        SChildPlacement placement;
        placement.m_pGenerator = this;
        placement.m_fPosition = m_pTemplateNode->GetDefaultChildPosition();
        placement.m_fCurveCoordinate = placement.m_fPosition;
        placement.m_fSizeScalar =
            evaluate(m_pSizeScalarProperty, 1.0f, nullptr, placement.m_fPosition, 0.0f, kfSizeScalarOffset);
        placement.m_nSlot = SChildPlacement::knSlotTemplateDefault;
        placement.m_fPriority = DrawRandom(uiCursor);
        aPlacements.push_back(placement);
    }
    else if (!pParent->ProvidesChildPlacements())
    {
        const std::int32_t nExtend = m_pExtendParentProperty != nullptr ? m_pExtendParentProperty->GetInt() : 0;
        if (nExtend == knExtendBottom)
        {
            const std::vector<SSpinePoint>* pSamples = nullptr;
            const SSkinMesh* pSkin = nullptr;
            const SSkinMesh* pWeldSkin = nullptr;
            bool bSkinny = false;
            bool bBreak = false;
            pParent->GetSegment(0, 0, pSamples, pSkin, pWeldSkin, bSkinny, bBreak, true);
            // The child needs a cross section to continue from, so a parent without samples, or
            // with radius 0 at its first one, gets no bottom extension.
            if (pSamples != nullptr && !pSamples->empty() && pSamples->front().m_fRadius > 0.0f)
            {
                SChildPlacement placement;
                placement.m_pGenerator = this;
                placement.m_fSizeScalar =
                    evaluate(m_pSizeScalarProperty, 1.0f, nullptr, 0.0f, 0.0f, kfSizeScalarOffset);
                placement.SetFlag(SChildPlacement::kuFlagExclusive, true);
                placement.m_nSlot = SChildPlacement::knSlotBottom;
                placement.m_fPriority = DrawRandom(uiCursor);
                aPlacements.push_back(placement);
            }
        }
        else if (nExtend >= knExtendAny && nExtend <= knExtendNoBreaks)
        {
            if (CNode* pSource = pParent->ResolveExtension())
            {
                const bool bFoliage = m_pTemplateNode != nullptr && m_pTemplateNode->IsFoliage();
                const int nSplits = pSource->GetSegmentCount();
                // Each split that qualifies is a slot of its own, numbered by i, so generators
                // compete split by split and one may win the first while another wins the second.
                for (int i = 0; i < nSplits; ++i)
                {
                    const std::vector<SSpinePoint>* pSamples = nullptr;
                    const SSkinMesh* pSkin = nullptr;
                    const SSkinMesh* pWeldSkin = nullptr;
                    bool bSkinny = false;
                    bool bBreak = false;
                    pSource->GetSegment(i, 0, pSamples, pSkin, pWeldSkin, bSkinny, bBreak, true);
                    bool bQualifies = false;
                    switch (nExtend)
                    {
                    case knExtendAny: bQualifies = true; break;
                    case knExtendSplit1: bQualifies = i == 0 || nSplits == 1; break;
                    // An unsplit parent has only i = 0, so this choice adds nothing there, while
                    // the first-split choice still works.
                    case knExtendSplit2: bQualifies = i == 1; break;
                    case knExtendSkinny: bQualifies = bSkinny; break;
                    case knExtendFat: bQualifies = !bSkinny; break;
                    case knExtendBreaksOnly: bQualifies = bBreak; break;
                    case knExtendNoBreaks: bQualifies = !bBreak; break;
                    default: break;
                    }
                    // Written as a negated greater-than, the radius test also turns away a NaN.
                    // Foliage is never extended from a break, whatever the chosen value.
                    if (!bQualifies || pSamples == nullptr || pSamples->empty() ||
                        !(pSamples->back().m_fRadius > 0.0f) || (bBreak && bFoliage))
                        continue;
                    // Drawn before the count is looked at, so a split whose count comes out as 0
                    // does not shift the draws of later splits. All copies on the split share the
                    // value and so win or lose their slot together.
                    const float fPriority = DrawRandom(uiCursor);
                    // The conversion cuts off the fraction: 2.9 gives two copies and 0.9 gives
                    // none.
                    const int nCount = int(evaluate(m_pExtendCountProperty, 1.0f, nullptr, 1.0f, 0.0f,
                                                    kfSizeScalarOffset));
                    if (nCount < 1)
                        continue;
                    const float fSizeScalar =
                        evaluate(m_pSizeScalarProperty, 1.0f, nullptr, 1.0f, 0.0f, kfSizeScalarOffset);
                    for (int j = 0; j < nCount; ++j)
                    {
                        SChildPlacement placement;
                        placement.m_pGenerator = this;
                        placement.m_fPosition = 1.0f;
                        placement.m_fCurveCoordinate = 1.0f;
                        // Spreads the copies evenly over one turn: four of them get 0, 0.25, 0.5
                        // and 0.75, and none repeats the first at 1.
                        placement.m_fRoll = float(j) / float(nCount);
                        placement.m_fSizeScalar = fSizeScalar;
                        placement.SetFlag(SChildPlacement::kuFlagExclusive, true);
                        placement.SetFlag(SChildPlacement::kuFlagSiblingExtensions, nCount > 1);
                        placement.m_nSlot = i;
                        placement.m_fPriority = fPriority;
                        aPlacements.push_back(placement);
                    }
                }
            }
        }
    }

    bool bClip = false;
    float fLower = 0.0f;
    float fUpper = 1.0f;
    if (m_pClipProperty != nullptr && m_pClipProperty->HasOption(CSplineProperty::kEnableState))
    {
        const float fExtra = EvaluateHierarchyProperty(pParent, m_pClipProperty, nullptr,
                                                       pParent->m_fRelativeStartPercent, 0.0f, kfClipOffset);
        // A range of 0.2 to 0.8 with an extra of 0.1 allows 0.1 to 0.9. The clamps keep the bounds
        // on the parent, and a negative extra narrows the range.
        fLower = std::max(0.0f, fFirst - fExtra);
        fUpper = std::min(1.0f, fLast + fExtra);
        bClip = true;
    }

    // The optimal style makes ids, rotations and positions independent of the draws above.
    if (m_pSeedStyleProperty != nullptr && m_pSeedStyleProperty->GetInt() == knSeedStyleOptimal)
        SeedRandomIndex(uiCursor, uiSeed + uiOffset);

    const bool bFollowBase = bBatched && pParent->ShowsGenerationSeed();
    for (size_t i = nStart; i < aPlacements.size(); ++i)
    {
        SChildPlacement& placement = aPlacements[i];
        // Counted from this call's first record, so the index does not depend on what the list
        // held before.
        placement.m_nIndex = std::int32_t(i - nStart);
        // Maps a draw below 1 to a non-negative 32-bit id: 0.5 becomes 1073741824. A draw of
        // exactly 1 would not fit the type.
        placement.m_nRandomId = std::int32_t(DrawRandom(uiCursor) * 2147483648.0);
        // Rotation has to come before position, because the position is evaluated with the roll
        // this line has just changed. Swapping the two changes the values and the order of draws.
        placement.m_fRoll += evaluate(m_pRotationProperty, 0.0f, &uiCursor, placement.m_fCurveCoordinate,
                                      placement.m_fRoll, kfRotationOffset);
        placement.m_fPosition += evaluate(m_pPositionProperty, 0.0f, &uiCursor, placement.m_fCurveCoordinate,
                                          placement.m_fRoll, kfPositionOffset);
        // Tested after the position offset, so a record pushed out of the range is clipped as
        // well. Exclusive records are exempt: they sit at the ends of the parent, where an offset
        // could carry them past a bound.
        if (bClip && !placement.IsExclusive() &&
            (placement.m_fPosition < fLower || placement.m_fPosition > fUpper))
            placement.SetRemoved(true);
        // Overwrites the position only after clipping, so the range is checked against the
        // placement's own position and not the parent's.
        if (bFollowBase)
        {
            placement.m_fPosition = pParent->m_fAbsoluteStartPercent;
            placement.m_fCurveCoordinate = 0.0f;
        }
    }
    return bResult;
}

// May run several times for one parent. Generators already noted in m_setGeneratedBy are passed
// over, and NS_CHILDREN_DIRTY stays set as long as one of the others could not begin its pass, so
// a later call can complete the work.
void CGenerator::GenerateChildren(CNode* pParent, int nPass, UnseededList* pUnseeded)
{
    if (pParent == nullptr || m_pModel == nullptr)
        return;

    std::vector<CLink*> apLinks;
    m_pModel->GetLinksFrom(this, apLinks);
    ZelDisplayObject::ChildList& lstChildren = pParent->GetChildList();
    if (apLinks.empty())
    {
        for (auto it = lstChildren.begin(); it != lstChildren.end();)
        {
            CNode* pChild = AsChildNode(*it);
            if (pChild == nullptr)
            {
                ++it;
                continue;
            }
            // The entry leaves the list before its node is deleted, and the loop goes on from the
            // iterator erase returns. Children that are not nodes are kept.
            it = lstChildren.erase(it);
            pChild->DeleteNode(true, true, true);
        }
        return;
    }

    std::vector<SChildPlacementList> aLists(apLinks.size());
    const float fSizeScalar = pParent->GetSizeScalar();
    // A length of 20 at size 2 is passed on as 10. A size of 0 gives length 0 instead of a
    // division by zero.
    const float fLengthScale = fSizeScalar != 0.0f ? 1.0f / fSizeScalar : 0.0f;
    // Cleared before any placement is made, so that finding it set further down means the parent
    // stopped during this call.
    pParent->SetState(CNode::NS_STOPPED, false);
    // Every link of this parent shares one seed offset.
    const int nSeedOffset =
        pParent->GetNodeTypeCode() >= 8 ? int(pParent->m_nPlacementId) : int(pParent->m_uiSeedId);

    const bool bTreeFull = m_pModel->CountNodes() >= CTreeModel::knMaxNodes;
    bool bAllDone = true;
    for (size_t i = 0; i < apLinks.size(); ++i)
    {
        CGenerator* pChildGenerator = apLinks[i] != nullptr ? apLinks[i]->GetTarget() : nullptr;
        aLists[i].m_pGenerator = pChildGenerator;
        if (pChildGenerator == nullptr || pParent->m_setGeneratedBy.count(pChildGenerator) != 0)
            continue;
        if (!pChildGenerator->BeginPass(nPass))
        {
            bAllDone = false;
            continue;
        }
        // Set before the check for a full tree, so a generator skipped there still counts as done
        // for this parent and does not keep it dirty.
        aLists[i].m_bActive = true;
        // A full tree makes no new nodes, so a parent without children of this generator gets none:
        // sampling its placements (up to knMaxChildrenPerParent) only to drop them, on every parent
        // of a large tree, kept the compute busy for hours.
        if (bTreeFull && std::none_of(lstChildren.begin(), lstChildren.end(),
                                      [pChildGenerator](ZelDisplayObject* pChild)
                                      { return IsChildOf(pChild, pChildGenerator); }))
        {
            m_pModel->NoteNodeLimitReached();
            continue;
        }
        pChildGenerator->GeneratePlacements(nSeedOffset, aLists[i].m_aPlacements,
                                            pParent->GetLength() * fLengthScale, pParent, false);
    }

    // Conflicts can be settled only once every list is filled, and before nodes are made from
    // them. A single list has no rival.
    if (aLists.size() >= 2)
        SettleSlotConflicts(aLists);

    // A parent that stopped growing while its children were placed keeps the children it has.
    if (!pParent->TestState(CNode::NS_STOPPED))
    {
        for (const SChildPlacementList& entry : aLists)
        {
            if (!entry.m_bActive)
                continue;
            entry.m_pGenerator->PlaceChildren(pParent, entry.m_aPlacements, fSizeScalar, pUnseeded);
            // Noted only after the children were placed; a parent that stopped growing is left
            // without the note.
            pParent->m_setGeneratedBy.insert(entry.m_pGenerator);
        }
    }

    if (bAllDone)
        pParent->SetState(CNode::NS_CHILDREN_DIRTY, false);
}

void CGenerator::PlaceChildren(CNode* pParent, const PlacementList& aPlacements, float fParentSizeScalar,
                               UnseededList* pUnseeded)
{
    ZelDisplayObject::ChildList& lstChildren = pParent->GetChildList();
    // Taken once: creating a node may run a pending update of this generator.
    const bool bHandDrawn = m_bHandDrawn;
    // The mark passes on from generation to generation: a child of a marked parent gets the
    // inherited state, and this test accepts that state again for the grandchildren.
    const bool bInheritedBranchMark =
        pParent->TestState(CNode::NS_BRANCH_MARK) || pParent->TestState(CNode::NS_INHERITED_BRANCH_MARK);

    // One node per placement, matched by index within this generator's run of children, so that a
    // node keeps its identity and edits as long as its index does.
    auto itRun = lstChildren.begin();
    // The children of one generator are expected side by side, as only the first unbroken run is
    // taken. New nodes go in at the end of the run to keep it that way. Both iterators are held
    // across inserts and erases, so ChildList has to leave them valid, as a linked list does.
    while (itRun != lstChildren.end() && !IsChildOf(*itRun, this))
        ++itRun;
    auto itRunEnd = itRun;
    while (itRunEnd != lstChildren.end() && IsChildOf(*itRunEnd, this))
        ++itRunEnd;

    // A full tree makes no new nodes: the placements past its room are left out.
    std::size_t nPlacements = aPlacements.size();
    const std::size_t nRun = std::size_t(std::distance(itRun, itRunEnd));
    if (m_pModel != nullptr && nPlacements > nRun)
    {
        const std::size_t nNodes = m_pModel->CountNodes();
        // The comparison guards an unsigned subtraction, which would wrap to a huge room if the
        // tree were already over the limit.
        const std::size_t nRoom = nNodes < CTreeModel::knMaxNodes ? CTreeModel::knMaxNodes - nNodes : 0;
        if (nPlacements - nRun > nRoom)
        {
            // With 10 placements, a run of 4 and room for 3, seven are used. The result never
            // falls below nRun, so a full tree does not cost the parent children it already has.
            nPlacements = nRun + nRoom;
            m_pModel->NoteNodeLimitReached();
        }
    }

    std::uint32_t uiSeedId = 0;
    for (std::size_t p = 0; p < nPlacements; ++p)
    {
        const SChildPlacement& placement = aPlacements[p];
        CNode* pNode = nullptr;
        bool bChanged = false;
        if (itRun != itRunEnd)
        {
            pNode = static_cast<CNode*>(*itRun);
            ++itRun;
        }
        else
        {
            // A record without a generator would make an orphan; it belongs to this one.
            CGenerator* pMaker = placement.m_pGenerator != nullptr ? placement.m_pGenerator : this;
            pNode = pMaker->CreateChildNode();
            if (pNode == nullptr)
            {
                // Counted up although no node was made, so the seed id of each later node still
                // equals its placement index.
                ++uiSeedId;
                continue;
            }
            // Inserted in front of itRunEnd, so the loop at the end, which starts at itRun, does
            // not meet the new node and delete it.
            lstChildren.insert(itRunEnd, pNode);
            // Listed above already: linking with list updates would search the whole list for it.
            pNode->LinkTo(pParent, false);
            bChanged = true;
        }

        pNode->m_uiSeedId = uiSeedId++;
        pNode->SetState(CNode::NS_PARENT_GENERATION, placement.HasFlag(SChildPlacement::kuFlagParentGeneration));
        // A removed placement has a node too, only marked. If knockout later lets it through, the
        // same node returns and its siblings keep their indices.
        pNode->SetRemoved(placement.IsRemoved());
        pNode->ResetPlacement();
        // Has to compare before the fields are overwritten below. For a kept node only the curve
        // coordinate decides whether it moved; a new position or roll alone does not lead to new
        // seeds.
        if (pNode->m_fRelativeStartPercent != placement.m_fCurveCoordinate)
            bChanged = true;
        // A drawn node stays where it was drawn.
        if (!bHandDrawn && pNode->m_pHandDrawn == nullptr)
        {
            pNode->m_fRelativeStartPercent = placement.m_fCurveCoordinate;
            pNode->m_fRelativeStartPercentForParentCurve = placement.m_fCurveCoordinate;
            pNode->m_fAbsoluteStartPercent = placement.m_fPosition;
            pNode->m_fAngleStartPercent = placement.m_fRoll;
        }
        if (bChanged || pNode->m_fLocalSizeScalar != placement.m_fSizeScalar)
            pNode->SetLocalSizeScalar(placement.m_fSizeScalar);
        // A kept node takes the parent's size too: a parent's size edit that was undone or cleared
        // changes no placement, yet its children must lose the size it gave them.
        pNode->SetInheritedSizeScalar(fParentSizeScalar);
        pNode->m_fSink = placement.m_fSink;
        pNode->m_nPlacementCode = std::uint32_t(placement.m_nAttachmentLevel);
        // The mask keeps the low 16 bits, so a negative slot survives: -1 becomes 65535 and turns
        // back into -1 in the signed field.
        pNode->m_nSplitSlot = std::int16_t(placement.m_nSlot & 0xFFFF);
        pNode->SetState(CNode::NS_EXTENSION, placement.IsExclusive());
        pNode->SetState(CNode::NS_INHERITED_BRANCH_MARK, bInheritedBranchMark);
        pNode->m_nPlacementId = std::uint32_t(placement.m_nRandomId);
        pNode->m_nAnchorIndex = placement.m_nAnchorIndex;
        const bool bOverride = placement.HasFlag(SChildPlacement::kuFlagOverride);
        // Applied last so that it wins over the placement's own values, and for drawn nodes as
        // well. The roll and the coordinate for parent curves are left as they were.
        if (bOverride)
        {
            pNode->m_fAbsoluteStartPercent = placement.m_fOverridePosition;
            pNode->m_fRelativeStartPercent = placement.m_fOverrideCurveCoordinate;
            pNode->m_nAnchorIndex = placement.m_nOverrideAnchorIndex;
        }
        pNode->SetState(CNode::NS_CLICK_PLACED, bOverride);
        // GetSurfaceHit answers null for -1, so a node without a hit cannot pick up one that an
        // earlier run left in the field.
        pNode->m_nHitIndex = placement.HasFlag(SChildPlacement::kuFlagHitIndex) ? placement.m_nHitIndex : -1;
        pNode->SetState(CNode::NS_SIBLING_EXTENSIONS, placement.HasFlag(SChildPlacement::kuFlagSiblingExtensions));
        // A new or moved node takes new seeds; an unchanged one keeps its own.
        if (bChanged && pUnseeded != nullptr)
            pUnseeded->emplace_back(this, pNode);
        else if (bChanged)
            InitNodeSeeds(pNode, false, true);
        pNode->Invalidate();
    }

    // Children past the last placement: a drawn generator keeps its nodes, others lose them.
    while (itRun != itRunEnd)
    {
        CNode* pNode = static_cast<CNode*>(*itRun);
        if (bHandDrawn)
        {
            pNode->Invalidate();
            ++itRun;
        }
        else
        {
            // Moves on before the node is deleted, so itRun never refers to a deleted child.
            itRun = lstChildren.erase(itRun);
            pNode->DeleteNode(true, true, true);
        }
    }
}

// A node may appear only once in the list, or two threads could seed it at the same time. Lists
// shorter than 64 are worked through on the calling thread, where starting a team would gain
// little.
void CGenerator::SeedNodes(const UnseededList& aUnseeded)
{
    // Seeding reads only the generators' properties and the nodes' own placement and ancestors,
    // all settled by now; a node's seeds end with the invalidation its placement gave it. Nodes of
    // different generators load different numbers of properties: threads take them in small runs,
    // so that none is left with the dearest at the end.
    const int nNodes = int(aUnseeded.size());
#pragma omp parallel for schedule(dynamic, 32) if (nNodes >= 64)
    for (int i = 0; i < nNodes; ++i)
        aUnseeded[size_t(i)].first->InitNodeSeeds(aUnseeded[size_t(i)].second, false, true);
}

void CGenerator::SetClassicCount(std::uint32_t uiCount)
{
    if (m_pFirstProperty == nullptr)
        return;
    // Entry 0 becomes the active algorithm even if it is empty, in which case the count is
    // dropped. The count is passed on as an int, so it should stay below 2147483648.
    m_nActiveAlgorithm = 0;
    if (CGenerationAlgorithm* pClassic = m_apAlgorithms[0])
        pClassic->SetCount(int(uiCount));
}
