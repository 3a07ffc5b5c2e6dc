#pragma once

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CSurfaceMeshNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/NodesOfType.h"
#include "tests/support/SampleTree.h"

#include <QFileInfo>
#include <QString>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

// A trunk carrying decals or mesh details, with two mesh assets to lay on it: a flat patch with
// two anchors (material 7, mesh 21) and an open dome whose rim is marked green (material 8, mesh 22).
namespace SurfaceMeshTree
{
inline constexpr int knPatchMaterial = 7;
inline constexpr int knPatchMesh = 21;
inline constexpr int knDomeMaterial = 8;
inline constexpr int knDomeMesh = 22;
// The row's choice of the material's own mesh.
inline constexpr int knCutout = -9;

// An n x n grid of unit size in the XZ plane, facing +Y.
inline void FillPatch(CAssets::SMeshLod& lod, int n)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
        {
            SMeshLodVertex vertex;
            vertex.Position = SVector3(float(i) / float(n - 1) - 0.5f, 0.0f, float(j) / float(n - 1) - 0.5f);
            vertex.Normal = SVector3(0.0f, 1.0f, 0.0f);
            vertex.Binormal = SVector3(0.0f, 0.0f, 1.0f);
            vertex.Tangent = SVector3(1.0f, 0.0f, 0.0f);
            vertex.TexCoord = {float(i) / float(n - 1), float(j) / float(n - 1)};
            lod.Vertices.push_back(vertex);
        }
    for (int j = 0; j + 1 < n; ++j)
        for (int i = 0; i + 1 < n; ++i)
        {
            const int a = j * n + i;
            lod.Indices.insert(lod.Indices.end(), {a, a + n, a + 1, a + 1, a + n, a + n + 1});
        }
    lod.Extents = {-0.5f, 0.0f, -0.5f, 0.5f, 0.0f, 0.5f};
    lod.OrigExtents = lod.Extents;
}

// An open dome of radius 0.5 over the XZ plane: a rim ring at y = 0 (green), rings above it and a top.
inline void FillDome(CAssets::SMeshLod& lod, int nSides, int nRings)
{
    for (int r = 0; r < nRings; ++r)
    {
        const float fPhi = float(r) / float(nRings) * 0.5f * std::numbers::pi_v<float>;
        for (int s = 0; s < nSides; ++s)
        {
            const float fTheta = float(s) / float(nSides) * 2.0f * std::numbers::pi_v<float>;
            SMeshLodVertex vertex;
            vertex.Normal = SVector3(std::cos(fPhi) * std::cos(fTheta), std::sin(fPhi), std::cos(fPhi) * std::sin(fTheta));
            vertex.Position = vertex.Normal * 0.5f;
            vertex.Color = r == 0 ? SVector3(0.0f, 1.0f, 0.0f) : SVector3(0.0f, 0.0f, 0.0f);
            vertex.TexCoord = {float(s) / float(nSides), float(r) / float(nRings)};
            lod.Vertices.push_back(vertex);
        }
    }
    SMeshLodVertex top;
    top.Position = SVector3(0.0f, 0.5f, 0.0f);
    top.Normal = SVector3(0.0f, 1.0f, 0.0f);
    top.Color = SVector3(0.0f, 0.0f, 0.0f);
    lod.Vertices.push_back(top);
    const int nTop = nSides * nRings;
    for (int r = 0; r < nRings; ++r)
        for (int s = 0; s < nSides; ++s)
        {
            const int a = r * nSides + s;
            const int b = r * nSides + (s + 1) % nSides;
            if (r + 1 < nRings)
                lod.Indices.insert(lod.Indices.end(), {a, a + nSides, b, b, a + nSides, b + nSides});
            else
                lod.Indices.insert(lod.Indices.end(), {a, nTop, b});
        }
    lod.Extents = {-0.5f, 0.0f, -0.5f, 0.5f, 0.5f, 0.5f};
    lod.OrigExtents = lod.Extents;
}

