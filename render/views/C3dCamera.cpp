/*
 * Turns property values, mouse input and XML into the placement and projection of a viewport
 * camera. The properties hold the settings, while the owned navigation object does the moving;
 * PassScales copies the two scales into it before wheel, drag and framing calls. Update swaps the
 * navigation object when its type property changes and carries the state over. m_nNavigationType
 * remembers the type last taken from the property or from a clone, so property, number and object
 * have to change together.
 */
#include "render/views/C3dCamera.h"

#include "framework/SCameraView.h"
#include "framework/SMatrix4x4.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMouseState.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "render/views/CNavigation.h"
#include "render/views/CStandardNavigation.h"
#include "render/views/CTrackballNavigation.h"
#include "render/views/CTravelerNavigation.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace
{

// One row of the property table. Default and range are read for integer and real types only;
// colour and boolean properties get fixed values, and the object link gets none.
struct SCameraPropertyRecord
{
    const char* m_pKey;
    int m_nType;
    double m_dDefault;
    double m_dMinimum;
    double m_dMaximum;
    const char* m_pHelp;
};

constexpr double kdMax = FLT_MAX;
constexpr double kdNoRange = 0.0;

// Rows are looked up by ECameraProperty, so their order must follow the enum. A null help text
// leaves the description to the base class.
constexpr SCameraPropertyRecord kaCameraProperties[C3dCamera::CP_COUNT] = {
    {"Projection type", PT_INTEGER, 0, 0, 1, "Sets the type of projection used by the camera (perspective or orthographic)"},
    {"Navigation type", PT_INTEGER, 0, 0, 2, "Determines the type of mouse-based navigation"},
    {"Translation scale", PT_REAL, 1, -kdMax, kdMax, "Scales movement of the camera (panning, zooming)"},
    {"Rotation scale", PT_REAL, 1, -kdMax, kdMax, "Scales rotation of the camera"},
    {"Grid size", PT_REAL, 60, 0, kdMax, "Sets the outer limit of the grid in 3D projections"},
    {"Frozen", PT_INTEGER, 0, 0, 2, "Controls when and how the camera can be moved"},
    {"Color", PT_COLOR, 0, kdNoRange, kdNoRange, "The color of the 3D icon"},
    {"Field of view", PT_REAL, 45, 0.001, C3dCamera::kfMaxFieldOfView, "Controls the projection's field of view"},
    {"Icon size scale", PT_REAL, 1, 0.001, kdMax, "Scales the icon"},
    {"Target", PT_DISPLAY_OBJECT, 0, kdNoRange, kdNoRange, "When linked, the camera will 'look' at this object"},
    {"Handle zooming by", PT_INTEGER, 0, 0, 1, nullptr},
    {"Look at focal point", PT_BOOLEAN, 0, kdNoRange, kdNoRange, nullptr},
};

// Names are listed in the order of the property's values: for CP_FROZEN they line up with kNormal
// 0, kFrozen 1 and kLocked 2. Inserting a name in the middle would change the meaning of saved
// numbers.
QStringList CameraEnumNames(int nProperty)
{
    switch (nProperty)
    {
    case C3dCamera::CP_PROJECTION_TYPE:
        return {"Perspective", "Orthographic"};
    case C3dCamera::CP_NAVIGATION_TYPE:
        return {"Standard", "Trackball", "Traveler"};
    case C3dCamera::CP_FROZEN:
        return {"Normal", "Frozen", "Locked"};
    case C3dCamera::CP_ZOOM_MODE:
        return {"Moving the camera", "Changing the field of view"};
    default:
        return {};
    }
}

// The caller owns the result. An unknown type gives null, which Update turns into an error report.
CNavigation* CreateNavigation(int nType, C3dCamera* pCamera)
{
    switch (nType)
    {
    case CNavigation::kStandard:
        return new CStandardNavigation(pCamera);
    case CNavigation::kTrackball:
        return new CTrackballNavigation(pCamera);
    case CNavigation::kTraveler:
        return new CTravelerNavigation(pCamera);
    default:
        return nullptr;
    }
}

SVector3 BoxCentre(const SBox& box)
{
    return box.IsValid() ? (box.m_vecMin + box.m_vecMax) * 0.5f : SVector3();
}

// A value from a document that must be finite to reach a matrix.
float FiniteOr(float fValue, float fFallback)
{
    return std::isfinite(fValue) ? fValue : fFallback;
}

} // namespace

