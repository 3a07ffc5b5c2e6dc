/*
 * Checks how brush strokes and dabs change a node's freehand layers, and how the layer storage
 * beneath them behaves. A painting test opens a stroke with PaintBrushStroke, which creates the
 * freehand data and prepares the layers, then applies dabs and reads texels back through Texel. In
 * texture space a dab is placed by the hit's u and v; otherwise PaintVertexColorStroke finds the
 * surface through the ray caster. Dabs accumulate in the layers, so the order of calls inside a
 * test decides the expected numbers. The last tests use SNodeFreehandData and SRamChunk directly,
 * without a node.
 */
#include "nodes/CNode.h"

#include "framework/SMeshVertex.h"
#include "mesh/SRayHit.h"
#include "mesh/SSkinMesh.h"
#include "nodes/SNodeFreehandData.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/nodes/TestNode.h"

#include <QImage>
#include <QTemporaryDir>

#include <cmath>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// The fixed texel numbers below, such as 512 for the centre and 1022 for the last column but one,
// assume a layer 1024 texels wide.
constexpr int knSize = SNodeFreehandData::knLayerSize;
constexpr float kafWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};

// A node painted on a 2 x 2 square in z = 0 whose texture coordinates are its x and y halved, so
// texel (x, y) lies at (2 x / 1023, 2 y / 1023). The hit's barycentric u, v stand directly for the
// texture coordinate.
class CPaintNode : public CTestNode
{
public:
    CPaintNode()
    {
        // The index list splits the square into triangles 0-1-2 and 0-2-3, so its centre lies on
        // their shared diagonal. Corner 2, for example, gets position (2, 2, 0) and texture
        // coordinate (1, 1).
        std::vector<SMeshVertex> aVertices(4);
        const float afCorners[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        for (int i = 0; i < 4; ++i)
        {
            aVertices[size_t(i)].m_vecPosition = SVector3(2.0f * afCorners[i][0], 2.0f * afCorners[i][1], 0.0f);
            aVertices[size_t(i)].m_afTexCoords[0] = afCorners[i][0];
            aVertices[size_t(i)].m_afTexCoords[1] = afCorners[i][1];
        }
        m_paintMesh.AppendVertices(aVertices, {0, 1, 2, 0, 2, 3});
    }

    bool CanPaintDisplacement() const override { return true; }
    bool CanPaintColors() const override { return true; }
    // Null tells the painting code that there is nothing to paint on; m_bMesh lets a test take
    // that path.
    SSkinMesh* GetPaintMesh() override { return m_bMesh ? &m_paintMesh : nullptr; }
    // Ignores the triangle and passes u and v through, so a test can aim at a texel without
    // solving barycentric coordinates.
    bool GetPaintTexCoord(int /*nTriangle*/, float fU, float fV, float& fTexU, float& fTexV,
                          float& fAspect) const override
    {
        fTexU = fU;
        fTexV = fV;
        fAspect = 1.0f;
        return true;
    }
    void GetPaintWrap(bool& bWrapU, bool& bWrapV) const override
    {
        bWrapU = m_bWrapU;
        bWrapV = false;
    }
    bool PaintsInTextureSpace() const override { return m_bTextureSpace; }
    int GetSkinCount() const override { return m_nSkins; }

    // Reads the stored number itself, without the clamping of SRamChunk::Sample. Nothing is
    // checked, so a stroke must have prepared the layer first, and column and row must lie in 0 to
    // knSize - 1. Column 1 of row 512, for example, is element 512 x 1024 + 1 = 524289.
    float Texel(SNodeFreehandData::ELayer eLayer, int nColumn, int nRow) const
    {
        return m_pFreehand->m_aLayers[eLayer].m_pData[size_t(nRow) * knSize + size_t(nColumn)];
    }
    // Lowers both flags, so that a flag found raised later was raised after this call.
    void ClearDirty()
    {
        SetState(NS_STRUCTURE_DIRTY, false);
        SetState(NS_GEOMETRY_DIRTY, false);
    }

    SSkinMesh m_paintMesh;
    bool m_bMesh = true;
    bool m_bWrapU = false;
    bool m_bTextureSpace = true;
    int m_nSkins = 0;
};

// The point and the u, v pair must name the same place, because texture-space dabs go by u and v
// and surface dabs by the point. HitAt(0.5, 0.5) gives the point (1, 1, 0).
SRayHit HitAt(float fU, float fV)
{
    SRayHit hit;
    hit.m_vPoint = SVector3(2.0f * fU, 2.0f * fV, 0.0f);
    hit.m_fU = fU;
    hit.m_fV = fV;
    return hit;
}

} // namespace

