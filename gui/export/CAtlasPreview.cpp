// GLEW before any header that pulls in gl.h.
#include <GL/glew.h>

#include "gui/export/CAtlasPreview.h"

#include "assets/CAssets.h"
#include "framework/ZelDisplaySystem.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "render/GLEntryPoints.h"
#include "render/SShaderConstants.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QOpenGLFramebufferObject>
#include <QSurfaceFormat>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>
#include <vector>

// The drawing uses glBegin, the matrix stack and glPushAttrib, which a core profile does not have.
// The format must be set before the widget gets its context. Strong focus lets a click bring in
// the keys that keyReleaseEvent handles.
CAtlasPreview::CAtlasPreview(QWidget* pParent) : QOpenGLWidget(pParent)
{
    QSurfaceFormat format = QSurfaceFormat::defaultFormat();
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    setFormat(format);
    setFocusPolicy(Qt::StrongFocus);
}

// The pick buffer and the program own GL objects, which can only be freed while this widget's
// context is current. They are released here because the members' own destructors run after
// doneCurrent.
CAtlasPreview::~CAtlasPreview()
{
    if (context() != nullptr && isValid())
    {
        makeCurrent();
        m_pPickBuffer.reset();
        m_mapProgram.Release();
        doneCurrent();
    }
}

// A null geometry empties the editor. The model is read again at each paint through ItemMaterial,
// so it has to stay alive until another one is set here.
void CAtlasPreview::SetLayout(CTreeModel* pModel, CTreeGeometry* pGeometry)
{
    m_pModel = pModel;
    m_pGeometry = pGeometry;
    if (pGeometry == nullptr)
        m_editor.Clear();
    else
        m_editor.SetItems(pGeometry->m_mapBakedMaterials, pGeometry->m_mapMaterialAtlasNames,
                          pGeometry->GetOptions().m_bAtlasAllowSeparate);
    update();
}

void CAtlasPreview::SetAtlasName(const QString& strName)
{
    m_editor.SetAtlasName(strName.toStdString());
    update();
}

void CAtlasPreview::SetTool(int nTool)
{
    m_nTool = nTool;
    update();
}

// ---- Slots ----

void CAtlasPreview::ResetAtlasAdjustments()
{
    m_editor.ResetAtlasAdjustments();
    update();
}

void CAtlasPreview::SetSelectedPos(float x, float y)
{
    m_editor.SetSelectedPos(x, y);
    update();
}

void CAtlasPreview::SetSelectedScale(float w, float h)
{
    m_editor.SetSelectedScale(w, h);
    update();
}

void CAtlasPreview::SetSelectedRotate(float fRotation)
{
    m_editor.SetSelectedRotate(fRotation);
    update();
}

// ---- Mouse and keys ----

void CAtlasPreview::PickAt(const QPoint& position, bool bAdd)
{
    // Moving the reference point here makes the first move after a press yield a zero delta, so
    // picking an item does not also shift it.
    m_ptLastMouse = position;
    // The atlas is a centred square as wide as the shorter side. In a 300 x 200 widget m is 200
    // and nOffsetX is 50, so x = 150 falls at half the width of the pick image.
    const int m = std::max(1, std::min(width(), height()));
    const int nOffsetX = std::max(0, (width() - m) / 2);
    const int nOffsetY = std::max(0, (height() - m) / 2);
    const bool bControl = QGuiApplication::keyboardModifiers().testFlag(Qt::ControlModifier);
    if (!m_imgPick.isNull())
    {
        const int nColumn = int(float(m_imgPick.width()) * float(position.x() - nOffsetX) / float(m));
        const int nRow = int(float(m_imgPick.height()) * float(position.y() - nOffsetY) / float(m));
        // The value for no item; it stays when the pointer is outside the atlas square.
        int nHit = -16;
        // The positions are compared with the offsets because the conversion to int rounds towards
        // zero: a point just left of the square would otherwise land in column 0.
        if (position.x() >= nOffsetX && position.y() >= nOffsetY && nColumn < m_imgPick.width()
            && nRow < m_imgPick.height())
        {
            // The image comes from the last paint. Its colours hold indexes into the shown keys of
            // that paint, so the shown order must not change between drawing and picking.
            const QRgb rgb = m_imgPick.pixel(nColumn, nRow);
            nHit = CAtlasItemEditor::DecodePickColor(std::uint8_t(qRed(rgb)), std::uint8_t(qGreen(rgb)),
                                                     std::uint8_t(qBlue(rgb)));
        }
        m_editor.ApplyPick(nHit, bControl, bAdd);
    }
    else if (!bControl)
        m_editor.ApplyPick(-16, false, bAdd);
    emit SelectionChanged();
    update();
}

