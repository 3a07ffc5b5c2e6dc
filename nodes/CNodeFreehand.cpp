/*
 * Handles what a user adds to a node by hand: bends, vertex edits and click spots in m_pFreehand,
 * and the drawn curve in m_pHandDrawn. Both records are optional, and a null pointer means the
 * node has none. The click methods create the freehand record on demand, while the other methods
 * then do nothing or return a neutral value. Changes to bends and clicks end in Invalidate, but
 * the setters of the hand-drawn record only store their values. ResampleBezierPoints turns a
 * control polygon back into a stroke for RefitHandDrawn.
 */
#include "nodes/CNode.h"

#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SHandDrawnRecord.h"
#include "nodes/SNodeFreehandData.h"

#include <algorithm>

// ---- Bends ----

void CNode::ClearFreehandBends()
{
    // The current index stays as it was. GetCurrentBend checks it against the size, so an index
    // that outlives its bend yields null.
    if (m_pFreehand)
        m_pFreehand->m_aBends.clear();
    Invalidate();
}

// The index is one-based, so the upper limit is the count itself: with 3 bends, 7 becomes 3 and -2
// becomes 0.
void CNode::SetCurrentBendIndex(int nIndex)
{
    if (m_pFreehand)
    {
        // 0 means no current bend; a negative index would name none either.
        const int nBends = int(m_pFreehand->m_aBends.size());
        m_pFreehand->m_nCurrentBendIndex = std::clamp(nIndex, 0, nBends);
    }
    Invalidate();
}

int CNode::GetCurrentBendIndex() const
{
    return m_pFreehand ? m_pFreehand->m_nCurrentBendIndex : 0;
}

int CNode::GetBendCount() const
{
    return m_pFreehand ? int(m_pFreehand->m_aBends.size()) : 0;
}

bool CNode::SupportsBends() const { return false; }

// Index 1 is element 0 of the vector. The pointer leads into that vector, so it must not be kept
// across a change to the list of bends.
SFreehandBend* CNode::GetCurrentBend() const
{
    if (!m_pFreehand)
        return nullptr;
    const int nIndex = m_pFreehand->m_nCurrentBendIndex;
    if (nIndex <= 0 || nIndex > int(m_pFreehand->m_aBends.size()))
        return nullptr;
    return &m_pFreehand->m_aBends[size_t(nIndex - 1)];
}

// Walks from this node towards the root and folds each pending trim into the length scale. The
// walk ends at the first node without a generator or with a generator level below nLevel.
void CNode::ApplyPendingBendScales(int nLevel)
{
    for (CNode* pNode = this; pNode != nullptr; pNode = pNode->GetParentNode())
    {
        if (pNode->m_pGenerator == nullptr || pNode->m_pGenerator->GetLevel() < nLevel)
            break;
        // A node without bends is passed over, but its parents are still visited.
        if (!pNode->SupportsBends() || !pNode->m_pFreehand)
            continue;
        SNodeFreehandData& freehand = *pNode->m_pFreehand;
        // A negative fraction means nothing is pending, while 0 is a real value and brings the
        // scale to 0. With scale 0.8 and fraction 0.5 the scale becomes 0.4; the reset to -1 keeps
        // a second call from multiplying again.
        if (freehand.m_fTrimFraction >= 0.0f)
            freehand.m_fTrimLengthScale *= freehand.m_fTrimFraction;
        freehand.m_fTrimFraction = -1.0f;
    }
}

// ---- Vertex edits ----

SNodeVertexEdits* CNode::GetVertexEdits(int nSkin, int nLod, bool bCreate)
{
    // The table is not grown here: an index outside it gives null even with bCreate.
    if (!m_pFreehand || nSkin < 0 || nSkin >= int(m_pFreehand->m_aVertexEdits.size()))
        return nullptr;
    std::vector<std::unique_ptr<SNodeVertexEdits>>& aRow = m_pFreehand->m_aVertexEdits[size_t(nSkin)];
    if (nLod < 0 || nLod >= int(aRow.size()))
        return nullptr;
    std::unique_ptr<SNodeVertexEdits>& pEdits = aRow[size_t(nLod)];
    if (!pEdits && bCreate)
    {
        // Made on first demand and passed through ApplyNodeEdits with the node's own part buffer
        // before it is handed out. The record keeps ownership; the caller gets a plain pointer.
        pEdits = std::make_unique<SNodeVertexEdits>(nSkin, nLod);
        ApplyNodeEdits(*pEdits, *this, GetGeometryPartBuffer(nSkin, nLod), nSkin, nLod, nullptr, -1);
    }
    return pEdits.get();
}

