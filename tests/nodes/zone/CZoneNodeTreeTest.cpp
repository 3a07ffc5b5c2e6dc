/*
 * Checks zone nodes with GoogleTest: which surface a zone builds, a flat disc or a mesh from the
 * assets, and where the generators below it put their nodes on that surface. A small tree is built
 * in memory, its generator properties are set by path, the model is computed, and the nodes are
 * read back, so settings have to be in place before the compute. Placement is judged in the zone's
 * own axes, where the height of the ramp mesh follows from x alone. Other cases read a zone from
 * XML, save and reload a document, undo a change, compare one thread with eight, or load a sample
 * tree from disk.
 */
#include "nodes/zone/CZoneNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/CZoneMaskCache.h"
#include "mesh/CTreeBuffer.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/SGeometryBatch.h"
#include "nodes/meshdetail/CMeshDetailNode.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SampleTree.h"
#include "tests/support/SurfaceMeshTree.h"
#include "mesh/SRayHit.h"
#include "tests/support/ThreadCountRuns.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
constexpr int knZoneTreeMesh = 31;
constexpr int knZoneTreeMaterial = 32;
constexpr int knZoneTreeUpperMask = 33;
constexpr int knZoneTreeBadMask = 34;

// A ramp over [-1, 1] x [-1, 1] in the asset's XY, rising along X from height 0 to 1, as a 4 x 4 grid.
void ZoneTreeAddRamp(CAssets& assets)
{
    // AddMesh returns the position in the mesh list, which is what the subscript needs. The id 31
    // is a separate number, and the one the generator's property row refers to later.
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Ramp", knZoneTreeMesh)];
    mesh.Embedded = true;
    mesh.m_vLods.resize(1);
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    constexpr int n = 4;
    // The height is 0.5 * (x + 1), a slope of 0.5 along X, so the upward normal is (-0.5, 0, 1)
    // before it is scaled to length 1. The height checks and the face normal in the tests repeat
    // this formula, so a change of slope has to be made in all of them.
    const SVector3 vecNormal = SVector3(-0.5f, 0.0f, 1.0f).Normalized();
    // Both loops include n, which gives 5 x 5 = 25 vertices for 4 x 4 cells. The tests compare
    // against that 25.
    for (int j = 0; j <= n; ++j)
    {
        for (int i = 0; i <= n; ++i)
        {
            SMeshLodVertex vertex;
            const float x = -1.0f + 2.0f * float(i) / n;
            const float y = -1.0f + 2.0f * float(j) / n;
            vertex.Position = SVector3(x, y, 0.5f * (x + 1.0f));
            vertex.Normal = vecNormal;
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            // Y crossed with the normal gives a vector along (1, 0, 0.5), which points up the
            // slope and lies in the surface.
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(i) / n, float(j) / n};
            lod.Vertices.push_back(vertex);
        }
    }
    for (int j = 0; j < n; ++j)
    {
        for (int i = 0; i < n; ++i)
        {
            const int a = j * (n + 1) + i;
            const int b = a + n + 1;
            // Each cell becomes two triangles, counterclockwise when seen from above, so they face
            // the same way as the normal. For i = 0, j = 1 the corners are a = 5 and b = 10,
            // giving 5, 6, 10 and 6, 11, 10. Sixteen cells make 32 triangles and 96 indices.
            lod.Indices.insert(lod.Indices.end(), {a, a + 1, b, a + 1, b + 1, b});
        }
    }
    // Lowest corner first, then the highest. The values are written by hand and must match the
    // positions generated above.
    lod.Extents = {-1.0f, -1.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
    assets.AddMaterial("Ground", knZoneTreeMaterial);
    // The upper half of the ramp, and a band above it that nothing reaches.
    CAssets::SMask& upper = assets.GetMasks()[assets.AddMask("Upper", knZoneTreeUpperMask)];
    upper.MinElevation = 0.5f;
    upper.MaxElevation = 1.0f;
    CAssets::SMask& bad = assets.GetMasks()[assets.AddMask("Above", knZoneTreeBadMask)];
    bad.MinElevation = 2.0f;
    bad.MaxElevation = 3.0f;
}

// A zone on the tree's root and stems growing from it.
struct SZoneTree
{
    // Builds root, zone and stems, with one zone of radius 2 and nStems stems on it. Fixed seeds
    // make two trees with the same settings comparable float by float.
    explicit SZoneTree(int nStems = 12)
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        ZoneTreeAddRamp(*model.GetAssets());
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pZone = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Zone"), pRoot, 3, 20).Named("Ground"));
        pStems = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pZone, 3, 30).Named("Stems"));
        // A fatal GoogleTest assertion cannot be used in a constructor, so a failed setup leaves a
        // null pointer here and the tests assert on it before they go on.
        if (pZone == nullptr || pStems == nullptr)
            return;
        // Levels are set from the parent downwards, because the stems' level is derived from the
        // one the zone has just been given.
        pZone->SetLevel(pRoot->GetLevel() + 1);
        pStems->SetLevel(pZone->GetLevel() + 1);
        SetTestGeneratorNumber(pZone, u"Generation:Absolute:Number", 1.0f);
        SetTestGeneratorNumber(pStems, u"Generation:Absolute:Number", float(nStems));
        SetTestGeneratorNumber(pZone, u"Placement:Radius", 2.0f);
    }
    // Switches the zone from its disc to the ramp mesh. It has to run before Compute. A failed
    // assertion in here returns from this method only, and the calling test carries on.
    void UseRamp()
    {
        SetTestGeneratorNumber(pZone, u"Meshes:Enable", 1.0f);
        auto* pRows = static_cast<ZelMultiProperty*>(pZone->FindProperty(u"Meshes:Meshes"));
        ASSERT_NE(pRows, nullptr);
        // An existing row is reused, so the zone has one mesh row after this even when the
        // property already held one. Column 0 takes the mesh id and column 1 the material id.
        if (pRows->GetRowCount() == 0)
            pRows->AddRow();
        pRows->GetChild(0, 0)->SetInt(knZoneTreeMesh);
        pRows->GetChild(0, 1)->SetInt(knZoneTreeMaterial);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    // Gives the first zone only, which is enough while the generator's number is 1. The result is
    // null before any node exists, or when the first node is of another type.
    CZoneNode* Zone() const
    {
        return pZone->GetNodes().empty() ? nullptr : dynamic_cast<CZoneNode*>(pZone->GetNodes().front());
    }
    // A stem that found no place can still be in the generator's node list, so counting the nodes
    // would not tell how many were placed. Those without a valid position are left out here.
    std::vector<CNode*> PlacedStems() const
    {
        std::vector<CNode*> apPlaced;
        for (CNode* pNode : pStems->GetNodes())
        {
            if (pNode != nullptr && pNode->HasValidPosition())
                apPlaced.push_back(pNode);
        }
        return apPlaced;
    }

    // Declared before the document that it points to. Members are destroyed in reverse order, so
    // the document goes first while the application object still exists.
    CSampleTreeApp app;
    CTreeDocument document;
    CGenerator* pZone = nullptr;
    CGenerator* pStems = nullptr;
};

