/*
 * Checks the parts of ZelImmediateModeBuffer that work without OpenGL: vertex counting, the choice
 * of primitive and drawing with no indices. The application object decides through
 * CanUseFastRendering whether FinishVertices may upload.
 */
#include "framework/ZelImmediateModeBuffer.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

namespace
{

// An application that uses no buffer objects: uploads stay away from OpenGL.
class CNoBuffersApp : public CCaptureConsoleApp
{
public:
    bool CanUseFastRendering() override { return false; }
};

} // namespace

TEST(ZelImmediateModeBuffer, CountsVerticesByCoordinatesAndKeepsArraysWithoutBufferObjects)
{
    CNoBuffersApp app;
    ZelImmediateModeBuffer buffer(200);
    buffer.SetCoordinatesPerVertex(3);
    buffer.Positions().assign(12, 1.0f);
    buffer.Colors().assign(4, 0xFF00FF00u);
    // 12 coordinates at 3 per vertex make 4 vertices.
    EXPECT_EQ(buffer.GetVertexCount(), 4);
    buffer.FinishVertices();
    // Without an upload the arrays must survive FinishVertices, as they remain the only copy of
    // the data. Stride -1 and name 0 mark that no buffer object exists.
    EXPECT_EQ(buffer.Positions().size(), 12u);
    EXPECT_EQ(buffer.Colors().size(), 4u);
    EXPECT_EQ(buffer.GetStride(), -1);
    EXPECT_EQ(buffer.GetVertexBufferName(), 0u);
}

TEST(ZelImmediateModeBuffer, DrawKindsChooseTheirPrimitives)
{
    struct SCase
    {
        int m_nKind;
        unsigned m_uPrimitive;
    };
    // Kind 42 is outside the table and falls back to the same primitive as kind 6.
    const SCase aCases[] = {{0, 0x0000}, {1, 0x0003}, {2, 0x0002}, {3, 0x0001}, {4, 0x0005},
                            {5, 0x0006}, {6, 0x0004}, {7, 0x0008}, {8, 0x0007}, {42, 0x0004}};
    for (const SCase& c : aCases)
        EXPECT_EQ(ZelImmediateModeBuffer::PrimitiveOfKind(c.m_nKind), c.m_uPrimitive) << c.m_nKind;
}

TEST(ZelImmediateModeBuffer, EmptyIndexListDrawsNothingAndSucceeds)
{
    CNoBuffersApp app;
    ZelImmediateModeBuffer buffer(4);
    // No context exists here, so having nothing to draw must count as success without needing one.
    EXPECT_TRUE(buffer.Draw(6));
}
