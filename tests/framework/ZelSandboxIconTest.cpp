/*
 * Exercises the selection flag, the state bit, the lazily made GUID and the default hooks of a
 * sandbox icon. Two small subclasses count calls to virtual methods, which shows which path the
 * base class took and how often. GUID requests reach the application object, so the GUID tests
 * create an application before they ask an icon for its id.
 */
#include "framework/ZelSandboxIcon.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <atomic>
#include <vector>

namespace
{

class CCountingGUIDApp : public CCaptureConsoleApp
{
public:
    SGUID CreateGUID() override
    {
        // Counted atomically because the OpenMP test can reach this from several threads at once.
        ++m_nCreated;
        return CCaptureConsoleApp::CreateGUID();
    }

    std::atomic<int> m_nCreated{0};
};

class CSelectionCountingIcon : public ZelSandboxIcon
{
public:
    void SetSelected(bool bSelected) override
    {
        ++m_nSetSelectedCalls;
        ZelSandboxIcon::SetSelected(bSelected);
    }

    int m_nSetSelectedCalls = 0;
};

} // namespace

TEST(ZelSandboxIcon, StartsUnselectedWithStateBitSet)
{
    ZelSandboxIcon icon;
    EXPECT_FALSE(icon.IsSelected());
    EXPECT_TRUE(icon.GetStateBit());
}

TEST(ZelSandboxIcon, SelectionAndStateBitAreIndependent)
{
    ZelSandboxIcon icon;
    icon.SetStateBit(false);
    icon.SetSelected(true);
    EXPECT_TRUE(icon.IsSelected());
    EXPECT_FALSE(icon.GetStateBit());
    icon.SetStateBit(true);
    icon.SetSelected(false);
    EXPECT_FALSE(icon.IsSelected());
    EXPECT_TRUE(icon.GetStateBit());
}

// The override counts calls and then forwards, so a count of 0 after two toggles shows that
// ToggleSelected changes the flag without the virtual call. A subclass that reacts in SetSelected
// is not told about toggles.
TEST(ZelSandboxIcon, ToggleSelectedBypassesSetSelected)
{
    CSelectionCountingIcon icon;
    icon.ToggleSelected();
    EXPECT_TRUE(icon.IsSelected());
    icon.ToggleSelected();
    EXPECT_FALSE(icon.IsSelected());
    EXPECT_EQ(icon.m_nSetSelectedCalls, 0);
}

TEST(ZelSandboxIcon, GUIDIsAssignedOnceAndKept)
{
    CCountingGUIDApp app;
    ZelSandboxIcon icon;
    // Constructing an icon makes no GUID; the first GetGUID does, and later calls return the
    // stored one.
    EXPECT_EQ(app.m_nCreated, 0);

    const SGUID first = icon.GetGUID();
    const SGUID second = icon.GetGUID();
    EXPECT_FALSE(first.IsNull());
    EXPECT_EQ(first, second);
    EXPECT_EQ(app.m_nCreated, 1);
}

TEST(ZelSandboxIcon, DifferentObjectsGetDifferentGUIDs)
{
    CCaptureConsoleApp app;
    ZelSandboxIcon a;
    ZelSandboxIcon b;
    EXPECT_FALSE(a.GetGUID() == b.GetGUID());
}

TEST(ZelSandboxIcon, GUIDsFromWorkerThreadsAreAssignedOncePerObject)
{
    CCountingGUIDApp app;
    constexpr int kObjects = 64;
    constexpr int kAsksPerObject = 8;
    std::vector<ZelSandboxIcon> aIcons(kObjects);
    // One slot per ask, 64 * 8 = 512 in all, so the loop's threads write to separate elements and
    // need no lock around the results.
    std::vector<SGUID> aSeen(size_t(kObjects) * kAsksPerObject);

    // Every object is asked several times, from whichever threads the loop hands the asks to.
#pragma omp parallel for schedule(static, 1) num_threads(4)
    for (int i = 0; i < kObjects * kAsksPerObject; ++i)
        aSeen[size_t(i)] = aIcons[size_t(i % kObjects)].GetGUID();

    // 512 asks may create just 64 ids. A higher count would mean that some icon was given a second
    // one.
    EXPECT_EQ(app.m_nCreated, kObjects);
    for (int i = 0; i < kObjects * kAsksPerObject; ++i)
        EXPECT_EQ(aSeen[size_t(i)], aIcons[size_t(i % kObjects)].GetGUID());
    for (int i = 1; i < kObjects; ++i)
        EXPECT_FALSE(aIcons[0].GetGUID() == aIcons[size_t(i)].GetGUID());
}

TEST(ZelSandboxIcon, DefaultHooksAnswerNeutrally)
{
    ZelSandboxIcon icon;
    const float* pColor = icon.GetColor();
    EXPECT_EQ(pColor[0], 1.0f);
    EXPECT_EQ(pColor[1], 1.0f);
    EXPECT_EQ(pColor[2], 1.0f);
    EXPECT_EQ(pColor[3], 1.0f);
    EXPECT_EQ(icon.GetIconTexture(), nullptr);
    EXPECT_TRUE(icon.GetTypeName().isEmpty());
}
