/*
 * Draws the node manipulator into an 800 by 600 offscreen framebuffer and checks the picture, the
 * hovered handle and the effect of drags. Both tests work in a loop: a hit test sets the hover, a
 * draw produces pixels, and projected positions or screen outlines give the spot for the next hit
 * test or press. Project, HitTest and the pixel buffer share one coordinate system, with row 0 at
 * the bottom. The steps of a test run on one manipulator, so hover, tool, mode and undo list carry
 * over from step to step.
 */
#include "render/CNodeManipulator.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SNodeVertexEdits.h"
#include "render/COffscreenGLContext.h"
#include "tests/support/GLTestApplication.h"
#include "tests/support/ManipulatorDragTree.h"
#include "tests/support/TestPicturePath.h"

#include <QFileInfo>
#include <QImage>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
constexpr int knManipGLWidth = 800;
constexpr int knManipGLHeight = 600;

// The pixel at (x, y), bottom row first.
const std::uint8_t* ManipGLPixel(const std::vector<std::uint8_t>& aRgba, int x, int y)
{
    // Four bytes per pixel, rows packed without padding: (10, 2) starts at byte (2 * 800 + 10) * 4
    // = 6440. There is no range check, so callers must pass a point inside the picture.
    return &aRgba[std::size_t((y * knManipGLWidth + x) * 4)];
}

std::vector<std::uint8_t> ManipGLDraw(CNodeManipulator& manipulator, const SCameraView& view)
{
    // Opaque black background, so coloured or white pixels found later come from the manipulator.
    // Clearing depth keeps an earlier draw from hiding parts of this one.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, knManipGLWidth, knManipGLHeight);
    manipulator.DrawInView(view, true, false);
    std::vector<std::uint8_t> aRgba(std::size_t(knManipGLWidth * knManipGLHeight * 4));
    COffscreenGLContext::Get().ReadPixels(knManipGLWidth, knManipGLHeight, aRgba.data());
    return aRgba;
}

// Counts pixels whose red, green and blue each lie within 12 of the wanted value; alpha is
// ignored. For red 114 that accepts 102 to 126. The bytes are promoted to int before subtracting,
// so a negative difference does not wrap.
int ManipGLCount(const std::vector<std::uint8_t>& aRgba, int r, int g, int b)
{
    int n = 0;
    for (std::size_t i = 0; i + 3 < aRgba.size(); i += 4)
        if (std::abs(aRgba[i] - r) <= 12 && std::abs(aRgba[i + 1] - g) <= 12 && std::abs(aRgba[i + 2] - b) <= 12)
            ++n;
    return n;
}
} // namespace

