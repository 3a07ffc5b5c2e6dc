/*
 * Sets up a scene camera's properties from one table, turns their values into image sizes and
 * frustum rectangles, and decides which properties are shown and what the action ones start.
 * Update carries edits into the object: it copies the type property into m_nKind, and the size,
 * frustum and visibility methods branch on that copy, so they follow the last Update and not the
 * property itself. For an FBX camera, SetFrameRecords stores one record per frame and
 * GetCurrentFrame picks one by the owner's timeline, which then feeds the aspect ratio and the
 * frustum. Properties are reached by ECameraProperty index, so the enum, the table and
 * m_apProperties must share one order.
 */
#include "scene/helpers/CSceneCamera.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "framework/PropertyKeyDescriptions.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/CSceneCameraOwner.h"

#include <cfloat>
#include <cmath>
#include <cstring>

namespace
{

// The largest float, not the largest double, because these properties are read back through
// GetFloat.
constexpr double kdCameraMax = FLT_MAX;
constexpr float kfCameraPi = 3.14159265358979f;

// One row describes one property. The minimum and maximum are applied to integer and real rows
// only; a null editor name means none is set.
struct SCameraPropertyRecord
{
    const char* m_pKey;
    int m_nType;
    double m_dDefault;
    double m_dMinimum;
    double m_dMaximum;
    bool m_bAction;
    const char* m_pEditorName;
};

// Row i becomes m_apProperties[i], so rows must stand in ECameraProperty order. A forgotten row
// still compiles: the later rows move up one index and the last entry is left with a null key.
constexpr SCameraPropertyRecord kaCameraProperties[CSceneCamera::CP_COUNT] = {
    {"Settings:Type", PT_INTEGER, 0, 0, 2, false, nullptr},
    {"Settings:Width", PT_REAL, 5, 0, kdCameraMax, false, nullptr},
    {"Settings:Height", PT_REAL, 5, 0, kdCameraMax, false, nullptr},
    {"Settings:Depth", PT_REAL, 2, 0, kdCameraMax, false, nullptr},
    {"Settings:FOV", PT_REAL, 45, 0.1, kdCameraMax, false, nullptr},
    {"Settings:Near", PT_REAL, 0.01, 0, kdCameraMax, false, nullptr},
    {"Settings:Far", PT_REAL, 100, 0, kdCameraMax, false, nullptr},
    {"Visualization:Icon scale", PT_REAL, 1, 0, kdCameraMax, false, nullptr},
    {"Overlay:Show", PT_INTEGER, 0, 0, 2, false, "Visualization:Overlay:Style"},
    {"Overlay:Size", PT_REAL, 0.2, 0, 1, false, "Visualization:Overlay:Size"},
    {"Export:Resolution", PT_INTEGER, 0, 0, 4, false, nullptr},
    {"Export:Custom resolution", PT_INTEGER, 512, 1, 1073741823, false, nullptr},
    {"Export:Export material...", PT_BOOLEAN, 0, 0, 0, true, nullptr},
    {"Render:Resolution", PT_INTEGER, 2, 0, 5, false, nullptr},
    {"Render:Width", PT_INTEGER, 1, 1, 1073741823, false, nullptr},
    {"Render:Height", PT_INTEGER, 1, 1, 1073741823, false, nullptr},
    {"Render:Render photo...", PT_BOOLEAN, 0, 0, 0, true, nullptr},
    {"Render:Export image...", PT_BOOLEAN, 0, 0, 0, true, nullptr},
    {"Settings:FBX filename", PT_FILENAME, 0, 0, 0, false, nullptr},
    {"Settings:Cameras", PT_INTEGER, 0, 0, 1073741823, false, nullptr},
    // Any value: the clamp is left open.
    {"Settings:FBX scale", PT_REAL, 1, -kdCameraMax, kdCameraMax, false, nullptr},
};

// The position of a name is the integer the property stores, so the order is part of the code's
// logic: the types match ECameraKind, and the resolutions match the size tables in
// GetRenderResolution and GetExportSize. An empty list means a plain number without an
// enumeration.
QStringList CameraEnumNames(int nProperty)
{
    switch (nProperty)
    {
    case CSceneCamera::CP_TYPE:
        return {"Perspective", "Orthographic", "FBX camera"};
    case CSceneCamera::CP_OVERLAY_SHOW:
        return {"When selected", "Always", "Never"};
    case CSceneCamera::CP_EXPORT_RESOLUTION:
        return {"1024", "2048", "4096", "8192", "Custom"};
    case CSceneCamera::CP_RENDER_RESOLUTION:
        return {"480p (640x480)", "720p (1280x720)", "1080p (1920x1080)", "4K (3840x2160)", "8K (7680x4320)", "Custom"};
    case CSceneCamera::CP_FBX_CAMERAS:
        return {"None"};
    default:
        return {};
    }
}

} // namespace