TEST(CNodePainting, TextureDabsFollowTheBrushModes)
{
    CPaintNode node;
    node.PaintBrushStroke(0, 0);
    ASSERT_NE(node.GetFreehandData(), nullptr);
    const auto eDisp = SNodeFreehandData::LAYER_DISPLACEMENT;
    EXPECT_TRUE(node.GetFreehandData()->m_aLayers[eDisp].m_bWasClear);

    // A full-strength paint dab raises the centre by one step and leaves texels beyond the radius.
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, 1.0f, 0.0f, kafWhite, 7, 0, 0);
    // A radius of 0.01 is about 10.2 of 1024 texels, so 8 columns away is still inside but
    // weakened, and 12 columns away is outside.
    EXPECT_FLOAT_EQ(node.Texel(eDisp, 512, 512), 0.005f);
    EXPECT_EQ(node.Texel(eDisp, 512 + 12, 512), 0.0f);
    EXPECT_GT(node.Texel(eDisp, 512 + 8, 512), 0.0f);
    EXPECT_LT(node.Texel(eDisp, 512 + 8, 512), 0.005f);

    // Negative strength lowers by up to one step at the centre.
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, -1.0f, 0.0f, kafWhite, 7, 0, 0);
    // The first of the two dabs takes 0.005 back to 0 and this one goes on to -0.005, so
    // displacement may go below zero.
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, -1.0f, 0.0f, kafWhite, 7, 0, 0);
    EXPECT_NEAR(node.Texel(eDisp, 512, 512), -0.005f, 1e-7f);

    // Set moves toward the target by the step; erase toward 0.
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, 1.0f, 1.0f, kafWhite, 7, 0, 2);
    // The step is a share of the distance to the target 1: -0.005 + 1.005 x 0.005 = 0.000025.
    EXPECT_NEAR(node.Texel(eDisp, 512, 512), -0.005f + (1.0f + 0.005f) * 0.005f, 1e-7f);
    const float fBefore = node.Texel(eDisp, 512, 512);
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, 1.0f, 0.0f, kafWhite, 7, 0, 3);
    // Erasing scales what is there: 0.000025 x 0.995 = 0.000024875. The change is only about
    // 1.25e-7, hence the much tighter tolerance.
    EXPECT_NEAR(node.Texel(eDisp, 512, 512), fBefore * (1.0f - 0.005f), 1e-9f);

    // A second stroke on a painted layer keeps its data and knows it was not clear.
    node.PaintBrushStroke(0, 0);
    // The flag describes the layer as the latest stroke found it, so it was true after the first
    // stroke and is false now.
    EXPECT_FALSE(node.GetFreehandData()->m_aLayers[eDisp].m_bWasClear);
    EXPECT_NEAR(node.Texel(eDisp, 512, 512), fBefore * (1.0f - 0.005f), 1e-9f);
}

TEST(CNodePainting, TinyTextureDabChangesNothingButInvalidates)
{
    CPaintNode node;
    node.PaintBrushStroke(0, 0);
    // Lowered after the stroke has begun, so the structure flag tested at the end can only come
    // from the dab.
    node.ClearDirty();
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.5f / 1024.0f, 0.5f, 1.0f, 0.0f, kafWhite, 7, 0, 0);
    const SRamChunk& layer = node.GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT];
    // Stops at the first wrong texel; otherwise a failure could be reported for each of the 1024 x
    // 1024 texels.
    for (size_t i = 0; i < size_t(knSize) * knSize; ++i)
        ASSERT_EQ(layer.m_pData[i], 0.0f);
    // A raised flag therefore does not prove that some texel changed.
    EXPECT_TRUE(node.TestState(CNode::NS_STRUCTURE_DIRTY));
}

