/*
 * Exports a small test tree to CGF and takes the binary file apart again to check its layout.
 * ReadCgfChunks walks the chunk table and checks ids, offsets and padding, and two helpers copy
 * the node record or mesh header from the front of a chunk. A chunk's id is its position in the
 * file, and nodes refer to objects, parents and materials by that id, so the expected tables
 * depend on the order in which the exporter writes. Further tests drive the chunk writer directly
 * and look up the project directory.
 */
#include "export/cgf/CTreeGeometryCGFExporter.h"

#include "export/cgf/SCgfMeshHeader.h"
#include "export/cgf/SCgfNodeRecord.h"
#include "geometry/GeometryExporterRegistry.h"
#include "tests/export/ExportTestGeometry.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace
{
struct SCgfTestChunk
{
    SCgfChunkHeader m_header;
    std::string m_strData;
};

// The chunks of a chunk file, checked against the file's own header on the way.
std::vector<SCgfTestChunk> ReadCgfChunks(const std::string& strFile)
{
    std::vector<SCgfTestChunk> aChunks;
    EXPECT_GE(strFile.size(), 16u);
    // The expectation above records a failure but does not stop, so this return is what keeps the
    // copies below from reading past a short file.
    if (strFile.size() < 16)
        return aChunks;
    EXPECT_EQ(strFile.substr(0, 4), "AVCh");
    // After the four-byte signature come the version, the number of chunks and the offset of the
    // chunk table, which directly follows this 16-byte header.
    std::uint32_t auHeader[3];
    std::memcpy(auHeader, strFile.data() + 4, sizeof(auHeader));
    EXPECT_EQ(auHeader[0], 0x746u);
    EXPECT_EQ(auHeader[2], 16u);
    // Chunk data starts behind the header and one 16-byte table entry per chunk: 13 chunks put the
    // first one at 16 + 208 = 224.
    std::uint32_t uExpectedOffset = 16 + 16 * auHeader[1];
    for (std::uint32_t i = 0; i < auHeader[1]; ++i)
    {
        SCgfTestChunk chunk;
        std::memcpy(&chunk.m_header, strFile.data() + 16 + 16 * i, sizeof(SCgfChunkHeader));
        EXPECT_EQ(chunk.m_header.m_uId, i);
        // Chunks follow each other, each starting 4-byte aligned.
        EXPECT_EQ(chunk.m_header.m_uOffset, uExpectedOffset);
        // Rounds the size up to a multiple of 4, counting an empty chunk as one byte: 205 bytes
        // take 208 and 0 bytes take 4.
        uExpectedOffset += (std::max(chunk.m_header.m_uSize, 1u) + 3) / 4 * 4;
        chunk.m_strData = strFile.substr(chunk.m_header.m_uOffset, chunk.m_header.m_uSize);
        aChunks.push_back(chunk);
    }
    // The padding of the last chunk is part of the file, and nothing may follow it.
    EXPECT_EQ(uExpectedOffset, strFile.size());
    return aChunks;
}

SCgfNodeRecord CgfTestNode(const SCgfTestChunk& chunk)
{
    SCgfNodeRecord sRecord;
    EXPECT_GE(chunk.m_strData.size(), sizeof(sRecord));
    // Copies no more than the chunk holds, so a short chunk fails the check above instead of being
    // read beyond its end. The property text behind the record is not copied.
    std::memcpy(&sRecord, chunk.m_strData.data(), std::min(sizeof(sRecord), chunk.m_strData.size()));
    return sRecord;
}

SCgfMeshHeader CgfTestMesh(const SCgfTestChunk& chunk)
{
    SCgfMeshHeader sHeader;
    std::memcpy(&sHeader, chunk.m_strData.data(), std::min(sizeof(sHeader), chunk.m_strData.size()));
    return sHeader;
}
} // namespace

