/*
 * Checks how a branch skin built from rings takes in extra vertices, both custom ones added as
 * vertex edits and ones copied from a material's cutout mesh. SkinFeatureBranch fills level zero
 * with a unit cylinder and builds its rings, edits or settings are then added, and
 * BuildFeatureSkin works on that same record in place. Ring counts and positions therefore have to
 * be read before that call. Ring vertices keep the low indices and added vertices follow them,
 * which is how the tests find the new ones.
 */
#include "nodes/branch/CBranchNode.h"

#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "model/generators/CGenerator.h"
#include "framework/ZelBezierSpline.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/SNodeFreehandData.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SNodeVertexEdits.h"
#include "nodes/branch/SUvMappingSettings.h"
#include "tests/support/BranchSkinSetup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <vector>

namespace
{
// A straight branch up Z, 4 long with radius 1 and rings of 9 vertices, skinned as rings.
void SkinFeatureBranch(CBranchNode& node)
{
    // Position, length and fraction have to agree: point 2 is at height 2, length 2 and fraction 2
    // / 4 = 0.5. Radius 1 lets the tests check a surface point by its distance from the Z axis
    // alone.
    std::vector<SSpinePoint> aPoints(5);
    for (int i = 0; i < 5; ++i)
    {
        aPoints[std::size_t(i)].m_vecPosition = SVector3(0, 0, float(i));
        aPoints[std::size_t(i)].m_fLength = float(i);
        aPoints[std::size_t(i)].m_fPositionFraction = float(i) / 4.0f;
        aPoints[std::size_t(i)].m_fRadius = 1.0f;
    }
    // The points go straight into level zero without any resampling, so the sampled length has to
    // be set by hand to match the last point's length.
    node.GetLevelZero().m_vSpinePoints = aPoints;
    node.GetLevelZero().m_fSampledLength = 4.0f;
    node.SetRadius(1.0f);
    // Eight segments give nine vertices because the ring's first position is repeated at its end
    // with the other end of the U range. Five rings make 45 vertices.
    node.GetParameters()[CBranchNode::R_SEGMENTS_RADIAL_ABSOLUTE].m_base.SetInt(8);
    // Ring sizes follow the radial count alone.
    node.GetParameters()[CBranchNode::R_SEGMENTS_SCALAR].m_base.SetFloat(1.0f);
    // Comes last because it reads the points and settings above. It fills the main skin and the
    // vertex count of each spine point.
    node.BuildSkinGeometry(node.GetLevelZero(), 0.0f, 0);
}

// The node's vertex edits of its main skin at level 0, where custom vertices go.
SNodeVertexEdits* MainSkinEdits(CBranchNode& node)
{
    // Both calls must precede the lookup, which needs the storage they create. Callers use the
    // returned pointer without freeing it.
    node.CreateFreehandData();
    node.EnsureVertexEditTable();
    return node.GetVertexEdits(0, 0, true);
}
} // namespace