TEST(CNodePainting, TextureDabWrapsOnlyWhereTheNodeSaysSo)
{
    for (bool bWrap : {false, true})
    {
        CPaintNode node;
        node.m_bWrapU = bWrap;
        node.PaintBrushStroke(0, 0);
        // The dab sits on the left edge with a radius of about 5 texels. Column 1022 is close to
        // it only across the seam, so it is painted only when u wraps.
        node.PaintLayerDab(HitAt(0.0f, 0.5f), 0.005f, 0.5f, 1.0f, 0.0f, kafWhite, 7, 0, 0);
        EXPECT_GT(node.Texel(SNodeFreehandData::LAYER_DISPLACEMENT, 1, 512), 0.0f);
        EXPECT_EQ(node.Texel(SNodeFreehandData::LAYER_DISPLACEMENT, 1022, 512) > 0.0f, bWrap) << bWrap;
    }
}

TEST(CNodePainting, ColourDabsPaintOffsetsSetColourAndErase)
{
    CPaintNode node;
    // The 2 passed here and to the dabs selects the colour layers, as 0 selects displacement in
    // the other tests.
    node.PaintBrushStroke(2, 0);
    using L = SNodeFreehandData;

    // Paint adds to the masked offsets only (red and blue here).
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, 1.0f, 0.0f, kafWhite, 0b101, 2, 0);
    // A full-strength colour dab moves an offset by a whole 1.0, against 0.005 for displacement.
    EXPECT_FLOAT_EQ(node.Texel(L::LAYER_RED, 512, 512), 1.0f);
    EXPECT_EQ(node.Texel(L::LAYER_GREEN, 512, 512), 0.0f);
    EXPECT_FLOAT_EQ(node.Texel(L::LAYER_BLUE, 512, 512), 1.0f);

    // Set blends the colour in at full strength.
    const float afColor[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, 1.0f, 0.0f, afColor, 7, 2, 2);
    EXPECT_FLOAT_EQ(node.Texel(L::LAYER_PAINT_ALPHA, 512, 512), 1.0f);
    EXPECT_FLOAT_EQ(node.Texel(L::LAYER_GREEN_PAINT, 512, 512), 0.5f);

    float afVertex[4] = {0.5f, 0.5f, 0.5f, 0.3f};
    // 512.2 / 1024 falls within texel 512, away from its edge. With a paint alpha of 1 the painted
    // colour replaces the vertex colour, and the red offset of 1 painted earlier does not show in
    // the result; the vertex's own alpha stays as it was.
    node.GetFreehandData()->ApplyPaintedColor(afVertex, 512.2f / 1024.0f, 512.2f / 1024.0f);
    EXPECT_FLOAT_EQ(afVertex[0], 0.25f);
    EXPECT_FLOAT_EQ(afVertex[1], 0.5f);
    EXPECT_FLOAT_EQ(afVertex[2], 0.75f);
    EXPECT_FLOAT_EQ(afVertex[3], 0.3f);

    // Erase at full strength clears offsets and painted colour alike.
    node.PaintLayerDab(HitAt(0.5f, 0.5f), 0.01f, 0.5f, 1.0f, 0.0f, kafWhite, 7, 2, 3);
    for (auto eLayer : {L::LAYER_RED, L::LAYER_BLUE, L::LAYER_GREEN_PAINT, L::LAYER_PAINT_ALPHA})
        EXPECT_EQ(node.Texel(eLayer, 512, 512), 0.0f) << eLayer;
}

