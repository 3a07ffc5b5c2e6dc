#include "gui/generation/CSketchTree.h"

#include "framework/CSplineProperty.h"
#include "framework/SVector3.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "tests/support/GenerationEditorTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{

using SketchTestPoints = std::vector<CSketchTree::Point>;

// Draws a stroke as the canvas hands the pointer over: hover, press, drags, release.
void SketchTestDraw(CSketchTree& sketch, const SketchTestPoints& aPoints)
{
    sketch.Hover(aPoints.front());
    ASSERT_TRUE(sketch.Press(aPoints.front()));
    for (size_t i = 1; i < aPoints.size(); ++i)
        sketch.Drag(aPoints[i]);
    ASSERT_TRUE(sketch.Release());
}

// A line from one point to another in steps of about two units.
SketchTestPoints SketchTestLine(CSketchTree::Point from, CSketchTree::Point to)
{
    const int nSteps = std::max(1, int(std::hypot(to[0] - from[0], to[1] - from[1]) / 2.0f));
    SketchTestPoints aPoints;
    for (int i = 0; i <= nSteps; ++i)
    {
        const float f = float(i) / float(nSteps);
        aPoints.push_back({from[0] + (to[0] - from[0]) * f, from[1] + (to[1] - from[1]) * f});
    }
    return aPoints;
}

// Up and out from a start, turning down towards the end.
SketchTestPoints SketchTestArch(CSketchTree::Point from, float fSide)
{
    SketchTestPoints aPoints;
    for (int i = 0; i <= 12; ++i)
        aPoints.push_back({from[0] + fSide * 2.0f * float(i), from[1] + 2.0f * float(i) - 0.15f * float(i * i)});
    return aPoints;
}

CSplineProperty* SketchTestSpline(CGenerator* pGenerator, const char16_t* szKey)
{
    return dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(szKey));
}

// A document the sketch makes its generators in, with the test application it reports through.
struct SSketchTestDocument
{
    SSketchTestDocument() { m_app.SetDocument(&m_document); }
    CTreeModel& Model() { return m_document.GetModel(); }
    // The last generator whose name starts so.
    CGenerator* Generator(const char* szName)
    {
        CGenerator* pFound = nullptr;
        for (CGenerator* pGenerator : Model().GetGenerators())
            pFound = pGenerator->GetName().startsWith(QLatin1String(szName)) ? pGenerator : pFound;
        return pFound;
    }

    CGenerationEditorTestApp m_app;
    CTreeDocument m_document;
};

} // namespace

TEST(CSketchTree, StrokesStartOnlyWithinReachAndTakeTheirPlaceOnTheParent)
{
    CSketchTree sketch;
    // Far from the ground line nothing starts.
    EXPECT_FALSE(sketch.Press({0.0f, 5.0f}));
    EXPECT_EQ(sketch.GetCurrentStroke(), nullptr);

    struct SCase
    {
        const char* m_pName;
        CSketchTree::Point m_start;
        float m_fPosition;
    };
    for (const SCase& entry : {SCase{"centre", {0.0f, 0.4f}, 0.0f}, SCase{"left end", {-10.0f, 0.2f}, 1.0f},
                               SCase{"right end", {10.5f, 0.0f}, 1.0f}, SCase{"halfway", {5.0f, -0.3f}, 0.5f}})
    {
        SCOPED_TRACE(entry.m_pName);
        ASSERT_TRUE(sketch.Press(entry.m_start));
        // Moves within one unit of the last sample add nothing.
        const SSketchPoint first = sketch.GetCurrentStroke()->m_aPoints.front();
        sketch.Drag({first.m_fX + 0.5f, first.m_fY + 0.5f});
        ASSERT_EQ(sketch.GetCurrentStroke()->m_aPoints.size(), 1u);
        EXPECT_FLOAT_EQ(sketch.GetCurrentStroke()->m_fPositionOnParent, entry.m_fPosition);
        EXPECT_EQ(sketch.GetCurrentStroke()->m_nLevel, 1);
        // The stroke starts on the ground line, not at the pointer.
        EXPECT_FLOAT_EQ(first.m_fY, 0.0f);
        EXPECT_TRUE(sketch.Release());
    }
    // A press and release in place leaves a dot that later strokes can start on.
    const SSketchStroke& dot = *sketch.GetRoot().m_apChildren.front();
    EXPECT_FLOAT_EQ(dot.m_fLength, 0.0f);
    // As near to it as to the ground line: the later in the tree wins.
    EXPECT_TRUE(sketch.Hover({0.0f, 0.5f}));
    EXPECT_EQ(sketch.GetHoverTarget(), &dot);
    // Hovering that finds the same target and point again reports no change.
    EXPECT_FALSE(sketch.Hover({0.0f, 0.5f}));
    ASSERT_TRUE(sketch.Press({0.0f, 0.5f}));
    sketch.Drag({0.0f, 3.0f});
    sketch.Drag({0.0f, 6.0f});
    EXPECT_TRUE(sketch.Release());
    ASSERT_EQ(dot.m_apChildren.size(), 1u);
    EXPECT_EQ(dot.m_apChildren.front()->m_nLevel, 2);
    EXPECT_FLOAT_EQ(dot.m_apChildren.front()->m_fPositionOnParent, 0.0f);
    EXPECT_EQ(dot.m_apChildren.front()->m_aPoints.size(), 3u);
}