// Nothing is picked yet: the press is only noted, and the next move or release decides whether it
// was a drag or a click.
void CAtlasPreview::mousePressEvent(QMouseEvent* pEvent)
{
    m_ptLastMouse = pEvent->position().toPoint();
    if (pEvent->button() == Qt::LeftButton)
        m_bPressPending = true;
}

void CAtlasPreview::mouseMoveEvent(QMouseEvent* pEvent)
{
    const QPoint position = pEvent->position().toPoint();
    if (m_bPressPending)
    {
        // A drag picks with bAdd true, a plain click in mouseReleaseEvent with false.
        PickAt(position, true);
        m_bPressPending = false;
    }
    const float m = float(std::max(1, std::min(width(), height())));
    // Deltas are fractions of the atlas side, not pixels. The vertical one is negated because
    // widget rows count downwards while the atlas counts upwards: 20 pixels up on a 200 pixel side
    // gives dy = 0.1.
    float dx = float(position.x() - m_ptLastMouse.x()) / m;
    float dy = float(position.y() - m_ptLastMouse.y()) / -m;
    m_ptLastMouse = position;
    bool bReversePanning = false;
    bool bReverseRotating = false;
    bool bReverseZooming = false;
    GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
    const Qt::MouseButtons buttons = pEvent->buttons();
    // The two-button case must be tested first, since either single-button test below would also
    // match it.
    if (buttons.testFlag(Qt::LeftButton) && buttons.testFlag(Qt::MiddleButton))
    {
        setCursor(Qt::SizeVerCursor);
        m_fZoom += bReverseZooming ? -0.01f * dy : 0.01f * dy;
        m_fZoom = std::max(m_fZoom, 1.0f);
    }
    else if (buttons.testFlag(Qt::MiddleButton))
    {
        setCursor(Qt::SizeAllCursor);
        // The square is 2 units wide and the pan is applied inside the zoom, hence 2 / zoom: at
        // zoom 4 a move of 0.1 changes the pan by 0.05. paintGL limits the result.
        const float k = (bReversePanning ? -2.0f : 2.0f) / m_fZoom;
        m_fPanX += k * dx;
        m_fPanY += k * dy;
    }
    else if (buttons.testFlag(Qt::LeftButton))
    {
        // Enlarged items need smaller steps to keep up with the pointer: at zoom 2 a move of 0.1
        // is 0.05 of the atlas.
        dx /= m_fZoom;
        dy /= m_fZoom;
        m_editor.Drag(m_nTool, dx, dy);
    }
    emit ItemTransformed();
    update();
}

void CAtlasPreview::mouseReleaseEvent(QMouseEvent* pEvent)
{
    // Still pending means no move came since the press, so this was a click.
    if (m_bPressPending)
        PickAt(pEvent->position().toPoint(), false);
    if (pEvent->button() == Qt::LeftButton)
        m_bPressPending = false;
    unsetCursor();
    update();
}

void CAtlasPreview::mouseDoubleClickEvent(QMouseEvent* pEvent)
{
    if (pEvent->buttons().testFlag(Qt::LeftButton))
    {
        m_fZoom = 1.0f;
        m_fPanX = m_fPanY = 0.0f;
    }
    update();
}

