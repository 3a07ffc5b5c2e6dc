/*
 * Parses an Ogawa archive held in memory into a tree of objects and properties, recomputing its
 * hashes on the way. ReadBytes loads the time samplings and metadata table first, because later
 * headers refer to them by index, then ReadObject descends the hierarchy, handing property groups
 * to ReadCompound and sampled values to ReadSampled. Each level returns hashes that its parent
 * folds into its own, so a mismatch shows up at the nearest object. Group and Data check file
 * references, and a failed check throws to ReadBytes, which turns it into m_strError and a false
 * result.
 */
#include "tests/export/alembic/CAbcTestReader.h"

#include <QFile>
#include <QString>

#include <algorithm>
#include <stdexcept>

namespace
{
constexpr int knMaxDepth = 256;
constexpr double kdAcyclic = 1.7976931348623157e308 / 32.0;

// Lets checks deep in the recursion give up without passing error codes back; ReadBytes catches it
// as a std::exception.
struct SReadError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

void Require(bool bCondition, const std::string& strWhat)
{
    if (!bCondition)
        throw SReadError(strWhat);
}

// The table has 14 entries, so nPod must be 0 to 13; ReadCompound checks this before a property
// gets here. The two last entries are 0 because strings have no fixed width.
std::size_t PodBytes(int nPod)
{
    constexpr std::size_t kaBytes[] = {1, 1, 1, 2, 2, 4, 4, 8, 8, 2, 4, 8, 0, 0};
    return kaBytes[nPod];
}

// Reads little-endian fields from one block, never past its end.
struct SCursor
{
    const unsigned char* m_p;
    std::uint64_t m_uSize;
    std::uint64_t m_uPos = 0;

    std::uint64_t Read(int nBytes)
    {
        // Comparing with the bytes left, instead of adding to m_uPos, keeps a huge length from
        // wrapping around and passing the test. ReadText does the same.
        Require(m_uPos <= m_uSize && std::uint64_t(nBytes) <= m_uSize - m_uPos, "a header runs past its block");
        std::uint64_t u = 0;
        for (int i = 0; i < nBytes; ++i)
            u |= std::uint64_t(m_p[m_uPos + i]) << (8 * i);
        m_uPos += nBytes;
        return u;
    }
    std::string ReadText(std::uint64_t uLength)
    {
        Require(m_uPos <= m_uSize && uLength <= m_uSize - m_uPos, "a name runs past its block");
        std::string str(reinterpret_cast<const char*>(m_p + m_uPos), std::size_t(uLength));
        m_uPos += uLength;
        return str;
    }
};

void AppendHash(std::vector<unsigned char>& a, const AbcHash::SHash128& hash)
{
    const std::size_t uSize = a.size();
    a.resize(uSize + 16);
    AbcHash::Append(a.data() + uSize, hash);
}

// Looks up a key in text of the form key=value;key=value. In "a=1;b=2" the key b is found in the
// second pair, starting at offset 4, and gives "2". The first match wins, and only the first
// equals sign splits a pair, so a value may contain more of them. An absent key gives the same
// empty string as an empty value.
std::string MetadataValue(const std::string& strMetadata, const std::string& strKey)
{
    std::size_t uStart = 0;
    while (uStart <= strMetadata.size())
    {
        std::size_t uEnd = strMetadata.find(';', uStart);
        if (uEnd == std::string::npos)
            uEnd = strMetadata.size();
        const std::string strPair = strMetadata.substr(uStart, uEnd - uStart);
        const std::size_t uEqual = strPair.find('=');
        if (uEqual != std::string::npos && strPair.substr(0, uEqual) == strKey)
            return strPair.substr(uEqual + 1);
        uStart = uEnd + 1;
    }
    return {};
}
} // namespace

// Walks down one path component per call, so "uv/.indices" finds uv here and .indices among its
// children. The result points into the tree and stays valid only while the tree is unchanged; no
// match gives null.
const SAbcReadProperty* SAbcReadProperty::Find(const std::string& strPath) const
{
    const std::size_t uSlash = strPath.find('/');
    const std::string strFirst = strPath.substr(0, uSlash);
    for (const SAbcReadProperty& child : m_aChildren)
        if (child.m_strName == strFirst)
            return uSlash == std::string::npos ? &child : child.Find(strPath.substr(uSlash + 1));
    return nullptr;
}

