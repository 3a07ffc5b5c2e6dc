#pragma once

#include "assets/library/SIconRecord.h"

#include <QMutex>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <list>
#include <set>
#include <vector>

// Loads the pictures and tree information of the library view's files on a thread of its own: a
// few requests at a time, each small batch in parallel on the OpenMP team, one answer per request.
// The thread runs while there is work and is started again by the next request. Files come from
// wherever the user browses, so every read is bounded and prints nothing.
class CIconLoader : public QThread
{
    Q_OBJECT

public:
    static constexpr int knBatchSize = 5;
    static constexpr int knPictureSide = 512;
    static constexpr std::int64_t knMaxMeshBytes = 32ll << 20;
    static constexpr std::int64_t knMaxDocumentBytes = 64ll << 20;
    static constexpr std::int64_t knMaxDocumentText = 256ll << 20;
    static constexpr int knMaxThumbnailBytes = 16 << 20;

    CIconLoader();
    // Drops pending requests, ends the thread after its batch and frees every uncollected answer.
    ~CIconLoader() override;

    // Queues a request unless its path is being loaded now, and starts the thread when it is idle.
    void RequestIcon(const SIconRecord& request);
    // The same for several, queued together in their order before the thread is started.
    void RequestIcons(const std::vector<SIconRecord>& aRequests);
    // Drops every request not yet taken into a batch.
    void ClearRequests();
    // The answers finished so far, oldest first; the caller owns their images and meshes.
    std::list<SIconRecord> TakeResults();
    // Ends the thread after its current batch; no request is served afterwards.
    void RequestStop() { m_bStop = true; }
    // The same, and waits until the thread has ended.
    void StopAndWait();

    // Fills one record from its file: a mesh for mesh files, the side image or the document's own
    // thumbnail and tree information for model documents, the picture for any other file.
    void LoadIcon(SIconRecord& record);

signals:
    void IconLoaded();

protected:
    void run() override;

private:
    void LoadMesh(SIconRecord& record, bool bFbx);
    static void LoadDocument(SIconRecord& record);
    // The picture brought to knPictureSide on its longer side, 32 bits, top row first; consumes
    // pBitmap and answers null for pixel types other than plain bitmaps.
    static FIBITMAP* NormaliseImage(FIBITMAP* pBitmap);

    std::atomic<bool> m_bStop{false};
    QMutex m_cQueueMutex;
    QMutex m_cResultMutex;
    QMutex m_cFbxMutex;
    std::list<SIconRecord> m_aRequests;
    std::set<QString> m_aInFlight;
    std::list<SIconRecord> m_aResults;
    // Set under m_cQueueMutex when the loop found no request and is about to end, so that a request
    // arriving then restarts the thread instead of waiting for a loop that has finished.
    bool m_bEnding = false;
};
