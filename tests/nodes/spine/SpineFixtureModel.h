/*
 * Adds a small tree of generators to a caller's model and later collects the spine nodes they
 * hold. BuildSpineFixture creates parents before children, because each setup takes its parent's
 * pointer. AddSpineGenerator first gives each spine generator fixed seeds and neutral settings,
 * then the builder overrides what each one needs. None of these functions makes a compute call
 * itself, so SpinesOf returns whatever nodes the generator holds at that moment.
 */
#pragma once

#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/spine/CSpineNode.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <vector>

// The legacy model the spine tests share, made with the program's own calls: a trunk of one
// spine, limbs that fork, broken twigs with bones, and leaves on the limbs.
namespace SpineFixture
{
inline void SetSpineValue(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr) << QString::fromUtf16(szKey).toStdString();
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else if (pProperty->GetType() == PT_BOOLEAN)
        pProperty->SetBool(fValue != 0.0f);
    else if (pProperty->GetType() == PT_INTEGER)
        pProperty->SetInt(int(fValue));
    else
        pProperty->SetReal(fValue);
}

inline void SetSpineVariance(CGenerator* pGenerator, const char16_t* szKey, float fVariance)
{
    // The cast gives null both for a missing key and for a property that is not a spline, so one
    // assertion covers both.
    auto* pProperty = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szKey));
    ASSERT_NE(pProperty, nullptr);
    pProperty->SetVariance(fVariance);
}

inline CGenerator* AddSpineGenerator(CTreeModel& model, CGenerator* pParent, const QString& strName, float fCount, int nSeed)
{
    CGenerator* pGenerator =
        AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Spine"), pParent, 3, nSeed).Named(strName));
    if (pGenerator == nullptr)
        return nullptr;
    // The spine's own seed streams start from the clock too.
    int nStream = nSeed * 10;
    // Seed 11 starts at 110 and gives the four streams 111 to 114; seed 21 gives 211 to 214. A key
    // that is not found uses up no number.
    for (const char16_t* szKey :
         {u"Random Seeds:Spine", u"Random Seeds:Branch", u"Random Seeds:Frond", u"Random Seeds:LOD"})
    {
        if (ZelProperty* pProperty = pGenerator->FindProperty(szKey))
            pProperty->SetInt(++nStream);
    }
    // As the generation editor numbers a new generator below its parent.
    pGenerator->SetLevel((pParent != nullptr ? pParent->GetLevel() : 0) + 1);
    SetSpineValue(pGenerator, u"Generation:Absolute:Number", fCount);
    // Random forks and breaks only where a test asks for them.
    SetSpineValue(pGenerator, u"Bifurcation:Chance", 0.0f);
    SetSpineValue(pGenerator, u"Spine:Break chance", 0.0f);
    SetSpineVariance(pGenerator, u"Spine:Length", 0.0f);
    SetSpineValue(pGenerator, u"Segments:Accuracy", 24.0f);
    return pGenerator;
}

// Borrowed pointers; the struct frees nothing. If the trunk cannot be made, all four stay null.
struct SSpineFixture
{
    CGenerator* m_pTrunk = nullptr;
    CGenerator* m_pLimbs = nullptr;
    CGenerator* m_pTwigs = nullptr;
    CGenerator* m_pLeaves = nullptr;
};

inline SSpineFixture BuildSpineFixture(CTreeModel& model)
{
    SSpineFixture fixture;
    model.ReseedGenerators(4321);
    fixture.m_pTrunk = AddSpineGenerator(model, model.GetTreeGenerator(), QStringLiteral("Trunk"), 1.0f, 11);
    // ASSERT_NE cannot be used in a function that returns a value, hence EXPECT_NE followed by an
    // explicit return.
    EXPECT_NE(fixture.m_pTrunk, nullptr);
    if (fixture.m_pTrunk == nullptr)
        return fixture;
    SetSpineValue(fixture.m_pTrunk, u"Spine:Length", 30.0f);
    SetSpineValue(fixture.m_pTrunk, u"Branch:Radius", 1.5f);

    fixture.m_pLimbs = AddSpineGenerator(model, fixture.m_pTrunk, QStringLiteral("Limbs"), 4.0f, 21);
    SetSpineValue(fixture.m_pLimbs, u"Spine:Length", 12.0f);
    // Replaces the 0 that AddSpineGenerator stored, so it has to follow that call.
    SetSpineValue(fixture.m_pLimbs, u"Bifurcation:Chance", 1.0f);
    SetSpineValue(fixture.m_pLimbs, u"Bifurcation:Spot", 0.5f);
    SetSpineVariance(fixture.m_pLimbs, u"Bifurcation:Spot", 0.0f);

    fixture.m_pTwigs = AddSpineGenerator(model, fixture.m_pTrunk, QStringLiteral("Twigs"), 3.0f, 31);
    SetSpineValue(fixture.m_pTwigs, u"Spine:Length", 6.0f);
    SetSpineValue(fixture.m_pTwigs, u"Spine:Break chance", 1.0f);
    SetSpineVariance(fixture.m_pTwigs, u"Spine:Break spot", 0.0f);
    SetSpineValue(fixture.m_pTwigs, u"Spine:Break spot", 0.5f);
    SetSpineValue(fixture.m_pTwigs, u"Physics:Bones", 3.0f);

    // Leaves bypass AddSpineGenerator, so none of its spine defaults, seed streams or level
    // numbering apply to them.
    fixture.m_pLeaves = AddTestGenerator(
        model, SGeneratorSetup(QStringLiteral("Leaf Mesh"), fixture.m_pLimbs, 3, 41).Named(QStringLiteral("Leaves")));
    if (fixture.m_pLeaves != nullptr)
        SetSpineValue(fixture.m_pLeaves, u"Generation:Absolute:Number", 3.0f);
    return fixture;
}

// Keeps the generator's node order and skips nodes of other types; a null generator gives an empty
// list.
inline std::vector<CSpineNode*> SpinesOf(const CGenerator* pGenerator)
{
    std::vector<CSpineNode*> apSpines;
    if (pGenerator == nullptr)
        return apSpines;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        if (auto* pSpine = dynamic_cast<CSpineNode*>(pNode))
            apSpines.push_back(pSpine);
    }
    return apSpines;
}
} // namespace SpineFixture
