#pragma once

#include "assets/CTextureStreamerAPI.h"

#include <QMutex>
#include <QThread>
#include <QWaitCondition>

#include <functional>
#include <list>

// Loads the viewport textures of one tree window's materials on a thread of its own, so that a
// model with many large maps draws at once with placeholders and sharpens as the images arrive.
// The asset library queues requests; the model's update step before each draw takes them back.
class CTextureStreamer : public QThread, public CTextureStreamerAPI
{
    Q_OBJECT

public:
    using FLoad = std::function<void(STextureStreamRequest&)>;

    // fnLoad builds one request on the worker; empty: the asset library's loader.
    explicit CTextureStreamer(FLoad fnLoad = {});
    ~CTextureStreamer() override;

    bool GetProgress(float* pfProgress) override;
    void RequestTexture(STextureStreamRequest& request, bool bImmediate) override;
    bool TakeFinishedTexture(STextureStreamRequest& request) override;

    // The 16 x 16 stand-in with its smaller levels, in the neutral colour of the texture index;
    // replaces nothing: the request must hold no pixels.
    static void FillPlaceholder(STextureStreamRequest& request);
    // Whether a request names a file or a procedural fill in either half.
    static bool HasWork(const STextureStreamRequest& request);

signals:
    void TextureLoaded();
    // The pending list ran empty after a load.
    void TexturesFinishedStreaming();

public slots:
    void TextureDone();

protected:
    void run() override;

private:
    FLoad m_fnLoad;

    // Guards the pending list and the worker's state; never held with m_doneMutex nor during a load.
    QMutex m_requestMutex;
    QWaitCondition m_wake;
    std::list<STextureStreamRequest> m_lPending;
    // From a queued request until the worker finds the list empty: decided under m_requestMutex,
    // so a request that arrives as the worker goes idle is never left waiting.
    bool m_bBusy = false;
    bool m_bQuit = false;

    QMutex m_doneMutex;
    std::list<STextureStreamRequest> m_lDone; // owns the pixels of its requests
};
