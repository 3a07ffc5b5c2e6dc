#pragma once

#include "export/alembic/AbcHash.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A property as the test reader decodes it: every sample by index, repeats resolved.
struct SAbcReadProperty
{
    std::string m_strName;
    std::string m_strMetadata;
    // 0 compound, 1 scalar, 2 array.
    int m_nKind = 0;
    bool m_bScalarLike = false;
    int m_nPod = 0;
    int m_nExtent = 0;
    std::uint32_t m_uSamples = 0;
    std::uint32_t m_uFirstChanged = 0;
    std::uint32_t m_uLastChanged = 0;
    std::uint32_t m_uTimeSampling = 0;
    std::uint32_t m_uStored = 0;
    // Per sample index: payload bytes and, for strings, the strings.
    std::vector<std::vector<unsigned char>> m_aaSamples;
    std::vector<std::vector<std::string>> m_aaStrings;
    std::vector<SAbcReadProperty> m_aChildren;

    const SAbcReadProperty* Find(const std::string& strPath) const;
    bool IsConstant() const { return m_uFirstChanged == 0 && m_uLastChanged == 0; }
    std::string GetMetadataValue(const std::string& strKey) const;
    template <typename T> std::vector<T> Values(std::size_t uSample) const
    {
        std::vector<T> a;
        if (uSample >= m_aaSamples.size())
            return a;
        const std::vector<unsigned char>& aBytes = m_aaSamples[uSample];
        a.resize(aBytes.size() / sizeof(T));
        if (!a.empty())
            std::memcpy(a.data(), aBytes.data(), a.size() * sizeof(T));
        return a;
    }
};

struct SAbcReadObject
{
    std::string m_strName;
    std::string m_strFullName;
    std::string m_strMetadata;
    SAbcReadProperty m_properties;
    std::vector<SAbcReadObject> m_aChildren;

    // A path of child names below this object, "a/b".
    const SAbcReadObject* Find(const std::string& strPath) const;
    std::string GetMetadataValue(const std::string& strKey) const;
    // "Xform", "PolyMesh", "FaceSet", "Curves", "Points" or empty.
    std::string GetSchema() const;
    // The schema compound (".xform", ".geom", ".faceset").
    const SAbcReadProperty* GetSchemaProperties() const;
    std::size_t CountObjects() const;
};

struct SAbcReadTimeSampling
{
    std::uint32_t m_uMaxSamples = 0;
    double m_dTimePerCycle = 0.0;
    std::vector<double> m_adTimes;
};

// Reads a whole archive into memory with every offset and count bounds-checked, verifies each
// sample key and each object's stored hashes, and checks the geometry schemas' rules.
class CAbcTestReader
{
public:
    bool Read(const std::string& strPath);
    bool ReadBytes(const std::vector<unsigned char>& aBytes);

    std::string m_strError;
    std::int32_t m_nLibraryVersion = 0;
    std::string m_strArchiveMetadata;
    std::vector<SAbcReadTimeSampling> m_aTimeSamplings;
    std::vector<std::string> m_aMetadataTable;
    SAbcReadObject m_top;
    std::size_t m_uKeysChecked = 0;
    std::size_t m_uHashesChecked = 0;

private:
    struct SBlock
    {
        const unsigned char* m_pData = nullptr;
        std::uint64_t m_uSize = 0;
    };
    std::vector<std::uint64_t> Group(std::uint64_t uRef, int nDepth) const;
    SBlock Data(std::uint64_t uRef) const;
    static bool IsData(std::uint64_t uRef) { return (uRef >> 63) != 0; }
    AbcHash::SHash128 ReadObject(std::uint64_t uGroup, SAbcReadObject& object, int nDepth);
    // Returns the hashes of the compound's children concatenated.
    std::vector<unsigned char> ReadCompound(std::uint64_t uGroup, SAbcReadProperty& compound, int nDepth);
    AbcHash::SHash128 ReadSampled(std::uint64_t uGroup, SAbcReadProperty& property);
    std::string ResolveMetadata(std::uint8_t uIndex) const;
    void CheckSchemas(const SAbcReadObject& object) const;

    std::vector<unsigned char> m_aFile;
};
