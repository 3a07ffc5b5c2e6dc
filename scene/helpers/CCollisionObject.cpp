/*
 * Keeps a sphere or capsule for collision as editable properties plus a transform. The object's
 * position is the sphere's centre or the capsule's first end, and the capsule runs from there
 * along the local Z axis by its height. SetShape turns two points and a radius into that form and
 * GetShape turns it back, while Update derives the bounding box from the same properties.
 */
#include "scene/helpers/CCollisionObject.h"

#include "framework/SBox.h"
#include "framework/SMatrix4x4.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <cfloat>
#include <cstdint>
#include <cstring>

CCollisionObject::CCollisionObject(CTreeModel* pOwner) : CArborvaneBaseObject(pOwner)
{
    m_pType = CreateProperty(QStringLiteral("Collision object:Type"), PT_INTEGER, 1);
    if (m_pType != nullptr)
        m_pType->SetEnumeration({QStringLiteral("Sphere"), QStringLiteral("Capsule")}, {});
    m_pRadius = CreateProperty(QStringLiteral("Collision object:Radius"), PT_REAL, 1);
    if (m_pRadius != nullptr)
        m_pRadius->SetReal(5.0);
    m_pHeight = CreateProperty(QStringLiteral("Collision object:Height"), PT_REAL, 1);
    if (m_pHeight != nullptr)
    {
        m_pHeight->SetClamp(0.1, double(FLT_MAX));
        m_pHeight->SetReal(10.0);
    }
    m_pUserData = CreateProperty(QStringLiteral("Collision object:User data"), PT_STRING, 1);
    CreateTransformProperties(true, true, false);
}

CCollisionObject::~CCollisionObject()
{
    FreeQuadric();
}

// Selecting a hidden object reveals it; deselecting does not hide it again.
void CCollisionObject::SetSelected(bool bSelected)
{
    ZelDisplayObject::SetSelected(bSelected);
    if (bSelected)
        SetHidden(false);
}

SGUID CCollisionObject::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0xd5, 0x4e, 0xfd, 0x46, 0x2f, 0x64, 0xb3, 0x4f,
                                               0x84, 0x44, 0x39, 0x0f, 0x96, 0xbe, 0xd4, 0x66};
    SGUID guid;
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CCollisionObject::GetTypeKey() const
{
    return QStringLiteral("Collision");
}

void CCollisionObject::Update()
{
    ZelDisplayObject::Update();
    const bool bCapsule = m_pType != nullptr && m_pType->GetInt() == knCapsule;
    if ((m_pType != nullptr && m_pType->IsChanged()) || (m_pRadius != nullptr && m_pRadius->IsChanged()) ||
        (m_pHeight != nullptr && m_pHeight->IsChanged()))
    {
        const float fRadius = m_pRadius != nullptr ? m_pRadius->GetFloat() : 0.0f;
        // The box is in local space, around the first end. For a capsule only the top moves:
        // radius 5 and height 10 give a Z range from -5 to 15.
        SBox box(SVector3(-fRadius, -fRadius, -fRadius), SVector3(fRadius, fRadius, fRadius));
        if (bCapsule)
        {
            box.m_vecMax.z = fRadius + (m_pHeight != nullptr ? m_pHeight->GetFloat() : 0.0f);
            if (box.m_vecMin.z > box.m_vecMax.z)
                std::swap(box.m_vecMin.z, box.m_vecMax.z);
        }
        SetBoundingBox(box);
    }
    // A sphere only disables the height; its value is kept and applies again when the type returns
    // to capsule.
    if (m_pHeight != nullptr)
        m_pHeight->SetEnabled(bCapsule);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestRedraw();
}

// Left empty so that no box is drawn for this object; the box set in Update still exists.
void CCollisionObject::DrawBoundingBox(int /*nLevel*/, bool /*bSkip*/, const SCameraView& /*view*/)
{
}

// Writes vecEnd for a capsule only, so callers must look at bCapsule before using it. The end is
// the centre of the far cap, not its tip: an unturned capsule at the origin with height 10 and
// radius 5 ends at Z 10 and reaches to Z 15.
void CCollisionObject::GetShape(SVector3& vecCentre, float& fRadius, bool& bCapsule, SVector3& vecEnd,
                                QString& strUserData)
{
    fRadius = m_pRadius != nullptr ? m_pRadius->GetFloat() : 0.0f;
    strUserData = m_pUserData != nullptr ? m_pUserData->GetString() : QString();
    bCapsule = IsCapsule();
    SMatrix4x4 mat;
    GetMatrix(mat);
    vecCentre = mat.GetTranslation();
    if (bCapsule)
        vecEnd = vecCentre + mat.GetAxis(2) * (m_pHeight != nullptr ? m_pHeight->GetFloat() : 0.0f);
}

void CCollisionObject::SetShape(const SVector3& vecCentre, float fRadius, bool bCapsule, const SVector3& vecEnd)
{
    if (m_pRadius != nullptr)
        m_pRadius->SetReal(fRadius);
    if (m_pType != nullptr)
        m_pType->SetInt(bCapsule ? knCapsule : knSphere);

    // A sphere uses this fresh matrix with only its centre set, so an earlier turn is dropped; its
    // height property is left as it was.
    SMatrix4x4 mat;
    if (bCapsule)
    {
        SVector3 vecAxis = vecEnd - vecCentre;
        const float fLength = vecAxis.Length();
        if (m_pHeight != nullptr)
            m_pHeight->SetReal(fLength);
        // Both points in one place leave no direction: the capsule keeps standing along +Z.
        vecAxis = fLength > 0.0f ? vecAxis / fLength : SVector3(0.0f, 0.0f, 1.0f);
        SVector3 vecSide = vecAxis.Cross(SVector3(1.0f, 0.0f, 0.0f));
        // An axis along X has no cross product with X; Y gives the frame instead.
        if (vecSide.Dot(vecSide) < 1e-8f)
            vecSide = vecAxis.Cross(SVector3(0.0f, 1.0f, 0.0f));
        mat.SetAxis(0, vecSide);
        // For an axis along +Z the side is (0, 1, 0) and this gives (-1, 0, 0), a right-handed
        // frame rolled a quarter turn about Z. The roll does not matter, as a capsule is round
        // about its axis.
        mat.SetAxis(1, vecAxis.Cross(vecSide));
        mat.SetAxis(2, vecAxis);
        // The side is shorter than 1 unless the axis is perpendicular to the helper vector, so the
        // frame has to be normalized before it serves as a rotation.
        mat.Orthonormalize();
    }
    mat.SetTranslation(vecCentre);
    SetMatrix(mat);
}

// Scales the position along with the size, so a group of objects keeps its proportions about the
// origin: factor 2 takes radius 5 to 10 and a position at X 1 to X 2. The rotation stays.
void CCollisionObject::Scale(float fFactor)
{
    if (m_pRadius != nullptr)
        m_pRadius->SetReal(m_pRadius->GetReal() * fFactor);
    if (m_pHeight != nullptr)
        m_pHeight->SetReal(m_pHeight->GetReal() * fFactor);
    SetTranslation(GetTranslation() * fFactor);
}

bool CCollisionObject::IsCapsule()
{
    return m_pType != nullptr && m_pType->GetInt() == knCapsule;
}
