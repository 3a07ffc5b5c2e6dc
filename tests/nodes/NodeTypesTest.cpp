#include "nodes/NodeTypes.h"
#include "tests/support/GuidBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

namespace
{
} // namespace

TEST(NodeTypes, TableListsTheTypesInTemplateOrder)
{
    const char* aszKeys[NODE_TYPE_COUNT] = {
        "Tree",       "Spine",  "Leaf",   "Proxy",  "SubDiv", "Branch",     "Leaf Mesh", "BatchedLeaf",
        "Frond",      "Cap",    "Fin",    "Knot",   "BranchMesh", "Conversion-Tools", "Stitch", "Target",
        "Zone",       "Card",   "Cage",   "MeshDetail", "Decal", "Base", "BaseRef", "Blank"};
    for (int i = 0; i < NODE_TYPE_COUNT; ++i)
    {
        SCOPED_TRACE(i);
        const SNodeTypeIdentity& identity = GetNodeTypeIdentity(ENodeType(i));
        EXPECT_EQ(std::string(identity.m_szTypeKey), aszKeys[i]);
        EXPECT_FALSE(identity.m_classId.IsNull());
        EXPECT_FALSE(identity.m_generatorClassId.IsNull());
    }
}

TEST(NodeTypes, IdentifiersAreTheSixteenBytesInMemoryOrder)
{
    const SNodeTypeIdentity& start = GetNodeTypeIdentity(NODE_TYPE_START);
    EXPECT_TRUE(HasBytes(start.m_classId, {0x0c, 0xed, 0x80, 0x1d, 0xc0, 0xbd, 0xa7, 0x48, 0x82, 0x8d, 0x1d, 0x6d,
                                           0xf3, 0x25, 0xd6, 0xb2}));
    // Given as two 64-bit words, low word first.
    const SNodeTypeIdentity& spine = GetNodeTypeIdentity(NODE_TYPE_SPINE);
    const std::uint64_t auWords[2] = {0x4d2f3756f9e5f5b6ull, 0x4b10a70b5983468aull};
    EXPECT_EQ(std::memcmp(&spine.m_classId, auWords, 16), 0);
    // Given as four 32-bit words.
    const std::uint32_t auSpineType[4] = {0x4276b3abu, 0x4e86f487u, 0x982531bbu, 0xb5704bf9u};
    EXPECT_EQ(std::memcmp(&spine.m_generatorClassId, auSpineType, 16), 0);
    // Fins and fronds share their generators' identifier, as do knots and branch meshes.
    EXPECT_EQ(GetNodeTypeIdentity(NODE_TYPE_FIN).m_generatorClassId,
              GetNodeTypeIdentity(NODE_TYPE_FROND).m_generatorClassId);
    EXPECT_EQ(GetNodeTypeIdentity(NODE_TYPE_KNOT).m_generatorClassId,
              GetNodeTypeIdentity(NODE_TYPE_BRANCH_MESH).m_generatorClassId);
}

TEST(NodeTypes, NamesAndColours)
{
    struct SCase
    {
        ENodeType m_eType;
        const char* m_szDisplayName;
        std::array<float, 4> m_afColor;
    };
    const SCase aCases[] = {
        {NODE_TYPE_BATCHED_LEAF, "Batched leaf", {48 / 255.0f, 159 / 255.0f, 98 / 255.0f, 1.0f}},
        {NODE_TYPE_CONVERSION_TOOLS, "Mesh converter", {0.0f, 0.0f, 0.0f, 1.0f}},
        {NODE_TYPE_BASE_REF, "Reference", {0.5686275f, 0.64705884f, 0.78431374f, 1.0f}},
        {NODE_TYPE_BRANCH_MESH, "Mesh", {148 / 255.0f, 84 / 255.0f, 31 / 255.0f, 1.0f}},
        {NODE_TYPE_LEAF, "Leaf", {0.0f, 0.0f, 0.0f, 0.0f}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szDisplayName);
        const SNodeTypeIdentity& identity = GetNodeTypeIdentity(c.m_eType);
        EXPECT_EQ(std::string(identity.m_szDisplayName), c.m_szDisplayName);
        for (int i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(identity.m_afEditorColor[size_t(i)], c.m_afColor[size_t(i)]);
    }
}

TEST(NodeTypes, OutOfRangeTypeHasNoIdentity)
{
    EXPECT_EQ(std::string(GetNodeTypeIdentity(NODE_TYPE_COUNT).m_szTypeKey), "");
    EXPECT_TRUE(GetNodeTypeIdentity(ENodeType(-1)).m_classId.IsNull());
}
