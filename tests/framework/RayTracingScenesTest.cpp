#include "framework/RayTracingScenes.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <embree3/rtcore.h>

#include <array>
#include <cstdint>
#include <memory>

#include <gtest/gtest.h>

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <malloc.h>
#endif

// The application lets go of its device first, as when a test's or a tool's document outlives it:
// the built scene then holds the device's last reference. Freed memory is overwritten while the
// scene goes, so a read of the freed device crashes instead of passing unseen.
TEST(RayTracingScenes, ABuiltSceneOutlivingTheApplicationIsReleasedWithoutReadingFreedMemory)
{
    const std::array<float, 9> afPositions = {0, 0, 0, 1, 0, 0, 0, 1, 0};
    const std::array<std::uint32_t, 3> auiIndices = {0, 1, 2};
    auto pApp = std::make_unique<CCaptureConsoleApp>();
    RTCDevice pDevice = pApp->GetRayTracingDevice();
    ASSERT_NE(pDevice, nullptr);
    RTCScene pScene = rtcNewScene(pDevice);
    RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTC_GEOMETRY_TYPE_TRIANGLE);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_VERTEX, 0, RTC_FORMAT_FLOAT3, afPositions.data(), 0,
                               3 * sizeof(float), 3);
    rtcSetSharedGeometryBuffer(pGeometry, RTC_BUFFER_TYPE_INDEX, 0, RTC_FORMAT_UINT3, auiIndices.data(), 0,
                               3 * sizeof(std::uint32_t), 1);
    rtcCommitGeometry(pGeometry);
    rtcAttachGeometry(pScene, pGeometry);
    rtcReleaseGeometry(pGeometry);
    rtcCommitScene(pScene);
    pApp.reset();

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    mallopt(M_PERTURB, 0xa5);
#endif
    ReleaseRayTracingScene(pScene);
#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
    mallopt(M_PERTURB, 0);
#endif
    ReleaseRayTracingScene(nullptr);
}
