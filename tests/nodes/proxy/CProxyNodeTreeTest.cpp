/*
 * Grows small trees of proxy nodes without a window and checks their meshes, collision spheres,
 * culling, forest export, saved overrides and messages. A fixture struct builds one trunk with two
 * proxy generators that differ in count and collision weight, while other tests load an older
 * document from disk and borrow the struct's static helpers to list and count its proxies.
 * Generator settings are written first and reach the nodes through a compute. Culling is then
 * switched on the computed model, and the export is read after that. Proxy lists are collected
 * anew for each check, since a compute can change how many there are.
 */
#include "nodes/proxy/CProxyNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "mesh/CTreeBuffer.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
// One id used in three places that have to agree: it registers the mesh with the assets, fills the
// mesh cell of the heavy generator and serves as the override of a single proxy.
constexpr int knProxyTreeMesh = 41;

// A box two units high standing on its origin, one unit to each side.
void ProxyTreeAddBox(CAssets& assets)
{
    CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Post", knProxyTreeMesh)];
    mesh.Embedded = true;
    mesh.m_vLods.resize(1);
    CAssets::SMeshLod& lod = mesh.m_vLods[0];
    for (int i = 0; i < 8; ++i)
    {
        SMeshLodVertex vertex;
        // The three bits of i choose x, y and z. For i = 5 (binary 101) the corner is (1, -1, 2),
        // so 0 to 3 are the base and 4 to 7 the top.
        vertex.Position = SVector3((i & 1) ? 1.0f : -1.0f, (i & 2) ? 1.0f : -1.0f, (i & 4) ? 2.0f : 0.0f);
        lod.Vertices.push_back(vertex);
    }
    // Two triangles each for the base and the top, none for the sides. The checks read the vertex
    // count and the bounds, for which that is enough.
    lod.Indices = {0, 1, 3, 0, 3, 2, 4, 7, 5, 4, 6, 7};
    lod.OrigScale = 1.0f;
}

// A trunk carrying a heavy and a light proxy generator.
struct SProxyTree
{
    SProxyTree()
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        ProxyTreeAddBox(*model.GetAssets());
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pHeavy = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Proxy"), pTrunk, 3, 30).Named("Heavy"));
        pLight = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Proxy"), pTrunk, 3, 40).Named("Light"));
        // A constructor cannot use the ASSERT_ macros, so a failed setup just returns and leaves
        // the pointers as they are. Tests that build this struct therefore begin by asserting
        // pLight.
        if (pTrunk == nullptr || pHeavy == nullptr || pLight == nullptr)
            return;
        // Each level is read from the parent generator, so the trunk's has to be set before those
        // of the proxies. With the root at 0 they become 1, 2 and 2.
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        pHeavy->SetLevel(pTrunk->GetLevel() + 1);
        pLight->SetLevel(pTrunk->GetLevel() + 1);
        // One trunk with three heavy and six light proxies. The 3 and 6 come back as expected
        // counts in the tests, so a change here has to be repeated there.
        SetTestGeneratorNumber(pTrunk, u"Generation:Absolute:Number", 1.0f);
        SetTestGeneratorNumber(pHeavy, u"Generation:Absolute:Number", 3.0f);
        SetTestGeneratorNumber(pLight, u"Generation:Absolute:Number", 6.0f);
        // Only the heavy generator gets a weight of 2. The light one keeps its default, which the
        // first test expects to be 1, and this difference decides who survives culling.
        SetTestGeneratorNumber(pHeavy, u"Collision:Weight scale", 2.0f);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    // Keeps the nodes that really are proxies, in the generator's own node order, and gives an
    // empty vector when there are none. The pointers do not own the nodes, so a list should not be
    // kept across a compute.
    static std::vector<CProxyNode*> Proxies(const CGenerator* pGenerator)
    {
        std::vector<CProxyNode*> apProxies;
        for (CNode* pNode : pGenerator->GetNodes())
        {
            if (auto* pProxy = dynamic_cast<CProxyNode*>(pNode))
                apProxies.push_back(pProxy);
        }
        return apProxies;
    }
    // Culled proxies stay in the generator's node list and are told apart by their flag alone, so
    // the count has to ask each one.
    static int Kept(const CGenerator* pGenerator)
    {
        const std::vector<CProxyNode*> apProxies = Proxies(pGenerator);
        return int(std::count_if(apProxies.begin(), apProxies.end(), [](const CProxyNode* p) { return !p->IsCulled(); }));
    }

    // Members are destroyed in reverse order, so the document goes before the application. The
    // generator pointers below belong to the document's model.
    CSampleTreeApp app;
    CTreeDocument document;
    CGenerator* pTrunk = nullptr;
    CGenerator* pHeavy = nullptr;
    CGenerator* pLight = nullptr;
};
} // namespace

