/*
 * Reads the objects of a raw XML mesh and appends their vertices, triangles, quads and leaf
 * instances to a mesh level. ReadRawXmlMesh walks the objects with one shared XML cursor and
 * passes them to CRawMeshReader, which gathers its output in a result of its own and leaves the
 * level alone. Within an object, points and vertices must be in before the faces, because the
 * faces join the two by giving vertices their positions. The level is extended only after the last
 * object, so a damaged count leaves it unchanged. The list parsers turn a text into one strided
 * column of a structure array.
 */
#include "assets/RawXmlMeshReader.h"

#include "assets/SMeshLod.h"
#include "assets/TextMeshReader.h"
#include "framework/TextCharacters.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// CountWords and both list parsers split text with this one test, so they agree on where words
// begin and end.
bool IsRawXmlWhite(char ch)
{
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r';
}

// A number ends at the first character that does not fit, and the next one starts after the
// white space that follows: whatever else stands before it is passed over.
const char* SkipToWhite(const char* p)
{
    while (*p != '\0' && !IsRawXmlWhite(*p))
        ++p;
    return p;
}

// Words separated by white space: no list of the text can hold more numbers.
std::int64_t CountWords(const std::string& strText)
{
    std::int64_t nWords = 0;
    bool bInWord = false;
    for (const char ch : strText)
    {
        const bool bWhite = IsRawXmlWhite(ch);
        // A word is counted at its first character: " 1  2.5" gives 2, and a blank text gives 0.
        if (!bWhite && !bInWord)
            ++nWords;
        bInWord = !bWhite;
    }
    return nWords;
}

// Folds only A to Z; the bytes of letters outside ASCII must match exactly.
bool EqualIgnoringCase(const std::string& strA, const std::string& strB)
{
    if (strA.size() != strB.size())
        return false;
    for (std::size_t i = 0; i < strA.size(); ++i)
    {
        char chA = strA[i];
        char chB = strB[i];
        if (chA >= 'A' && chA <= 'Z')
            chA = char(chA - 'A' + 'a');
        if (chB >= 'A' && chB <= 'Z')
            chB = char(chB - 'A' + 'a');
        if (chA != chB)
            return false;
    }
    return true;
}

// Everything one read collects; handed to the level only when the whole file was read.
struct SRawMeshResult
{
    // Only the new vertices: index 0 here becomes the level's index m_nExistingVertices once
    // appended.
    std::vector<SMeshLodVertex> m_aVertices;
    // Already counted from the start of the level's vertex list, so appending needs no further
    // shift.
    std::vector<std::int32_t> m_anIndices;
    std::vector<std::int32_t> m_anQuadIndices;
    std::vector<SMeshInstance> m_aInstances;
    std::set<int> m_setAcceptedIds;
    // Material number to group number, kept for the whole read so that a material has the same
    // group in every object.
    std::map<int, int> m_mapMaterialGroups;
    std::size_t m_nSkippedFaces = 0;
};

// Holds references to the XML cursor and the path, so both must outlive it. The level's vertex
// count is taken once, at construction; the level must not gain or lose vertices until the result
// is appended, or the collected indices would name the wrong ones.
class CRawMeshReader
{
public:
    CRawMeshReader(ZelMasterXMLInterface& xml, const std::string& strPath, std::size_t nExistingVertices)
        : m_xml(xml), m_strPath(strPath), m_nExistingVertices(nExistingVertices)
    {
    }

    // The cursor is on an "Object"; false when the file is damaged.
    bool ReadObject(const std::string& strFilter);
    SRawMeshResult& Result() { return m_sResult; }

private:
    // The texts of the cursor element's children, and the largest number of words among them.
    std::int64_t ReadTexts(std::initializer_list<const char*> apNames, std::vector<std::string>& astrTexts) const;
    bool CountFits(std::int64_t nValues, std::int64_t nWords, const char* pElement) const;
    bool ReadFaces(int nCorners, const std::vector<SVector3>& avPoints, const SVector3& vOffset,
                   std::size_t nObjectStart, std::vector<std::int32_t>& anOut, const char* pElement);
    bool ReadLeafReferences(const SVector3& vOffset);