TEST(CBranchNodeFeatureSkin, FeaturePointsJoinTheSkinWithoutDegenerateOrFlippedTriangles)
{
    CBranchNode node;
    SkinFeatureBranch(node);
    SBranchLodGeometry& record = node.GetLevelZero();
    // Taken now because BuildFeatureSkin changes this count in the same mesh. It is 45 here and
    // later serves as the index of the first added vertex.
    const std::uint32_t uiRingVertices = record.m_sMainSkin.m_uiNumVertices;
    SNodeVertexEdits* pEdits = MainSkinEdits(node);
    ASSERT_NE(pEdits, nullptr);
    // On the grid of 8 by 4 cells these land at (2.4, 1.2), (4.4, 2.4) and (6.4, 0.4), inside
    // three different cells, so none coincides with a ring vertex or an edge.
    for (const auto& uv : {std::pair{0.3f, 0.3f}, std::pair{0.55f, 0.6f}, std::pair{0.8f, 0.1f}})
        pEdits->AddCustomVertex(uv.first, uv.second);

    node.BuildFeatureSkin(record, 0, 0.0f);
    const SSkinMesh& skin = record.m_sMainSkin;
    EXPECT_NE(record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices, 0);
    // 45 + 3 = 48 exactly: no point may be merged, lost or doubled. The loops below rely on this
    // count.
    ASSERT_EQ(skin.m_uiNumVertices, uiRingVertices + 3);
    ASSERT_GT(skin.m_uiNumIndices, 0u);

    std::set<std::uint32_t> setUsed;
    // Writing the bound as t + 2 < count avoids the unsigned wrap that count - 2 would have on a
    // nearly empty mesh.
    for (std::uint32_t t = 0; t + 2 < skin.m_uiNumIndices; t += 3)
    {
        const SVector3& a = skin.m_pVertices[skin.m_pIndices[t]].m_vecPosition;
        const SVector3& b = skin.m_pVertices[skin.m_pIndices[t + 1]].m_vecPosition;
        const SVector3& c = skin.m_pVertices[skin.m_pIndices[t + 2]].m_vecPosition;
        // The length of the cross product is twice the triangle's area. For scale, half a grid
        // cell has legs of 1 and about 0.765, giving 0.765, far above the threshold.
        const SVector3 n = (b - a).Cross(c - a);
        EXPECT_GT(n.Length(), 1e-6f) << "degenerate triangle " << t / 3;
        // Every face turns the same way relative to the axis: none is flipped.
        const SVector3 centre = (a + b + c) / 3.0f;
        // Dropping z from the centroid leaves the radial direction at that face, since the axis is
        // Z. A positive dot product then means that the winding faces outward.
        const SVector3 outward(centre.x, centre.y, 0.0f);
        EXPECT_GT(n.Dot(outward), 0.0f) << "flipped triangle " << t / 3;
        for (std::uint32_t k = 0; k < 3; ++k)
            setUsed.insert(skin.m_pIndices[t + k]);
    }
    // The added points lie on the surface and are used.
    for (std::uint32_t v = uiRingVertices; v < skin.m_uiNumVertices; ++v)
    {
        // The middle of a flat facet between two ring vertices is only cos(22.5 degrees) = 0.924
        // from the axis. A distance of 1 within 1e-4 shows that the point was placed on the round
        // surface and not on the facet.
        const SVector3& p = skin.m_pVertices[v].m_vecPosition;
        EXPECT_NEAR(std::sqrt(p.x * p.x + p.y * p.y), 1.0f, 1e-4f);
        EXPECT_EQ(setUsed.count(v), 1u);
    }
    for (std::uint32_t v = 0; v < skin.m_uiNumVertices; ++v)
    {
        // Scans the vertex as 23 consecutive floats, so the bound must stay within the size of the
        // vertex struct. Only NaN fails here; an infinity would pass.
        const float* pWords = reinterpret_cast<const float*>(&skin.m_pVertices[v]);
        for (int w = 0; w < 23; ++w)
            ASSERT_FALSE(std::isnan(pWords[w])) << v;
    }
}

TEST(CBranchNodeFeatureSkin, RingsWithoutFeaturesKeepTheirPositions)
{
    CBranchNode node;
    SkinFeatureBranch(node);
    SBranchLodGeometry& record = node.GetLevelZero();
    // Copies are needed because the feature pass works on the same mesh; references would compare
    // the result with itself.
    std::vector<SVector3> aBefore;
    for (std::uint32_t v = 0; v < record.m_sMainSkin.m_uiNumVertices; ++v)
        aBefore.push_back(record.m_sMainSkin.m_pVertices[v].m_vecPosition);
    node.BuildFeatureSkin(record, 0, 0.0f);
    // Has to stop the test on a mismatch, since the loop below indexes aBefore by the new count.
    ASSERT_EQ(record.m_sMainSkin.m_uiNumVertices, aBefore.size());
    for (std::uint32_t v = 0; v < record.m_sMainSkin.m_uiNumVertices; ++v)
        EXPECT_NEAR((record.m_sMainSkin.m_pVertices[v].m_vecPosition - aBefore[v]).Length(), 0.0f, 1e-4f) << v;
    // Two triangles per quad of the 4 x 8 grid.
    EXPECT_EQ(record.m_sMainSkin.m_uiNumIndices, 4u * 8u * 2u * 3u);
}

TEST(CBranchNodeFeatureSkin, AnImpossibleTriangulationResetsTheNodeWithItsMessage)
{
    // Locals are destroyed in reverse order, so the template declared first outlives the generator
    // that points to it.
    CBranchNode templateNode;
    CGenerator generator(nullptr, &templateNode);
    CBranchNode node;
    SkinFeatureBranch(node);
    // Set by hand so that the check at the end can see it being cleared; without this it could
    // pass for the wrong reason.
    node.SetState(CNode::NS_VALID_POSITION, true);
    // Comparisons with NaN are false, so a point with this U has no place in any triangle and the
    // triangulation cannot succeed.
    MainSkinEdits(node)->AddCustomVertex(std::numeric_limits<float>::quiet_NaN(), 0.5f);
    node.SetGenerator(&generator);
    node.BuildFeatureSkin(node.GetLevelZero(), 0, 0.0f);
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    // Posted messages have to be merged before m_merged can be searched for them.
    queue.Merge();
    bool bReported = false;
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        bReported = bReported || entry.m_nMessage == 50;
    EXPECT_TRUE(bReported);
    EXPECT_FALSE(node.TestState(CNode::NS_VALID_POSITION));
    node.SetGenerator(nullptr);
}

