/*
 * Measures and draws text with one bitmap font that all instances share. LoadFont parses a font
 * block, uploads its coverage as a texture and compiles a display list for each byte value.
 * BeginDraw sets the blending, texture and list base, and Draw then moves and scales the current
 * matrix and calls one list per byte of the text. An instance holds just size, alignment and pen
 * mode; advances stay in font units until they are scaled by size over line height. The order is
 * LoadFont, BeginDraw, Draw, all with the context current.
 */
#include "framework/ZelTextureText.h"

#include "framework/SBox.h"
#include "framework/ZelSysApp.h"

#include <GL/glew.h>
#include <GL/glu.h>

#include <cstring>
#include <string>
#include <vector>

class ZelTextureTextDef
{
public:
    float m_fSize = 1.0f;
    // When on, Draw leaves its translation, scale and advances in the current matrix; when off, it
    // restores the matrix.
    bool m_bKeepPen = true;
    // Code 9 is row 3, column 0 of the tables in MeasureAligned, which shifts the text by nothing.
    int m_nAlignment = 9;
};

namespace
{

// The one font of the process: loaded once, never released.
struct SLoadedFont
{
    bool m_bInitialized = false;
    ZelTextureText::SFont m_font;
    GLuint m_uiTexture = 0;
    GLuint m_uiListBase = 0;
};

SLoadedFont& Font()
{
    static SLoadedFont s_font;
    return s_font;
}

bool ReadU32(const std::uint8_t* pBlock, std::size_t nSize, std::size_t& nOffset, std::uint32_t& uiValue)
{
    // The first test keeps the subtraction from wrapping below zero. On failure neither the offset
    // nor the value changes.
    if (nOffset > nSize || nSize - nOffset < 4)
        return false;
    // Puts the value together from the lowest byte up, so the result does not depend on the
    // machine's byte order or on alignment.
    uiValue = std::uint32_t(pBlock[nOffset]) | std::uint32_t(pBlock[nOffset + 1]) << 8 |
              std::uint32_t(pBlock[nOffset + 2]) << 16 | std::uint32_t(pBlock[nOffset + 3]) << 24;
    nOffset += 4;
    return true;
}

bool PrintNotInitialized()
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s", "<error> ZelTextureText is not initialized.\n");
    return false;
}

// Codes outside this range add no width when text is measured or cut, while Draw still calls their
// lists.
bool IsMeasured(unsigned char c) { return c >= 32 && c <= 127; }

} // namespace

bool ZelTextureText::ParseFont(const std::uint8_t* pBlock, std::size_t nSize, SFont& font)
{
    if (pBlock == nullptr)
        return false;
    std::size_t nOffset = 0;
    std::uint32_t uiMagic = 0;
    // Filled apart from the caller's font, which therefore stays untouched when any check fails.
    // The block holds four 32-bit values, six more for each glyph, and then one coverage byte per
    // texel.
    SFont parsed;
    if (!ReadU32(pBlock, nSize, nOffset, uiMagic) || uiMagic != kuiFontMagic ||
        !ReadU32(pBlock, nSize, nOffset, parsed.m_uiWidth) || !ReadU32(pBlock, nSize, nOffset, parsed.m_uiHeight) ||
        !ReadU32(pBlock, nSize, nOffset, parsed.m_uiLineHeight))
        return false;
    if (parsed.m_uiWidth == 0 || parsed.m_uiHeight == 0)
        return false;
    for (SGlyph& glyph : parsed.m_aGlyphs)
    {
        std::uint32_t auiFields[6] = {};
        for (std::uint32_t& uiField : auiFields)
        {
            if (!ReadU32(pBlock, nSize, nOffset, uiField))
                return false;
        }
        // The edges come in texels and become texture coordinates: a left edge of 64 in a font 256
        // wide gives 0.25. The division relies on the zero check above.
        glyph.m_fTop = float(auiFields[0]) / float(parsed.m_uiHeight);
        glyph.m_fLeft = float(auiFields[1]) / float(parsed.m_uiWidth);
        glyph.m_fBottom = float(auiFields[2]) / float(parsed.m_uiHeight);
        glyph.m_fRight = float(auiFields[3]) / float(parsed.m_uiWidth);
        glyph.m_bPresent = auiFields[4] != 0;
        float fAdvance = 0.0f;
        // The sixth field is the bit pattern of a float, a share of the line height: 0.5 at a line
        // height of 32 gives an advance of 16.
        std::memcpy(&fAdvance, &auiFields[5], sizeof(fAdvance));
        glyph.m_fAdvance = float(parsed.m_uiLineHeight) * fAdvance;
    }
    // The coverage size in 64 bits, so a forged width and height cannot wrap past the check.
    const std::uint64_t uCoverage = std::uint64_t(parsed.m_uiWidth) * std::uint64_t(parsed.m_uiHeight);
    // The subtraction cannot wrap, because ReadU32 never moves the offset past nSize. Bytes after
    // the coverage are accepted.
    if (uCoverage > std::uint64_t(nSize - nOffset))
        return false;
    // Points into the caller's block, so it is valid only as long as that block is.
    parsed.m_pCoverage = pBlock + nOffset;
    font = parsed;
    return true;
}

