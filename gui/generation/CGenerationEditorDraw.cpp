/*
 * Draws the generation editor with fixed-function OpenGL: background, links, generator icons with
 * their badges, names, force dots, statistics and drag preview. Draw is the entry point for a
 * frame; it sets the GL state, applies a pending zoom and calls the other methods from the bottom
 * layer to the top. Most shapes are given in layout units and go through LayoutToWorld, which in
 * landscape turns layout (x, y) into world (y, -x), while text takes world positions. The bound
 * texture, the current colour and the size and alignment of m_text are shared state, so a method
 * either sets them or puts them back. Drawing also records the force dots' rectangles as hit
 * areas.
 */
#include "gui/generation/CGenerationEditor.h"

#include "framework/SGenerationMessageInfo.h"
#include "framework/ZelPixelStoreScope.h"
#include "framework/ZelProperty.h"
#include "framework/ZelStringUtils.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CMiniColorDialog.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/wind/CFan.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QPalette>
#include <QWidget>

#include <GL/glew.h>

#include <algorithm>
#include <cmath>
#include <map>

namespace
{

constexpr float kfPi = 3.14159265358979f;
constexpr std::array<float, 4> kafSelected = {1.0f, 1.0f, 0.0f, 1.0f};
constexpr std::array<float, 4> kafName = {0.95f, 0.95f, 0.95f, 1.0f};
constexpr std::array<float, 4> kafLink = {0.6f, 0.65f, 0.6f, 1.0f};
constexpr std::array<float, 4> kafLinkLabel = {0.775f, 0.8f, 0.775f, 1.0f};
constexpr std::array<float, 4> kafChain = {0.3f, 0.5f, 0.65f, 1.0f};
// Has no alpha, because the rim takes its alpha from the generator's fade.
constexpr std::array<float, 3> kafRim = {40.0f / 255.0f, 43.0f / 255.0f, 46.0f / 255.0f};
constexpr float kfNameSize = 0.75f;
constexpr float kfStatisticsSize = 0.421875f;
// Names longer than this many layout units are cut, unless hovered.
constexpr float kfNameWidth = 4.0f;
// Degrees between two dots round an icon. Twelve dots fit without coming near the first again; a
// thirteenth would lie at 348 degrees, 12 short of it.
constexpr float kfForceDotStep = 29.0f;

void Color(const std::array<float, 4>& afColor)
{
    glColor4f(afColor[0], afColor[1], afColor[2], afColor[3]);
}

// Swaps in a new alpha, which is how a generator's fade reaches a fixed colour.
std::array<float, 4> WithAlpha(const std::array<float, 4>& afColor, float fAlpha)
{
    return {afColor[0], afColor[1], afColor[2], fAlpha};
}

float Distance(const std::array<float, 2>& a, const std::array<float, 2>& b)
{
    return std::hypot(b[0] - a[0], b[1] - a[1]);
}

// The S path of a link in layout units: a logistic step along the row, straight along the levels.
std::array<float, 2> LinkCurvePoint(const std::array<float, 2>& a, const std::array<float, 2>& b, float f)
{
    // Runs from about 0.0025 at f = 0 through 0.5 to about 0.9975 at f = 1, so the curve leaves
    // and arrives almost straight along the levels.
    const float s = 1.0f / (1.0f + std::exp(-(12.0f * f - 6.0f)));
    // The row coordinate starts half a unit after a and ends half a unit before b. For a = (0, 0),
    // b = (4, 3) and f = 0.5 it is 0.5 + 0.5 * 3 = 2, and the level is 1.5, the midpoint of the
    // two ends.
    return {(a[0] + 0.5f) + s * ((b[0] - 0.5f) - (a[0] + 0.5f)), a[1] + f * (b[1] - a[1])};
}

// Nodes that are gone leave empty entries until their generator compacts its list after a compute;
// drawing counts around them and changes nothing.
std::int64_t CountNodes(const CGenerator* pGenerator)
{
    const std::vector<CNode*>& apNodes = pGenerator->GetNodes();
    return std::int64_t(std::count_if(apNodes.begin(), apNodes.end(), [](const CNode* p) { return p != nullptr; }));
}

QString Grouped(std::int64_t nValue)
{
    return QString::fromStdString(FormatWithCommas(nValue));
}

} // namespace

// The order must match the EImage values: InitializeGL loads each path into the slot of the same
// index, and BindImage picks the slot by its enum value.
const std::array<const char*, CGenerationEditor::ImageCount>& CGenerationEditor::GetImagePaths()
{
    static const std::array<const char*, ImageCount> s_apPaths = {
        "/../app_data/generation_ground.png",
        "/../app_data/generator_shadow.png",
        "/../app_data/generator_ring.png",
        "/../app_data/generator_link.png",
        "/../app_data/generator_highlight.tga",
        "/../app_data/arrow.png",
        "/../app_data/generator_hand-drawn.png",
        "/../app_data/generator_target.png",
        "/../app_data/generator_not_hand_drawn_source.png",
        "/../app_data/generator_hidden.png",
        "/../app_data/generator_drop.png",
        "/../app_data/generator_group_top.png",
        "/../app_data/generator_group_top_selected.png",
        "/../app_data/generator_group_bottom.png",
        "/../app_data/generator_group_bottom_selected.png",
        "/../app_data/generator_crosshair.png",
        "/../app_data/zzz.tga",
        "/../app_data/dot.png",
        "/../app_data/generator_blank.tga",
        "/../app_data/generator_border.tga",
        "/../app_data/Property Bar/error.png",
        "/../app_data/Property Bar/warning.png",
        "/../app_data/Property Bar/Note.png"};
    return s_apPaths;
}

// Sets up the view and loads the images. A null application leaves the folder empty, so the paths
// are then tried as they stand.
void CGenerationEditor::InitializeGL()
{
    m_view.ResetView();
    m_view.SetClipPlanes(-1.0f, 1.0f);
    m_view.UpdateAspect();
    m_view.SetTranslationSnap(false, 1.0f);
    m_view.SetRotationSnap(false, 15.0f);
    m_view.SetScaleSnap(false, 0.1f);
    m_view.SetDensity(1.0f);
    m_view.SetSpacing(4);
    m_view.SetUnitsScale(1.0f);
    // Alpha 0 in the grid colour, so the grid leaves no visible lines.
    const float afNoGrid[4] = {1.0f, 1.0f, 1.0f, 0.0f};
    m_view.SetGridColor(afNoGrid);
    m_view.SetZoomThreshold(2.0f);
    m_view.FitView({-10.0f, -3.0f, 10.0f, 30.0f}, 0.0f, 0.0f);

    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder = pApp != nullptr ? pApp->GetAppDirectory() : QString();
    // A failed load is not reported here; BindImage notices it later and falls back to plain
    // white.
    for (int i = 0; i < ImageCount; ++i)
        m_aImages[size_t(i)].Load((strFolder + QString::fromLatin1(GetImagePaths()[size_t(i)])).toStdString(), true);
    // Cleared first, so that GetTemplateRoot starts from an empty value and not from an earlier
    // one.
    m_strTemplateRoot.clear();
    GetTemplateRoot();
}

