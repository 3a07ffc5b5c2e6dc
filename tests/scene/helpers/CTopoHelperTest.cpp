/*
 * Checks how a placement helper moves, snaps, pastes and projects, and which of those moves it
 * reports to its owner. The tests act on CTopoHelper through SetTranslation, its button properties
 * and PlaceAtSurfacePoint, then compare its translation with the calls that CTestRegionOwner
 * recorded. That owner answers with fixed, recognisable positions, so an expected value shows
 * which callback supplied it. The placement clipboard is shared between helpers, so the test that
 * uses it resets it before and after.
 */
#include "scene/helpers/CTopoHelper.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelProperty.h"
#include "scene/helpers/IRegionEndOwner.h"
#include "scene/helpers/SPlacementClipboard.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// A mesh converter's ends as its helpers see them.
class CTestRegionOwner : public IRegionEndOwner
{
public:
    void SetRegionEnd(int nIndex, const SVector3& vecPosition) override { m_avecEnds.push_back(vecPosition); }
    // Moves the helper from inside its own notification, to the position it already has. A helper
    // that reported this nested move would call SetRegionEnd again, and the count of recorded ends
    // would exceed one.
    void RefreshRegionEndHelper(int /*nIndex*/) override
    {
        ++m_nRefreshes;
        if (m_pHelper != nullptr)
            m_pHelper->SetTranslation(m_pHelper->GetTranslation());
    }
    void ReleaseRegionEndHelper(int nIndex) override { m_anReleased.push_back(nIndex); }
    bool IsRegionEndShown(int /*nIndex*/) const override { return true; }
    bool SnapRegionEnd(int /*nIndex*/, SVector3& vecSnapped) override
    {
        vecSnapped = SVector3(0.0f, 0.0f, 7.0f);
        return true;
    }
    bool ProjectOntoParentMesh(const SVector3& vecStart, const SVector3& vecDirection, SVector3& vecHit) override
    {
        vecHit = vecStart + vecDirection * 2.0f;
        return true;
    }
    bool IsRegionSurface(const ZelDisplayObject* pObject) const override { return pObject == m_pSurface; }
    ZelPropertyContainer* GetRegionEndRecord() override { return nullptr; }

    CTopoHelper* m_pHelper = nullptr;
    // While this is null no real object counts as a surface of the region.
    const ZelDisplayObject* m_pSurface = nullptr;
    std::vector<SVector3> m_avecEnds;
    std::vector<int> m_anReleased;
    int m_nRefreshes = 0;
};

const float kafTopoColor[3] = {1.0f, 0.6f, 0.8f};

} // namespace

TEST(CTopoHelper, MovingTheDotMovesTheEndOnceAndReleasesItOnDestruction)
{
    CCaptureConsoleApp app;
    CTestRegionOwner owner;
    {
        // The inner scope ends the helper's life before the owner's, so the release recorded by
        // its destructor can be checked afterwards. Index 1 is the value that must come back.
        CTopoHelper helper(&owner, 1, 1.0f, kafTopoColor);
        owner.m_pHelper = &helper;
        helper.SetTranslation(SVector3(1.0f, 2.0f, 3.0f));
        // The owner's refresh moves the dot again without coming back to it.
        ASSERT_EQ(owner.m_avecEnds.size(), 1u);
        ExpectVectorNear(owner.m_avecEnds[0], SVector3(1.0f, 2.0f, 3.0f));
        EXPECT_EQ(owner.m_nRefreshes, 1);
        // A draw rebuilds the matrix later: the dot has not moved again.
        SMatrix4x4 matDot;
        helper.GetMatrix(matDot);
        EXPECT_EQ(owner.m_avecEnds.size(), 1u);

        helper.OnPropertyAction(helper.FindProperty(u"Actions:Center"));
        ExpectVectorNear(helper.GetTranslation(), SVector3(0.0f, 0.0f, 7.0f));
        // The owner outlives the helper, so it must not keep a pointer to it past this scope.
        owner.m_pHelper = nullptr;
    }
    EXPECT_EQ(owner.m_anReleased, std::vector<int>{1});
}

TEST(CTopoHelper, PlacementCopiesAcrossHelpersAndPasteWaitsForACopy)
{
    CCaptureConsoleApp app;
    SPlacementClipboard::Get() = SPlacementClipboard();
    CTopoHelper first(nullptr, 0, 1.0f, kafTopoColor);
    CTopoHelper second(nullptr, 2, 1.0f, kafTopoColor);
    // Nothing has been copied yet, so pasting must leave the helper at the origin.
    second.OnPropertyAction(second.FindProperty(u"Actions:Paste placement"));
    ExpectVectorNear(second.GetTranslation(), SVector3());

    first.SetTranslation(SVector3(4.0f, 5.0f, 6.0f));
    first.SetRotation(SVector3(0.0f, 1.0f, 0.0f), 40.0f);
    first.OnPropertyAction(first.FindProperty(u"Actions:Copy placement"));
    second.OnPropertyAction(second.FindProperty(u"Actions:Paste placement"));
    ExpectVectorNear(second.GetTranslation(), SVector3(4.0f, 5.0f, 6.0f));
    EXPECT_NEAR(second.GetRotation().m_fAngle, 40.0f, 1e-3f);
    ExpectVectorNear(second.GetRotation().m_vecAxis, SVector3(0.0f, 1.0f, 0.0f), 1e-4f);
    SPlacementClipboard::Get() = SPlacementClipboard();
}

TEST(CTopoHelper, FastPlacementProjectsOnlyOnTheOwnersSurfaces)
{
    CCaptureConsoleApp app;
    CTestRegionOwner owner;
    CTopoHelper helper(&owner, 0, 1.0f, kafTopoColor);
    CTopoHelper stranger(nullptr, 0, 1.0f, kafTopoColor);
    // The owner has no surface set, so the hit on the other helper is ignored and the position
    // stays at the origin.
    helper.PlaceAtSurfacePoint(&stranger, SVector3(), SVector3(0.0f, 0.0f, 4.0f));
    ExpectVectorNear(helper.GetTranslation(), SVector3());

    owner.m_pSurface = &stranger;
    helper.PlaceAtSurfacePoint(&stranger, SVector3(), SVector3(0.0f, 0.0f, 4.0f));
    // The z of 2 comes from ProjectOntoParentMesh, not directly from the 0 and 4 passed in.
    ExpectVectorNear(helper.GetTranslation(), SVector3(0.0f, 0.0f, 2.0f));
    // Unlike SetTranslation, placing on a surface does not report a new end to the owner.
    EXPECT_TRUE(owner.m_avecEnds.empty());
}
