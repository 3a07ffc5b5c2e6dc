#include "assets/CTextureStreamer.h"

#include "framework/ZelSysApp.h"

#include <QMutexLocker>

#include <algorithm>

CTextureStreamer::CTextureStreamer(FLoad fnLoad) : m_fnLoad(std::move(fnLoad))
{
    if (!m_fnLoad)
        m_fnLoad = [](STextureStreamRequest& request) { LoadTextureRequest(request); };
    // The streamer lives on the GUI thread, so the slot runs there, queued behind the worker's signal.
    connect(this, &CTextureStreamer::TextureLoaded, this, &CTextureStreamer::TextureDone);
}

CTextureStreamer::~CTextureStreamer()
{
    {
        QMutexLocker lock(&m_requestMutex);
        // Queued copies hold no pixels: nothing of theirs to free.
        m_lPending.clear();
        m_bQuit = true;
        m_wake.wakeAll();
    }
    // The load in progress finishes; its result lands in the done list, freed below.
    wait();
    QMutexLocker lock(&m_doneMutex);
    for (STextureStreamRequest& request : m_lDone)
    {
        delete[] request.Pixels;
        request.Pixels = nullptr;
    }
    m_lDone.clear();
}

bool CTextureStreamer::HasWork(const STextureStreamRequest& request)
{
    return request.GenerateA.Type != 0 || !request.FileA.empty() || request.GenerateB.Type != 0 ||
           !request.FileB.empty();
}

void CTextureStreamer::FillPlaceholder(STextureStreamRequest& request)
{
    // 16 x 16 and its smaller levels take 341 texels; one spare, as the loader's chains allow.
    constexpr int c_nTexels = 342;
    const std::uint32_t uColor = request.TextureIndex == 1   ? 0xFF8080FFu  // flat normal
                                 : request.TextureIndex == 5 ? 0x80FFFFFFu  // white, half opaque
                                                             : 0xFFFFFFFFu;
    request.Pixels = new std::uint8_t[size_t(c_nTexels) * 4];
    for (int i = 0; i < c_nTexels; ++i)
    {
        // Blue in the lowest byte, alpha in the highest, whatever the host's byte order.
        for (int c = 0; c < 4; ++c)
            request.Pixels[size_t(i) * 4 + size_t(c)] = std::uint8_t(uColor >> (8 * c));
    }
    request.OutputWidth = 16.0f;
    request.OutputHeight = 16.0f;
}

void CTextureStreamer::RequestTexture(STextureStreamRequest& request, bool bImmediate)
{
    if (bImmediate)
    {
        // The load writes a new block over the pointer: the old one would be lost.
        delete[] request.Pixels;
        request.Pixels = nullptr;
        m_fnLoad(request);
        return;
    }

    if (HasWork(request))
    {
        STextureStreamRequest queued = request;
        // The caller's pixels stay the caller's: the worker never sees them.
        queued.Pixels = nullptr;
        queued.Loaded = false;
        bool bStart = false;
        {
            QMutexLocker lock(&m_requestMutex);
            m_lPending.push_back(std::move(queued));
            m_bBusy = true;
            bStart = !isRunning();
            m_wake.wakeOne();
        }
        if (bStart)
            start(QThread::InheritPriority);
    }
    else
    {
        delete[] request.Pixels;
        request.Pixels = nullptr;
    }
    if (request.Pixels == nullptr)
        FillPlaceholder(request);
}

bool CTextureStreamer::TakeFinishedTexture(STextureStreamRequest& request)
{
    QMutexLocker lock(&m_doneMutex);
    if (m_lDone.empty())
        return false;
    request = std::move(m_lDone.front());
    m_lDone.pop_front();
    return true;
}

bool CTextureStreamer::GetProgress(float* pfProgress)
{
    QMutexLocker lock(&m_requestMutex);
    if (pfProgress != nullptr)
    {
        const float fPending = float(m_lPending.size());
        *pfProgress = std::clamp(1.0f - 2.0f * fPending / (fPending + 100.0f), 0.0f, 1.0f);
    }
    return m_bBusy;
}

void CTextureStreamer::TextureDone()
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        // The redraw runs the model's update step, which takes the finished loads.
        pApp->RequestRedraw();
        pApp->RefreshMaterialPreviews();
    }
}

void CTextureStreamer::run()
{
    for (;;)
    {
        STextureStreamRequest request;
        {
            QMutexLocker lock(&m_requestMutex);
            while (m_lPending.empty() && !m_bQuit)
            {
                if (m_bBusy)
                {
                    m_bBusy = false;
                    emit TexturesFinishedStreaming();
                }
                m_wake.wait(&m_requestMutex);
            }
            if (m_bQuit)
                return;
            // Re-sorted every pass: what arrived during the last load competes too. Stable, so
            // equal requests keep their order of arrival.
            m_lPending.sort();
            request = std::move(m_lPending.front());
            m_lPending.pop_front();
        }

        m_fnLoad(request);

        {
            QMutexLocker lock(&m_doneMutex);
            m_lDone.push_back(std::move(request));
        }
        request.Pixels = nullptr; // the done list owns them now
        emit TextureLoaded();
    }
}