    ZelMasterXMLInterface& m_xml;
    const std::string& m_strPath;
    const std::size_t m_nExistingVertices;
    SRawMeshResult m_sResult;
};

// Pushes one text per name in the order given, so callers can index astrTexts by position.
std::int64_t CRawMeshReader::ReadTexts(std::initializer_list<const char*> apNames,
                                       std::vector<std::string>& astrTexts) const
{
    astrTexts.clear();
    std::int64_t nMostWords = 0;
    for (const char* pName : apNames)
    {
        astrTexts.push_back(m_xml.GetChildString(pName, ""));
        nMostWords = std::max(nMostWords, CountWords(astrTexts.back()));
    }
    return nMostWords;
}

// nWords is the length of the longest list, so others may be shorter: with a count of 4, four X
// words and two Y words pass, and the last two y values stay as initialised. A count of 5 would be
// refused before any array is sized.
bool CRawMeshReader::CountFits(std::int64_t nValues, std::int64_t nWords, const char* pElement) const
{
    // The count comes from the file: it may not size anything the file's lists cannot hold.
    if (nValues <= nWords)
        return true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(),
                            "<error>[%s] is damaged: an element \"%s\" counts more values than it holds.\n",
                            m_strPath.c_str(), pElement);
    return false;
}

// Returns true for an object the filter leaves out as well as for one that was read. After false
// the cursor may still be inside a child element, so the caller must stop instead of going on to
// the next sibling.
bool CRawMeshReader::ReadObject(const std::string& strFilter)
{
    // With a filter, an object is read when it is the named one or lies below one already read
    // (children follow their parents in the file).
    if (!strFilter.empty())
    {
        // The fallback differs from the -1 used for a missing ID below; if they were equal, an
        // object without ParentID would pass as a child of an accepted object without ID.
        const int nParentId = m_xml.GetAttributeInt("ParentID", -999);
        if (m_sResult.m_setAcceptedIds.count(nParentId) == 0 &&
            !EqualIgnoringCase(m_xml.GetAttributeString("Name", ""), strFilter))
            return true;
    }
    // Recording each accepted object lets a filter follow a whole chain: if the named object has
    // ID 3, one with ParentID 3 and ID 8 is accepted, and then so is one with ParentID 8.
    m_sResult.m_setAcceptedIds.insert(m_xml.GetAttributeInt("ID", -1));

    // Vertex indices of the object count from its first vertex.
    const std::size_t nObjectStart = m_nExistingVertices + m_sResult.m_aVertices.size();
    std::vector<std::string> astrTexts;

    std::vector<SVector3> avPoints;
    // Points and Vertices are fetched by name ahead of the child loop, so faces can be resolved
    // wherever they stand among the children.
    if (m_xml.EnterChild("Points"))
    {
        const int nCount = m_xml.GetAttributeInt("Count", 0);
        if (nCount > 0)
        {
            const std::int64_t nWords = ReadTexts({"X", "Y", "Z"}, astrTexts);
            if (!CountFits(nCount, nWords, "Points"))
                return false;
            avPoints.resize(std::size_t(nCount));
            // Starting at component k of the first point and stepping by sizeof(SVector3), each
            // list fills one coordinate of all points.
            for (int k = 0; k < 3; ++k)
                ParseRealList(astrTexts[k].c_str(), &avPoints[0][k], sizeof(SVector3), nCount);
        }
        m_xml.ExitChild();
    }

    if (m_xml.EnterChild("Vertices"))
    {
        const int nCount = m_xml.GetAttributeInt("Count", 0);
        if (nCount > 0)
        {
            const std::int64_t nWords = ReadTexts({"NormalX", "NormalY", "NormalZ", "TexcoordU", "TexcoordV",
                                                   "VertexColorR", "VertexColorG", "VertexColorB"},
                                                  astrTexts);
            if (!CountFits(nCount, nWords, "Vertices"))
                return false;
            const std::size_t nFirst = m_sResult.m_aVertices.size();
            m_sResult.m_aVertices.resize(nFirst + std::size_t(nCount));
            // Taken after the resize, which may move the array; the pointers below hold because
            // nothing is added until the lists are parsed.
            SMeshLodVertex& v = m_sResult.m_aVertices[nFirst];
            float* const apfFirst[8] = {&v.Normal.x,   &v.Normal.y,   &v.Normal.z,  &v.TexCoord[0],
                                        &v.TexCoord[1], &v.Color.x, &v.Color.y, &v.Color.z};
            // apfFirst must keep the order of the names passed to ReadTexts. An empty text leaves
            // its field at the vertex default, so missing colours stay 1, 1, 1.
            for (int k = 0; k < 8; ++k)
                ParseRealList(astrTexts[k].c_str(), apfFirst[k], sizeof(SMeshLodVertex), nCount);
        }
        m_xml.ExitChild();
    }

    // Read while the cursor is on the object; inside the child loop the same calls would ask the
    // child element.
    const SVector3 vOffset(m_xml.GetAttributeFloat("AbsX", 0.0f), m_xml.GetAttributeFloat("AbsY", 0.0f),
                           m_xml.GetAttributeFloat("AbsZ", 0.0f));

    if (!m_xml.EnterFirstChild())
        return true;
    // Turns false at the first damaged child, which ends the loop before the rest are visited.
    bool bIntact = true;
    do
    {
        if (m_xml.IsName("Triangles"))
            bIntact = ReadFaces(3, avPoints, vOffset, nObjectStart, m_sResult.m_anIndices, "Triangles");
        else if (m_xml.IsName("Quads"))
            bIntact = ReadFaces(4, avPoints, vOffset, nObjectStart, m_sResult.m_anQuadIndices, "Quads");
        else if (m_xml.IsName("LeafReferences"))
            bIntact = ReadLeafReferences(vOffset);
    } while (bIntact && m_xml.NextSibling());
    m_xml.ExitChild();
    return bIntact;
}