CSceneCamera::CSceneCamera(CSceneCameraOwner* pOwner) : m_pCameraOwner(pOwner)
{
    SetName(QStringLiteral("Capture Object"));
    // Minimum above maximum marks the rectangles as empty until UpdateFrustum fills them.
    m_nearRectangle = {SVector3(FLT_MAX, FLT_MAX, FLT_MAX), SVector3(-FLT_MAX, -FLT_MAX, -FLT_MAX)};
    m_farRectangle = m_nearRectangle;
    CreateCameraProperties();
    CreateTransformProperties(true, true, false);
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
}

CSceneCamera::~CSceneCamera() = default;

void CSceneCamera::CreateCameraProperties()
{
    for (int i = 0; i < CP_COUNT; ++i)
    {
        const SCameraPropertyRecord& record = kaCameraProperties[i];
        ZelProperty* pProperty = CreateProperty(QString::fromLatin1(record.m_pKey), record.m_nType, 1);
        m_apProperties[size_t(i)] = pProperty;
        // The null stays in its slot, so the later properties keep their own indices.
        if (pProperty == nullptr)
            continue;
        if (record.m_pEditorName != nullptr)
            pProperty->SetEditorName(QString::fromLatin1(record.m_pEditorName));
        if (record.m_nType == PT_INTEGER)
        {
            // The table holds doubles, which represent every 32-bit integer exactly, so these
            // casts lose nothing.
            pProperty->SetClamp(qint32(record.m_dMinimum), qint32(record.m_dMaximum));
            const QStringList astrNames = CameraEnumNames(i);
            if (!astrNames.isEmpty())
                pProperty->SetEnumeration(astrNames, {});
            pProperty->SetInt(qint32(record.m_dDefault));
        }
        else if (record.m_nType == PT_REAL)
        {
            pProperty->SetClamp(record.m_dMinimum, record.m_dMaximum);
            pProperty->SetReal(record.m_dDefault);
        }
        else if (record.m_nType == PT_BOOLEAN)
        {
            pProperty->SetBool(false);
        }
    }
}

SGUID CSceneCamera::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0x51, 0xec, 0x15, 0x7c, 0x14, 0xd7, 0xfe, 0x47,
                                               0x96, 0x10, 0xc4, 0xc3, 0x81, 0x73, 0x89, 0x65};
    SGUID guid;
    // The bytes are copied as they lie in memory, so SGUID must be no larger than the 16 bytes
    // given here.
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CSceneCamera::GetTypeKey() const
{
    return QStringLiteral("SceneCamera");
}

void CSceneCamera::ReadExtraXml(ZelMasterXMLInterface& /*xml*/)
{
    // Nothing is taken from the XML here; the rectangles are recomputed from what m_nKind and the
    // properties hold at this moment.
    UpdateFrustum();
}

// A missing property counts as unchanged, which lets Update dereference a property once this has
// returned true.
bool CSceneCamera::IsChanged(ECameraProperty eProperty) const
{
    const ZelProperty* pProperty = GetCameraProperty(eProperty);
    return pProperty != nullptr && pProperty->IsChanged();
}

// The changed states are all tested before the base class update runs, and the requests to the
// application come last, when the new values are in place.
void CSceneCamera::Update()
{
    bool bRebuild = false;
    if (IsChanged(CP_TYPE))
    {
        // Must precede UpdateFrustum, which chooses its source of values by m_nKind.
        m_nKind = GetCameraProperty(CP_TYPE)->GetInt();
        UpdateFrustum();
        bRebuild = true;
    }
    // Copied on every update without a change test, so GetOrthoWidth, GetOrthoHeight and
    // GetOrthoDepth give the values as of the last update.
    m_fWidth = GetCameraProperty(CP_WIDTH)->GetFloat();
    m_fHeight = GetCameraProperty(CP_HEIGHT)->GetFloat();
    m_fDepth = GetCameraProperty(CP_DEPTH)->GetFloat();
    // Choosing or leaving "Custom" alters what IsPropertyShown answers for the custom size
    // properties, so the property bar has to be refreshed.
    if (IsChanged(CP_EXPORT_RESOLUTION) || IsChanged(CP_RENDER_RESOLUTION))
        bRebuild = true;
    if (IsChanged(CP_FOV) || IsChanged(CP_NEAR) || IsChanged(CP_FAR))
        UpdateFrustum();
    // A file name changed while another type is active loads nothing in this update.
    if (IsChanged(CP_FBX_FILENAME) && m_nKind == kFbx)
        LoadFbxFile();
    if (IsChanged(CP_FBX_CAMERAS))
        SampleFbxCamera();

    ZelDisplayObject::Update();
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        if (bRebuild)
            pApp->RequestPropertyBarRefresh(true, false);
        pApp->RequestRedraw();
    }
}