TEST(CProxyNodeTree, SpikesAndMeshProxiesWithTheirCollisionSpheres)
{
    SProxyTree tree;
    ASSERT_NE(tree.pLight, nullptr);
    // A scale other than 1 sets the collision radius apart from the spike's base radius, which
    // would otherwise be the same number.
    SetTestGeneratorNumber(tree.pLight, u"Collision:Global scale", 3.0f);
    // A static_cast passes null on unchanged, so the assertion below still catches a missing
    // property.
    auto* pRows = static_cast<ZelMultiProperty*>(tree.pHeavy->FindProperty(u"Geometry:Mesh"));
    ASSERT_NE(pRows, nullptr);
    // The mesh id sits in a cell of a row, so an empty property needs a row before GetChild(0, 0)
    // has something to address.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    pRows->GetChild(0, 0)->SetInt(knProxyTreeMesh);
    ASSERT_TRUE(tree.Compute());

    for (const CProxyNode* pSpike : SProxyTree::Proxies(tree.pLight))
    {
        ASSERT_TRUE(pSpike->HasValidPosition());
        EXPECT_FALSE(pSpike->IsMeshMode());
        const SSkinMesh& mesh = pSpike->GetProxyMesh();
        // Three base corners plus the apex as vertex 3. Nine indices are the three side triangles;
        // a closed base would need twelve.
        ASSERT_EQ(mesh.m_uiNumVertices, 4u);
        ASSERT_EQ(mesh.m_uiNumIndices, 9u);
        // Height 20 and radius 1 times the size scalar, along the frame's Z axis, open at the base.
        const float s = pSpike->GetSizeScalar();
        const SVector3 vecApex = mesh.m_pVertices[3].m_vecPosition - pSpike->GetStartPosition();
        // Row 2 of the frame is its Z axis. With s = 0.5 the apex is expected 10 units along it,
        // within 0.0005; the tolerance grows with the spike.
        EXPECT_NEAR((vecApex - pSpike->GetStartFrame().GetRow(2) * (20.0f * s)).Length(), 0.0f, 1e-3f * s);
        EXPECT_NEAR((mesh.m_pVertices[0].m_vecPosition - pSpike->GetStartPosition()).Length(), s, 1e-4f * s);
        // Base radius times size scalar times global scale: s = 0.5 gives 1.5. The height of 20
        // has no part in it.
        EXPECT_NEAR(pSpike->GetCollisionRadius(), 3.0f * s, 1e-5f * s);
        EXPECT_FLOAT_EQ(pSpike->GetCollisionWeight(), 1.0f);
    }
    for (const CProxyNode* pPost : SProxyTree::Proxies(tree.pHeavy))
    {
        ASSERT_TRUE(pPost->IsMeshMode());
        ASSERT_EQ(pPost->GetProxyMesh().m_uiNumVertices, 8u);
        // From the node to the farthest corner of the box, not from the box's centre.
        SBox box;
        pPost->GetBoundingBox(box);
        float fFarthest = 0.0f;
        // The bits of c choose the corner as in the box builder. For an upright post of scale 1
        // the farthest corner is sqrt(1 + 1 + 4), about 2.45, from the node, whereas from the
        // box's centre it would be sqrt(3), about 1.73.
        for (int c = 0; c < 8; ++c)
            fFarthest = std::max(fFarthest, (SVector3((c & 1) ? box.m_vecMax.x : box.m_vecMin.x,
                                                      (c & 2) ? box.m_vecMax.y : box.m_vecMin.y,
                                                      (c & 4) ? box.m_vecMax.z : box.m_vecMin.z) -
                                             pPost->GetStartPosition())
                                                .Length());
        // The heavy generator's global scale was left alone, so the radius is the bare distance.
        EXPECT_FLOAT_EQ(pPost->GetCollisionRadius(), fFarthest);
        EXPECT_FLOAT_EQ(pPost->GetCollisionWeight(), 2.0f);
    }
    // Each spike is one counted batch record of the generator's render map.
    tree.pLight->RefreshRenderRow(0, 1, false);
    const CTreeBuffer* pSpikes = tree.pLight->FindRenderBatch(0, 0, 18, 0);
    ASSERT_NE(pSpikes, nullptr);
    // One record for each of the six light proxies.
    EXPECT_EQ(pSpikes->m_nCount1, 6);
    EXPECT_EQ(pSpikes->m_nValue, 2);
    // Every pass says the type is no longer supported.
    int nDeprecated = 0;
    for (const SGenerationMessageEntry& entry : tree.pLight->GetMessageQueue()->m_merged.m_aEntries)
        nDeprecated += entry.m_nMessage == 105 ? 1 : 0;
    EXPECT_GT(nDeprecated, 0);
}

