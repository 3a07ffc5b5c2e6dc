/*
 * Checks how UpgradeLegacyGenerators turns selected Spine, SubDiv and Leaf generators into the
 * newer Branch, Cap, Frond and leaf types. The first fixture builds legacy generators in memory,
 * sets their properties by key, runs the upgrade and reads the new properties back. The second
 * writes a small legacy document to a temporary folder, loads it and upgrades the generators
 * selected by name, which also covers loading, saving and undo. The upgrade creates new generator
 * objects, so after it the tests look generators up again by list position or name. The key
 * helpers at the top serve both fixtures.
 */
#include "model/generators/LegacyGeneratorUpgrade.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "model/generators/CLink.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/model/LegacyUpgradeTestTypes.h"
#include "tests/support/GeneratorSetup.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

using namespace LegacyUpgradeTest;

namespace
{
// A missing key and a property that is not a spline both give null, since dynamic_cast passes null
// through.
CSplineProperty* UpgradedSpline(CGenerator* pGenerator, const char* szKey)
{
    return dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(QString::fromLatin1(szKey)));
}

ZelMultiProperty* Multi(CGenerator* pGenerator, const char* szKey)
{
    return dynamic_cast<ZelMultiProperty*>(pGenerator->FindProperty(QString::fromLatin1(szKey)));
}

// Uses EXPECT because the ASSERT macros need a function that returns void. The odd fallback value
// makes the caller's comparison fail as well, where a null pointer would crash the run.
float Value(CGenerator* pGenerator, const char* szKey)
{
    CSplineProperty* pSpline = UpgradedSpline(pGenerator, szKey);
    EXPECT_NE(pSpline, nullptr) << szKey;
    return pSpline != nullptr ? pSpline->GetBaseValue() : -12345.0f;
}

// A failed ASSERT ends only this helper, and the calling test runs on. The variance is written on
// each call, so leaving the argument out resets it to 0.
void Set(CGenerator* pGenerator, const char* szKey, float fValue, float fVariance = 0.0f)
{
    CSplineProperty* pSpline = UpgradedSpline(pGenerator, szKey);
    ASSERT_NE(pSpline, nullptr) << szKey;
    pSpline->SetValue(fValue);
    pSpline->SetVariance(fVariance);
}

void SetInt(CGenerator* pGenerator, const char* szKey, int nValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(QString::fromLatin1(szKey));
    ASSERT_NE(pProperty, nullptr) << szKey;
    // Picks the setter by the property's real type, so a test can write switches, reals and
    // integers through one call. SetInt with "Geometry Types:Cap" and 1, for instance, becomes
    // SetBool(true) if the property is a boolean.
    if (pProperty->GetType() == PT_BOOLEAN)
        pProperty->SetBool(nValue != 0);
    else if (pProperty->GetType() == PT_REAL)
        pProperty->SetReal(nValue);
    else
        pProperty->SetInt(nValue);
}

int GetInt(CGenerator* pGenerator, const char* szKey)
{
    ZelProperty* pProperty = pGenerator->FindProperty(QString::fromLatin1(szKey));
    EXPECT_NE(pProperty, nullptr) << szKey;
    return pProperty != nullptr ? pProperty->GetInt() : -12345;
}

// Rows of (first, second, ...) integers; spline children as their base value.
void SetRows(CGenerator* pGenerator, const char* szKey, const std::vector<std::vector<float>>& aafRows)
{
    ZelMultiProperty* pMulti = Multi(pGenerator, szKey);
    ASSERT_NE(pMulti, nullptr) << szKey;
    // Resizing comes first because the children filled in below belong to the rows. An empty list
    // sets the row count to 0, which the family material test uses to clear a generator's rows.
    pMulti->SetRowCount(qint64(aafRows.size()));
    for (std::size_t nRow = 0; nRow < aafRows.size(); ++nRow)
    {
        for (std::size_t nColumn = 0; nColumn < aafRows[nRow].size(); ++nColumn)
        {
            ZelProperty* pChild = pMulti->GetChild(int(nRow), int(nColumn));
            ASSERT_NE(pChild, nullptr);
            // Spline columns keep the fraction, the others are cut to an integer. In {7, 0.5f} the
            // material id 7 goes through SetInt and the weight 0.5 into the spline.
            if (auto* pSpline = dynamic_cast<CSplineProperty*>(pChild))
                pSpline->SetValue(aafRows[nRow][nColumn]);
            else
                pChild->SetInt(int(aafRows[nRow][nColumn]));
        }
    }
}

// The counterpart of SetRows. Ids and weights both come back as float so that one vector type can
// be compared; the tests use values that a float holds exactly. A missing property gives no rows,
// but the EXPECT has failed by then.
std::vector<std::vector<float>> GetRows(CGenerator* pGenerator, const char* szKey)
{
    std::vector<std::vector<float>> aafRows;
    ZelMultiProperty* pMulti = Multi(pGenerator, szKey);
    EXPECT_NE(pMulti, nullptr) << szKey;
    if (pMulti == nullptr)
        return aafRows;
    for (int nRow = 0; nRow < pMulti->GetRowCount(); ++nRow)
    {
        std::vector<float> afRow;
        for (ZelProperty* pChild : pMulti->GetRow(nRow))
        {
            if (auto* pSpline = dynamic_cast<CSplineProperty*>(pChild))
                afRow.push_back(pSpline->GetBaseValue());
            else
                afRow.push_back(float(pChild->GetInt()));
        }
        aafRows.push_back(afRow);
    }
    return aafRows;
}

class LegacyGeneratorUpgradeTest : public ::testing::Test
{
protected:
    // Adds a generator of a legacy or current type below pParent, which must not be null because
    // its level is read. The level is set by hand to one more than the parent's. Only generators
    // added with bSelected true are upgraded.
    CGenerator* Add(ENodeType eType, CGenerator* pParent, bool bSelected)
    {
        CGenerator* pGenerator =
            AddTestGenerator(m_model, {QString::fromLatin1(GetNodeTypeIdentity(eType).m_szTypeKey), pParent});
        EXPECT_NE(pGenerator, nullptr);
        if (pGenerator == nullptr)
            return nullptr;
        pGenerator->SetLevel(pParent->GetLevel() + 1);
        pGenerator->SetSelected(bSelected);
        return pGenerator;
    }
    CGenerator* Tree() { return m_model.GetGenerators().front(); }
    // The generator of the type at the position in the model's list.
    CGenerator* At(std::size_t i) { return m_model.GetGenerators().at(i); }
    QString TypeOf(std::size_t i) { return At(i)->GetTypeKey(); }
    CGenerator* ParentOf(CGenerator* pGenerator) { return m_model.GetParentGenerator(pGenerator); }

