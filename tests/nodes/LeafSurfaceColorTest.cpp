#include "nodes/LeafSurfaceColor.h"

#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "tests/support/VectorExpect.h"

#include <gtest/gtest.h>

#include <cstdint>

TEST(LeafSurfaceColor, UnpacksRedGreenBlueFromTheLowBytes)
{
    ExpectVectorNear(UnpackLeafColor(0xff3366ffu), SVector3(1.0f, 0.4f, 0.2f));
}

TEST(LeafSurfaceColor, ReadsTheFirstCornerOfATriangleTheSkinHolds)
{
    SSkinMesh skin;
    skin.ResizeVertices(3);
    for (std::uint32_t v = 0; v < 3; ++v)
        skin.m_pVertices[v].m_uiColor = 0x000000ffu << (8 * v);
    skin.ResizeIndices(6);
    // The second triangle names a vertex the skin does not have.
    const std::uint32_t auIndices[6] = {1, 2, 0, 7, 0, 1};
    for (std::uint32_t i = 0; i < 6; ++i)
        skin.m_pIndices[i] = auIndices[i];

    struct SCase
    {
        std::uint32_t m_uiTriangle;
        SVector3 m_vecExpected;
    };
    const SCase aCases[] = {
        {0, SVector3(0.0f, 1.0f, 0.0f)},
        {1, SVector3()},
        {2, SVector3()},
        {0xffffffffu, SVector3()},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_uiTriangle);
        ExpectVectorNear(LeafSurfaceColor(skin, c.m_uiTriangle), c.m_vecExpected);
    }
}