ZelTextureText::ZelTextureText() : m_pDef(std::make_unique<ZelTextureTextDef>()) {}

ZelTextureText::~ZelTextureText() = default;

bool ZelTextureText::LoadFont(const std::uint8_t* pBlock, std::size_t nSize)
{
    SLoadedFont& loaded = Font();
    // The first font stays: a later call succeeds without looking at its block.
    if (loaded.m_bInitialized)
        return true;
    SFont font;
    if (!ParseFont(pBlock, nSize, font))
        return false;

    const std::size_t nTexels = std::size_t(font.m_uiWidth) * font.m_uiHeight;
    std::vector<std::uint8_t> aImage(nTexels * 2);
    for (std::size_t i = 0; i < nTexels; ++i)
    {
        // Full luminance with the coverage as alpha, so the current colour tints the text under
        // OpenGL's default texture environment.
        aImage[2 * i] = 255;
        aImage[2 * i + 1] = font.m_pCoverage[i];
    }
    GLuint uiTexture = 0;
    glGenTextures(1, &uiTexture);
    glBindTexture(GL_TEXTURE_2D, uiTexture);
    // Rows are packed at two bytes per texel. With the default alignment of 4, a width of 5 would
    // be read as 12 bytes per row instead of 10, and the image would shear.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, GLint(font.m_uiWidth), GLint(font.m_uiHeight), GL_LUMINANCE_ALPHA,
                      GL_UNSIGNED_BYTE, aImage.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture(GL_TEXTURE_2D, 0);

    // A list for every byte value, empty where the glyph is absent, so Draw can pass any byte
    // without a check.
    const GLuint uiBase = glGenLists(256);
    const float fLine = float(font.m_uiLineHeight);
    for (int c = 0; c < 256; ++c)
    {
        const SGlyph& g = font.m_aGlyphs[c];
        glNewList(uiBase + GLuint(c), GL_COMPILE);
        if (g.m_bPresent)
        {
            // Added to top and bottom alike, which shifts the sampled area without changing its
            // height.
            constexpr float kfHalfTexel = 1.0f / 512.0f;
            glBegin(GL_QUADS);
            glNormal3f(0.0f, 0.0f, 1.0f);
            // The glyph's bottom edge lies at y 0 and its top at the line height, as y grows
            // upwards here while the top has the smaller texture coordinate. The quad is as wide
            // as the advance.
            glTexCoord2f(g.m_fLeft, g.m_fBottom + kfHalfTexel);
            glVertex3f(0.0f, 0.0f, 0.0f);
            glTexCoord2f(g.m_fRight, g.m_fBottom + kfHalfTexel);
            glVertex3f(g.m_fAdvance, 0.0f, 0.0f);
            glTexCoord2f(g.m_fRight, g.m_fTop + kfHalfTexel);
            glVertex3f(g.m_fAdvance, fLine, 0.0f);
            glTexCoord2f(g.m_fLeft, g.m_fTop + kfHalfTexel);
            glVertex3f(0.0f, fLine, 0.0f);
            glEnd();
            // Moves the matrix to the end of this glyph, which is how the next list in the same
            // call lands beside it.
            glTranslatef(g.m_fAdvance, 0.0f, 0.0f);
        }
        glEndList();
    }
    // The coverage pointer points into the caller's block, which is not kept.
    font.m_pCoverage = nullptr;
    loaded.m_font = font;
    loaded.m_uiTexture = uiTexture;
    loaded.m_uiListBase = uiBase;
    loaded.m_bInitialized = true;
    return true;
}

bool ZelTextureText::IsInitialized() { return Font().m_bInitialized; }

void ZelTextureText::BeginDraw(bool bEnableTexture)
{
    const SLoadedFont& loaded = Font();
    if (!loaded.m_bInitialized)
    {
        PrintNotInitialized();
        return;
    }
    glEnable(GL_BLEND);
    // Colour blends by the source alpha, while the target's alpha adds up.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE);
    if (bEnableTexture)
        glEnable(GL_TEXTURE_2D);
    // Draw binds no texture and sets no list base itself; it uses whatever is current, so nothing
    // may change these two between here and Draw.
    glBindTexture(GL_TEXTURE_2D, loaded.m_uiTexture);
    glListBase(loaded.m_uiListBase);
}

const ZelTextureText::SGlyph* ZelTextureText::GetGlyph(unsigned char uCode)
{
    return Font().m_bInitialized ? &Font().m_font.m_aGlyphs[uCode] : nullptr;
}

float ZelTextureText::GetLineHeight() { return float(Font().m_font.m_uiLineHeight); }

void ZelTextureText::SetAlignment(int nCode) { m_pDef->m_nAlignment = nCode; }
int ZelTextureText::GetAlignment() const { return m_pDef->m_nAlignment; }
void ZelTextureText::SetSize(float fHeight) { m_pDef->m_fSize = fHeight; }
float ZelTextureText::GetSize() const { return m_pDef->m_fSize; }
void ZelTextureText::SetKeepPen(bool bKeep) { m_pDef->m_bKeepPen = bKeep; }
bool ZelTextureText::GetKeepPen() const { return m_pDef->m_bKeepPen; }

