#include "gui/library/CDirectoryView.h"

#include "assets/SMeshLod.h"
#include "assets/library/CIconLoader.h"
#include "render/CGLContextKeeper.h"
#include "render/COffscreenGLContext.h"

// GLEW must come before every other OpenGL header, Qt's included.
#include <GL/glew.h>

#include <QOpenGLFramebufferObject>

#include <FreeImage.h>
#include <GL/glu.h>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace
{

constexpr int knPreviewSide = 512;

bool IsRequestedType(int eType)
{
    return eType == SDirectoryItem::ModelDocument || eType == SDirectoryItem::Image || eType == SDirectoryItem::Mesh;
}

void SendTriangles(const CAssets::SMeshLod& mesh, bool bNormals)
{
    const std::size_t nVertices = mesh.Vertices.size();
    glBegin(GL_TRIANGLES);
    for (const std::int32_t nIndex : mesh.Indices)
    {
        // Indices come from a file the user only browsed past.
        if (nIndex < 0 || std::size_t(nIndex) >= nVertices)
            continue;
        const SMeshLodVertex& vertex = mesh.Vertices[std::size_t(nIndex)];
        if (bNormals)
            glNormal3f(vertex.Normal[0], vertex.Normal[1], vertex.Normal[2]);
        glVertex3f(vertex.Position[0], vertex.Position[1], vertex.Position[2]);
    }
    glEnd();
}

} // namespace

void CDirectoryView::RequestThumbnails(const QRect& exposed)
{
    m_pIconLoader->ClearRequests();
    std::vector<SIconRecord> aRequests;
    const auto selected =
        std::find_if(m_vecShown.begin(), m_vecShown.end(), [](const SDirectoryItem* p) { return p->m_bSelected; });
    if (selected != m_vecShown.end() && (*selected)->m_bNeedsThumbnail && IsRequestedType((*selected)->m_eType))
        aRequests.push_back({(*selected)->m_strPath, {}, nullptr, nullptr});
    for (const SDirectoryItem* pItem : m_vecShown)
    {
        if (!pItem->m_bSelected && pItem->m_rect.intersects(exposed) && pItem->m_bNeedsThumbnail &&
            IsRequestedType(pItem->m_eType))
            aRequests.push_back({pItem->m_strPath, {}, nullptr, nullptr});
    }
    if (!aRequests.empty())
        m_pIconLoader->RequestIcons(aRequests);
}

void CDirectoryView::ScaleThumbnails(const QRect& exposed)
{
    const int m = 5;
    const float r = DevicePixelRatio(true);
    const int nShown = int(m_vecShown.size());
    const int nViewMode = m_nViewMode;
    // Each item writes only its own scaled copy; the full thumbnails are only read.
#pragma omp parallel for schedule(static)
    for (int i = 0; i < nShown; ++i)
    {
        SDirectoryItem& item = *m_vecShown[size_t(i)];
        if (item.m_eType != SDirectoryItem::ThumbnailPresent || item.m_pThumbnail == nullptr ||
            item.m_pScaledThumbnail != nullptr || !item.m_rect.intersects(exposed))
            continue;
        int t = item.m_rect.width();
        if (nViewMode == Details)
            t = item.m_rect.height();
        else if (nViewMode == Tiles)
            t = (item.m_rect.width() + 2 * m) / 3 - 2 * m;
        const unsigned nWidth = FreeImage_GetWidth(item.m_pThumbnail);
        const unsigned nHeight = FreeImage_GetHeight(item.m_pThumbnail);
        if (t <= 0 || nWidth == 0 || nHeight == 0)
            continue;
        const float f = float(t) * r / float(std::max(nWidth, nHeight));
        item.m_pScaledThumbnail = FreeImage_Rescale(item.m_pThumbnail, std::max(1, int(float(nWidth) * f)),
                                                    std::max(1, int(float(nHeight) * f)), FILTER_CATMULLROM);
    }
}

void CDirectoryView::IconLoaded()
{
    bool bRelayout = false;
    for (SIconRecord& record : m_pIconLoader->TakeResults())
    {
        if (record.m_pMesh != nullptr)
            record.m_pImage = RenderMeshPreview(record);
        if (record.m_pImage != nullptr)
        {
            SThumbnail& cached = m_mapThumbnails[record.m_strPath];
            // A path loaded twice (queued twice before it was taken) replaces its earlier picture,
            // which items may still point at until the loop below.
            FIBITMAP* pOld = cached.m_pBitmap;
            cached.m_pBitmap = record.m_pImage;
            cached.m_mapTreeInfo = record.m_mapTreeInfo;
            if (pOld != nullptr)
            {
                for (SDirectoryItem& item : m_vecItems)
                {
                    if (item.m_pThumbnail == pOld)
                    {
                        item.m_pThumbnail = cached.m_pBitmap;
                        item.ReleaseScaledThumbnail();
                    }
                }
                FreeImage_Unload(pOld);
            }
        }
        const auto found = std::find_if(m_vecShown.begin(), m_vecShown.end(),
                                        [&](const SDirectoryItem* p) { return p->m_strPath == record.m_strPath; });
        if (found == m_vecShown.end())
            continue;
        SDirectoryItem& item = **found;
        if (record.m_pImage != nullptr)
        {
            item.m_pThumbnail = record.m_pImage;
            item.ReleaseScaledThumbnail();
            item.m_eType = SDirectoryItem::ThumbnailPresent;
        }
        if (m_nViewMode == Tiles)
        {
            item.m_pDescriptionLayout = MakeDescriptionLayout(record.m_mapTreeInfo);
            bRelayout = true;
        }
        item.m_mapTreeInfo = record.m_mapTreeInfo;
        item.m_bNeedsThumbnail = false;
    }
    if (bRelayout)
        StartRecomputeTimer();
    update();
}