C3dCamera::C3dCamera()
{
    SetName(QStringLiteral("Camera"));
    CreateCameraProperties();
    CreateTransformProperties(true, true, true);
    SetBoundingBox(SBox());
    // Agrees with m_nNavigationType and the navigation type property, which both start at 0, so
    // the first Update has nothing to rebuild.
    m_pNavigation = new CStandardNavigation(this);
}

C3dCamera::~C3dCamera()
{
    delete m_pNavigation;
}

void C3dCamera::CreateCameraProperties()
{
    for (int i = 0; i < CP_COUNT; ++i)
    {
        const SCameraPropertyRecord& record = kaCameraProperties[i];
        ZelProperty* pProperty = CreateProperty(QString::fromLatin1(record.m_pKey), record.m_nType, 1);
        // Stored before the null check, so each slot keeps matching its enum value.
        m_apProperties[size_t(i)] = pProperty;
        if (pProperty == nullptr)
            continue;
        if (record.m_nType == PT_INTEGER)
        {
            pProperty->SetClamp(qint32(record.m_dMinimum), qint32(record.m_dMaximum));
            pProperty->SetEnumeration(CameraEnumNames(i), {});
            pProperty->SetInt(qint32(record.m_dDefault));
        }
        else if (record.m_nType == PT_REAL)
        {
            pProperty->SetClamp(record.m_dMinimum, record.m_dMaximum);
            pProperty->SetReal(record.m_dDefault);
        }
        else if (record.m_nType == PT_COLOR)
        {
            pProperty->SetColor(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 1.0f);
        }
        else if (record.m_nType == PT_BOOLEAN)
        {
            pProperty->SetBool(false);
        }
    }
}

const float* C3dCamera::GetColor() const
{
    static const float s_afColor[4] = {153.0f / 255.0f, 174.0f / 255.0f, 229.0f / 255.0f, 1.0f};
    return s_afColor;
}

SGUID C3dCamera::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0xde, 0x12, 0x6f, 0x17, 0x31, 0x92, 0x7a, 0x40,
                                               0xae, 0xcd, 0x6b, 0xa4, 0x86, 0xca, 0x9b, 0x9c};
    SGUID guid;
    // The bytes are copied in memory order, so the table must hold at least sizeof(SGUID) bytes.
    // Changing one of them changes the identity of the class.
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString C3dCamera::GetTypeKey() const
{
    return QStringLiteral("Camera");
}

void C3dCamera::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    m_pNavigation->WriteXml(xml);
}

void C3dCamera::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    m_pNavigation->ReadXml(xml);
}

void C3dCamera::Update()
{
    Zel3dCamera::Update();
    ZelProperty* pProjection = GetCameraProperty(CP_PROJECTION_TYPE);
    if (pProjection->IsChanged())
        SetProjectionKind(pProjection->GetInt());

    ZelProperty* pNavigation = GetCameraProperty(CP_NAVIGATION_TYPE);
    if (!pNavigation->IsChanged())
    {
        // With the type unchanged, only altered scales are pushed. When the type changes they are
        // not pushed here, but the wheel, drag and framing paths pass them again before they use
        // the navigation.
        if (GetCameraProperty(CP_TRANSLATION_SCALE)->IsChanged() || GetCameraProperty(CP_ROTATION_SCALE)->IsChanged())
            PassScales();
        return;
    }
    const int nType = pNavigation->GetInt();
    // The value can already match the object in place, as after CopyNavigationFrom, which sets
    // both. Rebuilding then would throw the cloned object away.
    if (nType == m_nNavigationType)
        return;
    CNavigation* pNew = CreateNavigation(nType, this);
    // Recorded before the null check, so an unknown type is reported once: the next Update with
    // the same value returns above. The previous navigation object stays in use.
    m_nNavigationType = nType;
    if (pNew == nullptr)
    {
        ZelBase::ReportError(this, "Default reached in C3dCamera::Calculate( ) [%d]\n", nType);
        return;
    }
    // The new object reads its state from the old one, so the old one may only be deleted
    // afterwards.
    pNew->CopyState(*m_pNavigation);
    delete m_pNavigation;
    m_pNavigation = pNew;
    m_pNavigation->Apply();
}

