/*
 * Keeps an OpenGL copy of a tree buffer's vertices, indices and wind data, and draws from it.
 * Vertices are packed into a 64-byte record and uploaded when the buffer's revision differs from
 * the one last uploaded; where buffer objects cannot be used, the same record is drawn from client
 * memory. Moved vertices can be caught once by transform feedback and then drawn in place of the
 * originals. Draws and catches can also be queued as SRecordedDraw entries and issued later by
 * DrawRecorded. The wind kind and both queues are file-wide state, so they must be set before the
 * draws they are meant for.
 */
#include "render/CTreeBufferGL.h"

#include "framework/SMeshVertex.h"
#include "framework/ZelSysApp.h"
#include "geometry/wind/WindVertexData.h"
#include "render/SRecordedDraw.h"

#include <QString>

#include <GL/glew.h>
#include <GL/glu.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <unordered_map>
#include <vector>

// What the vertex stage reads of a vertex, as the buffer objects hold it. A software driver
// fetches every attribute of every vertex from memory on each draw, and the full record spreads
// the ones read over three cache lines; this one is a single line. The wind alpha block ends with
// the LOD word the stage reads as the blend opacity (the w of the LOD data).
struct SDrawVertex
{
    float m_afPosition[3];
    float m_afNormal[3];
    float m_afTexCoords[2];
    float m_afWindAlphaLodW[4];
    float m_afAnchor[3];
    std::uint32_t m_uiColor;
};
// Fifteen floats and one packed colour: 15 * 4 + 4 = 64. A new field would break the single cache
// line.
static_assert(sizeof(SDrawVertex) == 64);

namespace
{

// The arguments of one glVertexAttribPointer call; an entry's place in the table is its attribute
// location.
struct SAttribute
{
    GLint m_nComponents;
    GLenum m_eType;
    GLboolean m_bNormalised;
    std::size_t m_nOffset;
};

// Stops the build when the source vertex changes size, as PackDrawVertices may then have to change
// as well.
static_assert(sizeof(SMeshVertex) == 164);

// The packed record's attributes; a component count of 0 leaves one the vertex stage never reads
// switched off. The LOD data is fetched whole from the wind alpha block, so its w is the LOD word
// and its x, y and z (never read) the wind alpha.
constexpr SAttribute kaDrawAttributes[12] = {
    {3, GL_FLOAT, GL_FALSE, offsetof(SDrawVertex, m_afPosition)},
    {3, GL_FLOAT, GL_FALSE, offsetof(SDrawVertex, m_afNormal)},
    {0, GL_FLOAT, GL_FALSE, 0},
    {0, GL_FLOAT, GL_FALSE, 0},
    {2, GL_FLOAT, GL_FALSE, offsetof(SDrawVertex, m_afTexCoords)},
    {4, GL_FLOAT, GL_FALSE, offsetof(SDrawVertex, m_afWindAlphaLodW)},
    {3, GL_FLOAT, GL_FALSE, offsetof(SDrawVertex, m_afWindAlphaLodW)},
    {0, GL_FLOAT, GL_FALSE, 0},
    {0, GL_FLOAT, GL_FALSE, 0},
    {3, GL_FLOAT, GL_FALSE, offsetof(SDrawVertex, m_afAnchor)},
    {0, GL_FLOAT, GL_FALSE, 0},
    {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(SDrawVertex, m_uiColor)},
};

// Vertex i stays at place i, so the buffer's index lists serve the packed records unchanged.
void PackDrawVertices(const std::vector<SMeshVertex>& aVertices, std::vector<SDrawVertex>& aPacked)
{
    aPacked.resize(aVertices.size());
    for (std::size_t i = 0; i < aVertices.size(); ++i)
    {
        const SMeshVertex& v = aVertices[i];
        SDrawVertex& d = aPacked[i];
        d.m_afPosition[0] = v.m_vecPosition.x;
        d.m_afPosition[1] = v.m_vecPosition.y;
        d.m_afPosition[2] = v.m_vecPosition.z;
        d.m_afNormal[0] = v.m_vecNormal.x;
        d.m_afNormal[1] = v.m_vecNormal.y;
        d.m_afNormal[2] = v.m_vecNormal.z;
        d.m_afTexCoords[0] = v.m_afTexCoords[0];
        d.m_afTexCoords[1] = v.m_afTexCoords[1];
        d.m_afWindAlphaLodW[0] = v.m_sAttributes.m_afValues[0];
        d.m_afWindAlphaLodW[1] = v.m_sAttributes.m_afValues[1];
        d.m_afWindAlphaLodW[2] = v.m_sAttributes.m_afValues[2];
        d.m_afWindAlphaLodW[3] = v.m_afLodData[3];
        d.m_afAnchor[0] = v.m_afAnchor[0];
        d.m_afAnchor[1] = v.m_afAnchor[1];
        d.m_afAnchor[2] = v.m_afAnchor[2];
        // Nothing else reads a tree vertex's colour alpha: it carries the vertex's occlusion, which
        // the position's w holds and the packed position leaves out.
        const float fOcclusion = std::clamp(v.m_fPositionW, 0.0f, 1.0f);
        // The low three bytes keep the colour and the top byte takes the occlusion, rounded: 0.5
        // gives 128, and 1.0 gives 255.5, which truncates to 255. The clamp above keeps the value
        // from spilling out of its byte.
        d.m_uiColor = (v.m_uiColor & 0x00FFFFFFu) | (std::uint32_t(fOcclusion * 255.0f + 0.5f) << 24);
    }
}

// The sixteen wind values of a vertex go to four attributes the vertex stage reads as wind data
// only while a wind kind is drawn: the branch wind beta and gamma, the binormal and the tangent.
constexpr GLuint kauiWindAttributes[4] = {7, 8, 2, 3};
// Four attributes of four floats. Their locations are among those with a count of 0 in
// kaDrawAttributes, so wind data does not replace a packed attribute.
constexpr int knWindFloats = 16;
constexpr int knNoWind = 9;

// Applies to the draws of every buffer, not to one of them; any value but knNoWind makes them
// supply wind data.
int s_nWindDrawing = knNoWind;
// While this is set, DrawElements appends to the list instead of drawing; s_paCatches does the
// same for CaptureWind. Both lists belong to the caller.
std::vector<SRecordedDraw>* s_paRecording = nullptr;
std::vector<SRecordedDraw>* s_paCatches = nullptr;

// The bound program's moved vertices [uFirst, uFirst + uCount), one point each, into the buffer
// from its record uAt on: six floats a vertex.
void CatchPoints(GLuint uiBuffer, std::uint64_t uAt, std::uint64_t uFirst, std::uint64_t uCount)
{
    constexpr std::uint64_t kuRecord = SRecordedDraw::kuCaughtBytes;
    // Binding just this range lets a part of a batch be caught without touching the records before
    // it.
    glBindBufferRange(GL_TRANSFORM_FEEDBACK_BUFFER, 0, uiBuffer, GLintptr(uAt * kuRecord),
                      GLsizeiptr(uCount * kuRecord));
    // The points are wanted for their vertex results alone, so nothing is rasterised.
    glEnable(GL_RASTERIZER_DISCARD);
    // The feedback mode has to agree with the mode of the draw. With points, one vertex in gives
    // exactly one record out, in order.
    glBeginTransformFeedback(GL_POINTS);
    glDrawArrays(GL_POINTS, GLint(uFirst), GLsizei(uCount));
    glEndTransformFeedback();
    glDisable(GL_RASTERIZER_DISCARD);
    // Takes the buffer off the feedback slot before later draws read it as vertex data.
    glBindBufferBase(GL_TRANSFORM_FEEDBACK_BUFFER, 0, 0);
}
// Grows with each write, so the first is number 1 and GetBufferWrite can use 0 for a buffer with
// no write noted.
std::uint64_t s_uWrites = 0;
// By buffer object, the count of writes when it was last written; any thread with a context may
// upload.
std::mutex s_bufferWritesMutex;
std::unordered_map<std::uint32_t, std::uint64_t> s_mapBufferWrites;

// Call this after the count has been raised for the write, by CheckUploadError or by hand;
// earlier, the buffer would be filed under the previous write's number.
void NoteBufferWrite(std::uint32_t uiBuffer)
{
    const std::lock_guard<std::mutex> lock(s_bufferWritesMutex);
    s_mapBufferWrites[uiBuffer] = s_uWrites;
}

// Sixteen floats in a row per vertex, so vertex i starts at float i * 16.
void PackWindVertices(const std::vector<SMeshVertex>& aVertices, int nKind, std::vector<float>& aPacked)
{
    aPacked.resize(aVertices.size() * knWindFloats);
    for (std::size_t i = 0; i < aVertices.size(); ++i)
        FillWindVertexData(aPacked.data() + i * knWindFloats, aVertices[i], nKind);
}

// Asked again at each draw, so the answer may change between draws. When false, vertices and
// indices both come from client memory.
bool UseBufferObjects()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->CanUseFastRendering();
}

