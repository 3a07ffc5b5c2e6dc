/*
 * Builds the root's disc and answers the geometric questions asked about it: where children
 * attach, where a ray meets the ground and where the handles sit. ComputeSpine stores the scaled
 * radius and rebuilds both meshes; attachment, projection, length and batch submission then rely
 * on that stored radius, so it must run again after the radius or the size scalar changes. Sink
 * and roll are read from the settings at each query, while the meshes keep the values of the last
 * ComputeSpine. A roll of 1 means half a turn throughout, which keeps ring, attachments and
 * handles aligned.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/CSplineProperty.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SVertexAttributes.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/SManipulatorHandleList.h"
#include "mesh/SRayHit.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr float kfDiscPi = 3.14159265f;
constexpr float kfDiscTwoPi = 2.0f * kfDiscPi;
// Below this radius the ring keeps 1024 segments.
constexpr int knMinimumSegments = 1024;
// The ring only outlines the disc: more segments than this show nothing more, and a huge radius
// would otherwise overflow the count and ask for gigabytes of vertices.
constexpr int knMaximumSegments = 65536;

// Packed with alpha in the top byte and red in the lowest, the same layout GetDiscColor assembles.
constexpr std::uint32_t kuOpaqueBlack = 0xFF000000u;
constexpr std::uint32_t kuOpaqueBlue = 0xFFFF0000u;

// Rounds to the nearest step and clamps, so 0.5 gives 128 and 1.2 gives 255. Without the clamp an
// oversized channel would spill into its neighbour when GetDiscColor shifts and combines the
// bytes.
std::uint32_t ColorByte(float fValue)
{
    return std::uint32_t(std::clamp(int(255.0f * fValue + 0.5f), 0, 255));
}

// The wind evaluation state does not exist yet, so no wind kind asks for the blue default.
bool IsBlueDefaultWindKind(const CTreeModel* /*pModel*/)
{
    return false;
}

// The plane z = -sink hit by the ray, ahead of its origin.
bool HitGround(const SPlane& plane, const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecHit)
{
    float fT = 0.0f;
    return plane.IntersectRay(vecOrigin, vecDirection, vecHit, fT);
}
} // namespace

// ---- The disc ----

std::uint32_t CStartNode::GetDiscColor() const
{
    const CTreeModel* pModel = GetModel();
    if (pModel != nullptr && pModel->IsComputingVertexColors())
    {
        // Red 1, green 0.5 and blue 0 pack to 0xFF0080FF.
        return ColorByte(GetFloatSetting(R_VERTEX_COLOR_RED)) | ColorByte(GetFloatSetting(R_VERTEX_COLOR_GREEN)) << 8 |
               ColorByte(GetFloatSetting(R_VERTEX_COLOR_BLUE)) << 16 | 0xFF000000u;
    }
    return IsBlueDefaultWindKind(pModel) ? kuOpaqueBlue : kuOpaqueBlack;
}

// Chooses between the same cases as GetDiscColor, but returns the settings as they are, neither
// rounded nor clamped to 0..1. A change to the choice of colour has to be made in both methods.
std::array<float, 3> CStartNode::GetVertexColor() const
{
    const CTreeModel* pModel = GetModel();
    if (pModel != nullptr && pModel->IsComputingVertexColors())
        return {GetFloatSetting(R_VERTEX_COLOR_RED), GetFloatSetting(R_VERTEX_COLOR_GREEN),
                GetFloatSetting(R_VERTEX_COLOR_BLUE)};
    if (IsBlueDefaultWindKind(pModel))
        return {0.0f, 0.0f, 1.0f};
    return {0.0f, 0.0f, 0.0f};
}