TEST(CNodePainting, SurfaceDabPaintsTexelsWithinTheRadiusOnly)
{
    // Declared before the node, so it is destroyed after it.
    CCaptureConsoleApp app;
    CPaintNode node;
    node.m_bTextureSpace = false;
    node.PaintBrushStroke(0, 0);
    // Ends the test here on failure, since the surface dabs below search for triangles through
    // this ray caster.
    ASSERT_TRUE(node.GetFreehandData()->m_rayCast.IsCommitted()) << "the ray caster needs the ray-tracing device";

    // Hit at (1, 1, 0), the square's centre, which is texel (511.5, 511.5); radius 0.2 scene units
    // is about 102 texels.
    node.PaintVertexColorStroke(HitAt(0.5f, 0.5f), 0.0f, 0.5f, 0.2f, 0.1f, 1.0f, 0.0f, kafWhite, 7, 0, 0);
    const auto eDisp = SNodeFreehandData::LAYER_DISPLACEMENT;
    EXPECT_FLOAT_EQ(node.Texel(eDisp, 512, 512), 0.005f);
    // Two units span 1023 texels, so the inner radius of 0.1 is about 51 texels and the outer one
    // about 102. The offsets 40, 77 and 110 fall inside, between and outside them.
    EXPECT_FLOAT_EQ(node.Texel(eDisp, 512 + 40, 512), 0.005f); // inside the inner radius
    const float fMiddle = node.Texel(eDisp, 512 + 77, 512);    // between the radii: weighted
    EXPECT_GT(fMiddle, 0.0f);
    EXPECT_LT(fMiddle, 0.005f);
    EXPECT_EQ(node.Texel(eDisp, 512 + 110, 512), 0.0f);
    EXPECT_EQ(node.Texel(eDisp, 0, 0), 0.0f);

    // A dab that finds no triangle changes nothing.
    SRayHit far = HitAt(0.5f, 0.5f);
    // Only the point moves; u and v still name the centre. Had the dab gone by them, the texel
    // would have risen to 0.01.
    far.m_vPoint = SVector3(10.0f, 10.0f, 10.0f);
    node.PaintVertexColorStroke(far, 0.0f, 0.5f, 0.2f, 0.1f, 1.0f, 0.0f, kafWhite, 7, 0, 0);
    EXPECT_FLOAT_EQ(node.Texel(eDisp, 512, 512), 0.005f);
}

TEST(CNodePainting, NothingHappensWithoutAPaintMesh)
{
    CPaintNode node;
    // Without a mesh the stroke creates no freehand data, and the dab after it has to cope with
    // that.
    node.m_bMesh = false;
    node.PaintBrushStroke(0, 0);
    node.PaintVertexColorStroke(HitAt(0.5f, 0.5f), 0.04f, 0.5f, 0.2f, 0.1f, 1.0f, 0.0f, kafWhite, 7, 0, 0);
    EXPECT_EQ(node.GetFreehandData(), nullptr);
}

TEST(CNodePainting, VertexEditTableHasARowPerSkinAndASlotPerLevel)
{
    CPaintNode node;
    // With a skin count of 0 the call creates nothing, not even an empty table.
    node.EnsureVertexEditTable();
    EXPECT_EQ(node.GetFreehandData(), nullptr);

    node.m_nSkins = 3;
    node.EnsureVertexEditTable();
    ASSERT_NE(node.GetFreehandData(), nullptr);
    const auto& aTable = node.GetFreehandData()->m_aVertexEdits;
    ASSERT_EQ(aTable.size(), 3u);
    for (const auto& aRow : aTable)
        EXPECT_EQ(aRow.size(), 1u); // no model: one level of detail
}

