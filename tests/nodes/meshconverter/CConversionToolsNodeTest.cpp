/*
 * Runs the conversion tool node through whole captures and conversions on small tree models and
 * checks the nodes, generators, links, materials and undo steps that result. Many of the tests
 * build a tube of known radius and centre line as a mesh asset, hang a converter below it,
 * compute, put the two region ends on the centre line and compute again, so spine, radius and
 * texture coordinates can be held against exact geometry. Conversions run against a test
 * application whose bake writes tiny files and records how it was called. Counts are taken just
 * before an action, because the tests find new generators and materials by their place at the end
 * of the model's lists. Further tests load sample models, or call the static layout functions and
 * the shared capture helpers directly.
 */
#include "nodes/meshconverter/CConversionToolsNode.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/MeshLimbCapture.h"
#include "scene/helpers/CTopoHelper.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/SampleTree.h"
#include "tests/support/StumpConverterSample.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <set>
#include <string>
#include <vector>

namespace
{
// The material and mesh IDs differ on purpose of the lookup: the mesh generator's row names the
// material, and the material names the mesh through its CutoutMeshID, so one ID used in place of
// the other would not match.
constexpr int knConverterMaterial = 5;
constexpr int knConverterMesh = 9;
// The tube runs from arc length 0 to kfConverterHeight along its centre line. Region ends are
// given as arc lengths too, so an end at 3.95 lies only 0.05 below the open rim.
constexpr float kfConverterRadius = 0.5f;
constexpr float kfConverterHeight = 4.0f;

// The application of the converter tests: the installed templates beside the program, and a bake
// that writes a colour map, its normal map and its two height maps where it is told to.
class CConverterTestApp : public CSampleTreeApp
{
public:
    // Conversions find their templates relative to this directory. Setting m_bTemplatesMissing
    // points it at a folder that does not exist, which makes a conversion fail after its capture
    // has already succeeded.
    QString GetAppDirectory() override
    {
        return m_bTemplatesMissing ? QStringLiteral("/nonexistent/bin")
                                   : QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath();
    }
    bool m_bTemplatesMissing = false;
    QString BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight, const QString& strPath,
                         bool /*bOwnTextureSpace*/) override
    {
        // The arguments and the node's state are recorded during the call, because the exporting
        // flag and the model's bake values are set only for the time of the bake; a test that read
        // them afterwards would see them already reset.
        m_nBakes += 1;
        m_nBakeWidth = nWidth;
        m_nBakeHeight = nHeight;
        // The unchecked cast relies on the list holding converter nodes only. An empty list leaves
        // m_bExportingDuringBake false and the recorded bake values as they were.
        m_bExportingDuringBake = !apNodes.empty() && static_cast<CConversionToolsNode*>(apNodes[0])->IsExportingMaps();
        if (!apNodes.empty())
        {
            const CGenerator* pGenerator = static_cast<CConversionToolsNode*>(apNodes[0])->GetGenerator();
            m_afBakeValues = pGenerator->GetModel()->GetBakeShaderValues();
        }
        // The sibling names come from replacing ".png" in the path: "bark.png" also gives
        // "bark_Normal.png", "bark_Height.png" and "bark_VertexDisplacement.png". A path without
        // ".png" would give the same name four times, so tests have to pass one that has it.
        for (const QString& strFile :
             {strPath, QString(strPath).replace(QStringLiteral(".png"), QStringLiteral("_Normal.png")),
              QString(strPath).replace(QStringLiteral(".png"), QStringLiteral("_Height.png")),
              QString(strPath).replace(QStringLiteral(".png"), QStringLiteral("_VertexDisplacement.png"))})
        {
            QFile file(strFile);
            if (file.open(QIODevice::WriteOnly))
                file.write("map");
        }
        return strPath;
    }
    int m_nBakes = 0;
    int m_nBakeWidth = 0;
    int m_nBakeHeight = 0;
    bool m_bExportingDuringBake = false;
    std::array<float, 2> m_afBakeValues{};
};

// The limb's centre line at arc length s: straight up +Y, or bent toward +X on a circle of
// curvature fBend.
SVector3 ConverterCentreLine(float s, float fBend)
{
    // A straight limb needs its own branch, since the radius below is 1 / fBend and zero curvature
    // would divide by zero.
    if (fBend == 0.0f)
        return SVector3(0.0f, s, 0.0f);
    // The circle's centre lies on +X at distance fRadius, so the curve starts at the origin
    // heading up +Y. With fBend 0.6 the radius is about 1.667, and s = 1 gives about (0.291,
    // 0.941, 0).
    const float fRadius = 1.0f / fBend;
    return SVector3(fRadius * (1.0f - std::cos(s * fBend)), fRadius * std::sin(s * fBend), 0.0f);
}

