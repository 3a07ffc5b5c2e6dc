/*
 * Creates, fits, edits and removes the hand-drawn curve of a node. The stroke is kept in world
 * space in m_vHandDrawnPoints; ToStartFrame brings it into the start frame, where
 * FitControlPointsToPolyline makes the control polygon from it. Offsets, styles and delete marks
 * run parallel to that polygon by index, so a change to its length must reach them too. The start
 * position, frame and inverse have to be set before a fit. Deleting takes two steps:
 * DeleteControlPoints marks entries and RemoveSelectedHandDrawnPoints erases them.
 */
#include "nodes/CNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/MatrixProduct.h"
#include "mesh/PolylineFitting.h"
#include "nodes/SHandDrawnRecord.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace
{
constexpr int knDefaultStrokePoints = 20;
constexpr float kfPlaneTolerance = 1.0e-5f;

// A singular frame keeps itself as its inverse, as Invert leaves it.
SMatrix3x3 Inverse(const SMatrix3x3& mat)
{
    SMatrix3x3 matInverse = mat;
    matInverse.Invert();
    return matInverse;
}

// The three values belong together: ToStartFrame uses the position with the inverse, so a new
// frame with an old inverse would bend the curve out of place.
void SetStart(SHandDrawnRecord& record, const SVector3& vecPosition, const SMatrix3x3& matFrame)
{
    record.m_vecStartPos = vecPosition;
    record.m_matStart = matFrame;
    record.m_matStartInverse = Inverse(matFrame);
}

// The position and frame on the parent where the node's start values put it; the origin and the
// identity without a parent (or when the parent cannot answer).
struct SParentFrame
{
    SVector3 m_vecPosition;
    SMatrix3x3 m_matFrame;
    // Stays 0 when there is no parent, when the query fails and for a mesh parent.
    float m_fRadius = 0.0f;
};

SParentFrame QueryAttachmentFrame(CNode* pParent, float fPosition, float fAngle, int nAnchorIndex,
                                  std::uint32_t uiSeedId, CGenerator* pGenerator)
{
    SParentFrame frame;
    if (pParent == nullptr)
        return frame;
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fAttachValue = 0.0f;
    float fRadius = 0.0f;
    // The answers go into locals first and are copied only on success, so a failed query cannot
    // leave half a frame behind.
    if (pParent->GetAttachmentFrame(fPosition, fAngle, nAnchorIndex, vecPosition, matFrame, matParentFrame,
                                    fAttachValue, fRadius, nullptr, uiSeedId, pGenerator, true))
    {
        frame.m_vecPosition = vecPosition;
        frame.m_matFrame = matFrame;
        frame.m_fRadius = fRadius;
    }
    return frame;
}

// A mesh parent has no surface to attach along: the node starts at the mesh's own start frame.
SParentFrame QueryParentFrame(CNode* pParent, float fPosition, float fAngle, std::uint32_t uiSeedId,
                              CGenerator* pGenerator)
{
    if (pParent != nullptr && pParent->IsBranchMeshNode())
    {
        SParentFrame frame;
        frame.m_vecPosition = pParent->GetStartPosition();
        frame.m_matFrame = pParent->GetStartFrame();
        return frame;
    }
    return QueryAttachmentFrame(pParent, fPosition, fAngle, -1, uiSeedId, pGenerator);
}

// With the start at (0, 0, 5) and an identity frame, the world point (0, 0, 7) becomes (0, 0, 2).
std::vector<SVector3> ToStartFrame(const SHandDrawnRecord& record)
{
    std::vector<SVector3> aLocal(record.m_vHandDrawnPoints.size());
    for (std::size_t i = 0; i < aLocal.size(); ++i)
        aLocal[i] = record.m_matStartInverse.Transform(record.m_vHandDrawnPoints[i] - record.m_vecStartPos);
    return aLocal;
}

// Offsets belong to the entries of one polygon; a new polygon of another length makes them
// point at the wrong entries.
void DropStaleOffsets(SHandDrawnRecord& record)
{
    if (record.m_vControlPointOffsets.size() != record.m_vTransformedControlPoints.size())
        record.m_vControlPointOffsets.clear();
}

// Whole turns fall away; the same result as stepping by 1, without stepping forever on a huge value.
float WrapTurns(float fAngle)
{
    // 2.3 loses ceil(1.3) = 2 turns and becomes 0.3, while exactly 1 stays 1.
    if (fAngle > 1.0f)
        fAngle -= std::ceil(fAngle - 1.0f);
    // -0.25 gains ceil(0.25) = 1 turn and becomes 0.75. The clamp below catches what rounding
    // leaves outside the range.
    if (fAngle < 0.0f)
        fAngle += std::ceil(-fAngle);
    return std::clamp(fAngle, 0.0f, 1.0f);
}

CTreeModel* ModelOf(const CGenerator* pGenerator)
{
    return pGenerator != nullptr ? pGenerator->GetModel() : nullptr;
}

} // namespace