// Loads the font, notes the GPU text and fills texture 0. Draw calls it on each frame, and it
// returns at once when the font is ready. While the font is missing, the whole method runs again
// on the next frame. It needs a current GL context.
void CGenerationEditor::LoadFont()
{
    if (ZelTextureText::IsInitialized())
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strPath =
        (pApp != nullptr ? pApp->GetAppDirectory() : QString()) + QStringLiteral("/../app_data/verdana_large.fnt");
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
    {
        ZelSysApp::PrintMessage(pApp, "<error>Font load failure - failed to load file '%s' [%s]\n",
                                qPrintable(strPath), qPrintable(file.errorString()));
    }
    else if (file.size() == 0 || !file.seek(0))
    {
        ZelSysApp::PrintMessage(pApp, "<error>Font load failure - file seek failed on '%s' [%s]\n",
                                qPrintable(strPath), qPrintable(file.errorString()));
    }
    else
    {
        const qint64 nSize = file.size();
        const QByteArray abyBlock = file.readAll();
        // A short read is reported and the font is not loaded from an incomplete block.
        if (abyBlock.size() < nSize)
            ZelSysApp::PrintMessage(pApp, "<error>Font load failure - only read %d of %d from %s [%s]\n",
                                    int(abyBlock.size()), int(nSize), qPrintable(strPath),
                                    qPrintable(file.errorString()));
        else
        {
            // The font's upload sets the pixel store for its own rows only.
            const ZelPixelStoreScope pixelStore;
            if (ZelTextureText::LoadFont(reinterpret_cast<const std::uint8_t*>(abyBlock.constData()),
                                         size_t(abyBlock.size())))
                m_text.SetKeepPen(false);
        }
    }
    const auto glText = [](GLenum eName) {
        // glGetString can return null, for instance without a current context, and a null must not
        // reach the %s formats below.
        const GLubyte* pText = glGetString(eName);
        return pText != nullptr ? reinterpret_cast<const char*>(pText) : "";
    };
    m_strRenderer = QString::asprintf("GPU: %s %s,  OpenGL: %s", glText(GL_VENDOR), glText(GL_RENDERER),
                                      glText(GL_VERSION));
    // Texture 0 samples white, so that a layer whose image is missing still shows its colour.
    static const std::array<GLubyte, 64> s_auWhite = [] {
        // 64 bytes are 4 x 4 pixels of four bytes each, all 255: opaque white.
        std::array<GLubyte, 64> au{};
        au.fill(255);
        return au;
    }();
    const ZelPixelStoreScope pixelStore;
    // Rows of 16 bytes lie directly after each other. A row length left over from other code would
    // make GL read past the array.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Only level 0 is supplied. Limiting the texture to it, with filters that use no mipmaps,
    // keeps the texture complete, so that it can be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, s_auWhite.data());
    glDisable(GL_TEXTURE_2D);
}

// When an image cannot be bound, the white texture 0 takes its place and the layer appears as a
// plain quad in the current colour.
void CGenerationEditor::BindImage(EImage eImage)
{
    if (!m_aImages[size_t(eImage)].Bind())
        glBindTexture(GL_TEXTURE_2D, 0);
}

// A click with a slight tremor does not count as a drag. The test is made per axis and needs more
// than 3: an offset of (3, 3) is no move, (4, 0) is one.
bool CGenerationEditor::HasPointerMovedSincePress() const
{
    return std::abs(m_currentMouse.GetX() - m_pressMouse.GetX()) > 3 ||
           std::abs(m_currentMouse.GetY() - m_pressMouse.GetY()) > 3;
}