// A tube of 24 sides around the centre line, its rings at right angles to it, open at both ends.
void ConverterTubeLevel(CAssets::SMeshLod& lod, float fBend)
{
    // The inclusive loops below make 33 rings of 25 vertices, 825 in all. The last vertex of a
    // ring has the position of the first but U = 1 instead of 0, so the texture closes around the
    // tube without a face running backwards from 23/24 to 0.
    const int nSides = 24;
    const int nRings = 32;
    SBox box;
    for (int r = 0; r <= nRings; ++r)
    {
        const float s = kfConverterHeight * float(r) / float(nRings);
        const SVector3 vecCentre = ConverterCentreLine(s, fBend);
        // The ring's outward direction in the bend's plane.
        const SVector3 vecOut(std::cos(s * fBend), -std::sin(s * fBend), 0.0f);
        for (int k = 0; k <= nSides; ++k)
        {
            const float fAngle = float(k) / float(nSides) * 2.0f * std::numbers::pi_v<float>;
            // vecOut and +Z are unit vectors at right angles to each other, so this combination
            // has length 1 for every angle and serves both as the normal and, scaled by the
            // radius, as the offset from the centre.
            const SVector3 vecNormal = vecOut * std::cos(fAngle) + SVector3(0.0f, 0.0f, 1.0f) * std::sin(fAngle);
            SMeshLodVertex vertex;
            vertex.Position = vecCentre + vecNormal * kfConverterRadius;
            vertex.Normal = vecNormal;
            // This is the derivative of the centre line by arc length, the direction in which V
            // grows. It is at right angles to vecOut, which puts each ring square to the limb even
            // where the limb bends.
            vertex.Binormal = SVector3(std::sin(s * fBend), std::cos(s * fBend), 0.0f);
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(k) / float(nSides), s / kfConverterHeight};
            lod.Vertices.push_back(vertex);
            box.AddPoint(vertex.Position);
        }
    }
    for (int r = 0; r < nRings; ++r)
    {
        for (int k = 0; k < nSides; ++k)
        {
            // A ring holds nSides + 1 vertices, so that is the stride to the next ring. For r = 1
            // and k = 0, a is 25 and b is 50, and the quad becomes the triangles (25, 50, 26) and
            // (26, 50, 51).
            const int a = r * (nSides + 1) + k;
            const int b = a + nSides + 1;
            lod.Indices.insert(lod.Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    // Minimum corner first, then maximum. The box was grown from the final vertex positions, so it
    // has to be read after the ring loops.
    lod.Extents = {box.m_vecMin.x, box.m_vecMin.y, box.m_vecMin.z, box.m_vecMax.x, box.m_vecMax.y, box.m_vecMax.z};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
    CAssets::ComputeVertexDistances(lod);
}

// Numbers may be spline or plain properties, as the template says.
void ConverterSetNumber(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    // ASSERT_NE needs a function returning void and leaves only this helper when the key is
    // unknown: the calling test is marked as failed but carries on.
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr);
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else if (pProperty->GetType() == PT_REAL)
        pProperty->SetReal(fValue);
    else
        pProperty->SetInt(int(fValue));
}

// A limb mesh on the tree's root and a converter below it.
struct SConverterTree
{
    // Builds the chain of root, mesh generator and converter. nMeshNodes sets how many limbs grow,
    // and each limb gets its own converter node. With bMeshParent false the parent is an ordinary
    // branch generator, which the converter has to reject.
    explicit SConverterTree(float fBend, int nMeshNodes = 1, bool bMeshParent = true)
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CAssets& assets = *model.GetAssets();
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Limb", knConverterMesh)];
        // The geometry is filled in here directly rather than read from a file, so the one level
        // of detail must exist before ConverterTubeLevel writes into it.
        mesh.Embedded = true;
        mesh.m_vLods.resize(1);
        ConverterTubeLevel(mesh.m_vLods[0], fBend);
        assets.GetMaterials()[assets.AddMaterial("Bark", knConverterMaterial)].CutoutMeshID = knConverterMesh;
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pMeshes = AddTestGenerator(
            model,
            SGeneratorSetup(bMeshParent ? QStringLiteral("BranchMesh") : QStringLiteral("Branch"), pRoot, 3, 20));
        pConverter = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Conversion-Tools"), pMeshes, 3, 30));
        // A generator that could not be added ends the setup early. The constructor cannot fail
        // the test itself, so tests assert that pConverter is not null before they go on.
        if (pMeshes == nullptr || pConverter == nullptr)
            return;
        // Levels go up by one along the chain, parent before child: the converter's level is read
        // from the mesh generator's, so swapping these two lines would derive it from a stale
        // value.
        pMeshes->SetLevel(pRoot->GetLevel() + 1);
        pConverter->SetLevel(pMeshes->GetLevel() + 1);
        ConverterSetNumber(pMeshes, u"Generation:Absolute:Number", float(nMeshNodes));
        ConverterSetNumber(pConverter, u"Generation:Absolute:Number", 1.0f);
        if (bMeshParent)
        {
            // Row 0 has to exist before its children can be set, and a row is added only if the
            // template brought none. The first child takes the material ID, through which the
            // generator reaches the tube mesh.
            auto* pRows = static_cast<ZelMultiProperty*>(pMeshes->FindProperty(u"Mesh:Material"));
            if (pRows->GetRowCount() == 0)
                pRows->AddRow();
            pRows->GetChild(0, 0)->SetInt(knConverterMaterial);
            pRows->GetChild(0, 1)->SetInt(-9);
        }
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    // Gives the first converter node, or null when the generator is missing, has no nodes yet or
    // holds a node of another class. Nodes appear only with a compute, so this is null on a
    // freshly built tree.
    CConversionToolsNode* Converter() const
    {
        return pConverter != nullptr && !pConverter->GetNodes().empty()
                   ? dynamic_cast<CConversionToolsNode*>(pConverter->GetNodes().front())
                   : nullptr;
    }
    CNode* Mesh() const
    {
        return pMeshes != nullptr && !pMeshes->GetNodes().empty() ? pMeshes->GetNodes().front() : nullptr;
    }
    // The point at height y on the limb's centre line, in world space.
    SVector3 AxisPoint(float s, float fBend) const
    {
        const CNode* pMesh = Mesh();
        // The rows of the start frame are the node's local axes in world space, so a local point
        // is rebuilt as the sum of the rows weighted by its coordinates. Both the frame and the
        // position exist only after a compute, and Mesh() must not be null here.
        const SMatrix3x3 matFrame = pMesh->GetStartFrame();
        const SVector3 vecLocal = ConverterCentreLine(s, fBend);
        return pMesh->GetStartPosition() + matFrame.GetRow(0) * vecLocal.x + matFrame.GetRow(1) * vecLocal.y +
               matFrame.GetRow(2) * vecLocal.z;
    }
    // Distance of a point from the limb's centre line.
    float AxisDistance(const SVector3& vecPoint, float fBend) const
    {
        // Searches 401 points spaced 0.01 apart along the centre line. For a point exactly on a
        // straight axis the answer can therefore be up to 0.005 instead of 0, well below the 0.1
        // that the tests allow.
        float fNearest = 1e9f;
        for (int i = 0; i <= 400; ++i)
            fNearest =
                std::min(fNearest, (vecPoint - AxisPoint(kfConverterHeight * float(i) / 400.0f, fBend)).Length());
        return fNearest;
    }
    // A set drops repeats, so count() yields 0 or 1 however many times a message was reported. It
    // reads the merged queue of the generator, which covers all its nodes and not just the first.
    std::set<int> Messages() const
    {
        std::set<int> setMessages;
        for (const SGenerationMessageEntry& entry : pConverter->GetMessageQueue()->m_merged.m_aEntries)
            setMessages.insert(entry.m_nMessage);
        return setMessages;
    }

    // Members are destroyed in reverse order, so with the application declared first the document
    // goes away while the application it is registered with still exists.
    CConverterTestApp app;
    CTreeDocument document;
    CGenerator* pMeshes = nullptr;
    CGenerator* pConverter = nullptr;
};

// Computes, puts the ends at heights fBottom and fTop of the centre line (moved sideways by fOff),
// and computes again.
CConversionToolsNode* ConverterCapture(SConverterTree& tree, float fBend, float fBottom, float fTop, float fOff = 0.0f)
{
    // The first compute is needed because the region ends are given in world space, which depends
    // on the mesh node's frame, and because there is no converter node to set them on before it.
    // Null tells the caller that the tree did not get that far.
    if (!tree.Compute() || tree.Converter() == nullptr)
        return nullptr;
    CConversionToolsNode* pNode = tree.Converter();
    // Row 2 of the frame is at right angles to the limb for a straight tube and to the plane of
    // the bend for a curved one, so fOff moves both ends sideways off the axis by the same amount.
    const SVector3 vecSide = tree.Mesh()->GetStartFrame().GetRow(2) * fOff;
    pNode->SetRegionEnd(CConversionToolsNode::POINT_BOTTOM, tree.AxisPoint(fBottom, fBend) + vecSide);
    pNode->SetRegionEnd(CConversionToolsNode::POINT_TOP, tree.AxisPoint(fTop, fBend) + vecSide);
    tree.Compute();
    // The node is looked up again instead of returning pNode, so the caller holds whichever node
    // the second compute left in the generator.
    return tree.Converter();
}
// The conversion made one undo step, and undoing it takes away its generators, links and materials.
void ConverterExpectOneUndoStep(SConverterTree& tree, std::size_t uSteps, std::size_t uGenerators, std::size_t uLinks,
                                std::size_t uMaterials)
{
    CTreeModel& model = tree.document.GetModel();
    // Changes made since the last finalised step are gathered into one here. A conversion that had
    // closed a step of its own midway would leave more than uSteps + 1 and fail the next check.
    tree.document.FinalizeUndoStep();
    ASSERT_EQ(tree.document.GetUndoSteps().size(), uSteps + 1);
    // The undone step goes to the redo list, so after this helper the undo list is back at uSteps.
    // The counts compared below are those the caller took before the conversion.
    ASSERT_TRUE(tree.document.ApplyUndoStep(tree.document.GetUndoSteps(), &tree.document.GetRedoSteps()));
    EXPECT_EQ(model.GetGenerators().size(), uGenerators);
    EXPECT_EQ(model.GetLinks().size(), uLinks);
    EXPECT_EQ(model.GetAssets()->GetMaterials().size(), uMaterials);
}
} // namespace

TEST(CConversionToolsNode, TemplateStoredValuesAndTileSizes)
{
    CConverterTestApp app;
    CConversionToolsNode node;
    // The indices tested below are positions in this template list, so adding, removing or moving
    // a property changes the expected values here as well as the enum that names the records.
    const std::vector<SPropertyTemplate>& aRecords = node.GetPropertyTemplates();
    ASSERT_EQ(aRecords.size(), 37u);
    EXPECT_EQ(aRecords[CConversionToolsNode::R_CURVE_RELAX].m_strKey, QStringLiteral("Region:Curve Capture:Relax"));
    EXPECT_EQ(node.GetPropertyOrder().front(), 0);
    EXPECT_EQ(node.GetPropertyOrder()[2], 16);
    EXPECT_EQ(node.GetPropertyOrder().back(), 31);
    // Every mask installed when the template was first built is a choice (a test run may build it
    // before it has an application, which lists none).
    const SPropertyTemplate& mask = aRecords[CConversionToolsNode::R_TOP_MASK];
    // The highest choice is the number of names less one, so four names give 3. The lower limit of
    // 0 keeps an empty list from asking for a maximum of -1.
    EXPECT_EQ(mask.m_fMaximum, float(std::max<qsizetype>(mask.m_astrEnumNames.size() - 1, 0)));
    const QStringList astrInstalled = CConversionToolsNode::GetBlendMaskNames();
    for (const QString& strName : mask.m_astrEnumNames)
        EXPECT_TRUE(astrInstalled.contains(strName)) << qPrintable(strName);

    EXPECT_EQ(node.GetRegionLocal(CConversionToolsNode::POINT_TOP), SVector3(0.0f, 0.0f, 10.0f));
    EXPECT_EQ(node.GetAspectRatio(), 1.0f);
    EXPECT_TRUE(node.IsHeightInMaterial());
    // One 0-based block of eleven values; outside it nothing is read or written.
    EXPECT_TRUE(node.SetStoredValue(4, 5.0f));
    // Slot 4 is the Z of the top point: it replaces the default of 10 seen above. The block and
    // the region accessors are therefore two views of the same numbers.
    EXPECT_EQ(node.GetRegionLocal(CConversionToolsNode::POINT_TOP).z, 5.0f);
    EXPECT_EQ(node.GetStoredValue(10), 2.0f);
    EXPECT_FALSE(node.SetStoredValue(11, 1.0f));
    EXPECT_FALSE(node.SetStoredValue(-1, 1.0f));
    EXPECT_EQ(node.GetStoredValue(11), 0.0f);

    struct SCase
    {
        int m_nChoice;
        float m_fLength;
        float m_fRadius;
        int m_nWidth;
        int m_nHeight;
    };
    // Choices 0, 1 and 2 give a longer side of 512, 1024 and 2048, and the unknown choice 9
    // behaves like 2. The circumference maps to the width: with radius 1 it is 6.283, so length 10
    // gives 2048 x 6.283 / 10 = 1286.8 and length 2 gives 1024 x 2 / 6.283 = 325.9, expected as
    // the nearest even numbers 1286 and 326. A zero length or radius has no proportion and gives a
    // square.
    const SCase aCases[] = {{2, 10.0f, 1.0f, 1286, 2048},
                            {1, 2.0f, 1.0f, 1024, 326},
                            {0, 0.0f, 1.0f, 512, 512},
                            {1, 2.0f, 0.0f, 1024, 1024},
                            {9, 1.0f, 1.0f, 2048, 326}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_nChoice);
        int nWidth = 0;
        int nHeight = 0;
        float fAspect = 0.0f;
        CConversionToolsNode::ComputeTileSize(test.m_nChoice, test.m_fLength, test.m_fRadius, nWidth, nHeight, fAspect);
        EXPECT_EQ(nWidth, test.m_nWidth);
        EXPECT_EQ(nHeight, test.m_nHeight);
    }
}