// A point in the zone's own axes, relative to its centre.
SVector3 ZoneTreeLocal(const CZoneNode& zone, const SVector3& vecPoint)
{
    // The rows of the start frame are the zone's axes in world space, so a dot product with each
    // gives the coordinate along it. This undoes the frame only as long as the rows are
    // perpendicular and of unit length.
    const SVector3 d = vecPoint - zone.GetZoneCentre();
    const SMatrix3x3 frame = zone.GetStartFrame();
    return SVector3(d.Dot(frame.GetRow(0)), d.Dot(frame.GetRow(1)), d.Dot(frame.GetRow(2)));
}

// Four floats per stem: the position and 1 or 0 for a valid one. Unplaced stems stay in the list,
// so two runs differ when a stem is placed in one and not in the other, and also when the order
// changes.
std::vector<float> ZoneTreeStemStarts(const SZoneTree& tree)
{
    std::vector<float> afStarts;
    for (CNode* pNode : tree.pStems->GetNodes())
    {
        const SVector3 p = pNode->GetStartPosition();
        afStarts.insert(afStarts.end(), {p.x, p.y, p.z, pNode->HasValidPosition() ? 1.0f : 0.0f});
    }
    return afStarts;
}
} // namespace

TEST(CZoneNodeTree, ChildrenLandOnTheDisc)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bAtOrigin;
    };
    const SCase aCases[] = {{"on the root", false}, {"placed at the origin", true}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SZoneTree tree;
        ASSERT_NE(tree.pStems, nullptr);
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Place at origin", test.m_bAtOrigin ? 1.0f : 0.0f);
        ASSERT_TRUE(tree.Compute());
        const CZoneNode* pZone = tree.Zone();
        ASSERT_NE(pZone, nullptr);
        ASSERT_TRUE(pZone->HasValidPosition());
        EXPECT_TRUE(pZone->HasNoZoneMeshes());
        // A new node placed at the origin still gets the radius and area of its settings.
        EXPECT_FLOAT_EQ(pZone->GetZoneRadius(), 2.0f);
        // The expected value is 2 * pi * 2 * 2, about 25.13, which is twice the area of a circle
        // of radius 2.
        EXPECT_NEAR(pZone->GetZoneArea(), 2.0f * 3.14159265f * 4.0f, 1e-3f);
        if (test.m_bAtOrigin)
        {
            EXPECT_EQ(pZone->GetZoneCentre(), SVector3());
            EXPECT_EQ(pZone->GetStartFrame(), SMatrix3x3());
        }
        EXPECT_EQ(pZone->GetOutline().m_uiNumVertices, 12u);
        // Taken in pairs, 22 indices are 11 lines. The disc has 11 corners, and a polygon of 11
        // corners splits into 11 - 2 = 9 triangles, hence its 27 indices.
        EXPECT_EQ(pZone->GetOutline().m_uiNumIndices, 22u);
        EXPECT_EQ(pZone->GetDisc().m_uiNumVertices, 11u);
        EXPECT_EQ(pZone->GetDisc().m_uiNumIndices, 27u);
        SBox box;
        pZone->GetBoundingBox(box);
        EXPECT_NEAR(box.m_vecMax.x - box.m_vecMin.x, 4.0f, 1e-4f);
        // The viewport draws the outline as lines and the disc as faint triangles.
        tree.pZone->RefreshRenderRow(0, 1, false);
        // The lookup comes after the refresh, which prepares the row's batches. Outline and disc
        // are found under separate numbers, 16 and 17.
        const CTreeBuffer* pOutline = tree.pZone->FindRenderBatch(0, 0, 16, 0);
        ASSERT_NE(pOutline, nullptr);
        EXPECT_TRUE(pOutline->m_bLines);
        EXPECT_EQ(pOutline->m_nValue, -1);
        EXPECT_NE(tree.pZone->FindRenderBatch(0, 0, 17, 0), nullptr);
        const std::vector<CNode*> apStems = tree.PlacedStems();
        ASSERT_EQ(apStems.size(), 12u);
        for (const CNode* pStem : apStems)
        {
            const SVector3 local = ZoneTreeLocal(*pZone, pStem->GetStartPosition());
            // A zero z means that the stem lies in the plane of the disc, and the distance from
            // the centre must not exceed the radius of 2. The small tolerance covers float
            // rounding in the change of axes.
            EXPECT_NEAR(local.z, 0.0f, 1e-4f);
            EXPECT_LE(std::hypot(local.x, local.y), 2.0f + 1e-4f);
        }
    }
}