    // The order of these members matters: application first, then the registered types, then the
    // model. Destruction runs the other way round, so the model goes while the types and the
    // application still exist.
    CUpgradeApp m_app;
    CScopedUpgradeTypes m_types;
    CTreeModel m_model;
};
} // namespace

TEST_F(LegacyGeneratorUpgradeTest, SpineOnTreeBecomesBranchWithAbsoluteRadiusAndShiftedStartAngle)
{
    CGenerator* pSpine = Add(NODE_TYPE_SPINE, Tree(), true);
    pSpine->SetName(QStringLiteral("Limbs"));
    Set(pSpine, "Spine:Start angle", -0.8f);
    Set(pSpine, "Branch:Radius", 0.25f, 0.05f);
    // Style 1 means a radius relative to the parent. This spine sits directly on the tree, though,
    // and there the result must be the absolute setting, as checked below.
    SetInt(pSpine, "Branch:Radius style", 1);
    Set(pSpine, "Branch:Light seam reduction", 0.3f);
    SetInt(pSpine, "Branch:Clamp radius", 1);
    SetInt(pSpine, "Displacement:Branch:Source", 4);
    Set(pSpine, "Displacement:Branch:Amount", 0.6f);
    SetRows(pSpine, "Materials:Branch", {{7, 0.5f}, {9, 0.25f}});
    SetInt(pSpine, "Branch:Flares:Number", 4);
    Set(pSpine, "Branch:Flares:Length", 0.2f);
    SetInt(pSpine, "Geometry Types:Branch", 0);
    SetInt(pSpine, "Spine:Perturbance", 1);
    Set(pSpine, "Spine:Disturbance", 0.4f);
    Set(pSpine, "Spine:Jink amount", 0.7f);
    Set(pSpine, "Spine:Jink frequency", 0.25f);

    // In these tests the first argument is true wherever a cap is expected and the second wherever
    // a frond is. The last one chooses the leaf type, which the leaf test shows, and has no
    // bearing here.
    m_model.UpgradeLegacyGenerators(false, false, false, true);

    // The tree and one branch: the spine is replaced and does not stay beside its successor.
    ASSERT_EQ(m_model.GetGenerators().size(), 2u);
    CGenerator* pBranch = At(1);
    EXPECT_EQ(pBranch->GetTypeKey(), QStringLiteral("Branch"));
    EXPECT_EQ(pBranch->GetName(), QStringLiteral("Limbs"));
    EXPECT_EQ(pBranch->GetLevel(), 1);
    EXPECT_EQ(ParentOf(pBranch), Tree());
    // On the tree the angle is shifted by 0.5 and then made positive: |-0.8 + 0.5| = 0.3. Taking
    // the absolute value first would give 1.3.
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Orientation:Start angle"), 0.3f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:Absolute"), 0.25f);
    EXPECT_FLOAT_EQ(UpgradedSpline(pBranch, "Skin:Radius:Absolute")->GetVariance(), 0.05f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:+ % of parent"), 0.0f);
    EXPECT_EQ(GetInt(pBranch, "Skin:Radius:Clamp to parent"), 1);
    EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Light seam reduction"), 0.3f);
    EXPECT_EQ(GetInt(pBranch, "Displacement:Source"), 4);
    // The amount arrives halved, 0.6 to 0.3, while the source above is copied as it is.
    EXPECT_FLOAT_EQ(Value(pBranch, "Displacement:Amount"), 0.3f);
    EXPECT_EQ(GetRows(pBranch, "Materials:Branch"), (std::vector<std::vector<float>>{{7, 0.5f}, {9, 0.25f}}));
    EXPECT_FLOAT_EQ(Value(pBranch, "Displacement:Flares:Radius"), 2.0f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Displacement:Flares:Noise scale"), 1.4f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Displacement:Flares:Pinch"), 0.9f);
    // Follows from "Geometry Types:Branch" being 0 on the spine; a SubDiv generator gives 1
    // instead.
    EXPECT_EQ(GetInt(pBranch, "Skin:Type"), 3);
    // The noise values carry over only because "Spine:Perturbance" is on. With it off, the
    // document test expects 0 here although a disturbance is set. The jink amount is copied
    // unchanged, and a frequency of 0.25 becomes a threshold of 0.75.
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Noise:Late:Amount"), 0.6f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Noise:Early:Amount"), 0.7f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Noise:Early:Threshold"), 0.75f);
}

TEST_F(LegacyGeneratorUpgradeTest, SpineStylesChooseRelativeOrAbsoluteSettings)
{
    // Each legacy style number selects one of a pair of settings on the branch, and the other one
    // of the pair must become 0. Length style 0 is absolute, 1 and 2 are relative. Segment styles
    // 0 and 1 are relative, 2 and 3 absolute. Radius style 0 is absolute and 1 relative.
    struct SCase
    {
        const char* m_szName;
        int m_nLengthStyle;
        int m_nSegmentStyle;
        int m_nRadiusStyle;
        // Expected values on the branch.
        float m_fLengthAbsolute;
        float m_fLengthRelative;
        // Absolute segments take length times multiplier, 5 * 2 = 10. Relative ones are also
        // scaled by 0.04, so 5 * 0.04 * 2 = 0.4.
        float m_fSegmentAbsolute;
        float m_fSegmentRelative;
        // Radial segments are 6 * 2 = 12 in both forms. Which form is used follows the length
        // style, not the segment style: the second case has absolute segments but relative radial
        // ones.
        float m_fRadialAbsolute;
        float m_fRadialRelative;
        // True exactly where the segments are absolute, that is for segment styles 2 and 3.
        bool m_bSegmentRounding;
        float m_fRadiusAbsolute;
        float m_fRadiusRelative;
    };
    // Legacy: length 3, length % 0.4, segment length 5, radial 6, multiplier 2, radius 0.5.
    const SCase aCases[] = {
        {"absolute length, relative segments", 0, 1, 1, 3.0f, 0.0f, 0.0f, 5.0f * 0.04f * 2.0f, 12.0f, 0.0f, false,
         0.0f, 0.5f},
        {"relative length, absolute segments", 2, 2, 0, 0.0f, 0.4f, 10.0f, 0.0f, 0.0f, 12.0f, true, 0.5f, 0.0f},
        {"style 0 segments", 1, 0, 1, 0.0f, 0.4f, 0.0f, 5.0f * 0.04f * 2.0f, 0.0f, 12.0f, false, 0.0f, 0.5f},
        {"style 3 segments", 0, 3, 0, 3.0f, 0.0f, 10.0f, 0.0f, 12.0f, 0.0f, true, 0.5f, 0.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_szName);
        // A fresh model for each case, because the upgrade replaces the generators it works on.
        CTreeModel model;
        // The spine grows on a branch and not on the tree, since a spine on the tree would get an
        // absolute radius even with radius style 1.
        CGenerator* pTrunk = AddTestGenerator(model, {QStringLiteral("Branch")});
        pTrunk->SetLevel(1);
        CGenerator* pSpine = AddTestGenerator(model, {QStringLiteral("Spine"), pTrunk});
        pSpine->SetLevel(2);
        pSpine->SetSelected(true);
        SetInt(pSpine, "Spine:Length style", sCase.m_nLengthStyle);
        Set(pSpine, "Spine:Length", 3.0f);
        Set(pSpine, "Spine:Length %", 0.4f);
        SetInt(pSpine, "Segments:Style", sCase.m_nSegmentStyle);
        Set(pSpine, "Segments:Length", 5.0f);
        Set(pSpine, "Segments:Radial", 6.0f);
        SetInt(pSpine, "Segments:Multiplier", 2);
        SetInt(pSpine, "Branch:Radius style", sCase.m_nRadiusStyle);
        Set(pSpine, "Branch:Radius", 0.5f);

        model.UpgradeLegacyGenerators(false, false, false, true);

        // Position 2 follows the tree and the trunk.
        CGenerator* pBranch = model.GetGenerators().at(2);
        ASSERT_EQ(pBranch->GetTypeKey(), QStringLiteral("Branch"));
        EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Length:Absolute"), sCase.m_fLengthAbsolute);
        EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Length:+ % of parent"), sCase.m_fLengthRelative);
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Length:Absolute"), sCase.m_fSegmentAbsolute);
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Length: + Relative"), sCase.m_fSegmentRelative);
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Radial:Absolute"), sCase.m_fRadialAbsolute);
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Radial: + Relative"), sCase.m_fRadialRelative);
        EXPECT_EQ(UpgradedSpline(pBranch, "Segments:Length:Absolute")->HasOption(CSplineProperty::kWholeNumber),
                  sCase.m_bSegmentRounding);
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:Absolute"), sCase.m_fRadiusAbsolute);
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:+ % of parent"), sCase.m_fRadiusRelative);
        // Relative settings follow their parent curve, not a profile.
        for (const char* szKey : {"Segments:Length: + Relative", "Segments:Radial: + Relative"})
        {
            EXPECT_TRUE(UpgradedSpline(pBranch, szKey)->HasOption(CSplineProperty::kParentCurvesInUse)) << szKey;
            EXPECT_FALSE(UpgradedSpline(pBranch, szKey)->HasOption(CSplineProperty::kProfileCurveInUse)) << szKey;
        }
    }
}