inline void AddMeshes(CAssets& assets)
{
    CAssets::SMesh& patch = assets.GetMeshes()[assets.AddMesh("Patch", knPatchMesh)];
    patch.Embedded = true;
    patch.m_vLods.resize(3);
    FillPatch(patch.m_vLods[0], 5);
    FillPatch(patch.m_vLods[1], 3);
    FillPatch(patch.m_vLods[2], 2);
    for (int k = 0; k < 2; ++k)
    {
        SMeshAnchor anchor;
        anchor.FirstIndex = 6 * (5 * k + 2);
        anchor.Distance = 0.3f + 0.4f * float(k);
        anchor.BasePoint = SVector3(1.0f / 3.0f, 1.0f / 3.0f, 1.0f / 3.0f);
        anchor.DirectionPoint = SVector3(0.0f, 1.0f, 0.0f);
        anchor.Id = k + 1;
        patch.m_vLods[0].Anchors.push_back(anchor);
    }
    assets.GetMaterials()[assets.AddMaterial("Moss", knPatchMaterial)].CutoutMeshID = knPatchMesh;
    CAssets::SMesh& dome = assets.GetMeshes()[assets.AddMesh("Dome", knDomeMesh)];
    dome.Embedded = true;
    dome.m_vLods.resize(3);
    FillDome(dome.m_vLods[0], 12, 4);
    FillDome(dome.m_vLods[1], 6, 2);
    FillDome(dome.m_vLods[2], 4, 1);
    assets.GetMaterials()[assets.AddMaterial("Burl", knDomeMaterial)].CutoutMeshID = knDomeMesh;
}

inline void SetRow(CGenerator* pGenerator, int nMaterial, int nMesh)
{
    auto* pRows = static_cast<ZelMultiProperty*>(pGenerator->FindProperty(u"Mesh:Material"));
    ASSERT_NE(pRows, nullptr);
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    pRows->GetChild(0, 0)->SetInt(nMaterial);
    pRows->GetChild(0, 1)->SetInt(nMesh);
}

inline void SetValue(CGenerator* pGenerator, const char16_t* szKey, float fValue)
{
    ZelProperty* pProperty = pGenerator->FindProperty(szKey);
    ASSERT_NE(pProperty, nullptr);
    if (pProperty->IsSplineProperty())
    {
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
        static_cast<CSplineProperty*>(pProperty)->SetVariance(0.0f);
    }
    else
        pProperty->SetInt(int(fValue));
}

// Every seed of the generator fixed, counting up from nFirst: the ones a new generator takes from
// the clock included, so that two trees built one after the other grow alike.
inline void FixAllSeeds(CGenerator* pGenerator, int nFirst)
{
    for (int i = 0; i < pGenerator->GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = pGenerator->GetProperty(i);
        // "Randomize all" is an action and "Style" a choice, not seeds.
        const QString strName = pProperty != nullptr ? pProperty->GetName() : QString();
        if (strName.startsWith(QStringLiteral("Random Seeds:")) && strName != QStringLiteral("Random Seeds:Randomize all") &&
            strName != QStringLiteral("Random Seeds:Style"))
            pProperty->SetInt(nFirst++);
    }
}

template <class TNode>
std::vector<TNode*> Nodes(const CGenerator* pGenerator)
{
    return NodesOfType<TNode>(*pGenerator);
}

// The sample trees' application, in the program's folder so that the installed data is found.
class CSurfaceMeshTreeApp : public CSampleTreeApp
{
public:
    QString GetAppDirectory() override { return QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath(); }
};

// The document and its model with a trunk and a generator of strType on it.
struct STree
{
    // An empty type makes an empty document, for loading into.
    explicit STree(const QString& strType, int nCount = 4)
    {
        app.SetDocument(&document);
        if (strType.isEmpty())
            return;
        CTreeModel& model = document.GetModel();
        AddMeshes(*model.GetAssets());
        CGenerator* pRoot = model.GetTreeGenerator();
        SetFixedSeeds(pRoot, 10);
        pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        pSurface = AddTestGenerator(model, SGeneratorSetup(strType, pTrunk, 3, 30).Named("OnTrunk"));
        if (pTrunk == nullptr || pSurface == nullptr)
            return;
        pTrunk->SetLevel(pRoot->GetLevel() + 1);
        pSurface->SetLevel(pTrunk->GetLevel() + 1);
        FixAllSeeds(pRoot, 10);
        FixAllSeeds(pTrunk, 20);
        FixAllSeeds(pSurface, 30);
        SetValue(pTrunk, u"Generation:Absolute:Number", 1.0f);
        SetValue(pSurface, u"Generation:Absolute:Number", float(nCount));
        SetRow(pSurface, knPatchMaterial, knCutout);
        SetValue(pSurface, u"Mesh:Scale:Absolute", 0.1f);
    }
    bool Compute() { return document.GetModel().ComputeHeadless(0); }
    CTreeModel& Model() { return document.GetModel(); }

    CSurfaceMeshTreeApp app;
    CTreeDocument document;
    CGenerator* pTrunk = nullptr;
    CGenerator* pSurface = nullptr;
};
} // namespace SurfaceMeshTree