TEST(CZoneNodeTree, ChildrenLandOnTheZoneMesh)
{
    struct SCase
    {
        const char* m_szName;
        int m_nMask;          // 0: none
        bool m_bExclusive;
        bool m_bAdapt;
        float m_fAdhesion;
        float m_fSink;
        // Zero and below zero are different cases. With 0 a force is created and must have no
        // effect, with -1 none is created at all.
        float m_fInfluence;   // of a direction force; below 0: no force
        bool m_bWind;         // the mesh in world coordinates
        int m_nLowest;        // fewest stems placed
        int m_nHighest;       // most stems placed
        // A stem's own z is lowered by the sink, so these bounds apply to the ramp height worked
        // out from its x and not to the stem itself.
        float m_fMinHeight;   // of the ramp under a placed stem
        float m_fMaxHeight;
    };
    const SCase aCases[] = {
        {"anywhere", 0, false, false, 0.0f, 0.0f, -1.0f, false, 12, 12, 0.0f, 1.0f},
        {"upper half, adapted", knZoneTreeUpperMask, false, true, 0.0f, 0.0f, -1.0f, false, 12, 12, 0.5f, 1.0f},
        {"lower half: exclusive mask", knZoneTreeUpperMask, true, true, 0.0f, 0.0f, -1.0f, false, 12, 12, 0.0f, 0.5f},
        {"unreachable mask, one attempt", knZoneTreeBadMask, false, false, 0.0f, 0.0f, -1.0f, false, 0, 0, 0.0f, 1.0f},
        {"stood on the surface", 0, false, false, 1.0f, 0.0f, -1.0f, false, 12, 12, 0.0f, 1.0f},
        {"sunk", 0, false, false, 0.0f, 0.25f, -1.0f, false, 12, 12, 0.0f, 1.0f},
        {"a force, full influence: one best triangle", 0, false, false, 0.0f, 0.0f, 1.0f, false, 12, 12, 0.0f, 1.0f},
        {"a force without influence trims nothing", 0, false, false, 0.0f, 0.0f, 0.0f, false, 12, 12, 0.0f, 1.0f},
        {"in world coordinates with wind", 0, false, false, 0.0f, 0.0f, -1.0f, true, 12, 12, 0.0f, 1.0f},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        // Every case gets a tree of its own. The exclusive flag is set on the mask in the assets,
        // so a shared tree would carry it into the next case.
        SZoneTree tree;
        ASSERT_NE(tree.pStems, nullptr);
        tree.UseRamp();
        if (test.m_nMask != 0)
        {
            // The mask goes on the stems, the generator being placed, while the settings for
            // adapting to masks belong to the zone that offers the surface.
            tree.pStems->DropMask(test.m_nMask);
            tree.document.GetModel().GetAssets()->GetMask(test.m_nMask)->Exclusive = test.m_bExclusive;
        }
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Adapt to masks", test.m_bAdapt ? 1.0f : 0.0f);
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Iteration scale", 4.0f);
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Surface Adhesion", test.m_fAdhesion);
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Constant sink", test.m_fSink);
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Apply wind", test.m_bWind ? 1.0f : 0.0f);
        if (test.m_fInfluence >= 0.0f)
        {
            SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Influence of forces", test.m_fInfluence);
            // The zone is selected while the force is added and resolved, and deselected again
            // before the compute.
            tree.pZone->SetSelected(true);
            CForceObject* pForce = tree.document.AddForce(CForceObject::knTypeDirection);
            ASSERT_NE(pForce, nullptr);
            pForce->ResolveContainerForces();
            tree.pZone->SetSelected(false);
        }
        ASSERT_TRUE(tree.Compute());
        const CZoneNode* pZone = tree.Zone();
        ASSERT_NE(pZone, nullptr);
        ASSERT_FALSE(pZone->HasNoZoneMeshes());
        ASSERT_EQ(pZone->GetZoneMeshes().size(), 1u);
        EXPECT_EQ(pZone->GetZoneMeshes().front().m_uiNumVertices, 25u);
        // With wind the mesh holds world positions; without, positions about the zone's centre.
        EXPECT_EQ(pZone->GetZoneMeshes().front().m_bAnchorValid, !test.m_bWind);
        // The difference of the two heights is the ramp's own rise of 1, wherever the root has put
        // the zone.
        EXPECT_NEAR(pZone->GetHighestHeight() - pZone->GetLowestHeight(), 1.0f, 1e-5f);
        // 32 triangles of a ramp sqrt(1.25) long and 2 wide.
        EXPECT_NEAR(pZone->GetZoneArea(), 2.0f * 2.0f * std::sqrt(1.25f), 1e-3f);
        // Full influence leaves the single best triangle, otherwise all 32 remain. Masks do not
        // shorten this list, even in the adapted cases: their filtered lists are held in the cache
        // checked at the end of the loop.
        EXPECT_EQ(pZone->GetCandidates().size(), test.m_fInfluence == 1.0f ? 1u : 32u);

        const std::vector<CNode*> apStems = tree.PlacedStems();
        EXPECT_GE(int(apStems.size()), test.m_nLowest);
        EXPECT_LE(int(apStems.size()), test.m_nHighest);
        // The ramp's normal, turned from the zone's axes into world space.
        const SVector3 vecFace = pZone->GetStartFrame().Transform(SVector3(-0.5f, 0.0f, 1.0f).Normalized());
        for (const CNode* pStem : apStems)
        {
            const SVector3 local = ZoneTreeLocal(*pZone, pStem->GetStartPosition());
            const float fRamp = 0.5f * (local.x + 1.0f);
            // The sink lowers a stem along the zone's Z axis and not along the slope's normal, so
            // x keeps its meaning. A stem at x = 0.2 has the ramp at 0.6 under it, and with a sink
            // of 0.25 it must be at 0.35.
            EXPECT_NEAR(local.z, fRamp - test.m_fSink, 1e-4f);
            EXPECT_LE(std::fabs(local.y), 1.0f + 1e-4f);
            EXPECT_GE(fRamp, test.m_fMinHeight - 1e-4f);
            EXPECT_LE(fRamp, test.m_fMaxHeight + 1e-4f);
        }
        // What the zone answers a child: on the surface, stood on it as far as the adhesion says.
        SVector3 vecPosition;
        SMatrix3x3 matFrame;
        SMatrix3x3 matCopy;
        float fValue = 0.0f;
        float fRadius = 0.0f;
        // The frame is examined only when the zone accepts the query. The case with the
        // unreachable mask is left out from the start, since nothing can be placed there.
        if (test.m_nHighest > 0 &&
            tree.Zone()->GetAttachmentFrame(0.3f, 0.6f, -1, vecPosition, matFrame, matCopy, fValue, fRadius, nullptr,
                                            7, tree.pStems, true))
        {
            // With full adhesion the child's third axis is the face normal itself, so the product
            // is 1. Without adhesion it stays on the zone's Z axis, and the product is the cosine
            // of the slope, 1 / sqrt(1.25), about 0.894. The table holds only the adhesions 0 and
            // 1, so nothing in between needs a formula.
            const float fExpected = test.m_fAdhesion == 1.0f ? 1.0f : pZone->GetStartFrame().GetRow(2).Dot(vecFace);
            EXPECT_NEAR(matFrame.GetRow(2).Dot(vecFace), fExpected, 1e-4f);
            EXPECT_EQ(matCopy, matFrame);
        }
        // Filtered lists are kept per zone build and mask list.
        EXPECT_EQ(tree.document.GetModel().GetZoneMaskCache().GetEntryCount(), test.m_bAdapt ? 1u : 0u);
    }
}