void CStartNode::ComputeSpine()
{
    SetState(NS_VALID_POSITION, true);
    m_nComputeMarker = 0;
    // Set before anything else is built, since the ring below and the later disc queries use this
    // scaled value rather than the raw setting.
    m_fRadius = GetFloatSetting(R_RADIUS) * GetSizeScalar();

    // 32 - trunc(-10 r): only radii above 99.2 go beyond the minimum.
    const float fSegments = 32.0f - std::trunc(m_fRadius * -10.0f);
    // The limits are compared as floats so that a huge value is never converted to int, which
    // would be undefined. A radius of 150 gives 1532 segments; one of 6600 would give 66032 and is
    // capped at 65536.
    int nSegments = knMinimumSegments;
    if (fSegments > float(knMaximumSegments))
        nSegments = knMaximumSegments;
    else if (fSegments > float(knMinimumSegments))
        nSegments = int(fSegments);
    const std::uint32_t n = std::uint32_t(nSegments);
    const float fSink = GetFloatSetting(R_SINK);
    const float fRoll = GetFloatSetting(R_ROLL);

    // The outline holds n + 1 ring vertices, the last repeating the first, plus the centre; its
    // indices are n segments and one radius line. The face needs no centre and has n - 1
    // triangles. For n = 1024 that is 1026 vertices and 2050 indices for the outline, 1025 and
    // 3069 for the face.
    m_outlineMesh.ResizeVertices(n + 2);
    m_outlineMesh.ResizeIndices(2 * n + 2);
    m_faceMesh.ResizeVertices(n + 1);
    m_faceMesh.ResizeIndices(3 * (n - 1));

    SMeshVertex vertex;
    GetDefaultVertexAttributes(vertex.m_sAttributes);
    vertex.m_afAnchor[0] = 0.0f;
    vertex.m_afAnchor[1] = 0.0f;
    vertex.m_afAnchor[2] = 0.0f;
    vertex.m_afAnchor[3] = 1.0f;
    vertex.m_uiColor = GetDiscColor();

    // Only the orientation of the start frame turns the ring; no translation is added.
    const SVector3 vecRow0 = m_matStartFrame.GetRow(0);
    const SVector3 vecRow1 = m_matStartFrame.GetRow(1);
    const SVector3 vecRow2 = m_matStartFrame.GetRow(2);
    for (std::uint32_t j = 0; j <= n; ++j)
    {
        // Half the roll is added as a fraction of a full turn, which equals the pi * roll used by
        // GetPositionAt. The two must stay equal, or children would sit at other angles than the
        // drawn ring suggests.
        const float fTheta = (float(j) / float(n) + fRoll / 2.0f) * kfDiscTwoPi;
        vertex.m_vecPosition = vecRow0 * (std::cos(fTheta) * m_fRadius) + vecRow1 * (std::sin(fTheta) * m_fRadius) -
                               vecRow2 * fSink;
        m_outlineMesh.m_pVertices[j] = vertex;
        m_outlineMesh.m_pVertexExtras[j] = SMeshVertexExtra();
        m_faceMesh.m_pVertices[j] = vertex;
        m_faceMesh.m_pVertexExtras[j] = SMeshVertexExtra();
    }
    // The centre, for the line that shows the roll.
    vertex.m_vecPosition = SVector3(0.0f, 0.0f, -fSink);
    m_outlineMesh.m_pVertices[n + 1] = vertex;
    m_outlineMesh.m_pVertexExtras[n + 1] = SMeshVertexExtra();

    for (std::uint32_t k = 0; k < n; ++k)
    {
        m_outlineMesh.m_pIndices[2 * k] = k;
        m_outlineMesh.m_pIndices[2 * k + 1] = k + 1;
    }
    // Joins the centre to ring vertex 0, the point at angular fraction 0, so the line turns with
    // the roll.
    m_outlineMesh.m_pIndices[2 * n] = n + 1;
    m_outlineMesh.m_pIndices[2 * n + 1] = 0;

    // A fan from vertex n, which lies where vertex 0 lies.
    for (std::uint32_t l = 0; l + 1 < n; ++l)
    {
        // The first triangle (n, 0, 1) has no area because n and 0 coincide; the last is (n, n -
        // 2, n - 1), which closes the disc.
        m_faceMesh.m_pIndices[3 * l] = n;
        m_faceMesh.m_pIndices[3 * l + 1] = l;
        m_faceMesh.m_pIndices[3 * l + 2] = l + 1;
    }

    if (m_pCage)
        m_pCage->ComputeSpine();
}

bool CStartNode::GetAttachmentFrame(float fPosition, float fAngle, int /*nAnchorIndex*/, SVector3& vecPosition,
                                    SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                    float& fAttachRadius, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                                    CGenerator* /*pGenerator*/, bool /*bFlag*/)
{
    const float fRoll = GetFloatSetting(R_ROLL);
    vecPosition = GetPositionAt(fPosition, fAngle);
    // X along the circle towards growing angle, Y towards the centre; a roll of 1 is half a turn.
    matFrame.SetIdentity();
    // At angle 0 and roll 0 the point lies on +X and the frame is turned by 90 degrees, so its X
    // points along +Y and its Y along -X, back to the centre. The roll term matches the one in
    // GetPositionAt.
    matFrame.RotateZ(360.0f * fAngle + 90.0f + 180.0f * fRoll);
    matParentFrame = matFrame;
    fAttachValue = 0.0f;
    fAttachRadius = -1.0f;
    return true;
}