std::string SAbcReadProperty::GetMetadataValue(const std::string& strKey) const
{
    return MetadataValue(m_strMetadata, strKey);
}

// The path is relative to this object and leaves out its own name. A leading slash makes the first
// component empty, which matches no child because ReadObject rejects empty names.
const SAbcReadObject* SAbcReadObject::Find(const std::string& strPath) const
{
    const std::size_t uSlash = strPath.find('/');
    const std::string strFirst = strPath.substr(0, uSlash);
    for (const SAbcReadObject& child : m_aChildren)
        if (child.m_strName == strFirst)
            return uSlash == std::string::npos ? &child : child.Find(strPath.substr(uSlash + 1));
    return nullptr;
}

std::string SAbcReadObject::GetMetadataValue(const std::string& strKey) const
{
    return MetadataValue(m_strMetadata, strKey);
}

// Titles must match in full, version suffix included, so another version of a known schema gives
// an empty string.
std::string SAbcReadObject::GetSchema() const
{
    const std::string strTitle = GetMetadataValue("schemaObjTitle");
    if (strTitle == "AbcGeom_Xform_v3:.xform")
        return "Xform";
    if (strTitle == "AbcGeom_PolyMesh_v1:.geom")
        return "PolyMesh";
    if (strTitle == "AbcGeom_FaceSet_v1:.faceset")
        return "FaceSet";
    if (strTitle == "AbcGeom_Curve_v2:.geom")
        return "Curves";
    if (strTitle == "AbcGeom_Points_v1:.geom")
        return "Points";
    return {};
}

// The part of the title after the colon names the compound that holds the schema's properties:
// "AbcGeom_Xform_v3:.xform" leads to .xform. Null means there is no colon or no such compound.
const SAbcReadProperty* SAbcReadObject::GetSchemaProperties() const
{
    const std::string strTitle = GetMetadataValue("schemaObjTitle");
    const std::size_t uColon = strTitle.find(':');
    return uColon == std::string::npos ? nullptr : m_properties.Find(strTitle.substr(uColon + 1));
}

// Counts this object as well, so a root with one childless child gives 2.
std::size_t SAbcReadObject::CountObjects() const
{
    std::size_t uCount = 1;
    for (const SAbcReadObject& child : m_aChildren)
        uCount += child.CountObjects();
    return uCount;
}

// Loads the whole file before parsing. If it can't be opened, only m_strError is set and results
// of an earlier read stay in place.
bool CAbcTestReader::Read(const std::string& strPath)
{
    QFile file(QString::fromStdString(strPath));
    if (!file.open(QIODevice::ReadOnly))
    {
        m_strError = "cannot open " + strPath;
        return false;
    }
    const QByteArray data = file.readAll();
    return ReadBytes(std::vector<unsigned char>(data.begin(), data.end()));
}

// Returns the child references of a group, stored as a 64-bit count followed by that many 64-bit
// references. Reference 0 is the empty group, so a stored count of 0 is an error. The depth limit
// ends the recursion when a group refers back to one of its ancestors.
std::vector<std::uint64_t> CAbcTestReader::Group(std::uint64_t uRef, int nDepth) const
{
    Require(nDepth < knMaxDepth, "the hierarchy is too deep");
    Require(!IsData(uRef), "a group reference names a data block");
    if (uRef == 0)
        return {};
    Require(uRef >= 16 && uRef <= m_aFile.size() && 8 <= m_aFile.size() - uRef, "a group lies outside the file");
    std::uint64_t uCount = 0;
    std::memcpy(&uCount, m_aFile.data() + uRef, 8);
    // Dividing the remaining bytes by 8 avoids the overflow that uCount * 8 could have. A group at
    // offset 16 of a 40-byte file has 16 bytes after its count, so it may hold at most 2
    // references.
    Require(uCount >= 1 && uCount <= (m_aFile.size() - uRef - 8) / 8, "a group's count exceeds the file");
    std::vector<std::uint64_t> a(uCount);
    std::memcpy(a.data(), m_aFile.data() + uRef + 8, uCount * 8);
    return a;
}

