#pragma once

#include "mesh/CTreeBuffer.h"

#include <cstdint>
#include <vector>

struct SDrawVertex;
struct SRecordedDraw;

// The OpenGL side of a render batch: its indices, and of its vertices what the viewport's vertex
// stage reads, packed, in buffer objects uploaded once per finished fill. In client-array mode
// (after an upload failed) the batch draws the same packed record from memory.
class CTreeBufferGL : public CTreeBuffer::IDeviceCopy
{
public:
    // The index lists a batch keeps for selection, highlight and one node.
    enum EIndexList
    {
        SelectionList = 0,
        HighlightList = 1,
        SingleNodeList = 2,
    };

    ~CTreeBufferGL() override;

    // The batch's device copy, made on first use.
    static CTreeBufferGL& Of(CTreeBuffer& buffer);

    // Uploads indices and vertices when buffer objects are in use and the copy is stale.
    static void FinishVBOs(CTreeBuffer& buffer);
    // Re-packs and re-sends the vertices after values changed in place.
    static void RefreshVB(CTreeBuffer& buffer);
    // Lines for a line batch, else its primitives; true also when there is nothing to draw. A
    // range of primitives (from uiFirst, uiCount of them) lets a big batch be drawn over turns.
    // With bLowDetail a batch that has a current lighter list draws that one.
    static bool Draw(CTreeBuffer& buffer, std::uint32_t uiFirst = 0, std::uint32_t uiCount = 0xFFFFFFFFu,
                     bool bLowDetail = false);
    // The edges of a solid batch.
    static bool DrawAsLines(CTreeBuffer& buffer);
    // The positions alone, three floats a vertex, for drawing on the processor; made again when
    // the buffer's revision changed.
    static const std::vector<float>& Positions(CTreeBuffer& buffer);
    // Uploads one of the batch's index lists; called after the list changed.
    static void UploadIndexList(CTreeBuffer& buffer, EIndexList eList, const char* pLabel);
    // Draws the batch's vertices through one of its index lists.
    static bool DrawIndexList(CTreeBuffer& buffer, EIndexList eList);

    // The wind kind whose per-vertex data the draws that follow bind beside the vertices (9 for
    // none): the model's drawing sets it for its own batches, as the vertex stage of the programs
    // it binds moves the vertices by that kind. The data is packed on first use for a kind.
    static void SetWindDrawing(int nKind);
    static int GetWindDrawing();

    // The wind's vertex code runs once for all the views that draw the same wind: the bound
    // program hands each vertex's moved position and normal to transform feedback, and the views
    // draw them with a still program. uStamp names the wind they were moved by. False without
    // buffer objects or transform feedback: each view moves them itself.
    static bool CaptureWind(CTreeBuffer& buffer, std::uint64_t uStamp);
    // While a list is set, a capture is recorded into it as a draw of points that catches the
    // moved vertices, for several contexts to share; the batch reads as caught from then on, and
    // the caller catches every recorded one before anything draws them. Null catches again.
    static void SetCatchQueue(std::vector<SRecordedDraw>* paCatches);
    // Whether the batch holds positions caught for the wind uStamp names from its current vertices.
    static bool HasCapturedWind(CTreeBuffer& buffer, std::uint64_t uStamp);
    // As Draw, from the caught positions and normals.
    static bool DrawCapturedWind(CTreeBuffer& buffer, std::uint32_t uiFirst, std::uint32_t uiCount,
                                 bool bLowDetail = false);

    // While a list is set, batch draws are recorded into it with the context's states instead of
    // being drawn, their buffers uploaded as a draw would; a draw from client memory is recorded
    // without a vertex buffer, as one no other context can make. Null draws again.
    static void SetRecording(std::vector<SRecordedDraw>* paDraws);
    // Counts the writes into batches' buffers: uploads and caught wind. A draw recorded before
    // another write may since read other data.
    static std::uint64_t GetBufferWrites();
    // The count of writes when the buffer object was last written; 0 for one no batch wrote.
    static std::uint64_t GetBufferWrite(std::uint32_t uiBuffer);
    // Draws the primitives [uFirst, uFirst + uCount) of a recorded draw with the states current;
    // of one that catches the wind, its vertices into its buffer, nothing to the pixels.
    static void DrawRecorded(const SRecordedDraw& draw, std::uint64_t uFirst, std::uint64_t uCount);

