/*
 * Exports a tree as FBX for game engines, with vertex streams from the mesh packer and maps from
 * the texture packer. BeginExport clears the state of the last run, WriteMaterials prepares the
 * nodes, starts packing them ahead and builds the materials, and WriteNode then walks the node
 * tree and calls WriteGameMesh for nodes with faces. A packing failure is kept in
 * m_pPackingFailed, which stops the walk and makes FinishNodes refuse the export. Geometry and
 * skin bodies are callbacks run when the file is written, so what they read is held by shared
 * pointers or copies.
 */
#include "export/fbx/CTreeGeometryFBXGameExporter.h"

#include "export/ExportLodSelection.h"
#include "export/ExportMaterialSteps.h"
#include "export/ExportPaths.h"
#include "export/fbx/CFbxRecordWriter.h"
#include "export/fbx/CFbxScene.h"
#include "export/fbx/FbxLayerRecords.h"
#include "export/fbx/SFbxMeshData.h"
#include "export/runtime/SPackedData.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/SPackedTexture.h"

#include <QScopeGuard>
#include <QString>

#include <algorithm>
#include <memory>

using namespace FbxLayerRecords;

namespace
{
// One static instance serves the whole program and registers itself on construction, so its
// members carry over from one export to the next unless BeginExport resets them.
CTreeGeometryFBXGameExporter g_fbxGameExporter;

// A packed texture's object name: its file name without folder and extension.
std::string PackedTextureName(const std::string& strFile)
{
    // Without a dot find_last_of gives npos, which min turns into the full length. "maps/oak.png"
    // becomes "maps/oak" here and "oak" after the slash is cut.
    std::string strName = strFile.substr(0, std::min(strFile.find_last_of('.'), strFile.size()));
    const std::size_t uSlash = strName.find_last_of("/\\");
    return uSlash == std::string::npos ? strName : strName.substr(uSlash + 1);
}

// One stream of four reals per vertex as a direct array of three doubles, indexed per corner.
void WritePackedVectors(CFbxRecordWriter& w, const char* pKind, const char* pName, const char* pValues,
                        const char* pIndex, const std::vector<std::array<float, 4>>& aValues,
                        const std::vector<std::int32_t>& anCorners)
{
    BeginLayerElement(w, pKind, 0, pName, "ByPolygonVertex");
    w.BeginRecord(pValues);
    // The fourth real of each value is dropped. Doubles take 8 bytes, so the y of vertex 2 lands
    // at byte (2 * 3 + 1) * 8 = 56.
    char* pOut = w.AddArrayInPlace('d', aValues.size() * 3);
    for (std::size_t i = 0; i < aValues.size(); ++i)
        for (std::size_t c = 0; c < 3; ++c)
            CFbxRecordWriter::Store(pOut + (i * 3 + c) * 8, double(aValues[i][c]));
    w.EndRecord();
    w.BeginRecord(pIndex);
    w.AddArray(anCorners);
    w.EndRecord();
    w.EndRecord(true);
}
} // namespace

CTreeGeometryFBXGameExporter::CTreeGeometryFBXGameExporter() : CTreeGeometryFBXExporter(false)
{
    RegisterGeometryExporter("fbx", this, true);
}

CTreeGeometryFBXGameExporter::~CTreeGeometryFBXGameExporter()
{
    // The registry was given a bare pointer to this object, so the entry has to go before the
    // object does.
    UnregisterGeometryExporter("fbx", this);
}

bool CTreeGeometryFBXGameExporter::Export(CTreeGeometry& geometry, const std::string& strPath)
{
    // Set up before the base export runs, because WriteMaterials starts the packing from inside it
    // and the packer works on nodes of the caller's geometry.
    const auto finish = qScopeGuard([this] { m_meshPacker.FinishPackAhead(); });
    return CTreeGeometryFBXExporter::Export(geometry, strPath);
}

bool CTreeGeometryFBXGameExporter::ReadsModelMeshes(const SExportOptions& sOptions) const
{
    return ExportLodSelection::AsksForBillboards(sOptions);
}