// The top bit marks a data reference and the rest is the offset of a 64-bit size followed by the
// bytes. Offset 0 stands for an empty block. The result points into m_aFile, so it must not
// outlive the next ReadBytes.
CAbcTestReader::SBlock CAbcTestReader::Data(std::uint64_t uRef) const
{
    Require(IsData(uRef), "a data reference names a group");
    const std::uint64_t uOffset = uRef & ~(std::uint64_t(1) << 63);
    if (uOffset == 0)
        return {};
    Require(uOffset >= 16 && uOffset <= m_aFile.size() && 8 <= m_aFile.size() - uOffset,
            "a data block lies outside the file");
    std::uint64_t uSize = 0;
    std::memcpy(&uSize, m_aFile.data() + uOffset, 8);
    Require(uSize >= 1 && uSize <= m_aFile.size() - uOffset - 8, "a data block's size exceeds the file");
    return {m_aFile.data() + uOffset + 8, uSize};
}

// Index 0 means no metadata, so table entries count from 1. Callers handle 255 themselves, as it
// marks text stored inline.
std::string CAbcTestReader::ResolveMetadata(std::uint8_t uIndex) const
{
    if (uIndex == 0)
        return {};
    Require(uIndex <= m_aMetadataTable.size(), "a metadata index names no table entry");
    return m_aMetadataTable[uIndex - 1];
}

// Clears the previous tree, tables and counters, then reads in dependency order. After a failure
// the tree may be partly filled, so callers should use it only when this returns true.
bool CAbcTestReader::ReadBytes(const std::vector<unsigned char>& aBytes)
{
    m_aFile = aBytes;
    m_aTimeSamplings.clear();
    m_aMetadataTable.clear();
    m_top = SAbcReadObject();
    m_uKeysChecked = 0;
    m_uHashesChecked = 0;
    m_strError.clear();
    try
    {
        Require(m_aFile.size() >= 16 && std::memcmp(m_aFile.data(), "Ogawa", 5) == 0, "not an Ogawa file");
        Require(m_aFile[5] == 0xFF, "the file was not closed cleanly");
        Require(m_aFile[6] == 0 && m_aFile[7] == 1, "unknown container version");
        std::uint64_t uRoot = 0;
        std::memcpy(&uRoot, m_aFile.data() + 8, 8);
        const std::vector<std::uint64_t> aRoot = Group(uRoot, 0);
        // Entry 2 is the group of the top object. The other five checked entries are data blocks,
        // and later entries are accepted without being read.
        Require(aRoot.size() >= 6 && IsData(aRoot[0]) && IsData(aRoot[1]) && !IsData(aRoot[2]) && IsData(aRoot[3]) &&
                    IsData(aRoot[4]) && IsData(aRoot[5]),
                "invalid root group");
        const SBlock version = Data(aRoot[0]);
        Require(version.m_uSize == 4 && std::memcmp(version.m_pData, "\0\0\0\0", 4) == 0, "unknown archive version");
        const SBlock library = Data(aRoot[1]);
        Require(library.m_uSize == 4, "invalid library version");
        std::memcpy(&m_nLibraryVersion, library.m_pData, 4);
        Require(m_nLibraryVersion >= 9999, "library version too old");
        const SBlock metadata = Data(aRoot[3]);
        m_strArchiveMetadata.assign(reinterpret_cast<const char*>(metadata.m_pData), std::size_t(metadata.m_uSize));

        const SBlock samplings = Data(aRoot[4]);
        SCursor cursor{samplings.m_pData, samplings.m_uSize};
        while (cursor.m_uPos < cursor.m_uSize)
        {
            SAbcReadTimeSampling& sampling = m_aTimeSamplings.emplace_back();
            sampling.m_uMaxSamples = std::uint32_t(cursor.Read(4));
            // The double is assembled as an integer first and then copied bit for bit, since a
            // cast would convert the number instead.
            const std::uint64_t uBits = cursor.Read(8);
            std::memcpy(&sampling.m_dTimePerCycle, &uBits, 8);
            const std::uint64_t uTimes = cursor.Read(4);
            // Checking the count against the bytes left comes before the loop, so a false count
            // can't make it run on. At least one time is required.
            Require(uTimes >= 1 && uTimes <= (cursor.m_uSize - cursor.m_uPos) / 8, "invalid time sampling");
            for (std::uint64_t i = 0; i < uTimes; ++i)
            {
                const std::uint64_t uTime = cursor.Read(8);
                double dTime = 0.0;
                std::memcpy(&dTime, &uTime, 8);
                sampling.m_adTimes.push_back(dTime);
            }
            // The upper limit itself is allowed, as it marks an acyclic sampling. A NaN fails both
            // comparisons and is rejected too.
            Require(sampling.m_dTimePerCycle > 0.0 && sampling.m_dTimePerCycle <= kdAcyclic,
                    "invalid time per cycle");
        }
        Require(!m_aTimeSamplings.empty(), "no time samplings");

        const SBlock table = Data(aRoot[5]);
        Require(table.m_uSize <= 65536, "the metadata table is too large");
        SCursor tableCursor{table.m_pData, table.m_uSize};
        // Each entry is a one-byte length and its text, which limits an entry to 255 bytes. The
        // inner Read runs before ReadText starts, so both can share the cursor.
        while (tableCursor.m_uPos < tableCursor.m_uSize)
            m_aMetadataTable.push_back(tableCursor.ReadText(tableCursor.Read(1)));

        m_top.m_strName = "ABC";
        m_top.m_strFullName = "/";
        m_top.m_strMetadata = m_strArchiveMetadata;
        ReadObject(aRoot[2], m_top, 1);
        // Runs last because it needs the finished tree.
        CheckSchemas(m_top);
    }
    catch (const std::exception& e)
    {
        m_strError = e.what();
        return false;
    }
    return true;
}