// ---- Click spots ----

void CNode::AddClickSpot(int nAnchorIndex, float fFirst, float fSecond, int nClickPlace)
{
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    // This spot carries an anchor index and sets the override mark. AddClickSpotAt names no
    // anchor, clears the mark and sets both values to 0.3 instead.
    SClickSpot spot;
    spot.m_fPosition = fFirst;
    spot.m_fAngle = fSecond;
    spot.m_uClickPlace = std::uint32_t(nClickPlace);
    spot.m_nAnchorIndex = nAnchorIndex;
    spot.m_uOverride = 1;
    m_pFreehand->m_aSpots.push_back(spot);
    // The generator's batch mode follows the place of the latest click, whatever the earlier spots
    // hold.
    if (m_pGenerator != nullptr)
        m_pGenerator->SetBatchMode(nClickPlace);
    Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

void CNode::AddClickSpotAt(float fPosition, float fAngle, int nClickPlace)
{
    if (!m_pFreehand)
        m_pFreehand = std::make_unique<SNodeFreehandData>();
    SClickSpot spot;
    spot.m_fPosition = fPosition;
    spot.m_fAngle = fAngle;
    spot.m_uClickPlace = std::uint32_t(nClickPlace);
    spot.m_fFirstValue = 0.3f;
    spot.m_fSecondValue = 0.3f;
    spot.m_uOverride = 0;
    m_pFreehand->m_aSpots.push_back(spot);
    if (m_pGenerator != nullptr)
        m_pGenerator->SetBatchMode(nClickPlace);
    Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Only the spots go; the freehand record and the generator's batch mode stay.
void CNode::ClearClicks()
{
    if (m_pFreehand)
        m_pFreehand->m_aSpots.clear();
    Invalidate();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// ---- Deletion by the user ----

void CNode::MarkDeleted()
{
    // The state is set first, so the rebuild below already finds the node deleted. The node must
    // outlive that rebuild, because SetSelected still runs on it afterwards.
    SetState(NS_DELETED, true);
    if (m_pGenerator != nullptr)
    {
        if (CTreeModel* pModel = m_pGenerator->GetModel())
            pModel->RemoveControlPoints(this, true);
        m_pGenerator->Rebuild();
    }
    SetSelected(false);
}

// ---- Hand-drawn record ----

int CNode::GetHandDrawnPointCount() const
{
    // The result is the index of the last polygon entry, not the number of entries: 7 entries give
    // 6. An empty polygon gives -1, just like a missing record.
    if (!m_pHandDrawn)
        return -1;
    return int(m_pHandDrawn->m_vTransformedControlPoints.size()) - 1;
}

void CNode::SetHandDrawnStartHint(const SVector3& vecPosition, float fValue, const SVector3& vecDirection)
{
    if (!m_pHandDrawn)
        return;
    m_pHandDrawn->m_vecStartHintPos = vecPosition;
    m_pHandDrawn->m_fStartHintValue = fValue;
    m_pHandDrawn->m_vecStartHintDir = vecDirection;
    m_pHandDrawn->m_bStartHintSet = true;
}

void CNode::GetDrawingPlane(SVector3& vecNormal, float& fOffset) const
{
    vecNormal = SVector3(0.0f, 0.0f, 1.0f);
    fOffset = 0.0f;
}

// Without a record the caller's vector is left untouched, not emptied.
void CNode::CopyHandDrawnPoints(std::vector<SVector3>& aPoints) const
{
    if (m_pHandDrawn)
        aPoints = m_pHandDrawn->m_vHandDrawnPoints;
}

void CNode::GetSpinePolyline(std::vector<SVector3>& /*aPoints*/) const {}
void CNode::CreateControlPoints() {}
void CNode::ReleaseControlPoints() {}
void CNode::PrepareHandDrawnProperties(PropertyList& /*aGeneratorProperties*/) {}

// Offsets are stored at the size the curve was started with. If that was 2 and the size is now 4,
// the ratio is 2 and a move by 1 is stored as 0.5.
void CNode::MoveHandDrawnControlPoint(int nEntry, const SVector3& vecOffset)
{
    if (!m_pHandDrawn || nEntry < 0)
        return;
    const float fSizeScalar = GetSizeScalar();
    const float fRatio = m_pHandDrawn->m_fStartSizeScalar != 0.0f ? fSizeScalar / m_pHandDrawn->m_fStartSizeScalar
                                                                   : fSizeScalar;
    // A ratio of 0 stores a zero offset instead of dividing by it.
    const float fInverse = fRatio != 0.0f ? 1.0f / fRatio : 0.0f;
    if (nEntry == 0)
    {
        // Entry 0 shifts the start and adds up from call to call, while the other entries are
        // overwritten. So vecOffset is a step for entry 0 and the whole displacement for the rest.
        m_pHandDrawn->m_vecOffset += vecOffset * fInverse;
        return;
    }
    // The offsets exist only while control-point objects do; an entry beyond them has no object.
    if (nEntry < int(m_pHandDrawn->m_vControlPointOffsets.size()))
        m_pHandDrawn->m_vControlPointOffsets[size_t(nEntry)] = vecOffset * fInverse;
}

void CNode::SetHandDrawnControlPointStyle(int nEntry, int nStyle)
{
    if (!m_pHandDrawn || nEntry < 0 || nEntry >= int(m_pHandDrawn->m_vControlPointStyles.size()))
        return;
    m_pHandDrawn->m_vControlPointStyles[size_t(nEntry)] = nStyle;
}

float CNode::GetNewCurveFit() const { return 1.0f; }
int CNode::GetNewControlPointStyle() const { return 1; }
float CNode::GetResampleCurveFitScalar() const { return 1.0f; }
int CNode::GetResampleControlPointStyle() const { return 1; }

// With this mark set, RefitHandDrawn bakes the polygon and its offsets into a new stroke before it
// fits; without it the stored stroke is fitted again.
void CNode::LockHandDrawn()
{
    if (m_pHandDrawn)
        m_pHandDrawn->m_bControlPointsEdited = 1;
}

void CNode::GetSpineStartHint(SVector3& /*vecPosition*/, float& /*fValue*/, SVector3& /*vecDirection*/) const {}

// True means that the first control point may move, as CreateHandDrawnFromStroke sets it.
bool CNode::GetHandDrawnLock() const
{
    return m_pHandDrawn ? m_pHandDrawn->m_bAllowFirstControlPointToMove : false;
}

// Samples the chain at equal steps of its parameter, not of its length, so every segment gets the
// same share. aPoints must not be the record's own stroke, which is cleared before aPoints is
// read.
void ResampleBezierPoints(const std::vector<SVector3>& aPoints, int nCount, SHandDrawnRecord& record)
{
    std::vector<SVector3>& aOut = record.m_vHandDrawnPoints;
    aOut.clear();
    if (nCount <= 0 || aPoints.empty())
        return;
    // Only whole cubic segments take part; a chain without one, or a single sample, is its first point.
    const int nSegments = (int(aPoints.size()) - 1) / 3;
    if (nSegments < 1 || nCount < 2)
    {
        aOut.assign(size_t(nCount), aPoints.front());
        return;
    }
    // Neighbouring segments share an end point: 9 points hold 2 segments, so n is 7 and the last
    // two points are ignored.
    const int n = 3 * nSegments + 1;
    const float c = float(n - 1);
    aOut.resize(size_t(nCount));
    for (int i = 0; i < nCount; ++i)
    {
        const float a = float(i) / float(nCount - 1);
        // b is the first entry of the segment that holds a. With n = 7 and a = 0.75, int(2 x 0.75)
        // = 1 gives b = 3; the segment spans 0.5 to 1, so t is 0.5.
        const int b = 3 * int(float(n / 3) * a);
        // At a = 1 b is the last entry and no segment follows it, so the end point is taken as it
        // is instead of reading past the chain.
        if (b + 1 >= n)
        {
            aOut[size_t(i)] = aPoints[size_t(n - 1)];
            continue;
        }
        const float fLow = float(b) / c;
        const float fHigh = float(b + 3) / c;
        const float t = (a - fLow) / (fHigh - fLow);
        const float u = 1.0f - t;
        aOut[size_t(i)] = aPoints[size_t(b)] * (u * u * u) + aPoints[size_t(b + 1)] * (3.0f * t * u * u) +
                          aPoints[size_t(b + 2)] * (3.0f * t * t * u) + aPoints[size_t(b + 3)] * (t * t * t);
    }
}