// Draws one frame. The order of the calls is the order of the layers, as there is no depth test
// and later shapes cover earlier ones.
void CGenerationEditor::Draw()
{
    LoadFont();
    // DrawForceDots fills the list again on each frame. The hover index points into that list, so
    // it is reset along with it.
    m_vecIconHits.clear();
    m_nHoverIconHit = -1;
    ZelSysApp* pApp = ZelSysApp::Get();
    m_fDisplayScale = pApp != nullptr ? pApp->GetDevicePixelRatio(true) : 1.0f;
    // A shader program left bound by other drawing code would replace the fixed-function pipeline
    // used here.
    glUseProgram(0);
    int nWidth = 0;
    int nHeight = 0;
    GetWindowSize(nWidth, nHeight);
    const QWidget* pWidget = GetHostWidget();
    // Widget sizes are logical pixels and are scaled to device pixels for the viewport. Without a
    // widget the editor's own window size is used.
    const int nDeviceWidth = pWidget != nullptr ? pWidget->width() : nWidth;
    const int nDeviceHeight = pWidget != nullptr ? pWidget->height() : nHeight;
    glViewport(0, 0, pApp != nullptr ? pApp->ScaleForDisplayRounded(nDeviceWidth) : nDeviceWidth,
               pApp != nullptr ? pApp->ScaleForDisplayRounded(nDeviceHeight) : nDeviceHeight);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // Must come before the pending zoom and all drawing, which depend on the orientation.
    if (s_bAutoOrient && m_pModel != nullptr)
        ChooseOrientation();

    const QColor window = pWidget != nullptr ? pWidget->palette().color(QPalette::Window) : QColor(Qt::lightGray);
    if (m_pModel != nullptr)
        glClearColor(110.0f / 255.0f, 110.0f / 255.0f, 110.0f / 255.0f, 1.0f);
    else
        glClearColor(float(window.redF()), float(window.greenF()), float(window.blueF()), 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);

    // Paired with the glPopAttrib at the end. A return added in between would leave the attribute
    // stack unbalanced, and it would overflow after a number of frames.
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_LINE_BIT | GL_TEXTURE_BIT | GL_CURRENT_BIT);
    glDisable(GL_LIGHTING);
    glEnable(GL_LINE_SMOOTH);
    glEnable(GL_BLEND);
    // Colours blend as usual, but alpha is summed, so the frame's alpha stays at the 1 it was
    // cleared to. Blending alpha like the colours would turn 1 into 0.75 under a layer of 0.5, and
    // the window could show through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);

    // The zoom waits for this point because the orientation and window size are settled by now.
    if (m_bZoomPending)
    {
        m_bZoomPending = false;
        Zoom(0);
    }
    if (m_pModel == nullptr)
    {
        // Shows a range 1.1 times the window's size, centred on the origin: 400 pixels of width
        // become -220 to 220. One unit is thus close to a pixel, which suits the text size of 20
        // used below.
        m_view.ShowRect({-0.55f * float(nWidth), -0.55f * float(nHeight), 0.55f * float(nWidth),
                         0.55f * float(nHeight)});
    }
    else
    {
        // The glow, in normalised device coordinates while both matrices are still the identity.
        const float fGlow = 140.0f / 255.0f;
        // A disc of radius 1 around the middle of the top edge, or of the right edge in landscape,
        // fading to transparent at its rim. The steps 0 and 127 give the same rim point, which
        // closes the circle.
        glBegin(GL_TRIANGLE_FAN);
        glColor4f(fGlow, fGlow, fGlow, 1.0f);
        glVertex2f(s_bLandscape ? 1.0f : 0.0f, s_bLandscape ? 0.0f : 1.0f);
        glColor4f(fGlow, fGlow, fGlow, 0.0f);
        for (int i = 0; i <= 127; ++i)
        {
            const float fAngle = float(i) * 2.0f * kfPi / 127.0f;
            glVertex2f((s_bLandscape ? 1.0f : 0.0f) + std::cos(fAngle), (s_bLandscape ? 0.0f : 1.0f) + std::sin(fAngle));
        }
        glEnd();
    }
    m_view.DrawGrid();
    // From here on coordinates are world units; the glow above had to be drawn before this.
    m_view.SetupProjection();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();

    if (m_pModel != nullptr)
    {
        const ZelGrid::SRect& view = m_view.GetView();
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, 0.05f);
        // Darkens the part of the view below the ground line, which is y = 0 in portrait and x = 0
        // in landscape. Nothing is drawn when that part is out of sight.
        if (!s_bLandscape && view.m_fBottom < 0.0f)
            DrawWorldQuad(view.m_fLeft, view.m_fBottom, view.m_fRight, 0.0f);
        else if (s_bLandscape && view.m_fLeft < 0.0f)
            DrawWorldQuad(view.m_fLeft, view.m_fBottom, 0.0f, view.m_fTop);

        m_text.SetSize(kfNameSize);
        glEnable(GL_TEXTURE_2D);
        BindImage(ImageGround);
        glColor4f(1.0f, 1.0f, 1.0f, 0.35f);
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(-5.0f, -2.0f);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(5.0f, -2.0f);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(5.0f, 0.5f);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(-5.0f, 0.5f);
        glEnd();

        // The glow lies under the links and the links under the icons. Names get a loop of their
        // own after all icons, so that no neighbouring icon covers a name.
        DrawChainGlow();
        DrawLinks();
        for (CGenerator* pGenerator : m_pModel->GetGenerators())
            DrawGenerator(pGenerator);
        // DrawLinks leaves another alignment behind, so size and alignment are both set again for
        // the names.
        m_text.SetSize(kfNameSize);
        m_text.SetAlignment(10);
        for (CGenerator* pGenerator : m_pModel->GetGenerators())
            DrawName(pGenerator);
        DrawForceDots();
        DrawOverlay();
    }
    else if (ZelTextureText::IsInitialized())
    {
        // Half the window's brightness contrasts with a light palette; if the result is too dark,
        // the lighter colour is used. A grey of 0.94 becomes 0.47 with a length of 0.81 and is
        // kept; a grey of 0.2 becomes 0.1 with a length of 0.17 and is replaced.
        QColor text = window.darker(200);
        if (std::hypot(text.redF(), text.greenF(), text.blueF()) < 0.5)
            text = window.lighter(200);
        m_text.SetAlignment(10);
        m_text.SetSize(20.0f);
        glColor4f(float(text.redF()), float(text.greenF()), float(text.blueF()), 1.0f);
        // World y points up, so the text at 25 is the first line and this one the second.
        DrawText(QStringLiteral("to view its generators."), 0.0f, 0.0f, 0.0f);
        DrawText(QStringLiteral("Please load or create a tree"), 0.0f, 25.0f, 0.0f);
    }

    // The rubber band runs from the stored anchor to the pointer, both in world units: grey for
    // zooming, yellow for selecting.
    const int nBox = m_view.GetZoomMode();
    if (nBox == ZelGrid::ZoomBox || nBox == ZelGrid::SelectBox)
    {
        float fX = 0.0f;
        float fY = 0.0f;
        m_view.GetMouse(fX, fY);
        glDisable(GL_TEXTURE_2D);
        glLineWidth(2.0f * m_fDisplayScale);
        if (nBox == ZelGrid::ZoomBox)
            glColor4f(0.8f, 0.8f, 0.8f, 0.8f);
        else
            glColor4f(1.0f, 1.0f, 0.0f, 0.8f);
        glBegin(GL_LINE_LOOP);
        glVertex2f(m_afBoxAnchor[0], m_afBoxAnchor[1]);
        glVertex2f(fX, m_afBoxAnchor[1]);
        glVertex2f(fX, fY);
        glVertex2f(m_afBoxAnchor[0], fY);
        glEnd();
        glLineWidth(m_fDisplayScale);
    }
    glPopAttrib();
}

// Uses the current colour and sets no texture coordinates, so callers switch texturing off first.
void CGenerationEditor::DrawWorldQuad(float fX0, float fY0, float fX1, float fY1)
{
    glBegin(GL_QUADS);
    glVertex2f(fX0, fY0);
    glVertex2f(fX1, fY0);
    glVertex2f(fX1, fY1);
    glVertex2f(fX0, fY1);
    glEnd();
}

// Draws at a world position in the current colour, with the size and alignment already set on
// m_text. A width of 0 means no limit. Without a font it draws nothing.
void CGenerationEditor::DrawText(const QString& strText, float fWorldX, float fWorldY, float fMaxWidth)
{
    if (!ZelTextureText::IsInitialized())
        return;
    ZelTextureText::BeginDraw(true);
    glPushMatrix();
    glTranslatef(fWorldX, fWorldY, 0.0f);
    m_text.Draw(strText.toUtf8().constData(), fMaxWidth);
    glPopMatrix();
}