void C3dCamera::OnPropertyAction(ZelProperty* pProperty)
{
    // This boolean property works as a button: triggering it runs LookAtParent and its value is
    // not read. IsActionProperty has to name the same property.
    if (pProperty == GetCameraProperty(CP_LOOK_AT_FOCAL_POINT))
        LookAtParent();
    else
        Zel3dCamera::OnPropertyAction(pProperty);
}

bool C3dCamera::IsActionProperty(ZelProperty* pProperty)
{
    return pProperty == GetCameraProperty(CP_LOOK_AT_FOCAL_POINT) || Zel3dCamera::IsActionProperty(pProperty);
}

QString C3dCamera::GetPropertyDescription(ZelProperty* pProperty)
{
    for (int i = 0; i < CP_COUNT; ++i)
    {
        // A row without help text does not end the search with an empty string; the loop runs on
        // and the base class answers.
        if (pProperty == m_apProperties[size_t(i)] && kaCameraProperties[i].m_pHelp != nullptr)
            return QString::fromLatin1(kaCameraProperties[i].m_pHelp);
    }
    return Zel3dCamera::GetPropertyDescription(pProperty);
}

void C3dCamera::FillViewRecord(SCameraView& view)
{
    FillViewFromPlacement(view, GetCameraProperty(CP_FIELD_OF_VIEW)->GetFloat());
}

int C3dCamera::GetFrozenMode()
{
    return GetCameraProperty(CP_FROZEN)->GetInt();
}

void C3dCamera::CopyNavigationFrom(Zel3dCamera* pOther)
{
    C3dCamera* pCamera = dynamic_cast<C3dCamera*>(pOther);
    if (pCamera == nullptr || pCamera == this)
        return;
    // The clone is made for this camera before the old navigation goes, and from then on this
    // camera owns it.
    CNavigation* pClone = pCamera->m_pNavigation->Clone(this);
    delete m_pNavigation;
    m_pNavigation = pClone;
    m_nNavigationType = pClone->GetType();
    float fTranslation = 1.0f;
    float fRotation = 1.0f;
    pClone->GetScales(fTranslation, fRotation);
    // The properties are brought in line with the clone. Otherwise the next PassScales would
    // overwrite its scales with this camera's old ones, and a type change seen by Update would
    // replace it.
    GetCameraProperty(CP_NAVIGATION_TYPE)->SetInt(m_nNavigationType);
    GetCameraProperty(CP_TRANSLATION_SCALE)->SetReal(fTranslation);
    GetCameraProperty(CP_ROTATION_SCALE)->SetReal(fRotation);
    // The frozen setting is reset, not copied, so this camera can be moved even when the other one
    // is frozen or locked.
    GetCameraProperty(CP_FROZEN)->SetInt(kNormal);
}

void C3dCamera::OnRelease(const ZelMouseState& /*mouse*/)
{
    // No navigation mode acts on a release.
}

void C3dCamera::PassScales()
{
    m_pNavigation->SetScales(GetCameraProperty(CP_TRANSLATION_SCALE)->GetFloat(),
                             GetCameraProperty(CP_ROTATION_SCALE)->GetFloat());
}

void C3dCamera::ZoomFieldOfView(float fAmount)
{
    bool bPan = false;
    bool bRotate = false;
    bool bZoom = false;
    GetAppOptionFlags(bPan, bRotate, bZoom);
    ZelSysApp* pApp = ZelSysApp::Get();
    const SNavigationInput input = pApp != nullptr ? pApp->GetNavigationInput() : SNavigationInput();
    float k = 1.0f;
    // Alt and Ctrl cancel each other: with both held, k stays 1, as with neither.
    if (input.m_bAlt && !input.m_bCtrl)
        k = 4.0f;
    else if (input.m_bCtrl && !input.m_bAlt)
        k = 0.25f;
    ZelProperty* pFieldOfView = GetCameraProperty(CP_FIELD_OF_VIEW);
    const float fScale = GetCameraProperty(CP_TRANSLATION_SCALE)->GetFloat();
    // The app's zoom flag reverses the direction. The pan and rotate flags are fetched only
    // because the call returns all three.
    const float fNew = pFieldOfView->GetFloat() + fScale * (bZoom ? -1.0f : 1.0f) * k * fAmount;
    // The translation scale may be as large as FLT_MAX, so the product can overflow. A result that
    // is not finite leaves the field of view as it was; the property's range is 0.001 to 179.
    if (std::isfinite(fNew))
        pFieldOfView->SetReal(fNew);
}

