/*
 * Keeps translation, axis-angle rotation and scale in properties and derives a cached 4x4 matrix
 * from them on demand. The setters write properties, raise the dirty flag and notify through
 * InvalidateTransform; Update raises the same flag when a value property reports a change, and
 * GetMatrix rebuilds while it is up. SetMatrix goes the other way and splits a matrix into
 * property values. A group exists only if CreateTransformProperties made it; without it, getters
 * return neutral values and setters do nothing.
 */
#include "framework/ZelTransform.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <QString>

#include <algorithm>

namespace
{

// Indexed by ETransformProperty, so the order must match the enum entry for entry; index 3, for
// instance, is TP_RESET_TRANSLATION.
const char* const s_apszTransformKeys[] = {
    "Transform:Translation:X",
    "Transform:Translation:Y",
    "Transform:Translation:Z",
    "Transform:Translation:Reset translation",
    "Transform:Rotation:Axis X",
    "Transform:Rotation:Axis Y",
    "Transform:Rotation:Axis Z",
    "Transform:Rotation:Angle",
    "Transform:Rotation:Reset rotation",
    "Transform:Scale:X",
    "Transform:Scale:Y",
    "Transform:Scale:Z",
    "Transform:Scale:Uniform",
    "Transform:Scale:Reset scaling",
};

// The triple product of the three axes: 0 when they do not span space, negative when the matrix
// mirrors. A pure scale of (2, 3, 4) gives 24, and (-2, 3, 4) gives -24.
float Determinant3x3(const SMatrix4x4& mat)
{
    return mat.GetAxis(0).Dot(mat.GetAxis(1).Cross(mat.GetAxis(2)));
}

// Without an application object no undo step is recorded, and the reset still goes ahead.
void RecordUndo(ZelTransform* pObject, const char* pszLabel)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(pObject, QString::fromLatin1(pszLabel), false);
}

} // namespace

ZelTransform::ZelTransform() = default;

ZelTransform::~ZelTransform() = default;

void ZelTransform::Update()
{
    if (IsMatrixDirty() || !m_papTransformProperties)
        return;
    // The reset buttons are actions, not values: they never dirty the matrix here.
    for (int i = 0; i < TP_COUNT; ++i)
    {
        if (i == TP_RESET_TRANSLATION || i == TP_RESET_ROTATION || i == TP_RESET_SCALING)
            continue;
        // Entries of groups that were not created are null and are passed over.
        const ZelProperty* pProperty = (*m_papTransformProperties)[size_t(i)];
        if (pProperty != nullptr && pProperty->IsChanged())
        {
            SetMatrixDirty();
            return;
        }
    }
}

void ZelTransform::OnPropertyAction(ZelProperty* pProperty)
{
    if (pProperty == nullptr || !m_papTransformProperties)
        return;
    // pProperty is not null here, so it cannot match the null entry of an absent group; a match
    // means the group's values were created too.
    if (pProperty == GetTransformProperty(TP_RESET_TRANSLATION))
    {
        RecordUndo(this, "reset translation");
        for (ETransformProperty e : {TP_TRANSLATION_X, TP_TRANSLATION_Y, TP_TRANSLATION_Z})
            GetTransformProperty(e)->SetReal(0.0);
    }
    else if (pProperty == GetTransformProperty(TP_RESET_ROTATION))
    {
        RecordUndo(this, "reset rotation");
        // With an angle of 0 the axis has no effect on the matrix; Z is the same axis
        // CreateTransformProperties starts with.
        GetTransformProperty(TP_AXIS_X)->SetReal(0.0);
        GetTransformProperty(TP_AXIS_Y)->SetReal(0.0);
        GetTransformProperty(TP_AXIS_Z)->SetReal(1.0);
        GetTransformProperty(TP_ANGLE)->SetReal(0.0);
    }
    else if (pProperty == GetTransformProperty(TP_RESET_SCALING))
    {
        RecordUndo(this, "reset scaling");
        for (ETransformProperty e : {TP_SCALE_X, TP_SCALE_Y, TP_SCALE_Z, TP_SCALE_UNIFORM})
            GetTransformProperty(e)->SetReal(1.0);
    }
    else
    {
        return;
    }
    // Only the flag is raised here; InvalidateTransform follows from RebuildMatrix on the next
    // GetMatrix.
    SetMatrixDirty();
}

bool ZelTransform::IsActionProperty(ZelProperty* pProperty)
{
    // Without the null test, a null argument would equal the null entry of an absent group and
    // count as an action.
    if (pProperty == nullptr || !m_papTransformProperties)
        return false;
    return pProperty == GetTransformProperty(TP_RESET_TRANSLATION) ||
           pProperty == GetTransformProperty(TP_RESET_ROTATION) ||
           pProperty == GetTransformProperty(TP_RESET_SCALING);
}

bool ZelTransform::IsTransformEditable() const
{
    return true;
}