// The line flag overrides the primitive kind; whatever is neither lines nor quads counts as
// triangles.
GLenum Mode(const CTreeBuffer& buffer)
{
    if (buffer.m_bLines || buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Lines)
        return GL_LINES;
    return buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Quads ? GL_QUADS : GL_TRIANGLES;
}

const CTreeBuffer::SIndexList& List(const CTreeBuffer& buffer, CTreeBufferGL::EIndexList eList)
{
    switch (eList)
    {
    case CTreeBufferGL::SelectionList:
        return buffer.m_selection;
    case CTreeBufferGL::HighlightList:
        return buffer.m_highlight;
    default:
        return buffer.m_singleNode;
    }
}

// The edges of every primitive (three per triangle, four per quad), each drawn once: neighbours
// share most of theirs, and a line drawn twice costs the rasteriser twice for the same pixels.
void BuildEdges(const CTreeBuffer& buffer, std::vector<std::uint32_t>& aEdges)
{
    const std::vector<std::uint32_t>& aIndices = buffer.GetIndices();
    const std::size_t nCorners = buffer.GetPrimitive() == CTreeBuffer::EPrimitive::Quads ? 4 : 3;
    aEdges.clear();
    aEdges.reserve(aIndices.size() * 2);
    // Open addressing on the ordered pair; a table of at least twice the edge count stays sparse.
    std::size_t nSlots = 16;
    // A power of two lets the mask nSlots - 1 stand for a remainder. Ten triangles have 30 indices
    // and at most 30 edges; 60 rounds up to 64 slots. Some slots therefore stay empty, which is
    // what ends the search in Add.
    while (nSlots < aIndices.size() * 2)
        nSlots <<= 1;
    // A real edge could equal this mark only if both its ends were index 0xFFFFFFFF.
    constexpr std::uint64_t kuEmpty = ~std::uint64_t(0);
    std::vector<std::uint64_t> auTable(nSlots, kuEmpty);
    auto Add = [&](std::uint32_t a, std::uint32_t b) {
        // The smaller index goes in the high half, so edges 7-3 and 3-7 make the same key and the
        // second is dropped.
        const std::uint64_t uKey = a < b ? (std::uint64_t(a) << 32 | b) : (std::uint64_t(b) << 32 | a);
        // The multiply and shift scatter the keys of neighbouring edges, which would otherwise
        // crowd into a few slots.
        std::size_t i = std::size_t((uKey * 0x9E3779B97F4A7C15ull) >> 20) & (nSlots - 1);
        while (auTable[i] != kuEmpty)
        {
            if (auTable[i] == uKey)
                return;
            // The slot holds another edge: try the next one, wrapping at the end of the table.
            i = (i + 1) & (nSlots - 1);
        }
        auTable[i] = uKey;
        aEdges.push_back(a);
        aEdges.push_back(b);
    };
    // Written without a subtraction from the size, which would wrap for an empty list. An
    // incomplete last primitive is left out: with 8 indices of triangles, i = 6 fails as 8 < 8, so
    // the last two are ignored.
    for (std::size_t i = 0; i + nCorners - 1 < aIndices.size(); i += nCorners)
    {
        // The remainder closes the outline: a triangle gives 0-1, 1-2 and 2-0.
        for (std::size_t c = 0; c < nCorners; ++c)
            Add(aIndices[i + c], aIndices[i + (c + 1) % nCorners]);
    }
}

} // namespace