// Choices 0 to 4 index the table, and anything else, normally 5 for "Custom", reads the width and
// height properties. The default choice 2 gives 1920 by 1080.
void CSceneCamera::GetRenderResolution(std::int32_t& nWidth, std::int32_t& nHeight)
{
    static constexpr std::int32_t s_anSizes[5][2] = {{640, 480}, {1280, 720}, {1920, 1080}, {3840, 2160}, {7680, 4320}};
    const std::int32_t nChoice = GetCameraProperty(CP_RENDER_RESOLUTION)->GetInt();
    if (nChoice >= 0 && nChoice < 5)
    {
        nWidth = s_anSizes[nChoice][0];
        nHeight = s_anSizes[nChoice][1];
        return;
    }
    nWidth = GetCameraProperty(CP_RENDER_WIDTH)->GetInt();
    nHeight = GetCameraProperty(CP_RENDER_HEIGHT)->GetInt();
}

// Choices 0 to 3 index the table, so 1 gives 2048; choice 4, "Custom", reads the custom size
// property.
std::int32_t CSceneCamera::GetExportSize()
{
    static constexpr std::int32_t s_anSizes[4] = {1024, 2048, 4096, 8192};
    const std::int32_t nChoice = GetCameraProperty(CP_EXPORT_RESOLUTION)->GetInt();
    return nChoice >= 0 && nChoice < 4 ? s_anSizes[nChoice] : GetCameraProperty(CP_EXPORT_CUSTOM)->GetInt();
}

// Width over height, from a source that depends on the type: the capture box for orthographic, the
// current record for FBX, the render resolution for perspective. At 1920 by 1080 the last gives
// about 1.78.
float CSceneCamera::GetAspectRatio()
{
    if (m_nKind == kOrthographic)
    {
        const float fHeight = GetCameraProperty(CP_HEIGHT)->GetFloat();
        // The height may be clamped to exactly 0, so a square aspect stands in for the division.
        return fHeight > 0.0f ? GetCameraProperty(CP_WIDTH)->GetFloat() / fHeight : 1.0f;
    }
    if (m_nKind == kFbx)
        return GetCurrentFrame().m_fAspect;
    std::int32_t nWidth = 0;
    std::int32_t nHeight = 0;
    GetRenderResolution(nWidth, nHeight);
    return nHeight > 0 ? float(nWidth) / float(nHeight) : 1.0f;
}

// For the orthographic type the longer side gets the full export size and the other is scaled down
// and truncated. With size 1024, a box 8 wide and 4 high has aspect 2 and gives 1024 by 512; one 2
// wide and 4 high has aspect 0.5 and gives 512 by 1024. Other types use the render resolution
// unchanged.
void CSceneCamera::GetExportResolution(std::int32_t& nWidth, std::int32_t& nHeight)
{
    if (m_nKind != kOrthographic)
    {
        GetRenderResolution(nWidth, nHeight);
        return;
    }
    const float fAspect = GetAspectRatio();
    const std::int32_t nSize = GetExportSize();
    nWidth = nSize;
    nHeight = nSize;
    if (fAspect > 1.0f)
        nHeight = std::int32_t(float(nSize) / fAspect);
    else if (fAspect < 1.0f)
        nWidth = std::int32_t(float(nSize) * fAspect);
}