TEST(CSketchTree, SmoothingKeepsBothEndsAndMeasuresTheStroke)
{
    CSketchTree sketch;
    // A zigzag up from the centre of the ground line.
    SketchTestPoints aZigzag;
    for (int i = 0; i < 16; ++i)
        aZigzag.push_back({i == 0 ? 0.0f : (i % 2 == 0 ? -1.0f : 1.0f), 2.0f * float(i)});
    SketchTestDraw(sketch, aZigzag);
    const SSketchStroke& stroke = *sketch.GetRoot().m_apChildren.front();
    ASSERT_EQ(stroke.m_aSmoothedTwice.size(), aZigzag.size());
    ASSERT_EQ(stroke.m_aSmoothedOnce.size(), aZigzag.size());
    for (size_t i : {size_t(0), aZigzag.size() - 1})
    {
        EXPECT_FLOAT_EQ(stroke.m_aSmoothedTwice[i][0], aZigzag[i][0]);
        EXPECT_FLOAT_EQ(stroke.m_aSmoothedTwice[i][1], aZigzag[i][1]);
    }
    // The middle is pulled towards the axis.
    EXPECT_LT(std::fabs(stroke.m_aSmoothedTwice[8][0]), 0.5f);
    EXPECT_FLOAT_EQ(stroke.m_aPoints.back().m_fT, 1.0f);
    EXPECT_FLOAT_EQ(stroke.m_aPoints.back().m_fS, stroke.m_fLength);
    EXPECT_GT(stroke.m_fLength, 30.0f);

    // Straight strokes neither droop nor bend; a stroke hooked down droops by its turn.
    struct SCase
    {
        const char* m_pName;
        SketchTestPoints m_aPoints;
        bool m_bDroops;
    };
    for (const SCase& entry : {SCase{"straight", SketchTestLine({0, 0}, {0, 30}), false},
                               SCase{"hooked", SketchTestArch({0, 0}, 1.0f), true}})
    {
        SCOPED_TRACE(entry.m_pName);
        SSketchStroke measured;
        measured.m_aSmoothedTwice = entry.m_aPoints;
        CSketchTree::ComputeBendProfile(measured);
        if (entry.m_bDroops)
        {
            EXPECT_GT(measured.m_afMetrics[3], 0.1f);
            EXPECT_LT(measured.m_afMetrics[3], 1.0f);
        }
        else
        {
            EXPECT_FLOAT_EQ(measured.m_afMetrics[3], 0.0f);
            for (const CSketchTree::Point& point : measured.m_aBendProfile)
                EXPECT_NEAR(point[1], 0.0f, 1e-5f);
        }
    }
}