TEST(CTreeGeometryCGFExporter, FileHoldsMaterialsGroupProxiesAndLods)
{
    CCaptureConsoleApp app;
    QTemporaryDir dir;
    SExportOptions o;
    o.m_bGameExport = true;
    SExportTestGeometry test(o);
    SExportCollisionObject capsule;
    capsule.m_vecEnd = SVector3(0, 0, 2);
    capsule.m_fRadius = 0.5f;
    test.m_pGeometry->AddCollisionObject(capsule);
    SExportCollisionObject sphere;
    // Start and end at the same point make a sphere, while the distinct ends above make a capsule;
    // the property texts expected below tell the two apart.
    sphere.m_vecCenter = sphere.m_vecEnd = SVector3(1, 0, 0);
    test.m_pGeometry->AddCollisionObject(sphere);
    ASSERT_TRUE(test.m_pGeometry->Export((dir.path() + "/oak.cgf").toStdString()));

    const std::vector<SCgfTestChunk> aChunks = ReadCgfChunks(ReadExportFile(dir.path() + "/oak.cgf"));
    // Three material-name chunks come first, then the group node. After that each mesh (0x1000)
    // stands directly before the node (0x100B) that refers to it. The LOD group node at index 10
    // has no mesh of its own.
    const std::vector<std::uint16_t> auTypes = {0x1014, 0x1014, 0x1014, 0x100B, 0x1000, 0x100B, 0x1000,
                                                0x100B, 0x1000, 0x100B, 0x100B, 0x1000, 0x100B};
    ASSERT_EQ(aChunks.size(), auTypes.size());
    for (std::size_t i = 0; i < auTypes.size(); ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aChunks[i].m_header.m_uType, auTypes[i]);
        EXPECT_EQ(aChunks[i].m_header.m_uVersion, auTypes[i] == 0x1014 ? 0x0802 : auTypes[i] == 0x1000 ? 0x0745 : 0x0824);
    }
    // The main material-name chunk: both materials, one physicalisation type each, the names.
    EXPECT_EQ(std::string(aChunks[0].m_strData.data()), "oak");
    // For the two names this is 132 + 8 + 9 + 16 = 165 bytes: each name has its closing zero, and
    // one more zero byte ends the list.
    EXPECT_EQ(aChunks[0].m_strData.size(), 132u + 8u + std::string("Bark_Mat").size() + 1 + std::string("Leaf_Card__Mat").size() + 2);
    EXPECT_EQ(std::string(aChunks[1].m_strData.data()), "oakProxy");
    EXPECT_EQ(std::string(aChunks[2].m_strData.data()), "oakCollide");

    struct SNodeCase
    {
        std::size_t m_uChunk;
        const char* m_pName;
        std::int32_t m_nObject;
        std::int32_t m_nParent;
        const char* m_pText;
    };
    // The ids are chunk positions: proxy 1 in chunk 5 uses the mesh in chunk 4 and hangs below the
    // group in chunk 3. 0 stands for no object or no parent, and cannot be mistaken for a node
    // because chunk 0 holds material names.
    const SNodeCase aNodes[] = {{3, "oak_group", 0, 0, ""},       {5, "$physics_proxy_1", 4, 3, "capsule"},
                                {7, "$physics_proxy_2", 6, 3, "sphere"}, {9, "oak", 8, 3, ""},
                                {10, "$lod1_oak_group", 0, 3, ""}, {12, "$lod1_oak", 11, 10, ""}};
    for (const SNodeCase& sCase : aNodes)
    {
        SCOPED_TRACE(sCase.m_pName);
        const SCgfNodeRecord sNode = CgfTestNode(aChunks[sCase.m_uChunk]);
        EXPECT_STREQ(sNode.m_acName, sCase.m_pName);
        EXPECT_EQ(sNode.m_nObjectId, sCase.m_nObject);
        EXPECT_EQ(sNode.m_nParentId, sCase.m_nParent);
        // Proxies use the material chunk with id 1, "oakProxy"; the other nodes use chunk 0, the
        // main one.
        EXPECT_EQ(sNode.m_nMaterialId, std::strlen(sCase.m_pText) != 0 ? 1 : 0);
        // The length includes the closing zero, so "capsule" gives 8, but a node without text
        // stores 0 and no byte at all. The text starts at byte 204 of the chunk.
        EXPECT_EQ(sNode.m_nPropertyLength, std::strlen(sCase.m_pText) != 0 ? int(std::strlen(sCase.m_pText) + 1) : 0);
        EXPECT_EQ(aChunks[sCase.m_uChunk].m_strData.substr(204), sCase.m_pText + std::string(std::strlen(sCase.m_pText) != 0 ? 1 : 0, '\0'));
    }

    // Proxies: 18 vertices; a capsule has 32 faces, a sphere 16.
    EXPECT_EQ(CgfTestMesh(aChunks[4]).m_nFaces, 32);
    EXPECT_EQ(CgfTestMesh(aChunks[6]).m_nFaces, 16);
    EXPECT_EQ(CgfTestMesh(aChunks[6]).m_nVertices, 18);
    // Comes to 20 + 432 + 256 + 72 + 144 = 924 bytes: a 20-byte header, 24 bytes per vertex, 16
    // per face, then 4 and 8 more per vertex.
    EXPECT_EQ(aChunks[6].m_header.m_uSize, 20u + 18 * 24 + 16 * 16 + 18 * 4 + 18 * 8);
    // LOD meshes: colours, alphas and topology ids follow the vertices.
    for (std::size_t uChunk : {std::size_t(8), std::size_t(11)})
    {
        const SCgfMeshHeader sMesh = CgfTestMesh(aChunks[uChunk]);
        EXPECT_EQ(sMesh.m_uFlags2, 7);
        EXPECT_EQ(sMesh.m_nTexVertices, sMesh.m_nVertices);
        // Compared with a proxy, a LOD mesh has 3 + 1 further bytes per vertex, 40 in place of 36.
        EXPECT_EQ(aChunks[uChunk].m_header.m_uSize, 20u + 24u * sMesh.m_nVertices + 16u * sMesh.m_nFaces + 4u * sMesh.m_nVertices +
                                                         8u * sMesh.m_nVertices + 3u * sMesh.m_nVertices + sMesh.m_nVertices);
    }
    const std::string strMtl = ReadExportFile(dir.path() + "/oak.mtl");
    // The position 0 makes this a prefix test: the UTF-8 byte order mark has to be the very first
    // thing in the file.
    EXPECT_EQ(strMtl.rfind("\xEF\xBB\xBF<Material MtlFlags=\"524544\" vertModifType=\"0\">", 0), 0u);
    EXPECT_NE(strMtl.find("<SubMaterials />"), std::string::npos);
}