TEST(CProxyNodeTree, CullingKeepsTheHeaviestAndObeysTheSwitch)
{
    struct SCase
    {
        const char* m_szName;
        // Written to the light generator's "Collision:Allow" as 1 or 0. With 0 its proxies stay
        // even where heavier spheres cover them.
        bool m_bLightAllowed;
        int m_nHeavyKept;
        int m_nLightKept;
    };
    // Spheres of radius 1000 all overlap: only the first heavy proxy stays, unless the light ones
    // may not be culled at all.
    const SCase aCases[] = {{"all overlap", true, 1, 0}, {"light ones refuse", false, 1, 6}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        // A new tree for each case, so neither the settings nor the culling of one case reach the
        // next.
        SProxyTree tree;
        ASSERT_NE(tree.pLight, nullptr);
        for (CGenerator* pGenerator : {tree.pHeavy, tree.pLight})
            SetTestGeneratorNumber(pGenerator, u"Collision:Global scale", 1000.0f);
        SetTestGeneratorNumber(tree.pLight, u"Collision:Allow", test.m_bLightAllowed ? 1.0f : 0.0f);
        ASSERT_TRUE(tree.Compute());
        CTreeModel& model = tree.document.GetModel();
        // The switch acts on nodes that are already computed: the kept counts change with no
        // further compute.
        model.SetProxyCulling(true);
        EXPECT_EQ(SProxyTree::Kept(tree.pHeavy), test.m_nHeavyKept);
        EXPECT_EQ(SProxyTree::Kept(tree.pLight), test.m_nLightKept);
        // Switching off brings back all three and six, which shows that culling marks proxies and
        // does not delete them.
        model.SetProxyCulling(false);
        EXPECT_EQ(SProxyTree::Kept(tree.pHeavy), 3);
        EXPECT_EQ(SProxyTree::Kept(tree.pLight), 6);
    }
}

// An older document with a heavy and a light proxy generator on a trunk, read as users open it.
TEST(CProxyNodeTree, ForestExportOfAnOldDocumentWritesOneRowPerProxyThatIsNotCulled)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    // The macro has to expand to a string literal, because the compiler joins it with the rest of
    // the path.
    ASSERT_TRUE(document.LoadModel(QStringLiteral(AV_TEST_DATA_DIR "/nodes/proxy_forest.avp"), false));
    CTreeModel& model = document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const QString strPath = dir.filePath(QStringLiteral("forest.txt"));
    // Each call exports to the same path again, so the second reading shows the culled state.
    // EXPECT_ is used because ASSERT_ returns without a value and this lambda has to return the
    // lines.
    const auto ReadForest = [&]() {
        model.ExportForestFile(strPath, 0, 1, 1);
        QFile file(strPath);
        EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
        return QString::fromUtf8(file.readAll()).split(u'\n');
    };
    // Named after their generators (no mesh): a name line, a count, then one row of five numbers each.
    QStringList astrLines = ReadForest();
    const qsizetype nHeavy = astrLines.indexOf(QStringLiteral("Heavy"));
    const qsizetype nLight = astrLines.indexOf(QStringLiteral("Light"));
    ASSERT_GE(nHeavy, 0);
    ASSERT_GE(nLight, 0);
    EXPECT_EQ(astrLines[nHeavy + 1], QStringLiteral("3"));
    EXPECT_EQ(astrLines[nLight + 1], QStringLiteral("6"));
    EXPECT_EQ(astrLines[nLight + 2].split(u' ').size(), 5);

    CGenerator* pHeavy = nullptr;
    // Both generators get spheres large enough to overlap, as in the culling test. The heavy one
    // is also remembered for the count below.
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QStringLiteral("Heavy"))
            pHeavy = pGenerator;
        if (pGenerator->GetName() == QStringLiteral("Heavy") || pGenerator->GetName() == QStringLiteral("Light"))
            SetTestGeneratorNumber(pGenerator, u"Collision:Global scale", 1000.0f);
    }
    ASSERT_NE(pHeavy, nullptr);
    ASSERT_TRUE(model.ComputeHeadless(0));
    // Culling comes after the compute and before the export, so that the file leaves out the
    // marked proxies.
    model.SetProxyCulling(true);
    EXPECT_EQ(SProxyTree::Kept(pHeavy), 1);
    astrLines = ReadForest();
    ASSERT_GE(astrLines.indexOf(QStringLiteral("Heavy")), 0);
    EXPECT_EQ(astrLines[astrLines.indexOf(QStringLiteral("Heavy")) + 1], QStringLiteral("1"));
    // With all its proxies culled the light generator gets no section at all, not one with a count
    // of 0, so its name is not found.
    EXPECT_LT(astrLines.indexOf(QStringLiteral("Light")), 0);
}