TEST(CSketchTree, ConvertsAStrokeTreeIntoForcesAndGeneratorsThatGrowATree)
{
    CGenerationEditorTestApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CTreeModel& model = document.GetModel();

    CSketchTree sketch;
    SketchTestDraw(sketch, SketchTestLine({0.0f, 0.0f}, {0.0f, 40.0f}));
    SketchTestDraw(sketch, SketchTestArch({0.0f, 15.0f}, 1.0f));
    SketchTestDraw(sketch, SketchTestArch({0.0f, 28.0f}, -0.7f));
    // A twig on the first branch, straight up from its middle.
    SketchTestDraw(sketch, SketchTestLine({12.0f, 21.6f}, {12.0f, 30.0f}));
    const SSketchStroke& trunk = *sketch.GetRoot().m_apChildren.front();
    ASSERT_EQ(trunk.m_apChildren.size(), 2u);
    ASSERT_EQ(trunk.m_apChildren.front()->m_apChildren.size(), 1u);

    const size_t nGeneratorsBefore = model.GetGenerators().size();
    sketch.MakeGenerators(model, document);
    EXPECT_EQ(app.m_strText.find("<error>"), std::string::npos) << app.m_strText;

    // Three forces, named, of their kinds, stacked below the ground.
    ASSERT_EQ(model.GetForces().size(), 3u);
    const char* const apNames[] = {"Down", "Return", "Up"};
    const int anTypes[] = {CForceObject::knTypeDirection, CForceObject::knTypeReturn, CForceObject::knTypeDirection};
    for (size_t i = 0; i < 3; ++i)
    {
        CForceObject* pForce = model.GetForces()[i];
        EXPECT_EQ(pForce->GetName(), QString::fromLatin1(apNames[i]));
        EXPECT_EQ(pForce->GetForceType(), anTypes[i]);
        EXPECT_FLOAT_EQ(pForce->GetTranslation().z, -5.0f * float(i + 1));
    }
    EXPECT_FLOAT_EQ(model.GetForces()[2]->GetRotation().m_fAngle, 180.0f);

    // One generator per stroke level, each grown on the one before.
    ASSERT_EQ(model.GetGenerators().size(), nGeneratorsBefore + 3);
    CGenerator* pTrunk = model.GetGenerators()[nGeneratorsBefore];
    CGenerator* pBranches = model.GetGenerators()[nGeneratorsBefore + 1];
    CGenerator* pTwigs = model.GetGenerators()[nGeneratorsBefore + 2];
    EXPECT_EQ(pTrunk->GetName(), QStringLiteral("Trunk"));
    EXPECT_EQ(pBranches->GetName().left(8), QStringLiteral("Branches"));
    EXPECT_EQ(model.GetParentGenerator(pTrunk), model.GetTreeGenerator());
    EXPECT_EQ(model.GetParentGenerator(pBranches), pTrunk);
    EXPECT_EQ(model.GetParentGenerator(pTwigs), pBranches);

    // The trunk: one, at the centre of the ground, as long as its stroke.
    EXPECT_EQ(pTrunk->FindProperty(u"Generation:Mode")->GetInt(), 3);
    EXPECT_FLOAT_EQ(SketchTestSpline(pTrunk, u"Generation:Absolute:Number")->GetBaseValue(), 1.0f);
    EXPECT_FLOAT_EQ(SketchTestSpline(pTrunk, u"Generation:First")->GetBaseValue(), 0.0f);
    EXPECT_FLOAT_EQ(SketchTestSpline(pTrunk, u"Generation:Last")->GetBaseValue(), 0.0f);
    EXPECT_NEAR(SketchTestSpline(pTrunk, u"Spine:Length:Absolute")->GetBaseValue(), trunk.m_fLength, 1e-3f);
    EXPECT_FLOAT_EQ(SketchTestSpline(pTrunk, u"Spine:Length:+ % of parent")->GetBaseValue(), 0.0f);
    // An upright stroke on the ground line stands at half a turn from it.
    EXPECT_NEAR(SketchTestSpline(pTrunk, u"Spine:Orientation:Start angle")->GetBaseValue(), 0.5f, 1e-4f);

    // The branches: by interval, between the two strokes' places on the trunk, relative in length.
    const float fLow = trunk.m_apChildren[0]->m_fPositionOnParent;
    const float fHigh = trunk.m_apChildren[1]->m_fPositionOnParent;
    EXPECT_EQ(pBranches->FindProperty(u"Generation:Mode")->GetInt(), 6);
    EXPECT_FLOAT_EQ(SketchTestSpline(pBranches, u"Generation:Interval:Count")->GetBaseValue(), 3.0f);
    EXPECT_NEAR(SketchTestSpline(pBranches, u"Generation:First")->GetBaseValue(), fLow * 0.9f, 1e-5f);
    EXPECT_NEAR(SketchTestSpline(pBranches, u"Generation:Last")->GetBaseValue(), std::min(1.0f, fHigh * 1.1f), 1e-5f);
    EXPECT_FLOAT_EQ(SketchTestSpline(pBranches, u"Spine:Length:Absolute")->GetBaseValue(), 0.0f);
    const float fLongest = std::max(trunk.m_apChildren[0]->m_fLength, trunk.m_apChildren[1]->m_fLength);
    const float fRelative = fLongest / trunk.m_fLength;
    CSplineProperty* pRelative = SketchTestSpline(pBranches, u"Spine:Length:+ % of parent");
    EXPECT_NEAR(pRelative->GetBaseValue(), fRelative, 1e-4f);
    // Two parent curves, the first one through the two branches' ratios along the trunk.
    ASSERT_GE(pRelative->GetParentCurves().size(), 2u);
    EXPECT_EQ(pRelative->GetParentCurves()[0].GetControlPoints().size(), size_t(CSketchTree::knCurvePoints));

    // The arching branches droop: the down force acts on them, shaped by where they bend.
    CSplineProperty* pDown = SketchTestSpline(pBranches, u"Forces:Down");
    ASSERT_NE(pDown, nullptr);
    EXPECT_GT(pDown->GetBaseValue(), 0.0f);
    EXPECT_TRUE(pDown->HasOption(CSplineProperty::kEnableState));
    ASSERT_NE(pDown->GetProfileCurve(), nullptr);
    EXPECT_EQ(pDown->GetProfileCurve()->GetControlPoints().size(), size_t(CSketchTree::knCurvePoints));
    // The straight twig does not.
    EXPECT_FLOAT_EQ(SketchTestSpline(pTwigs, u"Forces:Down")->GetBaseValue(), 0.0f);
    EXPECT_EQ(SketchTestSpline(pTwigs, u"Spine:Orientation:Start angle")->GetParentCurves().size() >= 3u, true);

    // The model grows a real tree from it.
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_EQ(pTrunk->GetNodes().size(), 1u);
    // The trunk stands up as drawn, about as tall as its stroke.
    std::vector<SVector3> aTrunkSpine;
    pTrunk->GetNodes().front()->GetSpinePolyline(aTrunkSpine);
    ASSERT_FALSE(aTrunkSpine.empty());
    EXPECT_GT(aTrunkSpine.back().z - aTrunkSpine.front().z, 0.8f * trunk.m_fLength);
    EXPECT_GE(pBranches->GetNodes().size(), 2u);
    EXPECT_GE(pTwigs->GetNodes().size(), 1u);
}