TEST(CZoneNodeTree, ZoneMeshExportsAndRoundTripsThroughTheDocument)
{
    // Declared first, so the directory is removed last, after both documents are gone.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SZoneTree tree;
    ASSERT_NE(tree.pStems, nullptr);
    tree.UseRamp();
    SetTestGeneratorNumber(tree.pZone, u"Meshes:Include in model", 1.0f);
    // Stored as a "Branch" skin, read back through the fallback.
    SetTestGeneratorNumber(tree.pZone, u"Meshes:Apply wind", 1.0f);
    ASSERT_TRUE(tree.Compute());
    tree.pZone->RefreshRenderRow(0, 1, false);
    EXPECT_NE(tree.pZone->FindRenderBatch(0, 0, 0, knZoneTreeMaterial), nullptr);

    CRecordingExportSink sink;
    tree.document.GetModel().PrepareForExport(sink);
    int nZoneBatches = 0;
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        // The sink collects the batches of the whole tree. The node's type picks out the zone's,
        // and exactly one must be left, with all 32 * 3 = 96 indices of the ramp.
        if (dynamic_cast<CZoneNode*>(batch.m_pNode) == nullptr)
            continue;
        ++nZoneBatches;
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::Meshes);
        EXPECT_EQ(batch.m_nMaterialId, knZoneTreeMaterial);
        ASSERT_NE(batch.m_pMesh, nullptr);
        EXPECT_EQ(batch.m_pMesh->m_uiNumIndices, 96u);
    }
    EXPECT_EQ(nZoneBatches, 1);

    // Taken before saving, as the reference for the loaded document.
    const std::vector<float> afStarts = ZoneTreeStemStarts(tree);
    const QString strPath = dir.filePath(QStringLiteral("zone.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));
    CSampleTreeApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, true));
    CGenerator* pZoneGenerator = nullptr;
    CGenerator* pStems = nullptr;
    // The loaded document has generators of its own, so they are looked up by name and the
    // pointers in the first tree are of no use here.
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Ground"))
            pZoneGenerator = pGenerator;
        if (pGenerator->GetName() == QStringLiteral("Stems"))
            pStems = pGenerator;
    }
    ASSERT_NE(pZoneGenerator, nullptr);
    ASSERT_NE(pStems, nullptr);
    ASSERT_FALSE(pZoneGenerator->GetNodes().empty());
    // Before any compute the zone holds the mesh the document carried.
    auto* pLoadedZone = dynamic_cast<CZoneNode*>(pZoneGenerator->GetNodes().front());
    ASSERT_NE(pLoadedZone, nullptr);
    ASSERT_EQ(pLoadedZone->GetZoneMeshes().size(), 1u);
    EXPECT_EQ(pLoadedZone->GetZoneMeshes().front().m_uiNumVertices, 25u);
    EXPECT_FLOAT_EQ(pLoadedZone->GetReadOcclusion()[0], 0.5f);
    // This has to follow the checks above. A compute could rebuild the zone's mesh, and they would
    // no longer show what the file carried.
    loaded.GetModel().SetComputeDisabled(false);
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    std::vector<float> afLoaded;
    for (CNode* pNode : pStems->GetNodes())
    {
        const SVector3 p = pNode->GetStartPosition();
        // The same four floats in the same order as in ZoneTreeStemStarts, because the two lists
        // are compared element by element.
        afLoaded.insert(afLoaded.end(), {p.x, p.y, p.z, pNode->HasValidPosition() ? 1.0f : 0.0f});
    }
    // Compared without a tolerance: saving and loading must not change any input of the placement,
    // not even by rounding.
    EXPECT_EQ(afLoaded, afStarts);

    // An undone radius change gives the disc zone's children back as they were.
    SetTestGeneratorNumber(pZoneGenerator, u"Meshes:Enable", 0.0f);
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    // The reference for the undo is taken after the switch to the disc has been computed, since
    // the positions on the ramp would not match it.
    std::vector<float> afDisc;
    for (CNode* pNode : pStems->GetNodes())
        afDisc.insert(afDisc.end(), {pNode->GetStartPosition().x, pNode->GetStartPosition().y});
    // The undo step is recorded before the radius changes, so that it holds the old value.
    // Recorded afterwards, it would bring back 5 and the comparison would fail.
    loaded.AddUndo(pZoneGenerator, QStringLiteral("property change"), false);
    SetTestGeneratorNumber(pZoneGenerator, u"Placement:Radius", 5.0f);
    loaded.FinalizeUndoStep();
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    ASSERT_TRUE(loaded.ApplyUndoStep(loaded.GetUndoSteps(), &loaded.GetRedoSteps()));
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    // The generator is looked up again after the undo, so the test does not depend on the old
    // object surviving it. The zone generator's pointer is not used past this point either.
    pStems = nullptr;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Stems"))
            pStems = pGenerator;
    }
    ASSERT_NE(pStems, nullptr);
    std::vector<float> afUndone;
    for (CNode* pNode : pStems->GetNodes())
        afUndone.insert(afUndone.end(), {pNode->GetStartPosition().x, pNode->GetStartPosition().y});
    EXPECT_EQ(afUndone, afDisc);
}