TEST(CTreeGeometryCGFExporter, ChunkWriterTruncatesNamesAndAlignsChunks)
{
    auto* pExporter = dynamic_cast<CTreeGeometryCGFExporter*>(FindGameGeometryExporter("tree.cgf"));
    ASSERT_NE(pExporter, nullptr);
    // The exporter comes from the registry and outlives this test, so chunks are cleared before
    // the first call and again at the end.
    pExporter->Reset();
    const std::int32_t nFirst = pExporter->AddNode(std::string(70, 'n'), 0, 0, "capsule");
    const std::int32_t nSecond = pExporter->AddNode("b", 0, nFirst, std::string());
    ASSERT_EQ(pExporter->GetChunks().size(), 2u);
    EXPECT_EQ(nSecond, 1);
    // The record takes 204 bytes and "capsule" with its zero 8, which makes 212. The 70-character
    // name adds nothing, as it is cut to the fixed field.
    EXPECT_EQ(pExporter->GetChunks()[0].m_uSize, 212u);
    // Offsets here count from the start of the chunk data; those in a finished file also include
    // the header and table.
    EXPECT_EQ(pExporter->GetChunks()[1].m_uOffset, 212u);
    pExporter->BeginChunk(0x1014, 0x0802, nullptr, 0);
    EXPECT_EQ(pExporter->EndChunk(), 2);
    // An empty chunk still takes a padded place.
    EXPECT_EQ(pExporter->GetChunks()[2].m_uSize, 0u);
    pExporter->Reset();
}

TEST(CTreeGeometryCGFExporter, ProjectDirectoryIsTheOutputFolderBelowTheProject)
{
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath("objects/trees"));
    const std::string strPath = (dir.path() + "/objects/trees/oak.cgf").toStdString();
    // Has to be asked before project.json is written, since that file is what marks the project
    // folder. Without it the result is empty; with it the path runs from that folder to the output
    // folder and ends in a slash.
    EXPECT_EQ(CTreeGeometryCGFExporter::FindProjectDirectory(strPath), "");
    WriteExportFile(dir.path() + "/project.json", "{}");
    EXPECT_EQ(CTreeGeometryCGFExporter::FindProjectDirectory(strPath), "objects/trees/");
}
