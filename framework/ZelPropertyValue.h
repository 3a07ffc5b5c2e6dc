#pragma once

#include <QtGlobal>

#include <cstring>

// The 4-byte value of a property: one word read as a boolean (low byte), a signed integer, a float
// or a packed colour (red in the low byte, alpha in the top byte).
class ZelPropertyValue
{
public:
    ZelPropertyValue() = default;
    // Colours start as opaque white, everything else as 0.
    explicit ZelPropertyValue(int nType);

    static ZelPropertyValue FromWord(quint32 uWord)
    {
        ZelPropertyValue value;
        value.m_uWord = uWord;
        return value;
    }

    void SetInt(qint32 nValue) { m_uWord = quint32(nValue); }
    void SetFloat(float fValue) { std::memcpy(&m_uWord, &fValue, sizeof(fValue)); }
    void SetDouble(double dValue) { SetFloat(float(dValue)); }
    // Clears the word first so the upper bytes never carry stale data.
    void SetBool(bool bValue) { m_uWord = bValue ? 1u : 0u; }
    void SetWord(quint32 uWord) { m_uWord = uWord; }

    qint32 GetInt() const { return qint32(m_uWord); }
    float GetFloat() const
    {
        float fValue;
        std::memcpy(&fValue, &m_uWord, sizeof(fValue));
        return fValue;
    }
    bool GetBool() const { return (m_uWord & 0xFFu) != 0; }
    quint32 GetWord() const { return m_uWord; }

    friend bool operator==(const ZelPropertyValue& a, const ZelPropertyValue& b) { return a.m_uWord == b.m_uWord; }

private:
    quint32 m_uWord = 0;
};

static_assert(sizeof(ZelPropertyValue) == 4, "property values are single words");
