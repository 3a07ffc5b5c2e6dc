/*
 * Exports a sample tree as raw XML with and without leaf references and checks how the mesh assets
 * and their placements fit together. A helper computes, exports and parses the sample into a
 * document owned by the test. The tests first establish which mesh ids exist, then hold the
 * placements' ids against that range.
 */
#include "export/raw/CTreeGeometryRawExporter.h"

#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "tests/support/SampleTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
// Reads each item as a double and cuts it, so float and integer lists both work. Reading stops at
// the first item that is no number, which leaves the list too short for the size checks.
std::vector<long long> RawMeshListNumbers(const pugi::xml_node& list)
{
    std::istringstream stream(list.text().get());
    std::vector<long long> anValues;
    double d = 0.0;
    while (stream >> d)
        anValues.push_back((long long)d);
    return anValues;
}

// The Hazel sample, whose leaves place mesh assets, written as plain raw XML.
pugi::xml_node ExportHazelRaw(pugi::xml_document& xml, bool bLeafReferences)
{
    // The returned node points into the caller's document, which must outlive it; the sample and
    // the folder may go, as the file is parsed by then. The checks are EXPECT because ASSERT can't
    // be used in a function that returns a value.
    SSampleTree sample;
    QTemporaryDir dir;
    EXPECT_TRUE(sample.Load("Learning/Hazel.avp"));
    EXPECT_TRUE(sample.Model().ComputeHeadless(0));
    SExportOptions o;
    o.m_bIncludeLeafReferences = bLeafReferences;
    CTreeGeometry geometry(sample.Model(), o);
    sample.Model().PrepareForExport(geometry);
    EXPECT_TRUE(geometry.BuildMaterials(nullptr));
    const std::string strPath = (dir.path() + "/hazel.xml").toStdString();
    EXPECT_TRUE(geometry.Export(strPath));
    EXPECT_TRUE(xml.load_file(strPath.c_str()));
    return xml.child("ArborvaneRaw");
}
} // namespace

// Every placed leaf mesh is written once under "Meshes", and the placements name it by its id.
TEST(RawXmlMeshes, LeafPlacementsNameTheMeshesWrittenBeforeTheObjects)
{
    pugi::xml_document xml;
    const pugi::xml_node root = ExportHazelRaw(xml, true);
    const pugi::xml_node meshes = root.child("Meshes");
    ASSERT_TRUE(meshes);
    EXPECT_EQ(std::string(meshes.previous_sibling().name()), "Materials");
    const long long nCount = meshes.attribute("Count").as_llong();
    ASSERT_GT(nCount, 0);
    long long nMeshes = 0;
    for (const pugi::xml_node& mesh : meshes.children("Mesh"))
    {
        ++nMeshes;
        // The count is raised first, so ids must run 1, 2, 3 in file order.
        EXPECT_EQ(mesh.attribute("ID").as_llong(), nMeshes);
        EXPECT_FALSE(std::string(mesh.attribute("Orient").value()).empty());
        EXPECT_FALSE(std::string(mesh.attribute("Flip").value()).empty());
        bool bAnyVertices = false;
        for (const pugi::xml_node& lod : mesh.children("LOD"))
        {
            const pugi::xml_node vertices = lod.child("Vertices");
            if (!vertices)
                continue;
            // A single LOD may lack vertices, but not all LODs of a mesh.
            bAnyVertices = true;
            const std::size_t uVertices = vertices.attribute("Count").as_uint();
            std::size_t uLists = 0;
            for (const pugi::xml_node& list : vertices.children())
            {
                ++uLists;
                EXPECT_EQ(RawMeshListNumbers(list).size(), uVertices) << list.name();
            }
            EXPECT_EQ(uLists, 17u);
            const std::vector<long long> anTriangles = RawMeshListNumbers(lod.child("TriangleIndices"));
            EXPECT_EQ(anTriangles.size() % 3, 0u);
            // A negative index would turn into a huge unsigned number and fail too.
            for (const long long n : anTriangles)
                EXPECT_LT(std::size_t(n), uVertices);
        }
        EXPECT_TRUE(bAnyVertices) << mesh.attribute("Name").value();
    }
    EXPECT_EQ(nMeshes, nCount);

    std::size_t uNamed = 0;
    for (const pugi::xml_node& object : root.child("Objects").children("Object"))
        for (const pugi::xml_node& references : object.children("LeafReferences"))
            for (const long long nId : RawMeshListNumbers(references.child("MeshID")))
            {
                EXPECT_GE(nId, 1);
                EXPECT_LE(nId, nCount);
                ++uNamed;
            }
    // Without any placement the range checks above would pass unseen.
    EXPECT_GT(uNamed, 0u);
}

TEST(RawXmlMeshes, NoMeshesWithoutLeafReferences)
{
    pugi::xml_document xml;
    const pugi::xml_node root = ExportHazelRaw(xml, false);
    // Shows that the export itself worked; an empty root would have no Meshes either.
    ASSERT_TRUE(root.child("Objects"));
    EXPECT_FALSE(root.child("Meshes"));
}
