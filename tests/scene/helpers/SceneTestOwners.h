/*
 * Provides owners for light and camera tests that store what they are told and return what a test
 * put into their public fields. A test sets a field to steer the object under test, or reads it to
 * see what arrived.
 */
#pragma once

#include "framework/SBox.h"
#include "scene/helpers/CLightOwner.h"
#include "scene/helpers/CSceneCameraOwner.h"

#include <cstdint>

// A light owner that keeps what the light hands it.
class CTestLightOwner : public CLightOwner
{
public:
    const SGlobalLighting& GetGlobalLighting() const override { return m_lighting; }
    void SetGlobalLighting(const SGlobalLighting& lighting) override
    {
        m_lighting = lighting;
        ++m_nPushes;
    }
    // Writes into the same structure that GetGlobalLighting returns, so a later read-modify-write
    // by the light sees these values. It does not count as a push.
    void SetNormalVisualisation(std::int32_t nStep, std::int32_t nShow, float fScale) override
    {
        m_lighting.m_nFirst = nStep;
        m_lighting.m_nSecond = nShow;
        m_lighting.m_fLast = fScale;
    }
    std::uint32_t CountLightProjectingForces() const override { return m_uProjectingForces; }
    void SetLightingStyle(bool bLeaves, bool bFronds) override
    {
        m_bLeavesGlobal = bLeaves;
        m_bFrondsGlobal = bFronds;
    }
    void GetLightingBounds(SBox& box) const override { box = m_box; }
    void RequestShaderReload() override { ++m_nShaderReloads; }

    SGlobalLighting m_lighting;
    int m_nPushes = 0;
    std::uint32_t m_uProjectingForces = 0;
    bool m_bLeavesGlobal = false;
    bool m_bFrondsGlobal = false;
    SBox m_box;
    int m_nShaderReloads = 0;
};

class CTestCameraOwner : public CSceneCameraOwner
{
public:
    std::int32_t GetCurrentTimelineFrame() const override { return m_nFrame; }
    std::int32_t m_nFrame = 0;
};
