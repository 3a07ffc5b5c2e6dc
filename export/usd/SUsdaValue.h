#pragma once

#include <cstdint>
#include <string>
#include <vector>

// One value of a usda layer, kept in its binary form until the layer is written: whole frames of
// points stay compact in memory. Elements are flattened; m_nArity components make one element
// (16 for a 4x4 matrix, written as four rows).
struct SUsdaValue
{
    enum EKind
    {
        Bool,
        Int,
        Float,
        Double,
        String,
        Token,
        Asset,
    };

    EKind m_eKind = Int;
    bool m_bArray = false;
    int m_nArity = 1;
    std::vector<std::int32_t> m_anInts;
    std::vector<float> m_afFloats;
    std::vector<double> m_adDoubles;
    std::vector<std::string> m_astrTexts;

    static SUsdaValue MakeBool(bool bValue);
    static SUsdaValue MakeInt(std::int32_t nValue);
    static SUsdaValue MakeFloat(float fValue);
    static SUsdaValue MakeDouble(double dValue);
    static SUsdaValue MakeFloats(std::vector<float> afValues, int nArity);
    static SUsdaValue MakeString(std::string strValue);
    static SUsdaValue MakeToken(std::string strValue);
    static SUsdaValue MakeAsset(std::string strPath);
    static SUsdaValue MakeIntArray(std::vector<std::int32_t> anValues);
    static SUsdaValue MakeFloatArray(std::vector<float> afValues, int nArity);
    static SUsdaValue MakeDoubleArray(std::vector<double> adValues, int nArity);
    static SUsdaValue MakeStringArray(std::vector<std::string> astrValues);
    static SUsdaValue MakeTokenArray(std::vector<std::string> astrValues);

    // Elements of an array value (1 for a scalar).
    std::size_t GetElementCount() const;
    // Appends the value's text.
    void Write(std::string& strOut) const;
    // Appends the elements [uFirst, uEnd) of the value as Write writes them: each but the value's
    // first after its separator, so that ranges written in turn make the whole value's text.
    void WriteElements(std::string& strOut, std::size_t uFirst, std::size_t uEnd) const;

    // Shortest text that reads back to the same bits; a value that is not finite is written as 0,
    // since a reader may refuse it or pass it on into renders.
    static void AppendFloat(std::string& strOut, float fValue);
    static void AppendDouble(std::string& strOut, double dValue);
    static void AppendInt(std::string& strOut, std::int64_t nValue);
    // A double-quoted string with every byte a reader could misread escaped.
    static void AppendQuoted(std::string& strOut, const std::string& strText);
    // An "@" path; "@@@" quoting when it holds "@", control characters dropped.
    static void AppendAsset(std::string& strOut, const std::string& strPath);
};