// Empties GL's error queue before an upload and returns the first error found, or GL_NO_ERROR.
// Callers hand the result to CheckUploadError, which can then tell an old error from a new one.
// bReport governs the messages alone; the queue is emptied either way.
unsigned DrainOpenGLErrors(const char* pLabel, bool bReport)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    bReport = bReport && pApp != nullptr && pApp->IsDiagnosticMode();
    GLenum e = glGetError();
    const GLenum eFirst = e;
    int nInvalid = 0;
    while (e != GL_NO_ERROR)
    {
        if (e == GL_INVALID_OPERATION)
        {
            // With no context bound, glGetError may go on returning this error for ever. The sixth
            // in a row ends the loop; any other error starts the count again.
            if (++nInvalid >= 6)
            {
                if (bReport)
                    ZelReportError("%s - Internal Error, OpenGL context not bound\n", pLabel);
                break;
            }
        }
        else
        {
            if (bReport)
                ZelReportError("%s - OpenGL error: %s (%d)\n", pLabel, reinterpret_cast<const char*>(gluErrorString(e)),
                               int(e));
            nInvalid = 0;
        }
        e = glGetError();
    }
    return eFirst;
}

// Call it right after an upload, with what DrainOpenGLErrors returned before it. The write is
// counted first, so a failed upload also gets a number.
void CheckUploadError(unsigned uiFirst, std::uint64_t nBytes)
{
    ++s_uWrites;
    const GLenum e = glGetError();
    // An error equal to the one already present before the upload is not blamed on the upload.
    if (e == GL_NO_ERROR || e == uiFirst)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    // The size is reported in units of 1048576 bytes, so 52428800 bytes read as 50.0 MB.
    if (e == GL_OUT_OF_MEMORY)
        pApp->ReportRenderingFailure(QString::asprintf("OpenGL failed to allocate %.1f MB of video RAM\n",
                                                       double(nBytes) / 1048576.0));
    else
        pApp->ReportRenderingFailure(QString::fromLatin1(reinterpret_cast<const char*>(gluErrorString(e))) + "\n");
}

// Buffer names belong to a GL context, so one that knows them has to be current here. A name of 0
// was never generated and is passed over.
CTreeBufferGL::~CTreeBufferGL()
{
    // Without entry points no name was ever made.
    if (glDeleteBuffers == nullptr)
        return;
    const GLuint auiNames[] = {m_uiVertexBuffer,      m_uiIndexBuffer,      m_uiLineIndexBuffer, m_auiListBuffers[0],
                               m_auiListBuffers[1], m_auiListBuffers[2], m_uiWindBuffer,      m_uiCaptureBuffer,
                               m_uiLowDetailIndexBuffer};
    for (const GLuint uiName : auiNames)
    {
        if (uiName != 0)
            glDeleteBuffers(1, &uiName);
    }
}

// Makes the device copy on first use and keeps it in the buffer. The cast relies on m_pDeviceCopy
// holding nothing but a CTreeBufferGL.
CTreeBufferGL& CTreeBufferGL::Of(CTreeBuffer& buffer)
{
    if (!buffer.m_pDeviceCopy)
        buffer.m_pDeviceCopy = std::make_unique<CTreeBufferGL>();
    return static_cast<CTreeBufferGL&>(*buffer.m_pDeviceCopy);
}

// Three floats per vertex, rebuilt when the revision or the vertex count no longer matches. The
// returned reference is to the cache itself, so a later rebuild changes what it shows.
const std::vector<float>& CTreeBufferGL::Positions(CTreeBuffer& buffer)
{
    CTreeBufferGL& gl = Of(buffer);
    const std::vector<SMeshVertex>& aVertices = buffer.GetVertices();
    if (gl.m_uiPositionRevision != buffer.GetRevision() || gl.m_afPositions.size() != aVertices.size() * 3)
    {
        gl.m_afPositions.resize(aVertices.size() * 3);
        float* pfOut = gl.m_afPositions.data();
        for (const SMeshVertex& vertex : aVertices)
        {
            *pfOut++ = vertex.m_vecPosition.x;
            *pfOut++ = vertex.m_vecPosition.y;
            *pfOut++ = vertex.m_vecPosition.z;
        }
        gl.m_uiPositionRevision = buffer.GetRevision();
    }
    return gl.m_afPositions;
}