// An object group holds its property group first, then one group per child, and last the block of
// child headers. That block ends in two 16-byte hashes, one for the properties and one for the
// children, which must equal those computed here. The returned hash also covers metadata and name,
// so a renamed object changes the hashes of its ancestors.
AbcHash::SHash128 CAbcTestReader::ReadObject(std::uint64_t uGroup, SAbcReadObject& object, int nDepth)
{
    const std::vector<std::uint64_t> aChildren = Group(uGroup, nDepth);
    Require(aChildren.size() >= 2 && IsData(aChildren.back()) && !IsData(aChildren[0]),
            "invalid object group " + object.m_strFullName);
    const SBlock headers = Data(aChildren.back());
    Require(headers.m_uSize >= 32, "object headers without hashes in " + object.m_strFullName);
    // Leaving out the last 32 bytes keeps the two hashes from being parsed as headers, and lets
    // the check after the loop demand that the headers end exactly there.
    SCursor cursor{headers.m_pData, headers.m_uSize - 32};
    std::vector<unsigned char> aChildHashes;
    for (std::size_t i = 1; i + 1 < aChildren.size(); ++i)
    {
        SAbcReadObject& child = object.m_aChildren.emplace_back();
        child.m_strName = cursor.ReadText(cursor.Read(4));
        const auto uIndex = static_cast<std::uint8_t>(cursor.Read(1));
        child.m_strMetadata = uIndex == 255 ? cursor.ReadText(cursor.Read(4)) : ResolveMetadata(uIndex);
        Require(!child.m_strName.empty() && child.m_strName.find('/') == std::string::npos,
                "invalid object name under " + object.m_strFullName);
        // Find returns the first match, so a second sibling of the same name could never be
        // reached.
        for (std::size_t j = 0; j + 1 < object.m_aChildren.size(); ++j)
            Require(object.m_aChildren[j].m_strName != child.m_strName, "duplicate object " + child.m_strName);
        child.m_strFullName = (object.m_strFullName == "/" ? "" : object.m_strFullName) + "/" + child.m_strName;
    }
    Require(cursor.m_uPos == cursor.m_uSize, "object headers do not match the children of " + object.m_strFullName);
    // Recursion waits until all headers are read. The child vector then has its final size, so the
    // references passed down are not moved by later growth.
    for (std::size_t i = 1; i + 1 < aChildren.size(); ++i)
        AppendHash(aChildHashes, ReadObject(aChildren[i], object.m_aChildren[i - 1], nDepth + 1));

    const std::vector<unsigned char> aPropertyHashes = ReadCompound(aChildren[0], object.m_properties, nDepth + 1);
    const AbcHash::SHash128 propertiesHash = AbcHash::Spooky(aPropertyHashes.data(), aPropertyHashes.size());
    // Without children the hash is a default SHash128, not the hash of zero bytes. Empty
    // properties differ: they do go through Spooky.
    const AbcHash::SHash128 childrenHash =
        aChildHashes.empty() ? AbcHash::SHash128{} : AbcHash::Spooky(aChildHashes.data(), aChildHashes.size());
    std::vector<unsigned char> aStored(headers.m_pData + headers.m_uSize - 32, headers.m_pData + headers.m_uSize);
    std::vector<unsigned char> aExpected;
    AppendHash(aExpected, propertiesHash);
    AppendHash(aExpected, childrenHash);
    Require(aStored == aExpected, "the stored hashes of " + object.m_strFullName + " do not match");
    ++m_uHashesChecked;

    // The order is part of the format: child hashes, properties hash, metadata, name. Compounds
    // put the name before the metadata instead.
    std::vector<unsigned char> aHashed = aChildHashes;
    AppendHash(aHashed, propertiesHash);
    aHashed.insert(aHashed.end(), object.m_strMetadata.begin(), object.m_strMetadata.end());
    aHashed.insert(aHashed.end(), object.m_strName.begin(), object.m_strName.end());
    return AbcHash::Spooky(aHashed.data(), aHashed.size());
}