// Each case builds a fresh tree, captures the stretch between two arc lengths and compares the
// result with the tube's known shape. The failing case moves both ends 3 units sideways, far
// outside the radius of 0.5, and must report message 1 and leave no skin.
TEST(CConversionToolsNode, CapturesAndUnwrapsALimb)
{
    struct SCase
    {
        const char* m_szName;
        float m_fBend;
        float m_fBottom;
        float m_fTop;
        float m_fOff;
        bool m_bFails;
        int m_nExtraPoints;
    };
    const SCase aCases[] = {
        {"straight", 0.0f, 1.0f, 3.0f, 0.0f, false, 0},
        // Each extra point halves the longest segment; relaxing a straight spine keeps it straight.
        {"straight with three extra points", 0.0f, 1.0f, 3.0f, 0.0f, false, 3},
        {"bent", 0.6f, 0.5f, 3.5f, 0.0f, false, 0},
        {"region at the open end", 0.0f, 2.0f, 3.95f, 0.0f, false, 0},
        {"handles off the mesh", 0.0f, 1.0f, 3.0f, 3.0f, true, 0},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SConverterTree tree(test.m_fBend);
        ASSERT_NE(tree.pConverter, nullptr);
        // Both settings are made before ConverterCapture, whose second compute is the one that
        // traces the region with them. Set afterwards they would need a further compute to show.
        ConverterSetNumber(tree.pConverter, u"Region:Curve Capture:Extra points", float(test.m_nExtraPoints));
        ConverterSetNumber(tree.pConverter, u"Region:Curve Capture:Relax", float(test.m_nExtraPoints));
        CConversionToolsNode* pNode = ConverterCapture(tree, test.m_fBend, test.m_fBottom, test.m_fTop, test.m_fOff);
        ASSERT_NE(pNode, nullptr);
        EXPECT_TRUE(pNode->IsComputed());
        EXPECT_EQ(pNode->HasRegionFailed(), test.m_bFails);
        EXPECT_EQ(tree.Messages().count(1), test.m_bFails ? 1u : 0u);
        const std::vector<SRegionSpinePoint>& aSpine = pNode->GetRegionSpine();
        if (test.m_bFails)
        {
            EXPECT_EQ(pNode->GetRegionSkin().m_uiNumIndices, 0u);
            continue;
        }
        ASSERT_GE(aSpine.size(), 2u);
        if (test.m_fBend == 0.0f)
        {
            // A straight limb needs no samples beyond its two ends, so the count is exact: three
            // extra points give five. How many a bend adds depends on the tracing, so there only a
            // lower limit is checked.
            EXPECT_EQ(aSpine.size(), 2u + std::size_t(test.m_nExtraPoints));
        }
        else
        {
            EXPECT_GT(aSpine.size(), 2u);
        }
        const float fChord =
            (tree.AxisPoint(test.m_fTop, test.m_fBend) - tree.AxisPoint(test.m_fBottom, test.m_fBend)).Length();
        // The spine can be no shorter than the straight line between the ends and hardly longer
        // than the arc. For the bent case the chord is 2 x 1.667 x sin(0.9), about 2.61, and the
        // arc is 3, so lengths from 2.61 to 3.06 pass.
        EXPECT_GE(aSpine.back().m_fLength, fChord * 0.999f);
        EXPECT_LT(aSpine.back().m_fLength, (test.m_fTop - test.m_fBottom) * 1.02f);
        EXPECT_NEAR((aSpine.front().m_vecCentre - tree.AxisPoint(test.m_fBottom, test.m_fBend)).Length(), 0.0f, 1e-3f);
        EXPECT_NEAR((aSpine.back().m_vecCentre - tree.AxisPoint(test.m_fTop, test.m_fBend)).Length(), 0.0f, 1e-3f);
        EXPECT_NEAR(pNode->GetMeanRadius(), kfConverterRadius, 0.05f);
        // Every sample sits near the limb's centre line.
        for (const SRegionSpinePoint& sample : aSpine)
            EXPECT_LT(tree.AxisDistance(sample.m_vecCentre, test.m_fBend), 0.1f);

        // The unwrapped skin covers the turn once and the length once; heights end in 0..1.
        const SSkinMesh& skin = pNode->GetRegionSkin();
        ASSERT_GT(skin.m_uiNumIndices, 0u);
        // The starting values lie outside the accepted range on the wrong side, so the first
        // vertex replaces them all. If they were still in place, the checks after the loop would
        // fail.
        float fMinU = 10.0f;
        float fMaxU = -10.0f;
        float fMinV = 10.0f;
        float fMaxV = -10.0f;
        for (std::uint32_t i = 0; i < skin.m_uiNumVertices; ++i)
        {
            const SMeshVertexExtra& extra = skin.m_pVertexExtras[i];
            fMinU = std::min(fMinU, extra.m_afValues0[0]);
            fMaxU = std::max(fMaxU, extra.m_afValues0[0]);
            fMinV = std::min(fMinV, extra.m_afValues0[1]);
            fMaxV = std::max(fMaxV, extra.m_afValues0[1]);
            EXPECT_GE(extra.m_afValues7[2], 0.0f);
            EXPECT_LE(extra.m_afValues7[2], 1.0f);
        }
        EXPECT_LT(fMinU, 0.05f);
        EXPECT_GT(fMaxU, 0.95f);
        EXPECT_GT(fMaxU - fMinU, 0.9f);
        // U may overrun a single tile, so its span has an upper limit of 2.2 and not 1. V is only
        // required to reach close to both ends of the tile.
        EXPECT_LT(fMaxU - fMinU, 2.2f);
        EXPECT_LT(fMinV, 0.05f);
        EXPECT_GT(fMaxV, 0.95f);
        // The blend from below was captured and laid over the tile.
        EXPECT_TRUE(pNode->GetBlend(0).m_bCaptured);
        // Whether the blend below succeeds depends on how much limb is left there, so both
        // outcomes pass as long as the skin and the failure flag agree: indices exactly when the
        // capture did not fail.
        EXPECT_EQ(pNode->GetBlendSkin().m_uiNumIndices > 0, !pNode->GetBlend(0).m_bCaptureFailed);
        EXPECT_EQ(pNode->GetDetailProfile().size(), 10u);
        // The node's box holds the region and the blend below it, not only the last capture.
        const SBox& box = pNode->GetCaptureBox();
        ASSERT_TRUE(box.IsValid());
        // The first point lies 0.3 below the bottom end, inside the blend, and the second is the
        // top of the region. A box reset between the two captures would miss one of them.
        for (const SVector3& vecPoint :
             {tree.AxisPoint(test.m_fBottom - 0.3f, test.m_fBend), aSpine.back().m_vecCentre})
        {
            for (int a = 0; a < 3; ++a)
            {
                EXPECT_GE(vecPoint[a], box.m_vecMin[a]);
                EXPECT_LE(vecPoint[a], box.m_vecMax[a]);
            }
        }
    }
}

