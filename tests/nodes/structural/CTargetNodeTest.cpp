/*
 * Tests the target node against a fake application and a fake parent that may offer one flat
 * square to hit. Most cases go through SPlacedTarget, which links the target, chooses a style and
 * computes the spine; the results are then read as target point, aim frame or attachment frame. A
 * choice set afterwards is followed by another ComputeSpine, and by BuildGeometry where the gizmo
 * is checked. Loading state, manipulator mode and data folder come from the application, so the
 * tests set those answers before the call that depends on them.
 */
#include "nodes/structural/CTargetNode.h"

#include "assets/SMeshLod.h"
#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "mesh/SRayHit.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"
#include "nodes/structural/TargetGizmoMeshes.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/mesh/SkinMeshTestMeshes.h"
#include "tests/nodes/TestNode.h"
#include "tests/support/VectorExpect.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace
{

// An application whose answers the target node reads are the test's.
class CTargetTestApp : public CCaptureConsoleApp
{
public:
    QString GetAppDirectory() override { return m_strAppDirectory; }
    int GetManipulatorMode() override { return m_nManipulatorMode; }
    int GetVertexAttributeLayout() override { return m_nLayout; }
    bool IsLoading() override { return m_bLoading; }
    // Answers with m_afView, which the click placement test takes as the direction the viewer
    // looks in.
    std::array<float, 3> GetUpDirection() override { return m_afView; }

    QString m_strAppDirectory;
    int m_nManipulatorMode = 0;
    int m_nLayout = 9;
    bool m_bLoading = false;
    std::array<float, 3> m_afView = {0.0f, 1.0f, 0.0f};
};

// A parent with a length (so that children attach), a radius and, when asked, a square of 20 × 20
// at height 5 facing down for the target's rays.
class CSurfaceParent : public CTestNode
{
public:
    explicit CSurfaceParent(bool bSurface)
    {
        if (!bSurface)
            return;
        m_bHasMesh = true;
        // The winding sets the facing: for corners 0, 2, 1 the cross product of edges 0-2 and 0-1
        // is (20, 20, 0) x (20, 0, 0) = (0, 0, -400), which points down at a target near the
        // origin.
        FillSkinMesh(m_mesh, {{-10, -10, 5}, {10, -10, 5}, {10, 10, 5}, {-10, 10, 5}}, {0, 2, 1, 0, 3, 2});
    }

    float GetLength() const override { return 1.0f; }
    // Several expected numbers derive from this 2: the laser's reach of 8, the click distance of
    // 0.2 and the radius the target reports.
    float GetRadius() const override { return 2.0f; }
};

// Stores the choice by replacing the whole parameter. Callers follow it with ComputeSpine to bring
// the node's results up to date. The setter has to suit the record's type: integers here, reals in
// SetReal.
void SetChoice(CNode& node, int nRecord, std::int32_t nValue)
{
    SNodeParameter parameter;
    parameter.m_base.SetInt(nValue);
    node.SetParameter(nRecord, parameter);
}

void SetReal(CNode& node, int nRecord, float fValue)
{
    SNodeParameter parameter;
    parameter.m_base.SetFloat(fValue);
    node.SetParameter(nRecord, parameter);
}

// A target below the parent's square: the parent at the origin with the identity frame, the target
// linked to it (so 1.1 along the parent's x axis) and placed with the style given.
struct SPlacedTarget
{
    explicit SPlacedTarget(bool bSurface, int nStyle) : parent(bSurface)
    {
        // Linking comes before the spine is computed, because linking gives the target its offset
        // and the spine needs the parent for the ray and the frame.
        parent.AddChild(&target, true);
        SetChoice(target, CTargetNode::R_STYLE, nStyle);
        target.ComputeSpine();
    }
    // The target is destroyed before the parent, being declared after it, so it is unlinked first;
    // otherwise the parent would be left with a pointer to a dead child.
    ~SPlacedTarget() { parent.RemoveChild(&target, true); }

    // Declared first, so the application is there before the nodes are built and until both are
    // gone.
    CTargetTestApp app;
    CSurfaceParent parent;
    CTargetNode target;
};

} // namespace

