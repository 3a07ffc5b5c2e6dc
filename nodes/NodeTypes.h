#pragma once

#include "framework/SGUID.h"

#include <array>
#include <cstdint>

// The 24 node types in the order of the tree model's node templates, with the identity each
// answers: the key documents and templates store, the name the editors show, the colour of its
// generators in the generation editor and the two 16-byte class identifiers.
enum ENodeType : int
{
    NODE_TYPE_START,
    NODE_TYPE_SPINE,
    NODE_TYPE_LEAF,
    NODE_TYPE_PROXY,
    NODE_TYPE_SUBDIV,
    NODE_TYPE_BRANCH,
    NODE_TYPE_LEAF_MESH,
    NODE_TYPE_BATCHED_LEAF,
    NODE_TYPE_FROND,
    NODE_TYPE_CAP,
    NODE_TYPE_FIN,
    NODE_TYPE_KNOT,
    NODE_TYPE_BRANCH_MESH,
    NODE_TYPE_CONVERSION_TOOLS,
    NODE_TYPE_STITCH,
    NODE_TYPE_TARGET,
    NODE_TYPE_ZONE,
    NODE_TYPE_CARD,
    NODE_TYPE_CAGE,
    NODE_TYPE_MESH_DETAIL,
    NODE_TYPE_DECAL,
    NODE_TYPE_BASE,
    NODE_TYPE_BASE_REF,
    NODE_TYPE_BLANK,
    NODE_TYPE_COUNT
};

struct SNodeTypeIdentity
{
    const char* m_szClassName;
    const char* m_szTypeKey;
    const char* m_szDisplayName;
    // The node base's (0, 0, 0, 0) for types that keep it.
    std::array<float, 4> m_afEditorColor;
    SGUID m_classId;
    // What generators of the type report as their own class identifier.
    SGUID m_generatorClassId;
};

// The 16 bytes in memory order.
constexpr SGUID GuidFromBytes(const std::array<std::uint8_t, 16>& auBytes)
{
    SGUID guid;
    guid.m_nData1 = std::uint32_t(auBytes[0]) | std::uint32_t(auBytes[1]) << 8 | std::uint32_t(auBytes[2]) << 16 |
                    std::uint32_t(auBytes[3]) << 24;
    guid.m_nData2 = std::uint16_t(auBytes[4] | auBytes[5] << 8);
    guid.m_nData3 = std::uint16_t(auBytes[6] | auBytes[7] << 8);
    for (int i = 0; i < 8; ++i)
        guid.m_anData4[i] = auBytes[size_t(8 + i)];
    return guid;
}

// The identity of a node type; empty texts and null identifiers outside [0, NODE_TYPE_COUNT).
const SNodeTypeIdentity& GetNodeTypeIdentity(ENodeType nType);

// The type's generator icon below the program's folder; types that choose theirs by the
// generator's settings give their plain one. Empty outside [0, NODE_TYPE_COUNT).
const char* GetNodeTypeIcon(ENodeType nType);
