/*
 * Feeds a scene camera from an FBX file through m_pFbxLoader. LoadFbxFile opens the file named by
 * the property, lists its cameras and lets SampleFbxCamera turn the chosen one into a record per
 * frame, handed on through SetFrameRecords. UpdateFromFbxCamera bypasses those records and
 * evaluates the loader at the owner's current timeline frame. LoadCamera only sets the properties
 * and drops the loader, leaving the real load to a later update.
 */
#include "scene/helpers/CSceneCamera.h"

#include "assets/CFbxSceneLoaderAPI.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/CSceneCameraOwner.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace
{
// A file may claim any span; more frames than this are not sampled.
constexpr std::int64_t knMaxFbxFrames = 100000;

// The pose of one evaluation: the view matrix and what follows from its inverse.
SCameraMatrices RecordOf(const CFbxSceneLoaderAPI::SCameraView& view)
{
    SCameraMatrices record;
    record.m_matView = view.m_matModelView;
    record.m_matInverse = view.m_matModelView;
    // A view matrix without an inverse yields a camera at the origin looking along -z, not one
    // with undefined axes.
    if (!record.m_matInverse.Invert())
        record.m_matInverse.SetIdentity();
    record.m_vecRight = record.m_matInverse.GetAxis(0);
    record.m_vecUp = record.m_matInverse.GetAxis(1);
    // The view matrix looks along its own -z, hence the sign.
    record.m_vecForward = -record.m_matInverse.GetAxis(2);
    record.m_vecPosition = record.m_matInverse.GetTranslation();
    // Only the axes are set: whoever draws the icon adds the position, which depends on the scale
    // property.
    record.m_matIcon.SetAxis(0, record.m_vecRight);
    record.m_matIcon.SetAxis(1, record.m_vecUp);
    record.m_matIcon.SetAxis(2, record.m_matInverse.GetAxis(2));
    record.m_matIcon.RotateAxis(SVector3(0.0f, 1.0f, 0.0f), 180.0f);
    record.m_fFieldOfView = view.m_afLens[0];
    record.m_fAspect = view.m_afLens[1];
    record.m_fNear = view.m_afLens[2];
    record.m_fFar = view.m_afLens[3];
    record.m_fOrthoWidth = view.m_afLens[4];
    record.m_fOrthoHeight = view.m_afLens[5];
    record.m_bOrthographic = view.m_bOrthographic;
    return record;
}
} // namespace

// Returns field of view, aspect, near, far, orthographic width and height, in that order. Either
// pointer may be null when the caller does not want that matrix.
std::array<float, 6> CSceneCamera::UpdateFromFbxCamera(SMatrix4x4* pProjection, SMatrix4x4* pModelView)
{
    CFbxSceneLoaderAPI::SCameraView view;
    // Without a loader: a perspective of 45 degrees, aspect 1, near 0.01, far 10.
    view.m_afLens = {45.0f, 1.0f, 0.01f, 10.0f, 1.0f, 1.0f};
    SMatrix4x4 matProjection;
    matProjection.SetIdentity();
    // The cotangent of half the angle: 1 / tan(22.5 degrees) is about 2.414. It serves both axes
    // because the aspect is 1.
    const float f = 1.0f / std::tan(45.0f * 0.5f * 3.14159265358979f / 180.0f);
    matProjection(0, 0) = f;
    matProjection(1, 1) = f;
    matProjection(2, 2) = (10.0f + 0.01f) / (0.01f - 10.0f);
    // The first index is the column in OpenGL's usual notation, so this -1 is the term that puts
    // -z into w.
    matProjection(2, 3) = -1.0f;
    matProjection(3, 2) = 2.0f * 10.0f * 0.01f / (0.01f - 10.0f);
    matProjection(3, 3) = 0.0f;
    view.m_matProjection = matProjection;
    if (m_pFbxLoader)
    {
        // A camera without an owner is evaluated at frame 0.
        m_pFbxLoader->SetCurrentTime(m_pCameraOwner != nullptr ? m_pCameraOwner->GetCurrentTimelineFrame() : 0);
        m_pFbxLoader->EvaluateCamera(GetCameraProperty(CP_FBX_SCALE)->GetFloat(), view);
    }
    if (pProjection != nullptr)
        *pProjection = view.m_matProjection;
    if (pModelView != nullptr)
        *pModelView = view.m_matModelView;
    return view.m_afLens;
}

