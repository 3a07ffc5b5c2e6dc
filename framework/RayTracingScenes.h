#pragma once

#include <embree3/rtcore.h>

// Releases a built scene, keeping its device alive until the scene is gone. The ray tracer reads
// the device after it frees a built scene, so a scene holding the last reference to its device
// (the application let go of it first) would read freed memory.
void ReleaseRayTracingScene(RTCScene pScene);
