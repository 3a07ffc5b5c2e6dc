/*
 * Walks a node position down the parent and turns each stop into a small list of roll and
 * attachment level pairs, chosen by the arrangement style. A shared tail then converts every pair
 * into a placement with its own spread, size and sink. Lengths are divided by the scaled parent
 * length first, so the walk itself works in fractions of the parent. Children from edits are
 * appended after the walk, and pruning closes the run. Cursor A is shared by the settings, the
 * styles and the spread, so reordering its uses changes the outcome of a seed.
 */
#include "model/generators/CGenAlgPhyllotaxy.h"

#include "framework/CSplineProperty.h"
#include "framework/RandomTable.h"
#include "framework/ZelBezierSpline.h"
#include "model/generators/AlgorithmPlacementHelpers.h"
#include "model/generators/GenerationHelpers.h"
#include "model/generators/SChildPlacement.h"
#include "model/generators/SPlacementContext.h"

#include <QList>
#include <QStringList>

#include <cfloat>
#include <cstdint>
#include <utility>
#include <vector>

namespace
{
// Attachment level of a whorl child; opposite and alternating children take 0 or 1.
constexpr std::int32_t knWhorlLevel = 2;
} // namespace

CGenAlgPhyllotaxy::CGenAlgPhyllotaxy(CGenerator* pGenerator) : CGenerationAlgorithm(pGenerator)
{
}

void CGenAlgPhyllotaxy::CreateProperties()
{
    CGenerator* pGenerator = GetGenerator();
    m_pArrangementStyle =
        CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Phyllotaxy:Arrangement:Style"), PT_INTEGER);
    m_pChildrenPerNode =
        CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Phyllotaxy:Arrangement:Children per node"));
    m_pAlignStyle = CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Phyllotaxy:Arrangement:Align style"),
                                            PT_INTEGER);
    m_pAlign =
        CreateAlgorithmProperty(pGenerator, QStringLiteral("Generation:Phyllotaxy:Arrangement:Align"), PT_BOOLEAN);
    m_pInternodeLength =
        CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Phyllotaxy:Nodes:Internode length"));
    m_pSpread = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Phyllotaxy:Nodes:Spread"));
    m_pSpiral = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Phyllotaxy:Nodes:Spiral"));
    m_pLimit = CreateAlgorithmSpline(pGenerator, QStringLiteral("Generation:Phyllotaxy:Nodes:Limit"));
}

void CGenAlgPhyllotaxy::ConfigureProperties()
{
    if (m_pArrangementStyle != nullptr)
    {
        m_pArrangementStyle->SetEnumeration({QStringLiteral("Opposite (distichous)"),
                                             QStringLiteral("Opposite (decussate)"), QStringLiteral("Opposite"),
                                             QStringLiteral("Alternating (distichous)"), QStringLiteral("Alternating"),
                                             QStringLiteral("Whorled")},
                                            QList<qint32>());
        // The enumeration order must match EArrangement, because the stored integer is compared
        // with those values in Generate.
        m_pArrangementStyle->SetInt(ARRANGEMENT_OPPOSITE_DISTICHOUS);
    }
    PresetDashedSpline(m_pChildrenPerNode, 3.0f, 1, true, true, 0.0f, FLT_MAX);
    PresetDashedSpline(m_pInternodeLength, 2.0f, 1, true, false, 0.0f, FLT_MAX);
    PresetDashedSpline(m_pSpread, 0.0f, 1, true, false, 0.0f, 1.0f);
    PresetDashedSpline(m_pSpiral, 0.0f, 1, true, false);
    // Limit keeps a preset profile curve that nothing reads.
    PresetDashedSpline(m_pLimit, 1000.0f, 1, false, true);
    if (m_pAlignStyle != nullptr)
    {
        m_pAlignStyle->SetEnumeration({QStringLiteral("Individual"), QStringLiteral("Group")}, QList<qint32>());
        m_pAlignStyle->SetInt(knAlignGroup);
    }
    if (m_pAlign != nullptr)
        m_pAlign->SetBool(true);
}

bool CGenAlgPhyllotaxy::HaveSettingsChanged()
{
    ClearFlags();
    // The style is checked separately below because a change of it must also refresh the enabled
    // state of the whorl count.
    if (AnyPropertyChanged({m_pInternodeLength, m_pSpread, m_pSpiral, m_pAlignStyle, m_pAlign, m_pLimit,
                            m_pChildrenPerNode}))
        SetChanged(true);
    // Only whorls read the number of children per node.
    if (m_pArrangementStyle != nullptr && m_pArrangementStyle->IsChanged())
    {
        SetChanged(true);
        if (m_pChildrenPerNode != nullptr)
            m_pChildrenPerNode->SetEnabled(m_pArrangementStyle->GetInt() == ARRANGEMENT_WHORLED);
    }
    return HasChanged();
}