void CSceneCamera::LoadFbxFile()
{
    // Everything from the previous file goes first, so an empty path or a failed open leaves no
    // old frames behind.
    m_pFbxLoader.reset();
    m_aFrames.clear();
    m_nFbxCamera = -1;
    m_strFbxCamera.clear();
    m_bOrthographicFrame = false;
    const QString strPath = GetCameraProperty(CP_FBX_FILENAME)->GetString();
    if (!strPath.isEmpty())
    {
        const QByteArray path = strPath.toUtf8();
        m_pFbxLoader = CFbxSceneLoaderAPI::Make(path.toStdString());
        if (m_pFbxLoader && m_pFbxLoader->IsOpen())
        {
            m_pFbxLoader->LoadFile();
            QStringList astrNames;
            for (const std::string& strName : m_pFbxLoader->GetCameraNames())
                astrNames.append(QString::fromStdString(strName));
            ZelProperty* pCameras = GetCameraProperty(CP_FBX_CAMERAS);
            // The list shows "None" for a file without cameras. SampleFbxCamera checks the index
            // against the loader's own names, so that entry is never taken for a camera.
            pCameras->SetEnumeration(astrNames.isEmpty() ? QStringList{"None"} : astrNames, {});
            SampleFbxCamera();
        }
        else
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failed to load camera from file '%s'.\n",
                                    path.constData());
            m_pFbxLoader.reset();
        }
    }
    UpdateFrustum();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CSceneCamera::SampleFbxCamera()
{
    if (!m_pFbxLoader)
        return;
    const std::int32_t nIndex = GetCameraProperty(CP_FBX_CAMERAS)->GetInt();
    const std::vector<std::string> astrNames = m_pFbxLoader->GetCameraNames();
    // An index that names no camera clears the records too, so the previous camera's frames do not
    // linger.
    if (nIndex < 0 || nIndex >= std::int32_t(astrNames.size()))
    {
        m_nFbxCamera = -1;
        m_strFbxCamera.clear();
        SetFrameRecords(0, {});
        return;
    }
    m_nFbxCamera = nIndex;
    m_strFbxCamera = QString::fromStdString(astrNames[std::size_t(nIndex)]);
    m_pFbxLoader->SetCurrentCamera(astrNames[std::size_t(nIndex)]);
    if (m_pFbxLoader->GetAnimStackCount() > 0)
        m_pFbxLoader->SetCurrentAnimStack(0);
    const std::int32_t nFirst = m_pFbxLoader->GetStartFrame();
    // A stop frame before the start counts as one frame. The 64-bit type keeps the span from
    // overflowing: -2000000000 to 2000000000 is 4000000001 frames.
    std::int64_t nLast = std::max<std::int64_t>(m_pFbxLoader->GetStopFrame(), nFirst);
    if (nLast - nFirst + 1 > knMaxFbxFrames)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Camera '%s' spans more than %lld frames; only the first are sampled.\n",
                                m_strFbxCamera.toUtf8().constData(), static_cast<long long>(knMaxFbxFrames));
        // Both ends are included: a start at 0 makes 99999 the last frame.
        nLast = nFirst + knMaxFbxFrames - 1;
    }
    std::vector<SCameraMatrices> aRecords(std::size_t(nLast - nFirst + 1));
    for (std::int64_t i = nFirst; i <= nLast; ++i)
    {
        m_pFbxLoader->SetCurrentTime(std::int32_t(i));
        CFbxSceneLoaderAPI::SCameraView view;
        // A frame that cannot be evaluated keeps its default record, so that index and frame stay
        // in step: with a start of 10, frame 12 is always record 2.
        if (m_pFbxLoader->EvaluateCamera(1.0f, view))
            aRecords[std::size_t(i - nFirst)] = RecordOf(view);
    }
    SetFrameRecords(nFirst, aRecords);
}

void CSceneCamera::LoadCamera(const QString& strPath, std::int32_t nIndex, bool bKeepName)
{
    m_pFbxLoader.reset();
    GetCameraProperty(CP_FBX_FILENAME)->SetString(strPath);
    GetCameraProperty(CP_TYPE)->SetInt(kFbx);
    // Index -1 sets file and kind without choosing a camera or changing the name.
    if (strPath.isEmpty() || nIndex == -1)
        return;
    const QByteArray path = strPath.toUtf8();
    // A temporary loader, used just to look up the camera's name and gone when the method returns;
    // m_pFbxLoader stays empty.
    std::unique_ptr<CFbxSceneLoaderAPI> pLoader = CFbxSceneLoaderAPI::Make(path.toStdString());
    if (!pLoader || !pLoader->IsOpen())
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Failed to load camera at index %d in file '%s'.\n",
                                int(nIndex), path.constData());
        SetName(QStringLiteral("Error!"));
        return;
    }
    pLoader->LoadFile();
    const std::vector<std::string> astrNames = pLoader->GetCameraNames();
    if (nIndex >= 0 && nIndex < std::int32_t(astrNames.size()))
    {
        if (!bKeepName)
            SetName(QString::fromStdString(astrNames[std::size_t(nIndex)]));
        GetCameraProperty(CP_FBX_CAMERAS)->SetInt(nIndex);
    }
    // The next update loads the file again, because the name and the kind changed.
}
