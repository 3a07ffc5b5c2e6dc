/*
 * Checks a usda text in three stages that share one SResult and report into its error list. Check
 * tests the header and the encoding and runs the tokenizer, the parser then builds prims with
 * typed attributes from the tokens, and the semantic pass compares those prims with one another. A
 * later stage starts only while the error list is still empty, so the parser can count on a
 * closing End token and the semantic pass on a complete prim map. The tokenizer and the semantic
 * pass go on after an error, while the parser records its first and stops. A test calls Check,
 * asks IsValid and then looks up values with FindAttribute.
 */
#pragma once

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// A checker of usda text for tests, since no USD reader exists here: it refuses what a reader
// refuses (lexical slips, bad names, wrong types and arities, dangling targets) and what loads but
// comes out wrong (counts that do not match the topology, indices out of range, broken shading).
// It reads what our writer and the format's own examples write, not the whole grammar.
namespace UsdaCheck
{
// One value as read: the numbers in order (float types read as float, then widened), or texts.
struct SValue
{
    bool m_bArray = false;
    // Set for the word None. Such a value exists but has no numbers, no texts and an element count
    // of 0, so code that holds a non-null SValue must still expect it to be empty.
    bool m_bNone = false;
    // Tuples are flattened: a point3f[] of two points gives six numbers here while m_uElements is
    // 2. Compare lengths through m_uElements and step through the numbers by the arity of the
    // type.
    std::vector<double> m_adNumbers;
    std::vector<std::string> m_astrTexts;
    // Elements of an array, or 1.
    std::size_t m_uElements = 0;
};

// One attribute gathered from all its statements: "points", "points.timeSamples" and
// "points.connect" fill the same entry, in the default, the samples and the connections. An
// attribute that is declared without a value has all three empty and still counts as present.
struct SAttribute
{
    // The type as written, with "[]" for arrays. The samples are typed by it, and a second
    // statement for the same attribute must repeat it exactly.
    std::string m_strType;
    bool m_bUniform = false;
    // Empty when the attribute's metadata names no interpolation.
    std::string m_strInterpolation;
    std::optional<SValue> m_default;
    std::map<double, SValue> m_mapSamples;
    // Target paths without their angle brackets, such as "/Mat/Surface.outputs:surface".
    std::vector<std::string> m_astrConnections;
};

// A prim as its own block declares it. Nothing is composed: values that references or inheritance
// would bring in do not appear here.
struct SPrim
{
    std::string m_strPath;
    std::string m_strType;
    std::string m_strSpecifier;
    std::vector<std::string> m_astrApiSchemas;
    // Keyed by the name without ".timeSamples" or ".connect", with the namespace kept, as in
    // "primvars:st".
    std::map<std::string, SAttribute> m_mapAttributes;
    std::map<std::string, std::vector<std::string>> m_mapRelationships;
    std::vector<std::string> m_astrChildren;
};

// Errors and contents together. After a lexical error the maps are empty, and after a parse error
// they hold just the prims that were closed before it, so read the contents once IsValid has
// answered true.
struct SResult
{
    std::vector<std::string> m_astrErrors;
    // The text of the first scalar of each entry, whatever its type: metersPerUnit = 0.01 is kept
    // as "0.01". Numbers are not converted.
    std::map<std::string, std::string> m_mapLayerMetadata;
    std::map<std::string, std::string> m_mapCustomLayerData;
    // Keyed by absolute path, such as "/Tree/Trunk". The order is that of the paths, not that of
    // the file; m_astrRoots keeps the file's order for the root prims.
    std::map<std::string, SPrim> m_mapPrims;
    std::vector<std::string> m_astrRoots;

    bool IsValid() const { return m_astrErrors.empty(); }
    // All errors, one to a line, ready to be shown as a test's failure message; empty for a valid
    // text.
    std::string Errors() const
    {
        std::string strOut;
        for (const std::string& strError : m_astrErrors)
            strOut += strError + "\n";
        return strOut;
    }
    // Null when either the prim or the attribute is missing. The pointer leads into m_mapPrims, so
    // the result must outlive it: store what Check returns before asking, rather than calling this
    // on the temporary.
    const SAttribute* FindAttribute(const std::string& strPrim, const std::string& strName) const
    {
        const auto itPrim = m_mapPrims.find(strPrim);
        if (itPrim == m_mapPrims.end())
            return nullptr;
        const auto it = itPrim->second.m_mapAttributes.find(strName);
        return it != itPrim->second.m_mapAttributes.end() ? &it->second : nullptr;
    }
};

namespace Detail
{
// Word covers keywords, types and property names alike, because the tokenizer does not know the
// grammar. Line ends are tokens too, since they end statements and are forbidden in some places.
enum class EToken
{
    Word,
    Number,
    String,
    Asset,
    Path,
    Punct,
    Newline,
    End,
};

// Strings, assets and paths are stored without their delimiters and with escapes resolved. A
// number keeps its spelling, which the test for the shortest text needs later.
struct SToken
{
    EToken m_eKind = EToken::End;
    std::string m_strText;
    int m_nLine = 1;
};

// A letter or "_" first, then letters, digits or "_": "Oak_1" passes, "1Oak", "Oak-1" and the
// empty name fail. The casts to unsigned char are needed because the character functions are
// undefined for negative values, which bytes above 0x7F have where char is signed.
inline bool IsIdentifier(const std::string& s)
{
    if (s.empty() || !(std::isalpha(static_cast<unsigned char>(s[0])) || s[0] == '_'))
        return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
}

// Walks the text sequence by sequence: the lead byte tells how many continuation bytes must
// follow, and each of those must begin with the bits 10. An empty text passes.
inline bool IsValidUtf8(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size())
    {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        // The shifts leave just the marker bits of the lead byte. 0xC3 >> 5 is 6, so one byte
        // follows; 0xE2 >> 4 is 14, so two; 0xF0 >> 3 is 30, so three. A stray continuation byte
        // such as 0x80 matches none of them and gives -1.
        const int nMore = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // Refuses a sequence cut off by the end of the text, before the loop below reads its
        // bytes. With two bytes to follow at i = 8 in a text of 10, 8 + 2 >= 10 stops it. The
        // added 1 keeps a plain ASCII byte in the last place from being refused.
        if (nMore < 0 || i + std::size_t(nMore) >= s.size() + (nMore == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= nMore; ++k)
            if ((static_cast<unsigned char>(s[i + std::size_t(k)]) >> 6) != 2)
                return false;
        i += std::size_t(nMore) + 1;
    }
    return true;
}

// Optional "-", digits with an optional fraction (or a fraction alone), optional exponent; or
// inf, -inf, nan.
inline bool IsNumberText(const std::string& s)
{
    if (s == "inf" || s == "-inf" || s == "nan")
        return true;
    std::size_t i = s.size() > 0 && s[0] == '-' ? 1 : 0;
    // Counts digits on both sides of the point, so that "5." and ".5" pass with one digit while
    // "." and "-" fail with none.
    std::size_t uDigits = 0;
    while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
        ++i, ++uDigits;
    if (i < s.size() && s[i] == '.')
    {
        ++i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++uDigits;
    }
    if (uDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'e' || s[i] == 'E'))
    {
        ++i;
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        // The exponent needs digits of its own: "1e5" and "1e-05" pass, "1e" and "1e+" do not.
        std::size_t uExponent = 0;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])))
            ++i, ++uExponent;
        if (uExponent == 0)
            return false;
    }
    // Anything left over makes the text bad, as the second point in "1.2.3" does.
    return i == s.size();
}

// Cuts the text into tokens and balances the brackets on the way. It keeps references to the text
// and to the error list, so both must live until Run returns. Errors do not stop it, apart from an
// unterminated path; the caller drops the tokens when the list is not empty.
class CTokenizer
{
public:
    CTokenizer(const std::string& strText, std::vector<std::string>& astrErrors) : m_s(strText), m_astrErrors(astrErrors) {}