// Draws the bound image centred on a layout point, fSize wide and fSize * fAspect high: size 2
// with aspect 0.5 gives 2 by 1. Only the centre is converted, so pictures stay upright in
// landscape. The image must be bound beforehand, as the wrap modes apply to the bound texture.
// Texturing is left switched on, so plain lines drawn afterwards must disable it.
void CGenerationEditor::DrawQuad(const std::array<float, 2>& afPoint, float fSize, float fAspect, float fAngle)
{
    glEnable(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    const float h = fSize / 2.0f;
    const float v = h * fAspect;
    const std::array<float, 2> afCentre = LayoutToWorld(afPoint[0], afPoint[1]);
    glPushMatrix();
    glTranslatef(afCentre[0], afCentre[1], 0.0f);
    if (fAngle != 0.0f)
        glRotatef(fAngle, 0.0f, 0.0f, 1.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-h, -v);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-h, v);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(h, v);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(h, -v);
    glEnd();
    glPopMatrix();
    // World rectangle of the quad just drawn. DrawForceDots reads it straight afterwards for its
    // square, unrotated dots; at size 0.65 it reaches 0.325 to each side of the centre.
    m_afLastQuad = {afCentre[0] - v, afCentre[1] - v, afCentre[0] + v, afCentre[1] + v};
}

// Builds one icon from stacked layers: shadow, plate, picture, rim, then the marks for its states
// and the small texts. The fade factor w goes into the alpha of each layer, so the icon fades as a
// whole. Generators being dragged are left to DrawDragPreview.
void CGenerationEditor::DrawGenerator(CGenerator* pGenerator)
{
    if (pGenerator->GetFadePolicy() == 2 || IsDragged(pGenerator))
        return;
    const std::array<float, 2> p = IconPosition(pGenerator);
    const float w = pGenerator->GetFadeFactor(m_fAnimationT);
    // While the colour dialog is open, selected icons keep their own colours, so that the colour
    // being edited can be seen.
    const bool bSelected = pGenerator->IsSelected() && (m_pColorDialog == nullptr || !m_pColorDialog->isVisible());

    BindImage(ImageShadow);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f * w);
    DrawQuad({p[0], p[1] - 0.15f}, 2.2f, 1.0f, 0.0f);

    if (pGenerator->HasSelectedActiveForce())
    {
        BindImage(ImageHighlight);
        glColor4f(1.0f, 1.0f, 0.0f, w);
        DrawQuad(p, 2.3f, 1.0f, 0.0f);
    }

    BindImage(ImageBlank);
    if (bSelected)
        glColor4f(0.0f, 0.0f, 0.0f, w);
    else
        Color(WithAlpha(pGenerator->GetBackgroundIconColor(), w));
    DrawQuad(p, 2.0f, 1.0f, 0.0f);

    // An active generator shows its node type's picture, an inactive one the sleeping one; an icon
    // that carries a wind level number is dimmed under it.
    const int nBadge = BadgeNumber(pGenerator);
    const bool bNumbered = nBadge >= 1 && nBadge <= 4;
    // Multiplies the picture's and the rim's colours: 0.2 leaves a faint icon behind a wind level
    // number, 1 changes nothing.
    const float e = bNumbered ? 0.2f : 1.0f;
    // An inactive generator skips LoadIcon and gets the sleeping image bound instead. If LoadIcon
    // fails for an active one, the plate stays without a picture.
    if (!pGenerator->IsActive() || pGenerator->LoadIcon())
    {
        if (!pGenerator->IsActive())
            BindImage(ImageSleeping);
        if (bSelected)
            glColor4f(e, e, 0.0f, w);
        else
        {
            const std::array<float, 4> afFore = pGenerator->GetForegroundIconColor();
            glColor4f(afFore[0] * e, afFore[1] * e, afFore[2] * e, w);
        }
        DrawQuad(p, 2.0f, 1.0f, 0.0f);
    }

    BindImage(ImageBorder);
    // Also used further down for the hidden mark, which therefore matches the rim.
    const std::array<float, 4> afRim =
        bSelected ? std::array<float, 4>{e, e, 0.0f, w} : std::array<float, 4>{kafRim[0], kafRim[1], kafRim[2], w};
    Color(afRim);
    DrawQuad(p, 2.0f, 1.0f, 0.0f);

    if (bNumbered)
    {
        BindImage(ImageBlank);
        glColor4f(0.0f, 0.0f, 0.0f, w);
        DrawQuad(p, 2.0f, 1.0f, 0.0f);
        if (ZelTextureText::IsInitialized())
        {
            // Size and alignment are saved because the number needs its own and the caller's have
            // to be back afterwards.
            const float fTextSize = m_text.GetSize();
            const int nAlignment = m_text.GetAlignment();
            m_text.SetSize(1.5f);
            m_text.SetAlignment(4);
            if (pGenerator->IsSelected())
                glColor4f(1.0f, 1.0f, 0.0f, w);
            else
                glColor4f(1.0f, 1.0f, 1.0f, w);
            const std::array<float, 2> t = LayoutToWorld(p[0], p[1]);
            const QString strNumber = QString::number(nBadge);
            // Drawing the number twice makes its soft edges stronger: an edge pixel of alpha 0.5
            // ends up at 0.75.
            DrawText(strNumber, t[0], t[1], 0.0f);
            DrawText(strNumber, t[0], t[1], 0.0f);
            m_text.SetSize(fTextSize);
            m_text.SetAlignment(nAlignment);
        }
        glEnable(GL_TEXTURE_2D);
    }
    if (pGenerator == m_pHoverGenerator)
    {
        BindImage(ImageRing);
        glColor4f(1.0f, 1.0f, 1.0f, w);
        DrawQuad(p, 2.0f, 1.0f, 0.0f);
    }
    if (pGenerator->IsHiddenOrIsolated())
    {
        BindImage(ImageHidden);
        Color(afRim);
        DrawQuad(p, 2.0f, 1.0f, 0.0f);
    }
    if (pGenerator->IsCollapsed())
    {
        // Both offsets end up 1 below the icon on screen, since x + 1 in landscape layout becomes
        // y - 1 in the world.
        const std::array<float, 2> m = s_bLandscape ? std::array<float, 2>{p[0] + 1.0f, p[1]}
                                                     : std::array<float, 2>{p[0], p[1] - 1.0f};
        std::vector<CGenerator*> apDescendants;
        m_pModel->GetDescendantGenerators(pGenerator, apDescendants);
        // A collapsed generator does not show what is beneath it, so a selected descendant is made
        // known through the group picture.
        const bool bAnySelected = std::any_of(apDescendants.begin(), apDescendants.end(),
                                              [](const CGenerator* pD) { return pD->IsSelected(); });
        glColor4f(1.0f, 1.0f, 1.0f, w);
        BindImage(bAnySelected ? ImageGroupTopSelected : ImageGroupTop);
        DrawQuad(m, 2.0f, 0.5f, 0.0f);
        BindImage(bAnySelected ? ImageGroupBottomSelected : ImageGroupBottom);
        DrawQuad(m, 2.0f, 0.5f, 0.0f);
    }
    int nObjects = 0;
    const SGenerationMessageQueue* pQueue = pGenerator->GetMessageQueue();
    // -2 means that there is no message, and a generator without a queue gives the same value.
    const std::int32_t nMessage = pQueue != nullptr ? pQueue->m_merged.GetFirst(nObjects) : -2;
    if (nMessage != -2)
    {
        const SGenerationMessageInfo* pInfo = GetGenerationMessage(nMessage);
        // Level 1 or lower gives the error badge, 2 the warning and anything above the note. A
        // number with no known message counts as 3, a note.
        const int nLevel = pInfo != nullptr ? pInfo->m_nLevel : 3;
        BindImage(nLevel <= 1 ? ImageErrorBadge : (nLevel == 2 ? ImageWarningBadge : ImageNoteBadge));
        // Both angles put the badge at the same place on screen, the upper left. Portrait gives an
        // offset of (-1.03, 0.38); landscape gives (-0.38, -1.03) in layout, which the turn into
        // world makes (-1.03, 0.38) too.
        const float fAngle = (s_bLandscape ? 250.0f : 160.0f) * kfPi / 180.0f;
        if (pGenerator == m_pMessageBadgeGenerator)
            glColor4f(1.0f, 1.0f, 0.5f, w);
        else
            glColor4f(1.0f, 1.0f, 1.0f, w);
        DrawQuad({p[0] + 1.1f * std::cos(fAngle), p[1] + 1.1f * std::sin(fAngle)}, 1.0f, 1.0f, 0.0f);
    }
    if (pGenerator->IsHandDrawn())
    {
        glColor4f(1.0f, 1.0f, 1.0f, w);
        // Lower right of the icon in both orientations: the landscape offset (0.5, 0.5) becomes
        // (0.5, -0.5) in the world.
        const std::array<float, 2> q = {p[0] + 0.5f, s_bLandscape ? p[1] + 0.5f : p[1] - 0.5f};
        BindImage(ImageHandDrawn);
        DrawQuad(q, 2.0f, 1.0f, 0.0f);
        if (pGenerator->IsHandDrawnTarget())
        {
            BindImage(ImageTarget);
            DrawQuad(q, 2.0f, 1.0f, 0.0f);
        }
    }
    if (!pGenerator->IsHandDrawnSource())
    {
        glColor4f(1.0f, 1.0f, 1.0f, w);
        BindImage(ImageNotSource);
        // Lower left on screen in both cases, opposite the hand-drawn mark: (0.5, -0.75) in
        // landscape layout is (-0.75, -0.5) in the world.
        DrawQuad(s_bLandscape ? std::array<float, 2>{p[0] + 0.5f, p[1] - 0.75f}
                              : std::array<float, 2>{p[0] - 0.75f, p[1] - 0.5f},
                 1.0f, 1.0f, 0.0f);
    }
    if (!ZelTextureText::IsInitialized())
        return;
    const float fTextSize = m_text.GetSize();
    const int nAlignment = m_text.GetAlignment();
    // Passes count from 0, so the text adds 1 and a generator in its first pass shows none: a
    // value of 1 reads "pass 2".
    if (pGenerator->GetLastPass() > 0)
    {
        glColor4f(1.0f, 1.0f, 1.0f, w);
        m_text.SetSize(0.4f);
        m_text.SetAlignment(2);
        // World positions, as DrawText needs them; in landscape the icon's centre is (p[1],
        // -p[0]).
        const std::array<float, 2> t = s_bLandscape ? std::array<float, 2>{p[1] - 0.4f, -p[0] - 1.2f}
                                                    : std::array<float, 2>{p[0] - 0.8f, p[1] - 0.8f};
        DrawText(QString::asprintf("pass %d", pGenerator->GetLastPass() + 1), t[0], t[1], 0.0f);
    }
    // Generators at level 0 show no statistics even when a mode is on.
    if (m_nStatisticsMode != 0 && pGenerator->GetLevel() > 0)
    {
        glColor4f(1.0f, 1.0f, 1.0f, w);
        m_text.SetSize(0.4f);
        m_text.SetAlignment(2);
        const std::array<float, 2> t = s_bLandscape ? std::array<float, 2>{p[1] - 0.4f, -p[0] - 0.8f}
                                                    : std::array<float, 2>{p[0] - 0.8f, p[1] - 0.4f};
        QString strText;
        if (m_nStatisticsMode == 1)
            strText = QString::asprintf("%.1f ms", double(pGenerator->GetLastComputeTime()));
        else if (m_nStatisticsMode == 2)
            strText = QString::asprintf("%.1f ms", double(pGenerator->GetTimePerNode()));
        else
            strText = QStringLiteral("%1 polys").arg(Grouped(std::int64_t(pGenerator->CountPolygons())));
        DrawText(strText, t[0], t[1], 0.0f);
    }
    // The other text calls count on finding size and alignment as they were before this icon.
    m_text.SetSize(fTextSize);
    m_text.SetAlignment(nAlignment);
}