void CNode::PrepareHandDrawnChange()
{
    // A handle being dragged would outlive the polygon it edits.
    if (CTreeModel* pModel = ModelOf(m_pGenerator))
        pModel->RemoveControlPoints(this, true);
}

// Moves the placement out of the two edits and into the stored start values, so that
// UpdateHandDrawn, which adds both, does not count an edit twice.
void CNode::FreezePlacement()
{
    // Click-placed and hit-placed nodes, and copies of their parent's start, never read the edits.
    const bool bPlacedAlong = !TestState(NS_CLICK_PLACED) && !TestState(NS_PARENT_GENERATION) && m_nHitIndex == -1;
    // A negative index means that the node has no such edit.
    const int nPosition = m_anCommonEditIndex[CE_POSITION];
    if (nPosition >= 0 && std::size_t(nPosition) < m_vecEdits.size())
    {
        // Has to be read before the edit is zeroed below. The CNode:: prefix picks this class's
        // own version, even for a type that overrides it.
        if (bPlacedAlong)
            m_fAbsoluteStartPercent = CNode::GetPositionAlong();
        m_vecEdits[std::size_t(nPosition)].m_value.SetFloat(0.0f);
    }
    const int nRotation = m_anCommonEditIndex[CE_ROTATION];
    if (nRotation >= 0 && std::size_t(nRotation) < m_vecEdits.size())
    {
        // Unwrapped, as the placement adds them: the parent's frame is the same a whole turn on.
        if (bPlacedAlong)
            m_fAngleStartPercent = CNode::GetAngleAlong();
        m_vecEdits[std::size_t(nRotation)].m_value.SetFloat(0.0f);
    }
}

// Switching on creates a record with a start but no points; SetHandDrawnPoints has to supply them.
// A record that already exists is kept as it is, and the arguments are then ignored.
void CNode::SetHandDrawn(bool bOn, const SVector3& vecStart, const SMatrix3x3& matBasis, float fCurveFit,
                         bool /*bKeepForces*/)
{
    if (!bOn)
    {
        ClearHandDrawn();
        return;
    }
    if (m_pHandDrawn)
        return;
    m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    SMatrix3x3 matSurface;
    GetSurfaceFrame(matSurface);
    SetStart(*m_pHandDrawn, vecStart, Multiply(matSurface, matBasis));
    m_pHandDrawn->m_fControlPointScalar = fCurveFit;
    const CNode* pParent = GetParentNode();
    // MoveHandDrawnControlPoint measures the present size against this value.
    m_pHandDrawn->m_fStartSizeScalar = pParent != nullptr ? pParent->GetSizeScalar() : 1.0f;
}