TEST_F(LegacyGeneratorUpgradeTest, SpineWithCapAndFrondGetsLinkedExtraGenerators)
{
    CGenerator* pSpine = Add(NODE_TYPE_SPINE, Tree(), true);
    SetInt(pSpine, "Geometry Types:Cap", 1);
    SetInt(pSpine, "Geometry Types:Frond", 1);
    Set(pSpine, "Frond:Roll", 0.25f);
    Set(pSpine, "Frond:Shape:Width", 2.5f);
    Set(pSpine, "Branch:Cap:Border", 0.125f);
    Set(pSpine, "Segments:Cap", 3.0f);
    SetInt(pSpine, "Displacement:Cap:Source", 5);
    SetRows(pSpine, "Materials:Cap", {{11, 1.0f}});
    // The columns are mesh, material and weight. Only the first row has both a mesh and a
    // material, so it is the only one expected to survive.
    SetRows(pSpine, "Materials:Frond", {{21, 31, 0.5f}, {0, 32, 1.0f}, {22, 0, 1.0f}});

    m_model.UpgradeLegacyGenerators(true, true, true, true);

    ASSERT_EQ(m_model.GetGenerators().size(), 4u);
    // The branch takes the spine's place; the cap and then the frond are appended behind it.
    CGenerator* pBranch = At(1);
    CGenerator* pCap = At(2);
    CGenerator* pFrond = At(3);
    EXPECT_EQ(pCap->GetTypeKey(), QStringLiteral("Cap"));
    EXPECT_EQ(pFrond->GetTypeKey(), QStringLiteral("Frond"));
    EXPECT_EQ(ParentOf(pCap), pBranch);
    EXPECT_EQ(ParentOf(pFrond), pBranch);
    for (CGenerator* pGenerator : {pBranch, pCap, pFrond})
    {
        // Cap and frond are children of the branch and yet share its level. The switch checked
        // next is set on all three, the branch included.
        EXPECT_EQ(pGenerator->GetLevel(), 1);
        EXPECT_EQ(GetInt(pGenerator, "Generation:Shared:Extend parent"), 1);
    }
    // The roll is moved down by one: 0.25 - 1 = -0.75.
    EXPECT_FLOAT_EQ(Value(pFrond, "Shape:Roll"), -0.75f);
    EXPECT_FLOAT_EQ(Value(pFrond, "Shape:Scale:Width"), 2.5f);
    EXPECT_FLOAT_EQ(Value(pFrond, "Segments:Width: + Relative"), 0.0f);
    // Rows without a mesh or a material are dropped; the mesh column goes.
    EXPECT_EQ(GetRows(pFrond, "Material:Frond"), (std::vector<std::vector<float>>{{31, 0.5f}}));
    EXPECT_FLOAT_EQ(Value(pCap, "Cap:Lip:Thickness"), 0.125f);
    EXPECT_FLOAT_EQ(Value(pCap, "Segments:Rings"), 3.0f);
    EXPECT_EQ(GetInt(pCap, "Displacement:Source"), 5);
    EXPECT_EQ(GetRows(pCap, "Cap:Material"), (std::vector<std::vector<float>>{{11, 1.0f}}));

    // Links: the tree's, then the two the converter made.
    ASSERT_EQ(m_model.GetLinks().size(), 3u);
    // New links follow the order in which their generators were made, so link 1 leads to the cap
    // and link 2 to the frond.
    EXPECT_EQ(m_model.GetLinks()[1]->GetTarget(), pCap);
    EXPECT_EQ(m_model.GetLinks()[2]->GetTarget(), pFrond);
}

TEST_F(LegacyGeneratorUpgradeTest, SpineWithoutCapGeometryGetsNoCapGenerator)
{
    CGenerator* pSpine = Add(NODE_TYPE_SPINE, Tree(), true);
    // The spine's own switch wins: although the call asks for caps, a spine without cap geometry
    // gets none.
    SetInt(pSpine, "Geometry Types:Cap", 0);
    m_model.UpgradeLegacyGenerators(true, false, false, true);
    ASSERT_EQ(m_model.GetGenerators().size(), 2u);
    EXPECT_EQ(TypeOf(1), QStringLiteral("Branch"));
}

