#pragma once

#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "assets/CAssets.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

// A generator curve set to one value without variance, so every node gets it.
inline void SetGeneratorNumber(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    auto* pProperty = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szKey));
    ASSERT_NE(pProperty, nullptr);
    pProperty->SetValue(fValue);
    pProperty->SetVariance(0.0f);
}

// Material 1 on the generator's first branch material row.
inline void SetBarkRow(CGenerator* pGenerator)
{
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pGenerator->FindProperty(u"Materials:Branch"));
    ASSERT_NE(pRows, nullptr);
    if (pRows->GetRowCount() == 0)
    {
        ASSERT_NE(pRows->AddRow(), nullptr);
    }
    pRows->GetChild(0, 0)->SetInt(1);
}

// The generation messages the generator's nodes posted, merged.
inline std::vector<int> GenerationMessages(CGenerator* pGenerator)
{
    SGenerationMessageQueue& queue = *pGenerator->GetMessageQueue();
    queue.Merge();
    std::vector<int> anMessages;
    for (const SGenerationMessageEntry& entry : queue.m_merged.m_aEntries)
        anMessages.push_back(entry.m_nMessage);
    return anMessages;
}

// A trunk on the tree and branches on it, both real branch generators with bark and fixed seeds.
class CTrunkAndBranchesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_assets.AddMaterial("Bark", 1);
        m_app.SetActiveDocument(&m_document);
        CTreeModel& model = m_document.GetModel();
        CGenerator* pTree = model.GetTreeGenerator();
        ASSERT_NE(pTree, nullptr);
        SetFixedSeeds(pTree, 10);
        m_pTrunks = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pTree, 3, 20));
        ASSERT_NE(m_pTrunks, nullptr);
        m_pBranches = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), m_pTrunks, 3, 30));
        ASSERT_NE(m_pBranches, nullptr);
        ASSERT_NO_FATAL_FAILURE(SetGeneratorNumber(m_pTrunks, u"Generation:Absolute:Number", 1.0f));
        ASSERT_NO_FATAL_FAILURE(SetBarkRow(m_pTrunks));
        ASSERT_NO_FATAL_FAILURE(SetBarkRow(m_pBranches));
    }
    void TearDown() override { m_app.SetActiveDocument(nullptr); }

    // Both generators compute again from scratch; a full-recompute request alone waits for the
    // interactive update step, which a headless compute does not run.
    bool RecomputeBoth()
    {
        for (CGenerator* pGenerator : {m_pTrunks, m_pBranches})
        {
            pGenerator->MarkPropertiesChanged(false);
            pGenerator->RequestCompute();
        }
        return m_document.GetModel().ComputeHeadless(0);
    }

    // Every generator of the tree computes again from scratch, leaves included.
    bool RecomputeAll()
    {
        for (CGenerator* pGenerator : m_document.GetModel().GetGenerators())
        {
            pGenerator->MarkPropertiesChanged(false);
            pGenerator->RequestCompute();
        }
        return m_document.GetModel().ComputeHeadless(0);
    }

    // nNumber leaves of a leaf type ("Leaf Mesh", "Card", "BatchedLeaf") on the trunk with a leaf
    // material on their one type row, kept on the tree whatever the season.
    CGenerator* AddLeaves(const QString& strType, float fNumber, int nFirstSeed)
    {
        if (m_assets.GetMaterials().size() < 2)
            m_assets.AddMaterial("Leaf", 2);
        CGenerator* pLeaves =
            AddTestGenerator(m_document.GetModel(), SGeneratorSetup(strType, m_pTrunks, 3, nFirstSeed));
        if (pLeaves == nullptr)
            return nullptr;
        SetGeneratorNumber(pLeaves, u"Generation:Absolute:Number", fNumber);
        SetGeneratorNumber(pLeaves, u"Season:Drop time", 1.0f);
        auto* pRows = dynamic_cast<ZelMultiProperty*>(pLeaves->FindProperty(u"Leaves:Type"));
        EXPECT_NE(pRows, nullptr);
        if (pRows != nullptr)
        {
            if (pRows->GetRowCount() == 0)
                pRows->AddRow();
            pRows->GetChild(0, 0)->SetInt(2);
        }
        return pLeaves;
    }

    CGeneratorRowsTestApp m_app;
    CTreeDocument m_document;
    CAssets& m_assets = *m_document.GetModel().GetAssets();
    CGenerator* m_pTrunks = nullptr;
    CGenerator* m_pBranches = nullptr;
};
