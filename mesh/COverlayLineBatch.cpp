/*
 * Collects coloured lines and points into per-layer vertex lists and draws them through OpenGL's
 * fixed-function vertex arrays. A pass runs Begin, then the adds, then Flush, which turns the
 * recorded skins into frame lines and hands the filled layers to Upload. Upload moves changed
 * vertices from the pending list into the kept copy, and drawing reads either the buffer object or
 * that copy. A layer that is neither filled nor marked as kept is skipped, with its last upload
 * left intact for a later pass.
 */
#include "mesh/COverlayLineBatch.h"

#include "framework/ZelSysApp.h"
#include "mesh/SSkinMesh.h"

#include <GL/glew.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

namespace
{

// GLEW's entry points are null when the driver lacks them, so they are tested along with the app's
// setting.
bool CanUseBufferObjects()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->CanUseFastRendering() && glGenBuffers != nullptr && glBufferData != nullptr;
}

} // namespace

COverlayLineBatch::~COverlayLineBatch()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr || !pApp->CanUseFastRendering() || glIsBuffer == nullptr || glDeleteBuffers == nullptr)
        return;
    for (const SLayer& layer : m_aLayers)
    {
        if (layer.m_uiBuffer != 0 && glIsBuffer(layer.m_uiBuffer))
            glDeleteBuffers(1, &layer.m_uiBuffer);
    }
}

void COverlayLineBatch::Begin()
{
    // Upload's swap leaves the vertices of an older upload in the pending list, so this clear must
    // come before a new pass adds anything.
    for (SLayer& layer : m_aLayers)
        layer.m_aPending.clear();
    m_aSkins.clear();
}

void COverlayLineBatch::Add(ELayer eLayer, const SVector3& vecPoint, std::uint32_t uColor)
{
    m_aLayers[eLayer].m_aPending.push_back({{vecPoint.x, vecPoint.y, vecPoint.z}, uColor});
}

void COverlayLineBatch::AddLine(ELayer eLayer, const SVector3& vecFrom, const SVector3& vecTo, std::uint32_t uColor)
{
    // GL_LINES takes vertices in pairs, so both ends go in together; a lone vertex in a line layer
    // would shift the pairing of those after it.
    std::vector<SOverlayVertex>& aPending = m_aLayers[eLayer].m_aPending;
    aPending.push_back({{vecFrom.x, vecFrom.y, vecFrom.z}, uColor});
    aPending.push_back({{vecTo.x, vecTo.y, vecTo.z}, uColor});
}

void COverlayLineBatch::AddSkinFrames(const SSkinMesh& mesh, bool bUseAnchor, bool bIgnorePivots, float fScale)
{
    // Only the request is recorded here. The mesh is read in Flush and must live until then; its
    // vertex pointer and index count are copied so that a later change of either shows up in the
    // comparison.
    SSkinFrames skin;
    skin.m_pMesh = &mesh;
    skin.m_pVertices = mesh.m_pVertices;
    skin.m_uiIndexCount = mesh.m_uiNumIndices + mesh.m_uiNumQuadIndices;
    skin.m_pSource = mesh.m_pSourceBuffer;
    skin.m_fScale = fScale;
    skin.m_bUseAnchor = bUseAnchor;
    skin.m_bIgnorePivots = bIgnorePivots;
    m_aSkins.push_back(skin);
}

void COverlayLineBatch::WriteSkinFrames(std::uint64_t uTreeState, bool bSettled)
{
    SLayer& layer = m_aLayers[FrameLines];
    // The lists are compared in order. After an unsettled pass m_bWrittenHold is false, so the
    // first settled pass still writes and the second one can keep: unsettled, settled, settled
    // gives write, write, keep.
    if (m_bWrittenHold && bSettled && uTreeState == m_uWrittenTreeState && m_aSkins == m_aWrittenSkins)
    {
        layer.m_bKeep = true;
        return;
    }
    // A skin outside every batch has no revision in the tree's state: it is written every pass.
    m_bWrittenHold = bSettled && std::all_of(m_aSkins.begin(), m_aSkins.end(),
                                             [](const SSkinFrames& skin) { return skin.m_pSource != nullptr; });
    m_uWrittenTreeState = uTreeState;
    m_aWrittenSkins = m_aSkins;
    for (const SSkinFrames& skin : m_aSkins)
        skin.m_pMesh->AppendFrameLines(layer.m_aPending, skin.m_bUseAnchor, skin.m_bIgnorePivots, skin.m_fScale);
}