// Brings the index and vertex buffers up to the buffer's revision and does nothing when they
// already are. It gives no result: draws compare m_uiUploadedRevision themselves and fall back to
// client memory when it does not match.
void CTreeBufferGL::FinishVBOs(CTreeBuffer& buffer)
{
    if (!UseBufferObjects() || !buffer.HasGeometry())
        return;
    CTreeBufferGL& gl = Of(buffer);
    if (gl.m_uiUploadedRevision == buffer.GetRevision() && gl.m_uiVertexBuffer != 0)
        return;
    const std::vector<std::uint32_t>& aIndices = buffer.GetIndices();
    const std::vector<SMeshVertex>& aVertices = buffer.GetVertices();
    if (gl.m_uiIndexBuffer == 0)
        glGenBuffers(1, &gl.m_uiIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.m_uiIndexBuffer);
    // Old errors are cleared here so that one found after glBufferData can be put down to this
    // upload.
    GLenum eFirst = DrainOpenGLErrors("CTreeBuffer::FinishVBOs3", true);
    const std::uint64_t nIndexBytes = std::uint64_t(aIndices.size()) * 4;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(nIndexBytes), aIndices.data(), GL_STATIC_DRAW);
    CheckUploadError(eFirst, nIndexBytes);
    NoteBufferWrite(gl.m_uiIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    // Draws from buffer objects are limited by this count, which belongs to the indices on the
    // card.
    gl.m_uiDrawIndexCount = std::uint32_t(aIndices.size());

    if (gl.m_uiVertexBuffer == 0)
        glGenBuffers(1, &gl.m_uiVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, gl.m_uiVertexBuffer);
    eFirst = DrainOpenGLErrors("CTreeBuffer::FinishVBOs2", false);
    std::vector<SDrawVertex> aPacked;
    PackDrawVertices(aVertices, aPacked);
    const std::uint64_t nVertexBytes = std::uint64_t(aPacked.size()) * sizeof(SDrawVertex);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nVertexBytes), aPacked.data(), GL_STATIC_DRAW);
    CheckUploadError(eFirst, nVertexBytes);
    NoteBufferWrite(gl.m_uiVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // One revision stands for both buffers, so it is set after both have been uploaded. It is set
    // whatever CheckUploadError found, so an upload is not repeated at each draw.
    gl.m_uiUploadedRevision = buffer.GetRevision();
}

void CTreeBufferGL::RefreshVB(CTreeBuffer& buffer)
{
    CTreeBufferGL& gl = Of(buffer);
    // Taken before NoteVerticesChanged, so it tells whether the card held the buffer as it stood
    // before this change. Only then are the uploaded indices and the size of the storage still
    // right.
    const bool bCurrent = gl.m_uiUploadedRevision == buffer.GetRevision();
    buffer.NoteVerticesChanged();
    if (!UseBufferObjects() || !buffer.HasGeometry() || gl.m_uiVertexBuffer == 0 || !bCurrent)
    {
        // With nothing usable on the card to overwrite, a full upload is tried instead.
        FinishVBOs(buffer);
        return;
    }
    // Only the vertex values changed: the indices, and the storage's size, stay.
    std::vector<SDrawVertex> aPacked;
    PackDrawVertices(buffer.GetVertices(), aPacked);
    const std::uint64_t nVertexBytes = std::uint64_t(aPacked.size()) * sizeof(SDrawVertex);
    glBindBuffer(GL_ARRAY_BUFFER, gl.m_uiVertexBuffer);
    const GLenum eFirst = DrainOpenGLErrors("CTreeBuffer::RefreshVB2", true);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(nVertexBytes), aPacked.data());
    CheckUploadError(eFirst, nVertexBytes);
    NoteBufferWrite(gl.m_uiVertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    // Marks the indices as current along with the vertices, though they were not sent again.
    gl.m_uiUploadedRevision = buffer.GetRevision();
}

// Stays in force until the next call, so a caller that switches wind on has to switch it off again
// with knNoWind's value.
void CTreeBufferGL::SetWindDrawing(int nKind)
{
    s_nWindDrawing = nKind;
}

int CTreeBufferGL::GetWindDrawing()
{
    return s_nWindDrawing;
}

// Points the attributes at the packed records, in buffer objects or in client memory, and lets
// captured or live wind data take over some of them. Each call must be matched by
// UnbindVertexArrays, which pops the client state pushed here.
bool CTreeBufferGL::BindVertexArrays(const CTreeBuffer& buffer, bool bBufferObjects, bool bCapturedWind)
{
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    // With a buffer object bound GL reads the pointer as an offset into it, so a null base is
    // right there.
    const char* pBase = nullptr;
    if (bBufferObjects)
    {
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
    }
    else
    {
        // The record the buffer objects would hold, so that both draw the same picture.
        if (m_uiClientVertexRevision != buffer.GetRevision() || m_aClientVertices.size() != buffer.GetVertices().size())
        {
            // Kept in the object rather than in a local, because GL reads client arrays at the
            // time of the draw, after this method has returned.
            PackDrawVertices(buffer.GetVertices(), m_aClientVertices);
            m_uiClientVertexRevision = buffer.GetRevision();
        }
        pBase = reinterpret_cast<const char*>(m_aClientVertices.data());
    }
    const GLsizei nStride = GLsizei(sizeof(SDrawVertex));
    for (GLuint i = 0; i < 12; ++i)
    {
        const SAttribute& a = kaDrawAttributes[i];
        if (a.m_nComponents == 0)
            continue;
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, a.m_nComponents, a.m_eType, a.m_bNormalised, nStride, pBase + a.m_nOffset);
    }
    if (bCapturedWind)
    {
        // The still program reads the moved position and normal where it reads the batch's own.
        glBindBuffer(GL_ARRAY_BUFFER, m_uiCaptureBuffer);
        // A caught record starts with three floats of position, followed by three of normal. The
        // other attributes still come from the packed records, which works because record i
        // belongs to vertex i.
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, GLsizei(SRecordedDraw::kuCaughtBytes), nullptr);
        glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, GLsizei(SRecordedDraw::kuCaughtBytes),
                              reinterpret_cast<const void*>(3 * sizeof(float)));
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
        // Leaves before the wind arrays are bound: the caught vertices have already been moved.
        return true;
    }
    if (s_nWindDrawing != knNoWind)
        BindWindArrays(buffer, bBufferObjects);
    return true;
}

