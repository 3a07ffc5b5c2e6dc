/*
 * Drives CTextureStreamer, which loads textures on a worker thread, with a load function supplied
 * by the test so that timing is under control. RequestTexture queues a request and hands back a
 * placeholder if it brought no pixels; the worker picks from the pending list, runs the load and
 * files the result for TakeFinishedTexture. SGatedLoad stops a load on a semaphore, so a test can
 * line up requests behind a held one and then let a known number through. Pixel blocks come from
 * new[], and whoever holds one releases it with delete[].
 */
#include "assets/CTextureStreamer.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QSemaphore>
#include <QThread>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// Queued signals need an event loop on this thread.
void EnsureCoreApplication()
{
    if (QCoreApplication::instance() == nullptr)
    {
        static int s_nArgs = 1;
        static char s_acName[] = "assets_tests";
        static char* s_apArgs[] = {s_acName, nullptr};
        new QCoreApplication(s_nArgs, s_apArgs); // kept to the end of the program
    }
}

// A slow load the test holds back: each load waits for a permit, then records its request's name
// and whether it brought pixels of its own.
struct SGatedLoad
{
    // m_started counts the loads entered, m_permits lets them go on and m_finished counts those
    // done. Once a test has acquired m_finished for the expected number, it can read m_astrOrder
    // without the mutex, since a load appends before it releases.
    QSemaphore m_permits;
    QSemaphore m_started;
    QSemaphore m_finished;
    QMutex m_mutex;
    std::vector<std::string> m_astrOrder;
    std::vector<bool> m_abHadPixels;
    // Set: this load, once permitted, goes on only when the streamer has nothing pending.
    std::string m_strWaitForEmpty;
    CTextureStreamer* m_pStreamer = nullptr;

    void operator()(STextureStreamRequest& request)
    {
        // Signalled before waiting for the permit, so a test can tell that the worker has taken
        // this request off the pending list.
        m_started.release();
        const std::string strName = request.FileA + "+" + request.FileB;
        m_permits.acquire();
        if (!m_strWaitForEmpty.empty() && strName == m_strWaitForEmpty)
        {
            // Spins until GetProgress reports 1, which it does while a load runs with nothing left
            // pending.
            for (float fProgress = 0.0f; fProgress < 1.0f;)
                m_pStreamer->GetProgress(&fProgress);
        }
        {
            QMutexLocker lock(&m_mutex);
            m_astrOrder.push_back(strName);
            m_abHadPixels.push_back(request.Pixels != nullptr);
        }
        request.Pixels = new std::uint8_t[4]{1, 2, 3, 4};
        request.OutputWidth = 1.0f;
        request.OutputHeight = 1.0f;
        request.Loaded = true;
        // Must stay last: tests read the records and change m_strWaitForEmpty once they have seen
        // this.
        m_finished.release();
    }
};

STextureStreamRequest Request(int nTexture, const std::string& strFileA, const std::string& strFileB = {},
                              int nGenerateA = 0)
{
    STextureStreamRequest request;
    request.TextureIndex = nTexture;
    request.FileA = strFileA;
    request.FileB = strFileB;
    request.GenerateA.Type = nGenerateA;
    request.SlotA = 0;
    request.SlotB = 1;
    return request;
}

std::uint32_t Texel(const STextureStreamRequest& request, int i)
{
    // The bytes are put together lowest first, whatever the machine's byte order: {1, 2, 3, 4}
    // gives 0x04030201.
    const std::uint8_t* p = request.Pixels + 4 * i;
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// A load's end is signalled from inside the load, just before the worker files the result.
void TakeWhenFiled(CTextureStreamer& streamer, STextureStreamRequest& request)
{
    while (!streamer.TakeFinishedTexture(request))
        QThread::yieldCurrentThread();
}

// Queues a request and drops the placeholder the caller is given.
void Queue(CTextureStreamer& streamer, STextureStreamRequest request)
{
    // RequestTexture puts the placeholder into this local copy, so it has to be freed here.
    streamer.RequestTexture(request, false);
    delete[] request.Pixels;
}

class CRedrawCountApp : public CCaptureConsoleApp
{
public:
    void RequestRedraw() override { ++m_nRedraws; }
    void RefreshMaterialPreviews() override { ++m_nPreviewRefreshes; }
    int m_nRedraws = 0;
    int m_nPreviewRefreshes = 0;
};
} // namespace