// fPosition runs from 0 at the centre to 1 at the rim and is not clamped. With radius 4, sink 1
// and roll 0, position 0.5 and angle 0.25 give (0, 2, -1).
SVector3 CStartNode::GetPositionAt(float fPosition, float fAngle) const
{
    const float fTheta = kfDiscTwoPi * fAngle + kfDiscPi * GetFloatSetting(R_ROLL);
    const float fDistance = fPosition * m_fRadius;
    return {fDistance * std::cos(fTheta), fDistance * std::sin(fTheta), -GetFloatSetting(R_SINK)};
}

// fAngle receives the disc's roll in degrees, not the angle of the point, and is left untouched
// when the method returns false.
bool CStartNode::ProjectToDisc(const SVector3& vecPoint, float& fU, float& fV, float& fAngle) const
{
    const CTreeModel* pModel = GetModel();
    const bool bProjects = pModel != nullptr && (pModel->GetDrawFlags() & kuDiscProjectionFlag) != 0;
    // The distance is measured in space from the sunken centre, so height above the disc counts
    // too. The strict comparison also rejects every point when the radius is 0, which keeps the
    // division below from dividing by zero.
    const float fDistance = (vecPoint - SVector3(0.0f, 0.0f, -GetFloatSetting(R_SINK))).Length();
    if (!bProjects || fDistance >= m_fRadius)
    {
        fU = -1.0f;
        fV = 0.0f;
        return false;
    }
    fU = fDistance / m_fRadius;
    const float fRollDegrees = 180.0f * GetFloatSetting(R_ROLL);
    // Undoes the start frame and the roll together, so that the angle is measured from the disc's
    // own zero line.
    SMatrix3x3 matInverse = m_matStartFrame;
    matInverse.RotateZ(fRollDegrees);
    matInverse.Invert();
    const SVector3 vecLocal = matInverse.Transform(vecPoint);
    // The result lies between -0.5 and 0.5, so points on the negative Y side get a negative
    // fraction instead of one above 0.5.
    fV = std::atan2(vecLocal.y, vecLocal.x) / kfDiscTwoPi;
    fAngle = fRollDegrees;
    return true;
}

SPlane CStartNode::GetGroundPlane() const
{
    // The second argument is the plane's offset, not its height: a sink of 2 puts the plane at z =
    // -2.
    return SPlane(SVector3(0.0f, 0.0f, 1.0f), GetFloatSetting(R_SINK));
}

// The plane is unbounded here, so a hit beyond the rim counts as well. On a miss the caller's hit
// record stays unchanged.
bool CStartNode::IntersectRay(const SVector3& vecOrigin, const SVector3& vecDirection, SRayHit& hit)
{
    SVector3 vecHit;
    if (!HitGround(GetGroundPlane(), vecOrigin, vecDirection, vecHit))
        return false;
    hit = SRayHit();
    hit.m_vPoint = vecHit;
    hit.m_vNormal = SVector3(0.0f, 0.0f, 1.0f);
    return true;
}

bool CStartNode::IntersectRayFrame(const SVector3& vecOrigin, const SVector3& vecDirection, SVector3& vecPosition,
                                   SMatrix3x3& matFrame)
{
    const SPlane plane = GetGroundPlane();
    SVector3 vecHit;
    // The reversed ray is tried first. From z = 5 with no sink, an upward direction finds the
    // ground through its reversal, and a downward one through the second test.
    if (!HitGround(plane, vecOrigin, -vecDirection, vecHit) && !HitGround(plane, vecOrigin, vecDirection, vecHit))
        return false;
    vecPosition = vecHit;
    // Tangent X, binormal Y and the plane's normal Z.
    matFrame.SetIdentity();
    return true;
}

// ---- Sizes ----

float CStartNode::GetLength() const
{
    // Before the first ComputeSpine the stored radius is 0 and this returns 0.001.
    return m_fRadius + 0.001f;
}

float CStartNode::GetStrokeSpacingBase() const
{
    return 0.5f;
}

// Returns the setting without the size scalar: with a setting of 3 and a scalar of 2 this is 3,
// although the disc's radius is 6.
float CStartNode::GetParentLengthFactor(CGenerator* pGenerator, const PropertyList& aGeneratorProperties) const
{
    ZelProperty* pRadius = FindGeneratorProperty("Shape:Radius");
    return pRadius != nullptr ? pRadius->GetFloat() : CNode::GetParentLengthFactor(pGenerator, aGeneratorProperties);
}