TEST(CZoneNodeTree, DocumentLevelsAreBoundedByWhatTheFileHolds)
{
    struct SCase
    {
        const char* m_szName;
        const char* m_szXml;
        std::size_t m_uMeshes;
        float m_fOcclusionMax;
    };
    const char* szMesh = "<ZoneMeshSkin><Material>0</Material></ZoneMeshSkin>";
    // The cases keep bare pointers into these two strings, so both must live until the loop is
    // done. Building them inside the table would leave the pointers dangling.
    const std::string strTwo = std::string("<Node>") + szMesh +
                               "<LODs Count=\"2\"><LOD Level=\"1\"></LOD><LOD Level=\"3\"></LOD><LOD Level=\"0\"></LOD>"
                               "</LODs><AmbientOcclusion><Max>0.75</Max></AmbientOcclusion></Node>";
    const std::string strHuge = std::string("<Node>") + szMesh +
                                "<LODs Count=\"2000000000\"><LOD Level=\"1\"></LOD></LODs></Node>";
    const SCase aCases[] = {
        {"two levels named", strTwo.c_str(), 3, 0.75f},
        {"a count the file does not hold", strHuge.c_str(), 2, 1.0f},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        CZoneNode zone;
        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.LoadFromString(test.m_szXml));
        zone.ReadExtraXml(xml);
        EXPECT_EQ(zone.GetZoneMeshes().size(), test.m_uMeshes);
        // Element 3 takes the Max value of the file. The second document has no occlusion block,
        // and 1 is expected there.
        EXPECT_FLOAT_EQ(zone.GetReadOcclusion()[3], test.m_fOcclusionMax);
        EXPECT_EQ(zone.GetMeshOverride(), 0);
    }
}

TEST(CZoneNodeTree, TemplateQueriesWithoutAParent)
{
    // The model's template node has no parent: its site colour is a node's without colours.
    CZoneNode zone;
    EXPECT_EQ(zone.GetSurfaceColor(0.5f, -1, false, SVector3()), SVector3());
    // The basis a generator's level-of-detail curve spans is answered once recorded.
    SZoneTree tree;
    ASSERT_NE(tree.pZone, nullptr);
    CNode::PropertyList aProperties = {tree.pZone->FindProperty(u"Placement:Radius")};
    ASSERT_NE(aProperties.front(), nullptr);
    // The variance is set before the basis is recorded, and the recorded range must then have a
    // width, not just a single value.
    static_cast<CSplineProperty*>(aProperties.front())->SetVariance(0.5f);
    zone.RecordLodBasis(tree.pZone, aProperties);
    const CZoneNode::SLodBasis* pBasis = zone.FindLodBasis(tree.pZone);
    ASSERT_NE(pBasis, nullptr);
    EXPECT_GT(pBasis->m_fHigh, pBasis->m_fLow);
    // The text is cleared first, so the message found below must come from the lookup that fails
    // on purpose. No basis was recorded for the stems.
    tree.app.m_strText.clear();
    EXPECT_EQ(zone.FindLodBasis(tree.pStems), nullptr);
    EXPECT_NE(tree.app.m_strText.find("Failed to find LOD basis data for generator 'Stems'"), std::string::npos);
}

TEST(CZoneNodeTree, OneAndEightThreadsPlaceTheSameChildren)
{
    // The lambda builds a whole tree for each run, so the runs share no state. It returns a value,
    // which rules out fatal assertions inside it, hence EXPECT_TRUE.
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SZoneTree tree(60);
        tree.UseRamp();
        tree.pStems->DropMask(knZoneTreeUpperMask);
        tree.document.GetModel().GetAssets()->GetMask(knZoneTreeUpperMask)->Fuzziness = 0.1f;
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Adapt to masks", 1.0f);
        SetTestGeneratorNumber(tree.pZone, u"Meshes:Growth:Surface Adhesion", 0.5f);
        EXPECT_TRUE(tree.Compute());
        return ZoneTreeStemStarts(tree);
    });
    // Two empty lists would compare equal, so the test first makes sure that there is something to
    // compare.
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
}