// Repacks the wind values when the kind or the revision has changed. An upload leaves
// GL_ARRAY_BUFFER on the wind buffer, so callers set that binding themselves afterwards.
void CTreeBufferGL::FinishWindData(const CTreeBuffer& buffer, bool bBufferObjects)
{
    // The test differs by path, since the client copy is emptied after an upload. Going from
    // buffer objects to client memory therefore packs the data again.
    const bool bCurrent = m_nWindKind == s_nWindDrawing && m_uiWindRevision == buffer.GetRevision() &&
                          (bBufferObjects ? m_uiWindBuffer != 0 : !m_aClientWind.empty());
    if (!bCurrent)
    {
        PackWindVertices(buffer.GetVertices(), s_nWindDrawing, m_aClientWind);
        if (bBufferObjects)
        {
            if (m_uiWindBuffer == 0)
                glGenBuffers(1, &m_uiWindBuffer);
            glBindBuffer(GL_ARRAY_BUFFER, m_uiWindBuffer);
            const GLenum eFirst = DrainOpenGLErrors("CTreeBuffer::WindVB", true);
            const std::uint64_t nBytes = std::uint64_t(m_aClientWind.size()) * sizeof(float);
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nBytes), m_aClientWind.data(), GL_STATIC_DRAW);
            CheckUploadError(eFirst, nBytes);
            NoteBufferWrite(m_uiWindBuffer);
            // Swapping with an empty vector gives the memory back, which clear() would not
            // promise.
            std::vector<float>().swap(m_aClientWind);
        }
        m_nWindKind = s_nWindDrawing;
        m_uiWindRevision = buffer.GetRevision();
    }
}

void CTreeBufferGL::BindWindArrays(const CTreeBuffer& buffer, bool bBufferObjects)
{
    FinishWindData(buffer, bBufferObjects);
    const char* pBase = nullptr;
    if (bBufferObjects)
        glBindBuffer(GL_ARRAY_BUFFER, m_uiWindBuffer);
    else
        pBase = reinterpret_cast<const char*>(m_aClientWind.data());
    for (int k = 0; k < 4; ++k)
    {
        glEnableVertexAttribArray(kauiWindAttributes[k]);
        // Group k starts 16 * k bytes into a 64-byte record, so locations 7, 8, 2 and 3 read from
        // offsets 0, 16, 32 and 48.
        glVertexAttribPointer(kauiWindAttributes[k], 4, GL_FLOAT, GL_FALSE, knWindFloats * sizeof(float),
                              pBase + k * 4 * sizeof(float));
    }
    if (bBufferObjects)
        glBindBuffer(GL_ARRAY_BUFFER, m_uiVertexBuffer);
}

void CTreeBufferGL::UnbindVertexArrays(bool bBufferObjects)
{
    if (bBufferObjects)
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    glPopClientAttrib();
    // Comes after the pop, which can bring back an older index buffer binding. With one left
    // bound, a later draw from client memory would have its index pointer read as an offset.
    if (bBufferObjects)
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Runs the bound program over all vertices as points and stores the moved positions and normals,
// so that several draws can reuse them. The caller has to bind a program set up for transform
// feedback first. Returns false when there is no geometry, no OpenGL 3.0 or no current buffer
// object to read from.
bool CTreeBufferGL::CaptureWind(CTreeBuffer& buffer, std::uint64_t uStamp)
{
    if (!buffer.HasGeometry() || !GLEW_VERSION_3_0)
        return false;
    FinishVBOs(buffer);
    CTreeBufferGL& gl = Of(buffer);
    if (!UseBufferObjects() || gl.m_uiVertexBuffer == 0 || gl.m_uiUploadedRevision != buffer.GetRevision())
        return false;
    const std::uint32_t uiVertices = std::uint32_t(buffer.GetVertices().size());
    if (gl.m_uiCaptureBuffer == 0)
        glGenBuffers(1, &gl.m_uiCaptureBuffer);
    // The storage depends on the vertex count alone, so it is kept while that stays the same. The
    // null pointer reserves space without filling it.
    if (gl.m_uiCaptureVertices != uiVertices)
    {
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, gl.m_uiCaptureBuffer);
        const GLenum eFirst = DrainOpenGLErrors("CTreeBuffer::CaptureWind", true);
        const std::uint64_t nBytes = std::uint64_t(uiVertices) * SRecordedDraw::kuCaughtBytes;
        glBufferData(GL_TRANSFORM_FEEDBACK_BUFFER, GLsizeiptr(nBytes), nullptr, GL_DYNAMIC_COPY);
        CheckUploadError(eFirst, nBytes);
        glBindBuffer(GL_TRANSFORM_FEEDBACK_BUFFER, 0);
        gl.m_uiCaptureVertices = uiVertices;
    }
    if (s_paCatches != nullptr)
    {
        SRecordedDraw& draw = s_paCatches->emplace_back();
        draw.m_uiVertexBuffer = gl.m_uiVertexBuffer;
        if (s_nWindDrawing != knNoWind)
        {
            // The wind data is uploaded now, as DrawRecorded just binds the names it finds in the
            // record.
            gl.FinishWindData(buffer, true);
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            draw.m_uiWindBuffer = gl.m_uiWindBuffer;
        }
        draw.m_uiCaptureBuffer = gl.m_uiCaptureBuffer;
        draw.m_bCatchesWind = true;
        draw.m_eMode = GL_POINTS;
        // For a catch the index fields count vertices: one per primitive, with no index buffer
        // involved.
        draw.m_uIndexCount = uiVertices;
        draw.m_uIndicesPerPrimitive = 1;
        draw.CaptureState();
    }
    else
    {
        // One point per vertex: the caught records line up with the batch's vertices.
        gl.BindVertexArrays(buffer, true);
        CatchPoints(gl.m_uiCaptureBuffer, 0, 0, uiVertices);
        gl.UnbindVertexArrays(true);
    }
    // Set for a queued catch too, so the queue has to be played before a draw reads the captured
    // vertices.
    gl.m_uCaptureStamp = uStamp;
    gl.m_uiCaptureRevision = buffer.GetRevision();
    // The GPU does this write, so it does not pass through CheckUploadError and is counted here.
    ++s_uWrites;
    NoteBufferWrite(gl.m_uiCaptureBuffer);
    return true;
}