// The bend gizmo of a branch in freehand editing: the disc shows in blue, turns yellow under the
// pointer, and the paint brush's rings show on the branch in the paint tool.
TEST(CNodeManipulatorGL, HandlesAndBrushAreDrawnWhereTheHoverFindsThem)
{
    // The application, the current context and the framebuffer are set up in this order before
    // anything is drawn. A failed ASSERT leaves the test at once.
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(knManipGLWidth, knManipGLHeight));
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;

    // 300 pixels to the right of a point on the branch, so the first picture shows the disc
    // without hover.
    const SVector3 vecOff = tree.ScreenAt(0.1f) + SVector3(300.0f, 0.0f, 0.0f);
    manipulator.HitTest(int(vecOff.x), int(vecOff.y), tree.view);
    std::vector<std::uint8_t> aRgba = ManipGLDraw(manipulator, tree.view);
    const SVector3 vecBend = manipulator.GetBuiltInHandle(CNodeManipulator::knBitBend)->m_vecPosition;
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    ASSERT_TRUE(tree.view.Project(vecBend, x, y, z));
    // Adding 0.5 before the cast rounds to the nearest pixel: 412.6 becomes 413, where a plain
    // cast would give 412.
    const std::uint8_t* pDisc = ManipGLPixel(aRgba, int(x + 0.5f), int(y + 0.5f));
    EXPECT_NEAR(pDisc[0], 114, 12); // twist blue
    EXPECT_NEAR(pDisc[1], 187, 12);
    EXPECT_NEAR(pDisc[2], 255, 12);
    // One matching pixel could be chance; more than 200 show that an area is filled.
    EXPECT_GT(ManipGLCount(aRgba, 114, 187, 255), 200);

    // Same pixel as before, now with the pointer on it, so the change of colour comes from the
    // hover alone.
    manipulator.HitTest(int(x + 0.5f), int(y + 0.5f), tree.view);
    EXPECT_EQ(manipulator.GetHoveredHandle(), manipulator.GetBuiltInHandle(CNodeManipulator::knBitBend));
    aRgba = ManipGLDraw(manipulator, tree.view);
    pDisc = ManipGLPixel(aRgba, int(x + 0.5f), int(y + 0.5f));
    EXPECT_GT(pDisc[0], 240);
    EXPECT_GT(pDisc[1], 240);
    EXPECT_LT(pDisc[2], 20);

    // With the "Rotate gizmo" option the axis rings show, and the near half of a ring can be grabbed.
    CNodeManipulator::SetRotateGizmoOn(true);
    // The pointer leaves the disc again. The picture drawn next is not looked at; the ring's
    // screen record is read after this hit test and draw, with the rings switched on.
    manipulator.HitTest(int(vecOff.x), int(vecOff.y), tree.view);
    ManipGLDraw(manipulator, tree.view);
    const SManipulatorHandle* pRingX = manipulator.GetBuiltInHandle(CNodeManipulator::knBitBendX);
    const SHandleScreenRecord& ring = manipulator.GetScreenRecord(*pRingX);
    ASSERT_EQ(ring.m_aScreenOutline.size(), 64u);
    int nNear = -1;
    // Takes the first outline point that lies in front of the ring's centre, seen along the view
    // direction, and more than 30 pixels from the bend disc, whose centre x and y still hold.
    // Nearer points could hover the disc instead of a ring. The small negative limit leaves out
    // points level with the centre.
    for (int k = 0; k < 63 && nNear < 0; ++k)
    {
        const SVector3& p = ring.m_aScreenOutline[std::size_t(k)];
        if ((ring.m_aWorldOutline[std::size_t(k)] - pRingX->m_vecPosition).Dot(tree.view.m_vDirection) < -1e-4f &&
            std::hypot(p.x - x, p.y - y) > 30.0f)
            nNear = k;
    }
    // Still -1 if no point passed both conditions; it must not be used as an index then.
    ASSERT_GE(nNear, 0);
    const SVector3& vecRing = ring.m_aScreenOutline[std::size_t(nNear)];
    manipulator.HitTest(int(vecRing.x + 0.5f), int(vecRing.y + 0.5f), tree.view);
    ASSERT_NE(manipulator.GetHoveredHandle(), nullptr);
    // The three rings can cross on screen, so a hit on any one of them counts.
    const int nRingBit = manipulator.GetHoveredHandle()->m_nBuiltInBit;
    EXPECT_TRUE(nRingBit == CNodeManipulator::knBitBendX || nRingBit == CNodeManipulator::knBitBendY ||
                nRingBit == CNodeManipulator::knBitBendZ)
        << nRingBit;
    // The option is static and outlives this manipulator, so it is put back for the steps and
    // tests that follow.
    CNodeManipulator::SetRotateGizmoOn(false);

    // Dragging the move disc along the parent slides the branch along it, one undo step.
    const SManipulatorHandle* pMove = manipulator.GetBuiltInHandle(CNodeManipulator::knBitMoveRotate);
    ASSERT_TRUE(tree.view.Project(pMove->m_vecPosition, x, y, z));
    const SHandleScreenRecord& moveRecord = manipulator.GetScreenRecord(*pMove);
    // The screen direction between the two reference points, scaled to 30 pixels. A length below
    // 29 means that the points gave no usable direction.
    const SVector3 vecAlong = (moveRecord.m_avecReference[0] - moveRecord.m_avecReference[1]).Normalized() * 30.0f;
    ASSERT_GT(vecAlong.Length(), 29.0f);
    manipulator.HitTest(int(x + 0.5f), int(y + 0.5f), tree.view);
    ASSERT_EQ(manipulator.GetHoveredHandle(), pMove);
    ZelProperty* pPosition = tree.pBranch->PrepareForEditing(CNode::CE_POSITION);
    ASSERT_NE(pPosition, nullptr);
    // Read before the press, so the comparison after the drag covers everything the drag did.
    const double dBefore = pPosition->GetReal();
    ASSERT_TRUE(manipulator.MousePress(tree.view, int(x + 0.5f), int(y + 0.5f)));
    // The move is passed twice: as the new pointer position and as the distance moved since the
    // last call.
    manipulator.HandleGizmoMouse(tree.view, int(x + vecAlong.x), int(y + vecAlong.y), vecAlong.x, vecAlong.y);
    EXPECT_TRUE(manipulator.EndDrag());
    EXPECT_GT(pPosition->GetReal(), dBefore);
    // Exactly one entry also proves that the hovering and drawing before the drag recorded
    // nothing.
    EXPECT_EQ(tree.app.m_astrUndo, std::vector<std::string>{"node manipulation"});

    // In node editing the branch's property arcs are drawn; dragging one changes its property and
    // the status line shows it as an offset.
    tree.pBranch->PrepareForEditing(CNode::CE_POSITION);
    manipulator.EnterNodeEditMode(true);
    ASSERT_FALSE(manipulator.GetNodeHandles().empty());
    manipulator.HitTest(int(vecOff.x), int(vecOff.y), tree.view);
    ManipGLDraw(manipulator, tree.view);
    const SManipulatorHandle& first = manipulator.GetNodeHandles().front();
    // A copy, so the points stay as drawn here while the hit test, press and drag below go on.
    const std::vector<SVector3> aArc = manipulator.GetScreenRecord(first).m_aScreenOutline;
    ASSERT_GE(aArc.size(), 4u);
    // The mean of three neighbouring points lies close to the middle one on a gentle curve. Index
    // 3 is why at least four points are required.
    const SVector3 vecOnArc = (aArc[1] + aArc[2] + aArc[3]) / 3.0f;
    manipulator.HitTest(int(vecOnArc.x + 0.5f), int(vecOnArc.y + 0.5f), tree.view);
    // Arcs may overlap there; the last one listed wins.
    ASSERT_NE(manipulator.GetHoveredHandle(), nullptr);
    // This may be another arc than the first one, so the property and name below are taken from
    // the hovered handle.
    const SManipulatorHandle& arc = *manipulator.GetHoveredHandle();
    // Bit 0 tells a property arc from the built-in handles.
    ASSERT_EQ(arc.m_nBuiltInBit, 0);
    ASSERT_NE(arc.m_pProperty, nullptr);
    const double dArcBefore = arc.m_pProperty->GetReal();
    // Drops the entry of the move drag, so that the check after the press sees just the new one.
    // That entry is already there before the mouse moves.
    tree.app.m_astrUndo.clear();
    ASSERT_TRUE(manipulator.MousePress(tree.view, int(vecOnArc.x + 0.5f), int(vecOnArc.y + 0.5f)));
    EXPECT_EQ(tree.app.m_astrUndo, std::vector<std::string>{"node manipulation"});
    const SVector3 vecAlongArc = (aArc.back() - aArc[1]).Normalized() * 40.0f;
    EXPECT_TRUE(manipulator.HandleGizmoMouse(tree.view, int(vecOnArc.x + vecAlongArc.x),
                                             int(vecOnArc.y + vecAlongArc.y), vecAlongArc.x, vecAlongArc.y));
    // Only a change is required, not its sign: the direction came from the first arc, while the
    // dragged one may be another.
    EXPECT_NE(arc.m_pProperty->GetReal(), dArcBefore);
    bool bFlag = true;
    // Read while the drag is still open. A property named "Angle" at 0.5 would give "Angle
    // (offset): 0.50".
    EXPECT_EQ(manipulator.GetStatusText(bFlag).toStdString(),
              QString::asprintf("%s (offset): %4.2f", qPrintable(arc.m_strName), arc.m_pProperty->GetReal())
                  .toStdString());
    manipulator.EndDrag();
    manipulator.EnterFreehandMode();

    // The paint tool puts the brush on the branch: white and black dashes of its rings.
    manipulator.SetTool(CNodeManipulator::knToolPaint);
    // The brush has to be valid without a new hit test after the tool change.
    manipulator.Attach();
    ASSERT_TRUE(manipulator.IsBrushHitValid());
    aRgba = ManipGLDraw(manipulator, tree.view);
    // Only white is counted, since the black dashes cannot be told from the black background.
    EXPECT_GT(ManipGLCount(aRgba, 255, 255, 255), 20);

    // Dragging the size ring far changes the brush size, never beyond 0..1.
    const SManipulatorHandle* pSize = manipulator.GetBuiltInHandle(CNodeManipulator::knBitPaintSize);
    const std::vector<SVector3>& aBand = manipulator.GetScreenRecord(*pSize).m_aScreenOutline;
    ASSERT_GE(aBand.size(), 4u);
    const SVector3 vecOnRing = (aBand[1] + aBand[2] + aBand[3]) / 3.0f;
    manipulator.HitTest(int(vecOnRing.x + 0.5f), int(vecOnRing.y + 0.5f), tree.view);
    ASSERT_EQ(manipulator.GetHoveredHandle(), pSize);
    ASSERT_TRUE(manipulator.MousePress(tree.view, int(vecOnRing.x + 0.5f), int(vecOnRing.y + 0.5f)));
    // The position adds up while the distance is per step: the last call is 1600 and 1200 pixels
    // from the start, well outside the picture.
    for (int nStep = 1; nStep <= 4; ++nStep)
        manipulator.HandleGizmoMouse(tree.view, int(vecOnRing.x) + 400 * nStep, int(vecOnRing.y) + 300 * nStep,
                                     400.0f, 300.0f);
    manipulator.EndDrag();
    EXPECT_NE(manipulator.GetPaintBrushSize(), 0.275f);
    EXPECT_GE(manipulator.GetPaintBrushSize(), 0.0f);
    EXPECT_LE(manipulator.GetPaintBrushSize(), 1.0f);

    // QImage uses the vector's memory without copying it, so aRgba must live until the save is
    // done. Mirroring is needed because QImage expects the top row first. The picture is the one
    // drawn before the size ring was dragged.
    QImage(aRgba.data(), knManipGLWidth, knManipGLHeight, QImage::Format_RGBA8888)
        .mirrored()
        .save(TestPicturePath(QStringLiteral("node_manipulator_overlay.png")));
    COffscreenGLContext::Get().ReleaseFramebuffer();
}