// Draws a link as a line strip in the current colour and line width. Texturing must be off.
void CGenerationEditor::DrawLinkCurve(const std::array<float, 2>& afFrom, const std::array<float, 2>& afTo)
{
    // The lower limit keeps the division below from failing when the view has no usable scale yet.
    const float fUnits = std::max(m_view.GetUnitsPerPixel(), 1e-6f);
    // About one point per ten pixels of distance, so that the curve stays smooth when zoomed in:
    // 400 pixels give 42 points. Short links still get 20.
    const int n = std::max(20, 2 + int(0.1f * Distance(afFrom, afTo) / fUnits));
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < n; ++i)
    {
        const std::array<float, 2> q = LinkCurvePoint(afFrom, afTo, float(i) / float(n - 1));
        const std::array<float, 2> afWorld = LayoutToWorld(q[0], q[1]);
        glVertex2f(afWorld[0], afWorld[1]);
    }
    glEnd();
}

// The number counts as 0 while the model's fan is not shown, which switches off numbers, dimming
// and chain glow together.
int CGenerationEditor::BadgeNumber(const CGenerator* pGenerator) const
{
    if (m_pModel == nullptr || !m_pModel->IsObjectShown(m_pModel->GetFan()))
        return 0;
    return pGenerator->GetBadgeNumber();
}

// Applies to generators whose template node is a "Branch" with a number from 1 to 4, the range in
// which DrawGenerator shows it. Without a template node the answer is false.
bool CGenerationEditor::IsChained(const CGenerator* pGenerator) const
{
    const CNode* pTemplate = pGenerator->GetTemplateNode();
    if (pTemplate == nullptr || pTemplate->GetTypeKey() != QLatin1String("Branch"))
        return false;
    const int nBadge = BadgeNumber(pGenerator);
    return nBadge >= 1 && nBadge <= 4;
}

