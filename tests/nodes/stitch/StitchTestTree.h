#pragma once

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SMeshVertex.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "mesh/SSkinMesh.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/stitch/CStitchNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/RecordingExportSink.h"
#include "tests/support/SampleTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <utility>
#include <vector>

// A branch mesh limb with a stitch in it and a branch growing from the stitch, for the stitch's
// own tests and the exports of what it builds.

inline constexpr int knStitchTestMaterial = 5;
inline constexpr int knStitchTestMesh = 9;
inline constexpr float kfStitchTestRadius = 0.5f;
inline constexpr float kfStitchTestHeight = 4.0f;

// A straight tube of radius 0.5 and height 4 along +Y, open at both ends: the limb a stitch sits in.
inline void StitchTestTube(CAssets::SMeshLod& lod)
{
    const int nSides = 24;
    const int nRings = 16;
    for (int r = 0; r <= nRings; ++r)
    {
        const float y = kfStitchTestHeight * float(r) / float(nRings);
        for (int k = 0; k <= nSides; ++k)
        {
            const float fAngle = float(k) / float(nSides) * 2.0f * std::numbers::pi_v<float>;
            SMeshLodVertex vertex;
            vertex.Normal = SVector3(std::cos(fAngle), 0.0f, std::sin(fAngle));
            vertex.Position = vertex.Normal * kfStitchTestRadius + SVector3(0.0f, y, 0.0f);
            vertex.Binormal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Tangent = vertex.Binormal.Cross(vertex.Normal);
            vertex.TexCoord = {float(k) / float(nSides), y / kfStitchTestHeight};
            lod.Vertices.push_back(vertex);
        }
    }
    for (int r = 0; r < nRings; ++r)
    {
        for (int k = 0; k < nSides; ++k)
        {
            const int a = r * (nSides + 1) + k;
            const int b = a + nSides + 1;
            lod.Indices.insert(lod.Indices.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
    }
    lod.Extents = {-kfStitchTestRadius, 0.0f, -kfStitchTestRadius, kfStitchTestRadius, kfStitchTestHeight,
                   kfStitchTestRadius};
    lod.OrigExtents = lod.Extents;
    lod.OrigScale = 1.0f;
    CAssets::ComputeVertexDistances(lod);
}

// The node type's own seeds fixed too (new generators take them from the clock), so runs grow alike.
inline void StitchTestFixTypeSeeds(CGenerator* pGenerator, int nFirstSeed)
{
    for (const QString& strName : pGenerator->GetTemplateNode()->GetSeedNames())
    {
        if (ZelProperty* pProperty = pGenerator->FindProperty(strName))
            pProperty->SetInt(nFirstSeed++);
    }
}

// The application's node bake as a stand-in: it keeps what the nodes export while they bake and
// answers the image path a user would have chosen (empty: cancelled).
class CStitchTestApp : public CSampleTreeApp
{
public:
    QString BakeNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight, const QString& /*strPath*/,
                         bool /*bOwnTextureSpace*/) override
    {
        m_aBakeSizes.emplace_back(nWidth, nHeight);
        for (ZelBase* pObject : apNodes)
        {
            if (auto* pNode = dynamic_cast<CNode*>(pObject))
                pNode->AddGeometryBatches(m_bakeSink);
        }
        return m_strBakeAnswer;
    }

    std::vector<std::pair<int, int>> m_aBakeSizes;
    CRecordingExportSink m_bakeSink;
    QString m_strBakeAnswer;
};

// A limb mesh on the tree's root, a stitch in it and a branch growing from the stitch.
struct SStitchTestTree
{
    SStitchTestTree()
    {
        app.SetDocument(&document);
        CTreeModel& model = document.GetModel();
        CAssets& assets = *model.GetAssets();
        CAssets::SMesh& mesh = assets.GetMeshes()[assets.AddMesh("Limb", knStitchTestMesh)];
        mesh.Embedded = true;
        mesh.m_vLods.resize(1);
        StitchTestTube(mesh.m_vLods[0]);
        assets.GetMaterials()[assets.AddMaterial("Bark", knStitchTestMaterial)].CutoutMeshID = knStitchTestMesh;
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pMeshes = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("BranchMesh"), pRoot, 3, 20));
        pStitches = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Stitch"), pMeshes, 3, 30));
        pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pStitches, 3, 40));
        if (pMeshes == nullptr || pStitches == nullptr || pLimbs == nullptr)
            return;
        pMeshes->SetLevel(pRoot->GetLevel() + 1);
        pStitches->SetLevel(pMeshes->GetLevel() + 1);
        pLimbs->SetLevel(pStitches->GetLevel() + 1);
        int nSeed = 20;
        for (CGenerator* pGenerator : {pMeshes, pStitches, pLimbs})
        {
            SetTestGeneratorNumber(pGenerator, u"Generation:Absolute:Number", 1.0f);
            StitchTestFixTypeSeeds(pGenerator, nSeed);
            nSeed += 10;
        }
        // A limb thinner than the one it grows out of, leaving along the stitch's axis.
        SetTestGeneratorNumber(pLimbs, u"Skin:Radius:+ % of parent", 0.5f);
        SetTestGeneratorNumber(pLimbs, u"Spine:Orientation:Start angle", 0.5f);
        auto* pRows = static_cast<ZelMultiProperty*>(pMeshes->FindProperty(u"Mesh:Material"));
        if (pRows->GetRowCount() == 0)
            pRows->AddRow();
        pRows->GetChild(0, 0)->SetInt(knStitchTestMaterial);
        pRows->GetChild(0, 1)->SetInt(-9);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    CStitchNode* Stitch() const
    {
        return pStitches != nullptr && !pStitches->GetNodes().empty()
                   ? dynamic_cast<CStitchNode*>(pStitches->GetNodes().front())
                   : nullptr;
    }
    CNode* Mesh() const { return pMeshes->GetNodes().empty() ? nullptr : pMeshes->GetNodes().front(); }
    CNode* Limb() const { return pLimbs->GetNodes().empty() ? nullptr : pLimbs->GetNodes().front(); }
    // The tube's point at height y and angle 0, on its surface (fOut 1) or its axis (fOut 0).
    SVector3 TubePoint(float y, float fOut) const
    {
        const SMatrix3x3 matFrame = Mesh()->GetStartFrame();
        return Mesh()->GetStartPosition() + matFrame.GetRow(0) * (kfStitchTestRadius * fOut) + matFrame.GetRow(1) * y;
    }
    // Picks the tube's surface at fHeight as the anchor object's drag does, then aligns the stitch
    // with the limb; computes after each.
    bool PlaceStitch(float fHeight = 2.0f)
    {
        if (!Compute() || Stitch() == nullptr)
            return false;
        CStitchNode* pStitch = Stitch();
        // Node editing: the selected stitch gets its own properties, the tools among them.
        app.m_nManipulatorMode = 1;
        pStitch->SetSelected(true);
        const SVector3 vecInward = Mesh()->GetStartFrame().GetRow(0) * -1.0f;
        pStitch->ApplyAnchorToNode(TubePoint(fHeight, 1.0f), vecInward);
        if (!Compute())
        {
            ADD_FAILURE() << "compute after placing";
            return false;
        }
        ZelProperty* pAlign = Stitch()->FindProperty(u"Settings:Tools:Align with parent (long branch)");
        if (pAlign == nullptr)
        {
            ADD_FAILURE() << "no align tool";
            return false;
        }
        Stitch()->OnPropertyAction(pAlign);
        return Compute();
    }
    std::set<int> Messages() const
    {
        std::set<int> setMessages;
        for (const SGenerationMessageEntry& entry : pStitches->GetMessageQueue()->m_merged.m_aEntries)
            setMessages.insert(entry.m_nMessage);
        return setMessages;
    }

    CStitchTestApp app;
    CTreeDocument document;
    CGenerator* pMeshes = nullptr;
    CGenerator* pStitches = nullptr;
    CGenerator* pLimbs = nullptr;
};