// In this mode the ends only say where to start; the length follows from the aspect ratio. The
// extra points are asked for so that the first trace leaves samples behind which the recapture has
// to clear.
TEST(CConversionToolsNode, AspectRecaptureCoversItsLengthFromTheBottom)
{
    SConverterTree tree(0.0f);
    ASSERT_NE(tree.pConverter, nullptr);
    ConverterSetNumber(tree.pConverter, u"Region:Mode", 1.0f);
    ConverterSetNumber(tree.pConverter, u"Region:Aspect ratio", 2.0f);
    ConverterSetNumber(tree.pConverter, u"Region:Curve Capture:Extra points", 3.0f);
    CConversionToolsNode* pNode = ConverterCapture(tree, 0.0f, 1.0f, 3.0f);
    ASSERT_NE(pNode, nullptr);
    EXPECT_FALSE(pNode->HasRegionFailed());
    EXPECT_EQ(tree.Messages().count(11), 0u);
    const std::vector<SRegionSpinePoint>& aSpine = pNode->GetRegionSpine();
    ASSERT_GE(aSpine.size(), 2u);
    // The traced samples are gone: the spine starts once, at the bottom point.
    EXPECT_NEAR((aSpine.front().m_vecCentre - tree.AxisPoint(1.0f, 0.0f)).Length(), 0.0f, 1e-4f);
    EXPECT_EQ(aSpine.front().m_fLength, 0.0f);
    // Aspect is circumference over length, so the wanted length is 2 pi r / aspect. With r = 0.5
    // and aspect 2 that is about 1.57, shorter than the 2 units between the ends, which shows that
    // the region was cut to the ratio.
    const float fWanted = 2.0f * std::numbers::pi_v<float> * pNode->GetMeanRadius() / 2.0f;
    EXPECT_NEAR(aSpine.back().m_fLength, fWanted, 0.08f);
    EXPECT_NEAR(aSpine.back().m_fLength, fWanted, fWanted * 0.05f);
}

// A converter needs exactly one mesh limb above it. Each case breaks that in its own way, and each
// has its own message; the actions must then refuse before they bake or add anything.
TEST(CConversionToolsNode, BadInputReportsAndChangesNothing)
{
    struct SCase
    {
        const char* m_szName;
        int m_nMeshNodes;
        bool m_bMeshParent;
        int m_nMessage;
    };
    const SCase aCases[] = {{"two mesh nodes", 2, true, 12}, {"branch parent", 1, false, 106}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        SConverterTree tree(0.0f, test.m_nMeshNodes, test.m_bMeshParent);
        ASSERT_NE(tree.pConverter, nullptr);
        tree.Compute();
        CConversionToolsNode* pNode = tree.Converter();
        ASSERT_NE(pNode, nullptr);
        EXPECT_EQ(tree.Messages().count(test.m_nMessage), 1u);
        EXPECT_FALSE(pNode->IsRegionValid());
        EXPECT_EQ(pNode->GetRegionHandle(CConversionToolsNode::POINT_TOP), nullptr);
        EXPECT_TRUE(pNode->GetRegionSpine().empty());

        const std::size_t uGenerators = tree.document.GetModel().GetGenerators().size();
        const std::size_t uMaterials = tree.document.GetModel().GetAssets()->GetMaterials().size();
        // The alert text is emptied so that the searches below can match only what the conversions
        // and the centring say, not something raised during the compute.
        tree.app.m_strText.clear();
        EXPECT_FALSE(pNode->ConvertToBranch(QStringLiteral("/tmp/unused.png")));
        EXPECT_FALSE(pNode->ConvertToTrunk(QStringLiteral("/tmp/unused.png")));
        // No bake means that the path passed above is never written to, so the test leaves no file
        // behind.
        EXPECT_EQ(tree.app.m_nBakes, 0);
        EXPECT_EQ(tree.document.GetModel().GetGenerators().size(), uGenerators);
        EXPECT_EQ(tree.document.GetModel().GetAssets()->GetMaterials().size(), uMaterials);
        // Two meshes make two converters: the alert names them; a lone one says its region is missing.
        EXPECT_NE(tree.app.m_strText.find(test.m_nMeshNodes > 1 ? "multiple stitches" : "no captured region"),
                  std::string::npos);
        // Centring a point needs the spine's axis: without one it fails and says so.
        SVector3 vecSnapped;
        if (test.m_bMeshParent)
        {
            EXPECT_FALSE(pNode->SnapRegionEnd(CConversionToolsNode::POINT_TOP, vecSnapped));
            EXPECT_NE(tree.app.m_strText.find("no region axis"), std::string::npos);
        }
    }
}

// One loop covers both kinds of conversion and the failure in the middle of one. The tree is built
// anew for each case, because a conversion changes the generators, the materials and the undo list
// that the next case counts.
TEST(CConversionToolsNode, ConvertsToBranchAndTrunkInOneUndoStep)
{
    struct SCase
    {
        const char* m_szName;
        bool m_bTrunk;
        bool m_bTemplatesMissing;
    };
    const SCase aCases[] = {{"branch", false, false}, {"trunk", true, false}, {"trunk without templates", true, true}};
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        SConverterTree tree(0.0f);
        ASSERT_NE(tree.pConverter, nullptr);
        ConverterSetNumber(tree.pConverter, u"Actions:Settings:Segment style", 1.0f);
        CConversionToolsNode* pNode = ConverterCapture(tree, 0.0f, 1.0f, 3.0f);
        ASSERT_NE(pNode, nullptr);
        ASSERT_FALSE(pNode->HasRegionFailed());
        // Switched only after the capture, so the converter has been built with the templates in
        // place and just the conversion itself runs without them.
        tree.app.m_bTemplatesMissing = test.m_bTemplatesMissing;
        CTreeModel& model = tree.document.GetModel();
        const std::size_t uGenerators = model.GetGenerators().size();
        const std::size_t uLinks = model.GetLinks().size();
        const std::size_t uMaterials = model.GetAssets()->GetMaterials().size();
        tree.document.FinalizeUndoStep();
        const std::size_t uSteps = tree.document.GetUndoSteps().size();

        const QString strPath = dir.filePath(QStringLiteral("bark.png"));
        const bool bDone = test.m_bTrunk ? pNode->ConvertToTrunk(strPath) : pNode->ConvertToBranch(strPath);
        // The bake has run in the failing case too: the templates are found missing only after it.
        // That is why the checks below must show that no generator or material stays behind and
        // that the converter is still visible.
        EXPECT_EQ(tree.app.m_nBakes, 1);
        EXPECT_TRUE(tree.app.m_bExportingDuringBake);
        EXPECT_FALSE(pNode->IsExportingMaps());
        EXPECT_GT(tree.app.m_nBakeWidth, 0);
        // The longer side takes the default tile size. The region is about 3.14 around and 2 long,
        // so here the width is 512 and the height about 326.
        EXPECT_EQ(std::max(tree.app.m_nBakeWidth, tree.app.m_nBakeHeight), 512);
        if (test.m_bTemplatesMissing)
        {
            EXPECT_FALSE(bDone);
            EXPECT_EQ(model.GetGenerators().size(), uGenerators);
            EXPECT_EQ(model.GetAssets()->GetMaterials().size(), uMaterials);
            EXPECT_FALSE(tree.pConverter->IsHidden());
            continue;
        }
        ASSERT_TRUE(bDone);
        ASSERT_GT(model.GetGenerators().size(), uGenerators);
        // New generators are appended, so the old count is the index of the first new one. The
        // assertion above guards the access.
        CGenerator* pNew = model.GetGenerators()[uGenerators];
        EXPECT_EQ(pNew->GetName(), test.m_bTrunk ? QStringLiteral("Trunk") : QStringLiteral("Branch"));
        // The new trunk is linked into the tree, while the new branch generator is left unlinked
        // for the user to attach.
        EXPECT_EQ(model.GetLinks().size(), uLinks + (test.m_bTrunk ? 1u : 0u));
        ASSERT_EQ(model.GetAssets()->GetMaterials().size(), uMaterials + 1);
        const std::int32_t nMaterial = model.GetAssets()->GetMaterials().back().ID;
        auto* pRows = dynamic_cast<ZelMultiProperty*>(pNew->FindProperty(u"Materials:Branch"));
        ASSERT_NE(pRows, nullptr);
        EXPECT_EQ(pRows->GetChild(0, 0)->GetInt(), nMaterial);
        const float fLength = pNode->GetRegionSpine().back().m_fLength;
        auto Value = [&](const char16_t* szKey)
        { return static_cast<CSplineProperty*>(pNew->FindProperty(szKey))->GetBaseValue(); };
        EXPECT_FLOAT_EQ(Value(u"Spine:Length:Absolute"), fLength);
        // The branch's circumference over its length is the tile's aspect: its radius is the capture's.
        EXPECT_NEAR(Value(u"Skin:Radius:Absolute"), test.m_bTrunk ? pNode->GetMeanRawRadius() : pNode->GetMeanRadius(),
                    1e-4f);
        EXPECT_FLOAT_EQ(Value(u"Displacement:Amount"), pNode->GetRelativeRadiusVariation());
        auto* pSegments = static_cast<CSplineProperty*>(pNew->FindProperty(u"Segments:Radial:Absolute"));
        ASSERT_NE(pSegments->GetProfileCurve(), nullptr);
        // The capture's detail profile is expected in the upper half of the curve: a detail of 0.2
        // becomes 0.2 x 0.5 + 0.5 = 0.6. The tolerance allows for the curve being fitted through
        // the samples.
        EXPECT_NEAR(pSegments->GetProfileCurve()->Evaluate(0.0f, nullptr), pNode->GetDetailProfile()[0] * 0.5f + 0.5f,
                    0.02f);

        ConverterExpectOneUndoStep(tree, uSteps, uGenerators, uLinks, uMaterials);
    }
}