namespace
{
// The installed data of a folder the test fills, in place of the program's own.
class CSketchTestFolderApp : public CGenerationEditorTestApp
{
public:
    QString GetAppDirectory() override { return m_strFolder; }
    QString m_strFolder;
};
} // namespace

TEST(CSketchTree, ATemplateThatDoesNotLoadStopsAtItsLevelAndKeepsWhatWasMade)
{
    CSketchTestFolderApp app;
    QTemporaryDir folder;
    ASSERT_TRUE(QDir(folder.path()).mkpath("bin") && QDir(folder.path()).mkpath("app_data/sketch"));
    app.m_strFolder = folder.filePath("bin");
    const QString strInstalled =
        QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../app_data/sketch/trunk.avt";
    ASSERT_TRUE(QFile::copy(strInstalled, folder.filePath("app_data/sketch/trunk.avt")));
    CTreeDocument document;
    app.SetDocument(&document);
    CTreeModel& model = document.GetModel();

    CSketchTree sketch;
    SketchTestDraw(sketch, SketchTestLine({-4.0f, 0.0f}, {-4.0f, 30.0f}));
    SketchTestDraw(sketch, SketchTestLine({4.0f, 0.0f}, {4.0f, 30.0f}));
    SketchTestDraw(sketch, SketchTestArch({4.0f, 20.0f}, 1.0f));
    const size_t nGeneratorsBefore = model.GetGenerators().size();
    sketch.MakeGenerators(model, document);

    // Forces and the trunks stay; the branch template is missing, so no branches.
    EXPECT_EQ(model.GetForces().size(), 3u);
    ASSERT_EQ(model.GetGenerators().size(), nGeneratorsBefore + 1);
    CGenerator* pTrunks = model.GetGenerators().back();
    EXPECT_EQ(pTrunks->GetName(), QStringLiteral("Trunks"));
    EXPECT_FLOAT_EQ(SketchTestSpline(pTrunks, u"Generation:Absolute:Number")->GetBaseValue(), 2.0f);
    // Both strokes stand 4 units off the centre of the ground line, a fifth of the way to its ends.
    EXPECT_NEAR(SketchTestSpline(pTrunks, u"Generation:First")->GetBaseValue(), 0.4f * 0.9f, 1e-5f);
    EXPECT_NEAR(SketchTestSpline(pTrunks, u"Generation:Last")->GetBaseValue(), 0.4f * 1.1f, 1e-5f);
    EXPECT_NE(app.m_strText.find("branch.avt"), std::string::npos) << app.m_strText;
}

