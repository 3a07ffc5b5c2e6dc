/*
 * Places the zone in space and answers where children sit on it. In the structure pass
 * ComputeSpine derives the centre, radius, area and turned start frame, then has BuildZoneMesh or
 * BuildOutline make the surface, and last sets the bounding box from the one in use.
 * GetAttachmentFrame and IntersectSurfaceRay later read that stored state, so they answer for the
 * last structure pass. m_bZoneMeshMode decides which surface counts, because meshes from an
 * earlier pass can stay stored while the disc is in use.
 */
#include "nodes/zone/CZoneNode.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
constexpr float kfZoneRadiansToDegrees = 180.0f / std::numbers::pi_v<float>;

// The angle between two unit vectors in degrees, its cosine clamped so that rounding never gives NaN.
float ZoneAngleBetween(const SVector3& a, const SVector3& b)
{
    return std::acos(std::clamp(a.Dot(b), -1.0f, 1.0f)) * kfZoneRadiansToDegrees;
}

// Turns every row of the frame about a world axis (unit) by fDegrees, right-handed.
void ZoneRotateAboutWorldAxis(SMatrix3x3& matFrame, const SVector3& vecAxis, float fDegrees)
{
    const float fRadians = fDegrees / kfZoneRadiansToDegrees;
    const float c = std::cos(fRadians);
    const float s = std::sin(fRadians);
    for (int i = 0; i < 3; ++i)
    {
        const SVector3 v = matFrame.GetRow(i);
        matFrame.SetRow(i, v * c + vecAxis.Cross(v) * s + vecAxis * (vecAxis.Dot(v) * (1.0f - c)));
    }
}

SVector3 ZoneNormalized(const SVector3& v)
{
    return v.LengthSquared() > 0.0f ? v.Normalized() : v;
}
} // namespace

// ---- Structure pass ----

void CZoneNode::ComputeSpine()
{
    // The surface children cast on is rebuilt with the zone mesh.
    RefreshRayCast();
    SetState(NS_VALID_POSITION, false);
    SetState(NS_HAS_SKIN, false);
    if (!ComputeStartFrame(nullptr, nullptr, 0.0f))
    {
        // Without a start frame the zone has no place, so the mesh and the mode are dropped and
        // later queries cannot read the previous pass's mesh.
        SetState(NS_VALID_POSITION, false);
        m_aZoneMeshes.clear();
        m_bZoneMeshMode = false;
    }
    else
    {
        // The frame comes first because both builders read the centre and axes it stores.
        // BuildZoneMesh switches the mode on again itself, even when it finds no mesh.
        ComputeZoneFrame();
        m_bZoneMeshMode = false;
        if (ParamBool(R_MESHES_ENABLE))
            BuildZoneMesh();
        else
            BuildOutline();
    }
    UpdateBoundingBox();
}

void CZoneNode::BuildGeometry(std::uint8_t /*uState*/)
{
    if (m_bZoneMeshMode && ParamBool(R_INCLUDE_IN_MODEL))
        SetState(NS_HAS_SKIN, true);
}

void CZoneNode::UpdateBoundingBox()
{
    SBox box;
    if (TestState(NS_VALID_POSITION))
    {
        if (m_bZoneMeshMode)
        {
            if (!m_aZoneMeshes.empty())
            {
                const SSkinMesh& mesh = m_aZoneMeshes.front();
                const SVector3 vecAnchor = mesh.m_bAnchorValid ? mesh.m_vAnchor : SVector3();
                for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
                {
                    const SVector3& p = mesh.m_pVertices[i].m_vecPosition;
                    if (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.z))
                        continue;
                    box.AddPoint(p + vecAnchor);
                }
            }
        }
        else
        {
            // The disc gets a cube whatever its tilt: radius 2 around (0, 0, 5) gives (-2, -2, 3)
            // to (2, 2, 7).
            const SVector3 vecHalf(m_fRadius, m_fRadius, m_fRadius);
            box = SBox(m_vecCentre - vecHalf, m_vecCentre + vecHalf);
        }
    }
    SetBoundingBox(box);
}