    std::vector<SToken> Run()
    {
        std::vector<SToken> aTokens;
        // The brackets still open, innermost last. A closing bracket must match the last one, so
        // "([)]" is reported although each kind occurs equally often.
        std::vector<char> acOpen;
        // The header line is not a comment.
        std::size_t i = m_s.find('\n');
        i = i == std::string::npos ? m_s.size() : i;
        while (i < m_s.size())
        {
            const char c = m_s[i];
            if (c == '\n')
            {
                // The token gets the number of the line it ends; the count goes up afterwards.
                aTokens.push_back({EToken::Newline, "\n", m_nLine++});
                ++i;
            }
            else if (c == ' ' || c == '\t' || c == '\r')
            {
                ++i;
            }
            else if (c == '#')
            {
                while (i < m_s.size() && m_s[i] != '\n')
                    ++i;
            }
            else if (c == '"' || c == '\'')
            {
                i = ReadString(i, aTokens);
            }
            else if (c == '@')
            {
                i = ReadAsset(i, aTokens);
            }
            else if (c == '<')
            {
                // A path must close on its own line. Without the comparison with the next line
                // end, a forgotten ">" would swallow text up to the next path, perhaps many lines
                // on.
                const std::size_t uEnd = m_s.find('>', i);
                const std::size_t uLine = m_s.find('\n', i);
                if (uEnd == std::string::npos || (uLine != std::string::npos && uLine < uEnd))
                {
                    Error("unterminated path");
                    return aTokens;
                }
                aTokens.push_back({EToken::Path, m_s.substr(i + 1, uEnd - i - 1), m_nLine});
                i = uEnd + 1;
            }
            else if (std::strchr("()[]{}", c) != nullptr)
            {
                if (c == '(' || c == '[' || c == '{')
                {
                    acOpen.push_back(c);
                }
                else
                {
                    const char cOpen = c == ')' ? '(' : c == ']' ? '[' : '{';
                    if (acOpen.empty() || acOpen.back() != cOpen)
                        Error(std::string("unbalanced '") + c + "'");
                    else
                        acOpen.pop_back();
                }
                aTokens.push_back({EToken::Punct, std::string(1, c), m_nLine});
                ++i;
            }
            else if (std::strchr("=,:;", c) != nullptr)
            {
                aTokens.push_back({EToken::Punct, std::string(1, c), m_nLine});
                ++i;
            }
            else if (std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '+' || c == '.')
            {
                std::size_t j = i + 1;
                // Takes in more than a number may hold, so that a slip comes out as one bad number
                // and not as several odd tokens. "1.#QNAN" is read whole, through the "#" that
                // would otherwise start a comment, and then refused.
                while (j < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[j])) || std::strchr(".+-#", m_s[j]) != nullptr))
                    ++j;
                const std::string strNumber = m_s.substr(i, j - i);
                if (!IsNumberText(strNumber))
                    Error("bad number '" + strNumber + "'");
                aTokens.push_back({EToken::Number, strNumber, m_nLine});
                i = j;
            }
            else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_')
            {
                std::size_t j = i + 1;
                // A ":" or "." inside a word belongs to it, so "primvars:st" and
                // "points.timeSamples" are one token each. ReadProperty relies on this when it
                // cuts off the suffix.
                while (j < m_s.size() && (std::isalnum(static_cast<unsigned char>(m_s[j])) || m_s[j] == '_' || m_s[j] == ':' || m_s[j] == '.'))
                    ++j;
                // A word ends before a ':' that separates a time sample or a ": " in dictionaries.
                std::string strWord = m_s.substr(i, j - i);
                while (!strWord.empty() && strWord.back() == ':')
                {
                    strWord.pop_back();
                    // Steps back with each ":" taken off, so that the scan meets the colon again
                    // and makes a punctuation token of it.
                    --j;
                }
                aTokens.push_back({EToken::Word, strWord, m_nLine});
                i = j;
            }
            else
            {
                Error(std::string("unexpected character '") + c + "'");
                ++i;
            }
        }
        if (!acOpen.empty())
            Error("unbalanced brackets at the end");
        // The parser needs this token: it clamps its position to the last token, and End there is
        // what makes its loops run into an error or stop at the end of the text.
        aTokens.push_back({EToken::End, "", m_nLine});
        return aTokens;
    }

private:
    void Error(const std::string& strText) { m_astrErrors.push_back("line " + std::to_string(m_nLine) + ": " + strText); }

    // Reads a string from its opening quote at i and returns the place where the scan goes on.
    // Both quote characters are allowed, single or tripled, and a string must close with the same
    // form it was opened with.
    std::size_t ReadString(std::size_t i, std::vector<SToken>& aTokens)
    {
        const char cQuote = m_s[i];
        // The empty string "" is not taken for a tripled quote unless a third quote follows it
        // directly.
        const bool bTriple = m_s.compare(i, 3, std::string(3, cQuote)) == 0;
        std::size_t j = i + (bTriple ? 3 : 1);
        std::string strValue;
        // A tripled string may span lines; its token carries the line where it began, while
        // m_nLine has moved on.
        const int nStartLine = m_nLine;
        while (j < m_s.size())
        {
            const char c = m_s[j];
            if (bTriple ? m_s.compare(j, 3, std::string(3, cQuote)) == 0 : c == cQuote)
            {
                aTokens.push_back({EToken::String, strValue, nStartLine});
                return j + (bTriple ? 3 : 1);
            }
            if (c == '\n')
            {
                if (!bTriple)
                {
                    Error("line end inside a string");
                    // Returns at the line end, not behind it, so that the main loop still makes
                    // its Newline token and counts the line.
                    return j;
                }
                ++m_nLine;
            }
            // The backslash and the character after it are consumed together. A quote behind a
            // backslash therefore never reaches the closing test above.
            if (c == '\\' && j + 1 < m_s.size())
            {
                const char e = m_s[j + 1];
                const char* pSimple = std::strchr("\\\"'nrtabfv", e);
                if (pSimple != nullptr)
                {
                    static const char kacOut[] = "\\\"'\n\r\t\a\b\f\v";
                    strValue += kacOut[pSimple - "\\\"'nrtabfv"];
                    j += 2;
                    continue;
                }
                if (e == 'x')
                {
                    // Takes at most two hexadecimal digits: "\x41B" gives "A" followed by a plain
                    // "B".
                    std::size_t k = j + 2;
                    int nValue = 0;
                    while (k < j + 4 && k < m_s.size() && std::isxdigit(static_cast<unsigned char>(m_s[k])))
                        nValue = nValue * 16 + (std::isdigit(static_cast<unsigned char>(m_s[k])) ? m_s[k] - '0' : (std::tolower(m_s[k]) - 'a' + 10)), ++k;
                    strValue += char(nValue);
                    j = k;
                    continue;
                }
                // An escape not handled above keeps its character and loses the backslash, so "\q"
                // becomes "q".
                strValue += e;
                j += 2;
                continue;
            }
            strValue += c;
            ++j;
        }
        Error("unterminated string");
        return j;
    }

    // Reads an asset path from its opening "@" at i. Unlike in strings, a backslash is an ordinary
    // character here, except in front of "@@@" in the tripled form.
    std::size_t ReadAsset(std::size_t i, std::vector<SToken>& aTokens)
    {
        const bool bTriple = m_s.compare(i, 3, "@@@") == 0;
        std::size_t j = i + (bTriple ? 3 : 1);
        std::string strValue;
        while (j < m_s.size())
        {
            // Stands before the closing test: at the backslash all four characters are taken as a
            // literal "@@@". Otherwise the backslash would be kept as text and the path would end
            // at the three signs behind it.
            if (bTriple && m_s.compare(j, 4, "\\@@@") == 0)
            {
                strValue += "@@@";
                j += 4;
                continue;
            }
            if (bTriple ? m_s.compare(j, 3, "@@@") == 0 : m_s[j] == '@')
            {
                aTokens.push_back({EToken::Asset, strValue, m_nLine});
                j += bTriple ? 3 : 1;
                // "@a@b@" leaves a stray "@": an asset path holding "@" needs "@@@".
                if (j < m_s.size() && m_s[j] != ' ' && m_s[j] != '\n' && m_s[j] != ',' && m_s[j] != ']' && m_s[j] != ')')
                    Error("asset path followed by '" + std::string(1, m_s[j]) + "'");
                return j;
            }
            const unsigned char u = static_cast<unsigned char>(m_s[j]);
            // A line end is below 0x20 and so ends the reading here, which keeps a missing "@"
            // from running on into the following lines.
            if (u < 0x20 || u == 0x7F)
            {
                Error("control character in an asset path");
                return j;
            }
            strValue += m_s[j++];
        }
        Error("unterminated asset path");
        return j;
    }

    const std::string& m_s;
    std::vector<std::string>& m_astrErrors;
    int m_nLine = 1;
};