bool CGenAlgPhyllotaxy::OwnsProperty(ZelProperty* pProperty, bool bIdle, bool bCurrent)
{
    if (pProperty == nullptr)
        return false;
    const bool bOwned = pProperty == m_pArrangementStyle || pProperty == m_pChildrenPerNode ||
                        pProperty == m_pAlign || pProperty == m_pAlignStyle || pProperty == m_pInternodeLength ||
                        pProperty == m_pSpread || pProperty == m_pSpiral || pProperty == m_pLimit;
    return bOwned && (!bCurrent || bIdle);
}

void CGenAlgPhyllotaxy::DecrementCount()
{
    // Scales by 1.1, while the increment uses 0.9, so the two are not exact inverses: 2 becomes
    // 2.2 and then 1.98.
    if (m_pInternodeLength != nullptr)
        SetCountValue(m_pInternodeLength, m_pInternodeLength->GetBaseValue() * 1.1f);
}

void CGenAlgPhyllotaxy::IncrementCount()
{
    if (m_pInternodeLength != nullptr)
        SetCountValue(m_pInternodeLength, m_pInternodeLength->GetBaseValue() * 0.9f);
}

CSplineProperty* CGenAlgPhyllotaxy::GetSpreadProperty() const
{
    return m_pSpread;
}