// Corner c of face f uses entry f * nCorners + c of both index lists. Vertices get their position
// only here, so one that no accepted face uses keeps the position it was created with.
bool CRawMeshReader::ReadFaces(int nCorners, const std::vector<SVector3>& avPoints, const SVector3& vOffset,
                               std::size_t nObjectStart, std::vector<std::int32_t>& anOut, const char* pElement)
{
    const int nCount = m_xml.GetAttributeInt("Count", 0);
    if (nCount <= 0)
        return true;
    std::vector<std::string> astrTexts;
    const std::int64_t nWords = ReadTexts({"PointIndices", "VertexIndices"}, astrTexts);
    // Widened before multiplying: 1,000,000,000 quads make 4,000,000,000 values, which an int
    // could not hold.
    const std::int64_t nValues = std::int64_t(nCount) * nCorners;
    if (!CountFits(nValues, nWords, pElement))
        return false;

    // Corners the text does not reach name point and vertex 0.
    std::vector<int> anPoints(std::size_t(nValues), 0);
    std::vector<int> anVertices(std::size_t(nValues), 0);
    ParseIntList(astrTexts[0].c_str(), anPoints.data(), sizeof(int), int(nValues));
    ParseIntList(astrTexts[1].c_str(), anVertices.data(), sizeof(int), int(nValues));

    // This object's vertices are the last ones read so far, so nVertices - nObjectStart is its own
    // vertex count.
    const std::size_t nVertices = m_nExistingVertices + m_sResult.m_aVertices.size();
    for (std::int64_t nFace = 0; nFace < nCount; ++nFace)
    {
        const std::size_t nBase = std::size_t(nFace) * std::size_t(nCorners);
        bool bValid = true;
        // All corners are checked before anything is written, so one bad corner drops the whole
        // face and anOut grows by full faces only.
        for (int c = 0; c < nCorners && bValid; ++c)
        {
            const int nPoint = anPoints[nBase + c];
            const int nVertex = anVertices[nBase + c];
            bValid = nPoint >= 0 && std::size_t(nPoint) < avPoints.size() && nVertex >= 0 &&
                     std::size_t(nVertex) < nVertices - nObjectStart;
        }
        if (!bValid)
        {
            ++m_sResult.m_nSkippedFaces;
            continue;
        }
        for (int c = 0; c < nCorners; ++c)
        {
            // With 100 vertices in the level and 24 from earlier objects, nObjectStart is 124:
            // local vertex 5 becomes index 129 and lies at 29 in m_aVertices.
            const std::size_t nVertex = nObjectStart + std::size_t(anVertices[nBase + c]);
            // A vertex used by several corners takes the point of the last of them.
            m_sResult.m_aVertices[nVertex - m_nExistingVertices].Position = avPoints[anPoints[nBase + c]] + vOffset;
            anOut.push_back(std::int32_t(nVertex));
        }
    }
    return true;
}