// Replaces any earlier curve with a straight stroke of 20 points that starts on the parent, then
// fits it.
void CNode::CreateDefaultHandDrawn(const SVector3& vecClicked, float fCurveFit, const SVector3& vecDirection)
{
    if (m_pHandDrawn)
    {
        // The handles go before the record they edit is replaced.
        if (CTreeModel* pModel = ModelOf(m_pGenerator))
            pModel->RemoveControlPoints(this, true);
    }
    m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    SHandDrawnRecord& record = *m_pHandDrawn;

    CNode* pParent = GetParentNode();
    const SParentFrame frame = QueryAttachmentFrame(pParent, m_fAbsoluteStartPercent, m_fAngleStartPercent, -1,
                                                    m_uiSeedId, m_pGenerator);
    SetStart(record, frame.m_vecPosition, frame.m_matFrame);
    record.m_fStartSizeScalar = pParent != nullptr ? pParent->GetSizeScalar() : 1.0f;
    const float fResample = GetResampleCurveFitScalar();
    record.m_fControlPointScalar = fResample != 0.0f ? fCurveFit / fResample : fCurveFit;

    const CGenerator* pParentGenerator = pParent != nullptr ? pParent->GetGenerator() : nullptr;
    SVector3 vecStroke;
    // A parent without a generator, or with one of level 0, counts as the root. A size of 2 gives
    // a stroke 6 long.
    if (pParentGenerator == nullptr || pParentGenerator->GetLevel() == 0)
    {
        // Straight up from the root, three times the tree's size.
        vecStroke = SVector3(0.0f, 0.0f, 1.0f) * (3.0f * record.m_fStartSizeScalar);
    }
    else
    {
        const float r = frame.m_fRadius;
        // The stroke is at least five radii long and grows with the parent. For radius 1, a parent
        // 100 long gives max(5, 5 + 2) = 7 and one 20 long gives max(5, 1 + 2) = 5.
        const float fLength = std::max(5.0f * r, 0.05f * pParent->GetLength() + 2.0f * r);
        const SVector3 vecAxis = frame.m_matFrame.GetRow(2);
        // The plane holding the parent's axis and the clicked point; the stroke leans within it.
        // A point on the axis itself names no plane: rounding would pick one at random.
        SVector3 vecNormal = (frame.m_vecPosition - vecClicked).Cross(vecAxis);
        // The tolerance grows with the radius, but not below that of radius 1: at radius 2 a cross
        // product up to 0.00002 long counts as no plane.
        if (vecNormal.Length() <= kfPlaneTolerance * std::max(r, 1.0f))
            vecNormal = SVector3();
        vecNormal.Normalize();
        // One step against vecDirection from the attachment point, then dropped onto the plane
        // through the clicked point. A zero normal leaves q where it is, so the stroke simply runs
        // against vecDirection.
        const SVector3 q = frame.m_vecPosition - vecDirection;
        const SVector3 qProjected = q - vecNormal * (q - vecClicked).Dot(vecNormal);
        vecStroke = (qProjected - frame.m_vecPosition).Normalized() * fLength;
    }

    // On a parent that takes part in subdivision the stroke starts at the clicked point, otherwise
    // at the attachment point.
    const SVector3 vecFirst =
        pParent != nullptr && pParent->IsSubdivisionParticipant() ? vecClicked : frame.m_vecPosition;
    // Dividing by 19, not 20, puts the last point at the full length of the stroke.
    std::vector<SVector3> aStroke(knDefaultStrokePoints);
    for (int i = 0; i < knDefaultStrokePoints; ++i)
        aStroke[std::size_t(i)] = vecFirst + vecStroke * (float(i) / float(knDefaultStrokePoints - 1));
    SetHandDrawnPoints(aStroke, GetNewCurveFit(), GetNewControlPointStyle());
}

void CNode::CreateHandDrawnFromStroke(const std::vector<SVector3>& aStroke, float fCurveFit)
{
    // A single point has no direction; the call returns before it touches the existing record.
    if (aStroke.size() < 2)
        return;
    m_pHandDrawn = std::make_unique<SHandDrawnRecord>();
    SHandDrawnRecord& record = *m_pHandDrawn;
    record.m_bAllowFirstControlPointToMove = true;

    CNode* pParent = GetParentNode();
    const SParentFrame frame =
        QueryParentFrame(pParent, m_fAbsoluteStartPercent, m_fAngleStartPercent, m_uiSeedId, m_pGenerator);
    // Below a mesh parent the node takes its start from the parent. UpdateHandDrawn reads this
    // state to choose between the parent's start frame and an attachment query.
    SetState(NS_PARENT_GENERATION, pParent != nullptr && pParent->IsBranchMeshNode());
    // The curve starts where the stroke does, not at the attachment point; the gap is kept as an
    // offset in the start frame. With an identity frame, an attachment at (0, 0, 1) and a stroke
    // from (2, 0, 1) the offset is (2, 0, 0).
    SetStart(record, aStroke.front(), frame.m_matFrame);
    record.m_vecOffset = record.m_matStartInverse.Transform(aStroke.front() - frame.m_vecPosition);
    record.m_fStartSizeScalar = pParent != nullptr ? pParent->GetSizeScalar() : 1.0f;
    const float fResample = GetResampleCurveFitScalar();
    record.m_fControlPointScalar = fResample != 0.0f ? fCurveFit / fResample : fCurveFit;
    SetHandDrawnPoints(aStroke, GetNewCurveFit(), GetNewControlPointStyle());
}