namespace
{
// A branch on a model whose material 11 places cutout mesh 5: four vertices around the middle of
// the texture.
struct SFeatureMeshScene
{
    // Declared first and so destroyed last: the node and the generator obtained from the model are
    // not left pointing to a destroyed model.
    CTreeModel model;
    CGenerator* pGenerator = nullptr;
    CBranchNode node;

    SFeatureMeshScene()
    {
        CAssets& assets = *model.GetAssets();
        // The returned value is a position in the mesh array, while 5 is the ID through which the
        // material refers to the mesh.
        const unsigned uMesh = assets.AddMesh("Bump", 5);
        SMeshInfo& mesh = assets.GetMeshes()[uMesh];
        mesh.m_vLods[0].Vertices.resize(4);
        const float aafTex[4][2] = {{0.3f, 0.4f}, {0.7f, 0.4f}, {0.5f, 0.3f}, {0.5f, 0.6f}};
        for (int i = 0; i < 4; ++i)
            mesh.m_vLods[0].Vertices[std::size_t(i)].TexCoord = {aafTex[i][0], aafTex[i][1]};
        const unsigned uMaterial = assets.AddMaterial("Bark", 11);
        assets.GetMaterials()[uMaterial].CutoutMeshID = 5;
        CNode* pTemplate = model.FindNodeTemplate(QStringLiteral("Branch"));
        pGenerator = model.CreateGenerator(pTemplate);
        // The node's settings start as its generator's, as a compute makes them.
        std::copy(pTemplate->GetParameters(), pTemplate->GetParameters() + CBranchNode::RECORD_COUNT,
                  node.GetParameters());
        node.SetGenerator(pGenerator);
        // Every detail keeps every feature vertex.
        for (int nRecord : {CBranchNode::R_SEGMENTS_RESOLUTION_FEATURES, CBranchNode::R_DYNAMIC_LOD_FEATURES})
            pGenerator->GetPropertyCurve(nRecord)->SetPreset(1);
        node.SetMaterialId(11);
        // Has to follow the copy of the parameter records above, which would overwrite it.
        node.GetParameters()[CBranchNode::R_SEGMENTS_FEATURES_MESH_ENABLED].m_base.SetBool(true);
    }
    // A destructor's body runs before the members are destroyed, so the node lets go of the
    // generator while the model still exists.
    ~SFeatureMeshScene() { node.SetGenerator(nullptr); }
};

// Looks at x and y only, so any height passes, and a NaN position fails because its comparison is
// false. The index is not checked here; callers must pass a valid one.
bool OnUnitCylinder(const SSkinMesh& skin, std::uint32_t v)
{
    const SVector3& p = skin.m_pVertices[v].m_vecPosition;
    return std::fabs(std::sqrt(p.x * p.x + p.y * p.y) - 1.0f) < 1e-3f;
}
} // namespace