TEST_F(LegacyGeneratorUpgradeTest, CapTakesFamilyMaterialWhenItsRowsAreUnset)
{
    CGenerator* pTrunk = Add(NODE_TYPE_SPINE, Tree(), true);
    SetInt(pTrunk, "Geometry Types:Cap", 1);
    SetRows(pTrunk, "Materials:Cap", {{13, 1.0f}});
    CGenerator* pLimb = Add(NODE_TYPE_SPINE, pTrunk, true);
    SetInt(pLimb, "Geometry Types:Cap", 1);
    // Ids of 0 and below count as unset. The first two rows should therefore take the trunk's
    // material 13 and keep their weights, while the row with material 4 stays as it is.
    SetRows(pLimb, "Materials:Cap", {{0, 1.0f}, {-2, 0.5f}, {4, 0.25f}});
    CGenerator* pTwig = Add(NODE_TYPE_SPINE, pLimb, true);
    SetInt(pTwig, "Geometry Types:Cap", 1);
    // Having no rows at all also counts as unset, and the upgrade must then supply a complete row.
    SetRows(pTwig, "Materials:Cap", {});

    m_model.UpgradeLegacyGenerators(true, false, false, true);

    // Trunk, limb, twig, then the three caps in the order they were made.
    ASSERT_EQ(m_model.GetGenerators().size(), 7u);
    EXPECT_EQ(GetRows(At(4), "Cap:Material"), (std::vector<std::vector<float>>{{13, 1.0f}}));
    EXPECT_EQ(GetRows(At(5), "Cap:Material"), (std::vector<std::vector<float>>{{13, 1.0f}, {13, 0.5f}, {4, 0.25f}}));
    // The twig ends up with one row of weight 1 and material 13, which began two levels up on the
    // trunk. The limb's own material 4 is not passed down.
    EXPECT_EQ(GetRows(At(6), "Cap:Material"), (std::vector<std::vector<float>>{{13, 1.0f}}));
}

TEST_F(LegacyGeneratorUpgradeTest, CapWithoutFamilyMaterialKeepsItsRows)
{
    CGenerator* pSpine = Add(NODE_TYPE_SPINE, Tree(), true);
    SetInt(pSpine, "Geometry Types:Cap", 1);
    SetRows(pSpine, "Materials:Cap", {{0, 1.0f}});
    m_model.UpgradeLegacyGenerators(true, false, false, true);
    ASSERT_EQ(m_model.GetGenerators().size(), 3u);
    // With no ancestor to supply a material, the unset row is kept and not dropped, so the cap
    // still has one row.
    EXPECT_EQ(GetRows(At(2), "Cap:Material"), (std::vector<std::vector<float>>{{0, 1.0f}}));
}

TEST_F(LegacyGeneratorUpgradeTest, SubDivBecomesSubdividedBranchAndAlwaysGetsCap)
{
    // The new spread is the old one less 1, with 0 as the floor: 0.6 gives 0, 1.5 gives 0.5 and
    // 1.0 gives exactly 0.
    struct SCase
    {
        float m_fSpread;
        float m_fExpected;
    };
    const SCase aCases[] = {{0.6f, 0.0f}, {1.5f, 0.5f}, {1.0f, 0.0f}};
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_fSpread);
        CTreeModel model;
        CGenerator* pSubDiv = AddTestGenerator(model, {QStringLiteral("SubDiv")});
        pSubDiv->SetLevel(1);
        pSubDiv->SetSelected(true);
        Set(pSubDiv, "Branch:Intersection:Upper spread", sCase.m_fSpread);
        // Set one higher than the upper spread, so after the subtraction the lower spread must
        // equal m_fSpread itself in all three cases.
        Set(pSubDiv, "Branch:Intersection:Lower spread", sCase.m_fSpread + 1.0f);
        Set(pSubDiv, "Branch:Intersection:Relax scale", 3.0f);
        Set(pSubDiv, "Spine:Start angle", -0.2f);
        SetInt(pSubDiv, "Spine:Perturbance:Enabled", 1);
        Set(pSubDiv, "Spine:Perturbance:Jink amount", 2.0f);
        Set(pSubDiv, "Spine:Perturbance:Disturbance", 0.5f);
        SetInt(pSubDiv, "Segments:Length Style", 2);
        Set(pSubDiv, "Segments:Absolute length", 7.0f);
        Set(pSubDiv, "Segments:Radial", 9.0f);
        SetInt(pSubDiv, "Branch:Radius style", 0);
        Set(pSubDiv, "Branch:Absolute radius", 0.75f);
        Set(pSubDiv, "Cap:Lip", 0.4f);
        Set(pSubDiv, "Texture Coordinates:Cap:Coverage", 0.9f);

        model.UpgradeLegacyGenerators(true, false, false, true);

        // Tree, branch and cap. No cap switch is set on the generator, unlike the spine tests, and
        // the cap is made all the same.
        ASSERT_EQ(model.GetGenerators().size(), 3u);
        CGenerator* pBranch = model.GetGenerators()[1];
        CGenerator* pCap = model.GetGenerators()[2];
        EXPECT_EQ(pBranch->GetTypeKey(), QStringLiteral("Branch"));
        EXPECT_EQ(pCap->GetTypeKey(), QStringLiteral("Cap"));
        EXPECT_EQ(GetInt(pBranch, "Skin:Type"), 1);
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Subdivision:Upper spread"), sCase.m_fExpected);
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Subdivision:Lower spread"), sCase.m_fSpread);
        // The relax scale is halved, 3.0 to 1.5.
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Subdivision:Relax scale"), 1.5f);
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Subdivision:Smooth"), 0.0f);
        // |-0.2| + 0.5: the subdivision order takes the absolute value first.
        EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Orientation:Start angle"), 0.7f);
        // The factors differ from those of a spine: here a jink amount of 2.0 becomes 0.2 and the
        // disturbance of 0.5 is unchanged, while a spine keeps its jink amount and turns a
        // disturbance of 0.4 into 0.6.
        EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Noise:Early:Amount"), 0.2f);
        EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Noise:Late:Amount"), 0.5f);
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Length:Absolute"), 7.0f);
        EXPECT_TRUE(UpgradedSpline(pBranch, "Segments:Length:Absolute")->HasOption(CSplineProperty::kWholeNumber));
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Radial:Absolute"), 9.0f);
        EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Radial: + Relative"), 0.0f);
        EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:Absolute"), 0.75f);
        EXPECT_FLOAT_EQ(Value(pCap, "Cap:Lip:Thickness"), 0.4f);
        EXPECT_FLOAT_EQ(Value(pCap, "Cap:Scale"), 0.9f);
        EXPECT_EQ(model.GetParentGenerator(pCap), pBranch);
    }
}