bool C3dCamera::OnWheel(const ZelMouseState& mouse, std::int16_t nDelta)
{
    if (GetCameraProperty(CP_ZOOM_MODE)->GetInt() == kZoomByMoving)
    {
        PassScales();
        m_pNavigation->OnWheel(mouse, nDelta);
    }
    else
    {
        // A delta of 120 gives 40 x 120 x 0.001 = 4.8. From 45 degrees, with scale 1 and the zoom
        // flag off, that leads to 49.8; with Alt to 64.2, with Ctrl to 46.2.
        ZoomFieldOfView(40.0f * float(nDelta) * 0.001f);
    }
    return true;
}

bool C3dCamera::OnMove(const ZelMouseState& mouse, float fDeltaX, float fDeltaY)
{
    // A drag changes the field of view only in that zoom mode and only while both IsNavigating(0)
    // and IsNavigating(1) hold. Any other drag goes to the navigation object, which decides
    // whether something changed.
    if (GetCameraProperty(CP_ZOOM_MODE)->GetInt() == kZoomByMoving || !mouse.IsNavigating(0) || !mouse.IsNavigating(1))
    {
        PassScales();
        bool bChanged = false;
        m_pNavigation->OnMove(mouse, fDeltaX, fDeltaY, bChanged);
        return bChanged;
    }
    ZoomFieldOfView(fDeltaY);
    return true;
}

void C3dCamera::FrameBox(const SBox& box, const SVector3& vecRight, const SVector3& vecUp, float fBias)
{
    const SVector3 vecCentre = BoxCentre(box);
    // fBias scales the box about its own centre. An extent from 0 to 10 with a bias of 1.2 has
    // centre 5 and half size 10 x 0.6 = 6, so it becomes -1 to 11. An invalid box shrinks to a
    // single point.
    const SVector3 vecHalf = box.IsValid() ? (box.m_vecMax - box.m_vecMin) * (0.5f * fBias) : SVector3();
    SBox boxFramed(vecCentre - vecHalf, vecCentre + vecHalf);
    ZelDisplayObject* pParent = GetParent();
    // Without a parent the camera turns about the centre of the framed box; with one, the centre
    // of the parent's bounding box replaces this value below.
    SVector3 vecPivot = BoxCentre(boxFramed);
    if (pParent != nullptr)
    {
        SMatrix4x4 matParent;
        pParent->ComputeWorldMatrix(matParent);
        const SVector3 vecParent = matParent.GetTranslation();
        if (!(vecCentre == vecParent))
        {
            // Seen from the parent, the box must fit whichever way the camera turns.
            float fFarthest = 0.0f;
            for (int nCorner = 0; nCorner < 8; ++nCorner)
            {
                // The three low bits of nCorner pick maximum or minimum for x, y and z. Corner 5
                // (binary 101) takes maximum x, minimum y and maximum z, so 0 to 7 visits each
                // corner once.
                const SVector3 vecCorner((nCorner & 1) ? boxFramed.m_vecMax.x : boxFramed.m_vecMin.x,
                                         (nCorner & 2) ? boxFramed.m_vecMax.y : boxFramed.m_vecMin.y,
                                         (nCorner & 4) ? boxFramed.m_vecMax.z : boxFramed.m_vecMin.z);
                fFarthest = std::max(fFarthest, (vecCorner - vecParent).Length());
            }
            const float fHalf = 0.5f * fFarthest;
            boxFramed = SBox(SVector3(-fHalf, -fHalf, -fHalf), SVector3(fHalf, fHalf, fHalf));
        }
        SBox boxParent;
        pParent->GetBoundingBox(boxParent);
        vecPivot = BoxCentre(boxParent);
    }
    // Scales and pivot are handed over first, so that the framing call works with current values
    // instead of those of an earlier drag or parent.
    PassScales();
    m_pNavigation->SetPivot(vecPivot);
    m_pNavigation->FrameBox(boxFramed, vecRight, vecUp);
}

float C3dCamera::GetHalfGridSize()
{
    // The property holds the full width of the grid: the default 60 gives 30, and the grid then
    // runs from -30 to 30.
    return GetCameraProperty(CP_GRID_SIZE)->GetFloat() * 0.5f;
}

