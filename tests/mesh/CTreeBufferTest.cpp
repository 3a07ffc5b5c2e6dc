/*
 * Exercises how a CTreeBuffer gathers several skin meshes into one vertex array and one index
 * list, and how buffer and meshes stay linked. The tests build small meshes with MakeMesh, append
 * them with CopySkin, then read both sides: the buffer's counts and lists, and the index range,
 * vertex range and pointers stored in the mesh. FindSource must confirm such a link, since a mesh
 * can keep its pointer after the buffer is emptied or deleted. Later tests cover copies of index
 * ranges and the lighter index list, which is current only for the fill it was made from.
 */
#include "mesh/CTreeBuffer.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A mesh of nVertices vertices along x from fX, with the triangle indices given and, when given,
// a quad list.
void MakeMesh(SSkinMesh& mesh, std::uint32_t nVertices, const std::vector<std::uint32_t>& aTriangles,
              const std::vector<std::uint32_t>& aQuads = {}, float fX = 0.0f)
{
    // The indices go in unchecked, so a test can build a malformed mesh on purpose. Four vertices
    // from fX = 10 lie at (10,0), (11,1), (12,0) and (13,1); the alternating y keeps three
    // neighbouring vertices from falling on one line.
    std::vector<SMeshVertex> aVertices(nVertices);
    for (std::uint32_t i = 0; i < nVertices; ++i)
        aVertices[i].m_vecPosition = SVector3(fX + float(i), float(i % 2), 0.0f);
    mesh.AppendVertices(aVertices, aTriangles);
    if (!aQuads.empty())
    {
        // The quad array must have its size before the loop below writes straight into it.
        mesh.ResizeQuadIndices(std::uint32_t(aQuads.size()));
        for (size_t i = 0; i < aQuads.size(); ++i)
            mesh.m_pQuadIndices[i] = aQuads[i];
    }
    // The box covers the vertices made above, whether or not an index uses them.
    SBox box;
    for (const SMeshVertex& vertex : aVertices)
        box.AddPoint(vertex.m_vecPosition);
    mesh.SetBounds(box);
}
} // namespace

// Indices are local to their mesh, so an append must shift them by the vertices already held:
// after three vertices, {0, 1, 2, 0, 2, 3} becomes {3, 4, 5, 3, 5, 6}.
TEST(CTreeBuffer, AppendsMeshesAfterTheVerticesItHolds)
{
    CTreeBuffer buffer(16, 16);
    SSkinMesh first;
    SSkinMesh second;
    MakeMesh(first, 3, {0, 1, 2});
    MakeMesh(second, 4, {0, 1, 2, 0, 2, 3}, {}, 10.0f);
    ASSERT_TRUE(buffer.CopySkin(first, 7, false));
    ASSERT_TRUE(buffer.CopySkin(second, 8, false));

    EXPECT_EQ(buffer.GetPrimitive(), CTreeBuffer::EPrimitive::Triangles);
    EXPECT_EQ(buffer.GetVertexCount(), 7u);
    EXPECT_EQ(buffer.GetIndices(), (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5, 3, 5, 6}));
    EXPECT_EQ(buffer.GetPrimitiveCount(), 3u);
    // Vertex 3 is the first one of the second mesh, so it carries the 8 passed to that CopySkin
    // call and not the first mesh's 7.
    EXPECT_EQ(buffer.GetVertices()[3].m_nPickIndex, 8);
    EXPECT_FLOAT_EQ(buffer.GetVertices()[6].m_vecPosition.x, 13.0f);
    EXPECT_FLOAT_EQ(buffer.GetBounds().m_vecMin.x, 0.0f);
    EXPECT_FLOAT_EQ(buffer.GetBounds().m_vecMax.x, 13.0f);

    // Start is inclusive and end exclusive: the second mesh owns indices 3 to 8 and vertices 3 to
    // 6.
    EXPECT_EQ(second.m_uiBufferIndexStart, 3u);
    EXPECT_EQ(second.m_uiBufferIndexEnd, 9u);
    EXPECT_EQ(second.m_uiBufferVertexStart, 3u);
    EXPECT_EQ(second.m_uiBufferVertexEnd, 7u);
    EXPECT_EQ(second.m_pRenderBuffer, &buffer);
    EXPECT_EQ(second.m_pSourceBuffer, &buffer);
    // Appending the second mesh must not break the link of the first.
    EXPECT_EQ(CTreeBuffer::FindSource(first), &buffer);
}