// The offset is measured from the parent anew each time, so repeated calls do not add up. The
// stroke and the polygon are not changed here.
void CNode::MoveHandDrawnStart(const SVector3& vecPoint)
{
    if (!m_pHandDrawn)
        return;
    const SParentFrame frame = QueryParentFrame(GetParentNode(), m_fAbsoluteStartPercent, m_fAngleStartPercent,
                                                m_uiSeedId, m_pGenerator);
    SetStart(*m_pHandDrawn, vecPoint, frame.m_matFrame);
    m_pHandDrawn->m_vecOffset = m_pHandDrawn->m_matStartInverse.Transform(vecPoint - frame.m_vecPosition);
}

// Puts the start back on the parent and empties both the stroke and the polygon, so new points
// must be supplied before the curve has a shape again.
void CNode::UpdateHandDrawn()
{
    if (!m_pHandDrawn)
        return;
    SHandDrawnRecord& record = *m_pHandDrawn;
    CNode* pParent = GetParentNode();
    if (TestState(NS_PARENT_GENERATION))
    {
        // A copy of the parent's start has no place along the parent, so all placement values go
        // to 0.
        m_fAbsoluteStartPercent = 0.0f;
        m_fRelativeStartPercent = 0.0f;
        m_fRelativeStartPercentForParentCurve = 0.0f;
        m_fAngleStartPercent = 0.0f;
        record.m_vecStartPos = pParent != nullptr ? pParent->GetStartPosition() : SVector3();
        record.m_matStart = pParent != nullptr ? pParent->GetStartFrame() : SMatrix3x3();
    }
    else
    {
        // The edits move the start; they stay as they are, the node types decide what to do with them.
        m_fAbsoluteStartPercent =
            std::clamp(m_fAbsoluteStartPercent + GetCommonEditValue(CE_POSITION), 0.0f, 1.0f);
        m_fRelativeStartPercent = m_fAbsoluteStartPercent;
        m_fRelativeStartPercentForParentCurve = m_fAbsoluteStartPercent;
        // The angle wraps where the position above stops at the end: 0.9 + 0.3 gives an angle of
        // 0.2 but a position of 1.
        m_fAngleStartPercent = WrapTurns(m_fAngleStartPercent + GetCommonEditValue(CE_ROTATION));
        const SParentFrame frame = QueryAttachmentFrame(pParent, m_fAbsoluteStartPercent, m_fAngleStartPercent, -1,
                                                        m_uiSeedId, m_pGenerator);
        record.m_vecStartPos = frame.m_vecPosition;
        record.m_matStart = frame.m_matFrame;
    }
    // Both branches set the position and frame directly, so the inverse is brought up to date here
    // for the two of them.
    record.m_matStartInverse = Inverse(record.m_matStart);
    record.m_vHandDrawnPoints.clear();
    record.m_vTransformedControlPoints.clear();
    // The polygon is empty at this point, so this drops every offset.
    DropStaleOffsets(record);
}

// Needs a record whose start is already set, since the fit works on the stroke as seen from that
// start.
void CNode::SetHandDrawnPoints(const std::vector<SVector3>& aStroke, float fCurveFit, int nStyle)
{
    if (!m_pHandDrawn)
        return;
    SHandDrawnRecord& record = *m_pHandDrawn;
    const float fResample = GetResampleCurveFitScalar();
    // Stored divided by the resample scalar because RefitHandDrawn multiplies by it: a fit of 3
    // with scalar 2 is stored as 1.5, and the refit uses 3. A scalar of 0 stores the fit
    // undivided.
    record.m_fControlPointScalar = fResample != 0.0f ? fCurveFit / fResample : fCurveFit;
    record.m_vHandDrawnPoints = aStroke;
    // On a first-level node the first handle points up, so a trunk leaves the ground straight.
    const bool bUpStart = m_pGenerator != nullptr && m_pGenerator->GetLevel() == 1;
    FitControlPointsToPolyline(record.m_vTransformedControlPoints, ToStartFrame(record), record.m_fControlPointScalar,
                               nStyle, bUpStart);
    record.m_vControlPointStyles.assign(record.m_vTransformedControlPoints.size(), nStyle);
    DropStaleOffsets(record);
    Invalidate();
}