// Element arity and number kind of the value types this checker knows.
struct STypeInfo
{
    // Numbers or texts in one element: 3 for float3, 16 for matrix4d. TypedValue holds every
    // element to this count.
    int m_nArity = 1;
    // 'i' integer, 'f' float, 'd' double, 'b' bool, 's' string or token, 'a' asset, 'm' matrix
    char m_cKind = 'f';
};

// Looks up a type by its name without "[]"; TypedValue and ReadProperty strip the brackets first.
// A type missing from the table is reported as unknown by the callers, so a new value type in the
// writer needs an entry here. The half types have kind 'f' and are read as float.
inline std::optional<STypeInfo> FindType(const std::string& strBase)
{
    static const std::map<std::string, STypeInfo> kmapTypes = {
        {"bool", {1, 'b'}},      {"int", {1, 'i'}},        {"uint", {1, 'i'}},      {"int64", {1, 'i'}},
        {"uint64", {1, 'i'}},    {"uchar", {1, 'i'}},      {"half", {1, 'f'}},      {"float", {1, 'f'}},
        {"double", {1, 'd'}},    {"string", {1, 's'}},     {"token", {1, 's'}},     {"asset", {1, 'a'}},
        {"float2", {2, 'f'}},    {"float3", {3, 'f'}},     {"float4", {4, 'f'}},    {"double2", {2, 'd'}},
        {"double3", {3, 'd'}},   {"double4", {4, 'd'}},    {"half2", {2, 'f'}},     {"half3", {3, 'f'}},
        {"half4", {4, 'f'}},     {"int2", {2, 'i'}},       {"int3", {3, 'i'}},      {"int4", {4, 'i'}},
        {"point3f", {3, 'f'}},   {"normal3f", {3, 'f'}},   {"vector3f", {3, 'f'}},  {"color3f", {3, 'f'}},
        {"color4f", {4, 'f'}},   {"texCoord2f", {2, 'f'}}, {"quath", {4, 'f'}},     {"quatf", {4, 'f'}},
        {"quatd", {4, 'd'}},     {"matrix2d", {4, 'm'}},   {"matrix3d", {9, 'm'}},  {"matrix4d", {16, 'm'}},
        {"point3d", {3, 'd'}},   {"normal3d", {3, 'd'}},   {"vector3d", {3, 'd'}},  {"color3d", {3, 'd'}},
        {"texCoord2d", {2, 'd'}},
    };
    const auto it = kmapTypes.find(strBase);
    if (it == kmapTypes.end())
        return std::nullopt;
    return it->second;
}

// A recursive descent over the tokens that stores the prims in the result. It does not throw:
// after the first error m_bFailed is set, calls already under way may still run a few steps, and
// each loop tests Failed to get out. New loops must do the same or they can spin at the End token.
class CParser
{
public:
    // The token list must hold at least one token, since Peek and Next clamp to size() - 1. The
    // tokenizer's End token sees to that.
    CParser(std::vector<SToken> aTokens, SResult& result, bool bShortestNumbers)
        : m_aTokens(std::move(aTokens)), m_result(result), m_bShortestNumbers(bShortestNumbers)
    {
    }

    void Run()
    {
        SkipNewlines();
        if (IsPunct("("))
            ReadLayerMetadata();
        // Root prims share one set of names, just as the children of a prim do, so a second
        // "/Tree" is found as a duplicate.
        std::set<std::string> setRoots;
        while (!Failed())
        {
            SkipNewlines();
            if (Peek().m_eKind == EToken::End)
                break;
            ReadPrim(std::string(), setRoots);
        }
    }

private:
    // Looking past the end gives the End token again, so callers may look ahead without testing
    // the length.
    const SToken& Peek(std::size_t uAhead = 0) const { return m_aTokens[std::min(m_uPos + uAhead, m_aTokens.size() - 1)]; }
    // Returns a copy and steps on, even past the end; Peek then keeps answering with the last
    // token.
    SToken Next() { return m_aTokens[std::min(m_uPos++, m_aTokens.size() - 1)]; }
    bool IsPunct(const char* sz) const { return Peek().m_eKind == EToken::Punct && Peek().m_strText == sz; }
    bool IsWord(const char* sz) const { return Peek().m_eKind == EToken::Word && Peek().m_strText == sz; }
    bool Failed() const { return m_bFailed; }
    // Keeps the first error alone, because what follows it is mostly the parser having lost its
    // place. The line is that of the token about to be read, which can lie just behind the faulty
    // one.
    void Error(const std::string& strText)
    {
        if (!m_bFailed)
            m_result.m_astrErrors.push_back("line " + std::to_string(Peek().m_nLine) + ": " + strText);
        m_bFailed = true;
    }
    // A ";" separates statements like a line end, so both are skipped between statements. Inside
    // values and brackets SkipNewlinesInside is used instead, where a ";" is an error.
    void SkipNewlines()
    {
        while (Peek().m_eKind == EToken::Newline || IsPunct(";"))
            ++m_uPos;
    }
    // Steps over the given sign or records an error and stays put. Callers go on either way and
    // rely on Failed at their next test.
    void Expect(const char* sz)
    {
        if (!IsPunct(sz))
            Error(std::string("expected '") + sz + "', found '" + Peek().m_strText + "'");
        else
            ++m_uPos;
    }
    // A statement ends at a line end or ";", or directly before a closing ")" or "}", as in (
    // interpolation = "vertex" ). The closing sign is left for the caller's loop to consume. Two
    // statements on one line without a ";" between them are an error.
    void EndStatement()
    {
        if (Peek().m_eKind == EToken::Newline || IsPunct(";"))
            ++m_uPos;
        else if (!IsPunct(")") && !IsPunct("}"))
            Error("statement not ended before '" + Peek().m_strText + "'");
    }

    // Any value, with its tokens kept for the typed check.
    struct SRaw
    {
        // Tells [] and [1] from a plain 1: a scalar is stored as one element too, so the element
        // count alone would not show the difference.
        bool m_bArray = false;
        bool m_bNone = false;
        // Elements: each a list of scalar tokens with the tuple nesting they came in.
        struct SElement
        {
            std::vector<SToken> m_aScalars;
            // Tuples directly inside the outer tuple, which are the rows of a matrix: ((1, 0), (0,
            // 1)) has 4 scalars and 2 groups, while (1, 0, 0, 1) has the same 4 scalars and none.
            int m_nGroups = 0;
            bool m_bTuple = false;
        };
        std::vector<SElement> m_aElements;
    };