TEST_F(LegacyGeneratorUpgradeTest, LeafFavourChoosesLeafType)
{
    // The flag goes in as the last argument and decides only the type of the new generator; the
    // settings checked below must come out the same either way.
    for (bool bIndividual : {true, false})
    {
        SCOPED_TRACE(bIndividual);
        CTreeModel model;
        CGenerator* pLeaf = AddTestGenerator(model, {QStringLiteral("Leaf")});
        pLeaf->SetLevel(1);
        pLeaf->SetSelected(true);
        Set(pLeaf, "Meshes:Hang", 0.3f);
        Set(pLeaf, "Lighting:Global smoothing", 0.6f);
        SetInt(pLeaf, "Placement:Weld", 1);
        SetRows(pLeaf, "Leaves:Type", {{5, 6, 0.5f}});

        model.UpgradeLegacyGenerators(false, false, false, bIndividual);

        ASSERT_EQ(model.GetGenerators().size(), 2u);
        CGenerator* pNew = model.GetGenerators()[1];
        EXPECT_EQ(pNew->GetTypeKey(), bIndividual ? QStringLiteral("Leaf Mesh") : QStringLiteral("BatchedLeaf"));
        EXPECT_FLOAT_EQ(Value(pNew, "Local Orientation:Sky influence"), 0.3f);
        EXPECT_FLOAT_EQ(Value(pNew, "Lighting:Parent Puffiness:Amount"), 0.6f);
        EXPECT_EQ(GetInt(pNew, "Lighting:Parent Puffiness:Anchor"), 2);
        EXPECT_EQ(GetInt(pNew, "Leaves:Weld"), 1);
        // The mesh id 5 is dropped and the material id 6 moves to the first column, as in the
        // frond rows.
        EXPECT_EQ(GetRows(pNew, "Leaves:Type"), (std::vector<std::vector<float>>{{6, 0.5f}}));
    }
}

TEST_F(LegacyGeneratorUpgradeTest, SameMaterialGetsCutoutMeshOnlyOncePerRun)
{
    CAssets& assets = *m_model.GetAssets();
    // The second argument is the id that the leaf rows refer to, so material 6 is Bark and
    // material 8 is Needles.
    assets.AddMaterial("Bark", 6);
    assets.AddMaterial("Needles", 8);
    CGenerator* pFirst = Add(NODE_TYPE_LEAF, Tree(), true);
    SetRows(pFirst, "Leaves:Type", {{5, 6, 1.0f}});
    CGenerator* pSecond = Add(NODE_TYPE_LEAF, Tree(), true);
    // Bark already got mesh 5 from the first leaf, so the offer of mesh 9 has to be ignored. The
    // order of generators and rows therefore decides which mesh a material ends up with.
    SetRows(pSecond, "Leaves:Type", {{9, 6, 1.0f}, {5, 8, 1.0f}, {10, 8, 1.0f}});

    m_model.UpgradeLegacyGenerators(false, false, false, true);

    std::map<std::string, int> mapCutouts;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        mapCutouts[material.Name] = material.CutoutMeshID;
    // Needles: mesh 5 was used already, so only the next row pairs it, with mesh 10.
    EXPECT_EQ(mapCutouts, (std::map<std::string, int>{{"Bark", 5}, {"Needles", 10}}));
    // The pairing affects only the materials. All three rows stay, in order and without their mesh
    // ids, including those whose mesh was not used.
    EXPECT_EQ(GetRows(At(2), "Leaves:Type"), (std::vector<std::vector<float>>{{6, 1}, {8, 1}, {8, 1}}));
}

TEST_F(LegacyGeneratorUpgradeTest, RecordsUndoForModelLegacyGeneratorsAndCreatedObjects)
{
    CGenerator* pSpine = Add(NODE_TYPE_SPINE, Tree(), true);
    SetInt(pSpine, "Geometry Types:Cap", 1);
    // Fetched before the upgrade, so the check below can tell that the tree's link is the same
    // object, recorded as changed and not as created.
    CLink* pLink = m_model.GetLinks().front();
    // Drops whatever building the model recorded, so that the indices below count from the start
    // of the upgrade.
    m_app.m_aUndoCalls.clear();

    m_model.UpgradeLegacyGenerators(true, false, false, true);

    // The order is fixed: model, root node, the legacy generator, its replacement, the link that
    // now leads to the replacement, then the cap and the cap's new link. The shared label is the
    // description of the one undo step checked in the document test.
    ASSERT_EQ(m_app.m_aUndoCalls.size(), 7u);
    for (const CUpgradeApp::SUndoCall& call : m_app.m_aUndoCalls)
        EXPECT_EQ(call.m_strLabel, QStringLiteral("Upgrade generator"));
    EXPECT_EQ(m_app.m_aUndoCalls[0].m_pObject, &m_model);
    EXPECT_EQ(m_app.m_aUndoCalls[1].m_pObject, m_model.GetStartNode());
    // Only the address is compared; the replaced generator is not read again.
    EXPECT_EQ(m_app.m_aUndoCalls[2].m_pObject, pSpine);
    EXPECT_FALSE(m_app.m_aUndoCalls[2].m_bCreated);
    EXPECT_EQ(m_app.m_aUndoCalls[3].m_pObject, At(1));
    EXPECT_TRUE(m_app.m_aUndoCalls[3].m_bCreated);
    EXPECT_EQ(m_app.m_aUndoCalls[4].m_pObject, pLink);
    EXPECT_FALSE(m_app.m_aUndoCalls[4].m_bCreated);
    EXPECT_EQ(m_app.m_aUndoCalls[5].m_pObject, At(2));
    EXPECT_TRUE(m_app.m_aUndoCalls[5].m_bCreated);
    EXPECT_EQ(m_app.m_aUndoCalls[6].m_pObject, m_model.GetLinks()[1]);
    EXPECT_TRUE(m_app.m_aUndoCalls[6].m_bCreated);
    // The asset pane is refreshed once for the whole run.
    EXPECT_EQ(m_app.m_nAssetPaneRefreshes, 1);
}

TEST_F(LegacyGeneratorUpgradeTest, NothingSelectedOnlyRecordsModelAndRoot)
{
    Add(NODE_TYPE_SPINE, Tree(), false);
    m_app.m_aUndoCalls.clear();
    m_model.UpgradeLegacyGenerators(true, true, true, true);
    // The model and the root node are recorded even when no generator qualifies, so an upgrade
    // without a selection still leaves two undo records.
    EXPECT_EQ(m_app.m_aUndoCalls.size(), 2u);
    EXPECT_EQ(TypeOf(1), QStringLiteral("Spine"));
}

namespace
{
// The document application, also making the spline columns of material rows.
class CUpgradeDocumentApp : public CDocumentTestApp
{
public:
    // Makes spline properties only and answers null for any other kind. Each property returned has
    // already been added to its container, so the caller must not add it again.
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool /*bSaved*/) override
    {
        if (nKind != PT_SPLINE)
            return nullptr;
        auto* pProperty = new CSplineProperty(strKey, pContainer);
        // If the container refuses the property, nothing else holds it, so it is deleted here
        // before null is returned.
        if (!pContainer->AddProperty(pProperty))
        {
            delete pProperty;
            return nullptr;
        }
        pProperty->SetRowProperty(true);
        return pProperty;
    }
};

