#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

struct SBox;
class ZelTextureTextDef;

// The text interface the viewport's labels and the editors draw through.
class ZelBaseText
{
public:
    virtual ~ZelBaseText() = default;
    virtual void SetAlignment(int nCode) = 0;
    virtual int GetAlignment() const = 0;
    virtual void SetSize(float fHeight) = 0;
    virtual float GetSize() const = 0;
    virtual void GetBounds(SBox& box, const char* pText) const = 0;
    virtual void Draw(const char* pText, float fMaxWidth) = 0;
};

// Single lines of text in OpenGL with the one process-wide bitmap font: each glyph is a display
// list over a coverage texture. A text object keeps only its size, alignment and pen switch.
class ZelTextureText : public ZelBaseText
{
public:
    // Block layout: magic, width, height, line height, 256 glyph records, coverage bytes.
    static constexpr std::uint32_t kuiFontMagic = 6666;
    static constexpr std::size_t kuiGlyphRecordSize = 24;
    static constexpr std::size_t kuiHeaderSize = 16 + 256 * kuiGlyphRecordSize;

    struct SGlyph
    {
        float m_fLeft = 0.0f;
        float m_fRight = 0.0f;
        float m_fTop = 0.0f;
        float m_fBottom = 0.0f;
        bool m_bPresent = false;
        // In pixels.
        float m_fAdvance = 0.0f;
    };

    // The parsed block, before anything reaches OpenGL; false for a damaged block.
    struct SFont
    {
        std::uint32_t m_uiWidth = 0;
        std::uint32_t m_uiHeight = 0;
        std::uint32_t m_uiLineHeight = 0;
        SGlyph m_aGlyphs[256];
        const std::uint8_t* m_pCoverage = nullptr;
    };
    static bool ParseFont(const std::uint8_t* pBlock, std::size_t nSize, SFont& font);

    ZelTextureText();
    ~ZelTextureText() override;

    // Loads the font once per process, with an OpenGL context current; true when loaded.
    static bool LoadFont(const std::uint8_t* pBlock, std::size_t nSize);
    static bool IsInitialized();
    // Blending, texture and list base for the Draw calls that follow.
    static void BeginDraw(bool bEnableTexture);
    // The loaded glyph of a code, for measuring; null without a font.
    static const SGlyph* GetGlyph(unsigned char uCode);
    static float GetLineHeight();

    void SetAlignment(int nCode) override;
    int GetAlignment() const override;
    void SetSize(float fHeight) override;
    float GetSize() const override;
    void SetKeepPen(bool bKeep);
    bool GetKeepPen() const;

    float GetWidth(const char* pText) const;
    void MeasureAligned(const char* pText, float& fX, float& fY, float& fWidth, float& fHeight) const;
    void GetBounds(SBox& box, const char* pText) const override;
    bool IsWiderThan(float fWidth, const char* pText) const;
    void Draw(const char* pText, float fMaxWidth) override;

private:
    std::unique_ptr<ZelTextureTextDef> m_pDef;
};
