/*
 * Pins down how an SMeshVertex is filled, interpolated and ordered. MakeVertex supplies vertices
 * with distinct positions and axes that are not unit length, so the Lerp tests can tell blended
 * fields from copied and renormalised ones. Words gives the raw float view that the constructor
 * test compares in one go. Where the application's layout matters, a CWindModeApp has to exist
 * before the vertex is made.
 */
#include "framework/SMeshVertex.h"

#include "tests/framework/WindModeApp.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace
{

// Compares as floats: a word holding -1 or 0xffffffff reads as a NaN, which is unequal even to
// itself. A whole-array comparison therefore suits the constructor's zeros but not a vertex after
// Init.
std::array<float, SMeshVertex::knWords> Words(const SMeshVertex& v)
{
    std::array<float, SMeshVertex::knWords> af;
    std::memcpy(af.data(), &v, sizeof(v));
    return af;
}

// Init runs first because the assignments below cover only some fields. The axes have lengths 2, 3
// and 4, so a Lerp that skipped renormalising would show.
SMeshVertex MakeVertex(float fBase)
{
    SMeshVertex v;
    v.Init();
    v.m_vecPosition = {fBase, fBase + 1, fBase + 2};
    v.m_vecNormal = {0, 0, 2};
    v.m_vecBinormal = {0, 3, 0};
    v.m_vecTangent = {4, 0, 0};
    v.m_afTexCoords[0] = fBase * 0.1f;
    v.m_afTexCoords[1] = fBase * 0.2f;
    v.m_afLodData[0] = fBase;
    v.m_afAnchor[2] = fBase;
    return v;
}

} // namespace

TEST(SMeshVertex, ConstructorDefaults)
{
    CWindModeApp app(6);
    const SMeshVertex v;
    const auto af = Words(v);
    std::array<float, SMeshVertex::knWords> afExpected{};
    afExpected[3] = 1.0f;
    afExpected[6] = 1.0f;
    afExpected[9] = 1.0f;
    afExpected[12] = 1.0f;
    // Layout 6 puts its two defaults at entries 8 and 9 of the attribute block, which starts at
    // word 23; hence words 31 and 32.
    afExpected[23 + 8] = 50.5099f;
    afExpected[23 + 9] = 50.5099f;
    EXPECT_EQ(af, afExpected);
    EXPECT_EQ(v.m_nPickIndex, 0);
    EXPECT_EQ(v.m_uiColor, 0u);
}

TEST(SMeshVertex, InitDefaultsLeaveWord7)
{
    CWindModeApp app(7);
    SMeshVertex v;
    v.m_fNormalW = 0.75f;
    v.m_vecPosition = {5, 5, 5};
    v.Init();
    EXPECT_EQ(v.m_vecPosition, SVector3(0, 0, 0));
    EXPECT_EQ(v.m_fPositionW, 1.0f);
    EXPECT_EQ(v.m_vecNormal, SVector3(0, 0, 1));
    EXPECT_EQ(v.m_fNormalW, 0.75f);
    EXPECT_EQ(v.m_vecBinormal, SVector3(0, 1, 0));
    EXPECT_EQ(v.m_fBinormalW, 1.0f);
    EXPECT_EQ(v.m_vecTangent, SVector3(1, 0, 0));
    EXPECT_EQ(v.m_afLodData[3], 1.0f);
    EXPECT_EQ(v.m_afAnchor[3], 1.0f);
    // Init uses layout 9, whose defaults are zeros, although the installed application answers 7.
    EXPECT_EQ(v.m_sAttributes, SVertexAttributes(9));
    EXPECT_EQ(v.m_nPickIndex, -1);
    EXPECT_EQ(v.m_uiColor, 0xffffffffu);
}