TEST(CZoneNodeTree, EveryChangedRecordOfANodeCounts)
{
    SZoneTree tree;
    ASSERT_NE(tree.pStems, nullptr);
    ASSERT_TRUE(tree.Compute());
    CZoneNode* pZone = tree.Zone();
    ASSERT_NE(pZone, nullptr);
    // Clicks edit nodes rather than their generators.
    tree.app.m_nManipulatorMode = 1;
    pZone->SetSelected(true);
    // A geometry change first in record order, a structure change after it.
    ZelProperty* pLevel = pZone->GetOwnEditProperty(CZoneNode::R_LEVEL_OF_DETAIL);
    ZelProperty* pWind = pZone->GetOwnEditProperty(CZoneNode::R_APPLY_WIND);
    ASSERT_NE(pLevel, nullptr);
    ASSERT_NE(pWind, nullptr);
    // The flag must be clear beforehand, otherwise finding it set at the end would prove nothing.
    ASSERT_FALSE(pZone->TestState(CNode::NS_STRUCTURE_DIRTY));
    // Both values change before anything is read. A refresh that stopped at the first changed
    // record would see the level of detail only and miss the structure change from the wind.
    pLevel->SetReal(0.5);
    pWind->SetBool(true);
    // The next read refreshes the node, as the property bar's does.
    pWind->GetReal();
    EXPECT_TRUE(pZone->TestState(CNode::NS_STRUCTURE_DIRTY));
    pZone->SetSelected(false);
}

namespace
{
// The dome's top vertex: 12 sides in 4 rings, then the top.
constexpr std::uint32_t knZoneDomeTop = 12 * 4;

// Surface children of a ramp zone: a decal or mesh-detail generator in place of the stems.
struct SZoneSurfaceTree : SZoneTree
{
    // The base is built with 0 stems, which leaves the surface generator as the only one that is
    // to place nodes on the zone. As in the base, a failed setup leaves the pointer null for the
    // test to catch.
    explicit SZoneSurfaceTree(const QString& strType, float fDetailTurn = 0.24f) : SZoneTree(0)
    {
        CTreeModel& model = document.GetModel();
        SurfaceMeshTree::AddMeshes(*model.GetAssets());
        UseRamp();
        SetTestGeneratorNumber(pZone, u"Meshes:Growth:Surface Adhesion", 1.0f);
        pSurface = AddTestGenerator(model, SGeneratorSetup(strType, pZone, 3, 40).Named("OnZone"));
        if (pSurface == nullptr)
            return;
        pSurface->SetLevel(pZone->GetLevel() + 1);
        SurfaceMeshTree::FixAllSeeds(pSurface, 40);
        SurfaceMeshTree::SetValue(pSurface, u"Generation:Absolute:Number", 6.0f);
        // Decals lay the flat patch, details the dome sunk by its rim, as on a trunk.
        const bool bDetail = strType == QStringLiteral("MeshDetail");
        SurfaceMeshTree::SetRow(pSurface, bDetail ? SurfaceMeshTree::knDomeMaterial : SurfaceMeshTree::knPatchMaterial,
                                SurfaceMeshTree::knCutout);
        // A zone's children stand along its Z axis, the dome along its own Y: turned up to it,
        // a little short of upright so that its rim meets the ramp and is sunk below it.
        if (bDetail)
        {
            // Read as a part of a full turn, 0.24 is 86.4 degrees, 3.6 short of upright. At
            // exactly upright the rim would not be tilted as the comment above requires.
            SurfaceMeshTree::SetValue(pSurface, u"Placement:Rotation:X", fDetailTurn);
            SurfaceMeshTree::SetValue(pSurface, u"Placement:Attach:Style", float(CMeshDetailNode::ATTACH_SINK_KEEP));
        }
        SurfaceMeshTree::SetValue(pSurface, u"Mesh:Scale:Absolute", 0.1f);
    }
    // Flattens the vertices of the first level of detail, node by node, into x, y, z. Nodes of
    // another type or without that level are skipped, so an empty result is possible and callers
    // have to check for it.
    std::vector<float> SurfacePositions() const
    {
        std::vector<float> afAll;
        for (CNode* pNode : pSurface->GetNodes())
        {
            auto* pMesh = dynamic_cast<CSurfaceMeshNode*>(pNode);
            if (pMesh == nullptr || pMesh->GetLodRecord(0) == nullptr)
                continue;
            const SSkinMesh& mesh = pMesh->GetLodRecord(0)->m_mesh;
            for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
                afAll.insert(afAll.end(), {mesh.m_pVertices[i].m_vecPosition.x, mesh.m_pVertices[i].m_vecPosition.y,
                                           mesh.m_pVertices[i].m_vecPosition.z});
        }
        return afAll;
    }
    CGenerator* pSurface = nullptr;
};
} // namespace

