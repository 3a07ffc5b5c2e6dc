/*
 * Builds typed values and spells them as usda text. The Make functions choose a kind, which
 * decides both the vector that holds the data and how a component is written. Tuples lie flat in
 * that vector, with the arity telling how many numbers form one element. Write adds the array
 * brackets and leaves the elements to WriteElements, which can also be called on part of an array,
 * so that a large one can be made in ranges and joined.
 */
#include "export/usd/SUsdaValue.h"

#include <algorithm>
#include <charconv>
#include <cmath>

SUsdaValue SUsdaValue::MakeBool(bool bValue)
{
    SUsdaValue value;
    value.m_eKind = Bool;
    // Booleans share the integer storage as 1 or 0; the kind turns them back into words when
    // written.
    value.m_anInts = {bValue ? 1 : 0};
    return value;
}

SUsdaValue SUsdaValue::MakeInt(std::int32_t nValue)
{
    SUsdaValue value;
    // The kind is left as a new value has it, so this and MakeIntArray depend on Int being the
    // default.
    value.m_anInts = {nValue};
    return value;
}

SUsdaValue SUsdaValue::MakeFloat(float fValue)
{
    return MakeFloats({fValue}, 1);
}

SUsdaValue SUsdaValue::MakeDouble(double dValue)
{
    SUsdaValue value;
    value.m_eKind = Double;
    value.m_adDoubles = {dValue};
    return value;
}

// One element of nArity numbers, not an array: {1, 2, 3} with arity 3 is written as (1, 2, 3).
SUsdaValue SUsdaValue::MakeFloats(std::vector<float> afValues, int nArity)
{
    SUsdaValue value;
    value.m_eKind = Float;
    value.m_nArity = nArity;
    value.m_afFloats = std::move(afValues);
    return value;
}

SUsdaValue SUsdaValue::MakeString(std::string strValue)
{
    SUsdaValue value;
    value.m_eKind = String;
    value.m_astrTexts = {std::move(strValue)};
    return value;
}

SUsdaValue SUsdaValue::MakeToken(std::string strValue)
{
    SUsdaValue value = MakeString(std::move(strValue));
    // Only the kind changes, as tokens, strings and assets share the text storage. Tokens are
    // quoted just like strings; assets get their own delimiters.
    value.m_eKind = Token;
    return value;
}

SUsdaValue SUsdaValue::MakeAsset(std::string strPath)
{
    SUsdaValue value = MakeString(std::move(strPath));
    value.m_eKind = Asset;
    return value;
}

SUsdaValue SUsdaValue::MakeIntArray(std::vector<std::int32_t> anValues)
{
    SUsdaValue value;
    value.m_bArray = true;
    value.m_anInts = std::move(anValues);
    return value;
}

SUsdaValue SUsdaValue::MakeFloatArray(std::vector<float> afValues, int nArity)
{
    SUsdaValue value = MakeFloats(std::move(afValues), nArity);
    value.m_bArray = true;
    return value;
}

SUsdaValue SUsdaValue::MakeDoubleArray(std::vector<double> adValues, int nArity)
{
    SUsdaValue value;
    value.m_eKind = Double;
    value.m_bArray = true;
    value.m_nArity = nArity;
    value.m_adDoubles = std::move(adValues);
    return value;
}

SUsdaValue SUsdaValue::MakeStringArray(std::vector<std::string> astrValues)
{
    SUsdaValue value;
    value.m_eKind = String;
    value.m_bArray = true;
    value.m_astrTexts = std::move(astrValues);
    return value;
}

SUsdaValue SUsdaValue::MakeTokenArray(std::vector<std::string> astrValues)
{
    SUsdaValue value = MakeStringArray(std::move(astrValues));
    value.m_eKind = Token;
    return value;
}

// Counts whole tuples, so 12 floats of arity 3 are 4 elements, and a 13th float would be left out
// of the text. An arity of zero or less counts as 1, which also avoids a division by zero. Texts
// are counted singly, whatever the arity.
std::size_t SUsdaValue::GetElementCount() const
{
    const std::size_t uArity = std::size_t(m_nArity > 0 ? m_nArity : 1);
    switch (m_eKind)
    {
    case Bool:
    case Int: return m_anInts.size() / uArity;
    case Float: return m_afFloats.size() / uArity;
    case Double: return m_adDoubles.size() / uArity;
    default: return m_astrTexts.size();
    }
}

void SUsdaValue::AppendFloat(std::string& strOut, float fValue)
{
    // Infinity and NaN become 0, so the text always holds a plain number.
    if (!std::isfinite(fValue))
        fValue = 0.0f;
    char acText[32];
    // to_chars gives the shortest text that reads back to the same float, such as 0.1, and ignores
    // the locale, so the decimal point cannot turn into a comma. The buffer is larger than the
    // longest such text, so the result needs no error check.
    const auto result = std::to_chars(acText, acText + sizeof(acText), fValue);
    strOut.append(acText, result.ptr);
}

void SUsdaValue::AppendDouble(std::string& strOut, double dValue)
{
    if (!std::isfinite(dValue))
        dValue = 0.0;
    char acText[40];
    const auto result = std::to_chars(acText, acText + sizeof(acText), dValue);
    strOut.append(acText, result.ptr);
}