// A legacy document as an older version wrote it: the tree, the given generator records and the
// links between them, each record's GUID its number.
std::string LegacyDocument(const std::string& strGenerators, const std::string& strLinks)
{
    // The tree generator, its GUID and its one node are always present, so a test adds only what
    // grows on the tree and links to it as number 0. The pieces are joined without escaping, so
    // names and values must already be valid XML text.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Arborvane Version=\"8\" VersionString=\"9.0.0 \">"
           "<Window><Name>old</Name></Window><Generators>"
           "<Generator Type=\"Tree\"><Level>0</Level><Name>Tree</Name><GUID>AAAAAAAAAAAAAAAAAAAAAA==</GUID>"
           "</Generator>" +
           strGenerators + "</Generators><Links>" + strLinks +
           "</Links><Nodes><Node Type=\"Tree\"><GeneratorGUID>AAAAAAAAAAAAAAAAAAAAAA==</GeneratorGUID>"
           "<Name>Tree</Name><GUID>BAAAAAAAAAAAAAAAAAAAAA==</GUID></Node></Nodes></Arborvane>";
}

// Takes 0 to 3, where 0 is the tree generator of LegacyDocument. The array width is 24 characters
// plus the terminating zero.
std::string Guid(int nNumber)
{
    const char aszGuids[][25] = {"AAAAAAAAAAAAAAAAAAAAAA==", "AQAAAAAAAAAAAAAAAAAAAA==", "AgAAAAAAAAAAAAAAAAAAAA==",
                                 "AwAAAAAAAAAAAAAAAAAAAA=="};
    return aszGuids[nNumber];
}

// The type is the key the generator had when the document was saved, such as Spine or Leaf.
// strProperties must be finished markup, as Property and Rows produce it.
std::string GeneratorRecord(const char* szType, int nGuid, int nLevel, const char* szName,
                            const std::string& strProperties)
{
    return std::string("<Generator Type=\"") + szType + "\"><Level>" + std::to_string(nLevel) + "</Level><Name>" +
           szName + "</Name><GUID>" + Guid(nGuid) + "</GUID><Properties>" + strProperties +
           "</Properties></Generator>";
}

// The source is the parent and the target the child, both given as Guid numbers.
std::string LinkRecord(int nSource, int nTarget)
{
    return "<Link><SourceGUID>" + Guid(nSource) + "</SourceGUID><TargetGUID>" + Guid(nTarget) +
           "</TargetGUID></Link>";
}

std::string Property(const char* szName, const char* szValue)
{
    return std::string("<Property><Name>") + szName + "</Name><Value>" + szValue + "</Value></Property>";
}

// Writes the row count of a list property. The tests put it ahead of the entries of the rows,
// which are named by list, row and column, as in "Materials:Cap:0:Material".
std::string Rows(const char* szName, int nRows)
{
    return std::string("<Property><Name>") + szName + "</Name><MultiPropertyChildren>" + std::to_string(nRows) +
           "</MultiPropertyChildren></Property>";
}

class LegacyDocumentUpgradeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_tempDir.isValid());
        m_pDocument = std::make_unique<CTreeDocument>();
        // The document has to be made active before anything is loaded or upgraded, so that the
        // undo records of the upgrade reach it.
        m_app.SetActiveDocument(m_pDocument.get());
    }
    void TearDown() override
    {
        // The application lets go of the document before it is destroyed, so it never holds a
        // dangling pointer.
        m_app.SetActiveDocument(nullptr);
        m_pDocument.reset();
    }
    // Loads the document text as a file and selects the named generators.
    void Load(const std::string& strDocument, std::initializer_list<const char*> aszSelected)
    {
        const QString strPath = m_tempDir.path() + QStringLiteral("/legacy.avp");
        QFile file(strPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strDocument.c_str(), qint64(strDocument.size()));
        // Closing writes out the buffered text; without it LoadModel could read an incomplete
        // file.
        file.close();
        ASSERT_TRUE(m_pDocument->LoadModel(strPath, true)) << m_app.TakeText();
        // Clears the selection first, so that only the generators named by the test are upgraded.
        // A name that is not found ends Load and prints the records of the loaded model.
        Model().SetAllSelected(false, false);
        for (const char* szName : aszSelected)
        {
            CGenerator* pGenerator = FindGeneratorByName(Model(), QString::fromLatin1(szName));
            ASSERT_NE(pGenerator, nullptr) << szName << "\n" << RecordsText();
            pGenerator->SetSelected(true);
        }
    }
    CTreeModel& Model() { return m_pDocument->GetModel(); }
    std::string RecordsText() { return ModelRecords(*m_pDocument) + m_app.TakeText(); }
    CGenerator* Named(const char* szName) { return FindGeneratorByName(Model(), QString::fromLatin1(szName)); }
    // Writes a single object as the document would save it. Comparing these texts from before and
    // after the upgrade shows a change in any saved setting.
    std::string RecordOf(ZelBase* pObject)
    {
        ZelMasterXMLInterface xml;
        xml.NewDocument("Arborvane", "");
        m_pDocument->WriteObject(pObject, xml, 0, false);
        return xml.SaveToString();
    }

    CScopedUpgradeTypes m_types;
    CUpgradeDocumentApp m_app;
    QTemporaryDir m_tempDir;
    std::unique_ptr<CTreeDocument> m_pDocument;
};
} // namespace