TEST(CTextureStreamer, ServesTheMostUrgentPendingRequestFirst)
{
    auto pLoad = std::make_shared<SGatedLoad>();
    {
        // The lambda forwards to the shared object because semaphores and mutexes can't be copied,
        // which std::function would need.
        CTextureStreamer streamer([pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
        // The first load holds the worker while the rest queue up behind it.
        Queue(streamer, Request(3, "first"));
        // Without this wait the worker might not have chosen yet, and "b" could overtake "first".
        pLoad->m_started.acquire();
        Queue(streamer, Request(2, "a1", "a2"));
        Queue(streamer, Request(0, "b"));
        Queue(streamer, Request(2, "", "", 3));
        Queue(streamer, Request(2, "d"));
        Queue(streamer, Request(2, "", "e"));
        pLoad->m_permits.release(6);
        pLoad->m_finished.acquire(6);

        // Texture 0 goes ahead of texture 2. Among the requests for texture 2, the one with two
        // files goes last although it was queued earliest, and the others keep their queue order.
        const std::vector<std::string> astrExpected = {"first+", "b+", "+", "d+", "+e", "a1+a2"};
        EXPECT_EQ(pLoad->m_astrOrder, astrExpected);
        // Finished loads come back in the order they finished, with their pixels.
        for (const std::string& strName : astrExpected)
        {
            STextureStreamRequest done;
            TakeWhenFiled(streamer, done);
            EXPECT_EQ(done.FileA + "+" + done.FileB, strName);
            ASSERT_NE(done.Pixels, nullptr);
            EXPECT_EQ(Texel(done, 0), 0x04030201u);
            EXPECT_TRUE(done.Loaded);
            delete[] done.Pixels;
        }
    }
}

TEST(CTextureStreamer, GivesARequestWithoutPixelsThePlaceholderOfItsIndex)
{
    struct SCase
    {
        int m_nTexture;
        bool m_bWork;
        bool m_bOwnPixels;
        std::uint32_t m_uColor;
    };
    const SCase aCases[] = {
        {1, true, false, 0xFF8080FFu},  {5, true, false, 0x80FFFFFFu}, {0, true, false, 0xFFFFFFFFu},
        {3, true, false, 0xFFFFFFFFu},  {1, false, false, 0xFF8080FFu},
        // Nothing to load: what the request held goes, the placeholder comes.
        {5, false, true, 0x80FFFFFFu},
    };
    auto pLoad = std::make_shared<SGatedLoad>();
    CTextureStreamer streamer([pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
    // More permits than the four cases with work need, so no load holds up the worker when the
    // streamer closes.
    pLoad->m_permits.release(100);
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "texture " << c.m_nTexture << " work " << c.m_bWork);
        STextureStreamRequest request = Request(c.m_nTexture, c.m_bWork ? "file.png" : "");
        if (c.m_bOwnPixels)
        {
            request.Pixels = new std::uint8_t[4]{9, 9, 9, 9};
            request.OutputWidth = 1.0f;
            request.OutputHeight = 1.0f;
        }
        streamer.RequestTexture(request, false);
        ASSERT_NE(request.Pixels, nullptr);
        EXPECT_EQ(request.OutputWidth, 16.0f);
        EXPECT_EQ(request.OutputHeight, 16.0f);
        // A 16 x 16 image has 256 texels. Checking 342 means that the placeholder's block has to
        // reach past them and hold the same colour there.
        for (int i = 0; i < 342; ++i)
            ASSERT_EQ(Texel(request, i), c.m_uColor) << "texel " << i;
        delete[] request.Pixels;
    }
}

TEST(CTextureStreamer, LeavesTheCallersOwnPixelsWithTheCaller)
{
    auto pLoad = std::make_shared<SGatedLoad>();
    CTextureStreamer streamer([pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
    STextureStreamRequest request = Request(0, "colour.png");
    std::uint8_t* pOwn = new std::uint8_t[4]{7, 7, 7, 7};
    request.Pixels = pOwn;
    streamer.RequestTexture(request, false);
    EXPECT_EQ(request.Pixels, pOwn);
    pLoad->m_permits.release();
    pLoad->m_finished.acquire();
    ASSERT_EQ(pLoad->m_abHadPixels.size(), 1u);
    // The worker must not get the caller's pointer, or both sides would use and free the same
    // block. The queued request therefore arrives with null pixels, and the result is a block of
    // its own.
    EXPECT_FALSE(pLoad->m_abHadPixels[0]);
    STextureStreamRequest done;
    TakeWhenFiled(streamer, done);
    EXPECT_NE(done.Pixels, pOwn);
    delete[] done.Pixels;
    delete[] pOwn;
}

TEST(CTextureStreamer, ImmediateRequestsLoadOnTheCallersThread)
{
    auto pLoad = std::make_shared<SGatedLoad>();
    CTextureStreamer streamer([pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
    // The permit has to be there beforehand: the load runs inside RequestTexture on this thread,
    // so nobody could release it later.
    pLoad->m_permits.release();
    STextureStreamRequest request = Request(0, "colour.png");
    streamer.RequestTexture(request, true);
    ASSERT_NE(request.Pixels, nullptr);
    EXPECT_TRUE(request.Loaded);
    EXPECT_FALSE(streamer.isRunning());
    float fProgress = 0.0f;
    EXPECT_FALSE(streamer.GetProgress(&fProgress));
    delete[] request.Pixels;
}

TEST(CTextureStreamer, ReportsProgressOverThePendingList)
{
    auto pLoad = std::make_shared<SGatedLoad>();
    CTextureStreamer streamer([pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
    float fProgress = -1.0f;
    EXPECT_FALSE(streamer.GetProgress(&fProgress));
    EXPECT_EQ(fProgress, 1.0f);
    EXPECT_FALSE(streamer.GetProgress(nullptr));

    Queue(streamer, Request(0, "held"));
    pLoad->m_started.acquire();
    // The return value tells whether work is left, while the fraction covers the pending list
    // alone, so a held load with nothing behind it gives true and 1.
    EXPECT_TRUE(streamer.GetProgress(&fProgress));
    EXPECT_EQ(fProgress, 1.0f); // the load in progress is no longer pending
    struct SStep
    {
        int m_nPending;
        float m_fProgress;
    };
    // For n pending requests the progress is 1 - 2n / (n + 100), but not below 0: 33 gives 1 - 66
    // / 133, 100 gives 0, and 150 would give -0.2 and is raised to 0.
    const SStep aSteps[] = {{1, 1.0f - 2.0f / 101.0f}, {33, 1.0f - 66.0f / 133.0f}, {100, 0.0f}, {150, 0.0f}};
    int nPending = 0;
    for (const SStep& step : aSteps)
    {
        SCOPED_TRACE(step.m_nPending);
        for (; nPending < step.m_nPending; ++nPending)
            Queue(streamer, Request(0, "more"));
        EXPECT_TRUE(streamer.GetProgress(&fProgress));
        EXPECT_FLOAT_EQ(fProgress, step.m_fProgress);
        EXPECT_TRUE(streamer.GetProgress(nullptr));
    }
    // The extra permit is for the held load. With too few, the worker would stay blocked and the
    // next line would never return.
    pLoad->m_permits.release(nPending + 1);
    pLoad->m_finished.acquire(nPending + 1);
}

TEST(CTextureStreamer, SaysWhenTheListRunsEmptyAndAsksForARedrawPerLoad)
{
    EnsureCoreApplication();
    CRedrawCountApp app;
    auto pLoad = std::make_shared<SGatedLoad>();
    CTextureStreamer streamer([pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
    // Queued to this thread, like the tree window's own connection.
    int nFinished = 0;
    // The streamer object belongs to this thread while the signal comes from the worker, so Qt
    // queues the call. nFinished changes inside processEvents and needs no lock.
    QObject::connect(&streamer, &CTextureStreamer::TexturesFinishedStreaming, &streamer, [&] { ++nFinished; });
    for (int nRound = 1; nRound <= 2; ++nRound)
    {
        SCOPED_TRACE(nRound);
        // A second round after the worker went idle must still be served.
        Queue(streamer, Request(0, "one"));
        Queue(streamer, Request(0, "two"));
        // Released after both requests are queued; otherwise the list could run empty between them
        // and the notice would come twice.
        pLoad->m_permits.release(2);
        while (nFinished < nRound)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        EXPECT_EQ(nFinished, nRound);
        // The redraw requests were posted before the notice.
        QCoreApplication::processEvents();
        EXPECT_EQ(app.m_nRedraws, 2 * nRound);
        EXPECT_EQ(app.m_nPreviewRefreshes, 2 * nRound);
        EXPECT_FALSE(streamer.GetProgress(nullptr));
        for (int i = 0; i < 2; ++i)
        {
            STextureStreamRequest done;
            // No waiting is needed here: the notice comes after both results are filed.
            ASSERT_TRUE(streamer.TakeFinishedTexture(done));
            delete[] done.Pixels;
        }
    }
}

TEST(CTextureStreamer, TakingFromAnEmptyDoneListChangesNothing)
{
    CTextureStreamer streamer;
    STextureStreamRequest request = Request(4, "kept.png");
    request.MaterialID = 12;
    EXPECT_FALSE(streamer.TakeFinishedTexture(request));
    EXPECT_EQ(request.MaterialID, 12);
    EXPECT_EQ(request.TextureIndex, 4);
    EXPECT_EQ(request.FileA, "kept.png");
    EXPECT_EQ(request.Pixels, nullptr);
}

TEST(CTextureStreamer, ClosingMidLoadFinishesThatLoadAndDropsThePendingOnes)
{
    auto pLoad = std::make_shared<SGatedLoad>();
    {
        auto pStreamer = std::make_unique<CTextureStreamer>(
            [pLoad](STextureStreamRequest& request) { (*pLoad)(request); });
        pLoad->m_pStreamer = pStreamer.get();
        Queue(*pStreamer, Request(0, "done"));
        pLoad->m_permits.release();
        pLoad->m_finished.acquire();
        // This load runs until closing has emptied the pending list.
        pLoad->m_strWaitForEmpty = "running+";
        Queue(*pStreamer, Request(0, "running"));
        Queue(*pStreamer, Request(0, "pending1"));
        Queue(*pStreamer, Request(0, "pending2"));
        // One start belongs to "done", the other to "running", which is now held with two requests
        // behind it.
        pLoad->m_started.acquire(2);
        pLoad->m_permits.release();
        // Closing has to drop the pending requests before it waits for the worker. "running" spins
        // until the list is empty, so the other order would never end.
        pStreamer.reset();
    }
    const std::vector<std::string> astrExpected = {"done+", "running+"};
    EXPECT_EQ(pLoad->m_astrOrder, astrExpected);
}