TEST(CZoneNodeTree, DecalsAndMeshDetailsLieOnTheZoneMesh)
{
    for (const QString& strType : {QStringLiteral("Decal"), QStringLiteral("MeshDetail")})
    {
        SCOPED_TRACE(strType.toStdString());
        SZoneSurfaceTree tree(strType);
        ASSERT_NE(tree.pSurface, nullptr);
        ASSERT_TRUE(tree.Compute());
        CZoneNode* pZone = tree.Zone();
        ASSERT_NE(pZone, nullptr);
        ASSERT_FALSE(pZone->HasNoZoneMeshes());
        // The zone's surface is what its children cast rays on.
        ASSERT_EQ(pZone->GetGeometryPartBuffer(0, 0), &pZone->GetZoneMeshes().front());
        EXPECT_EQ(pZone->GetGeometryPartBuffer(1, 0), nullptr);
        EXPECT_EQ(pZone->GetGeometryPartBuffer(0, 1), nullptr);
        const std::vector<CNode*>& apNodes = tree.pSurface->GetNodes();
        ASSERT_EQ(apNodes.size(), 6u);
        for (CNode* pNode : apNodes)
        {
            auto* pMesh = dynamic_cast<CSurfaceMeshNode*>(pNode);
            ASSERT_NE(pMesh, nullptr);
            EXPECT_TRUE(pMesh->HasValidPosition());
            const SSkinMesh& mesh = pMesh->GetLodRecord(0)->m_mesh;
            ASSERT_GT(mesh.m_uiNumVertices, 0u);
            const SVector3 vecUp = pZone->GetStartFrame().GetRow(2);
            if (strType == QStringLiteral("Decal"))
            {
                // Every vertex is projected onto the ramp: it lies within its offset of it.
                for (std::uint32_t i = 0; i < mesh.m_uiNumVertices; ++i)
                {
                    SRayHit hit;
                    const SVector3& v = mesh.m_pVertices[i].m_vecPosition;
                    // The ray starts one unit above the vertex and points down the zone's Z axis.
                    // Cast from the vertex itself, it would miss the ramp whenever the vertex lies
                    // slightly below it.
                    ASSERT_TRUE(pZone->CastRay(v + vecUp, -vecUp, hit)) << i;
                    EXPECT_LT(std::fabs((v - hit.m_vPoint).Dot(vecUp)), 0.1f) << i;
                }
                continue;
            }
            // The dome's rim (its first ring) is sunk until hidden: at or below the ramp.
            for (std::uint32_t i = 0; i < 12; ++i)
            {
                SRayHit hit;
                const SVector3& v = mesh.m_pVertices[i].m_vecPosition;
                ASSERT_TRUE(pZone->CastRay(v + vecUp, -vecUp, hit)) << i;
                // The signed distance is used here, unlike for the decals: a rim vertex may be any
                // depth below the ramp, but no more than 0.001 above it.
                EXPECT_LT((v - hit.m_vPoint).Dot(vecUp), 1e-3f) << i;
            }
            // and the tilted dome went down with it: its top no longer stands where it was placed.
            EXPECT_LT((mesh.m_pVertices[knZoneDomeTop].m_vecPosition - pMesh->GetStartPosition()).Dot(vecUp),
                      0.5f * pMesh->GetScale() - 1e-4f);
        }
    }
    // A zone without its mesh offers no surface.
    SZoneTree disc;
    ASSERT_TRUE(disc.Compute());
    ASSERT_NE(disc.Zone(), nullptr);
    EXPECT_EQ(disc.Zone()->GetGeometryPartBuffer(0, 0), nullptr);
}

TEST(CZoneNodeTree, OneAndEightThreadsLayTheSameDetailsOnTheZone)
{
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SZoneSurfaceTree tree(QStringLiteral("MeshDetail"));
        // Raised from the constructor's 6 to 30, so that eight threads have more nodes to share
        // out.
        SurfaceMeshTree::SetValue(tree.pSurface, u"Generation:Absolute:Number", 30.0f);
        EXPECT_TRUE(tree.Compute());
        return tree.SurfacePositions();
    });
    ASSERT_FALSE(one.empty());
    EXPECT_EQ(one, eight);
}

// Zones spread over the distances their generator allows, so a flood of them grows with that
// span as it would on a parent that much longer.
TEST(CZoneNodeTree, TheDistanceSpanScalesHowManyZonesAFloodPlaces)
{
    struct SCase
    {
        const char* m_szName;
        float m_fMin;
        float m_fMax;
        // The factor is max - min + 1, or 1 when max is below min. For 1 and 2.5 that gives 2.5,
        // for 0 and 3 it gives 4.
        float m_fSpan;
    };
    const SCase aCases[] = {{"no span", 0.0f, 0.0f, 1.0f},
                            {"min 0, max 3", 0.0f, 3.0f, 4.0f},
                            {"min 1, max 2.5", 1.0f, 2.5f, 2.5f},
                            {"max below min counts as no span", 2.0f, 1.0f, 1.0f}};
    auto placedZones = [](const SCase& test) {
        SZoneTree tree(0);
        EXPECT_NE(tree.pZone, nullptr);
        // Returns an empty list on a failed setup, because a fatal assertion is not possible in a
        // lambda that returns a value.
        if (tree.pZone == nullptr)
            return std::vector<float>();
        SetTestGeneratorNumber(tree.pZone, u"Generation:Mode", 8.0f);
        SetTestGeneratorNumber(tree.pZone, u"Generation:Flood:Absolute", 0.0f);
        SetTestGeneratorNumber(tree.pZone, u"Generation:Flood:+ Relative", 0.5f);
        SetTestGeneratorNumber(tree.pZone, u"Placement:Min distance", test.m_fMin);
        SetTestGeneratorNumber(tree.pZone, u"Placement:Max distance", test.m_fMax);
        EXPECT_TRUE(tree.Compute());
        std::vector<float> afStarts;
        for (CNode* pNode : tree.pZone->GetNodes())
        {
            if (pNode == nullptr || !pNode->HasValidPosition())
                continue;
            const SVector3 p = pNode->GetStartPosition();
            afStarts.insert(afStarts.end(), {p.x, p.y, p.z});
        }
        return afStarts;
    };
    // Three floats per zone, so the size divided by 3 is the number of zones. The case without a
    // span is the unit that the others are measured against.
    const std::size_t nPlain = placedZones(aCases[0]).size() / 3;
    ASSERT_GE(nPlain, 2u);
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        const auto [one, eight] = BuildOnOneAndEightThreads([&] { return placedZones(test); });
        EXPECT_EQ(one, eight);
        // Counts are truncated after the scaling, so they may miss the product by less than a span.
        const float fExpected = test.m_fSpan * float(nPlain);
        // With 10 zones as the unit and a span of 4, 40 are expected and the limits are 35 and 45,
        // both excluded.
        EXPECT_GT(float(one.size() / 3), fExpected - test.m_fSpan - 1.0f);
        EXPECT_LT(float(one.size() / 3), fExpected + test.m_fSpan + 1.0f);
    }
}

