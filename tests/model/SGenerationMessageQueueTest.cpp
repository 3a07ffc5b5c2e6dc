/*
 * Posts numbered messages against reporter objects and checks what the queue reports after
 * merging. Posts collect in per-thread lists and reach m_merged only through Merge, so the tests
 * post, merge and then read the entries. Message -1 withdraws an object instead of adding one.
 */
#include "model/SGenerationMessageQueue.h"

#include "framework/SMessageReporterObject.h"
#include "framework/ZelConsoleApp.h"

#include <gtest/gtest.h>

#include <omp.h>

#include <vector>

namespace
{
// An application that ignores generation messages, as batch runs do.
class CBatchApp : public ZelConsoleApp
{
public:
    bool IsBatchMode() override { return true; }
};
} // namespace

TEST(SGenerationMessageQueue, MergeCollectsTheObjectsOfEachMessageByRank)
{
    SMessageReporterObject a;
    SMessageReporterObject b;
    SGenerationMessageQueue queue;
    // 3 ranks 3500, 109 and 110 rank 1000: equal ranks list by index.
    PostGenerationMessage(queue, 3, &a);
    PostGenerationMessage(queue, 110, &a);
    PostGenerationMessage(queue, 109, &b);
    PostGenerationMessage(queue, 3, &b);
    PostGenerationMessage(queue, 3, &a);
    queue.Merge();
    const std::vector<SGenerationMessageEntry>& aEntries = queue.m_merged.m_aEntries;
    ASSERT_EQ(aEntries.size(), 3u);
    EXPECT_EQ(aEntries[0].m_nMessage, 109);
    EXPECT_EQ(aEntries[1].m_nMessage, 110);
    EXPECT_EQ(aEntries[2].m_nMessage, 3);
    // Object a posted message 3 twice and b once; the set holds each object once, so three posts
    // give two objects.
    EXPECT_EQ(aEntries[2].m_setObjects.size(), 2u);
    int nObjects = 0;
    // GetFirst reports the lowest-ranked entry and its object count: 109 was posted by b alone,
    // hence 1.
    EXPECT_EQ(queue.m_merged.GetFirst(nObjects), 109);
    EXPECT_EQ(nObjects, 1);
    for (const std::vector<SGenerationMessageRecord>& aList : queue.m_aThreadLists)
        EXPECT_TRUE(aList.empty());
}

TEST(SGenerationMessageQueue, WithdrawingRemovesTheObjectFromEveryEntry)
{
    SMessageReporterObject a;
    SMessageReporterObject b;
    SGenerationMessageQueue queue;
    PostGenerationMessage(queue, 5, &a);
    PostGenerationMessage(queue, 7, &a);
    PostGenerationMessage(queue, 7, &b);
    queue.Merge();
    // Message 5 had only a, so its entry goes altogether; message 7 keeps b.
    PostGenerationMessage(queue, -1, &a);
    queue.Merge();
    ASSERT_EQ(queue.m_merged.m_aEntries.size(), 1u);
    EXPECT_EQ(queue.m_merged.m_aEntries[0].m_nMessage, 7);
    PostGenerationMessage(queue, -1, &b);
    queue.Merge();
    // 99 is a marker: with no entries GetFirst returns -2 and leaves the count untouched.
    int nObjects = 99;
    EXPECT_EQ(queue.m_merged.GetFirst(nObjects), -2);
    EXPECT_EQ(nObjects, 99);
}

TEST(SGenerationMessageQueue, ResetEmptiesListsAndEntries)
{
    SMessageReporterObject a;
    SGenerationMessageQueue queue;
    PostGenerationMessage(queue, 5, &a);
    queue.Merge();
    // Message 5 is merged and 6 still waits in a list, so Reset has to clear both; the Merge that
    // follows would otherwise bring 6 back.
    PostGenerationMessage(queue, 6, &a);
    queue.Reset();
    queue.Merge();
    EXPECT_TRUE(queue.m_merged.m_aEntries.empty());
}

TEST(SGenerationMessageQueue, WorkersPostIntoTheirOwnLists)
{
    constexpr int knObjects = 200;
    std::vector<SMessageReporterObject> aObjects(knObjects);
    SGenerationMessageQueue queue;
    EXPECT_EQ(queue.m_aThreadLists.size(), size_t(2 * omp_get_max_threads()));
#pragma omp parallel for schedule(dynamic, 1)
    for (int i = 0; i < knObjects; ++i)
        PostGenerationMessage(queue, i % 2 == 0 ? 10 : 11, &aObjects[size_t(i)]);
    queue.Merge();
    ASSERT_EQ(queue.m_merged.m_aEntries.size(), 2u);
    // The even and odd indices give 100 objects each; a post lost between threads would make the
    // sum fall short of 200.
    EXPECT_EQ(queue.m_merged.m_aEntries[0].m_setObjects.size() + queue.m_merged.m_aEntries[1].m_setObjects.size(),
              size_t(knObjects));
}

TEST(SGenerationMessageQueue, BatchRunsPostNothing)
{
    CBatchApp app;
    SMessageReporterObject a;
    SGenerationMessageQueue queue;
    PostGenerationMessage(queue, 5, &a);
    queue.Merge();
    EXPECT_TRUE(queue.m_merged.m_aEntries.empty());
}