void CTreeGeometryFBXGameExporter::DeclareOptions(std::set<int>& setOptions) const
{
    // Ids are added to what the set already holds; both ranges below include their last number.
    for (int nId : {5, 6, 8, 28, 51, 56, 59})
        setOptions.insert(nId);
    for (int nId = 11; nId <= 26; ++nId)
        setOptions.insert(nId);
    for (int nId = 31; nId <= 38; ++nId)
        setOptions.insert(nId);
}

bool CTreeGeometryFBXGameExporter::BeginExport()
{
    m_nNodesWritten = 0;
    m_bPackedColorClamped = false;
    // Left over from an earlier run, this would stop WriteNode at the first node and could point
    // into a geometry that is gone.
    m_pPackingFailed = nullptr;
    return m_meshPacker.Open(m_pGeometry);
}

bool CTreeGeometryFBXGameExporter::FinishNodes()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // The node's name is read through the stored pointer, so the node tree must still be alive
    // here.
    if (m_pPackingFailed != nullptr)
    {
        // Zeros in place of the script's streams would pass for a sound file.
        ZelSysApp::PrintMessage(pApp, "<error>[%s] was not written: the mesh packer failed on node \"%s\".\n",
                                m_strPath.c_str(), m_pPackingFailed->m_strName.c_str());
        return false;
    }
    if (m_bPackedColorClamped)
        ZelSysApp::PrintMessage(pApp, "<warning> Found packed color values outside 0-1. In FBX, these will be clamped.\n");
    return true;
}

bool CTreeGeometryFBXGameExporter::WriteMaterials()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeGeometry& geometry = *m_pGeometry;
    const int nLodMode = geometry.m_sOptions.m_eGroupingLod;
    // Both calls take the geometry itself and must stay ahead of StartPackAhead: the packer reads
    // the node tree from then on, so it has to be final.
    ExportLodSelection::AddBillboards(geometry, m_strPath);
    ExportLodSelection::TrimLodRoots(geometry);
    // The nodes are packed while the maps are: the materials change no node.
    m_meshPacker.StartPackAhead(geometry.m_sRoot);

    const auto Progress = [pApp](float fFraction) {
        if (pApp != nullptr)
            pApp->ReportExportProgress(QStringLiteral("Packing textures"), fFraction);
    };
    Progress(0.0f);
    CXmlStreamWriter sideFile;
    geometry.WriteGameMaterialFile(sideFile, m_files.Stage(ExportPaths::Stem(m_strPath) + ".avgmat"));
    const std::size_t uMaterials = geometry.m_mapMaterials.size();
    std::size_t k = 0;
    for (const auto& [nId, material] : geometry.m_mapMaterials)
    {
        // Skipped materials count as well: four materials report 0, 0.25, 0.5 and 0.75, and the
        // call after the loop reports 1. An empty map never gets to this division.
        Progress(float(k++) / float(uMaterials));
        if (!ExportMaterialSteps::IsGameMaterialExported(material.Name, nLodMode))
            continue;
        SFbxObject& phong = m_pScene->AddObject("Material", "Material", material.Name, "");
        SetPhongDefaults(phong);
        // Without a renderer for the packer (no graphics context) the material names no maps.
        std::vector<SPackedTexture> aOutputs;
        // A material whose textures failed to pack gets no side-file entry and no maps.
        bool bPacked = true;
        // Without a renderer the condition ends early and bPacked stays true, so the side file
        // still gets an entry, with no outputs.
        if (geometry.m_pTexturePackRenderer != nullptr &&
            !geometry.PackTextures(material, m_strPath, aOutputs, true, nullptr))
        {
            bPacked = false;
            aOutputs.clear();
        }
        // Has to come before the list is cut to two, so that the side file is given every packed
        // output.
        if (bPacked && sideFile.IsOpen())
            geometry.WriteGameMaterial(sideFile, material, aOutputs,
                                       material.Name.find("_Billboard_Mat") != std::string::npos);
        // Only the first two maps are used; erased, not resized, since a resize's growing path
        // misleads the compiler's bounds warnings.
        if (aOutputs.size() > 2)
            aOutputs.erase(aOutputs.begin() + 2, aOutputs.end());
        if (!aOutputs.empty() && aOutputs[0].m_bUsed)
        {
            const SPackedTexture& diffuse = aOutputs[0];
            // An output without a file is a plain colour and goes straight into the material. With
            // a file the colour is set to white and the texture is attached instead.
            if (diffuse.m_strFile.empty())
                phong.SetVector("DiffuseColor", "Color", "", double(diffuse.m_afColor[0]), double(diffuse.m_afColor[1]),
                                double(diffuse.m_afColor[2]), "A");
            else
            {
                phong.SetVector("DiffuseColor", "Color", "", 1.0, 1.0, 1.0, "A");
                AddFileTexture(phong, PackedTextureName(diffuse.m_strFile), diffuse.m_strFile, "DiffuseColor");
            }
        }
        if (aOutputs.size() > 1 && aOutputs[1].m_bUsed)
            AddFileTexture(phong, PackedTextureName(aOutputs[1].m_strFile), aOutputs[1].m_strFile, "NormalMap");
        m_mapMaterials[nId] = &phong;
        // A cancel only ends the loop: the fallback is still added and the function returns true.
        // WriteNode asks for the cancel state itself and sets m_bCancelled.
        if (pApp != nullptr && pApp->IsExportCancelled())
            break;
    }
    SFbxObject& fallback = m_pScene->AddObject("Material", "Material", "Default", "");
    SetPhongDefaults(fallback);
    // Key -1 holds the fallback, and it is added on every run, so the table has an entry even when
    // no material was exported.
    m_mapMaterials[-1] = &fallback;
    Progress(1.0f);
    // A side file that fails to close brings a warning only; the FBX export goes on.
    if (sideFile.IsOpen() && !sideFile.Close())
        ZelSysApp::PrintMessage(pApp, "<warning>The game material file [%s] could not be written.\n",
                                (ExportPaths::Stem(m_strPath) + ".avgmat").c_str());
    return true;
}