// Each rectangle lies at its distance along y, with half height t times the distance and half
// width that times the aspect, so the field of view is the vertical one. With 90 degrees, aspect 2
// and near 1, t is 1 and the near rectangle runs from (-2, 1, -1) to (2, 1, 1).
void CSceneCamera::UpdateFrustum()
{
    float fAspect = 1.0f;
    float fNear = 0.0f;
    float fFar = 0.0f;
    float fFieldOfView = 0.0f;
    if (m_nKind == kPerspective)
    {
        fAspect = GetAspectRatio();
        fNear = GetCameraProperty(CP_NEAR)->GetFloat();
        fFar = GetCameraProperty(CP_FAR)->GetFloat();
        fFieldOfView = GetCameraProperty(CP_FOV)->GetFloat();
    }
    else if (m_nKind == kFbx)
    {
        const SCameraMatrices frame = GetCurrentFrame();
        // An orthographic record has no such frustum; the rectangles keep their earlier values, as
        // they do for the orthographic type below.
        if (frame.m_bOrthographic)
            return;
        fAspect = frame.m_fAspect;
        fNear = frame.m_fNear;
        fFar = frame.m_fFar;
        fFieldOfView = frame.m_fFieldOfView;
    }
    else
    {
        return;
    }
    // Half the angle, converted from degrees to radians.
    const float t = std::tan(fFieldOfView * 0.5f * kfCameraPi / 180.0f);
    m_nearRectangle = {SVector3(-fAspect * t * fNear, fNear, -t * fNear), SVector3(fAspect * t * fNear, fNear, t * fNear)};
    m_farRectangle = {SVector3(-fAspect * t * fFar, fFar, -t * fFar), SVector3(fAspect * t * fFar, fFar, t * fFar)};
}

// Frames outside the stored range hold the nearest end. With a first frame of 10 and three
// records, frame 5 gives the first record, 11 the second and 13 the last.
SCameraMatrices CSceneCamera::GetCurrentFrame() const
{
    if (m_aFrames.empty())
        return SCameraMatrices();
    // Signed: animations may start at negative frames.
    const std::int32_t nFrame = m_pCameraOwner != nullptr ? m_pCameraOwner->GetCurrentTimelineFrame() : 0;
    if (nFrame <= m_nFirstFrame)
        return m_aFrames.front();
    // Widened to 64 bits because subtracting a negative first frame from a large frame number
    // could overflow 32.
    const std::int64_t nOffset = std::int64_t(nFrame) - m_nFirstFrame;
    if (nOffset >= std::int64_t(m_aFrames.size()))
        return m_aFrames.back();
    return m_aFrames[size_t(nOffset)];
}

// Replaces the whole track. The last frame is inclusive: ten records from frame -5 end at frame 4.
// An empty track sets it equal to the first frame.
void CSceneCamera::SetFrameRecords(std::int32_t nFirst, const std::vector<SCameraMatrices>& aRecords)
{
    m_aFrames = aRecords;
    m_nFirstFrame = nFirst;
    m_nLastFrame = aRecords.empty() ? nFirst : std::int32_t(std::int64_t(nFirst) + std::int64_t(aRecords.size()) - 1);
    m_boxSampled.Reset();
    for (const SCameraMatrices& record : m_aFrames)
        m_boxSampled.AddPoint(record.m_vecPosition);
    // Taken from the last record alone, and false for an empty track. IsPropertyShown uses it to
    // offer either the export or the render properties of an FBX camera.
    m_bOrthographicFrame = !m_aFrames.empty() && m_aFrames.back().m_bOrthographic;
    // Comes after the records and first frame are stored, since it reads them through
    // GetCurrentFrame.
    UpdateFrustum();
}

// The rows use the keys from kaCameraProperties, not the editor names, so a key renamed there must
// be renamed here too. A property without a text here is passed to the base class.
QString CSceneCamera::GetPropertyDescription(ZelProperty* pProperty)
{
    static const SPropertyKeyText s_aDescriptions[] = {
        {"Export:Custom resolution", "Size of the exported material's maps when the resolution is custom"},
        {"Export:Export material...", "Renders what the camera sees into a new material"},
        {"Export:Resolution", "Size of the exported material's maps"},
        {"Overlay:Show", "When the inset of what the camera sees is shown in the view"},
        {"Overlay:Size", "Size of the inset against the view"},
        {"Render:Export image...", "Renders what the camera sees and saves it as an image"},
        {"Render:Height", "Height of the rendered image when the resolution is custom"},
        {"Render:Render photo...", "Renders a photo of what the camera sees"},
        {"Render:Resolution", "Size of the rendered image"},
        {"Render:Width", "Width of the rendered image when the resolution is custom"},
        {"Settings:Cameras", "Camera of the scene file that this camera follows"},
        {"Settings:Depth", "Depth of the orthographic camera's volume"},
        {"Settings:FBX filename", "Scene file the camera is read from"},
        {"Settings:FBX scale", "Scale of the scene file's camera"},
        {"Settings:FOV", "Field of view of the perspective camera, in degrees"},
        {"Settings:Far", "Farthest distance the camera sees"},
        {"Settings:Height", "Height of the orthographic camera's view"},
        {"Settings:Near", "Nearest distance the camera sees"},
        {"Settings:Type", "Kind of camera: perspective, orthographic or from a scene file"},
        {"Settings:Width", "Width of the orthographic camera's view"},
        {"Visualization:Icon scale", "Size of the camera's icon"},
    };
    const QString strText =
        pProperty != nullptr ? FindPropertyKeyText(s_aDescriptions, pProperty->GetName()) : QString();
    return strText.isEmpty() ? ZelDisplayObject::GetPropertyDescription(pProperty) : strText;
}

