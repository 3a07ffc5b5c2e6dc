/*
 * Builds the chunk file in memory. Payloads collect in one byte buffer while a list of headers
 * records the type, id, offset and size of each chunk: BeginChunk opens one, the append calls
 * extend it, EndChunk closes it and returns its id, and WriteFile puts the table ahead of the
 * data. Chunks refer to one another by id, so a mesh is added before its node and a parent before
 * its children. Material numbers come from m_mapMaterialKeys, which WriteMaterials has to fill
 * before meshes or nodes are added.
 */
#include "export/cgf/CTreeGeometryCGFExporter.h"

#include "export/ExportLodSelection.h"
#include "export/cgf/SCgfMeshHeader.h"
#include "framework/ZelFileReplace.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"

#include <QString>

#include <bit>
#include <cmath>
#include <cstring>

// The file is little-endian and written straight from memory.
static_assert(std::endian::native == std::endian::little);

namespace
{
CTreeGeometryCGFExporter g_cgfExporter;

constexpr std::uint16_t kuCgfMeshType = 0x1000;
constexpr std::uint16_t kuCgfMeshVersion = 0x0745;
constexpr std::uint16_t kuCgfNodeType = 0x100B;
constexpr std::uint16_t kuCgfNodeVersion = 0x0824;

// Copied to the file as raw bytes, so the field order is the file layout and the size check rules
// out padding.
struct SCgfVertex
{
    float m_afPosition[3];
    float m_afNormal[3];
};
static_assert(sizeof(SCgfVertex) == 24);

struct SCgfFace
{
    std::int32_t m_anVertices[3];
    std::int32_t m_nMaterial;
};
static_assert(sizeof(SCgfFace) == 16);

// Multiplies v as a row vector: the new x uses m(0,0), m(1,0) and m(2,0). Swapping the indices
// would apply the transposed matrix.
SVector3 CgfTransform(const SVector3& v, const SMatrix3x3& m)
{
    return SVector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                    v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

SVector3 CgfCross(const SVector3& a, const SVector3& b)
{
    return SVector3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

float CgfLengthSquared(const SVector3& v)
{
    return v.x * v.x + v.y * v.y + v.z * v.z;
}

std::uint8_t CgfColorByte(float f)
{
    // Components are 0 to 1; anything outside is held to a byte.
    const float fScaled = f * 255.0f;
    // The limits are tested before the cast, since converting a float beyond a byte's range is
    // undefined. The cast truncates: 0.5 scales to 127.5 and is stored as 127.
    return fScaled <= 0.0f ? 0 : fScaled >= 255.0f ? 255 : std::uint8_t(fScaled);
}
} // namespace

CTreeGeometryCGFExporter::CTreeGeometryCGFExporter()
{
    RegisterGeometryExporter("cgf", this, true);
}

CTreeGeometryCGFExporter::~CTreeGeometryCGFExporter()
{
    UnregisterGeometryExporter("cgf", this);
}

bool CTreeGeometryCGFExporter::ReadsModelMeshes(const SExportOptions& sOptions) const
{
    return ExportLodSelection::AsksForBillboards(sOptions);
}

void CTreeGeometryCGFExporter::DeclareOptions(std::set<int>& setOptions) const
{
    setOptions.insert(5);
    for (int nId = 11; nId <= 26; ++nId)
        setOptions.insert(nId);
    setOptions.insert(28);
    for (int nId = 31; nId <= 38; ++nId)
        setOptions.insert(nId);
}

bool CTreeGeometryCGFExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    m_strPath = strPath;
    m_pGeometry = &geometry;
    const bool bResult = ExportGeometry();
    m_pGeometry = nullptr;
    return bResult;
}

// Chunk ids restart at 0 together with the empty chunk list. The path and geometry pointer are
// kept, because ExportGeometry calls this first and still needs both.
void CTreeGeometryCGFExporter::Reset()
{
    m_nNextChunkId = 0;
    m_aChunks.clear();
    m_aData.clear();
    m_mapMaterialKeys.clear();
    m_strProjectDirectory.clear();
}

void CTreeGeometryCGFExporter::BeginChunk(std::uint16_t uType, std::uint16_t uVersion, const void* pRecord,
                                          std::size_t uSize)
{
    SCgfChunkHeader header;
    header.m_uType = uType;
    header.m_uVersion = uVersion;
    header.m_uId = std::uint32_t(m_nNextChunkId++);
    // Relative to the start of the data buffer until WriteFile adds the size of what precedes it
    // in the file.
    header.m_uOffset = std::uint32_t(m_aData.size());
    m_aChunks.push_back(header);
    AppendBytes(pRecord, uSize);
}

void CTreeGeometryCGFExporter::AppendBytes(const void* pBytes, std::size_t uCount)
{
    const auto* p = static_cast<const std::uint8_t*>(pBytes);
    m_aData.insert(m_aData.end(), p, p + uCount);
}

void CTreeGeometryCGFExporter::AppendInts(const std::vector<std::int32_t>& anValues)
{
    AppendBytes(anValues.data(), anValues.size() * sizeof(std::int32_t));
}

// Closes the chunk opened last, so chunks cannot nest. The size is taken before padding: a 10-byte
// payload records 10 and occupies 12, which keeps the next chunk on a 4-byte boundary.
std::int32_t CTreeGeometryCGFExporter::EndChunk()
{
    SCgfChunkHeader& header = m_aChunks.back();
    header.m_uSize = std::uint32_t(m_aData.size() - header.m_uOffset);
    if (header.m_uSize == 0)
        m_aData.push_back(0);
    while (m_aData.size() % 4 != 0)
        m_aData.push_back(0);
    return std::int32_t(header.m_uId);
}

std::int32_t CTreeGeometryCGFExporter::AddNodeChunk(SCgfNodeRecord sRecord, const std::string& strProperties)
{
    // Zero means no material was chosen, and the node takes the main material chunk.
    // AddPhysicsProxy sets its own id beforehand.
    if (sRecord.m_nMaterialId == 0)
        sRecord.m_nMaterialId = m_mapMaterialKeys[-1];
    // The length counts the terminating zero, which is written too: "sphere" gives 7.
    if (!strProperties.empty())
        sRecord.m_nPropertyLength = std::int32_t(strProperties.size() + 1);
    BeginChunk(kuCgfNodeType, kuCgfNodeVersion, &sRecord, sizeof(sRecord));
    if (!strProperties.empty())
        AppendBytes(strProperties.c_str(), strProperties.size() + 1);
    return EndChunk();
}

std::int32_t CTreeGeometryCGFExporter::AddNode(const std::string& strName, std::int32_t nObjectId,
                                               std::int32_t nParentId, const std::string& strProperties)
{
    SCgfNodeRecord sRecord;
    // Names longer than the array are cut. The last byte is not written here, so it must already
    // be zero in a new record.
    std::strncpy(sRecord.m_acName, strName.c_str(), sizeof(sRecord.m_acName) - 1);
    sRecord.m_nObjectId = nObjectId;
    sRecord.m_nParentId = nParentId;
    return AddNodeChunk(sRecord, strProperties);
}

std::int32_t CTreeGeometryCGFExporter::AddMeshChunk(const SGeometryNode& node)
{
    const int nVertices = int(node.m_aVertices.size());
    std::vector<SCgfFace> aFaces;
    for (const auto& [uMaterial, aNodeFaces] : node.m_mapFaces)
    {
        // A material that WriteMaterials skipped has no key; the lookup then inserts 0, so its
        // faces use sub-material 0.
        const std::int32_t nMaterial = m_mapMaterialKeys[std::int32_t(uMaterial)];
        for (const SExportFace& face : aNodeFaces)
            aFaces.push_back({{std::int32_t(face.m_aiVertices[0]), std::int32_t(face.m_aiVertices[1]),
                               std::int32_t(face.m_aiVertices[2])},
                              nMaterial});
    }
    if (aFaces.empty())
        return -1;

    // Sized in full beforehand, because the parallel loop indexes into these arrays and could not
    // grow them.
    std::vector<SCgfVertex> aVertices(nVertices);
    std::vector<float> afTexCoords(std::size_t(nVertices) * 2);
    std::vector<std::uint8_t> auColors(std::size_t(nVertices) * 3);
    std::vector<std::uint8_t> auAlphas(nVertices);
    const SMatrix3x3& m = m_pGeometry->m_matTransform;
    // Each vertex writes only its own slots.
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
    for (int i = 0; i < nVertices; ++i)
    {
        const SExportVertex& v = node.m_aVertices[i];
        const SVector3 p = CgfTransform(v.m_vecAnchor + v.m_vecOffset, m);
        SVector3 n = CgfTransform(v.m_vecNormal, m);
        // Normalising removes the scale that the matrix carries. A zero normal stays zero instead
        // of being divided by zero.
        const float fLengthSquared = CgfLengthSquared(n);
        if (fLengthSquared != 0.0f)
            n = n / std::sqrt(fLengthSquared);
        aVertices[i] = {{p.x, p.y, p.z}, {n.x, n.y, n.z}};
        afTexCoords[2 * i] = v.m_vecTexCoord[0];
        afTexCoords[2 * i + 1] = v.m_vecTexCoord[1];
        for (int k = 0; k < 3; ++k)
            auColors[3 * i + k] = CgfColorByte(v.m_vecColor[k]);
        auAlphas[i] = CgfColorByte(v.m_fAmbientOcclusion);
    }

    SCgfMeshHeader header;
    header.m_uFlags2 = 7;
    header.m_nVertices = header.m_nTexVertices = nVertices;
    header.m_nFaces = std::int32_t(aFaces.size());
    BeginChunk(kuCgfMeshType, kuCgfMeshVersion, &header, sizeof(header));
    // The arrays follow back to back without separators, so their order and lengths must agree
    // with the counts above. For 4 vertices and 2 faces they take 96, 32, 16, 32, 12 and 4 bytes.
    AppendBytes(aVertices.data(), aVertices.size() * sizeof(SCgfVertex));
    AppendBytes(aFaces.data(), aFaces.size() * sizeof(SCgfFace));
    AppendInts(std::vector<std::int32_t>(nVertices, 0));
    AppendBytes(afTexCoords.data(), afTexCoords.size() * sizeof(float));
    AppendBytes(auColors.data(), auColors.size());
    AppendBytes(auAlphas.data(), auAlphas.size());
    return EndChunk();
}

// Models the object with 18 points: pole 0 and ring 1 to 8 around the first end, pole 9 and ring
// 10 to 17 around the second. Each pole lies one radius beyond its end along the axis d.
std::int32_t CTreeGeometryCGFExporter::AddPhysicsProxy(const std::string& strName, std::int32_t nParentId,
                                                       const SExportCollisionObject& object)
{
    const SVector3 p1 = object.m_vecCenter;
    const SVector3 p2 = object.m_vecEnd;
    const float r = object.m_fRadius;
    // The limit is on the squared distance, so ends closer than about 0.003 count as a sphere. The
    // axis then stays at z, which avoids dividing by a near-zero length, and the side faces are
    // left out.
    const bool bSphere = CgfLengthSquared(p2 - p1) < 0.00001f;
    SVector3 d(0.0f, 0.0f, 1.0f);
    if (!bSphere)
        d = (p2 - p1) / std::sqrt(CgfLengthSquared(p2 - p1));
    // u and v span the plane of the rings. For an axis along z the cross product vanishes, so x is
    // used instead: d = (0,0,1) gives u = (1,0,0) and v = (0,-1,0).
    SVector3 u = CgfCross(d, SVector3(0.0f, 0.0f, 1.0f));
    if (CgfLengthSquared(u) < 0.00001f)
        u = SVector3(1.0f, 0.0f, 0.0f);
    else
        u = u / std::sqrt(CgfLengthSquared(u));
    SVector3 v = CgfCross(u, d);
    if (CgfLengthSquared(v) != 0.0f)
        v = v / std::sqrt(CgfLengthSquared(v));

    std::vector<SCgfVertex> aVertices(18, SCgfVertex{{0, 0, 0}, {0, 0, 0}});
    auto Set = [&](int i, const SVector3& p)
    {
        aVertices[i].m_afPosition[0] = p.x;
        aVertices[i].m_afPosition[1] = p.y;
        aVertices[i].m_afPosition[2] = p.z;
    };
    Set(0, p1 - d * r);
    Set(9, p2 + d * r);
    for (int k = 0; k < 8; ++k)
    {
        const float fAngle = float(k) * 2.0f * 3.14159265358979f / 8.0f;
        const SVector3 ring = (v * std::cos(fAngle) + u * std::sin(fAngle)) * r;
        Set(1 + k, p1 + ring);
        Set(10 + k, p2 + ring);
    }
    const std::int32_t nMaterial = m_mapMaterialKeys[-3];
    std::vector<SCgfFace> aFaces;
    for (int c = 1; c <= 8; ++c)
    {
        // The ring wraps, so corner 8 is followed by 1; adding 9 gives the matching corner of the
        // other ring, as 8 to 17.
        const int n = c == 8 ? 1 : c + 1;
        aFaces.push_back({{0, n, c}, nMaterial});
        aFaces.push_back({{9, c + 9, n + 9}, nMaterial});
    }
    if (!bSphere)
        for (int c = 1; c <= 8; ++c)
        {
            const int n = c == 8 ? 1 : c + 1;
            aFaces.push_back({{c, n, c + 9}, nMaterial});
            aFaces.push_back({{c, c + 9, n + 9}, nMaterial});
        }

    SCgfMeshHeader header;
    header.m_uFlags2 = 4;
    header.m_nVertices = header.m_nTexVertices = 18;
    header.m_nFaces = std::int32_t(aFaces.size());
    BeginChunk(kuCgfMeshType, kuCgfMeshVersion, &header, sizeof(header));
    AppendBytes(aVertices.data(), aVertices.size() * sizeof(SCgfVertex));
    AppendBytes(aFaces.data(), aFaces.size() * sizeof(SCgfFace));
    AppendInts(std::vector<std::int32_t>(18, 0));
    const std::vector<float> afTexCoords(36, 0.0f);
    AppendBytes(afTexCoords.data(), afTexCoords.size() * sizeof(float));
    const std::int32_t nMesh = EndChunk();

    SCgfNodeRecord sRecord;
    std::strncpy(sRecord.m_acName, strName.c_str(), sizeof(sRecord.m_acName) - 1);
    sRecord.m_nObjectId = nMesh;
    sRecord.m_nParentId = nParentId;
    sRecord.m_nMaterialId = m_mapMaterialKeys[-3];
    return AddNodeChunk(sRecord, bSphere ? "sphere" : "capsule");
}

bool CTreeGeometryCGFExporter::WriteFile()
{
    const std::uint32_t uCount = std::uint32_t(m_aChunks.size());
    // The file header is 4 signature bytes plus three 4-byte numbers, followed by 16 bytes per
    // chunk. With 3 chunks the data starts at 64, so a chunk at buffer offset 8 lands at 72.
    const std::uint32_t uTableEnd = 16 + 16 * uCount;
    // Offsets are shifted in a copy, leaving m_aChunks relative to the buffer.
    std::vector<SCgfChunkHeader> aTable = m_aChunks;
    for (SCgfChunkHeader& header : aTable)
        header.m_uOffset += uTableEnd;
    const std::uint32_t auHeader[3] = {0x746, uCount, 16};

    std::string strBytes;
    strBytes.reserve(uTableEnd + m_aData.size());
    strBytes.append("AVCh", 4);
    strBytes.append(reinterpret_cast<const char*>(auHeader), sizeof(auHeader));
    strBytes.append(reinterpret_cast<const char*>(aTable.data()), aTable.size() * sizeof(SCgfChunkHeader));
    strBytes.append(reinterpret_cast<const char*>(m_aData.data()), m_aData.size());
    // Written under a temporary name: a failed write leaves an earlier file as it was.
    return ZelWriteFileReplacing(m_strPath, strBytes);
}