TEST(CProxyNodeTree, DocumentKeepsTheOverrideAndEveryChangedRecordCounts)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SProxyTree tree;
    ASSERT_NE(tree.pLight, nullptr);
    ASSERT_TRUE(tree.Compute());
    CProxyNode* pProxy = SProxyTree::Proxies(tree.pLight).front();
    // Slot 0 of the custom floats carries the mesh override. An id as small as 41 survives the
    // trip through float exactly.
    pProxy->SetCustomFloat(0, float(knProxyTreeMesh));
    // Only slot 0 exists.
    pProxy->SetCustomFloat(1, 5.0f);
    EXPECT_EQ(pProxy->GetCustomFloat(1), 0.0f);
    const QString strPath = dir.filePath(QStringLiteral("proxies.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));

    CSampleTreeApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    // Counted over all generators. No generator here names a mesh, so the single override is the
    // one source of mesh mode and both counts have to be 1.
    int nOverridden = 0;
    int nMeshes = 0;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        for (const CProxyNode* pLoaded : SProxyTree::Proxies(pGenerator))
        {
            nOverridden += pLoaded->GetMeshOverride() == knProxyTreeMesh ? 1 : 0;
            nMeshes += pLoaded->IsMeshMode() ? 1 : 0;
        }
    }
    EXPECT_EQ(nOverridden, 1);
    EXPECT_EQ(nMeshes, 1);

    // A geometry change first in record order must not hide a structure change after it.
    // Clicks edit nodes rather than their generators (the loaded document's application answers now).
    tree.app.m_nManipulatorMode = 1;
    loadedApp.m_nManipulatorMode = 1;
    pProxy->SetSelected(true);
    ZelProperty* pHeight = pProxy->GetOwnEditProperty(CProxyNode::R_SPIKE_HEIGHT);
    ZelProperty* pUp = pProxy->GetOwnEditProperty(CProxyNode::R_ROTATION_UP);
    ASSERT_NE(pHeight, nullptr);
    ASSERT_NE(pUp, nullptr);
    // The flag has to be clear at the start, or finding it set at the end would prove nothing
    // about the two edits.
    ASSERT_FALSE(pProxy->TestState(CNode::NS_STRUCTURE_DIRTY));
    pHeight->SetReal(3.0);
    pUp->SetReal(0.25);
    // The next read refreshes the node, as the property bar's does.
    pUp->GetReal();
    EXPECT_TRUE(pProxy->TestState(CNode::NS_STRUCTURE_DIRTY));
    pProxy->SetSelected(false);
}

// An older document's proxies keep saying they are no longer supported after an edit that only
// rebuilds their geometry, as after one that places them again.
TEST(CProxyNodeTree, EveryRecomputeOfAnOldDocumentsProxiesKeepsTheirDeprecationMessage)
{
    CSampleTreeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    ASSERT_TRUE(document.LoadModel(QStringLiteral(AV_TEST_DATA_DIR "/nodes/proxy_forest.avp"), false));
    CTreeModel& model = document.GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    CGenerator* pLight = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        if (pGenerator->GetName() == QStringLiteral("Light"))
            pLight = pGenerator;
    ASSERT_NE(pLight, nullptr);
    const std::size_t nProxies = SProxyTree::Proxies(pLight).size();
    // Without this, a document with no proxies would pass, since the lambda below gives 0 when it
    // finds no message.
    ASSERT_GT(nProxies, 0u);
    // Gives the number of objects listed in the first merged entry with message 105, or 0 without
    // such an entry. Comparing it with the proxy count shows that each proxy is reported.
    const auto Deprecated = [&]() {
        for (const SGenerationMessageEntry& entry : pLight->GetMessageQueue()->m_merged.m_aEntries)
            if (entry.m_nMessage == 105)
                return entry.m_setObjects.size();
        return std::size_t(0);
    };
    EXPECT_EQ(Deprecated(), nProxies);
    struct SCase
    {
        const char16_t* m_szKey;
        float m_fValue;
    };
    // Only the geometry, then the placement.
    const SCase aCases[] = {{u"Geometry:Spike height", 0.3f}, {u"Generation:Absolute:Number", 5.0f}};
    // The cases run one after the other on the same document, so the second still has the spike
    // height of the first. The proxies are counted again each time because the second case changes
    // their number.
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(QString::fromUtf16(c.m_szKey).toStdString());
        SetTestGeneratorNumber(pLight, c.m_szKey, c.m_fValue);
        ASSERT_TRUE(model.ComputeHeadless(0));
        EXPECT_EQ(Deprecated(), SProxyTree::Proxies(pLight).size());
    }
}
