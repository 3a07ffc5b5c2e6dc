/*
 * Checks that the ray tracing device is made on demand and shared by later requests, and that an
 * Embree error comes out as tagged text.
 */
#include "framework/ZelConsoleApp.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <embree3/rtcore.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

TEST(ZelConsoleApp, GetRayTracingDeviceCreatesOneDeviceOnFirstRequest)
{
    CCaptureConsoleApp app;
    const int nRequests = 32;
    // Each iteration writes only its own slot, so the vector needs no lock while the threads
    // compete for the first request.
    std::vector<RTCDevice> apDevices(nRequests, nullptr);
#pragma omp parallel for num_threads(8)
    for (int i = 0; i < nRequests; ++i)
        apDevices[i] = app.GetRayTracingDevice();

    ASSERT_NE(apDevices[0], nullptr);
    EXPECT_EQ(apDevices, std::vector<RTCDevice>(nRequests, apDevices[0]));
    EXPECT_EQ(app.GetRayTracingDevice(), apDevices[0]);
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelConsoleApp, RayTracingErrorsPrintAsInternalErrors)
{
    CCaptureConsoleApp app;
    RTCDevice pDevice = app.GetRayTracingDevice();
    ASSERT_NE(pDevice, nullptr);
    // No Embree geometry type has this value, so creation fails and the device reports an error.
    RTCGeometry pGeometry = rtcNewGeometry(pDevice, RTCGeometryType(12345));
    EXPECT_EQ(pGeometry, nullptr);
    // Only the prefix is compared, since the rest is Embree's wording.
    EXPECT_EQ(app.TakeText().rfind("<error>[INTERNAL ERROR - ray tracing] ", 0), 0u);
}