// A capture counts only if it was made under this stamp and for the vertices now on the card.
// Stamp 0 never matches, which lets it stand for no capture.
bool CTreeBufferGL::HasCapturedWind(CTreeBuffer& buffer, std::uint64_t uStamp)
{
    CTreeBufferGL& gl = Of(buffer);
    return uStamp != 0 && gl.m_uCaptureStamp == uStamp && gl.m_uiCaptureRevision == buffer.GetRevision() &&
           gl.m_uiUploadedRevision == buffer.GetRevision() && gl.m_uiCaptureBuffer != 0 && UseBufferObjects();
}

// uiFirst and uiCount are in primitives, not indices.
bool CTreeBufferGL::Draw(CTreeBuffer& buffer, std::uint32_t uiFirst, std::uint32_t uiCount, bool bLowDetail)
{
    return DrawElements(buffer, uiFirst, uiCount, false, bLowDetail);
}

// DrawElements does not look at the stamp, so ask HasCapturedWind before calling this. Without
// buffer objects the vertices are drawn from their own positions.
bool CTreeBufferGL::DrawCapturedWind(CTreeBuffer& buffer, std::uint32_t uiFirst, std::uint32_t uiCount, bool bLowDetail)
{
    return DrawElements(buffer, uiFirst, uiCount, true, bLowDetail);
}

// Has its own revision because the list is uploaded at the first low-detail draw, not together
// with the main buffers.
void CTreeBufferGL::FinishLowDetailIndices(const CTreeBuffer& buffer)
{
    if (m_uiLowDetailRevision == buffer.GetRevision() && m_uiLowDetailIndexBuffer != 0)
        return;
    const std::vector<std::uint32_t>& aIndices = buffer.GetLowDetailIndices();
    if (m_uiLowDetailIndexBuffer == 0)
        glGenBuffers(1, &m_uiLowDetailIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m_uiLowDetailIndexBuffer);
    const GLenum eFirst = DrainOpenGLErrors("CTreeBuffer::FinishLowDetailIndices", true);
    const std::uint64_t nBytes = std::uint64_t(aIndices.size()) * 4;
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(nBytes), aIndices.data(), GL_STATIC_DRAW);
    CheckUploadError(eFirst, nBytes);
    NoteBufferWrite(m_uiLowDetailIndexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
    m_uiLowDetailIndexCount = std::uint32_t(aIndices.size());
    m_uiLowDetailRevision = buffer.GetRevision();
}

// Shared path of Draw and DrawCapturedWind: brings the buffers up to date, limits the range, then
// either records the draw or issues it. Having nothing to draw counts as success.
bool CTreeBufferGL::DrawElements(CTreeBuffer& buffer, std::uint32_t uiFirst, std::uint32_t uiCount, bool bCapturedWind,
                                 bool bLowDetail)
{
    if (!buffer.HasGeometry())
        return true;
    FinishVBOs(buffer);
    CTreeBufferGL& gl = Of(buffer);
    const bool bBufferObjects = UseBufferObjects() && gl.m_uiVertexBuffer != 0 &&
                                gl.m_uiUploadedRevision == buffer.GetRevision();
    bCapturedWind = bCapturedWind && bBufferObjects;
    const GLenum eMode = Mode(buffer);
    // The lighter list is of triangles over the same vertices.
    bLowDetail = bLowDetail && eMode == GL_TRIANGLES && buffer.HasLowDetail();
    if (bLowDetail && bBufferObjects)
        gl.FinishLowDetailIndices(buffer);
    const std::uint64_t nPerPrimitive = eMode == GL_LINES ? 2 : eMode == GL_QUADS ? 4 : 3;
    const std::uint64_t nIndices = bLowDetail ? (bBufferObjects ? gl.m_uiLowDetailIndexCount
                                                                : buffer.GetLowDetailIndices().size())
                                              : (bBufferObjects ? gl.m_uiDrawIndexCount : buffer.GetIndexCount());
    // The range is cut to what exists, in 64 bits so that the products cannot overflow. With 30
    // triangle indices, a first of 8 and a count of 5 give index 24 and min(15, 6) = 6, the last
    // two triangles. A first past the end gives a count of 0.
    const std::uint64_t nFirst = std::min(std::uint64_t(uiFirst) * nPerPrimitive, nIndices);
    const std::uint64_t nCount = std::min(std::uint64_t(uiCount) * nPerPrimitive, nIndices - nFirst);
    if (nCount == 0)
        return true;
    if (s_paRecording != nullptr)
    {
        SRecordedDraw& draw = s_paRecording->emplace_back();
        if (bBufferObjects)
        {
            draw.m_uiVertexBuffer = gl.m_uiVertexBuffer;
            draw.m_uiIndexBuffer = bLowDetail ? gl.m_uiLowDetailIndexBuffer : gl.m_uiIndexBuffer;
            draw.m_uiCaptureBuffer = bCapturedWind ? gl.m_uiCaptureBuffer : 0;
            // Captured vertices are already moved, so a draw takes either the capture or the wind
            // data, not both.
            if (!bCapturedWind && s_nWindDrawing != knNoWind)
            {
                gl.FinishWindData(buffer, true);
                glBindBuffer(GL_ARRAY_BUFFER, 0);
                draw.m_uiWindBuffer = gl.m_uiWindBuffer;
            }
        }
        draw.m_eMode = eMode;
        draw.m_uFirstIndex = nFirst;
        draw.m_uIndexCount = nCount;
        draw.m_uIndicesPerPrimitive = std::uint32_t(nPerPrimitive);
        draw.CaptureState();
        return true;
    }
    gl.BindVertexArrays(buffer, bBufferObjects, bCapturedWind);
    if (bBufferObjects)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, bLowDetail ? gl.m_uiLowDetailIndexBuffer : gl.m_uiIndexBuffer);
        // GL wants a byte offset here: first index 24 becomes 96.
        glDrawElements(eMode, GLsizei(nCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(std::uintptr_t(nFirst * sizeof(std::uint32_t))));
    }
    else
    {
        const std::uint32_t* pIndices = bLowDetail ? buffer.GetLowDetailIndices().data() : buffer.GetIndices().data();
        glDrawElements(eMode, GLsizei(nCount), GL_UNSIGNED_INT, pIndices + nFirst);
    }
    gl.UnbindVertexArrays(bBufferObjects);
    return true;
}