void CZoneNode::ComputeZoneFrame()
{
    SMatrix3x3& frame = m_matStartFrame;
    // Placed at the origin, the zone takes the common edits as its centre and the world's axes as
    // its own. The early return also skips alignment, hang, the rotations and the sink.
    if (ParamBool(R_PLACE_AT_ORIGIN))
    {
        m_vecCentre = SVector3(GetCommonEditX(), GetCommonEditY(), GetCommonEditZ());
        frame.SetIdentity();
        // Radius and area as the settings give them, not the previous pass's (0 for a new node).
        const float r = std::max(1e-4f, ParamFloat(R_RADIUS));
        m_fRadius = r * GetSizeScalar();
        m_fArea = 2.0f * std::numbers::pi_v<float> * r * r * GetSizeScalar();
        m_fDistance = 0.0f;
        return;
    }
    frame.RotateX(ParamFloat(R_ANGLE) * 180.0f);

    // Distance. The maximum takes the node's edit after its curve, the minimum before it.
    const float t = GetPositionAlong();
    const SNodeParameter& maxParameter = m_aParameters[R_MAX_DISTANCE];
    // The difference isolates the node's own edit, which the curve must not scale. Base 10, edit 2
    // and a curve value of 0.5 give a maximum of 10 x 0.5 + 2 = 7; a minimum of base 4 and edit 2
    // gives 6 x 0.5 = 3.
    const float fMaxEdit = maxParameter.GetFloat(m_vecEdits) - maxParameter.GetBaseFloat();
    const float fMax = maxParameter.GetBaseFloat() * EvaluateParameterCurve(t, R_MAX_DISTANCE) + fMaxEdit;
    const float fMin = ParamFloat(R_MIN_DISTANCE) * EvaluateParameterCurve(t, R_MIN_DISTANCE);
    // A maximum below the minimum gives span 0, so the zone sits at the minimum. Between 3 and 7,
    // a distance of 0.5 with exponent 2 gives 0.25 x 4 + 3 = 4.
    const float fSpan = std::max(fMin, fMax) - fMin;
    float fDistance = std::pow(ParamFloat(R_DISTANCE), ParamFloat(R_EXPONENT)) * fSpan + fMin;
    fDistance *= GetSizeScalar();
    // Added after the size scalar, so this offset is not scaled with the zone; a negative radius
    // adds nothing.
    if (m_fAttachRadius >= 0.0f)
        fDistance = m_fAttachRadius / 0.85f + fDistance;
    m_fDistance = fDistance;
    m_vecCentre = m_vecStartPosition + frame.GetRow(2) * fDistance;

    // Alignment: turn about the own Z axis so that Y comes nearer to world up.
    const SVector3 vecUp(0.0f, 0.0f, 1.0f);
    const float a = ParamFloat(R_ALIGNMENT);
    if (a != 0.0f && ZoneAngleBetween(ZoneNormalized(frame.GetRow(1)), vecUp) > 0.001f)
    {
        const SVector3 vecZ = frame.GetRow(2);
        // World up projected onto the plane across Z, which is the nearest to up that a turn about
        // Z can bring Y.
        const SVector3 vecProjected = ZoneNormalized(vecZ.Cross(vecUp).Cross(vecZ));
        // The angle has no sign, so both directions are tried and the one ending nearer to up is
        // kept. With Z level, Y 30 degrees off and an alignment of 0.5, the trials end 15 and 45
        // degrees off, and the first of these wins.
        const float fPhi = ZoneAngleBetween(ZoneNormalized(frame.GetRow(1)), vecProjected);
        SMatrix3x3 first = frame;
        SMatrix3x3 second = frame;
        first.RotateZ(a * fPhi);
        second.RotateZ(-a * fPhi);
        const float fFirst = ZoneAngleBetween(ZoneNormalized(first.GetRow(1)), vecUp);
        const float fSecond = ZoneAngleBetween(ZoneNormalized(second.GetRow(1)), vecUp);
        frame = fSecond < fFirst ? second : first;
    }

    // Hang: turn the Z axis toward world up.
    const float h = ParamFloat(R_HANG);
    const SVector3 vecZ = ZoneNormalized(frame.GetRow(2));
    const float fTheta = ZoneAngleBetween(vecZ, vecUp);
    if (h != 0.0f && fTheta > 0.001f)
    {
        // This axis carries Z to up the shortest way; a hang of 0.5 lifts a level Z by 45 degrees.
        // A Z pointing straight down yields no axis and stays as it is.
        const SVector3 vecAxis = vecZ.Cross(vecUp);
        if (vecAxis.LengthSquared() > 0.0f)
            ZoneRotateAboutWorldAxis(frame, vecAxis.Normalized(), h * fTheta);
    }

    // Each setting is a share of a half turn, so 0.5 means 90 degrees. The turns build on the hung
    // frame and on one another, so their order matters.
    frame.RotateX(ParamFloat(R_OUT_ROTATION) * 180.0f);
    frame.RotateZ(ParamFloat(R_UP_ROTATION) * 180.0f);
    frame.RotateY(ParamFloat(R_RIGHT_ROTATION) * 180.0f);

    // The area stays twice the disc's: child counts of saved models depend on it.
    const float r = std::max(1e-4f, ParamFloat(R_RADIUS));
    m_fRadius = r * GetSizeScalar();
    m_fArea = 2.0f * std::numbers::pi_v<float> * r * r * GetSizeScalar();
    // The sink follows the final Z axis and so has to come after all rotations.
    m_vecCentre = m_vecCentre - frame.GetRow(2) * GetSink();
}