void CGenerationEditor::DrawChainGlow()
{
    BindImage(ImageShadow);
    Color(kafChain);
    for (CGenerator* pGenerator : m_pModel->GetGenerators())
    {
        if (IsDragged(pGenerator) || pGenerator->GetFadePolicy() == 2 || !IsChained(pGenerator))
            continue;
        const std::array<float, 2> p = IconPosition(pGenerator);
        // Three layers on the same spot make the soft glow denser: an alpha of 0.5 adds up to
        // 0.875.
        for (int i = 0; i < 3; ++i)
            DrawQuad(p, 3.0f, 1.0f, 0.0f);
    }
}

// Draws each link between two icons that are both in place. Links that touch a dragged generator
// are left out; DrawDragLinks draws those whose target is being dragged.
void CGenerationEditor::DrawLinks()
{
    glLineWidth(1.5f * m_fDisplayScale);
    m_text.SetSize(0.45f);
    for (CLink* pLink : m_pModel->GetLinks())
    {
        CGenerator* pSource = pLink->GetSource();
        CGenerator* pTarget = pLink->GetTarget();
        if (pSource == nullptr || pTarget == nullptr || IsDragged(pSource) || IsDragged(pTarget) ||
            pTarget->GetFadePolicy() == 2)
            continue;
        const std::array<float, 2> a = IconPosition(pSource);
        const std::array<float, 2> b = IconPosition(pTarget);
        if (IsChained(pSource) && IsChained(pTarget))
        {
            const float fUnits = std::max(m_view.GetUnitsPerPixel(), 1e-6f);
            // About one blob per three pixels, so the blobs of 1.25 units merge into a band: 400
            // pixels give 122. They come before the line, which stays visible on top.
            const int n = std::max(20, 2 + int(0.3f * Distance(a, b) / fUnits));
            BindImage(ImageShadow);
            Color(kafChain);
            for (int i = 0; i < n; ++i)
                DrawQuad(LinkCurvePoint(a, b, float(i) / float(n - 1)), 1.25f, 1.0f, 0.0f);
        }
        // The chain quads and the link image of the round before leave texturing on, which would
        // tint the lines.
        glDisable(GL_TEXTURE_2D);
        glColor4f(0.0f, 0.0f, 0.0f, 0.1f);
        // A faint black copy, moved by 0.05, serves as the line's shadow and has to be drawn
        // first.
        DrawLinkCurve({a[0] + 0.05f, a[1]}, {b[0] + 0.05f, b[1]});
        Color(pLink->IsSelected() ? kafSelected : kafLink);
        DrawLinkCurve(a, b);
        // The curve passes through this midpoint at f = 0.5, so the link image sits on the line.
        const std::array<float, 2> m = {a[0] + (b[0] - a[0]) / 2.0f, a[1] + (b[1] - a[1]) / 2.0f};
        BindImage(ImageLink);
        DrawQuad(m, 0.4f, 1.0f, 0.0f);
        glDisable(GL_TEXTURE_2D);
        if (ZelTextureText::IsInitialized())
        {
            m_text.SetAlignment(3);
            Color(pLink->IsSelected() ? kafSelected : kafLinkLabel);
            // World position beside the midpoint in portrait and beneath it in landscape.
            const std::array<float, 2> t = s_bLandscape ? std::array<float, 2>{m[1], -m[0] - 0.3f}
                                                        : std::array<float, 2>{m[0] + 0.24f, m[1]};
            DrawText(LinkLabel(pTarget), t[0], t[1], 0.0f);
        }
    }
    m_text.SetSize(kfNameSize);
}

QString CGenerationEditor::LinkLabel(CGenerator* pTarget)
{
    // A batch holds all its leaves in one node: only the batch knows how many there are.
    const CNode* pTemplate = pTarget->GetTemplateNode();
    if (pTemplate != nullptr && pTemplate->IsBatchedLeaf())
        return pTarget->GetNodeCountText();
    return Grouped(CountNodes(pTarget));
}

// Shows a name when all names are on or when the generator is selected or hovered. It expects the
// text size and alignment to be set by the caller, since the width test below depends on the size.
void CGenerationEditor::DrawName(CGenerator* pGenerator)
{
    if (IsDragged(pGenerator) || !ZelTextureText::IsInitialized() ||
        (!s_bShowAllNames && !pGenerator->IsSelected() && pGenerator != m_pHoverGenerator))
        return;
    const std::array<float, 2> p = IconPosition(pGenerator);
    const float w = pGenerator->GetFadeFactor(m_fAnimationT);
    const QByteArray abyName = pGenerator->GetName().toUtf8();
    const bool bHover = pGenerator == m_pHoverGenerator;
    // A hovered name that is too long for the limit is raised by 0.675 when it is shown in full;
    // shorter names stay where they are.
    const float r = bHover && m_text.IsWiderThan(kfNameWidth, abyName.constData()) ? 0.675f : 0.0f;
    // Both forms lie 0.9 above the icon's centre on screen, which in landscape is (p[1], -p[0]).
    const std::array<float, 2> t = s_bLandscape ? std::array<float, 2>{p[1], 1.0f - p[0] - 0.1f + r}
                                                : std::array<float, 2>{p[0], p[1] + 1.0f - 0.1f + r};
    Color(WithAlpha(pGenerator->IsSelected() ? kafSelected : kafName, w));
    // 0 lifts the limit, so hovering shows the whole name.
    const float fMaxWidth = bHover ? 0.0f : kfNameWidth;
    DrawText(pGenerator->GetName(), t[0], t[1], fMaxWidth);
    // A second pass over the same place makes the names of selected generators look bolder.
    if (pGenerator->IsSelected())
        DrawText(pGenerator->GetName(), t[0], t[1], fMaxWidth);
}

// Draws a name centred on any layout point and not on the icon's own position, for the drag
// preview. Size and alignment are the caller's.
void CGenerationEditor::DrawNameAt(CGenerator* pGenerator, const std::array<float, 2>& afPoint, float fAlpha)
{
    const std::array<float, 2> afWorld = LayoutToWorld(afPoint[0], afPoint[1]);
    glColor4f(kafName[0], kafName[1], kafName[2], fAlpha);
    const bool bWhole = pGenerator->IsSelected() || pGenerator == m_pHoverGenerator;
    DrawText(pGenerator->GetName(), afWorld[0], afWorld[1], bWhole ? 0.0f : kfNameWidth);
}

