/*
 * Paints flat shapes and text over a picture, in pixels counted from the bottom left corner. Begin
 * saves the caller's matrices and part of its state and sets up the pixel projection; the drawing
 * methods run after it, and End undoes it, so the two must pair up. Texturing is switched from
 * draw to draw: off for plain shapes, and ZelTextureText::BeginDraw ahead of text. The text
 * methods share m_text, whose size and alignment stay as the last user left them.
 */
#include "render/COverlayPainter.h"

#include "framework/SBox.h"
#include "framework/ZelTexture.h"

#include <GL/glew.h>

#include <algorithm>
#include <cmath>

namespace
{
// Emits corners only, so the caller must have glBegin(GL_QUADS) open.
void Quad(float fX0, float fY0, float fX1, float fY1)
{
    glVertex2f(fX0, fY0);
    glVertex2f(fX1, fY0);
    glVertex2f(fX1, fY1);
    glVertex2f(fX0, fY1);
}

// A box with rounded corners as one fan around its centre.
void FillRounded(float fX0, float fY0, float fX1, float fY1, float fRadius)
{
    static constexpr float kfQuarter = 1.5707964f;
    // The arcs' centres lie one radius inside the box, counter-clockwise from the top right, in
    // step with the angles below: corner 0 sweeps 0 to 90 degrees, corner 1 sweeps 90 to 180.
    const float afCornerX[4] = {fX1 - fRadius, fX0 + fRadius, fX0 + fRadius, fX1 - fRadius};
    const float afCornerY[4] = {fY1 - fRadius, fY1 - fRadius, fY0 + fRadius, fY0 + fRadius};
    glBegin(GL_TRIANGLE_FAN);
    glVertex2f(0.5f * (fX0 + fX1), 0.5f * (fY0 + fY1));
    for (int nCorner = 0; nCorner < 4; ++nCorner)
    {
        for (int j = 0; j < 8; ++j)
        {
            // Dividing by 7 lets the eight points reach both ends of the quarter: for corner 0, j
            // = 0 is 0 degrees and j = 7 is 90. The straight sides come from joining one arc's end
            // to the next arc's start.
            const float fAngle = kfQuarter * (float(nCorner) + float(j) / 7.0f);
            glVertex2f(afCornerX[nCorner] + fRadius * std::cos(fAngle), afCornerY[nCorner] + fRadius * std::sin(fAngle));
        }
    }
    // Repeats the first point of the rim; without it the wedge along the right side would stay
    // open.
    glVertex2f(afCornerX[0] + fRadius, afCornerY[0]);
    glEnd();
}
} // namespace