std::uint64_t CTreeBufferGL::GetBufferWrites()
{
    return s_uWrites;
}

// Gives the number of the last write noted for the buffer, or 0 if there was none. Compared with
// an earlier GetBufferWrites, it shows whether the buffer has been written since.
std::uint64_t CTreeBufferGL::GetBufferWrite(std::uint32_t uiBuffer)
{
    const std::lock_guard<std::mutex> lock(s_bufferWritesMutex);
    const auto it = s_mapBufferWrites.find(uiBuffer);
    return it != s_mapBufferWrites.end() ? it->second : 0;
}

// The list is not copied: it has to outlive the recording, which ends when null is passed.
void CTreeBufferGL::SetRecording(std::vector<SRecordedDraw>* paDraws)
{
    s_paRecording = paDraws;
}

void CTreeBufferGL::SetCatchQueue(std::vector<SRecordedDraw>* paCatches)
{
    s_paCatches = paCatches;
}

// Issues a recorded draw, or a part of it, from the names stored in the record. uFirst and uCount
// are primitives counted from the start of that draw and are cut to its length, so a long draw can
// be issued in pieces.
void CTreeBufferGL::DrawRecorded(const SRecordedDraw& draw, std::uint64_t uFirst, std::uint64_t uCount)
{
    const std::uint64_t nPer = draw.m_uIndicesPerPrimitive;
    const std::uint64_t nSkip = std::min(uFirst * nPer, draw.m_uIndexCount);
    const std::uint64_t nCount = std::min(uCount * nPer, draw.m_uIndexCount - nSkip);
    if (nCount == 0 || draw.m_uiVertexBuffer == 0)
        return;
    // One bit per location switched on. This path does not push the client state, so the loop at
    // the end uses the bits to switch off exactly those.
    std::uint32_t uEnabled = 0;
    const auto Point = [&uEnabled](GLuint uiAttribute, GLint nComponents, GLenum eType, GLboolean bNormalised,
                                   GLsizei nStride, std::size_t nOffset) {
        glEnableVertexAttribArray(uiAttribute);
        glVertexAttribPointer(uiAttribute, nComponents, eType, bNormalised, nStride,
                              reinterpret_cast<const void*>(nOffset));
        uEnabled |= 1u << uiAttribute;
    };
    glBindBuffer(GL_ARRAY_BUFFER, draw.m_uiVertexBuffer);
    for (GLuint i = 0; i < 12; ++i)
    {
        const SAttribute& a = kaDrawAttributes[i];
        if (a.m_nComponents != 0)
            Point(i, a.m_nComponents, a.m_eType, a.m_bNormalised, GLsizei(sizeof(SDrawVertex)), a.m_nOffset);
    }
    // For a catch the capture buffer is the target being written, so it must not also be read as
    // input.
    if (draw.m_uiCaptureBuffer != 0 && !draw.m_bCatchesWind)
    {
        glBindBuffer(GL_ARRAY_BUFFER, draw.m_uiCaptureBuffer);
        Point(0, 3, GL_FLOAT, GL_FALSE, GLsizei(SRecordedDraw::kuCaughtBytes), 0);
        Point(1, 3, GL_FLOAT, GL_FALSE, GLsizei(SRecordedDraw::kuCaughtBytes), 3 * sizeof(float));
    }
    else if (draw.m_uiWindBuffer != 0)
    {
        glBindBuffer(GL_ARRAY_BUFFER, draw.m_uiWindBuffer);
        for (int k = 0; k < 4; ++k)
            Point(kauiWindAttributes[k], 4, GL_FLOAT, GL_FALSE, knWindFloats * sizeof(float),
                  std::size_t(k) * 4 * sizeof(float));
    }
    if (draw.m_bCatchesWind)
    {
        // Vertices are written relative to m_uCatchBase: vertex 130 with a base of 100 goes to
        // record 30. The min keeps the unsigned difference from wrapping when the base is larger,
        // giving record 0.
        const std::uint64_t uFirstVertex = draw.m_uFirstIndex + nSkip;
        CatchPoints(draw.m_uiCaptureBuffer, uFirstVertex - std::min(draw.m_uCatchBase, uFirstVertex), uFirstVertex,
                    nCount);
    }
    else
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, draw.m_uiIndexBuffer);
        glDrawElements(GLenum(draw.m_eMode), GLsizei(nCount), GL_UNSIGNED_INT,
                       reinterpret_cast<const void*>(
                           std::uintptr_t((draw.m_uFirstIndex + nSkip) * sizeof(std::uint32_t))));
    }
    for (GLuint i = 0; i < 16; ++i)
        if ((uEnabled & (1u << i)) != 0)
            glDisableVertexAttribArray(i);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