void SUsdaValue::AppendInt(std::string& strOut, std::int64_t nValue)
{
    char acText[24];
    const auto result = std::to_chars(acText, acText + sizeof(acText), nValue);
    strOut.append(acText, result.ptr);
}

void SUsdaValue::AppendQuoted(std::string& strOut, const std::string& strText)
{
    static const char kacHex[] = "0123456789ABCDEF";
    strOut += '"';
    for (const char c : strText)
    {
        // The range test below needs the unsigned value: where char is signed, the bytes of a
        // UTF-8 character are negative and would be escaped as control characters.
        const unsigned char u = static_cast<unsigned char>(c);
        switch (c)
        {
        case '"': strOut += "\\\""; break;
        case '\\': strOut += "\\\\"; break;
        case '\n': strOut += "\\n"; break;
        case '\r': strOut += "\\r"; break;
        case '\t': strOut += "\\t"; break;
        default:
            if (u < 0x20 || u == 0x7F)
            {
                // Always two digits: one would swallow a hex letter that follows.
                strOut += "\\x";
                // The high half of the byte comes first: 0x1B gives 1 and then 11, written as
                // \x1B.
                strOut += kacHex[u >> 4];
                strOut += kacHex[u & 15];
            }
            else
            {
                strOut += c;
            }
        }
    }
    strOut += '"';
}

void SUsdaValue::AppendAsset(std::string& strOut, const std::string& strPath)
{
    // Control characters are dropped rather than escaped, before the delimiter is chosen.
    std::string strClean;
    strClean.reserve(strPath.size());
    for (const char c : strPath)
    {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u != 0x7F)
            strClean += c;
    }
    if (strClean.find('@') == std::string::npos)
    {
        strOut += '@';
        strOut += strClean;
        strOut += '@';
        return;
    }
    // A path that contains @ needs the triple delimiter: a@b becomes @@@a@b@@@. A triple inside
    // the path gets a backslash, so a@@@b becomes @@@a\@@@b@@@.
    strOut += "@@@";
    for (std::size_t i = 0; i < strClean.size(); ++i)
    {
        if (strClean.compare(i, 3, "@@@") == 0)
        {
            strOut += "\\@@@";
            // Together with the loop's own increment this steps over all three characters. Near
            // the end compare sees fewer than three and cannot match.
            i += 2;
        }
        else
        {
            strOut += strClean[i];
        }
    }
    strOut += "@@@";
}

// Writes elements uFirst up to but not including uEnd, without brackets. The caller keeps uEnd
// within GetElementCount, as the indices are not checked here. It changes nothing but strOut, so
// several ranges of one value can be written at once into separate strings.
void SUsdaValue::WriteElements(std::string& strOut, std::size_t uFirst, std::size_t uEnd) const
{
    const std::size_t uArity = std::size_t(m_nArity > 0 ? m_nArity : 1);
    auto WriteComponent = [&](std::size_t i)
    {
        switch (m_eKind)
        {
        case Bool: strOut += m_anInts[i] != 0 ? "true" : "false"; break;
        case Int: AppendInt(strOut, m_anInts[i]); break;
        case Float: AppendFloat(strOut, m_afFloats[i]); break;
        case Double: AppendDouble(strOut, m_adDoubles[i]); break;
        case Asset: AppendAsset(strOut, m_astrTexts[i]); break;
        default: AppendQuoted(strOut, m_astrTexts[i]); break;
        }
    };
    auto WriteElement = [&](std::size_t e)
    {
        if (uArity == 1)
        {
            WriteComponent(e);
            return;
        }
        // A 4x4 matrix is four rows of four.
        const std::size_t uRow = uArity == 16 ? 4 : uArity;
        strOut += '(';
        for (std::size_t c = 0; c < uArity; ++c)
        {
            // For a matrix each fourth component closes one row and opens the next, and component
            // 0 just opens the first. An identity matrix thus starts ((1, 0, 0, 0), (0, 1, 0, 0),
            // and the two closing brackets follow the loop.
            if (uRow != uArity && c % uRow == 0)
                strOut += c == 0 ? "(" : "), (";
            else if (c > 0)
                strOut += ", ";
            WriteComponent(e * uArity + c);
        }
        if (uRow != uArity)
            strOut += ')';
        strOut += ')';
    };
    for (std::size_t e = uFirst; e < uEnd; ++e)
    {
        // Tests against 0 and not uFirst, so a range that starts later begins with its comma and
        // the ranges can be joined as they are.
        if (e > 0)
            strOut += ", ";
        WriteElement(e);
    }
}

void SUsdaValue::Write(std::string& strOut) const
{
    const std::size_t uCount = GetElementCount();
    if (!m_bArray)
    {
        // A value that is not an array writes its first element at most, and nothing at all when
        // it holds no data. An empty array still gives [].
        WriteElements(strOut, 0, std::min<std::size_t>(uCount, 1));
        return;
    }
    strOut += '[';
    WriteElements(strOut, 0, uCount);
    strOut += ']';
}