void CAtlasPreview::wheelEvent(QWheelEvent* pEvent)
{
    bool bReversePanning = false;
    bool bReverseRotating = false;
    bool bReverseZooming = false;
    GetAppOptionFlags(bReversePanning, bReverseRotating, bReverseZooming);
    const float fDelta = 0.001f * float(pEvent->angleDelta().y());
    // A wheel step of 120 changes the zoom by 0.12. The zoom never drops below 1, which also keeps
    // the divisions by it valid.
    m_fZoom = std::max(1.0f, bReverseZooming ? m_fZoom + fDelta : m_fZoom - fDelta);
    update();
}

void CAtlasPreview::keyReleaseEvent(QKeyEvent* pEvent)
{
    const int nTool = CAtlasItemEditor::ToolForKey(pEvent->key(), m_nTool);
    // Keys that choose no tool go to the base class, so they are not swallowed here.
    if (nTool < 0)
    {
        QOpenGLWidget::keyReleaseEvent(pEvent);
        return;
    }
    m_nTool = nTool;
    emit ToolChanged();
    update();
}

// ---- Drawing ----

const CAssets::SMaterial* CAtlasPreview::ItemMaterial(const SBatchMaterialKey& key) const
{
    // Null only when there is no model or no asset library; an ID that is not found yields the
    // default material instead.
    CAssets* pAssets = m_pModel != nullptr ? m_pModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return nullptr;
    // The library's own record holds the loaded maps; the export table holds copies.
    const int nBase = key.m_nMaterialId > 999 ? key.m_nMaterialId % 1000 : key.m_nMaterialId;
    if (nBase > 0)
        for (CAssets::SMaterial& material : pAssets->GetMaterials())
            if (material.ID == nBase)
            {
                pAssets->RefreshMaterialTextures(material);
                return &material;
            }
    return &pAssets->GetDefaultMaterial();
}

// Returns false when the program cannot be used, and the caller then draws with the fixed
// pipeline. The settings after Use apply to the program it made active.
bool CAtlasPreview::UseItemProgram(const CAssets::SMaterial& material)
{
    const CAssets::STextureSlot& slot = material.Maps[0];
    const float afTint[3] = {slot.ColorX, slot.ColorY, slot.ColorZ};
    if (!m_mapProgram.Use(slot, false, false, afTint))
        return false;
    // The first variation colour that is set, in linear light.
    float afVariation[3] = {0.0f, 0.0f, 0.0f};
    float fAmount = 0.0f;
    for (int j = 0; j < 3; ++j)
    {
        const float* pColor = &material.Variations[std::size_t(j) * 3];
        // A negative first component marks an unset colour. If all three are unset the amount
        // stays 0.
        if (pColor[0] < 0.0f)
            continue;
        for (int c = 0; c < 3; ++c)
            afVariation[c] = pColor[c] <= 0.04045f ? pColor[c] / 12.92f : std::pow((pColor[c] + 0.055f) / 1.055f, 2.4f);
        fAmount = material.VariationAmount;
        break;
    }
    m_mapProgram.SetVariation(afVariation, fAmount);
    // The colours the atlas is written with.
    m_mapProgram.SetEncodedAsStored(true);
    return true;
}

// Atlas positions run from 0 to 1 and are mapped to the -1 to 1 square, so 0.25 becomes -0.5. The
// outline pass leaves out texture coordinates, as it draws in plain colour.
void CAtlasPreview::DrawItem(const SUnwrapChart& item, bool bTextured)
{
    std::vector<CAtlasItemEditor::SVertex> aVertices;
    CAtlasItemEditor::BuildTriangles(item, aVertices);
    glBegin(GL_TRIANGLES);
    for (const CAtlasItemEditor::SVertex& v : aVertices)
    {
        if (bTextured)
            glTexCoord2f(v.m_afTexCoord[0], v.m_afTexCoord[1]);
        glVertex2f(2.0f * v.m_afPosition[0] - 1.0f, 2.0f * v.m_afPosition[1] - 1.0f);
    }
    glEnd();
}