TEST(CTargetNode, IdentityAndTemplate)
{
    CTargetNode node;
    const SNodeTypeIdentity& identity = GetNodeTypeIdentity(NODE_TYPE_TARGET);
    EXPECT_EQ(node.GetTypeKey(), QStringLiteral("Target"));
    EXPECT_EQ(node.GetDisplayName(), QStringLiteral("Target"));
    EXPECT_EQ(node.GetClassId(), GuidFromBytes({0xa2, 0x13, 0x30, 0xa5, 0x84, 0xe5, 0x84, 0x4c, 0x90, 0x43, 0x7d, 0xd6,
                                                0xcb, 0x2f, 0x9f, 0x1c}));
    EXPECT_EQ(node.GetGeneratorClassId(), GuidFromBytes({0xba, 0x3b, 0xb7, 0xfa, 0xca, 0xf2, 0xf6, 0x45, 0xa5, 0x71,
                                                         0x60, 0x49, 0xa2, 0x46, 0x1a, 0x9c}));
    EXPECT_EQ(node.GetEditorColor(nullptr), identity.m_afEditorColor);
    EXPECT_FLOAT_EQ(node.GetEditorColor(nullptr)[0], 192.0f / 255.0f);
    EXPECT_EQ(node.GetSeedNames(), std::vector<QString>{QStringLiteral("Random Seeds:Target")});
    ASSERT_NE(node.GetSeedCounter(0), nullptr);
    EXPECT_EQ(*node.GetSeedCounter(0), 0u);
    EXPECT_EQ(node.GetSeedCounter(1), nullptr);
    EXPECT_EQ(node.GetPropertyOrder(), (std::vector<int>{1, 0, 2, 3, 4, 5}));
    // A fresh node reports the closest-point style, although the record's default of 0 names
    // Laser, the first of the choices.
    EXPECT_EQ(node.GetStyle(), CTargetNode::STYLE_CLOSEST_POINT);
    EXPECT_TRUE(node.IsSurfaceCopyNode());
    EXPECT_TRUE(node.IsTargetOrConversionNode());
    EXPECT_EQ(node.FindOwningBranch(), nullptr);

    struct SRecord
    {
        const char* m_szKey;
        int m_nType;
        // Compared for integer records alone; the 0 given for Size is a filler, and its real
        // default of 1 is checked after the loop.
        int m_nDefault;
        int m_nChoices;
    };
    const SRecord aRecords[] = {{"Settings:Size", PT_REAL, 0, 0},         {"Settings:Style", PT_INTEGER, 0, 5},
                                {"Settings:Point:Axis", PT_INTEGER, 1, 6}, {"Settings:Point:Towards", PT_INTEGER, 0, 10},
                                {"Settings:Align:Axis", PT_INTEGER, 2, 6}, {"Settings:Align:With", PT_INTEGER, 1, 10}};
    const std::vector<SPropertyTemplate>& aTemplates = node.GetPropertyTemplates();
    ASSERT_EQ(aTemplates.size(), 6u);
    for (size_t i = 0; i < 6; ++i)
    {
        SCOPED_TRACE(i);
        EXPECT_EQ(aTemplates[i].m_strKey, QString::fromLatin1(aRecords[i].m_szKey));
        EXPECT_EQ(aTemplates[i].m_nType, aRecords[i].m_nType);
        EXPECT_EQ(aTemplates[i].m_astrEnumNames.size(), aRecords[i].m_nChoices);
        if (aRecords[i].m_nType == PT_INTEGER)
        {
            EXPECT_EQ(aTemplates[i].m_defaultValue.GetInt(), aRecords[i].m_nDefault);
        }
        // Size changes nothing but the drawing; every choice moves the target.
        EXPECT_EQ(aTemplates[i].HasA(SPropertyTemplate::kA6InvalidateNode), i != 0);
        EXPECT_EQ(aTemplates[i].HasE(SPropertyTemplate::kE3InvalidateParent), i != 0);
    }
    EXPECT_EQ(aTemplates[0].m_defaultValue.GetFloat(), 1.0f);
    EXPECT_EQ(aTemplates[1].m_astrEnumNames.join(QLatin1Char('|')),
              QStringLiteral("Laser|Closest point|Manual|Target locked|Disabled"));
    EXPECT_EQ(aTemplates[3].m_astrEnumNames.last(), QStringLiteral("Target"));

    // The factory goes by class name, CTargetNode, while the type key is Target. The made node and
    // the clone belong to the caller, hence the unique_ptr.
    std::unique_ptr<CNode> pMade(CreateNodeOfType(QStringLiteral("CTargetNode")));
    ASSERT_NE(pMade, nullptr);
    EXPECT_EQ(pMade->GetTypeKey(), QStringLiteral("Target"));
    std::unique_ptr<CNode> pClone(node.Clone());
    EXPECT_EQ(pClone->GetTypeKey(), QStringLiteral("Target"));
}