TEST(SNodeFreehandData, ColourWithoutLayersIsUnchanged)
{
    SNodeFreehandData data;
    float afColor[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    data.ApplyPaintedColor(afColor, 0.5f, 0.5f);
    // Compared exactly, because with no layers the colour must come back untouched and not merely
    // close.
    EXPECT_EQ(afColor[0], 0.1f);
    EXPECT_EQ(afColor[1], 0.2f);
    EXPECT_EQ(afColor[2], 0.3f);
    EXPECT_EQ(afColor[3], 0.4f);
}

TEST(SNodeFreehandData, PaintImageGoesWhereTheCallerSays)
{
    SNodeFreehandData data;
    QTemporaryDir dir;
    const QString strPath = dir.filePath(QStringLiteral("paint.png"));
    EXPECT_FALSE(data.ExportPaintImage(strPath)); // nothing painted

    // Allocates the colour layers; the write through m_pData below depends on it.
    data.PrepareLayers(2);
    auto& red = data.m_aLayers[SNodeFreehandData::LAYER_RED];
    // Texel column 3, row 10 (index row x width + column).
    red.m_pData[size_t(10) * knSize + 3] = 1.0f;
    ASSERT_TRUE(data.ExportPaintImage(strPath));
    QImage image(strPath);
    ASSERT_EQ(image.width(), knSize);
    // Transposed (pixel row 3, column 10), then mirrored vertically.
    EXPECT_EQ(qRed(image.pixel(10, knSize - 1 - 3)), 255);
    // This is where the texel would land if the image were mirrored but not transposed: x = 3, y =
    // 1023 - 10 = 1013.
    EXPECT_EQ(qRed(image.pixel(3, knSize - 1 - 10)), 0);
}

TEST(SRamChunk, SampleReadsTheNearestTexelAndClampsAtTheBorder)
{
    SRamChunk layer;
    // A layer that was never prepared samples as 0.
    EXPECT_EQ(layer.Sample(0.5f, 0.5f), 0.0f);
    layer.Prepare(4, false);
    // Each texel holds its own index, so a sampled value names its texel: (0.3, 0.6) gives 9,
    // which is row 2 x 4 + column 1.
    for (int i = 0; i < 16; ++i)
        layer.m_pData[size_t(i)] = float(i);
    struct SCase
    {
        float fU, fV, fExpected;
    };
    for (const SCase& c : {SCase{0.0f, 0.0f, 0.0f}, SCase{1.0f, 0.0f, 3.0f}, SCase{-0.5f, 0.0f, 0.0f},
                           SCase{0.3f, 0.6f, 9.0f}, SCase{1.0f, 1.0f, 15.0f}, SCase{0.99f, 2.0f, 15.0f}})
        EXPECT_EQ(layer.Sample(c.fU, c.fV), c.fExpected) << c.fU << ", " << c.fV;
}

TEST(SRamChunk, PrepareFillAndTranspose)
{
    SRamChunk layer;
    layer.Prepare(4, false);
    EXPECT_TRUE(layer.m_bWasClear);
    layer.m_pData[1] = 7.0f; // column 1, row 0
    // Preparing again at the same size keeps the data, and passing true adds the stroke buffer.
    layer.Prepare(4, true);
    EXPECT_FALSE(layer.m_bWasClear);
    EXPECT_EQ(layer.m_pData[1], 7.0f);
    ASSERT_NE(layer.m_pStrokeBuffer, nullptr);

    layer.Transpose();
    EXPECT_EQ(layer.m_pData[1], 0.0f);
    EXPECT_EQ(layer.m_pData[4], 7.0f); // column 0, row 1

    layer.Prepare(8, false); // another size starts again, zeroed
    EXPECT_TRUE(layer.m_bWasClear);
    EXPECT_EQ(layer.m_pData[4], 0.0f);
    // Passing false leaves no stroke buffer, although the layer had one before.
    EXPECT_EQ(layer.m_pStrokeBuffer, nullptr);

    layer.Fill(0.25f);
    // Fill does not keep the width of 8 set above; it leaves a layer 1024 texels wide.
    EXPECT_EQ(layer.m_nWidth, 1024);
    EXPECT_EQ(layer.Sample(0.9f, 0.1f), 0.25f);
    layer.Clear();
    EXPECT_FALSE(layer.HasData());
    EXPECT_TRUE(layer.m_bWasClear);
}