// ---- Frames for children ----

bool CZoneNode::GetAttachmentFrame(float fPosition, float fAngle, int /*nAnchorIndex*/, SVector3& vecPosition,
                                   SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                                   float& fAttachRadius, void* /*pDetails*/, std::uint32_t uiSeedId,
                                   CGenerator* pGenerator, bool bFlag)
{
    if (!TestState(NS_VALID_POSITION))
        return false;
    // With bFlag set, a mesh zone that finds no point gives the child none, rather than a place on
    // the disc. Without it the disc answers even in mesh mode.
    if (m_bZoneMeshMode && bFlag)
    {
        const bool bFound = FindPointOnZoneMesh(fPosition, fAngle, vecPosition, matFrame, uiSeedId, pGenerator);
        if (bFound)
        {
            matParentFrame = matFrame;
            fAttachValue = m_fAttachValue;
            fAttachRadius = -1.0f;
        }
        return bFound;
    }
    // fAngle is a share of a full turn and fPosition a share of the radius: 0.25 and 0.5 on radius
    // 2 give a point 1 unit along the frame's Y axis.
    const float fTurn = 360.0f * fAngle;
    const float fRadians = fTurn / kfZoneRadiansToDegrees;
    const float fOut = fPosition * m_fRadius;
    vecPosition = m_vecCentre + m_matStartFrame.GetRow(0) * (fOut * std::cos(fRadians)) +
                  m_matStartFrame.GetRow(1) * (fOut * std::sin(fRadians));
    matFrame = m_matStartFrame;
    matFrame.RotateZ(fTurn + (ParamBool(R_FAN_OUT_CHILDREN) ? 90.0f : 0.0f));
    matParentFrame = matFrame;
    fAttachValue = m_fAttachValue;
    fAttachRadius = -1.0f;
    return true;
}

bool CZoneNode::IntersectSurfaceRay(const SVector3& vecOrigin, const SVector3& vecDirection, float fTolerance,
                                    SVector3& vecHit) const
{
    if (!m_bZoneMeshMode || m_aZoneMeshes.empty() || m_aZoneMeshes.front().m_uiNumIndices == 0)
        return false;
    const SSkinMesh& mesh = m_aZoneMeshes.front();
    SMeshVertex hit;
    SMeshVertexExtra extra;
    float t = 0.0f;
    if (!mesh.IntersectRay(vecOrigin, vecDirection, hit, extra, t, 20.0f * fTolerance, 0, true, false, 0.0f))
        return false;
    vecHit = hit.m_vecPosition;
    return true;
}

// ---- Outline and disc ----

void CZoneNode::BuildOutline()
{
    const SVector3 vecX = m_matStartFrame.GetRow(0);
    const SVector3 vecY = m_matStartFrame.GetRow(1);
    SMeshVertex vertex;
    vertex.Init();
    vertex.m_vecNormal = SVector3(0.0f, 0.0f, 1.0f);
    vertex.m_vecBinormal = SVector3(0.0f, 1.0f, 0.0f);
    vertex.m_vecTangent = SVector3(1.0f, 0.0f, 0.0f);
    std::vector<SMeshVertex> aVertices(12, vertex);
    // Points 0 to 10 go round the ring in steps of 36 degrees, with 10 closing it on the place of
    // 0; point 11 is the centre.
    for (int i = 0; i <= 10; ++i)
    {
        const float fPhi = 2.0f * std::numbers::pi_v<float> * float(i) / 10.0f;
        aVertices[std::size_t(i)].m_vecPosition =
            m_vecCentre + (vecY * std::sin(fPhi) + vecX * std::cos(fPhi)) * m_fRadius;
    }
    aVertices[11].m_vecPosition = m_vecCentre;

    m_outline.Clear();
    m_outline.SetVertices(aVertices);
    m_outline.ResizeIndices(22);
    for (std::uint32_t i = 0; i < 10; ++i)
    {
        m_outline.m_pIndices[2 * i] = i;
        m_outline.m_pIndices[2 * i + 1] = i + 1;
    }
    m_outline.m_pIndices[20] = 11;
    m_outline.m_pIndices[21] = 0;

    // The disc is a fan around ring vertex 10 and needs no centre. Vertex 10 coincides with vertex
    // 0, so the first triangle has no area and the other eight fill the ten-sided shape.
    aVertices.pop_back();
    m_disc.Clear();
    m_disc.SetVertices(aVertices);
    m_disc.ResizeIndices(27);
    for (std::uint32_t i = 0; i < 9; ++i)
    {
        m_disc.m_pIndices[3 * i] = 10;
        m_disc.m_pIndices[3 * i + 1] = i;
        m_disc.m_pIndices[3 * i + 2] = i + 1;
    }
}
