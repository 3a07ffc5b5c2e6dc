#include "model/CTreeModel.h"

#include "framework/SBox.h"
#include "framework/SMeshVertex.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/SampleTree.h"

#include <QString>

#include <string>
#include <vector>

#include <gtest/gtest.h>

// A leaf's vertices turn about its own pivot in wind. Handing its skin to the render buffers wrote
// the skin's cleared anchor, the tree's origin, over every pivot of leaf meshes and cards, and in
// wind every leaf of the palm, the hazel or the linden swung round the foot of the tree. Exports
// hand the skins over by the same rule.
TEST(CTreeModelLeafPivots, LeavesHandedToTheRenderBuffersKeepTheirOwnPivots)
{
    struct SCase
    {
        const char* m_szSample;
        const char* m_szGenerator;
    };
    const SCase aCases[] = {
        {"VFX/Coconut_palm.avp", "Leaflets"},
        {"Learning/Hazel.avp", "Leaves"},
        {"Games/Linden.avp", "Leaf cards"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(std::string(c.m_szSample) + " " + c.m_szGenerator);
        SSampleTree tree;
        tree.m_app.m_nVertexAttributeLayout = 7;
        ASSERT_TRUE(tree.Load(c.m_szSample));
        CTreeModel& model = tree.Model();
        ASSERT_TRUE(model.ComputeHeadless(0));
        CGenerator* pLeaves = nullptr;
        for (CGenerator* pGenerator : model.GetComputeOrder())
        {
            // What the window's first draw does: every row of the tree goes into render buffers.
            pGenerator->RefreshRenderRow(0, 1, false);
            if (pGenerator->GetName() == QString::fromLatin1(c.m_szGenerator))
                pLeaves = pGenerator;
        }
        ASSERT_NE(pLeaves, nullptr);
        int nLeaves = 0;
        int nStray = 0;
        for (CNode* pNode : pLeaves->GetNodes())
        {
            if (pNode == nullptr)
                continue;
            std::vector<SSkinMesh*> apParts;
            pNode->CollectRenderParts(apParts);
            SBox box;
            pNode->GetBoundingBox(box);
            if (apParts.empty() || !box.IsValid())
                continue;
            ++nLeaves;
            const SVector3 vecMargin = (box.m_vecMax - box.m_vecMin) * 0.01f + SVector3(1e-3f, 1e-3f, 1e-3f);
            for (const SSkinMesh* pSkin : apParts)
            {
                for (std::uint32_t i = 0; i < pSkin->m_uiNumVertices; ++i)
                {
                    const float* pPivot = pSkin->m_pVertices[i].m_afAnchor;
                    bool bInside = true;
                    for (int k = 0; k < 3; ++k)
                        bInside = bInside && pPivot[k] >= box.m_vecMin[k] - vecMargin[k] &&
                                  pPivot[k] <= box.m_vecMax[k] + vecMargin[k];
                    nStray += bInside ? 0 : 1;
                }
            }
        }
        EXPECT_GT(nLeaves, 10);
        EXPECT_EQ(nStray, 0) << "vertices whose pivot lies outside their leaf";
    }
}
