/*
 * Builds the ray tracing scene a growing path is tested against, and seeds the random state of
 * that test. BuildScene wraps the scene of each usable force in an Embree instance and gives that
 * instance a pointer into m_aInstances, so the list must not be resized while the scene is in use.
 * Calling it again releases the previous scene first.
 */
#include "scene/forces/SObstructionSettings.h"

#include "framework/RayTracingScenes.h"
#include "framework/RandomTable.h"
#include "framework/ZelSysApp.h"

#include <embree3/rtcore.h>

void SObstructionSettings::BuildScene()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    RTCDevice pDevice = pApp != nullptr ? pApp->GetRayTracingDevice() : nullptr;
    if (pDevice == nullptr)
        return;
    ReleaseScene();
    m_pScene = rtcNewScene(pDevice);
    rtcSetSceneBuildQuality(m_pScene, RTC_BUILD_QUALITY_HIGH);
    rtcSetSceneFlags(m_pScene, RTCSceneFlags(RTC_SCENE_FLAG_DYNAMIC | RTC_SCENE_FLAG_ROBUST));
    // Sized once: instances point into this list.
    m_aInstances.assign(m_apForces.size(), SInstanceData());
    for (size_t i = 0; i < m_apForces.size(); ++i)
    {
        const CForceObject* pForce = m_apForces[i];
        if (pForce == nullptr || !pForce->IsGeometry())
            continue;
        const bool bMeshAsset = pForce->GetSourceMode() == CForceObject::knSourceMeshAsset;
        RTCScene pInstanced = bMeshAsset ? pForce->GetMeshScene() : pForce->GetForceScene();
        if (pInstanced == nullptr)
            continue;
        RTCGeometry pInstance = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_INSTANCE);
        rtcSetGeometryInstancedScene(pInstance, pInstanced);
        rtcSetGeometryTimeStepCount(pInstance, 1);
        if (bMeshAsset)
            rtcSetGeometryTransform(pInstance, 0, RTC_FORMAT_FLOAT4X4_COLUMN_MAJOR, pForce->GetMeshTransform());
        // The index follows m_apForces, not the attached instances: with a usable force, a null
        // and another usable force, entries 0 and 2 are filled and entry 1 stays empty.
        m_aInstances[i] = SInstanceData{pInstanced, bMeshAsset ? pForce->GetNormalMatrix() : nullptr};
        rtcSetGeometryUserData(pInstance, &m_aInstances[i]);
        rtcCommitGeometry(pInstance);
        rtcAttachGeometry(m_pScene, pInstance);
        // The scene took its own reference on attach, so dropping this one leaves the scene
        // holding the instance.
        rtcReleaseGeometry(pInstance);
    }
    rtcCommitScene(m_pScene);
}

void SObstructionSettings::ReleaseScene()
{
    ReleaseRayTracingScene(m_pScene);
    m_pScene = nullptr;
}

void SObstructionSettings::Reseed(std::uint32_t uNoiseSeed, std::uint32_t uBounceSeed)
{
    SeedRandomIndex(m_uNoiseCursor, uNoiseSeed);
    DrawRandomPerturbation(m_sNoise, m_uNoiseCursor);
    SeedRandomIndex(m_uBounceCursor, uBounceSeed);
}
