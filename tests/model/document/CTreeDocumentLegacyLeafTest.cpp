/*
 * Exercises the "Leaf" generator with five leaves placed directly on the tree node, from their
 * computed card meshes and their message through export, saving, property visibility, wind
 * settings and collision. The documents, the application object and the path helper come from the
 * base fixture. Each test starts with BuildLeaves, which only sets up the generator; tests that
 * need nodes compute the model afterwards and collect them with LeavesOf. Tests of properties
 * alone skip the compute and ask the generator's template node.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/leaf/CLeafNode.h"
#include "nodes/SGeometryBatch.h"
#include "tests/model/document/DocumentPairTest.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/ThreadCountRuns.h"
#include "nodes/SLeafCluster.h"
#include "mesh/SSkinMesh.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

namespace
{

// The number of nodes that raised catalogue message nMessage in the generator's last compute.
std::size_t CountMessages(CGenerator& generator, int nMessage)
{
    // Merge comes first because the loop reads the merged entries. The first entry with the number
    // decides the result, and a message nobody raised gives 0.
    SGenerationMessageQueue& queue = *generator.GetMessageQueue();
    queue.Merge();
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
    {
        if (entry.m_nMessage == nMessage)
            return entry.m_setObjects.size();
    }
    return 0;
}

CSplineProperty* Spline(CGenerator& generator, const char16_t* szKey)
{
    // Gives null for a missing key or a property that is not a spline. Most callers dereference
    // the result at once, so they depend on the key being present.
    ZelProperty* pProperty = generator.FindProperty(szKey);
    return pProperty != nullptr && pProperty->IsSplineProperty() ? static_cast<CSplineProperty*>(pProperty) : nullptr;
}


class CTreeDocumentLegacyLeafTest : public TDocumentPairTest<CGeneratorRowsTestApp>
{
protected:
    // Five card leaves on the tree node.
    void BuildLeaves()
    {
        CTreeModel& model = m_document.GetModel();
        CGenerator* pTree = model.GetTreeGenerator();
        ASSERT_NE(pTree, nullptr);
        SetFixedSeeds(pTree, 10);
        m_pLeaves = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Leaf"), pTree, 3, 20).Named(
                                                QStringLiteral("Leaves")));
        ASSERT_NE(m_pLeaves, nullptr);
        Spline(*m_pLeaves, u"Generation:Absolute:Number")->SetValue(5.0f);
        ZelProperty* pType = m_pLeaves->FindProperty(u"Leaves:Type");
        // The kind is checked before the static cast below, which would not notice a property of
        // another type.
        ASSERT_TRUE(pType != nullptr && pType->IsMultiProperty());
        ZelProperty* pGeometry = static_cast<ZelMultiProperty*>(pType)->GetChild(0, 0);
        ASSERT_NE(pGeometry, nullptr);
        // The first child starts at the built-in mesh value and is then set to 0, the geometry id
        // the compute test reads back from every leaf.
        EXPECT_EQ(pGeometry->GetInt(), CLeafNode::knBuiltInMesh);
        pGeometry->SetInt(0);
    }

    // Keeps the generator's node order and skips nodes of other types. The pointers are borrowed,
    // so the list is collected again after a document is recomputed.
    static std::vector<CLeafNode*> LeavesOf(CGenerator& generator)
    {
        std::vector<CLeafNode*> apLeaves;
        for (CNode* pNode : generator.GetNodes())
            if (auto* pLeaf = dynamic_cast<CLeafNode*>(pNode))
                apLeaves.push_back(pLeaf);
        return apLeaves;
    }


    CGenerator* m_pLeaves = nullptr;
};
} // namespace

TEST_F(CTreeDocumentLegacyLeafTest, LeavesComputeAsCardsAndSayTheyAreNoLongerSupported)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    EXPECT_EQ(m_pLeaves->GetRecordProperties().size(), std::size_t(CLeafNode::RECORD_COUNT));
    m_document.GetModel().ComputeHeadless(0);

    const std::vector<CLeafNode*> apLeaves = LeavesOf(*m_pLeaves);
    ASSERT_EQ(apLeaves.size(), 5u);
    for (CLeafNode* pLeaf : apLeaves)
    {
        ASSERT_TRUE(pLeaf->TestState(CNode::NS_VALID_POSITION));
        EXPECT_EQ(pLeaf->GetGeometryId(), 0);
        // Exactly one level-of-detail record is required before index 0 is read, here and in the
        // round trip.
        ASSERT_EQ(pLeaf->GetLodRecords().size(), 1u);
        const SSkinMesh* pMesh = pLeaf->GetLodRecords()[0].m_pMesh.get();
        ASSERT_NE(pMesh, nullptr);
        // Four vertices and six indices make one card: two triangles sharing an edge.
        EXPECT_EQ(pMesh->m_uiNumVertices, 4u);
        EXPECT_EQ(pMesh->m_uiNumIndices, 6u);
    }
    // The count equals the number of leaves, so every leaf raised the message, not just the
    // generator once.
    EXPECT_EQ(CountMessages(*m_pLeaves, CLeafNode::knMessageNoLongerSupported), 5u);

    // The generator recorded its size range for the level-of-detail ranking.
    auto* pTemplate = dynamic_cast<CLeafNode*>(m_pLeaves->GetTemplateNode());
    ASSERT_NE(pTemplate, nullptr);
    const CLeafNode::SLodBasis* pBasis = pTemplate->GetLodBasisData(m_pLeaves);
    ASSERT_NE(pBasis, nullptr);
    EXPECT_FLOAT_EQ(pBasis->m_fLargest, 4.5f);
    EXPECT_FLOAT_EQ(pBasis->m_fSmallest, 3.5f);
    // Drops the text collected so far, so that the search below can only match what the lookup
    // with a null generator reports.
    m_app.TakeText();
    // A null generator gives a null result and a message with an empty name between the quotes.
    EXPECT_EQ(pTemplate->GetLodBasisData(nullptr), nullptr);
    EXPECT_NE(m_app.TakeText().find("Failed to find LOD basis data for generator ''"), std::string::npos);
}

TEST_F(CTreeDocumentLegacyLeafTest, ExportHandsOverOneCardPerLeaf)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    m_document.GetModel().ComputeHeadless(0);
    CRecordingExportSink sink;
    m_document.GetModel().PrepareForExport(sink);
    // Five is the total over all types, so the tree node itself contributes no batch.
    ASSERT_EQ(sink.m_aBatches.size(), 5u);
    for (const SGeometryBatch& batch : sink.m_aBatches)
    {
        EXPECT_EQ(batch.m_eGeometryType, SGeometryBatch::CameraFacingLeaves);
        EXPECT_EQ(batch.m_pGenerator, m_pLeaves);
        ASSERT_NE(batch.m_pMesh, nullptr);
        EXPECT_EQ(batch.m_pMesh->m_uiNumVertices, 4u);
        EXPECT_EQ(batch.m_pMesh->m_uiNumIndices, 6u);
    }
}

TEST_F(CTreeDocumentLegacyLeafTest, LegacyLeavesSurviveTheRoundTrip)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    Spline(*m_pLeaves, u"Placement:Max distance")->SetValue(3.0f);
    m_pLeaves->FindProperty(u"Meshes:Orientation")->SetInt(1);
    m_document.GetModel().ComputeHeadless(0);
    std::vector<CLeafNode*> apLeaves = LeavesOf(*m_pLeaves);
    ASSERT_EQ(apLeaves.size(), 5u);
    // Moves one leaf by 0.5 along z after the compute, giving the saved file a position that
    // placement alone did not produce.
    apLeaves[2]->ApplyCollisionPosition(apLeaves[2]->GetLeafPosition() + SVector3(0.0f, 0.0f, 0.5f));
    const QString strSaved = Path("leaves.avp");
    ASSERT_TRUE(m_document.SaveModel(strSaved, nullptr));

    m_app.SetActiveDocument(&m_loaded);
    ASSERT_TRUE(m_loaded.LoadModel(strSaved, false));
    CGenerator* pLeaves = nullptr;
    for (CGenerator* pGenerator : m_loaded.GetModel().GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("Leaves"))
            pLeaves = pGenerator;
    // The loop above searches by name because m_pLeaves belongs to the first document and says
    // nothing about the loaded one.
    ASSERT_NE(pLeaves, nullptr);
    ASSERT_NE(dynamic_cast<CLeafNode*>(pLeaves->GetTemplateNode()), nullptr);
    EXPECT_FLOAT_EQ(Spline(*pLeaves, u"Placement:Max distance")->GetBaseValue(), 3.0f);
    EXPECT_EQ(pLeaves->FindProperty(u"Meshes:Orientation")->GetInt(), 1);

    // Every leaf comes back with its card; the collision move travels with its node.
    std::vector<CLeafNode*> apRead = LeavesOf(*pLeaves);
    // These leaves are read before the loaded model is computed, so their cards must come from the
    // file.
    ASSERT_EQ(apRead.size(), 5u);
    for (CLeafNode* pLeaf : apRead)
    {
        ASSERT_EQ(pLeaf->GetLodRecords().size(), 1u);
        ASSERT_NE(pLeaf->GetLodRecords()[0].m_pMesh, nullptr);
        EXPECT_EQ(pLeaf->GetLodRecords()[0].m_pMesh->m_uiNumVertices, 4u);
    }

    m_loaded.GetModel().ComputeHeadless(0);
    // Collected again after the compute instead of reusing the earlier pointers, so the checks
    // below look at the generator's current nodes.
    apRead = LeavesOf(*pLeaves);
    ASSERT_EQ(apRead.size(), 5u);
    EXPECT_EQ(CountMessages(*pLeaves, CLeafNode::knMessageNoLongerSupported), 5u);
    // Sorts by x, then y, then z, so the comparison does not depend on the order of the nodes in
    // either document.
    auto sortedPositions = [](const std::vector<CLeafNode*>& apList) {
        std::vector<std::array<float, 3>> aPositions;
        for (const CLeafNode* pLeaf : apList)
            aPositions.push_back({pLeaf->GetLeafPosition().x, pLeaf->GetLeafPosition().y, pLeaf->GetLeafPosition().z});
        std::sort(aPositions.begin(), aPositions.end());
        return aPositions;
    };
    // The expected list is read from the first document after the move, so the shifted leaf must
    // keep its place through both the file and the new compute. The arrays compare their floats
    // exactly, without a tolerance.
    EXPECT_EQ(sortedPositions(apRead), sortedPositions(apLeaves));
    for (CLeafNode* pLeaf : apRead)
        EXPECT_EQ(pLeaf->GetLodRecords()[0].m_pMesh->m_uiNumVertices, 4u);
}

TEST_F(CTreeDocumentLegacyLeafTest, GeneratorPropertiesFollowWeldAndOrientation)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    CNode* pTemplate = m_pLeaves->GetTemplateNode();
    const CNode::PropertyList& aProperties = m_pLeaves->GetRecordProperties();
    // Looks the property up on each call and asks the template node, so each answer reflects the
    // settings made just before it.
    auto visible = [&](const char16_t* szKey) {
        return pTemplate->IsPropertyVisible(m_pLeaves->FindProperty(szKey), &aProperties, false, false);
    };
    EXPECT_TRUE(visible(u"Meshes:Hang"));
    EXPECT_FALSE(visible(u"Meshes:Sensitivity:Sky"));
    EXPECT_FALSE(visible(u"Placement:Distance"));
    EXPECT_FALSE(visible(u"Season:Visibility"));
    EXPECT_TRUE(visible(u"Lighting:Global reference"));
    EXPECT_FALSE(visible(u"Lighting:Global anchor"));
    // Hang was visible under the initial orientation; the value 2 hides it together with
    // Alignment, while the sky sensitivity stays hidden in both cases.
    m_pLeaves->FindProperty(u"Meshes:Orientation")->SetInt(2);
    EXPECT_FALSE(visible(u"Meshes:Hang"));
    EXPECT_FALSE(visible(u"Meshes:Alignment"));
    EXPECT_FALSE(visible(u"Meshes:Sensitivity:Sky"));

    m_pLeaves->FindProperty(u"Placement:Weld")->SetBool(true);
    for (const char16_t* szKey : {u"Placement:Max distance", u"Placement:Min distance", u"Placement:Exponent"})
    {
        // The result is ignored on purpose. The call comes first because the next check reads the
        // enabled state it leaves on the property.
        visible(szKey);
        EXPECT_FALSE(m_pLeaves->FindProperty(szKey)->IsEnabled());
    }
    // Surface adhesion stays enabled under weld, which shows that weld disables the three distance
    // properties and not the whole placement group.
    visible(u"Placement:Surface adhesion");
    EXPECT_TRUE(m_pLeaves->FindProperty(u"Placement:Surface adhesion")->IsEnabled());
}

TEST_F(CTreeDocumentLegacyLeafTest, StepLengthGrowsWithTheDistanceRange)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    auto* pTemplate = dynamic_cast<CLeafNode*>(m_pLeaves->GetTemplateNode());
    ASSERT_NE(pTemplate, nullptr);
    EXPECT_FLOAT_EQ(pTemplate->GetStepLengthScale(m_pLeaves->GetRecordProperties()), 4.5f);
    // The maximum is set below the minimum. With 1 and 2 a plain maximum minus minimum would be
    // -1, yet the expected scale is 1, so an inverted range still gives a positive step. No
    // compute is needed, as the scale is read from the properties.
    Spline(*m_pLeaves, u"Placement:Max distance")->SetValue(1.0f);
    Spline(*m_pLeaves, u"Placement:Min distance")->SetValue(2.0f);
    EXPECT_FLOAT_EQ(pTemplate->GetStepLengthScale(m_pLeaves->GetRecordProperties()), 1.0f);
}

TEST_F(CTreeDocumentLegacyLeafTest, WindWizardSetsTheGroupOrStillsTheLeaves)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    CNode* pTemplate = m_pLeaves->GetTemplateNode();
    CSplineProperty* pScalar = Spline(*m_pLeaves, u"Wind:Scalar");
    ASSERT_NE(pScalar, nullptr);
    ZelProperty* pGroup = m_pLeaves->FindProperty(u"Wind:Group");

    // The arguments 3 and 1 leave the scalar's base value at 0, the group at 0 and a profile curve
    // that is not constant one.
    pTemplate->ApplyWindSettings(m_pLeaves->GetRecordProperties(), 3.0f, 1.0f);
    EXPECT_EQ(pScalar->GetBaseValue(), 0.0f);
    EXPECT_EQ(pGroup->GetInt(), 0);
    EXPECT_FALSE(pScalar->GetProfileCurve()->IsConstantOne());

    // Runs on the properties the first call changed. The arguments 1 and 0 select group 1 and
    // bring the profile back to constant one, so nothing of the earlier curve may remain.
    pTemplate->ApplyWindSettings(m_pLeaves->GetRecordProperties(), 1.0f, 0.0f);
    EXPECT_EQ(pGroup->GetInt(), 1);
    EXPECT_TRUE(pScalar->GetProfileCurve()->IsConstantOne());
}

TEST_F(CTreeDocumentLegacyLeafTest, LegacyLeavesMeetTheirNeighboursInTheLeafCollisionPass)
{
    ASSERT_NO_FATAL_FAILURE(BuildLeaves());
    // Crowded on the tree node, so that some cards cover others.
    Spline(*m_pLeaves, u"Generation:Absolute:Number")->SetValue(40.0f);
    CTreeModel& model = m_document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const std::vector<CLeafNode*> apLeaves = LeavesOf(*m_pLeaves);
    ASSERT_EQ(apLeaves.size(), 40u);

    // Every leaf with a mesh joins the one cluster of the leaves on the tree node.
    std::map<std::array<float, 3>, SLeafCluster> clusters;
    // Fills the map with clusters. The single key expected below follows from all 40 leaves
    // sharing the tree node as parent.
    m_pLeaves->ForwardCollision(clusters, false);
    ASSERT_EQ(clusters.size(), 1u);
    const SLeafCluster& cluster = clusters.begin()->second;
    ASSERT_EQ(cluster.m_aFirstEntries.size(), apLeaves.size());
    EXPECT_TRUE(cluster.m_aSecondEntries.empty());
    for (const SLeafClusterMember& member : cluster.m_aFirstEntries)
    {
        const auto* pLeaf = dynamic_cast<const CLeafNode*>(member.m_pNode);
        ASSERT_NE(pLeaf, nullptr);
        // Compares addresses, not contents: a member refers to the leaf's own vertices, so the
        // meshes must outlive the clusters.
        EXPECT_EQ(member.m_pVertices, pLeaf->GetLodRecords()[0].m_pMesh->m_pVertices);
        EXPECT_EQ(member.m_uiIndexCount, pLeaf->GetLodRecords()[0].m_pMesh->m_uiNumIndices);
        // The weight lies above 0 and goes up to and including 1.
        EXPECT_GT(member.m_fWeight, 0.0f);
        EXPECT_LE(member.m_fWeight, 1.0f);
        EXPECT_EQ(member.m_uSphereTest, 1);
        EXPECT_TRUE(member.HasValidBox());
    }

    // The model's pass removes the covered ones, the same on any thread count; before it looks
    // again it puts every leaf back where it was built.
    std::vector<SVector3> aBuilt;
    // One vertex per leaf is enough as a reference, and it is copied before the first pass can
    // change the meshes.
    for (const CLeafNode* pLeaf : apLeaves)
        aBuilt.push_back(pLeaf->GetLodRecords()[0].m_pMesh->m_pVertices[0].m_vecPosition);
    // Cards that cover one another seen from above: the cluster-plane test at its "High" setting.
    model.SetClusterPlaneScale(0.8f);
    // Sets the quality, computes and then finishes the pass, and only afterwards inspects the
    // meshes. The returned indices are ascending, so two results can be compared directly.
    auto collisionPass = [&](int nQuality) {
        model.SetCollisionQuality(nQuality);
        model.ComputeCollision();
        model.OnCollisionDone();
        std::vector<int> anRemoved;
        for (std::size_t i = 0; i < apLeaves.size(); ++i)
        {
            const SSkinMesh& mesh = *apLeaves[i]->GetLodRecords()[0].m_pMesh;
            // A leaf counts as removed only when every vertex equals a default vector; a single
            // vertex elsewhere keeps it. A leaf that is kept must have its first vertex exactly
            // where it was built.
            bool bZero = true;
            for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
                bZero = bZero && mesh.m_pVertices[v].m_vecPosition == SVector3();
            if (bZero)
                anRemoved.push_back(int(i));
            else
                EXPECT_EQ(mesh.m_pVertices[0].m_vecPosition, aBuilt[i]);
        }
        return anRemoved;
    };
    // Both runs work on the same leaves, so the second can match the first only if the leaves
    // removed earlier take part again.
    const auto [one, eight] = BuildOnOneAndEightThreads([&] { return collisionPass(1); });
    // Some leaves must go and some must stay; otherwise the two runs could agree without the pass
    // having made any choice.
    EXPECT_FALSE(one.empty());
    EXPECT_LT(one.size(), apLeaves.size());
    EXPECT_EQ(one, eight);
    for (const int i : one)
        EXPECT_TRUE(apLeaves[std::size_t(i)]->TestState(CNode::NS_COLLIDED));
    // At quality 0 nothing is removed. As the lambda also compares each kept leaf with its built
    // position, this shows that leaves collapsed by the earlier passes are back in place.
    EXPECT_TRUE(collisionPass(0).empty());
}
