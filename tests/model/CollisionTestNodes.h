#pragma once

#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/STriangleChunk.h"
#include "nodes/SLeafCluster.h"
#include "tests/model/TestNodeTypes.h"

#include <QThread>

#include <array>
#include <cstdint>
#include <vector>

inline constexpr char g_szCollisionMemberKey[] = "CollisionLeaf";

// A leaf-like node with one square of its own, filed as one member of the cluster at its key. The
// square lies in the plane through vecCentre normal to axis nNormalAxis; every vertex's anchor
// sits five units below the centre, so edge hits count.
class CCollisionMemberNode : public TModelTestNode<g_szCollisionMemberKey>
{
public:
    CCollisionMemberNode(const SVector3& vecCentre, int nNormalAxis, float fHalf = 1.0f)
    {
        const int nU = (nNormalAxis + 1) % 3;
        const int nV = (nNormalAxis + 2) % 3;
        const float afCorner[4][2] = {{-fHalf, -fHalf}, {fHalf, -fHalf}, {fHalf, fHalf}, {-fHalf, fHalf}};
        for (const auto& afOffset : afCorner)
        {
            SMeshVertex vertex;
            float afPosition[3] = {vecCentre.x, vecCentre.y, vecCentre.z};
            afPosition[nU] += afOffset[0];
            afPosition[nV] += afOffset[1];
            vertex.m_vecPosition = SVector3(afPosition[0], afPosition[1], afPosition[2]);
            vertex.m_afAnchor[0] = vecCentre.x;
            vertex.m_afAnchor[1] = vecCentre.y;
            vertex.m_afAnchor[2] = vecCentre.z - 5.0f;
            m_aVertices.push_back(vertex);
        }
        m_member.m_fWeight = 1.0f;
        m_member.m_fSphereScale = 1.0f;
    }

    bool UsesLeafClusters() const override { return true; }
    void AddToLeafCluster(SLeafClusterMap& clusters, bool /*bRestore*/) override
    {
        SLeafClusterMember member = m_member;
        for (int i = 0; i < 3; ++i)
        {
            member.m_afMin[i] = 3.4028235e38f;
            member.m_afMax[i] = -3.4028235e38f;
        }
        for (const SMeshVertex& vertex : m_aVertices)
        {
            const float afPosition[3] = {vertex.m_vecPosition.x, vertex.m_vecPosition.y, vertex.m_vecPosition.z};
            for (int i = 0; i < 3; ++i)
            {
                member.m_afMin[i] = std::min(member.m_afMin[i], afPosition[i]);
                member.m_afMax[i] = std::max(member.m_afMax[i], afPosition[i]);
            }
        }
        member.m_pVertices = m_aVertices.data();
        member.m_puiIndices = m_member.m_uQuads != 0 ? m_auiQuad.data() : m_auiTriangles.data();
        member.m_uiIndexCount = m_member.m_uQuads != 0 ? 4u : 6u;
        member.m_pNode = m_bOwnsMember ? this : nullptr;
        clusters[m_afKey].AddMember(member, m_nKind, 0);
    }
    void RemoveCollisionMember(int /*nCount*/, int /*nIndex*/, bool /*bFlag*/) override
    {
        ++m_nRemovals;
        m_bToldOnOtherThread |= QThread::currentThread() != m_pOwnerThread;
    }
    void DropCollisionGeometry(std::uint32_t uPolygons) override { m_uiDropped += uPolygons; }

    bool IsRemovedByPass() const { return m_nRemovals > 0; }
    bool IsCollapsed() const
    {
        for (const SMeshVertex& vertex : m_aVertices)
        {
            if (vertex.m_vecPosition.LengthSquared() != 0.0f)
                return false;
        }
        return true;
    }
    void ResetCounts()
    {
        m_nRemovals = 0;
        m_uiDropped = 0;
        m_bToldOnOtherThread = false;
    }

    // Fields of the filed member; the box, geometry and node come from the node itself.
    SLeafClusterMember m_member;
    std::array<float, 3> m_afKey = {0.0f, 0.0f, 0.0f};
    int m_nKind = 0;
    // Without it the member has no node and the pass collapses the vertices itself.
    bool m_bOwnsMember = true;
    std::vector<SMeshVertex> m_aVertices;
    std::array<std::uint32_t, 6> m_auiTriangles = {0, 1, 2, 0, 2, 3};
    std::array<std::uint32_t, 4> m_auiQuad = {0, 1, 2, 3};

    int m_nRemovals = 0;
    std::uint32_t m_uiDropped = 0;
    bool m_bToldOnOtherThread = false;
    QThread* m_pOwnerThread = QThread::currentThread();
};