TEST(CTargetNode, LaserFindsTheParentsSurfaceAlongTheNodesZAxis)
{
    SPlacedTarget placed(true, CTargetNode::STYLE_LASER);
    CTargetNode& target = placed.target;
    EXPECT_EQ(target.GetStyle(), CTargetNode::STYLE_LASER);
    ASSERT_TRUE(target.HasTarget());
    // The ray starts at the node, (1.1, 0, 0), and climbs along Z to the square at height 5, which
    // is within its reach of 8.
    ExpectVectorNear(target.GetTargetPoint(), SVector3(1.1f, 0.0f, 5.0f), 1e-4f);
    // Y points along the surface normal, Z turns toward the surface tangent.
    ExpectVectorNear(target.GetAimFrame().GetRow(1), SVector3(0.0f, 0.0f, 1.0f), 1e-4f);
    ExpectVectorNear(target.GetAimFrame().GetRow(2), SVector3(1.0f, 0.0f, 0.0f), 1e-4f);

    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fValue = -5.0f;
    float fRadius = -5.0f;
    // The position handed to children is the target point itself, and both frames are the aim
    // frame, so children grow from the surface that was hit and not from the node.
    ASSERT_TRUE(target.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matParentFrame, fValue, fRadius,
                                          nullptr, 0, nullptr, false));
    EXPECT_EQ(vecPosition, target.GetTargetPoint());
    EXPECT_EQ(matFrame, target.GetAimFrame());
    EXPECT_EQ(matParentFrame, target.GetAimFrame());
}

TEST(CTargetNode, LaserThatMissesShowsTheSearchedRay)
{
    // Without a mesh on the parent the ray has nothing to meet. Its end is still available, 4 x 2
    // = 8 above the node, but no attachment frame is given.
    SPlacedTarget placed(false, CTargetNode::STYLE_LASER);
    CTargetNode& target = placed.target;
    EXPECT_FALSE(target.HasTarget());
    // Four parent radii along the ray.
    ExpectVectorNear(target.GetLaserEnd(), SVector3(1.1f, 0.0f, 8.0f), 1e-4f);
    SVector3 vecPosition;
    SMatrix3x3 matFrame;
    SMatrix3x3 matParentFrame;
    float fValue = 0.0f;
    float fRadius = 0.0f;
    EXPECT_FALSE(target.GetAttachmentFrame(0.5f, 0.0f, -1, vecPosition, matFrame, matParentFrame, fValue, fRadius,
                                           nullptr, 0, nullptr, false));
}

TEST(CTargetNode, ClosestPointFindsTheNearestSurface)
{
    // The square's nearest point to (1.1, 0, 0) lies straight above it, since x = 1.1 is well
    // inside -10 to 10, so the result equals the laser's.
    SPlacedTarget placed(true, CTargetNode::STYLE_CLOSEST_POINT);
    ASSERT_TRUE(placed.target.HasTarget());
    ExpectVectorNear(placed.target.GetTargetPoint(), SVector3(1.1f, 0.0f, 5.0f), 1e-4f);
}

TEST(CTargetNode, ManualPlacesChildrenAtTheNodeItself)
{
    SPlacedTarget placed(true, CTargetNode::STYLE_MANUAL);
    CTargetNode& target = placed.target;
    ASSERT_TRUE(target.HasTarget());
    ExpectVectorNear(target.GetTargetPoint(), SVector3(1.1f, 0.0f, 0.0f), 1e-4f);
    // Without a surface "Normal" is world Z: the chosen axis Y points up.
    ExpectVectorNear(target.GetAimFrame().GetRow(1), SVector3(0.0f, 0.0f, 1.0f), 1e-4f);

    // Pointing X at world Y and aligning Z with world Z.
    SetChoice(target, CTargetNode::R_POINT_AXIS, 0);
    SetChoice(target, CTargetNode::R_POINT_TOWARDS, CTargetNode::DIR_WORLD_Y);
    // The align axis is left alone, so its default of 2, the Z axis, is the one aligned.
    SetChoice(target, CTargetNode::R_ALIGN_WITH, CTargetNode::DIR_WORLD_Z);
    target.ComputeSpine();
    ExpectVectorNear(target.GetAimFrame().GetRow(0), SVector3(0.0f, 1.0f, 0.0f), 1e-4f);
    ExpectVectorNear(target.GetAimFrame().GetRow(2), SVector3(0.0f, 0.0f, 1.0f), 1e-4f);
}