TEST_F(LegacyDocumentUpgradeTest, SpineFromFileBecomesBranchCapAndFrond)
{
    const std::string strSpine =
        Property("Spine:Length style", "0") + Property("Spine:Length", "4.5") + Property("Spine:Start angle", "0.2") +
        Property("Spine:Perturbance", "false") + Property("Spine:Disturbance", "0.9") +
        Property("Geometry Types:Branch", "true") + Property("Geometry Types:Cap", "true") +
        Property("Geometry Types:Frond", "true") + Property("Branch:Radius style", "1") +
        Property("Branch:Radius", "0.4") + Property("Segments:Style", "1") + Property("Segments:Length", "2") +
        Property("Segments:Multiplier", "1.5") + Property("Segments:Radial", "8") +
        Property("Texture Coordinates:Base:Style", "2") + Property("Texture Coordinates:Base:U tile", "3") +
        Property("Texture Coordinates:Base:V tile", "0.5") + Property("Frond:Roll", "0.25") +
        Property("Branch:Cap:Scale", "0.8") + Rows("Materials:Cap", 1) + Property("Materials:Cap:0:Material", "17") +
        Rows("Materials:Frond", 1) + Property("Materials:Frond:0:Geometry", "4") +
        Property("Materials:Frond:0:Material", "18");
    // The chain is tree, trunk, limbs, twigs, with only the middle generator in a legacy format.
    // The tests below can thus see whether the replacement is linked correctly to both its parent
    // and its child.
    Load(LegacyDocument(GeneratorRecord("Branch", 1, 1, "Trunk", Property("Skin:Roll", "0.125")) +
                            GeneratorRecord("Spine", 2, 2, "Limbs", strSpine) +
                            GeneratorRecord("Branch", 3, 3, "Twigs", Property("Skin:Roll", "0.5")),
                        LinkRecord(0, 1) + LinkRecord(1, 2) + LinkRecord(2, 3)),
         {"Limbs"});
    ASSERT_EQ(Named("Limbs")->GetTypeKey(), QStringLiteral("Spine"));

    Model().UpgradeLegacyGenerators(true, true, false, true);

    // The replacement takes over the name, so the same lookup now finds the new object.
    CGenerator* pBranch = Named("Limbs");
    ASSERT_NE(pBranch, nullptr);
    EXPECT_EQ(pBranch->GetTypeKey(), QStringLiteral("Branch"));
    // The new branch stands at the old place in the list, and both neighbours are linked to it.
    EXPECT_EQ(Model().GetGenerators()[2], pBranch);
    EXPECT_EQ(Model().GetParentGenerator(pBranch), Named("Trunk"));
    EXPECT_EQ(Model().GetParentGenerator(Named("Twigs")), pBranch);
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Length:Absolute"), 4.5f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Length:+ % of parent"), 0.0f);
    // Grown on a branch, not on the tree: no shift of the start angle, relative radius.
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Orientation:Start angle"), 0.2f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:+ % of parent"), 0.4f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Skin:Radius:Absolute"), 0.0f);
    // Perturbance is false in the file, so the disturbance of 0.9 must not get through.
    EXPECT_FLOAT_EQ(Value(pBranch, "Spine:Noise:Late:Amount"), 0.0f);
    EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Length: + Relative"), 2.0f * 0.04f * 1.5f);
    // The length style is 0, so the radial count is absolute: 8 * 1.5 = 12. The relative segment
    // length checked above is 2 * 0.04 * 1.5 = 0.12.
    EXPECT_FLOAT_EQ(Value(pBranch, "Segments:Radial:Absolute"), 12.0f);
    EXPECT_FLOAT_EQ(Value(pBranch, "UV Mapping:U:Absolute"), 3.0f);
    EXPECT_TRUE(UpgradedSpline(pBranch, "UV Mapping:U:Absolute")->HasOption(CSplineProperty::kWholeNumber));
    EXPECT_FLOAT_EQ(Value(pBranch, "UV Mapping:U:+ Relative"), 0.0f);
    EXPECT_EQ(GetInt(pBranch, "UV Mapping:V:Style"), 1);
    EXPECT_FLOAT_EQ(Value(pBranch, "UV Mapping:V:Scale"), 0.5f);

    // Four generators from the file plus a cap and a frond. The two new ones come after Twigs and
    // not beside the branch they belong to.
    ASSERT_EQ(Model().GetGenerators().size(), 6u);
    CGenerator* pCap = Model().GetGenerators()[4];
    CGenerator* pFrond = Model().GetGenerators()[5];
    EXPECT_EQ(pCap->GetTypeKey(), QStringLiteral("Cap"));
    EXPECT_EQ(pFrond->GetTypeKey(), QStringLiteral("Frond"));
    // The level of the branch, not one more.
    EXPECT_EQ(pCap->GetLevel(), 2);
    EXPECT_FLOAT_EQ(Value(pCap, "Cap:Scale"), 0.8f);
    // The file gives no weight for this row, so the 1.0 is the column's default.
    EXPECT_EQ(GetRows(pCap, "Cap:Material"), (std::vector<std::vector<float>>{{17, 1.0f}}));
    EXPECT_FLOAT_EQ(Value(pFrond, "Shape:Roll"), -0.75f);
    EXPECT_EQ(GetRows(pFrond, "Material:Frond"), (std::vector<std::vector<float>>{{18, 1.0f}}));
}

TEST_F(LegacyDocumentUpgradeTest, SubDivAndLeafFromFileUpgradeToTheirNewTypes)
{
    const std::string strSubDiv =
        Property("Spine:Length style", "1") + Property("Spine:Length %", "0.6") +
        Property("Spine:Start angle", "-0.3") + Property("Branch:Radius style", "1") +
        Property("Branch:Relative radius", "0.7") + Property("Segments:Length Style", "0") +
        Property("Segments:Relative length", "5") + Property("Branch:Intersection:Upper spread", "1.5") +
        Property("Branch:Intersection:Lower spread", "0.6") + Property("Branch:Flares:Number", "0") +
        Property("Branch:Flares:Length", "0.3") + Property("Cap:Slope", "0.45");
    const std::string strLeaf = Property("Leaves:Size", "0.35") + Property("Leaves:Flip", "true") +
                                Property("Meshes:Up rotation", "0.1") + Rows("Leaves:Type", 2) +
                                Property("Leaves:Type:0:Geometry", "2") + Property("Leaves:Type:0:Material", "3") +
                                Property("Leaves:Type:1:Geometry", "0") + Property("Leaves:Type:1:Material", "4");
    Load(LegacyDocument(GeneratorRecord("SubDiv", 1, 1, "Stem", strSubDiv) +
                            GeneratorRecord("Leaf", 2, 2, "Foliage", strLeaf),
                        LinkRecord(0, 1) + LinkRecord(1, 2)),
         {"Stem", "Foliage"});

    // The last argument is false, so the leaf becomes a BatchedLeaf. Both selected generators are
    // replaced in the same run, and the link between them has to survive both replacements.
    Model().UpgradeLegacyGenerators(true, false, false, false);

    CGenerator* pStem = Named("Stem");
    CGenerator* pFoliage = Named("Foliage");
    ASSERT_NE(pStem, nullptr);
    ASSERT_NE(pFoliage, nullptr);
    EXPECT_EQ(pStem->GetTypeKey(), QStringLiteral("Branch"));
    EXPECT_EQ(pFoliage->GetTypeKey(), QStringLiteral("BatchedLeaf"));
    EXPECT_EQ(Model().GetParentGenerator(pFoliage), pStem);
    EXPECT_EQ(GetInt(pStem, "Skin:Type"), 1);
    EXPECT_FLOAT_EQ(Value(pStem, "Spine:Length:+ % of parent"), 0.6f);
    EXPECT_FLOAT_EQ(Value(pStem, "Spine:Length:Absolute"), 0.0f);
    // Grown on the tree: |-0.3| + 0.5.
    EXPECT_FLOAT_EQ(Value(pStem, "Spine:Orientation:Start angle"), 0.8f);
    // A SubDiv on the tree keeps its relative radius, whereas a spine in the same place is
    // switched to the absolute one.
    EXPECT_FLOAT_EQ(Value(pStem, "Skin:Radius:+ % of parent"), 0.7f);
    // 5 * 0.04 = 0.2; no multiplier is set on this generator.
    EXPECT_FLOAT_EQ(Value(pStem, "Segments:Length: + Relative"), 0.2f);
    EXPECT_FLOAT_EQ(Value(pStem, "Skin:Subdivision:Upper spread"), 0.5f);
    // 0.6 - 1 is negative, so the spread stops at 0.
    EXPECT_FLOAT_EQ(Value(pStem, "Skin:Subdivision:Lower spread"), 0.0f);
    // With a flare number of 0 the radius is 0 even though the file sets a flare length of 0.3.
    EXPECT_FLOAT_EQ(Value(pStem, "Displacement:Flares:Radius"), 0.0f);
    EXPECT_FLOAT_EQ(Value(pStem, "Displacement:Flares:Pinch"), 0.9f);
    CGenerator* pCap = Model().GetGenerators().back();
    EXPECT_EQ(pCap->GetTypeKey(), QStringLiteral("Cap"));
    EXPECT_FLOAT_EQ(Value(pCap, "Cap:Slope"), 0.45f);

    EXPECT_FLOAT_EQ(Value(pFoliage, "Leaves:Size"), 0.35f);
    EXPECT_EQ(GetInt(pFoliage, "Leaves:Flip"), 1);
    EXPECT_FLOAT_EQ(Value(pFoliage, "Final Adjustments:Up"), 0.1f);
    // The second row has geometry 0 and is dropped. The first loses its mesh column and keeps the
    // default weight of 1.
    EXPECT_EQ(GetRows(pFoliage, "Leaves:Type"), (std::vector<std::vector<float>>{{3, 1.0f}}));
}