// Returns the hashes of the children joined together, not one digest, because the caller adds
// different data around them for an object and for a nested compound. An empty compound has no
// header block at all and returns nothing.
std::vector<unsigned char> CAbcTestReader::ReadCompound(std::uint64_t uGroup, SAbcReadProperty& compound, int nDepth)
{
    compound.m_nKind = 0;
    const std::vector<std::uint64_t> aChildren = Group(uGroup, nDepth);
    std::vector<unsigned char> aHashes;
    if (aChildren.empty())
        return aHashes;
    Require(IsData(aChildren.back()), "a compound without headers");
    const SBlock headers = Data(aChildren.back());
    SCursor cursor{headers.m_pData, headers.m_uSize};
    for (std::size_t i = 0; i + 1 < aChildren.size(); ++i)
    {
        SAbcReadProperty& child = compound.m_aChildren.emplace_back();
        // The low two bits give the type: 0 compound, 1 scalar, 2 array, 3 an array that must hold
        // one element. Above them lie the size hint, the value type in bits 4 to 7, flags from bit
        // 8, the extent in bits 12 to 19 and the metadata index in bits 20 to 27.
        const auto uInfo = std::uint32_t(cursor.Read(4));
        const int nType = int(uInfo & 3);
        const int nHint = int((uInfo >> 2) & 3);
        Require(nHint < 3, "invalid size hint");
        // Hints 0, 1 and 2 give fields of 1, 2 and 4 bytes. One width serves all counts and
        // lengths in the header, so a single 300-byte name widens the others too.
        const int nBytes = 1 << nHint;
        const auto uMetaIndex = static_cast<std::uint8_t>((uInfo >> 20) & 0xFF);
        if (nType != 0)
        {
            child.m_nKind = nType == 1 ? 1 : 2;
            child.m_bScalarLike = nType == 3;
            child.m_nPod = int((uInfo >> 4) & 0xF);
            Require(child.m_nPod <= 13, "invalid value type");
            child.m_nExtent = int((uInfo >> 12) & 0xFF);
            child.m_uSamples = std::uint32_t(cursor.Read(nBytes));
            if (uInfo & 0x200)
            {
                child.m_uFirstChanged = std::uint32_t(cursor.Read(nBytes));
                child.m_uLastChanged = std::uint32_t(cursor.Read(nBytes));
            }
            else if (!(uInfo & 0x800) && child.m_uSamples > 0)
            {
                // With neither a stored range nor the constant flag 0x800, every sample after the
                // first counts as changed. Five samples give the range 1 to 4, so all five are
                // stored.
                child.m_uFirstChanged = 1;
                child.m_uLastChanged = child.m_uSamples - 1;
            }
            if (uInfo & 0x100)
                child.m_uTimeSampling = std::uint32_t(cursor.Read(nBytes));
            // ReadSampled uses this index directly as a subscript, so it has to be checked here.
            Require(child.m_uTimeSampling < m_aTimeSamplings.size(), "a property names a missing time sampling");
        }
        child.m_strName = cursor.ReadText(cursor.Read(nBytes));
        child.m_strMetadata = uMetaIndex == 255 ? cursor.ReadText(cursor.Read(nBytes)) : ResolveMetadata(uMetaIndex);
        Require(!child.m_strName.empty(), "a property without a name");
        for (std::size_t j = 0; j + 1 < compound.m_aChildren.size(); ++j)
            Require(compound.m_aChildren[j].m_strName != child.m_strName, "duplicate property " + child.m_strName);
    }
    Require(cursor.m_uPos == cursor.m_uSize, "property headers do not match the children");
    for (std::size_t i = 0; i + 1 < aChildren.size(); ++i)
    {
        SAbcReadProperty& child = compound.m_aChildren[i];
        if (child.m_nKind == 0)
        {
            std::vector<unsigned char> aHashed = ReadCompound(aChildren[i], child, nDepth + 1);
            aHashed.insert(aHashed.end(), child.m_strName.begin(), child.m_strName.end());
            aHashed.insert(aHashed.end(), child.m_strMetadata.begin(), child.m_strMetadata.end());
            AppendHash(aHashes, AbcHash::Spooky(aHashed.data(), aHashed.size()));
        }
        else
            AppendHash(aHashes, ReadSampled(aChildren[i], child));
    }
    return aHashes;
}