FIBITMAP* CDirectoryView::RenderMeshPreview(SIconRecord& record)
{
    std::unique_ptr<CAssets::SMeshLod> pMesh(std::exchange(record.m_pMesh, nullptr));
    // The context current before the preview comes back, so a viewport's drawing is undisturbed.
    const CGLContextKeeper keeper;
    COffscreenGLContext& context = COffscreenGLContext::Get();
    if (!context.MakeCurrent())
        return nullptr;
    if (m_pThumbnailTarget == nullptr)
    {
        QOpenGLFramebufferObjectFormat format;
        format.setSamples(0);
        format.setMipmap(false);
        format.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
        format.setTextureTarget(GL_TEXTURE_2D);
        format.setInternalTextureFormat(GL_RGBA);
        m_pThumbnailTarget = new QOpenGLFramebufferObject(knPreviewSide, knPreviewSide, format);
    }
    if (!m_pThumbnailTarget->isValid() || !m_pThumbnailTarget->bind())
        return nullptr;

    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHT0);
    glEnable(GL_NORMALIZE);
    glEnable(GL_LIGHTING);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    const GLfloat afWhite[] = {1.0f, 1.0f, 1.0f, 1.0f};
    const GLfloat afAmbient[] = {0.25f, 0.25f, 0.25f, 1.0f};
    const GLfloat afNone[] = {0.0f, 0.0f, 0.0f, 0.0f};
    const GLfloat afBlack[] = {0.0f, 0.0f, 0.0f, 1.0f};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, afWhite);
    glLightfv(GL_LIGHT0, GL_AMBIENT, afAmbient);
    glLightfv(GL_LIGHT0, GL_SPECULAR, afNone);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE, afWhite);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, afBlack);
    glMaterialfv(GL_FRONT_AND_BACK, GL_EMISSION, afBlack);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, 30.0f);
    glDisable(GL_LINE_SMOOTH);
    if (GLEW_ARB_multisample)
        glEnable(GL_MULTISAMPLE);

    std::array<float, 3> afCentre = {0.0f, 0.0f, 0.0f};
    if (CAssets::SMeshLod::IsValidBox(pMesh->Extents))
    {
        for (int k = 0; k < 3; ++k)
            afCentre[size_t(k)] = 0.5f * (pMesh->Extents[size_t(k)] + pMesh->Extents[size_t(k + 3)]);
    }
    float fLargest = 0.0f;
    for (const SMeshLodVertex& vertex : pMesh->Vertices)
    {
        float fDistance = 0.0f;
        for (int k = 0; k < 3; ++k)
            fDistance += (vertex.Position[k] - afCentre[size_t(k)]) * (vertex.Position[k] - afCentre[size_t(k)]);
        fLargest = std::max(fLargest, fDistance);
    }
    const float s = fLargest > 0.0f && std::isfinite(fLargest) ? 1.0f / std::sqrt(fLargest) : 0.0f;

    glViewport(0, 0, knPreviewSide, knPreviewSide);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    gluPerspective(20.0, 1.0, 0.01, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    gluLookAt(0.0, 6.2831855, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, -1.0);
    glClearColor(0.2f, 0.3f, 0.4f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glScalef(s, s, s);
    glTranslatef(-afCentre[0], -afCentre[1], -afCentre[2]);

    glColor4f(0.75f, 0.75f, 0.75f, 1.0f);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(0.5f, 1.0f);
    SendTriangles(*pMesh, true);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_LIGHTING);

    glColor4f(0.1f, 0.1f, 0.1f, 1.0f);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.5f);
    SendTriangles(*pMesh, false);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glFinish();

    FIBITMAP* pBitmap = FreeImage_Allocate(knPreviewSide, knPreviewSide, 32);
    if (pBitmap != nullptr)
    {
        glPixelStorei(GL_UNPACK_LSB_FIRST, 0);
        glPixelStorei(GL_PACK_ROW_LENGTH, knPreviewSide);
        glPixelStorei(GL_PACK_SKIP_ROWS, 0);
        glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The framebuffer's bottom row lands in the bitmap's first row, which the view shows on top.
        glReadPixels(0, 0, knPreviewSide, knPreviewSide, GL_BGRA, GL_UNSIGNED_BYTE, FreeImage_GetBits(pBitmap));
        glFinish();
    }
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glPopAttrib();
    m_pThumbnailTarget->release();
    return pBitmap;
}