// Writes a node before its children, so that the children can be given its model as their parent.
void CTreeGeometryFBXGameExporter::WriteNode(const SGeometryNode& node, SFbxObject* pParent)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_bCancelled || m_pPackingFailed != nullptr || (pApp != nullptr && pApp->IsExportCancelled()))
    {
        // A stop caused by a failed packing is not marked as a cancel, which keeps the two
        // outcomes apart for FinishNodes.
        m_bCancelled = m_bCancelled || m_pPackingFailed == nullptr;
        return;
    }
    // Reported before the count goes up, so ten nodes run from 0 to 0.9. The max keeps a node
    // count of zero from dividing by zero.
    if (pApp != nullptr)
        pApp->ReportExportProgress(QStringLiteral("Exporting geometry"),
                                   float(m_nNodesWritten) / float(std::max<std::uint32_t>(1, m_pGeometry->m_nNodeCount)));
    ++m_nNodesWritten;

    const SExportOptions& o = m_pGeometry->m_sOptions;
    // Stays null for a node without faces unless m_eFbxRootObject is 1 or 2; its children are then
    // added with a null parent.
    SFbxObject* pModel = nullptr;
    if (node.m_nFaceCount == 0)
    {
        if (o.m_eFbxRootObject == 1)
            pModel = &m_pScene->AddModel(node.m_strName, "Null", pParent);
        else if (o.m_eFbxRootObject == 2)
        {
            pModel = &m_pScene->AddModel(node.m_strName, "LodGroup", pParent);
            SFbxObject& group = m_pScene->AddObject("NodeAttribute", "NodeAttribute", node.m_strName, "LodGroup");
            group.m_fnBody = [](CFbxRecordWriter& w) { WriteText(w, "TypeFlags", "LodGroup"); };
            m_pScene->SetAttribute(*pModel, group);
        }
    }
    else
    {
        SFbxObject& model = m_pScene->AddModel(node.m_strName, "Mesh", pParent);
        // Pairs with vecOrigin in WriteGameMesh, which takes the pivot off the points. With no
        // transform and both pivots at (5,0,0), a vertex at (6,0,0) is written as (1,0,0) under a
        // model at (5,0,0). With bones the points keep their full position and the model is not
        // moved.
        if (!o.m_bIncludeBones)
        {
            const SVector3 vecOffset = m_pGeometry->m_matTransform.Transform(node.m_vecPivotRelative);
            model.m_adTranslation = {double(vecOffset.x), double(vecOffset.y), double(vecOffset.z)};
        }
        if (!WriteGameMesh(node, model))
        {
            m_pPackingFailed = &node;
            return;
        }
        pModel = &model;
    }
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        // Checked again after each child, so a failure or cancel deep in the tree also ends the
        // loops above it.
        if (m_bCancelled || m_pPackingFailed != nullptr || (pApp != nullptr && pApp->IsExportCancelled()))
        {
            m_bCancelled = m_bCancelled || m_pPackingFailed == nullptr;
            return;
        }
        WriteNode(*pChild, pModel);
    }
}