// Checks the stored samples, expands them to one entry per sample set, and returns the property's
// hash. A scalar has one data block per stored sample, an array two: the values, then the
// dimensions.
AbcHash::SHash128 CAbcTestReader::ReadSampled(std::uint64_t uGroup, SAbcReadProperty& property)
{
    const bool bArray = property.m_nKind == 2;
    const std::vector<std::uint64_t> aChildren = Group(uGroup, 1);
    const bool bConstant = property.IsConstant();
    Require(property.m_uLastChanged < property.m_uSamples || property.m_uSamples == 0,
            "invalid change range in " + property.m_strName);
    Require(bConstant || property.m_uFirstChanged >= 1, "invalid change range in " + property.m_strName);
    // The extra samples are the one before the first change and the inclusive end of the range.
    // With changes from 2 to 4 that makes 4 - 2 + 2 = 4 stored samples.
    const std::uint64_t uStored =
        property.m_uSamples == 0 ? 0 : bConstant ? 1 : property.m_uLastChanged - property.m_uFirstChanged + 2;
    Require(aChildren.size() == uStored * (bArray ? 2 : 1), "wrong number of stored samples in " + property.m_strName);
    property.m_uStored = std::uint32_t(uStored);
    const std::size_t uValueBytes = PodBytes(property.m_nPod) * std::size_t(property.m_nExtent);
    const bool bString = property.m_nPod >= 12;

    std::vector<AbcHash::SHash128> aValues;
    std::vector<std::vector<unsigned char>> aaStored;
    std::vector<std::vector<std::string>> aaStoredStrings;
    for (std::uint64_t s = 0; s < uStored; ++s)
    {
        const SBlock block = Data(aChildren[s * (bArray ? 2 : 1)]);
        std::vector<unsigned char> aPayload;
        AbcHash::SHash128 key;
        // A block starts with a 16-byte key, the Murmur3 hash of the payload behind it. An empty
        // block has no key and leaves the default one, which still enters the hashes below.
        if (block.m_uSize > 0)
        {
            Require(block.m_uSize >= 16, "a sample without its key in " + property.m_strName);
            aPayload.assign(block.m_pData + 16, block.m_pData + block.m_uSize);
            std::memcpy(&key.m_uFirst, block.m_pData, 8);
            std::memcpy(&key.m_uSecond, block.m_pData + 8, 8);
            Require(AbcHash::Murmur3(aPayload.data(), aPayload.size()) == key,
                    "a sample key does not match in " + property.m_strName);
            ++m_uKeysChecked;
        }
        std::vector<std::string> aStrings;
        // Each string ends in a zero byte, so a lone zero is an empty string and still counts.
        // Text left over after the last zero is an error.
        if (property.m_nPod == 12)
        {
            std::string strCurrent;
            for (unsigned char c : aPayload)
            {
                if (c == 0)
                {
                    aStrings.push_back(strCurrent);
                    strCurrent.clear();
                }
                else
                    strCurrent.push_back(char(c));
            }
            Require(strCurrent.empty(), "an unterminated string in " + property.m_strName);
        }
        std::uint64_t uElements = 0;
        if (bArray)
        {
            const SBlock dims = Data(aChildren[s * 2 + 1]);
            // Without dimensions the count follows from the payload: 24 bytes of three-float
            // elements make 24 / 12 = 2. Strings have no fixed width, so even an empty string
            // array must store its count.
            if (dims.m_uSize == 0)
            {
                Require(!bString, "a string array without dimensions in " + property.m_strName);
                Require(aPayload.size() % uValueBytes == 0, "a sample size does not fit its type");
                uElements = aPayload.size() / uValueBytes;
            }
            else
            {
                Require(dims.m_uSize == 8, "unexpected rank in " + property.m_strName);
                std::memcpy(&uElements, dims.m_pData, 8);
                if (bString)
                    Require(aStrings.size() == uElements * std::size_t(property.m_nExtent), "string count mismatch");
                else
                    Require(aPayload.size() == uElements * uValueBytes, "dimensions do not match the payload");
            }
            if (property.m_bScalarLike)
                Require(uElements == 1, "a scalar-like array with other than one element");
            // An array's value hash covers the element count, 8 bytes, and the key, 16 bytes. A
            // scalar uses its key as it is.
            unsigned char aBuffer[24];
            std::memcpy(aBuffer, &uElements, 8);
            AbcHash::Append(aBuffer + 8, key);
            aValues.push_back(AbcHash::Spooky(aBuffer, 24));
        }
        else
        {
            if (bString)
                Require(aStrings.size() == std::size_t(property.m_nExtent), "a scalar string sample of wrong size");
            else
                Require(aPayload.size() == uValueBytes, "a scalar sample of wrong size in " + property.m_strName);
            aValues.push_back(key);
        }
        aaStored.push_back(std::move(aPayload));
        aaStoredStrings.push_back(std::move(aStrings));
    }

    // Maps each sample to its stored one. With five samples and changes from 2 to 4, samples 0 and
    // 1 use stored 0, then 2, 3 and 4 use 1, 2 and 3; anything after the last change repeats the
    // last stored one. The hash takes in repeats as well, and starts from the first value instead
    // of combining it with a default.
    AbcHash::SHash128 accumulated;
    for (std::uint32_t i = 0; i < property.m_uSamples; ++i)
    {
        std::size_t j = 0;
        if (bConstant || i < property.m_uFirstChanged)
            j = 0;
        else if (i >= property.m_uLastChanged)
            j = property.m_uLastChanged - property.m_uFirstChanged + 1;
        else
            j = i - property.m_uFirstChanged + 1;
        property.m_aaSamples.push_back(aaStored[j]);
        if (bString)
            property.m_aaStrings.push_back(aaStoredStrings[j]);
        accumulated = i == 0 ? aValues[j] : AbcHash::Combine(accumulated, aValues[j]);
    }

    const SAbcReadTimeSampling& sampling = m_aTimeSamplings[property.m_uTimeSampling];
    // A constant property counts as one sample however often it was set, so AAA needs a maximum of
    // only 1.
    const std::uint32_t uCounted = bConstant ? std::min<std::uint32_t>(property.m_uSamples, 1) : property.m_uSamples;
    Require(uCounted <= sampling.m_uMaxSamples, "a property has more samples than its sampling's maximum");
    // The property's hash covers name, metadata, type, extent and the full time sampling, so
    // altering a sampling alters the hash of each property that uses it.
    std::vector<unsigned char> aHeader(property.m_strName.begin(), property.m_strName.end());
    aHeader.insert(aHeader.end(), property.m_strMetadata.begin(), property.m_strMetadata.end());
    aHeader.push_back(static_cast<unsigned char>(property.m_nPod));
    aHeader.push_back(static_cast<unsigned char>(property.m_nExtent));
    // This extra zero byte goes in for scalars only, and leaving it out would change their hash.
    if (!bArray)
        aHeader.push_back(0);
    auto Put = [&](const void* p, std::size_t n)
    { aHeader.insert(aHeader.end(), static_cast<const unsigned char*>(p), static_cast<const unsigned char*>(p) + n); };
    Put(&sampling.m_dTimePerCycle, 8);
    const auto uTimes = std::uint32_t(sampling.m_adTimes.size());
    Put(&uTimes, 4);
    Put(sampling.m_adTimes.data(), sampling.m_adTimes.size() * 8);
    // A property without samples has no accumulated hash, and leaves it out instead of adding a
    // default one.
    if (property.m_uSamples > 0)
        AppendHash(aHeader, accumulated);
    return AbcHash::Spooky(aHeader.data(), aHeader.size());
}