    // Collects the scalars of one array element, calling itself for nested tuples. nDepth is 0 for
    // the element itself and 1 for the tuples directly inside it. Types are not looked at here, as
    // the raw value does not know its type; TypedValue compares the counts afterwards.
    void ReadScalarOrTuple(SRaw::SElement& element, int nDepth)
    {
        SkipNewlinesInside();
        if (IsPunct("("))
        {
            ++m_uPos;
            element.m_bTuple = true;
            if (nDepth == 1)
                ++element.m_nGroups;
            bool bFirst = true;
            for (;;)
            {
                SkipNewlinesInside();
                if (IsPunct(")"))
                {
                    ++m_uPos;
                    break;
                }
                if (!bFirst)
                {
                    // A comma may also stand before the closing bracket, so after each one the end
                    // is tested again before another value is asked for.
                    Expect(",");
                    SkipNewlinesInside();
                    if (IsPunct(")"))
                    {
                        ++m_uPos;
                        break;
                    }
                }
                if (Failed())
                    return;
                ReadScalarOrTuple(element, nDepth + 1);
                bFirst = false;
            }
            return;
        }
        const SToken& token = Peek();
        if (token.m_eKind == EToken::Number || token.m_eKind == EToken::String || token.m_eKind == EToken::Asset ||
            (token.m_eKind == EToken::Word && (token.m_strText == "true" || token.m_strText == "false")))
        {
            element.m_aScalars.push_back(Next());
            return;
        }
        Error("not a value: '" + token.m_strText + "'");
    }
    void SkipNewlinesInside()
    {
        while (Peek().m_eKind == EToken::Newline)
            ++m_uPos;
    }
    // A type word with its "[]" for arrays.
    std::string ReadTypeName()
    {
        // Takes the next token whatever it is; whether it names a type is found out later by
        // FindType.
        std::string strType = Next().m_strText;
        if (IsPunct("[") && Peek(1).m_eKind == EToken::Punct && Peek(1).m_strText == "]")
        {
            m_uPos += 2;
            strType += "[]";
        }
        return strType;
    }

    // Reads None, an array or a single value without knowing its type. An empty array comes back
    // with m_bArray set and no elements, which TypedValue accepts for any array type it knows.
    SRaw ReadRawValue()
    {
        SRaw raw;
        if (IsWord("None"))
        {
            ++m_uPos;
            raw.m_bNone = true;
            return raw;
        }
        if (IsPunct("["))
        {
            ++m_uPos;
            raw.m_bArray = true;
            bool bFirst = true;
            for (;;)
            {
                SkipNewlinesInside();
                if (IsPunct("]"))
                {
                    ++m_uPos;
                    break;
                }
                if (!bFirst)
                {
                    if (!IsPunct(","))
                    {
                        Error("missing ',' in an array before '" + Peek().m_strText + "'");
                        return raw;
                    }
                    ++m_uPos;
                    SkipNewlinesInside();
                    if (IsPunct("]"))
                    {
                        ++m_uPos;
                        break;
                    }
                }
                // The reference stays good until the next emplace_back, by which time the element
                // has been filled.
                SRaw::SElement& element = raw.m_aElements.emplace_back();
                ReadScalarOrTuple(element, 0);
                if (Failed())
                    return raw;
                bFirst = false;
            }
            return raw;
        }
        SRaw::SElement& element = raw.m_aElements.emplace_back();
        ReadScalarOrTuple(element, 0);
        return raw;
    }

    // Turns raw tokens into numbers or texts under the declared type, and refuses unknown types, a
    // scalar where an array belongs or the reverse, wrong tuple sizes and tokens of the wrong
    // kind. None fits every type and is returned before the type is even looked up.
    SValue TypedValue(const SRaw& raw, const std::string& strType)
    {
        SValue value;
        value.m_bNone = raw.m_bNone;
        if (raw.m_bNone)
            return value;
        const bool bArrayType = strType.size() > 2 && strType.compare(strType.size() - 2, 2, "[]") == 0;
        const std::string strBase = bArrayType ? strType.substr(0, strType.size() - 2) : strType;
        const std::optional<STypeInfo> info = FindType(strBase);
        if (!info)
        {
            Error("unknown type '" + strType + "'");
            return value;
        }
        // For float3[] the value (1, 2, 3) is refused and [(1, 2, 3)] is accepted, since the
        // brackets must agree with the "[]" of the type.
        if (raw.m_bArray != bArrayType)
        {
            Error(bArrayType ? "scalar given to array type " + strType : "array given to scalar type " + strType);
            return value;
        }
        value.m_bArray = bArrayType;
        value.m_uElements = raw.m_aElements.size();
        for (const SRaw::SElement& element : raw.m_aElements)
        {
            const int nArity = info->m_nArity;
            const bool bMatrix = info->m_cKind == 'm';
            // Rows a matrix must be written in: 16 numbers make 4, 9 make 3, 4 make 2. The result
            // matters for matrix types alone.
            const int nRows = nArity == 16 ? 4 : nArity == 9 ? 3 : 2;
            // Three conditions on an element: the number of scalars, a tuple exactly when the type
            // has more than one number, and the rows for a matrix. So (1) is refused for float,
            // (1, 2) for float3, and sixteen numbers in one flat tuple for matrix4d.
            if (int(element.m_aScalars.size()) != nArity || (nArity > 1) != element.m_bTuple ||
                (bMatrix && element.m_nGroups != nRows))
            {
                Error("wrong arity for " + strType);
                return value;
            }
            for (const SToken& token : element.m_aScalars)
            {
                const char cKind = info->m_cKind;
                if (cKind == 's')
                {
                    if (token.m_eKind != EToken::String)
                        Error("not a string for " + strType);
                    value.m_astrTexts.push_back(token.m_strText);
                }
                else if (cKind == 'a')
                {
                    if (token.m_eKind != EToken::Asset)
                        Error("not an asset path for " + strType);
                    value.m_astrTexts.push_back(token.m_strText);
                }
                else if (cKind == 'b')
                {
                    // A bool may be written as true, false, 0 or 1. The words need no closer look,
                    // as ReadScalarOrTuple lets no others through.
                    if (token.m_eKind != EToken::Word && !(token.m_strText == "0" || token.m_strText == "1"))
                        Error("not a bool");
                    value.m_adNumbers.push_back(token.m_strText == "true" || token.m_strText == "1" ? 1.0 : 0.0);
                }
                else
                {
                    if (token.m_eKind != EToken::Number)
                    {
                        Error("not a number for " + strType + ": '" + token.m_strText + "'");
                        return value;
                    }
                    value.m_adNumbers.push_back(ReadNumber(token.m_strText, cKind));
                }
            }
        }
        return value;
    }

    // Converts a number's text under the kind of its type. The whole text must be used up, and a
    // value out of the type's range is an error too, such as 1e50 for a float.
    double ReadNumber(const std::string& strText, char cKind)
    {
        if (strText == "inf" || strText == "-inf" || strText == "nan")
            return strText == "nan" ? std::nan("") : strText == "inf" ? HUGE_VAL : -HUGE_VAL;
        const char* pEnd = strText.data() + strText.size();
        if (cKind == 'i')
        {
            // "1.0" is no whole number here, because the conversion stops at the point. The value
            // is handed on as a double, which is exact up to 2^53.
            std::int64_t n = 0;
            const auto result = std::from_chars(strText.data(), pEnd, n);
            if (result.ec != std::errc() || result.ptr != pEnd)
                Error("not a whole number: '" + strText + "'");
            return double(n);
        }
        // A float written by our writer is the shortest text of its value: it must read back to
        // exactly that text.
        char acBack[40];
        if (cKind == 'f')
        {
            float f = 0.0f;
            const auto result = std::from_chars(strText.data(), pEnd, f);
            if (result.ec != std::errc() || result.ptr != pEnd)
                Error("unreadable number: '" + strText + "'");
            const auto back = std::to_chars(acBack, acBack + sizeof(acBack), f);
            // With the test on, "1.50" fails because its float is written back as "1.5". Reading
            // as float and not as double matters: "0.1" would otherwise be measured against the
            // wrong precision. The caller switches the test off for texts written by hand.
            if (m_bShortestNumbers && std::string(acBack, back.ptr) != strText)
                Error("'" + strText + "' is not the shortest text of its float");
            return double(f);
        }
        double d = 0.0;
        const auto result = std::from_chars(strText.data(), pEnd, d);
        if (result.ec != std::errc() || result.ptr != pEnd)
            Error("unreadable number: '" + strText + "'");
        const auto back = std::to_chars(acBack, acBack + sizeof(acBack), d);
        if (m_bShortestNumbers && std::string(acBack, back.ptr) != strText)
            Error("'" + strText + "' is not the shortest text of its double");
        return d;
    }