    // Pushes the client state and points the attributes at the vertices: the packed ones of the
    // buffer objects, or all twelve of the list.
    bool BindVertexArrays(const CTreeBuffer& buffer, bool bBufferObjects, bool bCapturedWind = false);
    void UnbindVertexArrays(bool bBufferObjects);
    // Packs the wind data for the kind drawn when stale and points the four wind attributes at it.
    void BindWindArrays(const CTreeBuffer& buffer, bool bBufferObjects);
    // Packs and uploads the wind data for the kind drawn when stale.
    void FinishWindData(const CTreeBuffer& buffer, bool bBufferObjects);

    std::uint32_t m_uiVertexBuffer = 0;
    std::uint32_t m_uiIndexBuffer = 0;
    std::uint32_t m_uiLineIndexBuffer = 0;
    std::uint32_t m_auiListBuffers[3] = {0, 0, 0};
    std::uint32_t m_auiListCounts[3] = {0, 0, 0};
    // The revision of the batch that the buffer objects hold; none at first.
    std::uint32_t m_uiUploadedRevision = 0xFFFFFFFFu;
    std::uint32_t m_uiDrawIndexCount = 0;
    // The batch's lighter list, uploaded for one revision.
    std::uint32_t m_uiLowDetailIndexBuffer = 0;
    std::uint32_t m_uiLowDetailRevision = 0xFFFFFFFFu;
    std::uint32_t m_uiLowDetailIndexCount = 0;
    std::uint32_t m_uiLineRevision = 0xFFFFFFFFu;
    std::uint32_t m_uiLineIndexCount = 0;
    // The vertices' wind data for the vertex stage, for one wind kind and revision.
    std::uint32_t m_uiWindBuffer = 0;
    std::uint32_t m_uiWindRevision = 0xFFFFFFFFu;
    int m_nWindKind = -1;
    // The moved positions and normals caught for one wind and revision; stamp 0 names none.
    std::uint32_t m_uiCaptureBuffer = 0;
    std::uint32_t m_uiCaptureVertices = 0;
    std::uint32_t m_uiCaptureRevision = 0xFFFFFFFFu;
    std::uint64_t m_uCaptureStamp = 0;
    // The packed vertices and wind data in client-array mode.
    std::vector<SDrawVertex> m_aClientVertices;
    std::uint32_t m_uiClientVertexRevision = 0xFFFFFFFFu;
    std::vector<float> m_aClientWind;
    // Edges drawn from memory in client-array mode.
    std::vector<std::uint32_t> m_aClientEdges;
    std::uint32_t m_uiClientEdgeRevision = 0xFFFFFFFFu;
    std::vector<float> m_afPositions;
    std::uint32_t m_uiPositionRevision = 0xFFFFFFFFu;

private:
    static bool DrawElements(CTreeBuffer& buffer, std::uint32_t uiFirst, std::uint32_t uiCount, bool bCapturedWind,
                             bool bLowDetail);
    // Uploads the lighter list when the copy is of another revision.
    void FinishLowDetailIndices(const CTreeBuffer& buffer);
};

// Drains the OpenGL error queue before an upload: reports each error (when asked, in diagnostic runs) and
// stops after six invalid operations in a row, the sign of a context that is not current.
// Returns the first error read.
unsigned DrainOpenGLErrors(const char* pLabel, bool bReport);
// After an upload of nBytes: a new out-of-memory or other error goes to the application's
// rendering failure report, which switches buffer objects off.
void CheckUploadError(unsigned uiFirst, std::uint64_t nBytes);
