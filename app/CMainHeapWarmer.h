#pragma once

#include <cstddef>
#include <thread>

class QString;

// While a document loads, the main thread allocates its parsed text and its objects, some megabytes,
// from the main heap, and pays for zeroing every page it touches first. For the load's lifetime
// this grows the heap by what the document is expected to need and has a thread of its own fault
// those pages in while the file is read and parsed. Nothing is written into the pages: the heap's
// use of them is unchanged. What the load leaves unused is trimmed as before once this ends. For a
// large document it first lets every worker thread's heap grow without a step per page. Made on
// the main thread, whose heap it warms.
class CMainHeapWarmer
{
public:
    explicit CMainHeapWarmer(const QString& strDocumentPath);
    CMainHeapWarmer(const CMainHeapWarmer&) = delete;
    CMainHeapWarmer& operator=(const CMainHeapWarmer&) = delete;
    // Waits for the thread and lets the heap give back its free top again.
    ~CMainHeapWarmer();

    // The main heap the document's load is expected to take, from its text's length; 0 when the file
    // cannot be read.
    static std::size_t ExpectedHeapBytes(const QString& strDocumentPath);

private:
    std::thread m_faulter;
    bool m_bTrimHeld = false;
};