TEST(CTargetNode, LockedTargetKeepsTheLastPoint)
{
    SPlacedTarget placed(true, CTargetNode::STYLE_TARGET_LOCKED);
    CTargetNode& target = placed.target;
    ASSERT_TRUE(target.HasTarget());
    // Nothing has been found yet, so the locked point is still the origin, and it counts as a
    // target all the same.
    EXPECT_EQ(target.GetTargetPoint(), SVector3());

    SetChoice(target, CTargetNode::R_STYLE, CTargetNode::STYLE_LASER);
    // This run finds the point by laser; the later run under the locked style must leave it alone.
    // Skipping this one would leave the origin in place.
    target.ComputeSpine();
    SetChoice(target, CTargetNode::R_STYLE, CTargetNode::STYLE_TARGET_LOCKED);
    target.ComputeSpine();
    ASSERT_TRUE(target.HasTarget());
    ExpectVectorNear(target.GetTargetPoint(), SVector3(1.1f, 0.0f, 5.0f), 1e-4f);
}

TEST(CTargetNode, DisabledOrUnparentedTargetsPlaceNothing)
{
    SPlacedTarget placed(true, CTargetNode::STYLE_DISABLED);
    EXPECT_FALSE(placed.target.HasTarget());
    EXPECT_FALSE(placed.target.TestState(CNode::NS_VALID_POSITION));
    EXPECT_EQ(placed.target.GetStyle(), CTargetNode::STYLE_DISABLED);

    CTargetNode lonely;
    // Manual needs no surface, so the missing parent is the sole reason for having no target here.
    SetChoice(lonely, CTargetNode::R_STYLE, CTargetNode::STYLE_MANUAL);
    lonely.ComputeSpine();
    EXPECT_FALSE(lonely.HasTarget());
    // With no parent to ask, the surface queries fall back: radius 0, no hit, and the node itself
    // as the resolved node.
    EXPECT_EQ(lonely.GetRadius(), 0.0f);
    SRayHit hit;
    EXPECT_FALSE(lonely.IntersectRay(SVector3(), SVector3(0.0f, 0.0f, 1.0f), hit));
    EXPECT_EQ(lonely.ResolveNode(), &lonely);
}

TEST(CTargetNode, SurfaceQueriesAreTheParents)
{
    SPlacedTarget placed(true, CTargetNode::STYLE_MANUAL);
    EXPECT_EQ(placed.target.GetRadius(), 2.0f);
    EXPECT_EQ(placed.target.ResolveNode(), &placed.parent);
}

TEST(CTargetNode, TargetsLinkedToOneParentStandSideBySide)
{
    CTargetTestApp app;
    CSurfaceParent parent(false);
    parent.SetBoundingBox(SBox(SVector3(-2.0f, 0.0f, 0.0f), SVector3(2.0f, 1.0f, 1.0f)));
    // The quarter turn makes the frame's first row differ from the world's X axis, so offsets
    // measured in world axes would fail.
    parent.m_matStartFrame.RotateZ(90.0f);
    CTargetNode first;
    CTargetNode second;
    parent.AddChild(&first, true);
    parent.AddChild(&second, true);
    const SVector3 vecRow0 = parent.m_matStartFrame.GetRow(0);
    const SVector3 vecRow2 = parent.m_matStartFrame.GetRow(2);
    // Linking places the target beyond the box: 2 for its reach along X plus the 1.1 seen under a
    // parent without a box gives 3.1.
    ExpectVectorNear(first.GetSurfaceCopyOffset(), vecRow0 * 3.1f, 1e-4f);
    // A second target moves one unit on along the frame's third row, so the two do not coincide.
    ExpectVectorNear(second.GetSurfaceCopyOffset() - first.GetSurfaceCopyOffset(), vecRow2, 1e-4f);

    // Reading a document in restores the offsets instead.
    app.m_bLoading = true;
    CTargetNode third;
    parent.AddChild(&third, true);
    EXPECT_EQ(third.GetSurfaceCopyOffset(), SVector3());
    for (CTargetNode* pNode : {&first, &second, &third})
        parent.RemoveChild(pNode, true);
}