// Saves a captured converter, loads it into a second document and compares the stored block. The
// final compute on the loaded tree then shows that these values are enough to trace the same
// region again.
TEST(CConversionToolsNode, RegionPointsRoundTripThroughTheModelFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SConverterTree tree(0.0f);
    CConversionToolsNode* pNode = ConverterCapture(tree, 0.0f, 1.25f, 2.75f);
    ASSERT_NE(pNode, nullptr);
    // Set by hand, so the file also has to carry a value that was not written by moving a region
    // end.
    pNode->SetStoredValue(9, 0.5f);
    const QString strPath = dir.filePath(QStringLiteral("converter.avp"));
    ASSERT_TRUE(tree.document.SaveModel(strPath, nullptr));

    CConverterTestApp loadedApp;
    CTreeDocument loaded;
    loadedApp.SetDocument(&loaded);
    ASSERT_TRUE(loaded.LoadModel(strPath, false));
    CConversionToolsNode* pLoaded = nullptr;
    for (CGenerator* pGenerator : loaded.GetModel().GetGenerators())
    {
        for (CNode* pCandidate : pGenerator->GetNodes())
        {
            if (auto* pConverter = dynamic_cast<CConversionToolsNode*>(pCandidate))
                pLoaded = pConverter;
        }
    }
    ASSERT_NE(pLoaded, nullptr);
    // Comparison starts at slot 2; the first two slots are left out. Exact equality is meant,
    // since saving must not round the values.
    for (int i = 2; i < CConversionToolsNode::knStoredValueCount; ++i)
        EXPECT_EQ(pLoaded->GetStoredValue(i), pNode->GetStoredValue(i)) << i;
    ASSERT_TRUE(loaded.GetModel().ComputeHeadless(0));
    EXPECT_FALSE(pLoaded->HasRegionFailed());
    EXPECT_NEAR(pLoaded->GetRegionSpine().back().m_fLength, pNode->GetRegionSpine().back().m_fLength, 1e-4f);
}

TEST(CConversionToolsNode, ConvertsInPlaceUnderTheMeshInOneUndoStep)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SConverterTree tree(0.0f);
    CConversionToolsNode* pNode = ConverterCapture(tree, 0.0f, 1.0f, 3.0f);
    ASSERT_NE(pNode, nullptr);
    ASSERT_FALSE(pNode->HasRegionFailed());
    CTreeModel& model = tree.document.GetModel();
    const QString strPath = dir.filePath(QStringLiteral("bark.png"));

    // Only a blend from below joins the new limb to the mesh.
    ConverterSetNumber(tree.pConverter, u"Region:Tiling:Blend source", 1.0f);
    // The choice is read from a computed node, so each change of the blend source is followed by a
    // compute, and the converter is looked up again afterwards.
    tree.Compute();
    tree.app.m_strText.clear();
    EXPECT_FALSE(tree.Converter()->ConvertInPlace(strPath));
    EXPECT_NE(tree.app.m_strText.find("'From below' in oder to perform"), std::string::npos);
    // The refusal comes before the bake, so no maps are written for a conversion that cannot be
    // finished.
    EXPECT_EQ(tree.app.m_nBakes, 0);
    ConverterSetNumber(tree.pConverter, u"Region:Tiling:Blend source", 0.0f);
    tree.Compute();
    pNode = tree.Converter();
    ASSERT_NE(pNode, nullptr);

    // Counted only now, after the refused attempt and the switch back, so that both lie before the
    // undo step that the conversion opens.
    const std::size_t uGenerators = model.GetGenerators().size();
    const std::size_t uLinks = model.GetLinks().size();
    const std::size_t uMaterials = model.GetAssets()->GetMaterials().size();
    tree.document.FinalizeUndoStep();
    const std::size_t uSteps = tree.document.GetUndoSteps().size();
    ASSERT_TRUE(pNode->ConvertInPlace(strPath));
    EXPECT_EQ(tree.app.m_nBakes, 1);
    // Both bake values are raised to 1 for the duration of the bake and are back at 0 in the model
    // straight after it. The application sees the first pair only because it samples them inside
    // the call.
    EXPECT_EQ(tree.app.m_afBakeValues, (std::array<float, 2>{1.0f, 1.0f}));
    EXPECT_EQ(model.GetBakeShaderValues(), (std::array<float, 2>{0.0f, 0.0f}));

    ASSERT_EQ(model.GetGenerators().size(), uGenerators + 2);
    // The stitch is added before its branch, and the levels below follow that order: one and two
    // above the mesh generator's.
    CGenerator* pStitch = model.GetGenerators()[uGenerators];
    CGenerator* pBranch = model.GetGenerators()[uGenerators + 1];
    ASSERT_EQ(pStitch->GetTypeKey(), QStringLiteral("Stitch"));
    ASSERT_EQ(pBranch->GetTypeKey(), QStringLiteral("Branch"));
    EXPECT_EQ(pStitch->GetLevel(), tree.pMeshes->GetLevel() + 1);
    EXPECT_EQ(pBranch->GetLevel(), tree.pMeshes->GetLevel() + 2);
    std::vector<CGenerator*> apUnderMesh;
    model.GetChildGenerators(tree.pMeshes, apUnderMesh);
    EXPECT_NE(std::find(apUnderMesh.begin(), apUnderMesh.end(), pStitch), apUnderMesh.end());
    EXPECT_EQ(model.GetLinks().size(), uLinks + 2);
    EXPECT_TRUE(tree.pConverter->IsHidden());
    EXPECT_TRUE(pStitch->FindProperty(u"Settings:In place")->GetBool());
    ASSERT_EQ(model.GetAssets()->GetMaterials().size(), uMaterials + 1);
    const std::int32_t nMaterial = model.GetAssets()->GetMaterials().back().ID;
    for (const auto& [pGenerator, szKey] : {std::pair{pStitch, u"Band Region:Band Material:Material"},
                                            std::pair{pBranch, u"Materials:Branch"}})
        EXPECT_EQ(static_cast<ZelMultiProperty*>(pGenerator->FindProperty(szKey))->GetChild(0, 0)->GetInt(), nMaterial);
    // The polygon budget's share along the limb: sqrt(P / 2 / aspect) / (l / r).
    const float fLength = pNode->GetRegionSpine().back().m_fLength;
    // With aspect 1.57, length 2 and radius 0.5 this is sqrt(500 / 1.57) / 4, about 17.8 / 4 =
    // 4.46. Dividing by length over radius turns the count along the limb into the relative
    // setting, which is scaled by that ratio again.
    const float fExpected = std::sqrt(1000.0f * 0.5f / pNode->GetAspectRatio()) / (fLength / pNode->GetMeanRawRadius());
    EXPECT_NEAR(static_cast<CSplineProperty*>(pBranch->FindProperty(u"Segments:Length: + Relative"))->GetBaseValue(),
                fExpected, 1e-4f);
    // The new stitch, and no other, finds its anchor at the start of the captured limb.
    SPendingStitchPlacement placement = model.GetPendingStitchPlacement();
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    // placement is a copy, so taking from it here leaves the model's own for the compute further
    // down. A request with another generator's GUID is refused and does not use the placement up,
    // as the second Take shows by succeeding.
    EXPECT_FALSE(placement.Take(tree.pMeshes->GetGUID(), vecPosition, matFrame));
    ASSERT_TRUE(placement.Take(pStitch->GetGUID(), vecPosition, matFrame));
    EXPECT_LT((vecPosition - pNode->GetRegionSpine().front().m_vecCentre).Length(), 1e-5f);
    EXPECT_FALSE(placement.m_bSet);

    // The stitch grows in the mesh and its limb from the stitch. Its first compute takes the
    // placement over, once: the stitch sits at the start of the converted region, turned as its
    // first section, and no placement is left for a later compute.
    ASSERT_TRUE(tree.Compute());
    ASSERT_EQ(pStitch->GetNodes().size(), 1u);
    EXPECT_EQ(pStitch->GetNodes().front()->GetParentNode(), tree.Mesh());
    ASSERT_FALSE(pBranch->GetNodes().empty());
    EXPECT_EQ(pBranch->GetNodes().front()->GetParentNode(), pStitch->GetNodes().front());
    EXPECT_FALSE(model.GetPendingStitchPlacement().m_bSet);
    EXPECT_LT((pStitch->GetNodes().front()->GetStartPosition() - vecPosition).Length(), 1e-3f);
    // A dot product of two unit axes above 0.999 means that they are less than about 2.6 degrees
    // apart.
    EXPECT_GT(pStitch->GetNodes().front()->GetStartFrame().GetRow(2).Dot(matFrame.GetRow(2)), 0.999f);
    // Reset by hand afterwards, it stays where the tool put it.
    CNode* pStitchTools = pStitch->GetNodes().front();
    ZelProperty* pReset = pStitchTools->FindProperty(u"Settings:Tools:Reset");
    ASSERT_NE(pReset, nullptr);
    pStitchTools->OnPropertyAction(pReset);
    ASSERT_TRUE(tree.Compute());
    // The placement is used up, so after the reset nothing pulls the stitch back: it ends more
    // than 0.01 away from the converted region's start, with its anchor at 0.
    EXPECT_GT((pStitch->GetNodes().front()->GetStartPosition() - vecPosition).Length(), 1e-2f);
    EXPECT_EQ(pStitch->GetNodes().front()->FindProperty(u"Common:Anchor:X")->GetFloat(), 0.0f);

    // The test has not finalised a step since the conversion, so the computes and the reset in
    // between must not have closed one either. Undoing it also has to show the hidden converter
    // again.
    ConverterExpectOneUndoStep(tree, uSteps, uGenerators, uLinks, uMaterials);
    EXPECT_FALSE(tree.pConverter->IsHidden());
}