    // Reads typed entries between braces. With pOut null the entries are checked and dropped,
    // which is how nested dictionaries and the customData of prims are handled. Of the others only
    // text values are kept, so a number in customLayerData is checked but not stored.
    void ReadDictionary(std::map<std::string, std::string>* pOut)
    {
        Expect("{");
        for (;;)
        {
            SkipNewlines();
            if (IsPunct("}") || Failed())
            {
                ++m_uPos;
                return;
            }
            // Each entry begins with its type. In key = "x" the second token is a sign and not a
            // name, which shows that the type was left out.
            if (Peek().m_eKind != EToken::Word || Peek(1).m_eKind == EToken::Punct)
            {
                Error("untyped dictionary entry '" + Peek().m_strText + "'");
                return;
            }
            const std::string strType = ReadTypeName();
            const SToken key = Next();
            if (key.m_eKind != EToken::Word && key.m_eKind != EToken::String)
            {
                Error("bad dictionary key");
                return;
            }
            Expect("=");
            if (strType == "dictionary")
            {
                ReadDictionary(nullptr);
            }
            else
            {
                const SValue value = TypedValue(ReadRawValue(), strType);
                if (pOut != nullptr && !value.m_astrTexts.empty())
                    (*pOut)[key.m_strText] = value.m_astrTexts[0];
            }
            EndStatement();
        }
    }

    // Steps to the next entry of a "( ... )" block, past comments in quotes; false at its end.
    bool NextMetadataEntry()
    {
        for (;;)
        {
            SkipNewlines();
            if (IsPunct(")") || Failed())
            {
                ++m_uPos;
                return false;
            }
            // A bare string among the metadata is a comment and has no "=". It must be stepped
            // over here, or the callers would take it for the name of an entry.
            if (Peek().m_eKind != EToken::String)
                return true;
            ++m_uPos;
            EndStatement();
        }
    }

    void ReadLayerMetadata()
    {
        Expect("(");
        while (NextMetadataEntry())
        {
            const std::string strName = Next().m_strText;
            Expect("=");
            // These two hold a dictionary, which ReadRawValue cannot read because it knows no
            // braces.
            if (strName == "customLayerData" || strName == "customData")
            {
                ReadDictionary(&m_result.m_mapCustomLayerData);
            }
            else
            {
                const SRaw raw = ReadRawValue();
                // An empty array or None has no first scalar, so such an entry leaves no trace in
                // the map.
                if (!raw.m_aElements.empty() && !raw.m_aElements[0].m_aScalars.empty())
                    m_result.m_mapLayerMetadata[strName] = raw.m_aElements[0].m_aScalars[0].m_strText;
            }
            EndStatement();
        }
    }

    // Reads None, one path, or a list of paths in brackets, for relationships and connections.
    // None and [] both give an empty list. Whether the targets exist is left to the semantic pass,
    // since a target may stand further down in the file.
    std::vector<std::string> ReadTargets(bool bPaths)
    {
        std::vector<std::string> astrTargets;
        auto One = [&]()
        {
            if (Peek().m_eKind != EToken::Path)
            {
                Error(std::string(bPaths ? "target" : "item") + " is not in <>: '" + Peek().m_strText + "'");
                return;
            }
            astrTargets.push_back(Next().m_strText);
        };
        if (IsWord("None"))
        {
            ++m_uPos;
            return astrTargets;
        }
        if (!IsPunct("["))
        {
            One();
            return astrTargets;
        }
        ++m_uPos;
        for (;;)
        {
            SkipNewlinesInside();
            if (IsPunct("]") || Failed())
            {
                ++m_uPos;
                break;
            }
            if (!astrTargets.empty())
            {
                Expect(",");
                SkipNewlinesInside();
                if (IsPunct("]"))
                {
                    ++m_uPos;
                    break;
                }
            }
            One();
        }
        // Runs after the list has been read. The targets keep their written order, which matters
        // for "prototypes", where instances refer to them by position.
        std::set<std::string> setSeen;
        for (const std::string& strTarget : astrTargets)
            if (!setSeen.insert(strTarget).second)
                Error("repeated target <" + strTarget + ">");
        return astrTargets;
    }

    // Reads the block in parentheses behind a prim's name. The apiSchemas are kept, because the
    // check of material bindings asks for them; the other entries are tested for their form and
    // dropped.
    void ReadPrimMetadata(SPrim& prim)
    {
        Expect("(");
        while (NextMetadataEntry())
        {
            if (IsWord("prepend") || IsWord("append") || IsWord("add") || IsWord("delete") || IsWord("reorder"))
                ++m_uPos;
            const std::string strName = Next().m_strText;
            Expect("=");
            if (strName == "customData")
            {
                ReadDictionary(nullptr);
            }
            else
            {
                const SRaw raw = ReadRawValue();
                if (strName == "apiSchemas")
                {
                    std::set<std::string> setSeen;
                    for (const SRaw::SElement& element : raw.m_aElements)
                        for (const SToken& token : element.m_aScalars)
                        {
                            if (token.m_eKind != EToken::String)
                                Error("apiSchemas entry not quoted");
                            if (!setSeen.insert(token.m_strText).second)
                                Error("repeated apiSchemas entry " + token.m_strText);
                            prim.m_astrApiSchemas.push_back(token.m_strText);
                        }
                }
                else
                {
                    for (const SRaw::SElement& element : raw.m_aElements)
                        for (const SToken& token : element.m_aScalars)
                            if (token.m_eKind == EToken::Word && token.m_strText != "true" && token.m_strText != "false")
                                Error("unquoted metadata value");
                }
            }
            EndStatement();
        }
    }

    // Reads one relationship or attribute statement: first the qualifiers in whatever order they
    // come, then "rel" or a type, the name, and an optional value and metadata. Because the
    // tokenizer keeps dotted names whole, the suffix decides whether the value is a default, a set
    // of samples or connections.
    void ReadProperty(SPrim& prim)
    {
        bool bUniform = false;
        bool bCustom = false;
        std::string strListOp;
        for (;;)
        {
            if (IsWord("custom"))
                bCustom = true;
            else if (IsWord("uniform") || IsWord("varying"))
                bUniform = IsWord("uniform");
            else if (IsWord("prepend") || IsWord("append") || IsWord("add") || IsWord("delete") || IsWord("reorder"))
                strListOp = Peek().m_strText;
            else
                break;
            ++m_uPos;
        }
        (void)bCustom;
        if (IsWord("rel"))
        {
            ++m_uPos;
            const std::string strName = Next().m_strText;
            std::vector<std::string> astrTargets;
            if (IsPunct("="))
            {
                ++m_uPos;
                astrTargets = ReadTargets(true);
            }
            // A relationship declared without "=" is stored with no targets, so that it still
            // counts as present.
            prim.m_mapRelationships[strName] = astrTargets;
            EndStatement();
            return;
        }
        if (Peek().m_eKind != EToken::Word)
        {
            Error("expected a property, found '" + Peek().m_strText + "'");
            return;
        }
        const std::string strType = ReadTypeName();
        if (Peek().m_eKind != EToken::Word)
        {
            Error("expected a property name after '" + strType + "'");
            return;
        }
        std::string strName = Next().m_strText;
        std::string strSuffix;
        for (const char* szSuffix : {".timeSamples", ".connect"})
        {
            // For "points.timeSamples" the last 12 characters match, which leaves the name
            // "points" and the suffix for the choice below. The name must be longer than the
            // suffix, so that something remains of it.
            const std::size_t uLength = std::strlen(szSuffix);
            if (strName.size() > uLength && strName.compare(strName.size() - uLength, uLength, szSuffix) == 0)
            {
                strSuffix = szSuffix;
                strName.erase(strName.size() - uLength);
            }
        }
        const bool bArrayType = strType.size() > 2 && strType.compare(strType.size() - 2, 2, "[]") == 0;
        if (!FindType(bArrayType ? strType.substr(0, strType.size() - 2) : strType))
        {
            Error("unknown type '" + strType + "'");
            return;
        }
        const bool bKnown = prim.m_mapAttributes.count(strName) != 0;
        // Creates the entry even when no value follows. Shader outputs are declared this way, as
        // in "float3 outputs:rgb", and connections to them are looked up in this map.
        SAttribute& attribute = prim.m_mapAttributes[strName];
        // bKnown has to be taken before the entry is created, as a fresh entry has an empty type
        // and would otherwise seem to contradict the statement.
        if (bKnown && (attribute.m_strType != strType || attribute.m_bUniform != bUniform))
            Error("attribute " + strName + " declared with two types or variabilities");
        // Set before the value is read, because ReadSamples takes the type of its samples from the
        // attribute.
        attribute.m_strType = strType;
        attribute.m_bUniform = bUniform;
        if (IsPunct("="))
        {
            ++m_uPos;
            if (strSuffix == ".connect")
            {
                for (const std::string& strTarget : ReadTargets(true))
                    attribute.m_astrConnections.push_back(strTarget);
            }
            else if (strSuffix == ".timeSamples")
            {
                if (bUniform)
                    Error("time samples on uniform " + strName);
                ReadSamples(attribute);
            }
            else
            {
                attribute.m_default = TypedValue(ReadRawValue(), strType);
            }
        }
        if (IsPunct("("))
        {
            ++m_uPos;
            for (;;)
            {
                SkipNewlines();
                if (IsPunct(")") || Failed())
                {
                    ++m_uPos;
                    break;
                }
                const std::string strKey = Next().m_strText;
                Expect("=");
                const SRaw raw = ReadRawValue();
                if (strKey == "interpolation" && !raw.m_aElements.empty() && !raw.m_aElements[0].m_aScalars.empty())
                {
                    if (raw.m_aElements[0].m_aScalars[0].m_eKind != EToken::String)
                        Error("unquoted interpolation");
                    attribute.m_strInterpolation = raw.m_aElements[0].m_aScalars[0].m_strText;
                }
                EndStatement();
            }
        }
        else if (Peek().m_eKind == EToken::Newline && Peek(1).m_eKind == EToken::Punct && Peek(1).m_strText == "(")
        {
            Error("line end before the metadata of " + strName);
            return;
        }
        EndStatement();
    }

