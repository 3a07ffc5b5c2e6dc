/*
 * Checks how the model turns a tree of nodes into collision capsules and spheres. The test nodes
 * answer the collision queries from a plain size and position, so each expected shape can be
 * worked out by hand. A test hangs nodes below m_root, changes the settings, calls
 * GenerateCollisionPrimitives and reads the model's collision objects back. The fixture owns the
 * nodes while the tree links them by raw pointer, so they have to be unlinked before they are
 * freed.
 */
#include "model/CTreeModel.h"

#include "model/document/CTreeDocument.h"
#include "scene/helpers/CCollisionObject.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/TestNodeTypes.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{
// A named array, because a string literal cannot be a template argument.
inline constexpr char g_szCollisionLeafKey[] = "Leaf";

// A node whose collision answers the test sets: a capsule up Z of its size, or a leaf sphere.
template <const char* TYPE_KEY>
class CCollisionShapeNode : public TModelTestNode<TYPE_KEY>
{
public:
    CCollisionShapeNode(float fSize, const SVector3& vecAt) : m_fSize(fSize), m_vecAt(vecAt)
    {
        // Both states are set so that generation takes the node; a test clears the state bit to
        // have one skipped. The this-> is needed because the base class depends on the template
        // parameter.
        this->SetStateBit(true);
        this->SetState(CNode::NS_VALID_POSITION, true);
    }
    float GetCollisionSize() const override { return m_fSize; }
    // A node of size 10 asked for a fraction of 0.5 answers a capsule 5 long with radius 1. If it
    // does not fit, the start, end and radius are left untouched and only uClipped is written.
    bool FitCollisionCapsule(SVector3& vecStart, float& fRadius, std::uint8_t& uClipped, SVector3& vecEnd,
                             float fFraction) override
    {
        uClipped = 1;
        if (!m_bFits)
            return false;
        vecStart = m_vecAt;
        vecEnd = m_vecAt + SVector3(0, 0, m_fSize * fFraction);
        fRadius = m_fSize * 0.1f;
        return true;
    }
    // The sphere is the node's size about its position, whatever the two flags say.
    void GetCollisionSphere(SVector3& vecCentre, float& fRadius, bool, bool) override
    {
        vecCentre = m_vecAt;
        fRadius = m_fSize;
    }
    bool HasValidPosition() const override { return true; }

    float m_fSize;
    SVector3 m_vecAt;
    // Set to false on the root, so that it adds no capsule of its own to the counts.
    bool m_bFits = true;
};
using CCollisionBranch = CCollisionShapeNode<g_szTestBranchKey>;
using CCollisionLeaf = CCollisionShapeNode<g_szCollisionLeafKey>;

class CTreeModelCollisionPrimitivesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_app.SetActiveDocument(&m_document);
        Model().SetStartNode(&m_root);
        Settings().m_bClearExisting = true;
    }
    void TearDown() override
    {
        // Unlinks the nodes while all of them still exist, so that no parent is left with a
        // pointer to a freed child. Nodes without a parent are skipped.
        for (auto& pNode : m_apNodes)
            if (auto* pParent = pNode->GetParent())
                pParent->RemoveChild(pNode.get(), true);
        // m_root is destroyed before the document, so the model must let go of it first.
        Model().SetStartNode(nullptr);
        m_app.SetActiveDocument(nullptr);
    }

    CTreeModel& Model() { return m_document.GetModel(); }
    SGenerateCollisionSettings& Settings() { return Model().GetGenerateCollisionSettings(); }
    // m_apNodes owns the node and the parent only links it; the returned pointer is valid until
    // m_apNodes is cleared.
    template <class NODE>
    NODE* Add(ZelDisplayObject* pParent, float fSize, const SVector3& vecAt)
    {
        auto pNode = std::make_unique<NODE>(fSize, vecAt);
        NODE* pRaw = pNode.get();
        pParent->AddChild(pRaw, true);
        m_apNodes.push_back(std::move(pNode));
        return pRaw;
    }
    // Keeps the model's order, which the tests rely on. An object of another type would appear as
    // null.
    std::vector<CCollisionObject*> Objects()
    {
        std::vector<CCollisionObject*> apObjects;
        for (ZelDisplayObject* pObject : Model().GetCollisionObjects())
            apObjects.push_back(dynamic_cast<CCollisionObject*>(pObject));
        return apObjects;
    }

    CDocumentTestApp m_app;
    CTreeDocument m_document;
    CCollisionBranch m_root{0.0f, SVector3()};
    std::vector<std::unique_ptr<CNode>> m_apNodes;
};
} // namespace