bool C3dCamera::IsAnimating()
{
    return m_pNavigation->IsAnimating();
}

void C3dCamera::Scale(float fFactor)
{
    m_pNavigation->Scale(fFactor);
}

void C3dCamera::GetQuickProperties(std::vector<ZelProperty*>& apProperties) const
{
    // Appends in this order and does not clear the vector, so entries already in it are kept.
    for (ECameraProperty e : {CP_NAVIGATION_TYPE, CP_TRANSLATION_SCALE, CP_ROTATION_SCALE, CP_GRID_SIZE, CP_FIELD_OF_VIEW})
        apProperties.push_back(GetCameraProperty(e));
}

void C3dCamera::LookAtParent()
{
    ZelDisplayObject* pParent = GetParent();
    if (pParent == nullptr)
        return;
    SBox boxParent;
    pParent->GetBoundingBox(boxParent);
    // Setting the pivot is followed by Apply here, because no framing call comes after it as in
    // FrameBox. Without a parent nothing changes.
    m_pNavigation->SetPivot(BoxCentre(boxParent));
    m_pNavigation->Apply();
}

void C3dCamera::WriteCameraXml(ZelMasterXMLInterface& xml)
{
    // Saves the navigation type, both scales and the matrix, but no other property. Element names
    // and key format must stay the same as in ReadCameraXml.
    xml.BeginChild("Special_Camera_Attributes");
    xml.SetChildInt("Navigation_type", GetCameraProperty(CP_NAVIGATION_TYPE)->GetInt());
    xml.SetChildFloat("Translation_scale", GetCameraProperty(CP_TRANSLATION_SCALE)->GetFloat());
    xml.SetChildFloat("Rotation_scale", GetCameraProperty(CP_ROTATION_SCALE)->GetFloat());
    SMatrix4x4 matCamera;
    GetMatrix(matCamera);
    char acKey[32];
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        for (int nColumn = 0; nColumn < 4; ++nColumn)
        {
            std::snprintf(acKey, sizeof(acKey), "transform_%d_%d", nRow, nColumn);
            xml.SetChildFloat(acKey, matCamera(nRow, nColumn));
        }
    }
    xml.ExitChild();
}

void C3dCamera::ReadCameraXml(ZelMasterXMLInterface& xml)
{
    if (!xml.EnterChild("Special_Camera_Attributes"))
    {
        ZelBase::ReportError(this, "Failed to find child node 'Special_Camera_Attributes'\n");
        return;
    }
    // A missing entry reads as 0, the standard navigation.
    GetCameraProperty(CP_NAVIGATION_TYPE)->SetInt(xml.GetChildInt("Navigation_type", 0));
    // The navigation mode is rebuilt before the rest lands on it.
    Refresh();
    // A value that is not finite becomes 1, the same as a missing one, so the navigation never
    // receives it from here.
    GetCameraProperty(CP_TRANSLATION_SCALE)->SetReal(FiniteOr(xml.GetChildFloat("Translation_scale", 1.0f), 1.0f));
    GetCameraProperty(CP_ROTATION_SCALE)->SetReal(FiniteOr(xml.GetChildFloat("Rotation_scale", 1.0f), 1.0f));
    SMatrix4x4 matCamera;
    bool bFinite = true;
    char acKey[32];
    for (int nRow = 0; nRow < 4; ++nRow)
    {
        for (int nColumn = 0; nColumn < 4; ++nColumn)
        {
            std::snprintf(acKey, sizeof(acKey), "transform_%d_%d", nRow, nColumn);
            // Missing entries take their identity value, so a node without any transform keys
            // moves the camera to the identity placement. One entry that is not finite rejects the
            // whole matrix.
            matCamera(nRow, nColumn) = xml.GetChildFloat(acKey, nRow == nColumn ? 1.0f : 0.0f);
            bFinite = bFinite && std::isfinite(matCamera(nRow, nColumn));
        }
    }
    // A damaged matrix would reach every view matrix: keep the placement the camera has.
    if (bFinite)
        SetMatrix(matCamera);
    // Pairs with EnterChild also when the matrix was rejected. The early return above needs no
    // exit, since no child was entered there.
    xml.ExitChild();
}