bool CRawMeshReader::ReadLeafReferences(const SVector3& vOffset)
{
    const int nCount = m_xml.GetAttributeInt("Count", 0);
    if (nCount <= 0)
        return true;
    std::vector<std::string> astrTexts;
    const std::int64_t nWords = ReadTexts({"X", "Y", "Z", "RotAxisX", "RotAxisY", "RotAxisZ", "RotAngle"}, astrTexts);
    if (!CountFits(nCount, nWords, "LeafReferences"))
        return false;

    // Groups are numbered 1, 2, 3 ... in the order materials first appear in the file.
    const int nMaterial = m_xml.GetAttributeInt("Material", 0);
    // A known material keeps its number: materials 7, 3, 7 give groups 1, 2, 1. An element with no
    // references has returned earlier and takes no number.
    const auto [itGroup, bNew] =
        m_sResult.m_mapMaterialGroups.try_emplace(nMaterial, int(m_sResult.m_mapMaterialGroups.size()) + 1);

    std::vector<SAxisAngle> asRotations(static_cast<std::size_t>(nCount));
    std::vector<SVector3> avPositions(static_cast<std::size_t>(nCount));
    // The texts lie in the order named above: position at 0 to 2, axis at 3 to 5, angle at 6.
    for (int k = 0; k < 3; ++k)
    {
        ParseRealList(astrTexts[k].c_str(), &avPositions[0][k], sizeof(SVector3), nCount);
        ParseRealList(astrTexts[3 + k].c_str(), &asRotations[0].m_vecAxis[k], sizeof(SAxisAngle), nCount);
    }
    ParseRealList(astrTexts[6].c_str(), &asRotations[0].m_fAngle, sizeof(SAxisAngle), nCount);

    for (int i = 0; i < nCount; ++i)
    {
        SMeshInstance sInstance;
        sInstance.m_nFirstIndex = -1;
        sInstance.m_fDistance = 0.0f;
        sInstance.m_vPoint = avPositions[i] + vOffset;
        sInstance.m_mOrientation.RotateAxis(asRotations[i]);
        sInstance.m_nGroup = itGroup->second;
        m_sResult.m_aInstances.push_back(sInstance);
    }
    return true;
}

} // namespace

// Steps through memory in bytes, so a list can fill a single float member of an array of
// structures. A null pointer or a count below 1 writes nothing.
void ParseRealList(const char* pText, float* pFirst, std::size_t nStrideBytes, int nCount)
{
    if (pText == nullptr || pFirst == nullptr)
        return;
    const char* p = pText;
    char* pOut = reinterpret_cast<char*>(pFirst);
    for (int i = 0; i < nCount && *p != '\0'; ++i, pOut += nStrideBytes)
    {
        // The zero is written before white space is skipped: with a count of 4, "1 2 " writes 1,
        // 2, 0 and leaves the fourth output alone, while "1 2" leaves the third alone too.
        float fValue = 0.0f;
        std::memcpy(pOut, &fValue, sizeof(float));
        while (IsRawXmlWhite(*p))
            ++p;
        if (*p == '\0')
            break;

        fValue = ParseReal(p, p);
        std::memcpy(pOut, &fValue, sizeof(float));
        p = SkipToWhite(p);
    }
}