float ZelTextureText::GetWidth(const char* pText) const
{
    if (!IsInitialized())
    {
        PrintNotInitialized();
        return 0.0f;
    }
    if (pText == nullptr || GetLineHeight() <= 0.0f)
        return 0.0f;
    float fSum = 0.0f;
    for (const char* p = pText; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsMeasured(c))
            fSum += Font().m_font.m_aGlyphs[c].m_fAdvance;
    }
    // Advances of 16 and 8 at a line height of 32 and a size of 2 give 24 * 2 / 32 = 1.5.
    return fSum * m_pDef->m_fSize / GetLineHeight();
}

void ZelTextureText::MeasureAligned(const char* pText, float& fX, float& fY, float& fWidth, float& fHeight) const
{
    fWidth = GetWidth(pText);
    fHeight = m_pDef->m_fSize;
    const float w = fWidth;
    const float s = fHeight;
    const int nCode = m_pDef->m_nAlignment;
    // An unknown code draws from the origin without a shift, with the width and height still
    // filled in.
    if (nCode < 0 || nCode > 11)
    {
        fX = 0.0f;
        fY = 0.0f;
        return;
    }
    // The code is row * 3 + column. Code 4 with a width of 10 and a size of 2 gives x -5 and y -1,
    // which centres the text on the origin.
    static const float s_afRow[4] = {-1.0f, -0.5f, -0.19f, 0.0f};
    static const float s_afColumn[3] = {0.0f, -0.5f, -1.0f};
    fX = s_afColumn[nCode % 3] * w;
    fY = s_afRow[nCode / 3] * s;
}

void ZelTextureText::GetBounds(SBox& box, const char* pText) const
{
    float fX = 0.0f;
    float fY = 0.0f;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    MeasureAligned(pText, fX, fY, fWidth, fHeight);
    // The text lies flat at z 0; the margin gives the box some depth.
    box = SBox({fX, fY, -0.01f}, {fX + fWidth, fY + fHeight, 0.01f});
}

bool ZelTextureText::IsWiderThan(float fWidth, const char* pText) const
{
    // The negated comparison also turns away a width that is not a number.
    if (!IsInitialized() || pText == nullptr || *pText == '\0' || !(fWidth > 0.0f) || GetLineHeight() <= 0.0f)
        return false;
    const float fScale = m_pDef->m_fSize / GetLineHeight();
    float fSum = 0.0f;
    for (const char* p = pText; *p != '\0'; ++p)
    {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (IsMeasured(c))
            fSum += Font().m_font.m_aGlyphs[c].m_fAdvance * fScale;
        // Reaching the width exactly counts as wider, matching the test by which Draw cuts a text.
        if (fSum >= fWidth)
            return true;
    }
    return false;
}

void ZelTextureText::Draw(const char* pText, float fMaxWidth)
{
    if (!IsInitialized())
    {
        PrintNotInitialized();
        return;
    }
    if (pText == nullptr || *pText == '\0' || GetLineHeight() <= 0.0f)
        return;
    const float fScale = m_pDef->m_fSize / GetLineHeight();
    std::string strText(pText);
    if (fMaxWidth > 0.0f)
    {
        float fSum = 0.0f;
        std::size_t nConsumed = 0;
        // Takes characters until the limit is reached, including the one that reaches it. With
        // scaled advances of 1 and a limit of 4, "abcdefg" is cut to "abcd" and becomes "a...".
        while (nConsumed < strText.size() && fSum < fMaxWidth)
        {
            const unsigned char c = static_cast<unsigned char>(strText[nConsumed]);
            if (IsMeasured(c))
                fSum += Font().m_font.m_aGlyphs[c].m_fAdvance * fScale;
            ++nConsumed;
        }
        if (fSum >= fMaxWidth)
        {
            strText.resize(nConsumed);
            // The dots replace characters instead of being added, and a text cut to fewer than
            // three characters becomes all dots.
            for (std::size_t i = 0; i < 3 && i < strText.size(); ++i)
                strText[strText.size() - 1 - i] = '.';
        }
    }
    float fX = 0.0f;
    float fY = 0.0f;
    float fWidth = 0.0f;
    float fHeight = 0.0f;
    // Measures the text after the cut, so centring and right alignment fit what is drawn.
    MeasureAligned(strText.c_str(), fX, fY, fWidth, fHeight);
    if (!m_pDef->m_bKeepPen)
        glPushMatrix();
    // Must come before the scale: the shift is in the caller's units, while the advances inside
    // the lists are in font units.
    glTranslatef(fX, fY, 0.0f);
    glScalef(fScale, fScale, 1.0f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Unsigned bytes keep codes from 128 up as positive offsets from the list base.
    glCallLists(GLsizei(strText.size()), GL_UNSIGNED_BYTE, strText.data());
    if (!m_pDef->m_bKeepPen)
        glPopMatrix();
}