// Draws the outlines of a triangle or quad buffer. One that already consists of lines is left
// alone and still reports success.
bool CTreeBufferGL::DrawAsLines(CTreeBuffer& buffer)
{
    if (buffer.m_bLines || !buffer.HasGeometry())
        return true;
    FinishVBOs(buffer);
    CTreeBufferGL& gl = Of(buffer);
    const bool bBufferObjects = UseBufferObjects() && gl.m_uiVertexBuffer != 0 &&
                                gl.m_uiUploadedRevision == buffer.GetRevision();
    gl.BindVertexArrays(buffer, bBufferObjects);
    if (bBufferObjects)
    {
        // Edges are built at the first line draw of a revision. Both branches leave the line index
        // buffer bound for the draw that follows.
        if (gl.m_uiLineRevision != buffer.GetRevision() || gl.m_uiLineIndexBuffer == 0)
        {
            std::vector<std::uint32_t> aEdges;
            BuildEdges(buffer, aEdges);
            if (gl.m_uiLineIndexBuffer == 0)
                glGenBuffers(1, &gl.m_uiLineIndexBuffer);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.m_uiLineIndexBuffer);
            const GLenum eFirst = DrainOpenGLErrors("CTreeBuffer::DrawAsLines", true);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(aEdges.size() * 4), aEdges.data(), GL_STATIC_DRAW);
            CheckUploadError(eFirst, std::uint64_t(aEdges.size()) * 4);
            NoteBufferWrite(gl.m_uiLineIndexBuffer);
            gl.m_uiLineIndexCount = std::uint32_t(aEdges.size());
            gl.m_uiLineRevision = buffer.GetRevision();
        }
        else
        {
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.m_uiLineIndexBuffer);
        }
        glDrawElements(GL_LINES, GLsizei(gl.m_uiLineIndexCount), GL_UNSIGNED_INT, nullptr);
    }
    else
    {
        // Client arrays: edges from memory too, since no buffer object may be bound.
        if (gl.m_uiClientEdgeRevision != buffer.GetRevision())
        {
            BuildEdges(buffer, gl.m_aClientEdges);
            gl.m_uiClientEdgeRevision = buffer.GetRevision();
        }
        glDrawElements(GL_LINES, GLsizei(gl.m_aClientEdges.size()), GL_UNSIGNED_INT, gl.m_aClientEdges.data());
    }
    gl.UnbindVertexArrays(bBufferObjects);
    return true;
}

// Call this again whenever a list's contents change. DrawIndexList compares lengths and cannot
// notice new indices in a list of the same size.
void CTreeBufferGL::UploadIndexList(CTreeBuffer& buffer, EIndexList eList, const char* pLabel)
{
    CTreeBufferGL& gl = Of(buffer);
    const std::vector<std::uint32_t>& aIndices = List(buffer, eList).m_aIndices;
    // Stored even when nothing is uploaded. An empty list leaves its old buffer in place, and
    // DrawIndexList returns before using it.
    gl.m_auiListCounts[eList] = std::uint32_t(aIndices.size());
    if (!UseBufferObjects() || aIndices.empty())
        return;
    if (gl.m_auiListBuffers[eList] == 0)
        glGenBuffers(1, &gl.m_auiListBuffers[eList]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.m_auiListBuffers[eList]);
    const GLenum eFirst = DrainOpenGLErrors(pLabel, true);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(aIndices.size() * 4), aIndices.data(), GL_STATIC_DRAW);
    CheckUploadError(eFirst, std::uint64_t(aIndices.size()) * 4);
    NoteBufferWrite(gl.m_auiListBuffers[eList]);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, 0);
}

bool CTreeBufferGL::DrawIndexList(CTreeBuffer& buffer, EIndexList eList)
{
    const std::vector<std::uint32_t>& aIndices = List(buffer, eList).m_aIndices;
    if (!buffer.HasGeometry() || aIndices.empty())
        return true;
    FinishVBOs(buffer);
    CTreeBufferGL& gl = Of(buffer);
    // One flag decides for vertices and indices together. If the list's buffer is missing or its
    // length differs from the last upload, both are read from client memory.
    const bool bBufferObjects = UseBufferObjects() && gl.m_uiVertexBuffer != 0 &&
                                gl.m_uiUploadedRevision == buffer.GetRevision() && gl.m_auiListBuffers[eList] != 0 &&
                                gl.m_auiListCounts[eList] == aIndices.size();
    gl.BindVertexArrays(buffer, bBufferObjects);
    if (bBufferObjects)
    {
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl.m_auiListBuffers[eList]);
        glDrawElements(Mode(buffer), GLsizei(aIndices.size()), GL_UNSIGNED_INT, nullptr);
    }
    else
    {
        glDrawElements(Mode(buffer), GLsizei(aIndices.size()), GL_UNSIGNED_INT, aIndices.data());
    }
    gl.UnbindVertexArrays(bBufferObjects);
    return true;
}