// The first mesh appended settles the primitive, and later meshes are converted to it. One draw
// reads the list with a single primitive size, so a mixed list would be cut at the wrong places.
TEST(CTreeBuffer, NeverMixesTrianglesAndQuadsInOneIndexList)
{
    struct SCase
    {
        const char* m_pName;
        bool m_bFirstQuads;
        bool m_bSecondQuads;
        CTreeBuffer::EPrimitive m_ePrimitive;
        std::vector<std::uint32_t> m_aSecondIndices; // the second mesh's part of the index list
    };
    // The first mesh holds four vertices, so the second one's indices start at 4. Among quads, a
    // triangle 4, 5, 6 is written as 4, 5, 6, 6, its last corner repeated. Among triangles, the
    // quad 4, 5, 6, 7 is split into 4, 5, 6 and 4, 6, 7.
    const SCase aCases[] = {
        {"quads then quads", true, true, CTreeBuffer::EPrimitive::Quads, {4, 5, 6, 7}},
        {"quads then triangles", true, false, CTreeBuffer::EPrimitive::Quads, {4, 5, 6, 6, 4, 6, 7, 7}},
        {"triangles then quads", false, true, CTreeBuffer::EPrimitive::Triangles, {4, 5, 6, 4, 6, 7}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        CTreeBuffer buffer(8, 8);
        SSkinMesh first;
        SSkinMesh second;
        // This mesh has a triangle list in all cases, so the first two rows also show that quads
        // are preferred when a mesh has both.
        MakeMesh(first, 4, {0, 1, 2, 0, 2, 3}, sCase.m_bFirstQuads ? std::vector<std::uint32_t>{0, 1, 2, 3}
                                                                   : std::vector<std::uint32_t>{});
        // The second mesh without a triangle list when it has quads, so that only the quads can
        // give its triangles.
        if (sCase.m_bSecondQuads)
            MakeMesh(second, 4, {}, {0, 1, 2, 3});
        else
            MakeMesh(second, 4, {0, 1, 2, 0, 2, 3});
        ASSERT_TRUE(buffer.CopySkin(first, 0, false));
        ASSERT_TRUE(buffer.CopySkin(second, 0, false));
        EXPECT_EQ(buffer.GetPrimitive(), sCase.m_ePrimitive);
        const std::vector<std::uint32_t>& aIndices = buffer.GetIndices();
        ASSERT_GE(aIndices.size(), sCase.m_aSecondIndices.size());
        // Only the second mesh's range is compared, because the first part's length varies: four
        // indices as a quad, six as triangles.
        EXPECT_EQ(std::vector<std::uint32_t>(aIndices.begin() + second.m_uiBufferIndexStart,
                                             aIndices.begin() + second.m_uiBufferIndexEnd),
                  sCase.m_aSecondIndices);
        EXPECT_EQ(second.m_uiBufferIndexEnd, std::uint32_t(aIndices.size()));
    }
}

// A refused mesh must leave the buffer as it was, report an error and end up with no link to the
// buffer.
TEST(CTreeBuffer, RefusesMeshesWhoseIndicesLeaveTheirVertices)
{
    CCaptureConsoleApp app;
    CTreeBuffer buffer(8, 8);
    SSkinMesh good;
    MakeMesh(good, 3, {0, 1, 2});
    // With three vertices already held, shifting 0xFFFFFFFF by 3 wraps to 2, which is a valid
    // vertex of this mesh. The index therefore has to be checked against its own mesh's vertex
    // count before the shift.
    ASSERT_TRUE(buffer.CopySkin(good, 0, false));

    struct SCase
    {
        const char* m_pName;
        std::vector<std::uint32_t> m_aTriangles;
    };
    const SCase aCases[] = {
        {"index past the vertices", {0, 1, 3}},
        {"index 0xFFFFFFFF", {0, 0xFFFFFFFFu, 1}},
        {"partial triangle", {0, 1, 2, 0}},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pName);
        SSkinMesh bad;
        MakeMesh(bad, 3, sCase.m_aTriangles);
        // The links are set beforehand, so the null checks below prove that the failed copy clears
        // them.
        bad.m_pRenderBuffer = &buffer;
        bad.m_pSourceBuffer = &buffer;
        EXPECT_FALSE(buffer.CopySkin(bad, 0, false));
        EXPECT_NE(app.TakeText().find("INTERNAL ERROR"), std::string::npos);
        EXPECT_EQ(buffer.GetVertexCount(), 3u);
        EXPECT_EQ(buffer.GetIndexCount(), 3u);
        EXPECT_EQ(bad.m_pRenderBuffer, nullptr);
        EXPECT_EQ(CTreeBuffer::FindSource(bad), nullptr);
    }
}