// The sketch's down force bends a trunk by the droop drawn, however little: at the least droop
// a hand can draw, and acting along the whole trunk from its foot, the trunk still stands up.
TEST(CSketchTree, ATrunkWithTheLeastDroopStandsUp)
{
    SSketchTestDocument tree;
    CTreeModel& model = tree.Model();
    CSketchTree sketch;
    SketchTestDraw(sketch, SketchTestLine({0.0f, 0.0f}, {2.0f, 100.0f}));
    sketch.MakeGenerators(model, tree.m_document);
    CGenerator* pTrunk = tree.Generator("Trunk");
    ASSERT_NE(pTrunk, nullptr);
    CSplineProperty* pDown = SketchTestSpline(pTrunk, u"Forces:Down");
    ASSERT_NE(pDown, nullptr);
    ASSERT_TRUE(pDown->HasOption(CSplineProperty::kEnableState));
    pDown->SetValue(0.001f);
    pDown->EnsureProfileCurve();
    pDown->GetProfileCurve()->SetPreset(1);
    for (ZelBezierSpline& curve : pDown->GetParentCurves())
        curve.SetPreset(1);
    pDown->ValueChanged();
    ASSERT_TRUE(model.ComputeHeadless(0));
    ASSERT_EQ(pTrunk->GetNodes().size(), 1u);
    std::vector<SVector3> aSpine;
    pTrunk->GetNodes().front()->GetSpinePolyline(aSpine);
    ASSERT_GE(aSpine.size(), 2u);
    EXPECT_GT(aSpine[1].z, aSpine.front().z);
    EXPECT_GT(aSpine.back().z - aSpine.front().z, 0.8f * sketch.GetRoot().m_apChildren.front()->m_fLength);
}

// Branches drawn along a tall trunk grow: the trunk is thick enough for the pad's scale that only
// the thinnest, at its very top, exceed the branches' length to radius limit.
TEST(CSketchTree, BranchesDrawnAlongATallTrunkGrow)
{
    SSketchTestDocument tree;
    CSketchTree sketch;
    SketchTestDraw(sketch, SketchTestLine({0.0f, 0.0f}, {2.0f, 100.0f}));
    SketchTestDraw(sketch, SketchTestLine({0.6f, 45.0f}, {-30.0f, 80.0f}));
    SketchTestDraw(sketch, SketchTestLine({1.2f, 68.0f}, {32.0f, 95.0f}));
    SketchTestDraw(sketch, SketchTestLine({1.6f, 85.0f}, {-14.0f, 118.0f}));
    sketch.MakeGenerators(tree.Model(), tree.m_document);
    ASSERT_TRUE(tree.Model().ComputeHeadless(0));
    CGenerator* pBranches = tree.Generator("Branches");
    ASSERT_NE(pBranches, nullptr);
    ASSERT_FALSE(pBranches->GetNodes().empty());
    std::size_t nGrown = 0;
    for (const CNode* pNode : pBranches->GetNodes())
        nGrown += pNode != nullptr && pNode->HasValidPosition() ? 1 : 0;
    EXPECT_GE(nGrown * 4, pBranches->GetNodes().size() * 3) << nGrown << " of " << pBranches->GetNodes().size();
}
