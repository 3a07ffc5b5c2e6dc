/*
 * Drives an anchor against a fake node and checks what it writes back. Attach makes the anchor
 * take its placement from the node; later moves and turns are converted into the node's frame,
 * stored in its "Common:Anchor" values and followed by an invalidation. A stitch node receives the
 * surface point itself instead. Without an attached node, placements reach nobody and the parent
 * matrix is the identity.
 */
#include "scene/helpers/CAnchor.h"

#include "framework/SMatrix4x4.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "scene/helpers/IAnchorSubject.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/TestDisplayObject.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <array>

namespace
{

// A node as the anchor sees it: a placement, an orientation and the seven anchor values.
class CAnchorTestNode : public IAnchorSubject
{
public:
    // The seven values must exist before Attach, as Value and SetValue use the found property
    // without a null check.
    CAnchorTestNode()
    {
        for (const char* pKey : {"Common:Anchor:X", "Common:Anchor:Y", "Common:Anchor:Z", "Common:Anchor:Axis X",
                                 "Common:Anchor:Axis Y", "Common:Anchor:Axis Z", "Common:Anchor:Angle"})
            m_properties.CreateProperty(QLatin1String(pKey), PT_REAL, 1);
    }
    // Returns a fixed position that does not follow the anchor values, so moves in the tests are
    // measured from (2, 3, 4) unless a test changes it.
    SVector3 GetAnchorPosition() const override { return m_vecPosition; }
    SMatrix3x3 GetAnchorPlacementFrame() const override { return m_matPlacement; }
    SMatrix3x3 GetAnchorOrientation() const override { return m_matOrientation; }
    ZelPropertyContainer* GetAnchorProperties() override { return &m_properties; }
    // Counting the calls lets tests see both that a change was announced and that a call without
    // effect stayed silent.
    void InvalidateForAnchor() override { ++m_nInvalidations; }
    bool IsAnchorStitch() const override { return m_bStitch; }
    bool TurnsAnchorQuarter() const override { return m_bQuarter; }
    void GetAnchorParentMatrix(SMatrix4x4& matOut) const override
    {
        // The 9 differs from every coordinate of the node's position, so a parent matrix cannot be
        // mistaken for the node's own placement.
        matOut.SetIdentity();
        matOut.SetTranslation(SVector3(0.0f, 0.0f, 9.0f));
    }
    void ApplyAnchorToNode(const SVector3& vecPoint, const SVector3&) override { m_vecApplied = vecPoint; }

    float Value(const char* pKey) { return m_properties.FindProperty(QLatin1String(pKey))->GetFloat(); }
    void SetValue(const char* pKey, float fValue) { m_properties.FindProperty(QLatin1String(pKey))->SetReal(fValue); }

    CTestDisplayObject m_properties;
    SVector3 m_vecPosition{2.0f, 3.0f, 4.0f};
    SMatrix3x3 m_matPlacement;
    SMatrix3x3 m_matOrientation;
    bool m_bStitch = false;
    bool m_bQuarter = false;
    int m_nInvalidations = 0;
    SVector3 m_vecApplied;
};

// Looks along a chosen direction.
class CViewingApp : public CCaptureConsoleApp
{
public:
    std::array<float, 3> GetViewDirection() override { return m_afView; }
    std::array<float, 3> m_afView{0.0f, 0.0f, -1.0f};
};

// Order matters: the app is built first, and the anchor is destroyed before the node it may still
// point to.
struct SAnchorFixture
{
    CViewingApp app;
    CAnchorTestNode node;
    CAnchor anchor{nullptr};
};

} // namespace

TEST(CAnchor, MoveRaisesTheOffsetByTheMoveInTheNodeFrame)
{
    SAnchorFixture f;
    f.node.SetValue("Common:Anchor:X", 0.25f);
    f.anchor.Attach(&f.node);
    ExpectVectorNear(f.anchor.GetTranslation(), SVector3(2.0f, 3.0f, 4.0f));
    // Attaching only reads the node.
    EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:X"), 0.25f);
    const int nBefore = f.node.m_nInvalidations;

    // The move is added to the existing offset, not stored in its place: 0.25 plus a world step of
    // 1 along X gives 1.25.
    f.anchor.SetTranslation(SVector3(3.0f, 3.0f, 4.0f));
    EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:X"), 1.25f);
    EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:Y"), 0.0f);
    EXPECT_GT(f.node.m_nInvalidations, nBefore);

    // In a turned frame the same world move lands on another axis.
    f.node.m_matPlacement.RotateZ(90.0f);
    // Takes up the turned frame before the next move. The frame's X axis now points along world Y,
    // so a world step of 2 in Y raises the X offset from 1.25 to 3.25.
    f.anchor.UpdateFromProperties();
    f.anchor.SetTranslation(f.anchor.GetTranslation() + SVector3(0.0f, 2.0f, 0.0f));
    EXPECT_NEAR(f.node.Value("Common:Anchor:X"), 1.25f + 2.0f, 1e-5f);
}