bool CTreeGeometryFBXGameExporter::WriteGameMesh(const SGeometryNode& node, SFbxObject& model)
{
    // Shared, because the geometry callback reads the streams long after this function has
    // returned.
    auto pPacked = std::make_shared<SPackedData>();
    if (!m_meshPacker.PackVertices(node, *pPacked))
        return false;
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const SVector3 vecOrigin =
        o.m_bIncludeBones ? SVector3() : m_pGeometry->m_matTransform.Transform(node.m_vecPivot);
    auto pMesh = std::make_shared<SFbxMeshData>();
    const std::size_t uPoints = node.m_aPositionIndices.size();
    pMesh->m_adPoints.resize(uPoints * 3);
    SFbxClusterMap clusters;
    for (std::size_t i = 0; i < uPoints; ++i)
    {
        // A control point is an entry in m_aPositionIndices, which names the vertex that supplies
        // its position.
        const std::uint32_t uVertex = node.m_aPositionIndices[i];
        // The point stays at the zeros from resize and gets no weight. Its slot is kept, so the
        // numbers of later points still match.
        if (uVertex >= node.m_aVertices.size())
            continue;
        const std::array<float, 4>& p = pPacked->m_aPositions[uVertex];
        const float afPoint[3] = {p[0] - vecOrigin.x, p[1] - vecOrigin.y, p[2] - vecOrigin.z};
        for (std::size_t c = 0; c < 3; ++c)
            pMesh->m_adPoints[i * 3 + c] = double(afPoint[c]);
        // The cluster takes the control point number i, not the vertex number. As IsGameExporter
        // is true here, a point that gets a weight is bound to one node with 1.0.
        if (o.m_bIncludeBones)
            AddSkinWeight(afPoint, node.m_aVertices[uVertex].m_nBoneId, int(i), clusters);
    }
    BuildPolygons(node, model, *pMesh);
    // Noted now for the warning in FinishNodes; the clamping itself happens in the callback when
    // the colours are written.
    for (const auto& [strName, set] : pPacked->m_mapColorSets)
        if (!set.m_bInRange)
            m_bPackedColorClamped = true;

    SFbxObject& geometry = m_pScene->AddObject("Geometry", "Geometry", node.m_strName, "Mesh");
    geometry.m_fnBody = [pPacked, pMesh](CFbxRecordWriter& w)
    {
        const SPackedData& d = *pPacked;
        const std::vector<std::int32_t>& anCorners = pMesh->m_anCornerVertices;
        WriteGeometryHead(w);
        w.BeginRecord("Vertices");
        w.AddArray(pMesh->m_adPoints);
        w.EndRecord();
        w.BeginRecord("PolygonVertexIndex");
        w.AddArray(pMesh->m_anPolygonVertices);
        w.EndRecord();

        // Collects the kinds that layer 0 will name. An empty stream is left out both here and as
        // an element, so the layer never refers to one that was not written.
        std::vector<const char*> apszLayer0 = {"LayerElementMaterial"};
        if (!d.m_aNormals.empty())
        {
            WritePackedVectors(w, "LayerElementNormal", "normal", "Normals", "NormalsIndex", d.m_aNormals, anCorners);
            apszLayer0.push_back("LayerElementNormal");
        }
        if (!d.m_aBinormals.empty())
        {
            WritePackedVectors(w, "LayerElementBinormal", "binormal", "Binormals", "BinormalsIndex", d.m_aBinormals,
                               anCorners);
            apszLayer0.push_back("LayerElementBinormal");
        }
        if (!d.m_aTangents.empty())
        {
            WritePackedVectors(w, "LayerElementTangent", "tangent", "Tangents", "TangentsIndex", d.m_aTangents,
                               anCorners);
            apszLayer0.push_back("LayerElementTangent");
        }
        BeginLayerElement(w, "LayerElementMaterial", 0, "material", "ByPolygon");
        w.BeginRecord("Materials");
        w.AddArray(pMesh->m_anMaterials);
        w.EndRecord();
        w.EndRecord(true);

        // Three UV sets and one colour set make three layers: the first holds the material,
        // vectors, UV set 0 and the colours, the others one UV set each. Without any sets there is
        // still one layer for the material.
        const std::size_t uLayers = std::max<std::size_t>({1, d.m_aUvSetNames.size(), d.m_aColorSetNames.size()});
        std::vector<std::vector<const char*>> aLayers(uLayers);
        aLayers[0] = apszLayer0;
        for (std::size_t k = 0; k < d.m_aUvSetNames.size(); ++k)
        {
            const auto& aValues = d.m_mapUvSets.at(d.m_aUvSetNames[k]);
            // A skipped set keeps its number: if set 1 is empty, set 2 is still element 2 in layer
            // 2, and layer 1 is written without a UV entry.
            if (aValues.empty())
                continue;
            BeginLayerElement(w, "LayerElementUV", int(k), d.m_aUvSetNames[k].c_str(), "ByPolygonVertex");
            w.BeginRecord("UV");
            char* pOut = w.AddArrayInPlace('d', aValues.size() * 2);
            for (std::size_t i = 0; i < aValues.size(); ++i)
                for (std::size_t c = 0; c < 2; ++c)
                    CFbxRecordWriter::Store(pOut + (i * 2 + c) * 8, double(aValues[i][c]));
            w.EndRecord();
            w.BeginRecord("UVIndex");
            w.AddArray(anCorners);
            w.EndRecord();
            w.EndRecord(true);
            aLayers[k].push_back("LayerElementUV");
        }
        for (std::size_t k = 0; k < d.m_aColorSetNames.size(); ++k)
        {
            const SPackedColorSet& set = d.m_mapColorSets.at(d.m_aColorSetNames[k]);
            if (set.m_aValues.empty())
                continue;
            BeginLayerElement(w, "LayerElementColor", int(k), d.m_aColorSetNames[k].c_str(), "ByPolygonVertex");
            w.BeginRecord("Colors");
            char* pOut = w.AddArrayInPlace('d', set.m_aValues.size() * 4);
            for (std::size_t i = 0; i < set.m_aValues.size(); ++i)
                for (std::size_t c = 0; c < 4; ++c)
                    CFbxRecordWriter::Store(pOut + (i * 4 + c) * 8, double(std::clamp(set.m_aValues[i][c], 0.0f, 1.0f)));
            w.EndRecord();
            w.BeginRecord("ColorIndex");
            w.AddArray(anCorners);
            w.EndRecord();
            w.EndRecord(true);
            aLayers[k].push_back("LayerElementColor");
        }
        // The layer number doubles as the typed index, which fits because UV and colour set k were
        // written with index k, and the other kinds exist only as index 0 in layer 0.
        for (std::size_t k = 0; k < uLayers; ++k)
            WriteLayer(w, int(k), aLayers[k], int(k));
    };
    m_pScene->SetAttribute(model, geometry);
    // Clusters stay empty when no bones were written or no point found one; the mesh then goes out
    // without a skin.
    if (o.m_bIncludeBones && !clusters.empty())
        WriteSkin(geometry, clusters, model);
    return true;
}