// Gives the stroke where the parent carries it now, not where it was drawn. Without a record the
// caller's vector is left untouched.
void CNode::GetHandDrawnPointsWorld(std::vector<SVector3>& aPoints) const
{
    if (!m_pHandDrawn)
        return;
    const SHandDrawnRecord& record = *m_pHandDrawn;
    const SParentFrame frame = QueryParentFrame(GetParentNode(), m_fAbsoluteStartPercent, m_fAngleStartPercent,
                                                m_uiSeedId, m_pGenerator);
    // Out of the frame of the drawing and into the present one. If the start was the origin and
    // the attachment is now at (5, 0, 0) with the same frame, (1, 0, 2) becomes (6, 0, 2).
    const SMatrix3x3 matMap = Multiply(frame.m_matFrame, record.m_matStartInverse);
    aPoints.resize(record.m_vHandDrawnPoints.size());
    for (std::size_t i = 0; i < aPoints.size(); ++i)
        aPoints[i] = matMap.Transform(record.m_vHandDrawnPoints[i] - record.m_vecStartPos) + frame.m_vecPosition;
}

// Fits the polygon again from the stroke. An edited polygon is first turned into a new stroke,
// because fitting the old one would lose the edits.
void CNode::RefitHandDrawn()
{
    if (!m_pHandDrawn || m_pHandDrawn->m_vHandDrawnPoints.empty() || !m_pHandDrawn->m_bBuilt)
        return;
    SHandDrawnRecord& record = *m_pHandDrawn;
    if (CTreeModel* pModel = ModelOf(m_pGenerator))
        pModel->RemoveControlPoints(this, true);

    if (record.m_bControlPointsEdited)
    {
        const std::size_t nEntries = record.m_vTransformedControlPoints.size();
        if (nEntries < 2)
            return;
        // Bake the dragged polygon into a new stroke, in today's world.
        SMatrix3x3 matSurface;
        GetSurfaceFrame(matSurface);
        const SParentFrame frame = QueryAttachmentFrame(GetParentNode(), m_fAbsoluteStartPercent,
                                                        m_fAngleStartPercent, m_nAnchorIndex, m_uiSeedId,
                                                        m_pGenerator);
        const SMatrix3x3 matMap = Multiply(matSurface, m_matStartFrame);
        // Offsets count only when there is one for every entry; otherwise the index would not pair
        // them with the polygon.
        const bool bOffsets = record.m_vControlPointOffsets.size() == nEntries;
        std::vector<SVector3> aWorld(nEntries);
        for (std::size_t i = 0; i < nEntries; ++i)
        {
            SVector3 vecEntry = record.m_vTransformedControlPoints[i];
            if (bOffsets)
                vecEntry += record.m_vControlPointOffsets[i];
            aWorld[i] = matMap.Transform(vecEntry) + frame.m_vecPosition;
        }
        // They are part of the baked points now, and keeping them would apply each move twice.
        record.m_vControlPointOffsets.clear();
        // The new stroke has as many points as the old one, which is why the old one must still be
        // there to be counted.
        ResampleBezierPoints(aWorld, int(record.m_vHandDrawnPoints.size()), record);
        // Must come before the fit below: ToStartFrame has to see the baked points from the start
        // they were baked with.
        SetStart(record, frame.m_vecPosition, Multiply(matSurface, frame.m_matFrame));
        // Cleared so that the next refit starts from the new stroke instead of baking again.
        record.m_bControlPointsEdited = 0;
    }

    const int nStyle = GetResampleControlPointStyle();
    const bool bUpStart = m_pGenerator != nullptr && m_pGenerator->GetLevel() == 1;
    FitControlPointsToPolyline(record.m_vTransformedControlPoints, ToStartFrame(record),
                               GetResampleCurveFitScalar() * record.m_fControlPointScalar, nStyle, bUpStart);
    // Every entry gets the resample style, so styles set on single control points are lost in a
    // refit.
    record.m_vControlPointStyles.assign(record.m_vTransformedControlPoints.size(), nStyle);
    DropStaleOffsets(record);
    Invalidate();
}