// Expects the trunk first and then its direct children from thick to thin, although the thin one
// was added first.
TEST_F(CTreeModelCollisionPrimitivesTest, CapsulesWalkDownFromTheTrunkByLevelAndSize)
{
    m_root.m_bFits = false;
    CCollisionBranch* pTrunk = Add<CCollisionBranch>(&m_root, 10.0f, SVector3());
    Add<CCollisionBranch>(pTrunk, 2.0f, SVector3(1, 0, 0));
    CCollisionBranch* pThick = Add<CCollisionBranch>(pTrunk, 5.0f, SVector3(2, 0, 0));
    Add<CCollisionBranch>(pThick, 9.0f, SVector3(3, 0, 0)); // a level deeper: never reached
    CCollisionBranch* pHidden = Add<CCollisionBranch>(pTrunk, 50.0f, SVector3(4, 0, 0));
    // At size 50 it would come before its siblings if hidden nodes were not passed over.
    pHidden->SetStateBit(false);
    Settings().m_bSpheres = false;
    // Capsules cover half of each node, so the lengths are 5, 2.5 and 1.
    Settings().m_fEncompassPercentage = 0.5f;

    Model().GenerateCollisionPrimitives();

    const std::vector<CCollisionObject*> apObjects = Objects();
    ASSERT_EQ(apObjects.size(), 3u);
    const float afSizes[3] = {10.0f, 5.0f, 2.0f};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        SVector3 vecCentre;
        SVector3 vecEnd;
        float fRadius = 0.0f;
        bool bCapsule = false;
        QString strUserData;
        apObjects[std::size_t(i)]->GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
        EXPECT_TRUE(bCapsule);
        EXPECT_NEAR(fRadius, afSizes[i] * 0.1f, 1e-5f);
        EXPECT_NEAR((vecEnd - vecCentre).Length(), afSizes[i] * 0.5f, 1e-4f);
        // Only the end of the name is compared; the number follows the order of creation, from 1.
        EXPECT_TRUE(apObjects[std::size_t(i)]->GetName().endsWith(QStringLiteral(" Capsule %1").arg(i + 1)));
    }
}