// The learning sample's converter marks a stretch of its gnarled stump that captures and unwraps.
TEST(CConversionToolsNode, SampleStumpRegionCaptures)
{
    CConverterTestApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    EXPECT_TRUE(pConverter->IsRegionValid());
    EXPECT_FALSE(pConverter->HasRegionFailed());
    EXPECT_GE(pConverter->GetRegionSpine().size(), 2u);
    EXPECT_GT(pConverter->GetRegionSkin().m_uiNumIndices, 0u);
    EXPECT_GT(pConverter->GetMeanRadius(), 0.0f);
}

// Convert in place on the learning sample's stump: the stitch is placed at the bottom of the
// converted stretch with nothing to report, and its limb carries on up the stump's axis from there.
TEST(CConversionToolsNode, ConvertsInPlaceOnTheSampleStumpIntoAPlacedStitchAndItsLimb)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    CConverterTestApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    CTreeModel& model = document.GetModel();
    // Bottom and axis are copied before the conversion, so the later comparisons do not depend on
    // what the conversion and the compute after it do to the converter and its spine.
    const SVector3 vecBottom = pConverter->GetRegionSpine().front().m_vecCentre;
    const SVector3 vecAxis = pConverter->GetRegionSpine().front().m_matFrame.GetRow(2);
    const std::size_t uFirstNew = model.GetGenerators().size();
    ASSERT_TRUE(pConverter->ConvertInPlace(dir.filePath(QStringLiteral("stump.png")))) << app.m_strText;
    ASSERT_TRUE(model.ComputeHeadless(0));

    ASSERT_EQ(model.GetGenerators().size(), uFirstNew + 2);
    CGenerator* pStitch = model.GetGenerators()[uFirstNew];
    CGenerator* pBranch = model.GetGenerators()[uFirstNew + 1];
    for (CGenerator* pGenerator : {pStitch, pBranch})
    {
        SCOPED_TRACE(pGenerator->GetTypeKey().toStdString());
        std::vector<int> anMessages;
        for (const SGenerationMessageEntry& entry : pGenerator->GetMessageQueue()->m_merged.m_aEntries)
            anMessages.push_back(entry.m_nMessage);
        // The streamed front() is evaluated only when the expectation fails, which is when the
        // list has an entry, so it is not reached on an empty list.
        EXPECT_TRUE(anMessages.empty()) << anMessages.front();
        ASSERT_EQ(pGenerator->GetNodes().size(), 1u);
        EXPECT_TRUE(pGenerator->GetNodes().front()->TestState(CNode::NS_VALID_POSITION));
    }
    CNode* pStitchNode = pStitch->GetNodes().front();
    EXPECT_LT((pStitchNode->GetStartPosition() - vecBottom).Length(), 1e-3f);
    const SSkinMesh* pBand = pStitchNode->GetGeometryPartBuffer(0, 0);
    ASSERT_NE(pBand, nullptr);
    EXPECT_GT(pBand->m_uiNumIndices, 0u);

    // The limb leaves the stitch along the stump, not across it.
    CNode* pLimb = pBranch->GetNodes().front();
    EXPECT_EQ(pLimb->GetParentNode(), pStitchNode);
    const SSkinMesh* pSkin = pLimb->GetGeometryPartBuffer(0, 0);
    ASSERT_NE(pSkin, nullptr);
    ASSERT_GT(pSkin->m_uiNumVertices, 0u);
    SVector3 vecMean;
    // The average of all skin vertices stands for the middle of the limb. Seen from the bottom of
    // the stretch it must lie within about 18 degrees of the captured axis, since cos 18 is about
    // 0.95; a limb growing across the stump would give a value near 0.
    for (std::uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
        vecMean += pSkin->m_pVertices[i].m_vecPosition;
    vecMean = vecMean / float(pSkin->m_uiNumVertices);
    EXPECT_GT((vecMean - vecBottom).Normalized().Dot(vecAxis), 0.95f);
}

// The blend source decides which tiling groups can be edited and whether the custom point is
// shown: 0 enables the top group, 1 the bottom one, 2 both along with the custom point, and 3
// neither. The top point stays visible in each case.
TEST(CConversionToolsNode, BlendSourceAndFixedRegionSetWhatThePropertyBarOffers)
{
    struct SCase
    {
        int m_nSource;
        bool m_bTop;
        bool m_bBottom;
        bool m_bCustomHandle;
    };
    const SCase aCases[] = {{0, true, false, false}, {1, false, true, false}, {2, true, true, true}, {3, false, false, false}};
    // One tree serves all cases: only the blend source changes between them, and the loop sets it
    // afresh each time, so no case relies on the one before.
    SConverterTree tree(0.0f);
    ASSERT_NE(ConverterCapture(tree, 0.0f, 1.0f, 3.0f), nullptr);
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_nSource);
        ConverterSetNumber(tree.pConverter, u"Region:Tiling:Blend source", float(test.m_nSource));
        tree.Compute();
        const CConversionToolsNode* pNode = tree.Converter();
        EXPECT_EQ(pNode->IsPropertyEnabled(tree.pConverter->FindProperty(u"Region:Tiling:Top:Stretch")), test.m_bTop);
        EXPECT_EQ(pNode->IsPropertyEnabled(tree.pConverter->FindProperty(u"Region:Tiling:Bottom:Repeat")),
                  test.m_bBottom);
        EXPECT_EQ(pNode->IsRegionEndShown(CConversionToolsNode::POINT_CUSTOM), test.m_bCustomHandle);
        EXPECT_TRUE(pNode->IsRegionEndShown(CConversionToolsNode::POINT_TOP));
        ASSERT_NE(pNode->GetRegionHandle(CConversionToolsNode::POINT_TOP), nullptr);
        EXPECT_EQ(pNode->GetRegionHandle(CConversionToolsNode::POINT_TOP)->GetTranslation(),
                  pNode->GetRegionWorld(CConversionToolsNode::POINT_TOP));
    }
    // The fixed group is hidden, yet switching it on still takes the branch conversion away.
    CConversionToolsNode* pNode = tree.Converter();
    ZelProperty* pFixed = tree.pConverter->FindProperty(u"Region:Fixed:Enabled");
    ZelProperty* pConvert = tree.pConverter->FindProperty(u"Actions:Convert to branch...");
    EXPECT_FALSE(pNode->IsPropertyVisible(pFixed, nullptr, false, false));
    EXPECT_TRUE(pNode->IsPropertyEnabled(pConvert));
    pFixed->SetBool(true);
    tree.Compute();
    EXPECT_FALSE(tree.Converter()->IsPropertyEnabled(pConvert));
}