bool COverlayLineBatch::Upload(SLayer& layer)
{
    // The sizes are compared first, so memcmp never reads past the shorter list.
    const bool bSame = layer.m_aPending.size() == layer.m_aUploaded.size() &&
                       std::memcmp(layer.m_aPending.data(), layer.m_aUploaded.data(),
                                   layer.m_aPending.size() * sizeof(SOverlayVertex)) == 0;
    if (!bSame)
    {
        // The swap avoids a copy and keeps both allocations in use.
        layer.m_aUploaded.swap(layer.m_aPending);
        layer.m_bInBuffer = false;
    }
    if (!CanUseBufferObjects())
        return false;
    // The flag is still false after a failed upload or one made with buffers off, so unchanged
    // vertices are then sent too.
    if (layer.m_bInBuffer)
        return true;
    if (layer.m_uiBuffer == 0)
        glGenBuffers(1, &layer.m_uiBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, layer.m_uiBuffer);
    // Reading the error here takes up one left by earlier GL calls, which would otherwise be
    // blamed on the allocation below.
    const GLenum eBefore = glGetError();
    const std::size_t nBytes = layer.m_aUploaded.size() * sizeof(SOverlayVertex);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(nBytes), layer.m_aUploaded.data(), GL_STATIC_DRAW);
    const GLenum eAfter = glGetError();
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    if (eAfter != GL_NO_ERROR && eAfter != eBefore)
    {
        // Drawn from memory this time; the next change tries the buffer again.
        if (ZelSysApp* pApp = ZelSysApp::Get(); pApp != nullptr && eAfter == GL_OUT_OF_MEMORY)
            pApp->ReportRenderingFailure(
                QString::asprintf("OpenGL failed to allocate %.1f MB of video RAM\n", double(nBytes) / 1048576.0));
        return false;
    }
    layer.m_bInBuffer = true;
    return true;
}

void COverlayLineBatch::Flush(float fDevicePixelRatio, std::uint64_t uTreeState, bool bSettled)
{
    if (!m_aSkins.empty())
        WriteSkinFrames(uTreeState, bSettled);
    // The viewport group holds the depth range. The current colour is saved because drawing with a
    // colour array leaves it undefined.
    glPushAttrib(GL_CURRENT_BIT | GL_POINT_BIT | GL_LINE_BIT | GL_VIEWPORT_BIT);
    glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_COLOR_ARRAY);
    for (int i = 0; i < knLayers; ++i)
    {
        SLayer& layer = m_aLayers[i];
        if (!layer.m_bKeep && layer.m_aPending.empty())
            continue;
        // A kept layer must bypass Upload, which would take its empty pending list for a change
        // and swap the frames away.
        const bool bBuffer = layer.m_bKeep ? layer.m_bInBuffer && CanUseBufferObjects() : Upload(layer);
        layer.m_bKeep = false;
        // Offsets into the bound buffer, or addresses of the kept copy with no buffer bound.
        const std::uintptr_t uBase = bBuffer ? 0 : reinterpret_cast<std::uintptr_t>(layer.m_aUploaded.data());
        // The pointer calls below capture the buffer bound at that moment, so the binding has to
        // match uBase first.
        if (glBindBuffer != nullptr)
            glBindBuffer(GL_ARRAY_BUFFER, bBuffer ? layer.m_uiBuffer : 0);
        glVertexPointer(3, GL_FLOAT, GLsizei(sizeof(SOverlayVertex)), reinterpret_cast<const void*>(uBase));
        glColorPointer(4, GL_UNSIGNED_BYTE, GLsizei(sizeof(SOverlayVertex)),
                       reinterpret_cast<const void*>(uBase + offsetof(SOverlayVertex, m_uColor)));
        // The frames come first, in the caller's depth range; the markers stay in front.
        if (i != FrameLines)
            glDepthRange(0.0, 0.0);
        if (i == MarkerPoints)
            glPointSize(8.0f);
        else
            glLineWidth(i == FrameLines ? fDevicePixelRatio : 2.0f);
        // The count comes from the kept copy, since the pending list no longer holds this pass's
        // vertices after a swap.
        glDrawArrays(i == MarkerPoints ? GL_POINTS : GL_LINES, 0, GLsizei(layer.m_aUploaded.size()));
        if (bBuffer)
            glBindBuffer(GL_ARRAY_BUFFER, 0);
    }
    glPopClientAttrib();
    glPopAttrib();
}