// In the vertex-edit tool every vertex of the edited branch shows as a dot; the selected ones are
// drawn yellow, edges and dots, once something selects them.
TEST(CNodeManipulatorGL, VertexEditDrawsTheSelectionOnTheEditedNode)
{
    ASSERT_TRUE(EnsureGuiApplication());
    ASSERT_TRUE(COffscreenGLContext::Get().MakeCurrent()) << "no OpenGL context";
    ASSERT_TRUE(COffscreenGLContext::Get().BindFramebuffer(knManipGLWidth, knManipGLHeight));
    SManipDragTree tree;
    ASSERT_NE(tree.pBranch, nullptr);
    CNodeManipulator& manipulator = tree.manipulator;
    manipulator.SetTool(CNodeManipulator::knToolVertexEdit);
    // Called before the edits are fetched; the mesh they point to supplies the vertex positions
    // checked at the end.
    manipulator.EnsureVertexEditData();
    const SNodeVertexEdits* pEdits = tree.pBranch->GetVertexEdits(0, 0, true);
    ASSERT_NE(pEdits, nullptr);
    ASSERT_NE(pEdits->m_pMesh, nullptr);
    // The pointer away from the branch, so that the select brush covers none of it.
    const SVector3 vecOff = tree.ScreenAt(0.1f) + SVector3(300.0f, 250.0f, 0.0f);
    manipulator.HitTest(int(vecOff.x), int(vecOff.y), tree.view);

    std::vector<std::uint8_t> aRgba = ManipGLDraw(manipulator, tree.view);
    // With nothing selected the dots are white and no pixel is yellow, so yellow found later comes
    // from the selection.
    const int nWhiteBefore = ManipGLCount(aRgba, 255, 255, 255);
    EXPECT_GT(nWhiteBefore, 20);
    EXPECT_EQ(ManipGLCount(aRgba, 255, 255, 0), 0);

    manipulator.SelectAllVertices();
    ASSERT_GT(manipulator.GetSelectedVertexCount(), 0);
    aRgba = ManipGLDraw(manipulator, tree.view);
    EXPECT_GT(ManipGLCount(aRgba, 255, 255, 0), 500);
    // The small white dot sits on top of each large yellow one.
    EXPECT_GT(ManipGLCount(aRgba, 255, 255, 255), 20);
    int nOnVertex = 0;
    int nRingYellow = 0;
    const SSkinMesh& mesh = *pEdits->m_pMesh;
    // Samples the picture beside each vertex that projects at least 8 pixels inside the border.
    // That margin keeps the sample in range: x is at most 792, so x + 4 is at most 796.
    for (std::uint32_t v = 0; v < mesh.m_uiNumVertices; ++v)
    {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        if (!tree.view.Project(mesh.m_pVertices[v].m_vecPosition, x, y, z) || x < 8.0f || y < 8.0f ||
            x > float(knManipGLWidth - 8) || y > float(knManipGLHeight - 8))
            continue;
        // Four pixels right of the centre, to get past the small white dot and onto the yellow one
        // around it.
        const std::uint8_t* pRing = ManipGLPixel(aRgba, int(x) + 4, int(y));
        ++nOnVertex;
        nRingYellow += pRing[0] > 240 && pRing[1] > 240 && pRing[2] < 20 ? 1 : 0;
    }
    ASSERT_GT(nOnVertex, 0);
    // A quarter is enough: of 100 vertices in the picture, at least 26 must show yellow.
    EXPECT_GT(nRingYellow, nOnVertex / 4);

    QImage(aRgba.data(), knManipGLWidth, knManipGLHeight, QImage::Format_RGBA8888)
        .mirrored()
        .save(TestPicturePath(QStringLiteral("node_manipulator_vertex_selection.png")));
    COffscreenGLContext::Get().ReleaseFramebuffer();
}