    // Reads time: value pairs between braces, separated by commas, with one allowed after the
    // last. Every sample is typed like a default value, and None is accepted as a sample.
    void ReadSamples(SAttribute& attribute)
    {
        Expect("{");
        bool bFirst = true;
        for (;;)
        {
            SkipNewlinesInside();
            if (IsPunct("}") || Failed())
            {
                ++m_uPos;
                return;
            }
            if (!bFirst)
            {
                if (!IsPunct(","))
                {
                    Error("missing ',' between time samples");
                    return;
                }
                ++m_uPos;
                SkipNewlinesInside();
                if (IsPunct("}"))
                {
                    ++m_uPos;
                    return;
                }
            }
            if (Peek().m_eKind != EToken::Number)
            {
                Error("time sample without a time");
                return;
            }
            // Times are read as double whatever the attribute's type, and the rule of the shortest
            // text applies to them as well.
            const double dTime = ReadNumber(Next().m_strText, 'd');
            Expect(":");
            if (Peek().m_eKind == EToken::Newline)
            {
                Error("line end after a time sample's ':'");
                return;
            }
            attribute.m_mapSamples[dTime] = TypedValue(ReadRawValue(), attribute.m_strType);
            bFirst = false;
        }
    }

    // Reads one prim with everything inside it, calling itself for the children. strParent is
    // empty for a root, which gives "/Tree"; a child of that becomes "/Tree/Trunk". The prim
    // enters the map after its closing brace, so children are stored before their parent and a
    // prim broken off by an error is not stored at all.
    void ReadPrim(const std::string& strParent, std::set<std::string>& setSiblings)
    {
        const std::string strSpecifier = Next().m_strText;
        if (strSpecifier != "def" && strSpecifier != "over" && strSpecifier != "class")
        {
            Error("expected a prim, found '" + strSpecifier + "'");
            return;
        }
        std::string strType;
        // The type is optional: def "Group" is a prim without one, and the semantic pass then
        // checks just its references.
        if (Peek().m_eKind == EToken::Word)
            strType = Next().m_strText;
        if (Peek().m_eKind != EToken::String)
        {
            Error("prim name not quoted");
            return;
        }
        const std::string strName = Next().m_strText;
        if (!IsIdentifier(strName))
        {
            Error("bad prim name '" + strName + "'");
            return;
        }
        if (!setSiblings.insert(strName).second)
        {
            Error("duplicate prim name '" + strName + "'");
            return;
        }
        const std::string strPath = strParent + "/" + strName;
        SPrim prim;
        prim.m_strPath = strPath;
        prim.m_strType = strType;
        prim.m_strSpecifier = strSpecifier;
        // The parentheses and the brace may stand on lines of their own, unlike the metadata of an
        // attribute.
        SkipNewlinesInside();
        if (IsPunct("("))
            ReadPrimMetadata(prim);
        SkipNewlinesInside();
        Expect("{");
        std::set<std::string> setChildren;
        for (;;)
        {
            SkipNewlines();
            if (Failed())
                return;
            if (IsPunct("}"))
            {
                ++m_uPos;
                break;
            }
            if (IsWord("def") || IsWord("over") || IsWord("class"))
            {
                const std::size_t uBefore = setChildren.size();
                ReadPrim(strPath, setChildren);
                if (setChildren.size() > uBefore)
                    prim.m_astrChildren.push_back(strPath + "/" + *std::prev(setChildren.end()));
            }
            else
            {
                ReadProperty(prim);
            }
        }
        if (Peek().m_eKind != EToken::Newline && Peek().m_eKind != EToken::End)
            Error("'" + Peek().m_strText + "' after a prim's '}' on its line");
        if (strParent.empty())
            m_result.m_astrRoots.push_back(strPath);
        m_result.m_mapPrims[strPath] = std::move(prim);
    }

    std::vector<SToken> m_aTokens;
    std::size_t m_uPos = 0;
    SResult& m_result;
    // Numbers our writer makes read back bit for bit from their shortest text; hand-written files
    // may spell them otherwise.
    bool m_bShortestNumbers = true;
    bool m_bFailed = false;
};

// The value an attribute has at a time: its sample there (or the nearest held one), else its default.
inline const SValue* ValueAt(const SAttribute& attribute, std::optional<double> time)
{
    if (time && !attribute.m_mapSamples.empty())
    {
        // upper_bound finds the first sample after the time, and one step back gives the sample
        // held there. With samples at 1 and 5, time 3 gives the one at 1 and time 5 the one at 5.
        // Time 0 is before both and takes the first. Values are not interpolated.
        auto it = attribute.m_mapSamples.upper_bound(*time);
        if (it != attribute.m_mapSamples.begin())
            --it;
        return &it->second;
    }
    if (!time && attribute.m_default)
        return &*attribute.m_default;
    // Reached without a time when there is no default: the first sample then stands in, so that an
    // animated mesh is checked in the pass without a time too.
    if (!attribute.m_mapSamples.empty())
        return &attribute.m_mapSamples.begin()->second;
    // Null means that the attribute was declared but given neither a default nor samples.
    return attribute.m_default ? &*attribute.m_default : nullptr;
}

// Compares parsed prims with one another, which needs the whole file because references may point
// forward. Its errors name a prim path instead of a line, and one prim can cause several.
class CSemantics
{
public:
    explicit CSemantics(SResult& result) : m_result(result) {}