TEST(CBranchNodeFeatureSkin, TheSkinTakesFeatureVerticesOnlyWhenSomethingAsksForThem)
{
    struct SCase
    {
        const char* m_pName;
        int m_nSkinType;
        bool m_bCustomVertex;
        bool m_bPainted;
        int m_nSplitParts;
        bool m_bExpected;
    };
    // A custom vertex or a painted layer is enough to ask for features. Skin type 1 and a split
    // into two parts both refuse them, even though a custom vertex is present.
    const SCase aCases[] = {
        {"plain", 0, false, false, 1, false},
        {"custom vertex", 0, true, false, 1, true},
        {"painted layer", 0, false, true, 1, true},
        {"subdivision skin", 1, true, false, 1, false},
        {"split", 0, true, false, 2, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        CBranchNode node;
        SkinFeatureBranch(node);
        node.GetParameters()[CBranchNode::R_SKIN_TYPE].m_base.SetInt(c.m_nSkinType);
        // Created for the plain case too, which shows that freehand data by itself asks for
        // nothing.
        node.CreateFreehandData();
        if (c.m_bCustomVertex)
        {
            node.EnsureVertexEditTable();
            node.GetVertexEdits(0, 0, true)->AddCustomVertex(0.4f, 0.5f);
        }
        if (c.m_bPainted)
            node.GetFreehandData()->PrepareLayers(1);
        if (c.m_nSplitParts == 2)
        {
            // A chance of 1 makes the split certain, and two tiles around give two parts. The
            // split must be decided before DecideFeatureVertices, whose answer depends on it.
            node.GetParameters()[CBranchNode::R_SKIN_SPLITS_CHANCE].m_base.SetFloat(1.0f);
            SUvMappingSettings settings;
            settings.m_fUTileCount = 2.0f;
            node.DecideSplits(settings);
            ASSERT_EQ(node.GetSplitParts(), 2);
        }
        SBranchLodGeometry& record = node.GetLevelZero();
        node.DecideFeatureVertices(record, 0);
        EXPECT_EQ((record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices) != 0, c.m_bExpected);
    }
}

TEST(CBranchNodeFeatureSkin, CutoutMeshVerticesBecomeSkinPoints)
{
    struct SCase
    {
        const char* m_pName;
        int m_nStyle; // 0 no new segments, 1 preserve cross section
        float m_fKeep;
        // Share of the mesh's vertices that is used: 0.5 leaves the first two of the four.
        float m_fScale;
    };
    const SCase aCases[] = {
        {"no new segments", 0, 1.0f, 1.0f},
        {"half the vertices", 0, 1.0f, 0.5f},
        {"every tile dropped", 1, 0.0f, 1.0f},
        {"stitching rings", 1, 1.0f, 1.0f},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        SFeatureMeshScene scene;
        CBranchNode& node = scene.node;
        node.GetParameters()[CBranchNode::R_SEGMENTS_FEATURES_MESH_STITCHING_STYLE].m_base.SetInt(c.m_nStyle);
        node.GetParameters()[CBranchNode::R_SEGMENTS_FEATURES_MESH_KEEP_CHANCE].m_base.SetFloat(c.m_fKeep);
        node.GetParameters()[CBranchNode::R_SEGMENTS_FEATURES_MESH_SCALE].m_base.SetFloat(c.m_fScale);
        ASSERT_TRUE(node.HasFeatureMeshVertices(0));
        // Rings first; then V runs from 0 to 2 along the spine, so two rows of tiles hold the
        // mesh's points.
        node.GetParameters()[CBranchNode::R_SEGMENTS_FEATURES_MESH_ENABLED].m_base.SetBool(false);
        SkinFeatureBranch(node);
        SBranchLodGeometry& record = node.GetLevelZero();
        // Overrides the texture V after the rings are built, giving 0, 0.5, 1, 1.5 and 2 along the
        // spine.
        for (std::size_t i = 0; i < record.m_vSpinePoints.size(); ++i)
            record.m_vSpinePoints[i].m_fBaseTexV = 0.5f * float(i);
        node.GetParameters()[CBranchNode::R_SEGMENTS_FEATURES_MESH_ENABLED].m_base.SetBool(true);
        node.DecideFeatureVertices(record, 0);
        ASSERT_NE(record.m_uiFlags & SBranchLodGeometry::kuFeatureVertices, 0);
        // Summing the ring sizes gives 45 and shows that deciding on features has not yet added a
        // vertex to the skin.
        std::uint32_t uiRing = 0;
        for (const SSpinePoint& point : record.m_vSpinePoints)
            uiRing += std::uint32_t(point.m_nVertexCount);
        ASSERT_EQ(record.m_sMainSkin.m_uiNumVertices, uiRing);
        node.BuildFeatureSkin(record, 0, 0.0f);
        const SSkinMesh& skin = record.m_sMainSkin;

        // Rows of texture tiles that the spine's V range covers take one copy of the mesh each.
        const std::vector<SSpinePoint>& aSpine = record.m_vSpinePoints;
        const float V0 = aSpine.front().m_fBaseTexV;
        const float V1 = aSpine.back().m_fBaseTexV;
        // For V from 0 to 2 this is trunc(2.5) + 1 = 3 rows. The third is a spare that the range
        // test below rejects.
        const int nRows = int(std::trunc(std::fabs(V1 - V0) + 0.5f)) + 1;
        const int nUsed = int(std::trunc(4.0f * c.m_fScale + 0.5f));
        int nExpected = 0;
        for (int v = 0; v < nUsed; ++v)
        {
            const float b = scene.model.GetAssets()->GetMeshes()[0].m_vLods[0].Vertices[std::size_t(v)].TexCoord[1];
            for (int l = 0; l < nRows; ++l)
            {
                const float t = b + std::floor(std::min(V0, V1)) + float(l);
                // Both ends of the range count. A vertex at V 0.4 gives 0.4, 1.4 and 2.4, of which
                // two lie within 0 to 2, so four vertices yield 8 points and two yield 4.
                nExpected += t >= V0 && t <= V1 ? 1 : 0;
            }
        }
        // With nothing expected, the comparisons below could not tell a working feature pass from
        // one that adds nothing.
        ASSERT_GT(nExpected, 0);
        if (c.m_nStyle == 0)
        {
            EXPECT_EQ(skin.m_uiNumVertices, uiRing + std::uint32_t(nExpected));
        }
        else if (c.m_fKeep == 0.0f)
        {
            EXPECT_EQ(skin.m_uiNumVertices, uiRing);
        }
        else
        {
            // Stitching brings vertices of its own besides the 8 from the mesh, so only a lower
            // bound holds: more than 45 + 8 = 53.
            EXPECT_GT(skin.m_uiNumVertices, uiRing + std::uint32_t(nExpected));
        }
        std::set<std::uint32_t> setUsed(skin.m_pIndices, skin.m_pIndices + skin.m_uiNumIndices);
        for (std::uint32_t v : setUsed)
        {
            ASSERT_LT(v, skin.m_uiNumVertices);
            EXPECT_TRUE(OnUnitCylinder(skin, v)) << v;
        }
        EXPECT_FALSE(HasNaN(skin));
    }
}

TEST(CBranchNodeFeatureSkin, ChosenMeshLevelFollowsTheModelsLevelsAndSkipsEmptyOnes)
{
    SFeatureMeshScene scene;
    // The levels hold 3, 2 and 0 vertices. The choice is held within the existing levels and then
    // steps back to one with vertices, so 5 ends at level 1 and -4 at level 0, while a null mesh
    // gives -1.
    SMeshInfo mesh;
    mesh.m_vLods.resize(3);
    mesh.m_vLods[0].Vertices.resize(3);
    mesh.m_vLods[1].Vertices.resize(2);
    // Level 2 is empty.
    EXPECT_EQ(scene.node.ChooseFeatureMeshLod(nullptr, 0, 0), -1);
    EXPECT_EQ(scene.node.ChooseFeatureMeshLod(&mesh, 0, 0), 0);
    EXPECT_EQ(scene.node.ChooseFeatureMeshLod(&mesh, 0, 1), 1);
    EXPECT_EQ(scene.node.ChooseFeatureMeshLod(&mesh, 0, 5), 1);
    EXPECT_EQ(scene.node.ChooseFeatureMeshLod(&mesh, 0, -4), 0);
}

TEST(CBranchNodeFeatureSkin, AReversedExtensionReadsUFromTheOtherEndOfItsRing)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bReversed;
        float m_fShare; // of the way from the ring's first U to its last
    };
    const SCase aCases[] = {{"forwards", false, 0.3f}, {"reversed", true, 0.7f}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        CBranchNode node;
        // Set before the rings are built, so both the ring build and the feature pass see the same
        // direction.
        node.SetState(CNode::NS_REVERSED_EXTENSION, c.m_bReversed);
        SkinFeatureBranch(node);
        SBranchLodGeometry& record = node.GetLevelZero();
        const std::uint32_t uiRingVertices = record.m_sMainSkin.m_uiNumVertices;
        SNodeVertexEdits* pEdits = MainSkinEdits(node);
        ASSERT_NE(pEdits, nullptr);
        pEdits->AddCustomVertex(0.3f, 0.6f);
        node.BuildFeatureSkin(record, 0, 0.0f);
        const SSkinMesh& skin = record.m_sMainSkin;
        ASSERT_EQ(skin.m_uiNumVertices, uiRingVertices + 1);
        // Extras run parallel to the vertices, so the added vertex's index finds its own entry.
        // The first two values are the ends between which its U is interpolated.
        const SMeshVertexExtra& extra = skin.m_pVertexExtras[uiRingVertices];
        const float F = extra.m_afValues7[0];
        const float G = extra.m_afValues7[1];
        // With equal ends both cases would give the same U, and the next check could not tell the
        // directions apart.
        EXPECT_NE(F, G);
        // With ends 0 and 1, the custom U of 0.3 stays 0.3 forwards and becomes 1 - 0.3 = 0.7 when
        // reversed.
        EXPECT_NEAR(skin.m_pVertices[uiRingVertices].m_afTexCoords[0], F + (G - F) * c.m_fShare, 1e-5f);
    }
}