void CGenerationEditor::DrawForceDots()
{
    if (IsDragging())
        return;
    // The dots of one generator go round its icon, one step per force, in both passes.
    std::map<const CGenerator*, float> mapAngles;
    // Draws one dot and moves the generator's counter on. A generator not yet in the map starts at
    // 0, so its first dot lies at 200 degrees and the next at 229.
    const auto dotFor = [&](CForceObject* pForce, CGenerator* pSource, const std::array<float, 4>& afColor) {
        float& fCounter = mapAngles[pSource];
        const float fAngle = (fCounter + 200.0f) * kfPi / 180.0f;
        fCounter += kfForceDotStep;
        const std::array<float, 2> p = IconPosition(pSource);
        const float fDX = 0.75f * std::cos(fAngle);
        const std::array<float, 2> q = {p[0] + (s_bLandscape ? -fDX : fDX), p[1] + 0.75f * std::sin(fAngle)};
        Color(afColor);
        DrawQuad(q, 0.65f, 1.0f, 0.0f);
        // Must follow DrawQuad directly, which has just stored the dot's rectangle. The entry ties
        // that rectangle to its force for hit tests.
        m_vecIconHits.push_back({m_afLastQuad, pForce});
    };
    BindImage(ImageDot);
    for (CForceObject* pForce : m_pModel->GetForces())
    {
        ZelProperty* pColor = pForce->FindProperty(u"Force:Color");
        // Red is in the lowest byte and alpha in the highest: 0xff0000ff is opaque red. A force
        // without the property gets opaque white.
        const std::uint32_t uColor = pColor != nullptr ? std::uint32_t(pColor->GetRawValue()) : 0xffffffffu;
        const std::array<float, 4> afColor = {float(uColor & 0xff) / 255.0f, float((uColor >> 8) & 0xff) / 255.0f,
                                              float((uColor >> 16) & 0xff) / 255.0f,
                                              float((uColor >> 24) & 0xff) / 255.0f};
        std::vector<CGenerator*> apSources;
        pForce->GetSourceGenerators(apSources);
        for (CGenerator* pSource : apSources)
        {
            if (pSource != nullptr)
                dotFor(pForce, pSource, afColor);
        }
    }
    for (CForceObject* pForce : m_pModel->GetForces())
    {
        std::vector<CGenerator*> apSources;
        pForce->GetSourceGenerators(apSources);
        for (CGenerator* pSource : apSources)
        {
            if (pSource == nullptr)
                continue;
            if (pForce->IsSelected())
                dotFor(pForce, pSource, kafSelected);
            else
                mapAngles[pSource] += kfForceDotStep;
        }
    }
}

void CGenerationEditor::DrawOverlay()
{
    const bool bText = ZelTextureText::IsInitialized();
    // A lone generator gets a hint with a line and an arrow pointing to it, so a new tree is not
    // just an icon without explanation.
    if (m_pModel->GetGenerators().size() == 1)
    {
        m_text.SetSize(0.5625f);
        glColor4f(0.9f, 0.9f, 0.9f, 1.0f);
        const std::array<float, 2> t = s_bLandscape ? std::array<float, 2>{3.0f, 0.0f} : std::array<float, 2>{0.0f, 4.0f};
        m_text.SetAlignment(s_bLandscape ? 9 : 10);
        if (bText)
        {
            DrawText(QStringLiteral("Add to this generator"), t[0], t[1], 0.0f);
            // One text size lower, which makes it the second line.
            DrawText(QStringLiteral("to begin modeling"), t[0], t[1] - 0.5625f, 0.0f);
        }
        m_text.SetSize(kfNameSize);
        glDisable(GL_TEXTURE_2D);
        glColor4f(208.0f / 255.0f, 212.0f / 255.0f, 217.0f / 255.0f, 1.0f);
        glBegin(GL_LINES);
        if (s_bLandscape)
        {
            glVertex2f(3.0f, 0.0f);
            glVertex2f(1.5f, 0.0f);
        }
        else
        {
            glVertex2f(0.0f, 3.4375f);
            glVertex2f(0.0f, 2.5f);
        }
        glEnd();
        BindImage(ImageArrow);
        // The arrow takes layout units and the line world units; (0, 1.5) in landscape layout is
        // (1.5, 0) in the world, the line's end.
        if (s_bLandscape)
            DrawQuad({0.0f, 1.5f}, 0.5f, 1.0f, -90.0f);
        else
            DrawQuad({0.0f, 2.5f}, 0.5f, 1.0f, 0.0f);
    }
    // Marks the generator under the pointer while dragging, if it would take the drop.
    if (m_pHoverGenerator != nullptr && m_bHoverAcceptsDrop && IsDragging())
    {
        BindImage(ImageCrosshair);
        glColor4f(0.75f, 1.0f, 1.0f, 1.0f);
        DrawQuad(IconPosition(m_pHoverGenerator), 2.0f, 1.0f, 0.0f);
    }
    // The links wait until the pointer has clearly moved, so that a plain press does not make them
    // flash up.
    if (HasPointerMovedSincePress() && IsDragging())
        DrawDragLinks();

    if (bText)
    {
        m_text.SetSize(kfStatisticsSize);
        m_text.SetAlignment(2);
        glColor4f(1.0f, 1.0f, 1.0f, 0.8f);
        std::array<float, 2> t = StatisticsOrigin();
        const std::array<QString, 4> astrLines = StatisticsLines();
        // The position steps down before each line, so in portrait the first lies at -0.2109 -
        // 0.4219 = -0.6328.
        for (const QString& strLine : astrLines)
        {
            t[1] -= kfStatisticsSize;
            DrawText(strLine, t[0], t[1], 0.0f);
        }
        // Adds up the compute times of the selected generators in mode 1. A sum of 0, as with
        // nothing selected, shows no line.
        if (m_nStatisticsMode == 1)
        {
            float fTotal = 0.0f;
            for (const CGenerator* pGenerator : m_pModel->GetGenerators())
            {
                if (pGenerator->IsSelected())
                    fTotal += pGenerator->GetLastComputeTime();
            }
            if (fTotal > 0.0f)
            {
                m_text.SetAlignment(s_bLandscape ? 2 : 0);
                DrawText(QString::asprintf("Selected: %.1f ms", double(fTotal)), s_bLandscape ? 0.0f : 1.0f,
                         s_bLandscape ? 1.0f : 0.0f, 0.0f);
            }
        }
        m_text.SetSize(kfNameSize);
    }
    // Comes last so that the dragged icons lie on top, and outside the font check because its
    // shapes need no font.
    DrawDragPreview();
}