TEST_F(LegacyDocumentUpgradeTest, GeneratorsNotUpgradedStayByteIdentical)
{
    // All three are selected, but only Limbs has a legacy type. Being selected must not be enough
    // to change a Branch generator.
    Load(LegacyDocument(GeneratorRecord("Branch", 1, 1, "Trunk", Property("Skin:Roll", "0.125")) +
                            GeneratorRecord("Spine", 2, 2, "Limbs", Property("Spine:Roll", "0.3")) +
                            GeneratorRecord("Branch", 3, 3, "Twigs", Property("Skin:Roll", "0.5")),
                        LinkRecord(0, 1) + LinkRecord(1, 2) + LinkRecord(2, 3)),
         {"Trunk", "Limbs", "Twigs"});
    CGenerator* pTwigs = Named("Twigs");
    CNode* pNode = pTwigs->CreateNode();
    ASSERT_NE(pNode, nullptr);
    pTwigs->AddNode(pNode);
    // Gives one node of Twigs a manual edit, because such edits sit on the nodes and could be lost
    // if the upgrade rebuilt the child of a replaced generator.
    pNode->SetEditValue(1, 0);
    const std::int32_t nEdited = pTwigs->CountEditedNodes();
    EXPECT_EQ(nEdited, 1);
    std::map<std::string, std::string> mapBefore;
    // Taken before the upgrade. The tree and Twigs are the parent and child side of the chain,
    // where a change of links could leave a trace.
    for (const char* szName : {"Tree", "Trunk", "Twigs"})
        mapBefore[szName] = RecordOf(Named(szName));
    ASSERT_NE(Model().GetStartNode(), nullptr);
    const std::string strRoot = RecordOf(Model().GetStartNode());

    Model().UpgradeLegacyGenerators(true, true, true, true);

    EXPECT_EQ(Named("Limbs")->GetTypeKey(), QStringLiteral("Branch"));
    for (const char* szName : {"Tree", "Trunk", "Twigs"})
        EXPECT_EQ(RecordOf(Named(szName)), mapBefore[szName]) << szName;
    EXPECT_EQ(RecordOf(Model().GetStartNode()), strRoot);
    // The pointer from before the upgrade can still be used, because Twigs is not replaced.
    EXPECT_EQ(pTwigs->CountEditedNodes(), nEdited);
}

TEST_F(LegacyDocumentUpgradeTest, OneUndoBringsBackTheLegacyGenerators)
{
    Load(LegacyDocument(GeneratorRecord("Spine", 1, 1, "Limbs", Property("Geometry Types:Cap", "true") +
                                                                    Property("Spine:Roll", "0.3")) +
                            GeneratorRecord("Branch", 2, 2, "Twigs", Property("Skin:Roll", "0.5")),
                        LinkRecord(0, 1) + LinkRecord(1, 2)),
         {"Limbs"});
    // By name: undo may bring objects back at other places of the lists.
    std::map<std::string, std::string> mapBefore;
    mapBefore["Twigs"] = RecordOf(Named("Twigs"));

    Model().UpgradeLegacyGenerators(true, false, false, true);
    // Closes the step being gathered; all records of the upgrade must end up in a single one.
    m_pDocument->FinalizeUndoStep();
    ASSERT_EQ(m_pDocument->GetUndoSteps().size(), 1u);
    EXPECT_EQ(m_pDocument->GetUndoSteps().back().m_strDescription, QStringLiteral("Upgrade generator"));
    // Tree, branch, twigs and the new cap.
    EXPECT_EQ(Model().GetGenerators().size(), 4u);

    // Applies the latest step from the first list; the second list is passed so that the reversal
    // can be recorded for redo.
    m_pDocument->ApplyUndoStep(m_pDocument->GetUndoSteps(), &m_pDocument->GetRedoSteps());
    // Back to tree, limbs and twigs with their two links, which means that the cap and its link
    // are gone again.
    ASSERT_EQ(Model().GetGenerators().size(), 3u);
    ASSERT_EQ(Model().GetLinks().size(), 2u);
    ASSERT_NE(Named("Limbs"), nullptr);
    EXPECT_EQ(Named("Limbs")->GetTypeKey(), QStringLiteral("Spine"));
    EXPECT_EQ(Model().GetParentGenerator(Named("Limbs")), Named("Tree"));
    EXPECT_EQ(Model().GetParentGenerator(Named("Twigs")), Named("Limbs"));
    EXPECT_EQ(RecordOf(Named("Twigs")), mapBefore["Twigs"]);
    // The recreated generator gets the defaults of a new one where the file said nothing, so its
    // own settings are compared.
    CGenerator* pLimbs = Named("Limbs");
    // The spine comes back with its old identity, so anything that refers to it by GUID still
    // finds it.
    EXPECT_EQ(pLimbs->GetGUID(), SGUID(GuidFromBytes({1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0})));
    EXPECT_EQ(pLimbs->GetLevel(), 1);
    EXPECT_FLOAT_EQ(Value(pLimbs, "Spine:Roll"), 0.3f);
    EXPECT_EQ(GetInt(pLimbs, "Geometry Types:Cap"), 1);
}