void CStartNode::SetCommonEdits(float fFactor, const QString& strUndoLabel)
{
    // The radius stays: the scaled size scalar scales the disc.
    if (ZelProperty* pSize = FindGeneratorProperty("Generation:Size scalar"); pSize != nullptr && pSize->IsSplineProperty())
    {
        // The IsSplineProperty test above is what makes this cast valid.
        auto* pSpline = static_cast<CSplineProperty*>(pSize);
        pSpline->SetValue(pSpline->GetBaseValue() * fFactor);
        pSpline->ValueChanged();
    }
    // ComputeSpine does not multiply the sink by the size scalar, so it has to be scaled here to
    // keep its proportion to the disc. Keys the generator lacks are skipped.
    for (const char* szKey : {"Shape:Sink", "Level of Detail:Near", "Level of Detail:Far",
                              "Level of Detail:Billboard start", "Level of Detail:Billboard end"})
    {
        if (ZelProperty* pProperty = FindGeneratorProperty(szKey))
            pProperty->SetReal(pProperty->GetReal() * double(fFactor));
    }
    CNode::SetCommonEdits(fFactor, strUndoLabel);
}

// ---- Drawing ----

bool CStartNode::IsDrawable(bool /*bWithAncestors*/) const
{
    return true;
}

void CStartNode::SubmitRenderBatches(int nKey, int nRow, int nBucket, int nBucketCount, bool bForce)
{
    // bForce bypasses this test alone; hidden, removed or deleted roots still submit nothing.
    if (TestState(NS_BATCHES_SUBMITTED) && !bForce)
        return;
    if (IsHidden() || TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    if (m_pGenerator == nullptr || m_pGenerator->IsHidden() || m_fRadius == 0.0f)
        return;
    // Reducing by the bucket count assigns the root to one bucket: a random value of 7 with 3
    // buckets gives bucket 1. The maximum guards against a modulo by zero. Leaving before the
    // submitted flag is set lets a later call for the right bucket through.
    if (nBucket != m_nRandomBucket % std::max(nBucketCount, 1))
        return;
    // The batches receive the addresses of the member meshes, not copies.
    m_pGenerator->AddRenderBatch(knOutlineShaderClass, nKey, -1, nRow, nBucket, 0, &m_outlineMesh, 0, 0, 0);
    m_pGenerator->AddRenderBatch(knFaceShaderClass, nKey, -1, nRow, nBucket, 0, &m_faceMesh, 0, 0, 0);
    SetState(NS_BATCHES_SUBMITTED, true);
}

void CStartNode::Draw(bool bDrawChildren, int nLevel, int nMode, const SCameraView& view)
{
    if (m_pCage)
        m_pCage->Draw(bDrawChildren, nLevel, nMode, view);
    CNode::Draw(bDrawChildren, nLevel, nMode, view);
}

// ---- Manipulators ----

void CStartNode::CreateManipulators(SManipulatorHandleList& handles)
{
    // The base class goes first and the root's three handles are added behind whatever the list
    // then holds. UpdateManipulators needs that room and the stored pointer, so it comes last.
    CNode::CreateManipulators(handles);
    handles.m_aHandles.resize(handles.m_aHandles.size() + 3);
    m_pHandles = &handles;
    UpdateManipulators();
}

void CStartNode::UpdateManipulators()
{
    // Until CreateManipulators has supplied a list there is nothing to update.
    if (m_pHandles == nullptr)
        return;
    const char* aszNames[] = {"Radius", "Roll", "Sink"};
    // All three handles share one position and one rolled frame; a roll of 0.5 turns them by 90
    // degrees.
    SMatrix3x3 matFrame = m_matStartFrame;
    matFrame.RotateZ(180.0f * GetFloatSetting(R_ROLL));
    const SVector3 vecPosition = m_vecStartPosition - SVector3(0.0f, 0.0f, GetFloatSetting(R_SINK));
    for (int i = 0; i < 3; ++i)
    {
        const int nHandle = m_nManipulatorHandles + i;
        // The base index and the list could disagree, so each slot is checked before it is
        // written; the first bad one ends the update, leaving the remaining handles as they were.
        if (nHandle < 0 || nHandle >= m_pHandles->GetCount())
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>[INTERNAL WARNING]Node manipulator out of bounds [%s, %d].\n",
                                    qPrintable(GetName()), nHandle);
            return;
        }
        SManipulatorHandle& handle = m_pHandles->m_aHandles[size_t(nHandle)];
        handle.m_nKind = SManipulatorHandle::knKindNode;
        handle.m_pNode = this;
        handle.m_strName = QString::fromLatin1(aszNames[i]);
        handle.m_vecPosition = vecPosition;
        handle.m_matFrame = matFrame;
        // The radius and roll handles lie in the disc's plane.
        if (i < 2)
            handle.m_matFrame.RotateY(90.0f);
        handle.m_uActive = 1;
    }
}
