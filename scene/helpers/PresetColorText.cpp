/*
 * Turns colour text into three floats in 0..1. ParsePresetColor looks at the first character and
 * hands the text to the hex reader or to the name lookup; both fill the same three 16-bit
 * channels, and one division at the end scales them. Either reader reports failure by returning
 * false, which becomes black. The name lookup is a binary search and relies on the order of the
 * table. No state is kept between calls.
 */
#include "scene/helpers/SLightPreset.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

// Presets are read in runs without Qt's GUI library too, so colour text is parsed here rather than by
// its colour class; the forms and names are the ones that class reads.
namespace
{

// A name in lower case without spaces and its colour as 0xRRGGBB. ParseName brings its text to
// that form before comparing, so a row with a capital or a space would never be found.
struct SNamedColor
{
    std::string_view m_strName;
    std::uint32_t m_uRgb;
};

// The SVG colour names, sorted.
constexpr SNamedColor c_aNamedColors[] = {
    {"aliceblue", 0xf0f8ff},
    {"antiquewhite", 0xfaebd7},
    {"aqua", 0x00ffff},
    {"aquamarine", 0x7fffd4},
    {"azure", 0xf0ffff},
    {"beige", 0xf5f5dc},
    {"bisque", 0xffe4c4},
    {"black", 0x000000},
    {"blanchedalmond", 0xffebcd},
    {"blue", 0x0000ff},
    {"blueviolet", 0x8a2be2},
    {"brown", 0xa52a2a},
    {"burlywood", 0xdeb887},
    {"cadetblue", 0x5f9ea0},
    {"chartreuse", 0x7fff00},
    {"chocolate", 0xd2691e},
    {"coral", 0xff7f50},
    {"cornflowerblue", 0x6495ed},
    {"cornsilk", 0xfff8dc},
    {"crimson", 0xdc143c},
    {"cyan", 0x00ffff},
    {"darkblue", 0x00008b},
    {"darkcyan", 0x008b8b},
    {"darkgoldenrod", 0xb8860b},
    {"darkgray", 0xa9a9a9},
    {"darkgreen", 0x006400},
    {"darkgrey", 0xa9a9a9},
    {"darkkhaki", 0xbdb76b},
    {"darkmagenta", 0x8b008b},
    {"darkolivegreen", 0x556b2f},
    {"darkorange", 0xff8c00},
    {"darkorchid", 0x9932cc},
    {"darkred", 0x8b0000},
    {"darksalmon", 0xe9967a},
    {"darkseagreen", 0x8fbc8f},
    {"darkslateblue", 0x483d8b},
    {"darkslategray", 0x2f4f4f},
    {"darkslategrey", 0x2f4f4f},
    {"darkturquoise", 0x00ced1},
    {"darkviolet", 0x9400d3},
    {"deeppink", 0xff1493},
    {"deepskyblue", 0x00bfff},
    {"dimgray", 0x696969},
    {"dimgrey", 0x696969},
    {"dodgerblue", 0x1e90ff},
    {"firebrick", 0xb22222},
    {"floralwhite", 0xfffaf0},
    {"forestgreen", 0x228b22},
    {"fuchsia", 0xff00ff},
    {"gainsboro", 0xdcdcdc},
    {"ghostwhite", 0xf8f8ff},
    {"gold", 0xffd700},
    {"goldenrod", 0xdaa520},
    {"gray", 0x808080},
    {"green", 0x008000},
    {"greenyellow", 0xadff2f},
    {"grey", 0x808080},
    {"honeydew", 0xf0fff0},
    {"hotpink", 0xff69b4},
    {"indianred", 0xcd5c5c},
    {"indigo", 0x4b0082},
    {"ivory", 0xfffff0},
    {"khaki", 0xf0e68c},
    {"lavender", 0xe6e6fa},
    {"lavenderblush", 0xfff0f5},
    {"lawngreen", 0x7cfc00},
    {"lemonchiffon", 0xfffacd},
    {"lightblue", 0xadd8e6},
    {"lightcoral", 0xf08080},
    {"lightcyan", 0xe0ffff},
    {"lightgoldenrodyellow", 0xfafad2},
    {"lightgray", 0xd3d3d3},
    {"lightgreen", 0x90ee90},
    {"lightgrey", 0xd3d3d3},
    {"lightpink", 0xffb6c1},
    {"lightsalmon", 0xffa07a},
    {"lightseagreen", 0x20b2aa},
    {"lightskyblue", 0x87cefa},
    {"lightslategray", 0x778899},
    {"lightslategrey", 0x778899},
    {"lightsteelblue", 0xb0c4de},
    {"lightyellow", 0xffffe0},
    {"lime", 0x00ff00},
    {"limegreen", 0x32cd32},
    {"linen", 0xfaf0e6},
    {"magenta", 0xff00ff},
    {"maroon", 0x800000},
    {"mediumaquamarine", 0x66cdaa},
    {"mediumblue", 0x0000cd},
    {"mediumorchid", 0xba55d3},
    {"mediumpurple", 0x9370db},
    {"mediumseagreen", 0x3cb371},
    {"mediumslateblue", 0x7b68ee},
    {"mediumspringgreen", 0x00fa9a},
    {"mediumturquoise", 0x48d1cc},
    {"mediumvioletred", 0xc71585},
    {"midnightblue", 0x191970},
    {"mintcream", 0xf5fffa},
    {"mistyrose", 0xffe4e1},
    {"moccasin", 0xffe4b5},
    {"navajowhite", 0xffdead},
    {"navy", 0x000080},
    {"oldlace", 0xfdf5e6},
    {"olive", 0x808000},
    {"olivedrab", 0x6b8e23},
    {"orange", 0xffa500},
    {"orangered", 0xff4500},
    {"orchid", 0xda70d6},
    {"palegoldenrod", 0xeee8aa},
    {"palegreen", 0x98fb98},
    {"paleturquoise", 0xafeeee},
    {"palevioletred", 0xdb7093},
    {"papayawhip", 0xffefd5},
    {"peachpuff", 0xffdab9},
    {"peru", 0xcd853f},
    {"pink", 0xffc0cb},
    {"plum", 0xdda0dd},
    {"powderblue", 0xb0e0e6},
    {"purple", 0x800080},
    {"red", 0xff0000},
    {"rosybrown", 0xbc8f8f},
    {"royalblue", 0x4169e1},
    {"saddlebrown", 0x8b4513},
    {"salmon", 0xfa8072},
    {"sandybrown", 0xf4a460},
    {"seagreen", 0x2e8b57},
    {"seashell", 0xfff5ee},
    {"sienna", 0xa0522d},
    {"silver", 0xc0c0c0},
    {"skyblue", 0x87ceeb},
    {"slateblue", 0x6a5acd},
    {"slategray", 0x708090},
    {"slategrey", 0x708090},
    {"snow", 0xfffafa},
    {"springgreen", 0x00ff7f},
    {"steelblue", 0x4682b4},
    {"tan", 0xd2b48c},
    {"teal", 0x008080},
    {"thistle", 0xd8bfd8},
    {"tomato", 0xff6347},
    {"transparent", 0x000000},
    {"turquoise", 0x40e0d0},
    {"violet", 0xee82ee},
    {"wheat", 0xf5deb3},
    {"white", 0xffffff},
    {"whitesmoke", 0xf5f5f5},
    {"yellow", 0xffff00},
    {"yellowgreen", 0x9acd32},
};

// Takes digits in either case; -1 marks any other character, which makes ParseHex refuse the text.
int HexDigit(QChar c)
{
    const char16_t n = c.unicode();
    if (n >= u'0' && n <= u'9')
        return n - u'0';
    if (n >= u'a' && n <= u'f')
        return n - u'a' + 10;
    if (n >= u'A' && n <= u'F')
        return n - u'A' + 10;
    return -1;
}

// Channels of 16 bits from "#rgb", "#rrggbb", "#aarrggbb", "#rrrgggbbb" or "#rrrrggggbbbb".
bool ParseHex(const QString& strText, std::array<std::uint32_t, 3>& auChannels)
{
    // The first character is taken to be the '#' that the caller has checked. The number of digits
    // alone picks the form, so "#12345" is refused.
    const int nDigits = int(strText.size()) - 1;
    int nPerChannel = 0;
    int nSkip = 0;
    switch (nDigits)
    {
    case 3: nPerChannel = 1; break;
    case 6: nPerChannel = 2; break;
    // The leading alpha pair is skipped: "#80ff0000" reads as plain red.
    case 8: nPerChannel = 2; nSkip = 2; break;
    case 9: nPerChannel = 3; break;
    case 12: nPerChannel = 4; break;
    default: return false;
    }
    // All digits are checked before any is converted, the skipped alpha pair included, so the cast
    // below never turns a -1 into a huge number. On failure the channels stay untouched.
    for (int i = 1; i <= nDigits; ++i)
        if (HexDigit(strText[i]) < 0)
            return false;
    for (int nChannel = 0; nChannel < 3; ++nChannel)
    {
        std::uint32_t uValue = 0;
        for (int i = 0; i < nPerChannel; ++i)
            uValue = uValue * 16 + std::uint32_t(HexDigit(strText[1 + nSkip + nChannel * nPerChannel + i]));
        // Shorter channels are widened by repeating their digits, so that the largest value
        // reaches 0xffff: f gives 0xffff, 80 gives 0x8080 and abc gives 0xabca. Filling up with
        // zeros would leave white short of 1.
        switch (nPerChannel)
        {
        case 1: uValue = uValue * 0x1111; break;
        case 2: uValue = uValue * 0x101; break;
        case 3: uValue = (uValue << 4) | (uValue >> 8); break;
        default: break;
        }
        auChannels[nChannel] = uValue;
    }
    return true;
}

// Drops spaces and lowers the letters first, so "Light Blue" finds lightblue. Empty text matches
// no row and fails.
bool ParseName(const QString& strText, std::array<std::uint32_t, 3>& auChannels)
{
    std::string strName;
    for (const QChar c : strText)
    {
        if (c == QLatin1Char(' '))
            continue;
        // Refused before the cast to char, which could otherwise cut a foreign character down to a
        // plain letter.
        if (c.unicode() > 0x7f)
            return false;
        strName.push_back(char(c.toLower().unicode()));
    }
    // The search needs the table sorted by this same comparison; a row added out of order could be
    // missed or hide others.
    const auto* pEnd = std::end(c_aNamedColors);
    const auto* pFound = std::lower_bound(std::begin(c_aNamedColors), pEnd, strName,
                                          [](const SNamedColor& named, const std::string& strKey) {
                                              return named.m_strName < strKey;
                                          });
    // The search stops at the first name not less than the key, which need not be equal: "bluish"
    // lands on brown and is refused here.
    if (pFound == pEnd || pFound->m_strName != strName)
        return false;
    // Shifts of 16, 8 and 0 pick red, green and blue, and the factor 0x101 doubles the byte as for
    // two-digit hex: coral, 0xff7f50, gives 0xffff, 0x7f7f and 0x5050.
    for (int nChannel = 0; nChannel < 3; ++nChannel)
        auChannels[nChannel] = ((pFound->m_uRgb >> (16 - 8 * nChannel)) & 0xff) * 0x101;
    return true;
}

} // namespace

// Text that does not parse gives the same result as "black" or "transparent", so a caller cannot
// tell them apart. The '#' must come first: with a space before it the text goes to the name
// lookup and ends as black.
std::array<float, 3> ParsePresetColor(const QString& strText)
{
    std::array<std::uint32_t, 3> auChannels = {0, 0, 0};
    const bool bParsed = strText.startsWith(QLatin1Char('#')) ? ParseHex(strText, auChannels)
                                                              : ParseName(strText, auChannels);
    if (!bParsed)
        return {0.0f, 0.0f, 0.0f};
    // A full channel gives exactly 1; "#808080" gives 32896 / 65535, about 0.502, the same as 128
    // / 255.
    return {float(auChannels[0]) / 65535.0f, float(auChannels[1]) / 65535.0f, float(auChannels[2]) / 65535.0f};
}