// Draws the black atlas square, the textured items and then the selection outlines, and last
// refreshes the pick image, so picking always matches the zoom, pan and item order just shown.
void CAtlasPreview::paintGL()
{
    if (!isVisible())
        return;
    InitializeGLEntryPoints();
    const double fRatio = devicePixelRatioF();
    // GL works in device pixels: a width of 401 at a ratio of 1.5 gives 602.
    const int nWidth = std::max(1, int(std::lround(fRatio * width())));
    const int nHeight = std::max(1, int(std::lround(fRatio * height())));

    glPushAttrib(GL_ENABLE_BIT | GL_LIGHTING_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_STENCIL_BUFFER_BIT
                 | GL_COLOR_BUFFER_BIT);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_NORMALIZE);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_COLOR_MATERIAL);
    glDisable(GL_BLEND);
    glUseProgram(0);
    glViewport(0, 0, nWidth, nHeight);
    glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // The view is stretched along the longer side so that the -1 to 1 square fills the shorter
    // one: 800 x 400 gives ax = 2 and ay = 1.
    const float ax = nHeight > nWidth ? 1.0f : float(nWidth) / float(nHeight);
    const float ay = nHeight > nWidth ? float(nHeight) / float(nWidth) : 1.0f;
    // Keeps the atlas edge from being pulled inside the view. With ax = 2 and zoom 4 the limit is
    // (4 - 2) / 2 / 4 = 0.25, which shifts the square, 4 units to each side, by 4 * 2 * 0.25 = 2,
    // just until its edge meets the view's. If the square is no wider than the view the limit is 0
    // and it stays centred.
    const float fLimitX = std::max(m_fZoom - ax, 0.0f) / ax / m_fZoom;
    const float fLimitY = std::max(m_fZoom - ay, 0.0f) / ay / m_fZoom;
    m_fPanX = std::clamp(m_fPanX, -fLimitX, fLimitX);
    m_fPanY = std::clamp(m_fPanY, -fLimitY, fLimitY);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-ax, ax, -ay, ay, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(m_fZoom, m_fZoom, 1.0f);
    glTranslatef(ax * m_fPanX, ay * m_fPanY, 0.0f);

    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glVertex2f(-1.0f, -1.0f);
    glVertex2f(1.0f, -1.0f);
    glVertex2f(1.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();

    const std::vector<const SBatchMaterialKey*> apShown = m_editor.GetShownKeys();
    const CAtlasItemEditor::Items& mapItems = m_editor.GetItems();

    // Textured pass: a selected item marks its pixels in the stencil for the halo.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    // Every pixel drawn while the stencil test is on writes 1. The test is enabled for selected
    // items only, so the others leave the stencil at 0.
    glStencilFunc(GL_ALWAYS, 1, 0xffff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    for (const SBatchMaterialKey* pKey : apShown)
    {
        const CAssets::SMaterial* pMaterial = ItemMaterial(*pKey);
        BindTexture2D(pMaterial != nullptr ? pMaterial->m_aCombinedTextures[0] : 0u, 0, false, false);
        // The colour map as the viewport shows it: adjusted, tinted, with its variation colour.
        if (pMaterial == nullptr || !UseItemProgram(*pMaterial))
            glUseProgram(0);
        if (m_editor.IsSelected(*pKey))
            glEnable(GL_STENCIL_TEST);
        DrawItem(mapItems.at(*pKey), true);
        glDisable(GL_STENCIL_TEST);
    }
    glUseProgram(0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glDisable(GL_TEXTURE_2D);

    // Outline pass: wide lines kept outside the selected items' own pixels.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_NOTEQUAL, 1, 0xffff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glLineWidth(5.0f);
    for (const SBatchMaterialKey* pKey : apShown)
    {
        if (!m_editor.IsSelected(*pKey))
            continue;
        const SUnwrapChart& item = mapItems.at(*pKey);
        // Orange marks an item mirrored on at least one axis, yellow one with no negative scale.
        if (std::min(item.m_vUserScale[0], item.m_vUserScale[1]) < 0.0f)
            glColor4f(1.0f, 0.5f, 0.0f, 1.0f);
        else
            glColor4f(1.0f, 1.0f, 0.0f, 1.0f);
        DrawItem(item, false);
    }
    glDisable(GL_STENCIL_TEST);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
    glPopAttrib();

    DrawPickPass(nWidth, nHeight, ax, ay);
}

// Draws the shown items again in flat index colours and reads them back for PickAt. The buffer is
// square and covers just the atlas square, so the projection has no aspect stretch, but the pan
// still takes ax and ay to match the screen.
void CAtlasPreview::DrawPickPass(int nWidth, int nHeight, float ax, float ay)
{
    const int s = CAtlasItemEditor::PickSize(nWidth, nHeight);
    // A framebuffer object cannot be resized, so a new size needs a new one.
    if (m_pPickBuffer && m_pPickBuffer->width() != s)
        m_pPickBuffer.reset();
    if (!m_pPickBuffer)
    {
        QOpenGLFramebufferObjectFormat format;
        format.setAttachment(QOpenGLFramebufferObject::NoAttachment);
        format.setInternalTextureFormat(GL_RGBA8);
        format.setMipmap(false);
        // Colours are read back as indexes, so nothing may mix them: multisampling is off here,
        // and blending and dithering are switched off below.
        format.setSamples(0);
        m_pPickBuffer = std::make_unique<QOpenGLFramebufferObject>(s, s, format);
    }
    if (!m_pPickBuffer->bind())
        return;
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_VIEWPORT_BIT);
    glUseProgram(0);
    glViewport(0, 0, s, s);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-1.0, 1.0, -1.0, 1.0, -2.0, 2.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glScalef(m_fZoom, m_fZoom, 1.0f);
    glTranslatef(ax * m_fPanX, ay * m_fPanY, 0.0f);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_MULTISAMPLE);
    glDisable(GL_DITHER);
    // Every item in one draw: on software drivers each draw call costs more than its pixels.
    int k = 0;
    const CAtlasItemEditor::Items& mapItems = m_editor.GetItems();
    std::vector<CAtlasItemEditor::SVertex> aItemVertices;
    std::vector<float> aPositions;
    std::vector<std::uint8_t> aColors;
    // The counter follows the shown order, which gives each item the index PickAt decodes. Without
    // a depth test later items cover earlier ones, just as on screen, so the topmost item is
    // picked.
    for (const SBatchMaterialKey* pKey : m_editor.GetShownKeys())
    {
        std::uint8_t r = 0, g = 0, b = 0;
        CAtlasItemEditor::EncodePickColor(k++, r, g, b);
        aItemVertices.clear();
        CAtlasItemEditor::BuildTriangles(mapItems.at(*pKey), aItemVertices);
        for (const CAtlasItemEditor::SVertex& v : aItemVertices)
        {
            aPositions.push_back(2.0f * v.m_afPosition[0] - 1.0f);
            aPositions.push_back(2.0f * v.m_afPosition[1] - 1.0f);
            aColors.insert(aColors.end(), {r, g, b, 255});
        }
    }
    if (!aPositions.empty())
    {
        // With a buffer bound, the array pointers below would be taken as offsets into it instead
        // of addresses.
        glBindBuffer(GL_ARRAY_BUFFER, 0);
        glPushClientAttrib(GL_CLIENT_VERTEX_ARRAY_BIT);
        glEnableClientState(GL_VERTEX_ARRAY);
        glEnableClientState(GL_COLOR_ARRAY);
        glVertexPointer(2, GL_FLOAT, 0, aPositions.data());
        glColorPointer(4, GL_UNSIGNED_BYTE, 0, aColors.data());
        glDrawArrays(GL_TRIANGLES, 0, GLsizei(aPositions.size() / 2));
        glPopClientAttrib();
    }
    glPopAttrib();
    m_pPickBuffer->release();
    // Rows top-down, as the widget positions that pick from it count them.
    m_imgPick = m_pPickBuffer->toImage(true);
    QOpenGLFramebufferObject::bindDefault();
    // QOpenGLWidget draws into a framebuffer of its own, not framebuffer 0, so that one has to be
    // bound again before painting ends.
    glBindFramebuffer(GL_FRAMEBUFFER, defaultFramebufferObject());
}