// Unlike ParseRealList, this skips white space before touching an output, so trailing blanks
// change nothing.
void ParseIntList(const char* pText, int* pFirst, std::size_t nStrideBytes, int nCount)
{
    if (pText == nullptr || pFirst == nullptr)
        return;
    const char* p = pText;
    char* pOut = reinterpret_cast<char*>(pFirst);
    for (int i = 0; i < nCount && *p != '\0'; ++i, pOut += nStrideBytes)
    {
        while (IsRawXmlWhite(*p))
            ++p;
        if (*p == '\0')
            break;
        const bool bNegative = *p == '-';
        if (bNegative)
            ++p;
        // Held wide and clamped: an index too large for an int is out of range all the same.
        std::int64_t nValue = 0;
        for (; IsAsciiDigit(*p); ++p)
        {
            // Past the int limit the digits are still consumed but no longer added, so the wide
            // value cannot overflow: "99999999999" stops at 9,999,999,999 and is clamped to
            // 2,147,483,647.
            if (nValue <= INT32_MAX)
                nValue = nValue * 10 + (*p - '0');
        }
        nValue = std::min<std::int64_t>(nValue, INT32_MAX);
        const int nResult = int(bNegative ? -nValue : nValue);
        std::memcpy(pOut, &nResult, sizeof(int));
        // One word fills one output whatever it holds: "12.7" gives 12, and a word that starts
        // with a letter gives 0.
        p = SkipToWhite(p);
    }
}

void ReadRawXmlMesh(CAssets::SMeshLod& lod)
{
    // "file.xml#Trunk": the path and the name of the object to read.
    const std::size_t nHash = lod.Filename.rfind('#');
    // Split at the last '#', so earlier ones stay in the path. With nothing after it the filter is
    // empty and all objects are read.
    const std::string strPath = nHash == std::string::npos ? lod.Filename : lod.Filename.substr(0, nHash);
    const std::string strFilter = nHash == std::string::npos ? std::string() : lod.Filename.substr(nHash + 1);

    ZelMasterXMLInterface xml;
    // Order matters: the root is looked at only after a successful load, and the last test also
    // moves the cursor into Objects, where the loop starts.
    if (!xml.Load(strPath) || xml.GetRootName() != "ArborvaneRaw" || !xml.EnterChild("Objects"))
        return;

    CRawMeshReader reader(xml, strPath, lod.Vertices.size());
    if (xml.EnterFirstChild())
    {
        do
        {
            if (xml.IsName("Object") && !reader.ReadObject(strFilter))
                return;
        } while (xml.NextSibling());
    }

    SRawMeshResult& sResult = reader.Result();
    if (sResult.m_nSkippedFaces > 0)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Mesh [%s]: %zu faces name points or vertices the file does not have and "
                                "were skipped.\n",
                                strPath.c_str(), sResult.m_nSkippedFaces);
    // The new vertices must go directly behind the existing ones, since the collected indices were
    // computed for that place.
    lod.Vertices.insert(lod.Vertices.end(), sResult.m_aVertices.begin(), sResult.m_aVertices.end());
    lod.Indices.insert(lod.Indices.end(), sResult.m_anIndices.begin(), sResult.m_anIndices.end());
    lod.QuadIndices.insert(lod.QuadIndices.end(), sResult.m_anQuadIndices.begin(), sResult.m_anQuadIndices.end());
    lod.m_vInstances.insert(lod.m_vInstances.end(), sResult.m_aInstances.begin(), sResult.m_aInstances.end());
}
