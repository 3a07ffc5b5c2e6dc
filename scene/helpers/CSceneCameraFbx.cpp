#include "scene/helpers/CSceneCamera.h"

#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"

#include <QFileInfo>

// Cameras of FBX files are read through the FBX scene loader, which has no camera operations yet.
// Until it has, a named file is checked and reported, and the camera keeps its default pose.

std::array<float, 6> CSceneCamera::UpdateFromFbxCamera()
{
    // Without a loader: a perspective of 45 degrees, aspect 1, near 0.01, far 10.
    return {45.0f, 1.0f, 0.01f, 10.0f, 1.0f, 1.0f};
}

void CSceneCamera::LoadFbxFile()
{
    m_aFrames.clear();
    m_nFbxCamera = -1;
    m_strFbxCamera.clear();
    m_bOrthographicFrame = false;
    const QString strPath = GetCameraProperty(CP_FBX_FILENAME)->GetString();
    if (!strPath.isEmpty())
    {
        const QFileInfo info(strPath);
        const QByteArray path = strPath.toUtf8();
        if (!info.isFile() || !info.isReadable())
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>Camera file '%s' is missing or cannot be read; the capture camera keeps "
                                    "its default pose.\n",
                                    path.constData());
        else
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>Camera animation from FBX files is not supported yet: '%s' was not "
                                    "loaded; the capture camera keeps its default pose.\n",
                                    path.constData());
    }
    UpdateFrustum();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CSceneCamera::SampleFbxCamera()
{
    // Nothing to sample without a loaded file.
}

void CSceneCamera::LoadCamera(const QString& strPath, std::int32_t /*nIndex*/, bool /*bKeepName*/)
{
    // The next update loads the file, because the name and the kind change.
    GetCameraProperty(CP_FBX_FILENAME)->SetString(strPath);
    GetCameraProperty(CP_TYPE)->SetInt(kFbx);
}