// The viewport, the scissor test and the program are changed outside the saved state, so End does
// not bring them back.
void COverlayPainter::Begin(int nWidth, int nHeight)
{
    glViewport(0, 0, nWidth, nHeight);
    glDisable(GL_SCISSOR_TEST);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel and y runs upwards: on an 800 by 600 target, (800, 600) is the top
    // right corner.
    glOrtho(0.0, double(nWidth), 0.0, double(nHeight), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT | GL_LINE_BIT | GL_POINT_BIT | GL_CURRENT_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    if (GLEW_VERSION_1_3)
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
    glDisable(GL_LIGHTING);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    // A bound program would take the place of the fixed-function colour and texturing that these
    // drawings use.
    if (GLEW_VERSION_2_0)
        glUseProgram(0);
    glEnable(GL_BLEND);
    ZelTextureText::BeginDraw(true);
}

// Pops in any order would do for the separate stacks, but the modelview matrix comes last so that
// it is the mode left selected.
void COverlayPainter::End()
{
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void COverlayPainter::FillRect(const SRect& rect, const float afColor[4])
{
    glDisable(GL_TEXTURE_2D);
    glColor4fv(afColor);
    glBegin(GL_QUADS);
    Quad(rect[0], rect[1], rect[2], rect[3]);
    glEnd();
}

// Overlay labels share one rounded panel, while scene labels get a box each and are painted after
// them. Returns the top edge of the shared panel, or 0 when there is none. With both lists empty
// it returns before writing to pPanel.
float COverlayPainter::DrawLabels(const std::vector<SOverlayLabel>& aOverlay, std::vector<SOverlayLabel>& aScene,
                                  const float afPanel[4], float fRadius, SRect* pPanel)
{
    if (aOverlay.empty() && aScene.empty())
        return 0.0f;
    if (pPanel != nullptr)
        *pPanel = kEmptyRect;
    float fTop = 0.0f;
    if (!aOverlay.empty())
    {
        // A first pass only measures, because the panel must be complete and drawn before any text
        // that stands on it.
        SBox all;
        for (const SOverlayLabel& label : aOverlay)
        {
            m_text.SetSize(label.m_fSize);
            m_text.SetAlignment(label.m_nStyle);
            SBox box;
            m_text.GetBounds(box, label.m_strText.toLatin1().constData());
            // Skips text without width, so that it cannot stretch the panel; written as a
            // negation, the test skips a NaN width too.
            if (!(box.m_vecMax.x > box.m_vecMin.x))
                continue;
            all.AddPoint(SVector3(box.m_vecMin.x + label.m_fX, box.m_vecMin.y + label.m_fY, 0.0f));
            all.AddPoint(SVector3(box.m_vecMax.x + label.m_fX, box.m_vecMax.y + label.m_fY, 0.0f));
        }
        if (all.IsValid())
        {
            // Labels covering x from 10 to 110 with a radius of 6 give a panel from 4 to 116, so
            // the rounding stays in the margin.
            const SRect panel{all.m_vecMin.x - fRadius, all.m_vecMin.y - fRadius, all.m_vecMax.x + fRadius,
                              all.m_vecMax.y + fRadius};
            glDisable(GL_TEXTURE_2D);
            glColor4fv(afPanel);
            FillRounded(panel[0], panel[1], panel[2], panel[3], fRadius);
            if (pPanel != nullptr)
                *pPanel = panel;
            fTop = panel[3];
        }
        ZelTextureText::BeginDraw(true);
        for (const SOverlayLabel& label : aOverlay)
        {
            glPushMatrix();
            glTranslatef(label.m_fX, label.m_fY, 0.0f);
            glColor4fv(label.m_afColor.data());
            m_text.SetAlignment(label.m_nStyle);
            m_text.SetSize(label.m_fSize);
            m_text.Draw(label.m_strText.toLatin1().constData(), 0.0f);
            glPopMatrix();
        }
    }
    for (const SOverlayLabel& label : aScene)
    {
        // Holds the bytes for both the measuring and the drawing, since constData points into this
        // array.
        const QByteArray text = label.m_strText.toLatin1();
        m_text.SetAlignment(label.m_nStyle);
        m_text.SetSize(label.m_fSize);
        SBox box;
        m_text.GetBounds(box, text.constData());
        FillRect({box.m_vecMin.x + label.m_fX - fRadius, box.m_vecMin.y + label.m_fY - fRadius,
                  box.m_vecMax.x + label.m_fX + fRadius, box.m_vecMax.y + label.m_fY + fRadius},
                 afPanel);
        // FillRect has just turned texturing off, so the text state is set up again for each
        // label.
        ZelTextureText::BeginDraw(true);
        glPushMatrix();
        glTranslatef(label.m_fX, label.m_fY, 0.0f);
        glColor4fv(label.m_afColor.data());
        m_text.Draw(text.constData(), 0.0f);
        glPopMatrix();
    }
    // Scene labels last for one call; the caller adds them anew for the next picture. The overlay
    // labels stay.
    aScene.clear();
    return fTop;
}

// The backdrop is sized from the measured text and hangs below the given point: from 4 pixels
// above fY to 4 pixels below the text's height.
void COverlayPainter::DrawHint(float fX, float fY, float fSize, const QString& strText)
{
    const QByteArray text = strText.toLatin1();
    m_text.SetSize(fSize);
    m_text.SetAlignment(0);
    float fLeft = 0.0f;
    float fBottom = 0.0f;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    m_text.MeasureAligned(text.constData(), fLeft, fBottom, fWidth, fHeight);
    glPushMatrix();
    glTranslatef(fX, fY, 0.0f);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0.0f, 0.0f, 0.0f, 0.65f);
    glBegin(GL_QUADS);
    glVertex2f(-4.0f, 4.0f);
    glVertex2f(-4.0f, -fHeight - 4.0f);
    glVertex2f(fWidth + 4.0f, -fHeight - 4.0f);
    glVertex2f(fWidth + 4.0f, 4.0f);
    // The flaps at both sides narrow from the full height to the text's height, which bevels the
    // corners. They only touch the middle quad: at an opacity of 0.65 any overlap would show as a
    // darker strip.
    glVertex2f(-4.0f, 4.0f);
    glVertex2f(-8.0f, 0.0f);
    glVertex2f(-8.0f, -fHeight);
    glVertex2f(-4.0f, -fHeight - 4.0f);
    glVertex2f(fWidth + 4.0f, -fHeight - 4.0f);
    glVertex2f(fWidth + 8.0f, -fHeight);
    glVertex2f(fWidth + 8.0f, 0.0f);
    glVertex2f(fWidth + 4.0f, 4.0f);
    glEnd();
    ZelTextureText::BeginDraw(true);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    m_text.Draw(text.constData(), 0.0f);
    glPopMatrix();
}

void COverlayPainter::DrawSafeFrame(const SRect& rect)
{
    glDisable(GL_TEXTURE_2D);
    glColor4f(1.0f, 0.0f, 0.0f, 1.0f);
    glLineWidth(2.0f);
    glBegin(GL_LINE_LOOP);
    glVertex2f(rect[0], rect[1]);
    glVertex2f(rect[2], rect[1]);
    glVertex2f(rect[2], rect[3]);
    glVertex2f(rect[0], rect[3]);
    glEnd();
    // A tick at the middle of the lower edge, 5 percent of the height: 20 pixels in a frame 400
    // high.
    const float fMiddle = 0.5f * (rect[0] + rect[2]);
    glBegin(GL_LINES);
    glVertex2f(fMiddle, rect[1]);
    glVertex2f(fMiddle, rect[1] + 0.05f * (rect[3] - rect[1]));
    glEnd();
    // DrawLines and DrawBanner set no width of their own, so the wide line must not outlast this
    // method.
    glLineWidth(1.0f);
}

// Sets no text size, so the banner takes the one m_text already has. Returns the rectangle around
// the text with its margins.
COverlayPainter::SRect COverlayPainter::DrawBanner(int nWidth, float fY, float fPixelRatio, const QString& strText,
                                                   bool bHovered)
{
    const QByteArray text = strText.toLatin1();
    const float fRight = float(nWidth) - 8.0f;
    m_text.SetAlignment(11);
    SBox box;
    m_text.GetBounds(box, text.constData());
    // Without measurable text the box gets no width but the height of the text size, so the banner
    // keeps a usable height.
    if (!box.IsValid() || text.isEmpty())
        box = SBox({0.0f, 0.0f, 0.0f}, {0.0f, m_text.GetSize(), 0.0f});
    // With a width of 800, a pixel ratio of 1 and text measured from -100 to 0, the banner runs
    // from 792 - 100 - 25 = 667 to 792. The fill below goes on to 800, the picture's edge.
    const SRect banner{box.m_vecMin.x + fRight - 25.0f * fPixelRatio, box.m_vecMin.y + fY - 5.0f,
                       box.m_vecMax.x + fRight, box.m_vecMax.y + fY + 5.0f};
    const float afHovered[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    const float afPlain[4] = {0.2706f, 0.2784f, 0.2863f, 1.0f};
    FillRect({banner[0], banner[1], float(nWidth), banner[3]}, bHovered ? afHovered : afPlain);
    glColor4f(0.0f, 0.0f, 0.0f, 1.0f);
    // The strip is left open on the right, where the banner meets the picture's edge.
    glBegin(GL_LINE_STRIP);
    glVertex2f(float(nWidth), banner[3]);
    glVertex2f(banner[0], banner[3]);
    glVertex2f(banner[0], banner[1]);
    glVertex2f(float(nWidth), banner[1]);
    glEnd();
    ZelTextureText::BeginDraw(true);
    if (bHovered)
        glColor4f(1.0f, 1.0f, 0.4f, 1.0f);
    else
        glColor4f(0.9333f, 0.9333f, 0.9333f, 1.0f);
    // Twice at the same place reads as bold.
    for (int i = 0; i < 2; ++i)
    {
        glPushMatrix();
        glTranslatef(fRight, fY, 0.0f);
        m_text.Draw(text.constData(), 0.0f);
        glPopMatrix();
    }
    return banner;
}

void COverlayPainter::DrawHandle(const SRect& rect, ZelTexture* pFill, ZelTexture* pOutline, const float afFill[4],
                                 const float afOutline[4])
{
    // The layers are drawn in this order, the rim over the fill. The loop tells them apart by the
    // address of the colour, so the two colours must be separate arrays: with one array for both,
    // a fill without its image would be skipped as well.
    const std::array<std::pair<ZelTexture*, const float*>, 2> aLayers{{{pFill, afFill}, {pOutline, afOutline}}};
    for (const auto& [pTexture, pColor] : aLayers)
    {
        const bool bTextured = pTexture != nullptr && pTexture->IsLoaded();
        if (bTextured)
        {
            glEnable(GL_TEXTURE_2D);
            pTexture->Bind();
        }
        else
        {
            glDisable(GL_TEXTURE_2D);
        }
        glColor4fv(pColor);
        // Without its images the handle is a plain square; the rim is then left out.
        if (!bTextured && pColor == afOutline)
            continue;
        glBegin(GL_QUADS);
        glTexCoord2f(0.0f, 0.0f);
        glVertex2f(rect[0], rect[1]);
        glTexCoord2f(1.0f, 0.0f);
        glVertex2f(rect[2], rect[1]);
        glTexCoord2f(1.0f, 1.0f);
        glVertex2f(rect[2], rect[3]);
        glTexCoord2f(0.0f, 1.0f);
        glVertex2f(rect[0], rect[3]);
        glEnd();
    }
    glDisable(GL_TEXTURE_2D);
}

// The text size is the one m_text was last given; only the alignment is set here.
void COverlayPainter::DrawText(float fX, float fY, int nStyle, const float afColor[4], const char* pText, bool bUpwards)
{
    ZelTextureText::BeginDraw(true);
    glPushMatrix();
    glTranslatef(fX, fY, 0.0f);
    // Coming after the translation, the turn is about the text's own anchor at (fX, fY) and not
    // about the picture's corner.
    if (bUpwards)
        glRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    glColor4fv(afColor);
    m_text.SetAlignment(nStyle);
    m_text.Draw(pText, 0.0f);
    glPopMatrix();
    glDisable(GL_TEXTURE_2D);
}

void COverlayPainter::DrawLines(const std::vector<float>& afSegments, const float afColor[4])
{
    glDisable(GL_TEXTURE_2D);
    glColor4fv(afColor);
    glBegin(GL_LINES);
    // Each segment is x0, y0, x1, y1, and an incomplete tail is ignored: of 10 floats, the
    // segments at 0 and 4 are drawn and the last two floats dropped. Adding to i, rather than
    // subtracting from the unsigned size, keeps an empty list from wrapping round.
    for (std::size_t i = 0; i + 3 < afSegments.size(); i += 4)
    {
        glVertex2f(afSegments[i], afSegments[i + 1]);
        glVertex2f(afSegments[i + 2], afSegments[i + 3]);
    }
    glEnd();
}

void COverlayPainter::FillDisc(float fX, float fY, float fRadius, const float afColor[4])
{
    glDisable(GL_TEXTURE_2D);
    glColor4fv(afColor);
    glBegin(GL_TRIANGLE_FAN);
    for (int i = 0; i < 24; ++i)
    {
        // Dividing by 23 brings the last of the 24 points back onto the first, which closes the
        // rim. The first rim point is also the fan's hub, which is enough because a disc is
        // convex.
        const float fAngle = 6.2831853f * float(i) / 23.0f;
        glVertex2f(fX + fRadius * std::cos(fAngle), fY + fRadius * std::sin(fAngle));
    }
    glEnd();
}

void COverlayPainter::DrawLineStrip(const std::vector<float>& afPoints, const float afColor[4], float fWidth)
{
    glDisable(GL_TEXTURE_2D);
    glColor4fv(afColor);
    glLineWidth(fWidth);
    glBegin(GL_LINE_STRIP);
    // Points are pairs of x and y; a single float left at the end is ignored.
    for (std::size_t i = 0; i + 1 < afPoints.size(); i += 2)
        glVertex2f(afPoints[i], afPoints[i + 1]);
    glEnd();
    glLineWidth(1.0f);
}

void COverlayPainter::DrawTriangleOutlines(const std::vector<float>& afPoints, const std::vector<bool>& abMarked)
{
    glDisable(GL_TEXTURE_2D);
    // Line mode is needed only here; the pop brings back the filled polygons that Begin set and
    // the other shapes need.
    glPushAttrib(GL_POLYGON_BIT);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glBegin(GL_TRIANGLES);
    for (std::size_t i = 0; i + 5 < afPoints.size(); i += 6)
    {
        // Six floats make a triangle, so i = 12 is triangle 2. abMarked may be shorter than the
        // list; triangles past its end count as unmarked.
        const std::size_t nTriangle = i / 6;
        const bool bMarked = nTriangle < abMarked.size() && abMarked[nTriangle];
        // Only red differs: marked triangles come out cyan, the others white.
        glColor4f(bMarked ? 0.0f : 1.0f, 1.0f, 1.0f, 1.0f);
        for (std::size_t j = 0; j < 6; j += 2)
            glVertex2f(afPoints[i + j], afPoints[i + j + 1]);
    }
    glEnd();
    glPopAttrib();
}