// Returns true when there is nothing to walk. After the length check First and Last have already
// been written, even if a later test ends the call early.
bool CGenAlgPhyllotaxy::Generate(std::uint32_t uiSeed, int nSeedOffset, PlacementList& aPlacements, float fParentLength,
                                 CNode* pParent, float* pFirst, float* pLast)
{
    const size_t nStart = aPlacements.size();
    const SPlacementContext context(GetGenerator(), pParent, uiSeed);
    const float fLength = context.ScaleParentLength(fParentLength);
    if (!(fLength > 0.0f) || pParent == nullptr)
        return true;

    std::uint32_t uiCursorA = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorB = context.MakeCursor(1, nSeedOffset);
    std::uint32_t uiCursorC = context.MakeCursor(-1, nSeedOffset);

    float fFirst = 0.0f;
    float fLast = 1.0f;
    context.EvaluateRange(uiCursorA, fFirst, fLast);
    if (pFirst != nullptr)
        *pFirst = fFirst;
    if (pLast != nullptr)
        *pLast = fLast;

    // Without a cursor: every parent of equal length and curve factors gets the same internodes.
    const float fInternode = context.EvaluateForParent(m_pInternodeLength, nullptr, 0.0f) / fLength;
    // The internode is now a fraction of the parent: 2 on a scaled length of 20 is 0.1. At zero
    // the walk could not advance, so it is refused here.
    if (!(fInternode > 0.0f))
        return true;
    // Spread is relative to the internode: 0.5 with an internode of 0.1 gives a span of 0.05. The
    // spiral setting counts in tenths of a turn per node, before its curve is applied.
    const float fSpan = context.EvaluateForParent(m_pSpread, &uiCursorA, 0.0f) * fInternode;
    const float fSpiralStep = context.EvaluateForParent(m_pSpiral, &uiCursorA, 0.0f) * 0.1f;
    // Which side the first alternating child takes.
    int nAlternation = DrawRandom(uiCursorA) >= 0.5f ? 1 : 0;
    // The curve coordinate of each child divides by this difference, so an empty range has to
    // leave before the walk.
    if (fLast == fFirst)
        return true;

    const bool bAlign = StoredBool(m_pAlign, false);
    const bool bGroup = StoredInt(m_pAlignStyle, knAlignGroup) == knAlignGroup;
    // The quarter turn puts an opposite pair, at roll and roll + 0.5, evenly on both sides of the
    // align roll: at -0.25 and +0.25.
    const float fGroupRoll = bGroup ? ComputeAlignRoll(0.0f, pParent) - 0.25f : 0.0f;
    const int nStyle = StoredInt(m_pArrangementStyle, ARRANGEMENT_OPPOSITE_DISTICHOUS);
    const int nLimit = WalkStopLimit(m_pLimit);
    const ZelBezierSpline* pInternodeCurve = WalkCurve(m_pInternodeLength);
    const ZelBezierSpline* pSpiralCurve = WalkCurve(m_pSpiral);
    const ZelBezierSpline* pChildrenCurve = WalkCurve(m_pChildrenPerNode);

    // (roll, attachment level) of each child of the current node.
    std::vector<std::pair<float, std::int32_t>> aChildren;
    // Starts at Last, so when the limit cuts the walk short it is the stops nearest First that go
    // missing.
    float fNode = fLast;
    float fSpiral = 0.0f;
    // A reversed range skips the walk but still reaches the edit children and the pruning below.
    for (int i = 0; !(fLast < fFirst) && i < nLimit; ++i)
    {
        // Stops off the parent get no children, yet they count towards the limit and advance the
        // spiral.
        if (fNode >= 0.0f && fNode <= 1.0f)
        {
            float fRoll = fSpiral;
            if (bAlign)
                fRoll += bGroup ? fGroupRoll : ComputeAlignRoll(fNode, pParent) - 0.25f;
            aChildren.clear();
            switch (nStyle)
            {
            case ARRANGEMENT_OPPOSITE_DISTICHOUS:
                aChildren = {{fRoll, 0}, {fRoll + 0.5f, 1}};
                break;
            case ARRANGEMENT_OPPOSITE_DECUSSATE:
            {
                // Odd stops turn by a quarter, so successive pairs cross. The parity comes from
                // the loop index, which also counts stops that were skipped.
                const float fPair = fRoll + 0.25f * float(i % 2);
                aChildren = {{fPair, 0}, {fPair + 0.5f, 1}};
                break;
            }
            case ARRANGEMENT_OPPOSITE:
            {
                // One draw turns the whole pair by up to half a turn either way, which keeps the
                // two partners opposite.
                const float fPair = fRoll + (DrawRandom(uiCursorA) - 0.5f);
                aChildren = {{fPair, 0}, {fPair + 0.5f, 1}};
                break;
            }
            case ARRANGEMENT_ALTERNATING_DISTICHOUS:
            case ARRANGEMENT_ALTERNATING:
            {
                const float fSide =
                    nStyle == ARRANGEMENT_ALTERNATING ? fRoll + (DrawRandom(uiCursorA) - 0.5f) : fRoll;
                // Incremented before the test: a starting value of 0 puts the first child on the
                // opposite side, 1 puts it on the plain side. Only stops on the parent reach this
                // line, so skipped ones do not disturb the alternation.
                ++nAlternation;
                const bool bOpposite = nAlternation % 2 != 0;
                aChildren = {{bOpposite ? fSide + 0.5f : fSide, bOpposite ? 1 : 0}};
                break;
            }
            case ARRANGEMENT_WHORLED:
            {
                // Evaluated anew at each node from cursor A. The value is truncated before and
                // after the curve factor: 5 with a factor of 0.5 gives 2 children.
                const int nCountValue = TruncateToInt(context.EvaluateForParent(m_pChildrenPerNode, &uiCursorA, 0.0f));
                const int nChildren =
                    LimitChildCount(TruncateToInt(EvaluateWalkCurve(pChildrenCurve, fNode) * float(nCountValue)));
                // Five children stand 0.2 of a turn apart and two stand opposite. The fixed 0.5
                // also avoids dividing by a count of zero.
                const float fSpacing = nChildren >= 3 ? 1.0f / float(nChildren) : 0.5f;
                for (int j = 0; j < nChildren; ++j)
                    aChildren.emplace_back(fRoll + float(j) * fSpacing, knWhorlLevel);
                break;
            }
            // An unknown style places nothing at the node, but the walk goes on.
            default:
                break;
            }

            for (const std::pair<float, std::int32_t>& child : aChildren)
            {
                SChildPlacement placement = context.MakePlacement();
                const float fProfile = m_pSpread != nullptr ? m_pSpread->EvaluateProfile(fNode) : 0.0f;
                // Drawn per child, so the members of a pair or whorl drift apart along the parent.
                // The draw is taken even when the spread is zero, so the number of draws does not
                // depend on that setting.
                const float fDraw = DrawRandom(uiCursorA);
                // Node 0.6, span 0.1, profile 1 and a draw of 0.75 give 0.6 - 0.05 + 0.075 =
                // 0.625.
                float fPosition = fNode + (-fProfile * fSpan / 2.0f) + (fProfile * fSpan) * fDraw;
                if (fPosition <= 0.0f)
                    fPosition = 0.0f;
                else if (fPosition > 1.0f)
                    fPosition = 1.0f;
                placement.m_fPosition = fPosition;
                // Can leave 0..1, since the spread may carry a child beyond First or Last.
                placement.m_fCurveCoordinate = (fPosition - fFirst) / (fLast - fFirst);
                placement.m_fRoll = child.first;
                placement.m_nAttachmentLevel = child.second;
                // A child spread below First stays in the list, marked as removed, and still takes
                // its size and sink evaluation.
                placement.SetRemoved(fPosition < fFirst);
                context.EvaluateSizeAndSink(placement, uiCursorB, uiCursorC);
                aPlacements.push_back(placement);
            }
        }
        // The curve is read at the node being left. Where it yields 0 the node does not move, and
        // the stop limit is what ends the loop.
        fNode -= EvaluateWalkCurve(pInternodeCurve, fNode) * fInternode;
        // The spiral is read at the next node.
        fSpiral += EvaluateWalkCurve(pSpiralCurve, fNode) * fSpiralStep;
        // Tested after the step, so a stop exactly at First still gets its children.
        if (fNode < fFirst)
            break;
    }

    // Has to come before the pruning, whose range is taken from the list size at that point.
    AppendEditChildren(context, aPlacements, fFirst, fLast, uiCursorA, uiCursorB, uiCursorC);
    ApplyPruning(aPlacements, unsigned(nStart), unsigned(aPlacements.size()), uiCursorA, pParent);
    return false;
}
