#pragma once

#include "framework/ZelProperty.h"
#include "model/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QString>

#include <gtest/gtest.h>

// New generators take their seeds from the clock: fixed ones make every run grow alike. The
// generator's seeds count up from nFirstSeed.
inline void SetFixedSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    for (const char16_t* szKey :
         {u"Random Seeds:Generation", u"Random Seeds:Forces", u"Random Seeds:Base", u"Random Seeds:Physics"})
    {
        if (ZelProperty* pProperty = pGenerator->FindProperty(szKey))
            pProperty->SetInt(nFirstSeed++);
    }
}

// What a test generator is made of: the node type it generates, its parent (the tree generator
// when none is given), its generation mode (-1 keeps the default) and its first fixed seed (-1
// keeps the seeds it was given).
struct SGeneratorSetup
{
    QString m_strNodeType = QStringLiteral("Blank");
    CGenerator* m_pParent = nullptr;
    int m_nMode = -1;
    int m_nFirstSeed = -1;
};

// A generator added to the model and linked below its parent; null, with a test failure, when
// the model lacks the node type or refuses the link.
inline CGenerator* AddTestGenerator(CTreeModel& model, const SGeneratorSetup& setup)
{
    CNode* pTemplate = model.FindNodeTemplate(setup.m_strNodeType);
    EXPECT_NE(pTemplate, nullptr) << setup.m_strNodeType.toStdString();
    CGenerator* pParent = setup.m_pParent != nullptr ? setup.m_pParent : model.GetTreeGenerator();
    EXPECT_NE(pParent, nullptr);
    if (pTemplate == nullptr || pParent == nullptr)
        return nullptr;
    CGenerator* pGenerator = model.CreateGenerator(pTemplate);
    EXPECT_NE(model.CreateLink(pParent, pGenerator), nullptr);
    if (setup.m_nMode >= 0)
    {
        ZelProperty* pMode = pGenerator->FindProperty(u"Generation:Mode");
        EXPECT_NE(pMode, nullptr);
        if (pMode != nullptr)
            pMode->SetInt(setup.m_nMode);
    }
    if (setup.m_nFirstSeed >= 0)
        SetFixedSeeds(pGenerator, setup.m_nFirstSeed);
    return pGenerator;
}