// The helpers the stitch shares: centring in the limb's section and walking a spine of a set length.
TEST(CConversionToolsNode, SharedCaptureCentresAndWalksAFixedLength)
{
    // No region is captured here. The helpers get a mesh node directly, so only the converter's
    // parent matters and a single compute is enough.
    SConverterTree tree(0.0f);
    ASSERT_TRUE(tree.Compute());
    CNode* pMesh = tree.Mesh();
    ASSERT_NE(pMesh, nullptr);
    // The helpers are called outside a converter's compute, so the test itself has to bring the
    // node's ray-cast mesh up to date first.
    pMesh->UpdateRayCastMesh();
    const SVector3 vecAxis = tree.AxisPoint(2.0f, 0.0f);
    const SVector3 vecUp = pMesh->GetStartFrame().GetRow(1);
    const SVector3 vecSide = pMesh->GetStartFrame().GetRow(0);

    struct SCase
    {
        const char* m_szName;
        SVector3 m_vecStart;
        bool m_bFails;
        SVector3 m_vecExpected;
    };
    const SCase aCases[] = {
        {"on the axis", vecAxis, false, vecAxis},
        {"off the axis", vecAxis + vecSide * 0.2f, false, vecAxis},
        {"outside the mesh", vecAxis + vecSide * 3.0f, true, vecAxis + vecSide * 3.0f},
    };
    for (const SCase& test : aCases)
    {
        SCOPED_TRACE(test.m_szName);
        bool bFailed = false;
        // Starts at -1, a value no section can have. In the failing case the mean must come back
        // as 0, which shows that the helper writes it even then, and the start point must come
        // back unmoved.
        float fMean = -1.0f;
        float fMinimum = 0.0f;
        float fMaximum = 0.0f;
        const SVector3 vecCentre =
            CenterInCrossSection(test.m_vecStart, test.m_vecStart - vecUp, *pMesh, bFailed, fMean, nullptr, &fMinimum,
                                 &fMaximum);
        EXPECT_EQ(bFailed, test.m_bFails);
        // The tube is a 24-sided polygon: its section's centre is found to a few thousandths.
        EXPECT_LT((vecCentre - test.m_vecExpected).Length(), 5e-3f);
        EXPECT_NEAR(fMean, test.m_bFails ? 0.0f : kfConverterRadius, 0.01f);
        if (!test.m_bFails)
        {
            // The tube's section is a polygon, so its radii vary between 0.5 at the corners and
            // about 0.496 at the middle of the flats, with the mean between them.
            EXPECT_LE(fMinimum, fMean);
            EXPECT_GE(fMaximum, fMean);
        }
    }

    struct SWalk
    {
        float m_fLength;
        int m_nLimit;
        bool m_bFails;
    };
    // The three walks are one that succeeds, one allowed no steps and one of no length. The last
    // two must report failure and leave only the starting sample, which the caller can still read.
    for (const SWalk& walk : {SWalk{1.3f, 100, false}, SWalk{1.3f, 0, true}, SWalk{0.0f, 100, true}})
    {
        SCOPED_TRACE(walk.m_nLimit);
        std::vector<SRegionSpinePoint> aSpine;
        float fMeanRadius = -1.0f;
        const bool bFailed = CaptureFixedLengthSpine(*pMesh, tree.AxisPoint(1.0f, 0.0f), vecUp, vecSide, walk.m_fLength,
                                                     0.25f, walk.m_nLimit, aSpine, 1.0f, fMeanRadius);
        EXPECT_EQ(bFailed, walk.m_bFails);
        if (walk.m_bFails)
        {
            EXPECT_EQ(aSpine.size(), 1u);
            continue;
        }
        // The last sample is moved back onto the length exactly.
        ASSERT_GE(aSpine.size(), 2u);
        EXPECT_FLOAT_EQ(aSpine.back().m_fLength, walk.m_fLength);
        EXPECT_FLOAT_EQ(aSpine.back().m_fV, 1.0f);
        // The walk starts at 1.0 and is 1.3 long, so on a straight tube it ends at 2.3, well
        // inside the height of 4.
        EXPECT_LT((aSpine.back().m_vecCentre - tree.AxisPoint(2.3f, 0.0f)).Length(), 1e-3f);
        EXPECT_NEAR(fMeanRadius, kfConverterRadius, 0.01f);
    }
}

TEST(CConversionToolsNode, PreviewTilesFollowTheViewAndTheRegionProportion)
{
    struct SCase
    {
        int m_nWidth;
        int m_nHeight;
        float m_fMeanRadius;
        bool m_bShowTiles;
        int m_nTileWidth;
        int m_nTileHeight;
        int m_nTiles;
    };
    // A region 4 long: int(4 / 2 pi r x tile width) high.
    const SCase aCases[] = {
        {1000, 800, 1.0f, false, 200, 127, 1},
        {1000, 800, 1.0f, true, 200, 127, 6},
        {1000, 200, 1.0f, true, 200, 127, 2},
        {1000, 20000, 1.0f, true, 200, 127, 11},
        {1000, 800, 0.0f, true, 200, 0, 1},
    };
    for (const SCase& c : aCases)
    {
        int nTileWidth = 0;
        int nTileHeight = 0;
        int nTiles = 0;
        // The tile is 200 wide, a fifth of the view, and 4 / 6.283 x 200 = 127.3 high, cut to 127.
        // A view 800 high holds about 6.3 tiles and gets 6, one of 200 holds about 1.6 and gets 2,
        // and the count stops at 11 for a very high view. A zero radius gives height 0 and one
        // tile instead of a division by zero.
        CConversionToolsNode::ComputePreviewLayout(c.m_nWidth, c.m_nHeight, 1.0f, 4.0f, c.m_fMeanRadius, c.m_bShowTiles,
                                                   nTileWidth, nTileHeight, nTiles);
        EXPECT_EQ(nTileWidth, c.m_nTileWidth) << c.m_nHeight;
        EXPECT_EQ(nTileHeight, c.m_nTileHeight) << c.m_nHeight;
        EXPECT_EQ(nTiles, c.m_nTiles) << c.m_nHeight;
    }
}

// A new converter under the stump of the learning sample, as Add > Default generator puts it there:
// its compute makes the dots at the default points and settles. A view drawing the dots rebuilds
// their matrices, which must not read as moves: each would recompute the converter and place the
// dots again, for ever.
TEST(CConversionToolsNode, NewConverterOnTheSampleStumpSettlesWithItsDots)
{
    CConverterTestApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    // Samples are found relative to the program's own directory; cleanPath resolves the ".."
    // before the file is opened.
    const QString strSamples = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + "/../samples/";
    ASSERT_TRUE(document.LoadModel(QDir::cleanPath(strSamples + QStringLiteral("Learning/Stump_shoots.avp")), false));
    CTreeModel& model = document.GetModel();
    CGenerator* pStump = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QLatin1String("Stump"))
            pStump = pGenerator;
    }
    ASSERT_NE(pStump, nullptr);
    CGenerator* pConverter = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Conversion-Tools"), pStump));
    ASSERT_NE(pConverter, nullptr);
    pConverter->SetLevel(pStump->GetLevel() + 1);
    ASSERT_TRUE(model.ComputeHeadless(0));
    // One converter on each of the stump's anchors, each with its own dots.
    ASSERT_FALSE(pConverter->GetNodes().empty());
    // These pointers are kept across the computes of the frame loop, so the test also relies on a
    // compute with nothing to do leaving the nodes in place.
    std::vector<CConversionToolsNode*> apNodes;
    for (CNode* pCandidate : pConverter->GetNodes())
    {
        auto* pNode = dynamic_cast<CConversionToolsNode*>(pCandidate);
        ASSERT_NE(pNode, nullptr);
        // Only the two region ends are compared with their world positions here; the frame loop
        // further down goes through every point, the custom one included.
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_NE(pNode->GetRegionHandle(i), nullptr) << i;
            EXPECT_LT((pNode->GetRegionHandle(i)->GetTranslation() - pNode->GetRegionWorld(i)).Length(), 1e-4f);
        }
        // The points must still be at their template defaults, bottom at 1 and top at 10 along
        // local Z. A dot that wrote its position back into the node while being placed would show
        // up as a difference here.
        EXPECT_EQ(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), SVector3(0.0f, 0.0f, 10.0f));
        EXPECT_EQ(pNode->GetRegionLocal(CConversionToolsNode::POINT_BOTTOM), SVector3(0.0f, 0.0f, 1.0f));
        apNodes.push_back(pNode);
    }

    for (int nFrame = 0; nFrame < 3; ++nFrame)
    {
        SCOPED_TRACE(nFrame);
        for (CConversionToolsNode* pNode : apNodes)
        {
            for (int i = 0; i < CConversionToolsNode::POINT_COUNT; ++i)
            {
                // Reading the matrix is the step under test, as a view does it on each frame. The
                // matrix itself is not used; only the absence of a dirty flag and of a pending
                // compute counts.
                SMatrix4x4 matDot;
                pNode->GetRegionHandle(i)->GetMatrix(matDot);
            }
            EXPECT_FALSE(pNode->TestState(CNode::NS_STRUCTURE_DIRTY));
        }
        EXPECT_FALSE(model.NeedsCompute());
        ASSERT_TRUE(model.ComputeHeadless(0));
    }
    for (CConversionToolsNode* pNode : apNodes)
        EXPECT_EQ(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), SVector3(0.0f, 0.0f, 10.0f));
}

