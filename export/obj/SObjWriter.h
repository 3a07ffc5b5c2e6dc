#pragma once

#include "export/CExportTextFile.h"

#include <atomic>
#include <cstdint>
#include <string>

class CTreeGeometry;
struct SGeometryNode;

// Writes the geometry lines of export nodes into one OBJ file. Position and vertex numbers run on
// across the nodes of one file; the node count runs on across the files of one export (progress).
struct SObjWriter
{
    // Starts a file: header naming the material library, numbering from 1.
    bool Open(const std::string& strPath, const std::string& strLibraryName);
    // Writes the node and, depth first, its descendants. False once the export was cancelled.
    bool WriteNode(const SGeometryNode& node);
    // Whether the export was cancelled: the application asked, or m_pStop, off the main thread.
    bool IsCancelled() const;

    CExportTextFile m_file;
    const CTreeGeometry* m_pGeometry = nullptr;
    std::int64_t m_nNextPosition = 1;
    std::int64_t m_nNextVertex = 1;
    std::uint32_t m_nNodesWritten = 0;
    bool m_bCancelled = false;
    // Set for a writer on a thread of its own: it reports no progress and asks only this flag,
    // which the main thread raises, since the application's own poll runs the event loop.
    const std::atomic<bool>* m_pStop = nullptr;
};