// Having nothing to draw is not an error: CopySkin returns false here too, but without the message
// a malformed mesh causes. Both a mesh with no vertices and one with vertices but no indices count
// as empty.
TEST(CTreeBuffer, MeshesWithoutGeometryAddNothingAndSayNothing)
{
    CCaptureConsoleApp app;
    CTreeBuffer buffer(8, 8);
    SSkinMesh empty;
    EXPECT_FALSE(buffer.CopySkin(empty, 0, false));
    SSkinMesh noIndices;
    MakeMesh(noIndices, 3, {});
    EXPECT_FALSE(buffer.CopySkin(noIndices, 0, false));
    EXPECT_FALSE(buffer.HasGeometry());
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CTreeBuffer, ClearingEmptiesEverythingAndUnlinksMeshes)
{
    CTreeBuffer buffer(8, 8);
    SSkinMesh mesh;
    MakeMesh(mesh, 3, {0, 1, 2});
    ASSERT_TRUE(buffer.CopySkin(mesh, 0, false));
    // Every value checked after Clear is first moved off its cleared state; otherwise the checks
    // would pass even if Clear skipped it.
    buffer.m_nCount1 = 1;
    buffer.m_nCount2 = 2;
    buffer.m_nCount3 = 3;
    buffer.m_nValue = 4;
    buffer.m_nPickId = 5;
    buffer.m_bLines = true;
    ASSERT_TRUE(buffer.CopyIndexRange(buffer.m_selection, 0, 3));
    buffer.m_highlight.m_nCount1 = 6;
    buffer.Finish();

    buffer.Clear();
    EXPECT_FALSE(buffer.HasGeometry());
    EXPECT_EQ(buffer.GetVertexCount(), 0u);
    EXPECT_FALSE(buffer.GetBounds().IsValid());
    EXPECT_FALSE(buffer.IsFinished());
    EXPECT_EQ(buffer.m_nCount1 + buffer.m_nCount2 + buffer.m_nCount3 + buffer.m_nValue, 0);
    // The cleared pick id is -1, not 0 as for the counters.
    EXPECT_EQ(buffer.m_nPickId, -1);
    EXPECT_FALSE(buffer.m_bLines);
    EXPECT_TRUE(buffer.m_selection.m_aIndices.empty());
    EXPECT_EQ(buffer.m_highlight.m_nCount1, 0);
    EXPECT_EQ(CTreeBuffer::FindSource(mesh), nullptr);

    // Appended again, the mesh is found again.
    ASSERT_TRUE(buffer.CopySkin(mesh, 0, false));
    EXPECT_EQ(CTreeBuffer::FindSource(mesh), &buffer);
}