// Makes the stitches Band stitches whose band has a material of its own.
inline void StitchTestUseBand(SStitchTestTree& tree)
{
    CAssets& assets = *tree.document.GetModel().GetAssets();
    assets.AddMaterial("Band", knStitchTestMaterial + 1);
    tree.pStitches->FindProperty(u"Settings:Style")->SetInt(CStitchNode::STYLE_BAND);
    auto* pRows = static_cast<ZelMultiProperty*>(tree.pStitches->FindProperty(u"Band Region:Band Material:Material"));
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    pRows->GetChild(0, 0)->SetInt(knStitchTestMaterial + 1);
}

using SStitchTestTriangle = std::array<SVector3, 3>;

inline void StitchTestAddTriangles(const SSkinMesh& mesh, std::vector<SStitchTestTriangle>& aTriangles)
{
    for (std::uint32_t i = 0; i + 2 < mesh.m_uiNumIndices; i += 3)
        aTriangles.push_back({mesh.m_pVertices[mesh.m_pIndices[i]].m_vecPosition,
                              mesh.m_pVertices[mesh.m_pIndices[i + 1]].m_vecPosition,
                              mesh.m_pVertices[mesh.m_pIndices[i + 2]].m_vecPosition});
}

// Edges used by one triangle only, with positions joined within 1e-4, whose middle lies within
// fRange of vecCentre: the open rims of the surface the triangles make together there. Triangles
// with two corners at one point do not count.
inline std::vector<std::pair<SVector3, SVector3>> StitchTestOpenEdges(const std::vector<SStitchTestTriangle>& aTriangles,
                                                                      const SVector3& vecCentre, float fRange)
{
    std::vector<SVector3> aPoints;
    const auto pointId = [&aPoints](const SVector3& p) {
        for (std::size_t i = 0; i < aPoints.size(); ++i)
        {
            if ((aPoints[i] - p).Length() < 1e-4f)
                return int(i);
        }
        aPoints.push_back(p);
        return int(aPoints.size() - 1);
    };
    std::map<std::pair<int, int>, int> mapEdges;
    for (const SStitchTestTriangle& triangle : aTriangles)
    {
        // Only what lies near the stitch is joined: the rest cannot reach its rims.
        if (std::none_of(triangle.begin(), triangle.end(),
                         [&](const SVector3& p) { return (p - vecCentre).Length() < 2.0f * fRange; }))
            continue;
        int an[3];
        for (int c = 0; c < 3; ++c)
            an[c] = pointId(triangle[std::size_t(c)]);
        if (an[0] == an[1] || an[1] == an[2] || an[0] == an[2])
            continue;
        for (int c = 0; c < 3; ++c)
            mapEdges[std::minmax(an[c], an[(c + 1) % 3])] += 1;
    }
    std::vector<std::pair<SVector3, SVector3>> aOpen;
    for (const auto& [edge, nCount] : mapEdges)
    {
        const SVector3& a = aPoints[std::size_t(edge.first)];
        const SVector3& b = aPoints[std::size_t(edge.second)];
        if (nCount == 1 && ((a + b) * 0.5f - vecCentre).Length() < fRange)
            aOpen.emplace_back(a, b);
    }
    return aOpen;
}