TEST(CTargetNode, DocumentDataCarriesTheOffsetAndTheTarget)
{
    SPlacedTarget placed(true, CTargetNode::STYLE_LASER);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    placed.target.WriteExtraXml(xml);
    // Each vector component has an element of its own, which lets the partial document below set a
    // single one.
    EXPECT_FLOAT_EQ(xml.GetChildFloat("m_fGizmoOffset_x", 0.0f), 1.1f);
    EXPECT_FLOAT_EQ(xml.GetChildFloat("m_fTarget_z", 0.0f), 5.0f);

    CTargetNode read;
    ZelMasterXMLInterface text;
    ASSERT_TRUE(text.LoadFromString(xml.SaveToString()));
    read.ReadExtraXml(text);
    // Exact equality although 1.1 has no finite binary form, so the text must carry enough digits
    // to restore the same float.
    EXPECT_EQ(read.GetSurfaceCopyOffset(), placed.target.GetSurfaceCopyOffset());
    EXPECT_EQ(read.GetTargetPoint(), placed.target.GetTargetPoint());

    // Missing values keep what the node had.
    ZelMasterXMLInterface partial;
    ASSERT_TRUE(partial.LoadFromString("<Extra><m_fTarget_x>7</m_fTarget_x></Extra>"));
    read.ReadExtraXml(partial);
    EXPECT_EQ(read.GetTargetPoint(), SVector3(7.0f, placed.target.GetTargetPoint().y, placed.target.GetTargetPoint().z));
    EXPECT_EQ(read.GetSurfaceCopyOffset(), placed.target.GetSurfaceCopyOffset());
}

TEST(CTargetNode, GizmoFollowsTheStyleSizeAndStartFrame)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The models are looked for beside the program's folder: with the program in bin, the path
    // leads up one level and into app_data.
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("bin")));
    ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("app_data")));
    // The file object closes when the lambda returns, so the text is written out before the models
    // are loaded. A failed assertion returns from the lambda, not from the test.
    const auto Write = [&](const char* szName, const char* szText) {
        QFile file(folder.path() + QStringLiteral("/app_data/") + QString::fromLatin1(szName));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(szText);
    };
    Write("laser.obj", "v 0 0 0\nv 1 0 0\nv 0 0 2\nvn 0 1 0\nf 1//1 2//1 3//1\n");
    // Four corners in one face, which loading splits into two triangles: the 4 vertices and 6
    // indices expected at the end.
    Write("closest.obj", "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nvn 0 0 1\nf 1//1 2//1 3//1 4//1\n");

    SPlacedTarget placed(true, CTargetNode::STYLE_LASER);
    placed.app.m_strAppDirectory = folder.path() + QStringLiteral("/bin");
    placed.app.m_nLayout = 7;
    // A static call, so the models are not tied to one node; the application's folder has to be
    // set before it.
    CTargetNode::LoadGizmoMeshes();

    CTargetNode& target = placed.target;
    // The model's scale is half the size: 4 doubles it here, and 2 in the data folder test keeps
    // it as it is.
    SetReal(target, CTargetNode::R_SIZE, 4.0f);
    target.BuildGeometry(0);
    EXPECT_TRUE(target.TestState(CNode::NS_HAS_SKIN));
    CAssets::SMeshLod laser;
    laser.Filename = (folder.path() + QStringLiteral("/app_data/laser.obj")).toStdString();
    ASSERT_TRUE(laser.LoadFile());
    const SSkinMesh& gizmo = target.GetGizmoMesh();
    ASSERT_EQ(gizmo.m_uiNumVertices, laser.Vertices.size());
    ASSERT_EQ(gizmo.m_uiNumIndices, laser.Indices.size());
    SBox box;
    for (std::uint32_t i = 0; i < gizmo.m_uiNumVertices; ++i)
    {
        SCOPED_TRACE(i);
        const SMeshVertex& vertex = gizmo.m_pVertices[i];
        // Twice the model around the start position (1.1, 0, 0), in the identity start frame.
        ExpectVectorNear(vertex.m_vecPosition, SVector3(1.1f, 0.0f, 0.0f) + laser.Vertices[i].Position * 2.0f, 1e-4f);
        ExpectVectorNear(vertex.m_vecNormal, laser.Vertices[i].Normal, 1e-4f);
        EXPECT_EQ(vertex.m_uiColor, 0xFFFFFFFFu);
        EXPECT_EQ(vertex.m_fPositionW, 1.0f);
        EXPECT_FLOAT_EQ(vertex.m_sAttributes.m_afValues[0], 1.0e-4f);
        EXPECT_FLOAT_EQ(vertex.m_sAttributes.m_afValues[1], 50.5099f);
        EXPECT_EQ(vertex.m_sAttributes.m_afValues[2], 0.0f);
        // Gathers the drawn vertices for the comparison with the node's box, which bounds the
        // gizmo alone: the highest laser vertex is at 2 x 2 = 4, below the target point at 5.
        box.AddPoint(vertex.m_vecPosition);
    }
    SBox nodeBox;
    target.GetBoundingBox(nodeBox);
    EXPECT_EQ(nodeBox, box);
    std::vector<SSkinMesh*> apParts;
    target.CollectRenderParts(apParts);
    // Rendering gets the gizmo mesh itself and not a copy. The cast is needed because the getter
    // returns a const reference; just the address is compared.
    EXPECT_EQ(apParts, std::vector<SSkinMesh*>{const_cast<SSkinMesh*>(&gizmo)});

    // Every other style shows the closest-point model.
    SetChoice(target, CTargetNode::R_STYLE, CTargetNode::STYLE_MANUAL);
    target.ComputeSpine();
    target.BuildGeometry(0);
    EXPECT_EQ(target.GetGizmoMesh().m_uiNumVertices, 4u);
    EXPECT_EQ(target.GetGizmoMesh().m_uiNumIndices, 6u);
}

