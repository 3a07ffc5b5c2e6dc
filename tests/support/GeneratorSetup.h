#pragma once

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

#include <utility>

// New generators take their seeds from the clock: fixed ones make every run grow alike. The
// generator's seeds count up from nFirstSeed, then its node type's own (spine, welding, ...).
inline void SetFixedSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    const QStringList astrGeneratorSeeds = {QStringLiteral("Random Seeds:Generation"), QStringLiteral("Random Seeds:Forces"),
                                            QStringLiteral("Random Seeds:Base"), QStringLiteral("Random Seeds:Physics")};
    for (const QString& strKey : astrGeneratorSeeds)
    {
        if (ZelProperty* pProperty = pGenerator->FindProperty(strKey))
            pProperty->SetInt(nFirstSeed++);
    }
    const CNode* pTemplate = pGenerator->GetTemplateNode();
    if (pTemplate == nullptr)
        return;
    for (const QString& strName : pTemplate->GetSeedNames())
    {
        if (astrGeneratorSeeds.contains(strName))
            continue;
        if (ZelProperty* pProperty = pGenerator->FindProperty(strName))
            pProperty->SetInt(nFirstSeed++);
    }
}

// What a test generator is made of: the node type it generates, its parent (the tree generator
// when none is given), its generation mode (-1 keeps the default) and its first fixed seed (-1
// keeps the seeds it was given).
struct SGeneratorSetup
{
    SGeneratorSetup(QString strNodeType = QStringLiteral("Blank"), CGenerator* pParent = nullptr, int nMode = -1,
                    int nFirstSeed = -1)
        : m_strNodeType(std::move(strNodeType)), m_pParent(pParent), m_nMode(nMode), m_nFirstSeed(nFirstSeed)
    {
    }
    // Named before the link is made, since the link takes its name from its ends then.
    SGeneratorSetup& Named(QString strName)
    {
        m_strName = std::move(strName);
        return *this;
    }

    QString m_strNodeType;
    CGenerator* m_pParent = nullptr;
    int m_nMode = -1;
    int m_nFirstSeed = -1;
    QString m_strName;
    // A template of the test's own, used instead of the model's template of m_strNodeType.
    CNode* m_pTemplate = nullptr;
};

// A generator added to the model and linked below its parent; null, with a test failure, when
// the model lacks the node type. A refused link fails the test as well.
inline CGenerator* AddTestGenerator(CTreeModel& model, const SGeneratorSetup& setup)
{
    CNode* pTemplate = setup.m_pTemplate != nullptr ? setup.m_pTemplate : model.FindNodeTemplate(setup.m_strNodeType);
    EXPECT_NE(pTemplate, nullptr) << setup.m_strNodeType.toStdString();
    CGenerator* pParent = setup.m_pParent != nullptr ? setup.m_pParent : model.GetTreeGenerator();
    EXPECT_NE(pParent, nullptr);
    if (pTemplate == nullptr || pParent == nullptr)
        return nullptr;
    CGenerator* pGenerator = model.CreateGenerator(pTemplate);
    if (!setup.m_strName.isEmpty())
        pGenerator->SetName(setup.m_strName);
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

// The same for a template of the test's own, or one the test looked up by index.
inline CGenerator* AddTestGenerator(CTreeModel& model, CNode* pTemplate, CGenerator* pParent = nullptr)
{
    SGeneratorSetup setup(QString(), pParent);
    setup.m_pTemplate = pTemplate;
    return AddTestGenerator(model, setup);
}

// Sets a generator's property by key from a number: a spline's base value, a switch (0 off), a
// real or an integer.
inline void SetTestGeneratorNumber(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr) << QString::fromUtf16(szKey).toStdString();
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else if (pProperty->GetType() == PT_BOOLEAN)
        pProperty->SetBool(fValue != 0.0f);
    else if (pProperty->GetType() == PT_REAL)
        pProperty->SetReal(fValue);
    else
        pProperty->SetInt(int(fValue));
}

// The first generator of the model with the name, or null.
inline CGenerator* FindGeneratorByName(const CTreeModel& model, const QString& strName)
{
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator != nullptr && pGenerator->GetName() == strName)
            return pGenerator;
    }
    return nullptr;
}