// Ground_zones: with meshes on, choosing the row's mesh lays that mesh into the zone and moves the
// children onto it, without switching the meshes off and on again.
TEST(CZoneNodeTree, ChoosingTheRowsMeshRebuildsTheZoneMeshOfTheSample)
{
    SSampleTree sample;
    ASSERT_TRUE(sample.LoadComputed("Learning/Ground_zones.avp"));
    CTreeModel& model = sample.Model();
    CGenerator* pGround = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QLatin1String("Ground"))
            pGround = pGenerator;
    ASSERT_NE(pGround, nullptr);
    ASSERT_FALSE(pGround->GetNodes().empty());
    // This pointer is read again after each compute below, so the test also relies on the zone
    // node being kept and updated in place.
    auto* pZone = dynamic_cast<CZoneNode*>(pGround->GetNodes().front());
    ASSERT_NE(pZone, nullptr);
    SetTestGeneratorNumber(pGround, u"Meshes:Enable", 1.0f);
    ASSERT_TRUE(model.ComputeHeadless(0));

    auto* pRows = dynamic_cast<ZelMultiProperty*>(pGround->FindProperty(u"Meshes:Meshes"));
    ASSERT_NE(pRows, nullptr);
    ASSERT_GE(pRows->GetRowCount(), 1);
    ZelProperty* pGeometry = pRows->GetChild(0, 0);
    ASSERT_NE(pGeometry, nullptr);
    QStringList astrNames;
    QList<qint32> anIds;
    // Names and ids come back as parallel lists. MeshId finds the name's position in the first and
    // reads the id from the second, or gives -1 for an unknown name.
    ASSERT_TRUE(pGeometry->GetEnumeration(astrNames, anIds));
    const auto MeshId = [&](const char* szName) {
        const qsizetype n = astrNames.indexOf(QString::fromLatin1(szName));
        return n < 0 ? -1 : int(anIds[n]);
    };
    const auto MeshVertices = [&](int nId) {
        // The id is turned into a list position first. An unknown id or a mesh without levels
        // counts as 0 vertices, which the loop below rejects.
        const int nIndex = model.GetAssets()->FindMeshIndex(nId);
        const auto& meshes = model.GetAssets()->GetMeshes();
        return nIndex < 0 || meshes[size_t(nIndex)].m_vLods.empty()
                   ? 0u
                   : std::uint32_t(meshes[size_t(nIndex)].m_vLods.front().Vertices.size());
    };
    const auto ChildStarts = [&]() {
        std::vector<float> afStarts;
        for (CGenerator* pGenerator : model.GetGenerators())
        {
            for (const CNode* pNode : pGenerator->GetNodes())
            {
                const CNode* pParent = pNode != nullptr ? pNode->GetParentNode() : nullptr;
                // Children are recognised by their parent node's generator, so every generator
                // growing on the zone contributes, whatever its name.
                if (pParent == nullptr || pParent->GetGenerator() != pGround)
                    continue;
                const SVector3 p = pNode->GetStartPosition();
                afStarts.insert(afStarts.end(), {p.x, p.y, p.z});
            }
        }
        return afStarts;
    };

    std::vector<float> afBefore = ChildStarts();
    ASSERT_FALSE(afBefore.empty()) << "the zone's children";
    for (const char* szMesh : {"Mound", "Leaf outline"})
    {
        SCOPED_TRACE(szMesh);
        const int nMesh = MeshId(szMesh);
        // A missing mesh gives -1 and fails here, with the names that do exist in the message.
        ASSERT_GT(nMesh, 0) << astrNames.join(", ").toStdString();
        ASSERT_GT(MeshVertices(nMesh), 0u);
        // Only the row's mesh changes. The enable switch is left alone, since the rebuild has to
        // follow from this value by itself.
        pGeometry->SetInt(nMesh);
        ASSERT_TRUE(model.ComputeHeadless(0));
        EXPECT_EQ(pZone->GetMeshId(), nMesh);
        EXPECT_FALSE(pZone->HasNoZoneMeshes());
        ASSERT_FALSE(pZone->GetZoneMeshes().empty());
        EXPECT_EQ(pZone->GetZoneMeshes().front().m_uiNumVertices, MeshVertices(nMesh));
        const std::vector<float> afAfter = ChildStarts();
        EXPECT_NE(afAfter, afBefore) << "the children land on the new mesh";
        // Each mesh is compared with the one before it, so the second pass checks the move from
        // one chosen mesh to the other and not from the starting state.
        afBefore = afAfter;
    }
}

// Ground_zones: a zone without meshes counts the nine triangles of its disc, not the lines of its
// outline, in the polygon counts.
TEST(CZoneNodeTree, AZonesPolygonCountLeavesItsOutlineOut)
{
    SSampleTree sample;
    ASSERT_TRUE(sample.LoadComputed("Learning/Ground_zones.avp"));
    CGenerator* pGround = nullptr;
    for (CGenerator* pGenerator : sample.Model().GetGenerators())
        if (pGenerator->GetName() == QLatin1String("Ground"))
            pGround = pGenerator;
    ASSERT_NE(pGround, nullptr);
    std::uint64_t uDiscs = 0;
    for (CNode* pNode : pGround->GetNodes())
    {
        auto* pZone = dynamic_cast<CZoneNode*>(pNode);
        ASSERT_NE(pZone, nullptr);
        ASSERT_TRUE(pZone->HasNoZoneMeshes());
        EXPECT_EQ(pZone->GetDisc().GetTriangleCount(), 9u);
        EXPECT_EQ(pZone->GetOutline().m_uiNumIndices, 22u);
        EXPECT_EQ(pZone->CountRenderTriangles(), 9u);
        uDiscs += pZone->GetDisc().GetTriangleCount();
    }
    // Without any zones both totals would be 0 and the last check would pass for nothing.
    ASSERT_GT(uDiscs, 0u);
    // Three zones, for example, must count 3 * 9 = 27. If the outline's 11 lines were added, the
    // total would be higher.
    EXPECT_EQ(pGround->CountPolygons(), uDiscs);
}
