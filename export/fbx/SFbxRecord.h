#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// One typed value of an FBX record as read back: numbers widened, arrays decoded.
struct SFbxValue
{
    // The file's type code: Y C I F D L S R, or f d i l b c for arrays.
    char m_cType = 0;
    std::int64_t m_nInt = 0;
    double m_dFloat = 0.0;
    // S and R payloads.
    std::string m_strBytes;
    // Arrays: f and d here, i, l, b and c in m_anInts.
    std::vector<double> m_adFloats;
    std::vector<std::int64_t> m_anInts;

    bool IsArray() const { return m_cType >= 'a' && m_cType <= 'z'; }
    double AsDouble() const { return (m_cType == 'F' || m_cType == 'D') ? m_dFloat : double(m_nInt); }
};

// One record of an FBX file with its nested records.
struct SFbxRecord
{
    std::string m_strName;
    std::vector<SFbxValue> m_aValues;
    std::vector<SFbxRecord> m_aChildren;

    // The first child of that name, or null.
    const SFbxRecord* Find(std::string_view strName) const;
    std::vector<const SFbxRecord*> FindAll(std::string_view strName) const;
};
