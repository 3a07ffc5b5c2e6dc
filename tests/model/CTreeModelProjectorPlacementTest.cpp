#include "model/CTreeModel.h"

#include "framework/SBox.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/helpers/CProjector.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

// A generator of the type made as the generation editor makes a default one, linked under a parent.
CGenerator* AddLinkedGenerator(CTreeModel& model, const char* szType, CGenerator* pParent, int nPass)
{
    CGenerator* pGenerator = model.CreateGenerator(model.FindNodeTemplate(QString::fromLatin1(szType)));
    if (pGenerator == nullptr)
        return nullptr;
    pGenerator->SetLevel(pParent->GetLevel() + 1);
    pGenerator->SetName(model.MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
    model.CreateLink(pParent, pGenerator);
    if (ZelProperty* pPass = pGenerator->FindProperty(QStringLiteral("Generation:Shared:Pass")))
        pPass->SetInt(nPass);
    return pGenerator;
}

int ValidNodes(const CGenerator& generator)
{
    int nValid = 0;
    for (const CNode* pNode : generator.GetNodes())
        nValid += pNode != nullptr && pNode->HasValidPosition() ? 1 : 0;
    return nValid;
}

} // namespace

// A disk projector held over a computed palm casts its rays down at the fronds; a Base generator of
// a later pass under the tree takes the hits, and the cards under it grow from them.
TEST(CTreeModelProjectorPlacement, RaysCastAtAComputedCrownPlaceTheBaseGeneratorsChildren)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("VFX/Coconut_palm.avp"));
    CTreeModel& model = tree.Model();
    ASSERT_TRUE(model.ComputeHeadless(0));
    CGenerator* pRoot = model.GetTreeGenerator();
    CGenerator* pFronds = FindGeneratorByName(model, QStringLiteral("Fronds"));
    CGenerator* pLeaflets = FindGeneratorByName(model, QStringLiteral("Leaflets"));
    ASSERT_NE(pRoot, nullptr);
    ASSERT_NE(pFronds, nullptr);
    ASSERT_NE(pLeaflets, nullptr);
    SBox box;
    model.GetTreeBounds(box);
    ASSERT_TRUE(box.IsValid());

    CGenerator* pBase = AddLinkedGenerator(model, "Base", pRoot, 2);
    ASSERT_NE(pBase, nullptr);
    CGenerator* pCards = AddLinkedGenerator(model, "Card", pBase, 2);
    ASSERT_NE(pCards, nullptr);
    CGenerator* pBranches = AddLinkedGenerator(model, "Branch", pBase, 2);
    ASSERT_NE(pBranches, nullptr);
    CProjector* pProjector = model.CreateProjector(CProjector::kDisk);
    ASSERT_NE(pProjector, nullptr);
    const SVector3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    pProjector->SetTranslation(SVector3(vecCentre.x, vecCentre.y, box.m_vecMax.z + 1.0f));
    pProjector->FindProperty(QStringLiteral("Ray Casting:Count:Absolute"))->SetInt(50);
    pProjector->FindProperty(QStringLiteral("Ray Casting:Attributes:Distance"))->SetReal(box.m_vecMax.z - box.m_vecMin.z + 2.0f);
    pProjector->FindProperty(QStringLiteral("Ray Casting:Attributes:Angle threshold"))->SetReal(-1.0f);
    for (const CGenerator* pTarget : {pFronds, pLeaflets})
        pProjector->FindProperty(QStringLiteral("Ray Casting:Target Generators:") + pTarget->GetName())->SetBool(true);
    pProjector->FindProperty(QStringLiteral("Ray Casting:Base Generators:") + pBase->GetName())->SetBool(true);

    model.RequestFullRecompute();
    ASSERT_TRUE(model.ComputeHeadless(0));
    const int nHits = ValidNodes(*pBase);
    EXPECT_GT(nHits, 0);
    // One card and one branch on every hit, where the hit is.
    EXPECT_EQ(ValidNodes(*pCards), nHits);
    EXPECT_EQ(ValidNodes(*pBranches), nHits);
    for (const CNode* pCard : pCards->GetNodes())
    {
        if (pCard == nullptr || !pCard->HasValidPosition())
            continue;
        const auto* pHit = dynamic_cast<const CNode*>(pCard->GetParent());
        ASSERT_NE(pHit, nullptr);
        EXPECT_LT((pCard->GetStartPosition() - pHit->GetStartPosition()).Length(), 1e-3f);
        EXPECT_GT(pHit->GetStartPosition().z, box.m_vecMin.z + 0.5f * (box.m_vecMax.z - box.m_vecMin.z));
    }

    // Saved and opened again, the projector casts the same rays and the cards come back.
    QTemporaryDir folder;
    ASSERT_TRUE(tree.m_document.SaveModel(folder.filePath(QStringLiteral("Projected.avp")), nullptr));
    SSampleTree reopened;
    ASSERT_TRUE(reopened.m_document.LoadModel(folder.filePath(QStringLiteral("Projected.avp")), false));
    ASSERT_TRUE(reopened.Model().ComputeHeadless(0));
    CGenerator* pReopenedCards = FindGeneratorByName(reopened.Model(), pCards->GetName());
    ASSERT_NE(pReopenedCards, nullptr);
    EXPECT_EQ(ValidNodes(*pReopenedCards), nHits);
}
// Each edit of a projector recasts its rays at the next compute, sliced as the window's frames run
// it: moved over the crown it places the base generator's nodes on the fronds, and disabled its
// placements go.
TEST(CTreeModelProjectorPlacement, EditingTheProjectorRecastsItsRaysAtTheNextCompute)
{
    SSampleTree tree;
    ASSERT_TRUE(tree.Load("VFX/Coconut_palm.avp"));
    CTreeModel& model = tree.Model();
    const auto compute = [&model] {
        for (int i = 0; i < 500 && (model.NeedsCompute() || model.IsComputePending() || model.IsComputing()); ++i)
            model.ContinueCompute(nullptr);
    };
    compute();
    SBox box;
    model.GetTreeBounds(box);
    CGenerator* pBase = AddLinkedGenerator(model, "Base", model.GetTreeGenerator(), 2);
    ASSERT_NE(pBase, nullptr);
    CGenerator* pCards = AddLinkedGenerator(model, "Card", pBase, 2);
    ASSERT_NE(pCards, nullptr);
    CProjector* pProjector = model.CreateProjector(CProjector::kDisk);
    for (const char* szTarget : {"Fronds", "Leaflets"})
        pProjector->FindProperty(QStringLiteral("Ray Casting:Target Generators:") + QLatin1String(szTarget))->SetBool(true);
    pProjector->FindProperty(QStringLiteral("Ray Casting:Base Generators:") + pBase->GetName())->SetBool(true);
    pProjector->Update();
    compute();
    // At the ground its rays run into the earth.
    EXPECT_EQ(ValidNodes(*pBase), 0);

    const SVector3 vecCentre = (box.m_vecMin + box.m_vecMax) * 0.5f;
    pProjector->SetTranslation(SVector3(vecCentre.x, vecCentre.y, box.m_vecMax.z + 1.0f));
    pProjector->FindProperty(QStringLiteral("Ray Casting:Count:Absolute"))->SetInt(50);
    pProjector->Update();
    compute();
    EXPECT_EQ(pBase->GetNodes().size(), 50u);
    const int nHits = ValidNodes(*pBase);
    EXPECT_GT(nHits, 0);
    EXPECT_EQ(ValidNodes(*pCards), nHits);

    pProjector->FindProperty(QStringLiteral("Settings:Status"))->SetInt(1);
    pProjector->Update();
    compute();
    EXPECT_EQ(ValidNodes(*pBase), 0);
    EXPECT_EQ(ValidNodes(*pCards), 0);
}