TEST(SMeshVertex, LerpAtZeroKeepsPlainWordsAndRenormalises)
{
    const SMeshVertex a = MakeVertex(1.0f);
    const SMeshVertex b = MakeVertex(10.0f);
    SMeshVertex r;
    // A weight of 0 is no plain copy of a: the axes are still normalised, from (0, 0, 2) to (0, 0,
    // 1).
    SMeshVertex::Lerp(r, a, b, 0.0f, 9);
    EXPECT_EQ(r.m_vecPosition, a.m_vecPosition);
    EXPECT_EQ(r.m_afTexCoords[1], a.m_afTexCoords[1]);
    EXPECT_EQ(r.m_afLodData[0], a.m_afLodData[0]);
    EXPECT_EQ(r.m_afAnchor[2], a.m_afAnchor[2]);
    EXPECT_EQ(r.m_vecNormal, SVector3(0, 0, 1));
    EXPECT_EQ(r.m_vecBinormal, SVector3(0, 1, 0));
    EXPECT_EQ(r.m_vecTangent, SVector3(1, 0, 0));
    EXPECT_EQ(r.m_fBinormalW, 1.0f);
}

TEST(SMeshVertex, LerpMidway)
{
    SMeshVertex a = MakeVertex(0.0f);
    SMeshVertex b = MakeVertex(2.0f);
    // The pick index is an identifier, so the result takes 7 from the first input, not the average
    // 8.
    a.m_nPickIndex = 7;
    b.m_nPickIndex = 9;
    a.m_uiColor = 0x00ff00ffu;
    b.m_uiColor = 0xff00ff00u;
    a.m_vecNormal = {0, 0, 0};
    b.m_vecNormal = {0, 0, 0};
    a.m_fNormalW = 0.0f;
    b.m_fNormalW = 4.0f;

    SMeshVertex r;
    SMeshVertex::Lerp(r, a, b, 0.5f, 9);
    EXPECT_EQ(r.m_vecPosition, SVector3(1, 2, 3));
    EXPECT_EQ(r.m_nPickIndex, 7);
    // 0 and 255 meet at 128 in every byte.
    EXPECT_EQ(r.m_uiColor, 0x80808080u);
    // A zero normal stays zero; the fourth component is interpolated, not normalised.
    EXPECT_EQ(r.m_vecNormal, SVector3(0, 0, 0));
    EXPECT_EQ(r.m_fNormalW, 2.0f);

    // The result may be one of the inputs.
    SMeshVertex::Lerp(a, a, b, 0.5f, 9);
    EXPECT_EQ(Words(a)[0], Words(r)[0]);
    EXPECT_EQ(a.m_uiColor, r.m_uiColor);
    EXPECT_EQ(a.m_nPickIndex, 7);
}

TEST(SMeshVertex, LessOrdersWordByWord)
{
    SMeshVertex a;
    a.Init();
    SMeshVertex b = a;
    EXPECT_FALSE(SMeshVertex::Less(a, b));
    b.m_afTexCoords[0] = 0.5f;
    EXPECT_TRUE(SMeshVertex::Less(a, b));
    EXPECT_FALSE(SMeshVertex::Less(b, a));
    // An earlier word decides before a later one.
    a.m_vecPosition.x = 1.0f;
    EXPECT_TRUE(SMeshVertex::Less(b, a));
}

TEST(SMeshVertex, LessPosition3UsesTolerance)
{
    struct SCase
    {
        const char* pName;
        SVector3 a;
        SVector3 b;
        bool bLess;
    };
    // A difference of 0.000009 counts as equal both ways round; a real difference in x settles the
    // order whatever y and z say.
    const SCase aCases[] = {
        {"within tolerance", {0, 0, 0}, {0.000009f, 0, 0}, false},
        {"within tolerance reversed", {0.000009f, 0, 0}, {0, 0, 0}, false},
        {"x decides", {0, 5, 5}, {1, 0, 0}, true},
        {"equal x, y decides", {1, 0, 9}, {1, 1, 0}, true},
        {"equal x and y, z decides", {1, 1, 2}, {1, 1, 1}, false},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pName);
        EXPECT_EQ(LessPosition3(c.a, c.b), c.bLess);
    }
}