// GrowRectByStatistics measures these same lines and allows room for four; a further line means
// changing its factor too.
std::array<QString, 4> CGenerationEditor::StatisticsLines() const
{
    std::int64_t nNodes = 0;
    for (const CGenerator* pGenerator : m_pModel->GetGenerators())
        nNodes += CountNodes(pGenerator);
    return {QStringLiteral("Nodes: %1").arg(Grouped(nNodes)),
            QStringLiteral("Forces: %1").arg(Grouped(std::int64_t(m_pModel->GetForces().size()))),
            QStringLiteral("Collision objects: %1").arg(Grouped(std::int64_t(m_pModel->GetCollisionObjects().size()))),
            QStringLiteral("Projectors: %1").arg(Grouped(std::int64_t(m_pModel->GetProjectors().size())))};
}

// World position of the block's upper right corner. The figures are half a text size, 0.2109375,
// and the same plus 1; landscape swaps the two.
std::array<float, 2> CGenerationEditor::StatisticsOrigin()
{
    return s_bLandscape ? std::array<float, 2>{-0.2109375f, -1.2109375f} : std::array<float, 2>{-1.2109375f, -0.2109375f};
}

// Extends the rectangle to take in the statistics and never makes it smaller. Without a model or
// font there is nothing to measure and it stays as it is.
void CGenerationEditor::GrowRectByStatistics(ZelGrid::SRect& rect)
{
    if (m_pModel == nullptr || !ZelTextureText::IsInitialized())
        return;
    // The statistics hang right-aligned off the tree's left side; a narrow dock would cut them off.
    const float fOldSize = m_text.GetSize();
    // Widths depend on the current size, so the statistics' size is set for measuring and the old
    // one put back.
    m_text.SetSize(kfStatisticsSize);
    float fWidest = 0.0f;
    for (const QString& strLine : StatisticsLines())
        fWidest = std::max(fWidest, m_text.GetWidth(strLine.toUtf8().constData()));
    m_text.SetSize(fOldSize);
    const std::array<float, 2> t = StatisticsOrigin();
    rect.m_fLeft = std::min(rect.m_fLeft, t[0] - fWidest - kfStatisticsSize);
    // Four lines and one more text size as a margin: in portrait the lower edge reaches at least
    // -0.2109 - 5 * 0.4219 = -2.3203.
    rect.m_fBottom = std::min(rect.m_fBottom, t[1] - 5.0f * kfStatisticsSize);
}

// Shows the drop mark in the slot under the pointer and pale copies of the dragged generators
// around it.
void CGenerationEditor::DrawDragPreview()
{
    if (!IsDragging())
        return;
    const std::array<float, 2> m = PointerLayout();
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    BindImage(ImageDrop);
    for (const SDropSlot& slot : m_vecDropSlots)
    {
        // The limits themselves do not count as inside, so a pointer exactly on the border of two
        // slots marks neither.
        if (!(slot.m_fX0 < m[0] && m[0] < slot.m_fX1 && slot.m_fY0 < m[1] && m[1] < slot.m_fY1))
            continue;
        const float fY = (slot.m_fY0 + slot.m_fY1) / 2.0f;
        // Kind 0 puts the mark 1.5 in from the left, kind 2 the same from the right, others in the
        // middle. In a slot from 0 to 6 that gives 1.5, 4.5 and 3.
        const float fX = slot.m_eKind == 0 ? slot.m_fX0 + 1.5f
                                           : (slot.m_eKind == 2 ? slot.m_fX1 - 1.5f : (slot.m_fX0 + slot.m_fX1) / 2.0f);
        DrawQuad({fX, fY}, 2.0f, 1.0f, 0.0f);
    }
    for (const auto& [pGenerator, afOffset] : m_mapDraggedGenerators)
    {
        // Each generator keeps its stored offset from the pointer, so the group moves without
        // changing its arrangement.
        const std::array<float, 2> q = {m[0] + afOffset[0], m[1] + afOffset[1]};
        BindImage(ImageShadow);
        glColor4f(0.0f, 0.0f, 0.0f, 0.1f);
        DrawQuad({q[0], q[1] - 0.15f}, 2.2f, 1.0f, 0.0f);
        BindImage(ImageBlank);
        if (pGenerator->IsSelected())
            glColor4f(1.0f, 1.0f, 0.0f, 0.2f);
        else
            glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
        DrawQuad(q, 2.0f, 1.0f, 0.0f);
    }
    m_text.SetAlignment(10);
    m_text.SetSize(kfNameSize);
    // A second loop, so that the names lie over all the pale icons.
    for (const auto& [pGenerator, afOffset] : m_mapDraggedGenerators)
        DrawNameAt(pGenerator, {m[0] + afOffset[0], m[1] + afOffset[1]}, 0.4f);
}

// Draws pale links to the dragged generators. A link counts when its target is dragged; its source
// may be dragged too or stay in place.
void CGenerationEditor::DrawDragLinks()
{
    glDisable(GL_TEXTURE_2D);
    glLineWidth(1.5f * m_fDisplayScale);
    const std::array<float, 2> m = PointerLayout();
    const float fUnits = std::max(m_view.GetUnitsPerPixel(), 1e-6f);
    // Gives a link's end: the pointer plus the stored offset for a dragged generator, the icon's
    // own place for any other.
    const auto endOf = [&](CGenerator* pGenerator) {
        const auto it = m_mapDraggedGenerators.find(pGenerator);
        if (it == m_mapDraggedGenerators.end())
            return IconPosition(pGenerator);
        return std::array<float, 2>{m[0] + it->second[0], m[1] + it->second[1]};
    };
    glColor4f(1.0f, 1.0f, 1.0f, 0.2f);
    for (CLink* pLink : m_pModel->GetLinks())
    {
        if (pLink->GetSource() == nullptr || pLink->GetTarget() == nullptr || !IsDragged(pLink->GetTarget()))
            continue;
        const std::array<float, 2> a = endOf(pLink->GetSource());
        const std::array<float, 2> b = endOf(pLink->GetTarget());
        // About two points per pixel, far more than DrawLinkCurve uses, so the line stops close to
        // the 0.85 limit tested below. The 2 in front keeps n - 1 above zero.
        const int n = 2 + int(2.1f * Distance(a, b) / fUnits);
        glBegin(GL_LINE_STRIP);
        for (int i = 0; i < n; ++i)
        {
            const std::array<float, 2> q = LinkCurvePoint(a, b, float(i) / float(std::max(1, n - 1)));
            // Leaves out the points near either end, so the line does not run into the see-through
            // icons. If the two are very close together, nothing is drawn.
            if (Distance(q, a) <= 0.85f || Distance(q, b) <= 0.85f)
                continue;
            const std::array<float, 2> afWorld = LayoutToWorld(q[0], q[1]);
            glVertex2f(afWorld[0], afWorld[1]);
        }
        glEnd();
    }
    m_text.SetSize(kfNameSize);
}
