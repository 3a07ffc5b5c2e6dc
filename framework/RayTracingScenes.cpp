#include "framework/RayTracingScenes.h"

void ReleaseRayTracingScene(RTCScene pScene)
{
    if (pScene == nullptr)
        return;
    // The device comes with a reference of its own, let go of after the scene's.
    RTCDevice pDevice = rtcGetSceneDevice(pScene);
    rtcReleaseScene(pScene);
    if (pDevice != nullptr)
        rtcReleaseDevice(pDevice);
}