// Does nothing by default. It is also reached from CreateTransformProperties through SetRotation
// and SetScale; when that runs in a constructor, overrides of classes derived further are not
// called yet.
void ZelTransform::InvalidateTransform(bool bFromAncestor)
{
}

bool ZelTransform::HasTransform() const
{
    return true;
}

bool ZelTransform::RecordsManipulationUndo() const
{
    return true;
}

void ZelTransform::CreateTransformProperties(bool bTranslation, bool bRotation, bool bScale)
{
    if (!bTranslation && !bRotation && !bScale)
        return;
    m_papTransformProperties = std::make_unique<std::array<ZelProperty*, TP_COUNT>>();
    m_papTransformProperties->fill(nullptr);

    // Creates the values from eFirst up to the reset entry, then the reset itself as a boolean, so
    // each reset must directly follow its group in the enum. Rotation makes entries 4 to 7 as
    // reals and 8 as the reset.
    auto create = [this](ETransformProperty eFirst, ETransformProperty eReset)
    {
        for (int i = eFirst; i < eReset; ++i)
            (*m_papTransformProperties)[size_t(i)] = CreateProperty(QString::fromLatin1(s_apszTransformKeys[i]), PT_REAL, 1);
        (*m_papTransformProperties)[size_t(eReset)] =
            CreateProperty(QString::fromLatin1(s_apszTransformKeys[eReset]), PT_BOOLEAN, 1);
    };
    if (bTranslation)
        create(TP_TRANSLATION_X, TP_RESET_TRANSLATION);
    if (bRotation)
    {
        create(TP_AXIS_X, TP_RESET_ROTATION);
        // Has to come after create, since SetRotation returns early while the group is absent.
        SetRotation(SVector3(0.0f, 0.0f, 1.0f), 0.0f);
    }
    if (bScale)
    {
        create(TP_SCALE_X, TP_RESET_SCALING);
        SetScale(SVector3(1.0f, 1.0f, 1.0f));
    }
    SetMatrixDirty();
}

void ZelTransform::EnsureMatrix()
{
    if (!m_pMatrix && HasTransform())
        m_pMatrix = std::make_unique<SMatrix4x4>();
}

void ZelTransform::GetMatrix(SMatrix4x4& matOut)
{
    EnsureMatrix();
    if (!m_pMatrix)
        return;
    if (IsDirty())
    {
        Refresh();
        // Raised whatever Refresh did, so the rebuild below reads the refreshed values.
        SetMatrixDirty();
    }
    if (IsMatrixDirty())
        RebuildMatrix();
    matOut = *m_pMatrix;
}

// Needs m_pMatrix to exist, which GetMatrix ensures before calling.
void ZelTransform::RebuildMatrix()
{
    SMatrix4x4 mat;
    mat.SetTranslation(GetTranslation());
    // An angle of exactly 0 leaves the matrix bit for bit as it is.
    mat.RotateAxisAngle(GetRotation());
    // Scaling the axes after the rotation is in place puts S in front of R, so a point is scaled
    // along its own axes first. A scale of (2, 1, 1) doubles axis 0 alone, and the translation is
    // not touched.
    const SVector3 vecScale = GetScale();
    for (int nRow = 0; nRow < 3; ++nRow)
        mat.SetAxis(nRow, mat.GetAxis(nRow) * vecScale[nRow]);
    *m_pMatrix = mat;
    // Cleared before the notification, so a listener that reads the matrix does not rebuild it again.
    m_uTransformFlags &= std::uint8_t(~kMatrixDirty);
    InvalidateTransform(false);
}

// The cache takes the matrix as given, but the setters below raise the dirty flag, so once a group
// exists the next GetMatrix rebuilds from the properties and drops what they cannot hold.
void ZelTransform::SetMatrix(const SMatrix4x4& matTransform)
{
    EnsureMatrix();
    if (!m_pMatrix)
        return;
    *m_pMatrix = matTransform;

    if (HasScale())
    {
        // The smallest axis gets 1 and the uniform value carries the common factor.
        const SVector3 vecLengths(matTransform.GetAxis(0).Length(), matTransform.GetAxis(1).Length(),
                                  matTransform.GetAxis(2).Length());
        const float fUniform = std::min({vecLengths.x, vecLengths.y, vecLengths.z});
        // Lengths (2, 4, 6) are stored as (1, 2, 3) with a uniform value of 2, which GetScale
        // multiplies back. A zero length skips the division.
        SetScale(fUniform != 0.0f ? vecLengths / fUniform : vecLengths);
        // Has to follow SetScale, which sets the uniform value to 1.
        GetTransformProperty(TP_SCALE_UNIFORM)->SetReal(fUniform);
    }

    SetTranslation(matTransform.GetTranslation());

    SMatrix4x4 matWork = matTransform;
    matWork.Orthonormalize();
    // Taken from the matrix as given, because matWork has already lost its scale.
    const float fDeterminant = Determinant3x3(matTransform);
    if (fDeterminant == 0.0f)
    {
        // A collapsed axis would leave no rotation to read: give it its own unit direction.
        for (int nRow = 0; nRow < 3; ++nRow)
        {
            if (matWork.GetAxis(nRow) == SVector3())
                matWork(nRow, nRow) = 1.0f;
        }
        // The inserted direction need not be perpendicular to the other axes, so they are made
        // orthonormal once more.
        matWork.Orthonormalize();
    }
    else if (fDeterminant < 0.0f)
    {
        // A mirrored matrix is no rotation; negating all three axes flips the sign of its
        // determinant. Axes scaled by (-1, 1, 1) become (1, -1, -1), a half turn about X.
        for (int nRow = 0; nRow < 3; ++nRow)
            matWork.SetAxis(nRow, -matWork.GetAxis(nRow));
    }
    SAxisAngle sRotation;
    matWork.GetAxisAngle(sRotation);
    SetRotation(sRotation.m_vecAxis, sRotation.m_fAngle);

    // Without any group the setters return before notifying, so this call is the one that reports
    // the change.
    InvalidateTransform(false);
}