TEST(CTreeBuffer, LinksToDeletedBuffersAreNotFollowed)
{
    SSkinMesh mesh;
    MakeMesh(mesh, 3, {0, 1, 2});
    {
        CTreeBuffer buffer(8, 8);
        ASSERT_TRUE(buffer.CopySkin(mesh, 0, false));
    }
    // The pointer now dangles, so FindSource has to judge it without reading through it.
    EXPECT_NE(mesh.m_pSourceBuffer, nullptr);
    EXPECT_EQ(CTreeBuffer::FindSource(mesh), nullptr);
    // A new buffer that the mesh was never appended to is not its source, wherever it lives.
    auto pOther = std::make_unique<CTreeBuffer>(8, 8);
    // This address belongs to a living buffer, so being alive is not enough: the buffer must also
    // have taken in this mesh.
    mesh.m_pSourceBuffer = pOther.get();
    EXPECT_EQ(CTreeBuffer::FindSource(mesh), nullptr);
}

TEST(CTreeBuffer, IndexRangesOutsideTheIndexListAreRefused)
{
    CTreeBuffer buffer(8, 8);
    SSkinMesh mesh;
    MakeMesh(mesh, 4, {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(buffer.CopySkin(mesh, 0, false));
    CTreeBuffer::SIndexList list;
    // The range runs from start up to but not including end, so 3 to 6 is the second triangle and
    // end may equal the list's size of six.
    EXPECT_TRUE(buffer.CopyIndexRange(list, 3, 6));
    EXPECT_EQ(list.m_aIndices, (std::vector<std::uint32_t>{0, 2, 3}));
    EXPECT_EQ(buffer.GetPrimitiveCount(list), 1u);
    // Refused in turn are an end past the list, a start after the end, and an empty range that
    // begins far outside the list.
    EXPECT_FALSE(buffer.CopyIndexRange(list, 3, 7));
    EXPECT_FALSE(buffer.CopyIndexRange(list, 4, 3));
    EXPECT_FALSE(buffer.CopyIndexRange(list, 0xFFFFFFFFu, 0xFFFFFFFFu));
    // A refusal leaves the target list untouched, so it still holds the three indices of the
    // successful copy.
    EXPECT_EQ(list.m_aIndices.size(), 3u);
}

// A lighter list belongs to the fill it was made from: a change of vertex values, an emptying or a
// refill leaves it stale, so that a view never draws it over other vertices.
TEST(CTreeBuffer, LowDetailIndicesLastUntilTheBufferChanges)
{
    CTreeBuffer buffer(16, 16);
    SSkinMesh mesh;
    MakeMesh(mesh, 4, {0, 1, 2, 0, 2, 3});
    ASSERT_TRUE(buffer.CopySkin(mesh, 1, false));
    buffer.Finish();
    // Finishing a fill does not make a lighter list; it has to be set afterwards.
    EXPECT_FALSE(buffer.IsLowDetailCurrent());
    buffer.SetLowDetailIndices({0, 1, 3});
    EXPECT_TRUE(buffer.HasLowDetail());
    EXPECT_EQ(buffer.GetLowDetailPrimitiveCount(), 1u);
    EXPECT_EQ(buffer.GetPrimitiveCount(), 2u) << "the full list stays";

    // The index list is the same as before, yet changed vertex values alone are enough to make the
    // lighter list stale.
    buffer.NoteVerticesChanged();
    EXPECT_FALSE(buffer.IsLowDetailCurrent());
    EXPECT_FALSE(buffer.HasLowDetail());

    // Made current empty: the batch has no lighter form and draws whole.
    buffer.SetLowDetailIndices({});
    // Two separate questions: IsLowDetailCurrent says that the list was made for this fill,
    // HasLowDetail that there is also something in it to draw. An empty list answers yes to the
    // first and no to the second, so a caller can tell "none possible" from "not made yet".
    EXPECT_TRUE(buffer.IsLowDetailCurrent());
    EXPECT_FALSE(buffer.HasLowDetail());

    buffer.SetLowDetailIndices({0, 1, 3});
    buffer.Clear();
    // The same mesh goes back in, so the contents match the earlier fill, but the old list must
    // still not come back to life.
    ASSERT_TRUE(buffer.CopySkin(mesh, 1, false));
    buffer.Finish();
    EXPECT_FALSE(buffer.IsLowDetailCurrent());
    EXPECT_TRUE(buffer.GetLowDetailIndices().empty());
}