    void Run()
    {
        const auto itDefault = m_result.m_mapLayerMetadata.find("defaultPrim");
        if (itDefault != m_result.m_mapLayerMetadata.end() && m_result.m_mapPrims.count("/" + itDefault->second) == 0)
            Error("defaultPrim " + itDefault->second + " names no root prim");
        // References are checked for every prim, the rest by type. Prims of other types, and those
        // with none, get no further check.
        for (const auto& [strPath, prim] : m_result.m_mapPrims)
        {
            CheckReferences(prim);
            if (prim.m_strType == "Mesh")
                CheckMesh(prim);
            else if (prim.m_strType == "PointInstancer")
                CheckInstancer(prim);
            else if (prim.m_strType == "BasisCurves")
                CheckCurves(prim);
            else if (prim.m_strType == "Material")
                CheckMaterial(prim);
            else if (prim.m_strType == "Shader")
                CheckShader(prim);
        }
    }

private:
    void Error(const std::string& strText) { m_result.m_astrErrors.push_back(strText); }

    void CheckReferences(const SPrim& prim)
    {
        for (const auto& [strName, astrTargets] : prim.m_mapRelationships)
            for (const std::string& strTarget : astrTargets)
            {
                // Relationship targets are looked up as prims, so each must be the path of a prim
                // in this file.
                const auto it = m_result.m_mapPrims.find(strTarget);
                if (it == m_result.m_mapPrims.end())
                    Error(prim.m_strPath + "." + strName + " targets missing <" + strTarget + ">");
                else if (strName.rfind("material:binding", 0) == 0 && it->second.m_strType != "Material")
                    Error(prim.m_strPath + " binds <" + strTarget + ">, which is no Material");
                if (strName.rfind("material:binding", 0) == 0 &&
                    std::find(prim.m_astrApiSchemas.begin(), prim.m_astrApiSchemas.end(), "MaterialBindingAPI") ==
                        prim.m_astrApiSchemas.end())
                    Error(prim.m_strPath + " binds a material without MaterialBindingAPI");
            }
        for (const auto& [strName, attribute] : prim.m_mapAttributes)
            for (const std::string& strTarget : attribute.m_astrConnections)
            {
                // Splits "/Mat/Tex.outputs:rgb" at the last dot into the prim and the attribute.
                // Without a dot the lookup gives end(), and the test below stops there before it
                // uses uDot.
                const std::size_t uDot = strTarget.rfind('.');
                const auto it = uDot == std::string::npos ? m_result.m_mapPrims.end()
                                                          : m_result.m_mapPrims.find(strTarget.substr(0, uDot));
                if (it == m_result.m_mapPrims.end() || it->second.m_mapAttributes.count(strTarget.substr(uDot + 1)) == 0)
                    Error(prim.m_strPath + "." + strName + " connects to missing <" + strTarget + ">");
            }
    }

    // The times at which a prim has to be checked: no time at all, which stands for the defaults,
    // and each time at which one of its attributes has a sample. A time taken from one attribute
    // also tests the held values of the others against it.
    static std::set<std::optional<double>> Times(const SPrim& prim)
    {
        std::set<std::optional<double>> setTimes{std::nullopt};
        for (const auto& [strName, attribute] : prim.m_mapAttributes)
            for (const auto& [dTime, value] : attribute.m_mapSamples)
                setTimes.insert(dTime);
        return setTimes;
    }

    // Elements an interpolation asks for.
    static std::size_t Expected(const std::string& strInterpolation, std::size_t uFaces, std::size_t uPoints,
                                std::size_t uCorners)
    {
        if (strInterpolation == "uniform")
            return uFaces;
        if (strInterpolation == "vertex" || strInterpolation == "varying" || strInterpolation.empty())
            return uPoints;
        if (strInterpolation == "faceVarying")
            return uCorners;
        return 1;
    }

    // Tests the topology first and then everything sized by it, again for each time, since points
    // and faces may change between samples. An index out of range is reported once per list and
    // time, so that a broken mesh does not flood the error list.
    void CheckMesh(const SPrim& prim)
    {
        for (const std::optional<double>& time : Times(prim))
        {
            const std::string strWhere = prim.m_strPath + (time ? " at " + std::to_string(*time) : std::string());
            const auto Get = [&](const char* szName) -> const SValue*
            {
                const auto it = prim.m_mapAttributes.find(szName);
                return it != prim.m_mapAttributes.end() ? ValueAt(it->second, time) : nullptr;
            };
            const SValue* pPoints = Get("points");
            const SValue* pCounts = Get("faceVertexCounts");
            const SValue* pIndices = Get("faceVertexIndices");
            const std::size_t uPoints = pPoints != nullptr ? pPoints->m_uElements : 0;
            std::size_t uSum = 0;
            if (pCounts != nullptr)
                for (double d : pCounts->m_adNumbers)
                {
                    if (d < 3)
                        Error(strWhere + ": a face with fewer than 3 corners");
                    // The lower bound of 0 is needed because converting a negative double to an
                    // unsigned type is undefined.
                    uSum += std::size_t(std::max(d, 0.0));
                }
            const std::size_t uCorners = pIndices != nullptr ? pIndices->m_uElements : 0;
            // Each face uses up as many indices as its count says: counts 4 and 3 need exactly 7
            // indices. The loops that use uCorners below depend on the same number.
            if (uSum != uCorners)
                Error(strWhere + ": face counts sum to " + std::to_string(uSum) + ", indices " + std::to_string(uCorners));
            if (pIndices != nullptr)
                for (double d : pIndices->m_adNumbers)
                    if (d < 0 || d >= double(uPoints))
                    {
                        Error(strWhere + ": face vertex index out of range");
                        break;
                    }
            const std::size_t uFaces = pCounts != nullptr ? pCounts->m_uElements : 0;
            for (const auto& [strName, attribute] : prim.m_mapAttributes)
            {
                // The ":indices" companions are left out here, as they are checked together with
                // the primvar they belong to.
                const bool bPrimvar = strName.rfind("primvars:", 0) == 0 && strName.find(":indices") == std::string::npos;
                if (!bPrimvar && strName != "normals" && strName != "velocities")
                    continue;
                const SValue* pValue = ValueAt(attribute, time);
                if (pValue == nullptr)
                    continue;
                const std::size_t uExpected = Expected(attribute.m_strInterpolation, uFaces, uPoints, uCorners);
                const auto itIndices = prim.m_mapAttributes.find(strName + ":indices");
                // With indices it is their number that must fit the interpolation, and the values
                // may be fewer because they are shared. Four values can serve 24 corners, provided
                // that each index lies from 0 to 3.
                if (itIndices != prim.m_mapAttributes.end())
                {
                    const SValue* pIndexValues = ValueAt(itIndices->second, time);
                    if (pIndexValues == nullptr || pIndexValues->m_uElements != uExpected)
                        Error(strWhere + ": " + strName + " has the wrong number of indices");
                    else
                        for (double d : pIndexValues->m_adNumbers)
                            if (d < 0 || d >= double(pValue->m_uElements))
                            {
                                Error(strWhere + ": " + strName + " index out of range");
                                break;
                            }
                }
                else if (pValue->m_uElements != uExpected)
                {
                    Error(strWhere + ": " + strName + " has " + std::to_string(pValue->m_uElements) + " elements, "
                          + std::to_string(uExpected) + " expected");
                }
            }
            const auto itOrder = prim.m_mapAttributes.find("xformOpOrder");
            // Each transform op named in the order must exist as an attribute of the same prim,
            // such as "xformOp:translate".
            if (itOrder != prim.m_mapAttributes.end() && itOrder->second.m_default)
                for (const std::string& strOp : itOrder->second.m_default->m_astrTexts)
                    if (prim.m_mapAttributes.count(strOp) == 0)
                        Error(strWhere + ": " + strOp + " is in xformOpOrder but not authored");
            for (const std::string& strChild : prim.m_astrChildren)
            {
                const SPrim& child = m_result.m_mapPrims[strChild];
                if (child.m_strType != "GeomSubset")
                    continue;
                const auto it = child.m_mapAttributes.find("indices");
                const SValue* pFaces = it != child.m_mapAttributes.end() ? ValueAt(it->second, time) : nullptr;
                // New for each subset, so a face listed twice in one subset is an error, while two
                // subsets that share a face are not compared.
                std::set<double> setSeen;
                if (pFaces != nullptr)
                    for (double d : pFaces->m_adNumbers)
                        if (d < 0 || d >= double(uFaces) || !setSeen.insert(d).second)
                        {
                            Error(strWhere + ": subset " + strChild + " holds a face out of range or twice");
                            break;
                        }
            }
        }
    }