SVector3 ZelTransform::GetTranslation()
{
    if (!HasTranslation())
        return SVector3();
    return SVector3(GetTransformProperty(TP_TRANSLATION_X)->GetFloat(), GetTransformProperty(TP_TRANSLATION_Y)->GetFloat(),
                    GetTransformProperty(TP_TRANSLATION_Z)->GetFloat());
}

void ZelTransform::SetTranslation(const SVector3& vecTranslation)
{
    if (!HasTranslation())
        return;
    GetTransformProperty(TP_TRANSLATION_X)->SetReal(vecTranslation.x);
    GetTransformProperty(TP_TRANSLATION_Y)->SetReal(vecTranslation.y);
    GetTransformProperty(TP_TRANSLATION_Z)->SetReal(vecTranslation.z);
    SetMatrixDirty();
    InvalidateTransform(false);
}

SAxisAngle ZelTransform::GetRotation()
{
    if (!HasRotation())
        return SAxisAngle(1.0f, 0.0f, 0.0f, 0.0f);
    SVector3 vecAxis(GetTransformProperty(TP_AXIS_X)->GetFloat(), GetTransformProperty(TP_AXIS_Y)->GetFloat(),
                     GetTransformProperty(TP_AXIS_Z)->GetFloat());
    // The axis properties can hold any length; (0, 0, 2) is read as (0, 0, 1) and the stored
    // values stay as they are.
    vecAxis.Normalize();
    return SAxisAngle(vecAxis, GetTransformProperty(TP_ANGLE)->GetFloat());
}

void ZelTransform::SetRotation(const SVector3& vecAxis, float fDegrees)
{
    if (!HasRotation())
        return;
    SVector3 vecUnit = vecAxis;
    if (vecUnit == SVector3())
        vecUnit = SVector3(1.0f, 0.0f, 0.0f);
    else
        vecUnit.Normalize();
    GetTransformProperty(TP_AXIS_X)->SetReal(vecUnit.x);
    GetTransformProperty(TP_AXIS_Y)->SetReal(vecUnit.y);
    GetTransformProperty(TP_AXIS_Z)->SetReal(vecUnit.z);
    GetTransformProperty(TP_ANGLE)->SetReal(fDegrees);
    SetMatrixDirty();
    InvalidateTransform(false);
}

SVector3 ZelTransform::GetScale()
{
    if (!HasScale())
        return SVector3(1.0f, 1.0f, 1.0f);
    const float fUniform = GetTransformProperty(TP_SCALE_UNIFORM)->GetFloat();
    return SVector3(GetTransformProperty(TP_SCALE_X)->GetFloat(), GetTransformProperty(TP_SCALE_Y)->GetFloat(),
                    GetTransformProperty(TP_SCALE_Z)->GetFloat()) *
           fUniform;
}

void ZelTransform::SetScale(const SVector3& vecScale)
{
    if (!HasScale())
        return;
    GetTransformProperty(TP_SCALE_X)->SetReal(vecScale.x);
    GetTransformProperty(TP_SCALE_Y)->SetReal(vecScale.y);
    GetTransformProperty(TP_SCALE_Z)->SetReal(vecScale.z);
    // A leftover uniform value of 2 would make GetScale return twice the scale asked for.
    GetTransformProperty(TP_SCALE_UNIFORM)->SetReal(1.0);
    SetMatrixDirty();
    InvalidateTransform(false);
}

// Null when no group was created at all, and also when only this entry's group was left out.
ZelProperty* ZelTransform::GetTransformProperty(ETransformProperty eEntry) const
{
    if (!m_papTransformProperties)
        return nullptr;
    return (*m_papTransformProperties)[size_t(eEntry)];
}