TEST(CAnchor, StartAndZoneNodesGetAQuarterTurnMore)
{
    float afAngles[2] = {};
    // Both runs set 30 degrees about Z. With the flag the node stores 30 + 90 = 120 about the same
    // axis; without it, 30. The bool doubles as the array index.
    for (bool bQuarter : {false, true})
    {
        SAnchorFixture f;
        f.node.m_bQuarter = bQuarter;
        f.anchor.Attach(&f.node);
        f.anchor.SetRotation(SVector3(0.0f, 0.0f, 1.0f), 30.0f);
        afAngles[bQuarter] = f.node.Value("Common:Anchor:Angle");
        EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:Axis X"), 0.0f);
        EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:Axis Y"), 0.0f);
        EXPECT_NEAR(f.node.Value("Common:Anchor:Axis Z"), 1.0f, 1e-5f);
    }
    EXPECT_NEAR(afAngles[0], 30.0f, 1e-3f);
    EXPECT_NEAR(afAngles[1], 120.0f, 1e-3f);
}

TEST(CAnchor, FastPlacementMovesAimsOrHandsOverToAStitch)
{
    SAnchorFixture f;
    f.anchor.Attach(&f.node);
    // From (2, 3, 4) the point lies 2 further along Y, and with the unturned frame that difference
    // becomes the Y offset.
    f.anchor.PlaceAtSurfacePoint(SVector3(2.0f, 5.0f, 4.0f), false);
    EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:Y"), 2.0f);

    // The aim is measured from the node's position, still (2, 3, 4) here, so the target lies
    // straight along +X.
    f.anchor.AimAtPoint(SVector3(7.0f, 3.0f, 4.0f));
    // The z axis turned onto +X: a quarter turn about Y.
    EXPECT_NEAR(f.node.Value("Common:Anchor:Angle"), 90.0f, 1e-3f);
    EXPECT_NEAR(f.node.Value("Common:Anchor:Axis Y"), 1.0f, 1e-5f);

    // For a stitch the anchor values must stay as they are; the point goes to ApplyAnchorToNode
    // instead.
    f.node.m_bStitch = true;
    const float fBefore = f.node.Value("Common:Anchor:Y");
    f.anchor.PlaceAtSurfacePoint(SVector3(0.0f, 0.0f, 0.0f), false);
    EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:Y"), fBefore);
    ExpectVectorNear(f.node.m_vecApplied, SVector3(0.0f, 0.0f, 0.0f));
}

TEST(CAnchor, AligningFacesTheViewerAndLeavesAnAlignedAnchorAlone)
{
    SAnchorFixture f;
    // The anchor's z axis must point against the view direction, so looking along -Y gives +Y.
    f.app.m_afView = {0.0f, -1.0f, 0.0f};
    f.anchor.Attach(&f.node);
    f.anchor.OnPropertyAction(f.anchor.FindProperty(u"Tools:Align with look vector"));
    SMatrix4x4 mat;
    f.anchor.GetMatrix(mat);
    ExpectVectorNear(mat.GetAxis(2), SVector3(0.0f, 1.0f, 0.0f), 1e-5f);

    const SAxisAngle sAligned = f.anchor.GetRotation();
    const int nBefore = f.node.m_nInvalidations;
    // A second alignment must change nothing. The exact comparison catches rounding drift from a
    // recomputed rotation, and the counter catches a needless invalidation.
    f.anchor.AlignWithLookVector();
    EXPECT_EQ(f.anchor.GetRotation(), sAligned);
    EXPECT_EQ(f.node.m_nInvalidations, nBefore);
}

TEST(CAnchor, DetachedAnchorIgnoresPlacementsAndAnswersTheIdentity)
{
    SAnchorFixture f;
    f.anchor.PlaceAtSurfacePoint(SVector3(1.0f, 1.0f, 1.0f), false);
    f.anchor.SetTranslation(SVector3(1.0f, 0.0f, 0.0f));
    EXPECT_FLOAT_EQ(f.node.Value("Common:Anchor:X"), 0.0f);
    SMatrix4x4 mat;
    f.anchor.GetParentWorldMatrix(mat);
    EXPECT_EQ(mat, SMatrix4x4());
    f.anchor.Attach(&f.node);
    f.anchor.GetParentWorldMatrix(mat);
    ExpectVectorNear(mat.GetTranslation(), SVector3(0.0f, 0.0f, 9.0f));
}

TEST(CAnchor, GuidSurvivesItsExtraDataAndAMissingOneKeepsTheOwn)
{
    SAnchorFixture f;
    CAnchor other(nullptr);
    ZelMasterXMLInterface xml;
    xml.NewDocument("Extra", "");
    f.anchor.WriteExtraXml(xml);
    // Puts the cursor back on the root element, where the reader expects to start.
    xml.GoToRoot();
    other.ReadExtraXml(xml);
    EXPECT_EQ(other.GetAnchorGuid(), f.anchor.GetAnchorGuid());

    const SGUID own = f.anchor.GetAnchorGuid();
    ZelMasterXMLInterface empty;
    empty.NewDocument("Extra", "");
    empty.GoToRoot();
    // Data without a GUID must not clear or replace the one the anchor already has.
    f.anchor.ReadExtraXml(empty);
    EXPECT_EQ(f.anchor.GetAnchorGuid(), own);
}
