#include "assets/CAssets.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <cmath>

#include <gtest/gtest.h>

namespace
{
class CRedrawCountingApp : public CCaptureConsoleApp
{
public:
    void RequestRedraw() override { ++m_nRedraws; }
    int m_nRedraws = 0;
};
} // namespace

TEST(CAssetsMaterialTextures, SrgbToLinearFollowsTheTransferFunction)
{
    struct SCase
    {
        float m_fIn;
        float m_fOut;
    };
    const SCase aCases[] = {
        {0.0f, 0.0f},
        {0.04045f, 0.04045f / 12.92f},
        {0.5f, 0.21404114f},
        {1.0f, 1.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_fIn);
        const float afIn[3] = {c.m_fIn, c.m_fIn, c.m_fIn};
        float afOut[3] = {-1.0f, -1.0f, -1.0f};
        CAssets::SrgbToLinear(afOut, afIn);
        for (float fOut : afOut)
            EXPECT_NEAR(fOut, c.m_fOut, 1e-6f);
    }
    // Each component on its own.
    const float afIn[3] = {0.5f, 0.0f, 1.0f};
    float afOut[3];
    CAssets::SrgbToLinear(afOut, afIn);
    EXPECT_NEAR(afOut[0], 0.21404f, 1e-5f);
    EXPECT_EQ(afOut[1], 0.0f);
    EXPECT_NEAR(afOut[2], 1.0f, 1e-6f);
}

TEST(CAssetsMaterialTextures, InvalidateMarksEverySlotOfThatMaterialOnly)
{
    CRedrawCountingApp app;
    CAssets assets(nullptr);
    const unsigned nFirst = assets.AddMaterial("first", -1);
    const unsigned nSecond = assets.AddMaterial("second", -1);
    for (CAssets::SMaterial& material : assets.GetMaterials())
        for (CAssets::STextureSlot& slot : material.Maps)
            slot.m_bReload = false;

    assets.InvalidateMaterialTextures(assets.GetMaterials()[nSecond].ID);
    for (const CAssets::STextureSlot& slot : assets.GetMaterials()[nSecond].Maps)
        EXPECT_TRUE(slot.m_bReload);
    for (const CAssets::STextureSlot& slot : assets.GetMaterials()[nFirst].Maps)
        EXPECT_FALSE(slot.m_bReload);
    EXPECT_EQ(app.m_nRedraws, 1);

    // An unknown id changes nothing and draws nothing.
    assets.InvalidateMaterialTextures(-1);
    EXPECT_EQ(app.m_nRedraws, 1);
}