    // Checks the values without a time. Positions set the number of instances, and the other
    // arrays, where given, must have as many elements.
    void CheckInstancer(const SPrim& prim)
    {
        const auto itTargets = prim.m_mapRelationships.find("prototypes");
        const std::size_t uTargets = itTargets != prim.m_mapRelationships.end() ? itTargets->second.size() : 0;
        const auto Get = [&](const char* szName) -> const SValue*
        {
            const auto it = prim.m_mapAttributes.find(szName);
            return it != prim.m_mapAttributes.end() ? ValueAt(it->second, std::nullopt) : nullptr;
        };
        const SValue* pPositions = Get("positions");
        if (pPositions == nullptr)
        {
            Error(prim.m_strPath + ": instancer without positions");
            return;
        }
        for (const char* szName : {"protoIndices", "orientations", "scales"})
            if (const SValue* pValue = Get(szName); pValue != nullptr && pValue->m_uElements != pPositions->m_uElements)
                Error(prim.m_strPath + ": " + szName + " differs in length from positions");
        if (const SValue* pIndices = Get("protoIndices"))
            for (double d : pIndices->m_adNumbers)
                if (d < 0 || d >= double(uTargets))
                {
                    Error(prim.m_strPath + ": prototype index out of range");
                    break;
                }
        if (const SValue* pOrientations = Get("orientations"))
            for (std::size_t i = 0; i + 3 < pOrientations->m_adNumbers.size(); i += 4)
            {
                const double* q = &pOrientations->m_adNumbers[i];
                // The length may be off by 0.002, which leaves room for half precision, where a
                // component is rounded by up to about 0.0005 of its size. (1, 0, 0, 0) passes;
                // (0.5, 0.5, 0.5, 0) has a length of about 0.866 and fails.
                if (std::fabs(std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]) - 1.0) > 2e-3)
                {
                    Error(prim.m_strPath + ": orientation not of unit length");
                    break;
                }
            }
    }

    // The counts of all curves together must use up the points: counts 4 and 6 need 10 points. The
    // test is repeated for each sample time, as curves may grow from one to the next.
    void CheckCurves(const SPrim& prim)
    {
        for (const std::optional<double>& time : Times(prim))
        {
            const auto Get = [&](const char* szName) -> const SValue*
            {
                const auto it = prim.m_mapAttributes.find(szName);
                return it != prim.m_mapAttributes.end() ? ValueAt(it->second, time) : nullptr;
            };
            const SValue* pPoints = Get("points");
            const SValue* pCounts = Get("curveVertexCounts");
            const SValue* pWidths = Get("widths");
            const std::size_t uPoints = pPoints != nullptr ? pPoints->m_uElements : 0;
            double dSum = 0.0;
            if (pCounts != nullptr)
                for (double d : pCounts->m_adNumbers)
                    dSum += d;
            // An empty sample stands for a curve not present yet.
            if (uPoints != 0 && std::size_t(dSum) != uPoints)
                Error(prim.m_strPath + ": curve counts do not sum to the points");
            // One width for the whole prim or one for each point; anything else is refused. With
            // no points the widths are not looked at.
            if (pWidths != nullptr && uPoints != 0 && pWidths->m_uElements != uPoints && pWidths->m_uElements != 1)
                Error(prim.m_strPath + ": widths do not match the points");
        }
    }

    // Follows the first connection of the surface output to its shader and asks that the shader is
    // the standard preview surface.
    void CheckMaterial(const SPrim& prim)
    {
        const auto it = prim.m_mapAttributes.find("outputs:surface");
        if (it == prim.m_mapAttributes.end() || it->second.m_astrConnections.empty())
        {
            Error(prim.m_strPath + ": material without a connected surface");
            return;
        }
        const std::string& strTarget = it->second.m_astrConnections[0];
        const auto itShader = m_result.m_mapPrims.find(strTarget.substr(0, strTarget.rfind('.')));
        // Silent on purpose of the result: CheckReferences has already reported the missing
        // target, and a second error would say the same.
        if (itShader == m_result.m_mapPrims.end())
            return;
        const auto itId = itShader->second.m_mapAttributes.find("info:id");
        // Compares the whole list of texts, so an info:id without a value or set to None fails as
        // well.
        if (itId == itShader->second.m_mapAttributes.end() || !itId->second.m_default ||
            itId->second.m_default->m_astrTexts != std::vector<std::string>{"UsdPreviewSurface"})
            Error(prim.m_strPath + ": surface is no UsdPreviewSurface");
    }

    // Every shader needs an id. The types of the inputs are compared for the preview surface
    // alone, and inputs that the table does not hold are passed over.
    void CheckShader(const SPrim& prim)
    {
        const auto itId = prim.m_mapAttributes.find("info:id");
        if (itId == prim.m_mapAttributes.end() || !itId->second.m_default || itId->second.m_default->m_astrTexts.empty())
        {
            Error(prim.m_strPath + ": shader without info:id");
            return;
        }
        const std::string& strId = itId->second.m_default->m_astrTexts[0];
        // Matches by the beginning, since the reader's id carries its type, as in
        // "UsdPrimvarReader_float2". The name may come from a value or from a connection, as both
        // create the attribute.
        if (strId.rfind("UsdPrimvarReader", 0) == 0 && prim.m_mapAttributes.count("inputs:varname") == 0)
            Error(prim.m_strPath + ": primvar reader without varname");
        if (strId != "UsdPreviewSurface")
            return;
        static const std::map<std::string, std::string> kmapInputs = {
            {"inputs:diffuseColor", "color3f"}, {"inputs:emissiveColor", "color3f"}, {"inputs:useSpecularWorkflow", "int"},
            {"inputs:specularColor", "color3f"}, {"inputs:metallic", "float"},     {"inputs:roughness", "float"},
            {"inputs:clearcoat", "float"},       {"inputs:clearcoatRoughness", "float"}, {"inputs:opacity", "float"},
            {"inputs:opacityThreshold", "float"}, {"inputs:ior", "float"},         {"inputs:normal", "normal3f"},
            {"inputs:displacement", "float"},    {"inputs:occlusion", "float"}};
        for (const auto& [strName, attribute] : prim.m_mapAttributes)
        {
            const auto it = kmapInputs.find(strName);
            if (it != kmapInputs.end() && it->second != attribute.m_strType)
                Error(prim.m_strPath + ": " + strName + " is " + attribute.m_strType + ", not " + it->second);
        }
    }

    SResult& m_result;
};
} // namespace Detail

// Runs the stages in order and returns what was found, with the contents. Pass false for
// bShortestNumbers when the text was written by hand, where "1.0" is fine; with true it is an
// error, because the shortest text is "1".
inline SResult Check(const std::string& strText, bool bShortestNumbers = true)
{
    SResult result;
    // The comparison includes the line end, so "#usda 1.0 " with a blank behind it fails, as does
    // a byte order mark in front.
    if (strText.compare(0, 10, "#usda 1.0\n") != 0 && strText.compare(0, 11, "#usda 1.0\r\n") != 0)
        result.m_astrErrors.push_back("the header is not '#usda 1.0' at the first byte");
    if (!Detail::IsValidUtf8(strText))
        result.m_astrErrors.push_back("not valid UTF-8");
    std::vector<Detail::SToken> aTokens = Detail::CTokenizer(strText, result.m_astrErrors).Run();
    // The first way out comes after the tokenizer, so errors of the header, the encoding and the
    // tokens are reported together. It also keeps the parser away from a token list that broke off
    // without its End token.
    if (!result.m_astrErrors.empty())
        return result;
    Detail::CParser(std::move(aTokens), result, bShortestNumbers).Run();
    if (!result.m_astrErrors.empty())
        return result;
    Detail::CSemantics(result).Run();
    return result;
}
} // namespace UsdaCheck