bool CNode::ClearHandDrawn()
{
    if (!m_pHandDrawn)
        return false;
    m_pHandDrawn.reset();
    if (CTreeModel* pModel = ModelOf(m_pGenerator))
        pModel->RemoveControlPoints(this, true);
    if (m_apCommonEditProperties)
    {
        // Allows forces again, the reverse of what SetHandDrawnFlag does.
        if (ZelProperty* pProperty = FindProperty(QStringLiteral("Forces:Allow forces")))
            pProperty->SetBool(true);
    }
    return false;
}

// ---- Control points ----

void CNode::DeleteControlPoints(int nEntry, ZelDisplayObject* /*pRequester*/)
{
    if (!m_pHandDrawn)
        return;
    SHandDrawnRecord& record = *m_pHandDrawn;
    const int nCount = int(record.m_vTransformedControlPoints.size());
    // Four entries are a single cubic segment: two control points and the two handles between
    // them.
    if (nCount <= 4)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning> The last two control points cannot be deleted (delete the node instead).\n");
        return;
    }
    // Earlier marks survive the resize, so several calls can collect entries before
    // RemoveSelectedHandDrawnPoints erases them together. The marks are indices into the present
    // polygon.
    record.m_vDeleteMarks.resize(std::size_t(nCount), false);
    if (nEntry < 0 || nEntry >= nCount)
        return;
    // A control point goes together with its handles, so the polygon keeps its layout.
    int nFirst = nEntry - 1;
    // Of 7 entries, 3 marks 2 to 4, the first marks 0 to 2 and the last marks 4 to 6. At the ends
    // the neighbour's near handle goes too, so the polygon again starts and ends on a control
    // point.
    if (nEntry == 0)
        nFirst = 0;
    else if (nEntry == nCount - 1)
        nFirst = nCount - 3;
    for (int i = nFirst; i < nFirst + 3; ++i)
        record.m_vDeleteMarks[std::size_t(i)] = true;
}

void CNode::RemoveSelectedHandDrawnPoints()
{
    if (!m_pHandDrawn)
        return;
    if (CTreeModel* pModel = ModelOf(m_pGenerator))
        pModel->RemoveControlPoints(this, true);
    SHandDrawnRecord& record = *m_pHandDrawn;
    std::size_t i = 0;
    // After an erase i stays put, because the next entry has moved into its place; the marks
    // shrink in step with the polygon. Marks on 2, 3 and 4 are therefore all erased at i = 2.
    while (i < record.m_vDeleteMarks.size() && i < record.m_vTransformedControlPoints.size())
    {
        if (!record.m_vDeleteMarks[i])
        {
            ++i;
            continue;
        }
        const auto nAt = std::ptrdiff_t(i);
        record.m_vTransformedControlPoints.erase(record.m_vTransformedControlPoints.begin() + nAt);
        // Offsets and styles may be shorter than the polygon or empty, so each is checked on its
        // own.
        if (i < record.m_vControlPointOffsets.size())
            record.m_vControlPointOffsets.erase(record.m_vControlPointOffsets.begin() + nAt);
        if (i < record.m_vControlPointStyles.size())
            record.m_vControlPointStyles.erase(record.m_vControlPointStyles.begin() + nAt);
        record.m_vDeleteMarks.erase(record.m_vDeleteMarks.begin() + nAt);
    }
    record.m_vDeleteMarks.clear();
    Invalidate();
}