// A dot moved by a drag of the gizmo, by a value typed in the property bar or by its Center button
// changes the tree, and each move is one undo step that puts the end back where it was.
TEST(CConversionToolsNode, MovedRegionEndsChangeTheTreeAndUndo)
{
    SConverterTree tree(0.0f);
    CConversionToolsNode* pNode = ConverterCapture(tree, 0.0f, 1.0f, 3.0f);
    ASSERT_NE(pNode, nullptr);
    ASSERT_FALSE(pNode->HasRegionFailed());
    CTreeDocument& document = tree.document;
    // Finalising and clearing the changed flag sets the baseline: everything the capture recorded
    // lies before uSteps, and IsChanged() can turn true only through the moves below.
    document.FinalizeUndoStep();
    document.SetChanged(false);
    const std::size_t uSteps = document.GetUndoSteps().size();
    const SVector3 vecTop = pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP);
    CTopoHelper* pTop = pNode->GetRegionHandle(CConversionToolsNode::POINT_TOP);
    ASSERT_NE(pTop, nullptr);
    const SVector3 vecUp = tree.Mesh()->GetStartFrame().GetRow(1);
    // The compute after an undo may replace the converter node and its dots, so the lambda renews
    // pNode and pTop, which it holds by reference. Its assertions leave the lambda only, not the
    // test.
    const auto undo = [&] {
        ASSERT_TRUE(document.ApplyUndoStep(document.GetUndoSteps(), &document.GetRedoSteps()));
        ASSERT_TRUE(tree.Compute());
        pNode = tree.Converter();
        ASSERT_NE(pNode, nullptr);
        pTop = pNode->GetRegionHandle(CConversionToolsNode::POINT_TOP);
        ASSERT_NE(pTop, nullptr);
    };

    // The gizmo: the drag begins, then moves the dot twice with the idle step between the moves.
    const SVector3 vecStart = pTop->GetTranslation();
    // The state to go back to is recorded here, before the first move. Starting with
    // SetTranslation would leave the drag without its opening record.
    pTop->BeforeManipulation();
    pTop->SetTranslation(vecStart - vecUp * 0.25f);
    document.FinalizeUndoStep();
    pTop->SetTranslation(vecStart - vecUp * 0.5f);
    document.FinalizeUndoStep();
    EXPECT_NE(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), vecTop);
    EXPECT_TRUE(document.IsChanged());
    // Two idle steps ran during the drag and still only one step was added, so a single undo goes
    // back to where the drag began and not to its midpoint.
    ASSERT_EQ(document.GetUndoSteps().size(), uSteps + 1);
    undo();
    EXPECT_EQ(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), vecTop);
    EXPECT_LT((pTop->GetTranslation() - vecStart).Length(), 1e-4f);
    EXPECT_FALSE(document.IsChanged());

    // The property bar records its container before it sets the value; the view's draw passes it on.
    ZelProperty* pY = pTop->FindProperty(u"Transform:Translation:Y");
    ASSERT_NE(pY, nullptr);
    // AddUndo must come before SetReal, since it records the dot as it is at that moment; in the
    // other order the undo would restore the typed value.
    tree.app.AddUndo(pTop, QStringLiteral("property change"), false);
    pY->SetReal(pY->GetFloat() - 0.5f);
    SMatrix4x4 matDot;
    pTop->GetMatrix(matDot);
    document.FinalizeUndoStep();
    EXPECT_NE(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), vecTop);
    EXPECT_TRUE(document.IsChanged());
    // The expected count is uSteps + 1 again, because the undo of the drag moved its step to the
    // redo list.
    ASSERT_EQ(document.GetUndoSteps().size(), uSteps + 1);
    undo();
    EXPECT_EQ(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), vecTop);

    // Center snaps the dot onto the limb's axis.
    pTop->SetTranslation(vecStart + tree.Mesh()->GetStartFrame().GetRow(2) * 0.2f);
    // The sideways shift is computed and finalised as its own step, so that undoing Center goes
    // back to the shifted point and not all the way to the captured one.
    ASSERT_TRUE(tree.Compute());
    document.FinalizeUndoStep();
    pNode = tree.Converter();
    pTop = pNode->GetRegionHandle(CConversionToolsNode::POINT_TOP);
    // Taken from the node looked up after the compute. The undo at the end must bring back exactly
    // this value, which is why it is compared without a tolerance.
    const SVector3 vecOffAxis = pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP);
    const std::size_t uBeforeCentre = document.GetUndoSteps().size();
    pTop->OnPropertyAction(pTop->FindProperty(u"Actions:Center"));
    document.FinalizeUndoStep();
    EXPECT_NE(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), vecOffAxis);
    ASSERT_EQ(document.GetUndoSteps().size(), uBeforeCentre + 1);
    undo();
    EXPECT_EQ(pNode->GetRegionLocal(CConversionToolsNode::POINT_TOP), vecOffAxis);
}

// "Vertex height map: In a displacement asset" chosen just before an action, with nothing
// recomputed since: the material's height slot takes the height map and the vertex heights become
// a displacement asset, which the new trunk's displacement reads.
TEST(CConversionToolsNode, TheVertexHeightChoiceTakesEffectWithoutARecompute)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    SConverterTree tree(0.0f);
    CConversionToolsNode* pNode = ConverterCapture(tree, 0.0f, 1.0f, 3.0f);
    ASSERT_NE(pNode, nullptr);
    ASSERT_FALSE(pNode->HasRegionFailed());
    ASSERT_TRUE(pNode->IsHeightInMaterial());
    CTreeModel& model = tree.document.GetModel();
    CAssets& assets = *model.GetAssets();
    // The displacement assets are kept in the list that GetRoughnesses returns, so its size tells
    // whether an action made a new one.
    const std::size_t uDisplacements = assets.GetRoughnesses().size();

    // As the property bar sets it: the value, then the generator's refresh.
    ZelProperty* pChoice = tree.pConverter->FindProperty(u"Actions:Settings:Vertex height map");
    ASSERT_NE(pChoice, nullptr);
    pChoice->SetInt(1);
    tree.pConverter->Refresh();
    // No compute may be added between the refresh and this call: the test is about the action
    // reading the property itself rather than the value the node kept from its last compute.
    ASSERT_TRUE(pNode->MakeNewMaterial(dir.filePath(QStringLiteral("bark.png"))));
    EXPECT_FALSE(pNode->IsHeightInMaterial());
    EXPECT_EQ(QFileInfo(QString::fromStdString(assets.GetMaterials().back().Maps[CAssets::SLOT_HEIGHT].TexFilename))
                  .fileName(),
              QStringLiteral("bark_Height.png"));
    ASSERT_EQ(assets.GetRoughnesses().size(), uDisplacements + 1);

    ASSERT_TRUE(pNode->ConvertToTrunk(dir.filePath(QStringLiteral("trunk.png"))));
    // Two in total: one from MakeNewMaterial and one from the trunk conversion, each with its own
    // bake. The trunk's displacement must name the newer of them, so it is compared with the last
    // entry.
    ASSERT_EQ(assets.GetRoughnesses().size(), uDisplacements + 2);
    CGenerator* pTrunk = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() == QLatin1String("Trunk"))
            pTrunk = pGenerator;
    }
    ASSERT_NE(pTrunk, nullptr);
    EXPECT_EQ(pTrunk->FindProperty(u"Displacement:Source")->GetInt(), assets.GetRoughnesses().back().ID);

    // Back to the material's height channel, again without a recompute.
    pChoice->SetInt(0);
    tree.pConverter->Refresh();
    ASSERT_TRUE(pNode->MakeNewMaterial(dir.filePath(QStringLiteral("again.png"))));
    EXPECT_EQ(QFileInfo(QString::fromStdString(assets.GetMaterials().back().Maps[CAssets::SLOT_HEIGHT].TexFilename))
                  .fileName(),
              QStringLiteral("again_VertexDisplacement.png"));
    // With the choice back at 0 the vertex heights go into the material's height slot, as the file
    // name shows, and the number of displacement assets stays as it was after the trunk.
    EXPECT_EQ(assets.GetRoughnesses().size(), uDisplacements + 2);
}