TEST(CTargetNode, ToolbarGroupsFollowTheManipulatorMode)
{
    CTargetTestApp app;
    CTargetNode node;
    std::vector<CArborvaneBaseObject::SToolbarGroup> aGroups;
    node.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 1u);
    EXPECT_EQ(aGroups[0].m_strLabel, QStringLiteral("Gen"));
    EXPECT_EQ(aGroups[0].m_strPattern, QStringLiteral("Generation:"));
    app.m_nManipulatorMode = 1;
    node.BuildToolbarGroups(aGroups, nullptr);
    ASSERT_EQ(aGroups.size(), 1u);
    EXPECT_EQ(aGroups[0].m_strLabel, QStringLiteral("Settings"));
    EXPECT_EQ(aGroups[0].m_strPattern, QStringLiteral("Settings:"));
}

TEST(CTargetNode, ForcePropertiesAreHidden)
{
    CTargetNode node;
    // The properties belong to another node, so the decision rests on the property handed in, and
    // Size is the counterpart that shows not everything is hidden.
    CTestNode holder;
    ZelProperty* pForce = holder.CreateProperty(QStringLiteral("Forces:Wind"), PT_REAL, 1);
    ZelProperty* pSize = holder.CreateProperty(QStringLiteral("Settings:Size"), PT_REAL, 1);
    ASSERT_NE(pForce, nullptr);
    ASSERT_NE(pSize, nullptr);
    EXPECT_FALSE(node.IsPropertyVisible(pForce, nullptr, false, false));
    EXPECT_TRUE(node.IsPropertyVisible(pSize, nullptr, false, false));
}