bool CSceneCamera::IsActionProperty(ZelProperty* pProperty)
{
    // The null test comes first so that a null argument cannot match an empty slot in
    // m_apProperties.
    if (pProperty != nullptr &&
        (pProperty == GetCameraProperty(CP_EXPORT_MATERIAL) || pProperty == GetCameraProperty(CP_RENDER_PHOTO) ||
         pProperty == GetCameraProperty(CP_RENDER_IMAGE)))
        return true;
    return ZelDisplayObject::IsActionProperty(pProperty);
}

void CSceneCamera::OnPropertyAction(ZelProperty* pProperty)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bCameraAction = pProperty == GetCameraProperty(CP_EXPORT_MATERIAL) ||
                               pProperty == GetCameraProperty(CP_RENDER_IMAGE) ||
                               pProperty == GetCameraProperty(CP_RENDER_PHOTO);
    // Actions of other properties reach the base class even when there is no application or open
    // document.
    if (!bCameraAction)
    {
        ZelDisplayObject::OnPropertyAction(pProperty);
        return;
    }
    // Without an open document nothing is rendered and the selection stays as it was.
    if (pApp == nullptr || pApp->GetActiveDocument() == nullptr)
        return;
    if (pProperty == GetCameraProperty(CP_EXPORT_MATERIAL))
        pApp->RenderMaterialImage(this);
    else if (pProperty == GetCameraProperty(CP_RENDER_IMAGE))
        pApp->RenderTreeImage(this);
    else
        pApp->RenderPhoto(this);
    // The camera is marked as selected before the application is told that the selection changed.
    SetSelected(true);
    pApp->SelectionChanged(true);
}

// Finds the property by pointer and decides by its index; a property that is not one of the
// camera's own, such as a transform, is shown.
bool CSceneCamera::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    // An FBX camera counts as one view or the other by its orthographic flag, so for each of the
    // three types exactly one of these two is true.
    const bool bOrthographicView = m_nKind == kOrthographic || (m_nKind == kFbx && m_bOrthographicFrame);
    const bool bPerspectiveView = m_nKind == kPerspective || (m_nKind == kFbx && !m_bOrthographicFrame);
    // 4 and 5 are the positions of "Custom" in the two lists of CameraEnumNames; adding a
    // resolution before it means changing these as well.
    const bool bCustomExport = GetCameraProperty(CP_EXPORT_RESOLUTION)->GetInt() == 4;
    const bool bCustomRender = GetCameraProperty(CP_RENDER_RESOLUTION)->GetInt() == 5;
    for (int i = 0; i < CP_COUNT; ++i)
    {
        if (pProperty != m_apProperties[size_t(i)])
            continue;
        switch (i)
        {
        case CP_WIDTH:
        case CP_HEIGHT:
        case CP_DEPTH:
            return m_nKind == kOrthographic;
        case CP_FOV:
        case CP_NEAR:
        case CP_FAR:
            return m_nKind == kPerspective;
        case CP_EXPORT_RESOLUTION:
        case CP_EXPORT_MATERIAL:
            return bOrthographicView;
        case CP_EXPORT_CUSTOM:
            return m_nKind == kOrthographic && bCustomExport;
        case CP_RENDER_RESOLUTION:
        case CP_RENDER_PHOTO:
        case CP_RENDER_IMAGE:
            return bPerspectiveView;
        case CP_RENDER_WIDTH:
        case CP_RENDER_HEIGHT:
            // Needs both conditions: a perspective camera at choice 2 hides the two sizes, and at
            // choice 5 shows them.
            return bPerspectiveView && bCustomRender;
        case CP_FBX_FILENAME:
        case CP_FBX_CAMERAS:
        case CP_FBX_SCALE:
            return m_nKind == kFbx;
        // The type, icon scale and overlay properties apply to every kind of camera.
        default:
            return true;
        }
    }
    return true;
}