// Adds one control point with its two handles after nEntry: in the middle of the following
// segment, or beyond the end when nEntry is the last entry.
void CNode::InsertControlPoint(int nEntry)
{
    if (!m_pHandDrawn)
        return;
    if (CTreeModel* pModel = ModelOf(m_pGenerator))
        pModel->RemoveControlPoints(this, true);
    SHandDrawnRecord& record = *m_pHandDrawn;
    std::vector<SVector3>& aPolygon = record.m_vTransformedControlPoints;
    const int m = int(aPolygon.size());
    // Compared before the polygon grows. A list that does not match its length is left alone,
    // since the index would pair it wrongly.
    const bool bOffsets = int(record.m_vControlPointOffsets.size()) == m;
    const bool bStyles = int(record.m_vControlPointStyles.size()) == m;
    auto entryWithOffset = [&](int i) {
        return bOffsets ? aPolygon[std::size_t(i)] + record.m_vControlPointOffsets[std::size_t(i)]
                        : aPolygon[std::size_t(i)];
    };
    // A queued request may name an entry of a polygon that has changed since.
    if (nEntry >= 0 && nEntry < m)
    {
        // For 4 entries and nEntry 0 the three new ones go in at index 2. The new control point is
        // then entry 3 of 7, and the old second handle moves to 5.
        if (nEntry + 2 < m)
        {
            const SVector3 a = entryWithOffset(nEntry + 1);
            const SVector3 z = entryWithOffset(nEntry + 2);
            // The middle value is the control point and the outer two are its handles: between
            // handles at 0 and 10 they lie at 2, 5 and 8.
            const std::vector<SVector3> aNew = {a + (z - a) * 0.2f, a + (z - a) * 0.5f, a + (z - a) * 0.8f};
            aPolygon.insert(aPolygon.begin() + (nEntry + 2), aNew.begin(), aNew.end());
            // The new positions already contain the offsets of their neighbours, so their own
            // start at zero.
            if (bOffsets)
                record.m_vControlPointOffsets.insert(record.m_vControlPointOffsets.begin() + (nEntry + 2), 3,
                                                     SVector3());
            if (bStyles)
                record.m_vControlPointStyles.insert(record.m_vControlPointStyles.begin() + (nEntry + 2), 3, 0);
        }
        else if (m >= 4 && nEntry >= 3)
        {
            // p is the old end and q the control point before it, both copied before the resize
            // can move the storage. With q at 0 and p at 10 the new entries lie at 14, 20 and 26,
            // the last being the new end.
            const SVector3 p = entryWithOffset(nEntry);
            const SVector3 q = entryWithOffset(nEntry - 3);
            aPolygon.resize(std::size_t(m + 3));
            if (bOffsets)
                record.m_vControlPointOffsets.resize(std::size_t(m + 3));
            if (bStyles)
                record.m_vControlPointStyles.resize(std::size_t(m + 3), 0);
            // The new end continues the last segment's direction beyond the old end.
            aPolygon[std::size_t(nEntry + 1)] = p + (p - q) * 0.4f;
            aPolygon[std::size_t(nEntry + 2)] = p + (p - q);
            aPolygon[std::size_t(nEntry + 3)] = p + (p - q) * 1.6f;
            for (int i = nEntry + 1; i <= nEntry + 3; ++i)
            {
                if (bOffsets)
                    record.m_vControlPointOffsets[std::size_t(i)] = SVector3();
                if (bStyles)
                    record.m_vControlPointStyles[std::size_t(i)] = 0;
            }
        }
    }
    // Reached for an index out of range as well, because the control points were removed above in
    // that case too.
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->SelectionChanged(false);
    Invalidate();
}

// Works through the property that allows forces: it is switched off here, and ClearHandDrawn
// switches it on again. Without common edit properties nothing happens.
void CNode::SetHandDrawnFlag()
{
    if (!m_apCommonEditProperties)
        return;
    if (ZelProperty* pProperty = FindProperty(QStringLiteral("Forces:Allow forces")))
        pProperty->SetBool(false);
}

// Gives each force property of the node the enable state of the generator's property of the same
// name. Only that option is copied; the curves themselves are left alone.
void CNode::ClearHandDrawnProperties()
{
    if (m_pGenerator == nullptr)
        return;
    for (SCurveParameter& parameter : m_vecForceParameters)
    {
        CSplineProperty* pNodeProperty = parameter.m_pNodeProperty;
        if (pNodeProperty == nullptr)
            continue;
        // The cast gives null both when the generator has no property of that name and when it is
        // not a spline; the node's property then keeps its state.
        auto* pGeneratorProperty = dynamic_cast<CSplineProperty*>(m_pGenerator->FindProperty(pNodeProperty->GetName()));
        if (pGeneratorProperty == nullptr)
            continue;
        pNodeProperty->SetOption(CSplineProperty::kEnableState,
                                 pGeneratorProperty->HasOption(CSplineProperty::kEnableState));
        pNodeProperty->ValueChanged();
    }
}