TEST(CTargetNode, ClickPlacementStandsInFrontOfTheSurfaceFacingTheViewer)
{
    CTargetTestApp app;
    // Click placement happens while nodes are edited; only then can the node be selected.
    app.m_nManipulatorMode = 1;
    CSurfaceParent parent(false);
    CTargetNode target;
    parent.AddChild(&target, true);
    ASSERT_NE(target.GetSurfaceCopyOffset(), SVector3());
    const char* const aszKeys[] = {"Common:Anchor:X",      "Common:Anchor:Y",      "Common:Anchor:Z",
                                   "Common:Anchor:Axis X", "Common:Anchor:Axis Y", "Common:Anchor:Axis Z",
                                   "Common:Anchor:Angle"};
    // Placement writes its result into these properties, so they have to exist beforehand.
    for (const char* szKey : aszKeys)
        ASSERT_NE(target.CreateProperty(QString::fromLatin1(szKey), PT_REAL, 0), nullptr);

    target.CreateDefaultHandDrawn(SVector3(1.0f, 2.0f, 3.0f), 1.0f, SVector3());
    EXPECT_EQ(target.GetSurfaceCopyOffset(), SVector3());
    EXPECT_TRUE(target.IsSelected());
    // A tenth of the parent's radius (2) toward the viewer, who looks along +Y.
    EXPECT_FLOAT_EQ(target.FindProperty(QStringLiteral("Common:Anchor:X"))->GetFloat(), 1.0f);
    // 2 - 0.1 x 2 = 1.8 along Y; X and Z keep the clicked values.
    EXPECT_FLOAT_EQ(target.FindProperty(QStringLiteral("Common:Anchor:Y"))->GetFloat(), 1.8f);
    EXPECT_FLOAT_EQ(target.FindProperty(QStringLiteral("Common:Anchor:Z"))->GetFloat(), 3.0f);
    // The turn carries Z onto the view direction.
    SMatrix3x3 matTurn;
    // The same turn can be written with other axes and angles, so the test rebuilds the matrix and
    // checks where Z ends up.
    matTurn.RotateAxis(SAxisAngle(target.FindProperty(QStringLiteral("Common:Anchor:Axis X"))->GetFloat(),
                                  target.FindProperty(QStringLiteral("Common:Anchor:Axis Y"))->GetFloat(),
                                  target.FindProperty(QStringLiteral("Common:Anchor:Axis Z"))->GetFloat(),
                                  target.FindProperty(QStringLiteral("Common:Anchor:Angle"))->GetFloat()));
    ExpectVectorNear(matTurn.GetRow(2), SVector3(0.0f, 1.0f, 0.0f), 1e-4f);
    parent.RemoveChild(&target, true);
}

// The build writes both gizmo models into the data folder beside the program, and the node finds
// them there: a thin beam along +Z for the laser, a small closed marker for every other style.
TEST(CTargetNode, GizmoMeshesLoadFromTheBuiltDataFolder)
{
    struct SCase
    {
        int m_nStyle;
        void (*m_pMake)(CAssets::SMeshLod&);
    };
    const SCase aCases[] = {{CTargetNode::STYLE_LASER, &MakeLaserGizmoMesh},
                            {CTargetNode::STYLE_CLOSEST_POINT, &MakeClosestGizmoMesh}};
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_nStyle);
        SPlacedTarget placed(true, c.m_nStyle);
        placed.app.m_strAppDirectory = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath();
        placed.app.m_nLayout = 7;
        CTargetNode::LoadGizmoMeshes();
        SetReal(placed.target, CTargetNode::R_SIZE, 2.0f);
        placed.target.BuildGeometry(0);

        CAssets::SMeshLod expected;
        c.m_pMake(expected);
        const SSkinMesh& gizmo = placed.target.GetGizmoMesh();
        // An empty expected model would match an empty gizmo and prove nothing.
        ASSERT_GT(expected.Indices.size(), 0u);
        EXPECT_EQ(gizmo.m_uiNumVertices, expected.Vertices.size());
        ASSERT_EQ(gizmo.m_uiNumIndices, expected.Indices.size());
        EXPECT_EQ(placed.app.TakeText(), "");

        // Size 2 draws the model at its own scale, from the start position.
        SBox box;
        placed.target.GetBoundingBox(box);
        SBox expectedBox;
        for (const SMeshLodVertex& v : expected.Vertices)
            expectedBox.AddPoint(SVector3(1.1f, 0.0f, 0.0f) + v.Position);
        ExpectVectorNear(box.m_vecMin, expectedBox.m_vecMin, 1e-4f);
        ExpectVectorNear(box.m_vecMax, expectedBox.m_vecMax, 1e-4f);
        const SVector3 vExtent = box.m_vecMax - box.m_vecMin;
        if (c.m_nStyle == CTargetNode::STYLE_LASER)
        {
            // The beam is more than twenty times as long as it is thick, and starts at the node's
            // own height instead of straddling it.
            EXPECT_GT(vExtent.z, 20.0f * vExtent.x);
            EXPECT_NEAR(box.m_vecMin.z, 0.0f, 1e-6f);
        }
        else
        {
            // The marker is as wide as it is high and stays below one unit at this size.
            EXPECT_NEAR(vExtent.x, vExtent.z, 1e-6f);
            EXPECT_LT(vExtent.x, 1.0f);
        }
    }
}