TEST_F(CTreeModelCollisionPrimitivesTest, LeafSpheresKeepTheLargestAndMergeTheClosest)
{
    Settings().m_bCapsules = false;
    // Ten leaves and the defaults: the three largest stay and nothing merges.
    for (int i = 0; i < 10; ++i)
        Add<CCollisionLeaf>(&m_root, float(i + 1), SVector3(float(i) * 100.0f, 0, 0));
    Model().GenerateCollisionPrimitives();
    std::vector<CCollisionObject*> apObjects = Objects();
    ASSERT_EQ(apObjects.size(), 3u);
    for (int i = 0; i < 3; ++i)
    {
        SVector3 vecCentre;
        SVector3 vecEnd;
        float fRadius = 0.0f;
        // Starts as true so that the check below proves GetShape wrote false.
        bool bCapsule = true;
        QString strUserData;
        apObjects[std::size_t(i)]->GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
        EXPECT_FALSE(bCapsule);
        // Largest first, 1.5 times the leaf's sphere, scaled by the kept share.
        EXPECT_NEAR(fRadius, float(10 - i) * 1.5f * 0.5f, 1e-4f);
        // The largest leaf, size 10, was added last at x 900. Its sphere comes first, with radius
        // 10 * 1.5 * 0.5 = 7.5.
        ExpectVectorNear(vecCentre, SVector3(float(9 - i) * 100.0f, 0, 0));
        EXPECT_EQ(apObjects[std::size_t(i)]->GetName(), QStringLiteral("Leaf Sphere %1").arg(i + 1));
    }

    // Three leaves, everything kept, wanted as one sphere: the two largest stay (the first two of
    // equals) and become one sphere enclosing both.
    for (auto& pNode : m_apNodes)
        m_root.RemoveChild(pNode.get(), true);
    // The nodes were taken off the root just above, so freeing them leaves no link behind.
    m_apNodes.clear();
    Add<CCollisionLeaf>(&m_root, 1.0f, SVector3(0, 0, 0));
    Add<CCollisionLeaf>(&m_root, 1.0f, SVector3(3, 0, 0));
    Add<CCollisionLeaf>(&m_root, 1.0f, SVector3(100, 0, 0));
    // Capsules are still off from the first half of the test.
    Settings().m_nLeafSpheres = 1;
    Settings().m_fLeafEncompassPercentage = 1.0f;
    Model().GenerateCollisionPrimitives();
    apObjects = Objects();
    ASSERT_EQ(apObjects.size(), 1u);
    SVector3 vecCentre;
    SVector3 vecEnd;
    float fRadius = 0.0f;
    bool bCapsule = true;
    QString strUserData;
    apObjects[0]->GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
    ExpectVectorNear(vecCentre, SVector3(1.5f, 0, 0));
    // Each leaf of size 1 has a sphere of 1.5 and the centres are 3 apart, so the enclosing sphere
    // is 1.5 + 3 + 1.5 = 6 across, with radius 3 and its centre midway at x 1.5. The leaf at x 100
    // has no part in it.
    EXPECT_NEAR(fRadius, (1.5f + 1.5f + 3.0f) * 0.5f, 1e-4f);
}

TEST_F(CTreeModelCollisionPrimitivesTest, ClearingNamingAndNoActiveDocument)
{
    Settings().m_bSpheres = false;
    CCollisionBranch* pTrunk = Add<CCollisionBranch>(&m_root, 10.0f, SVector3());
    m_root.m_bFits = false;
    Settings().m_nBranchCapsules = 1;
    Model().GenerateCollisionPrimitives();
    ASSERT_EQ(Objects().size(), 1u);
    // Gives the object a bare name, because generated names have something before the word
    // Capsule.
    Objects()[0]->SetName(QStringLiteral("Capsule 1"));
    Model().CreateCollisionObject()->SetName(QStringLiteral("Capsule 3"));
    // 1 and 3 are taken, so the lowest free number is chosen, not the one after the highest.
    EXPECT_EQ(Model().MakeCollisionObjectName(QStringLiteral("Capsule")), QStringLiteral("Capsule 2"));

    // Kept objects stay; the new capsule is numbered from 1 again.
    Settings().m_bClearExisting = false;
    Model().GenerateCollisionPrimitives();
    // Two kept objects and one new one, which is added at the end.
    ASSERT_EQ(Objects().size(), 3u);
    EXPECT_TRUE(Objects()[2]->GetName().endsWith(QStringLiteral(" Capsule 1")));

    // Zero capsules wanted with clearing on empties the list and makes nothing.
    Settings().m_bClearExisting = true;
    Settings().m_nBranchCapsules = 0;
    Model().GenerateCollisionPrimitives();
    EXPECT_TRUE(Objects().empty());

    m_app.SetActiveDocument(nullptr);
    // One capsule is wanted again, so the empty list below is due to the lack of an active
    // document and not to the count.
    Settings().m_nBranchCapsules = 1;
    Model().GenerateCollisionPrimitives();
    EXPECT_TRUE(Objects().empty());
    (void)pTrunk;
}
