/*
 * Takes a tree from a requested path to written files: charts are baked if the options ask for it,
 * the node hierarchy is built, and an exporter chosen by extension writes it. An export can also
 * start ahead of the bake. It is armed with an exporter, begun on a predicted material table,
 * checked against what the bake really left, and then either finished by Export or abandoned.
 * m_sBegunExport carries that state along with copies of the members that building the hierarchy
 * changes. The remaining functions write the USD stub and the XML for game materials.
 */
#include "geometry/CTreeGeometry.h"

#include "assets/SSaveOptions.h"
#include "framework/CXmlStreamWriter.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "geometry/textures/SPackedTexture.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "scene/helpers/ZelLight.h"

#include <QDir>
#include <QString>

#include <cmath>
#include <cstdio>

namespace
{
// A dot counts only after the last slash: "a.b/tree.fbx" gives "a.b/tree", while "a.b/tree" comes
// back whole.
std::string ExportPathWithoutExtension(const std::string& strPath)
{
    const std::size_t uDot = strPath.rfind('.');
    const std::size_t uSlash = strPath.find_last_of("/\\");
    if (uDot == std::string::npos || (uSlash != std::string::npos && uDot < uSlash))
        return strPath;
    return strPath.substr(0, uDot);
}

// Only the last extension goes: "out/oak.v2.fbx" gives "oak.v2".
std::string ExportFileStem(const std::string& strPath)
{
    const std::size_t uSlash = strPath.find_last_of("/\\");
    const std::string strFile = uSlash == std::string::npos ? strPath : strPath.substr(uSlash + 1);
    const std::size_t uDot = strFile.rfind('.');
    return uDot == std::string::npos ? strFile : strFile.substr(0, uDot);
}

// A USD string literal's body: quotes, backslashes and line breaks escaped.
std::string EscapeUsdText(const std::string& strText)
{
    std::string strOut;
    for (char c : strText)
    {
        switch (c)
        {
        case '"': strOut += "\\\""; break;
        case '\\': strOut += "\\\\"; break;
        case '\n': strOut += "\\n"; break;
        case '\r': strOut += "\\r"; break;
        case '@': strOut += '_'; break;   // would end an asset path
        default: strOut += c; break;
        }
    }
    return strOut;
}

// The root object's name: the file's stem, spaces made underscores.
std::string ExportRootName(const std::string& strPath)
{
    std::string strRoot = ExportFileStem(strPath);
    for (char& c : strRoot)
        if (c == ' ')
            c = '_';
    return strRoot;
}

// Multiplies v as a row vector, so the new x is built from column 0 of m. The new vector is
// complete before it is assigned, so no component reads a changed one. There is no translation.
void TransformExportPoint(SVector3& v, const SMatrix3x3& m)
{
    v = SVector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                 v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}
} // namespace

// Any separator, even in a relative path such as "out/oak.fbx", leaves the path as it is; only a
// bare file name gets the current folder in front.
std::string CTreeGeometry::ResolveExportPath(const std::string& strPath)
{
    if (strPath.find_first_of("/\\") != std::string::npos)
        return strPath;
    return (QDir::currentPath() + QLatin1Char('/')).toStdString() + strPath;
}

// The result has no trailing slash: "out/oak.fbx" gives "out".
std::string CTreeGeometry::ExportFolderOf(const std::string& strPath)
{
    const std::size_t uSlash = strPath.find_last_of("/\\");
    return uSlash == std::string::npos ? QDir::currentPath().toStdString() : strPath.substr(0, uSlash);
}

// Returns false when no exporter fits, when the bake does not complete, or when a writing step
// fails. The path is resolved first because the root name, the messages and the exporter all use
// it.
bool CTreeGeometry::Export(const std::string& strRequestedPath)
{
    const std::string strPath = ResolveExportPath(strRequestedPath);
    m_aWrittenTextures.clear();
    m_sRoot.m_strName = ExportRootName(strPath);
    const std::string strExtension = GetExporterExtension(strPath);

    if (strExtension == "ave")
    {
        // Every step is tried; the result says whether all of them succeeded.
        const std::string strBase = ExportPathWithoutExtension(strPath);
        bool bResult = ExportMaterials(strBase + ".avmat", strPath, nullptr, true);
        CTreeDocument* pDocument = ZelSysApp::Get() != nullptr ? ZelSysApp::Get()->GetActiveDocument() : nullptr;
        if (pDocument == nullptr)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>No open tree to save as '%s'.\n", strPath.c_str());
            return false;
        }
        SSaveOptions sSave;
        sSave.m_bEngineExport = true;
        // SaveModel stands left of && so that it still runs after the materials have failed; the
        // stub below follows the same pattern.
        bResult = pDocument->SaveModel(QString::fromStdString(strBase + ".ave"), &sSave) && bResult;
        bResult = WriteUsdStub(strPath, m_pTreeModel) && bResult;
        return bResult;
    }

    const SExportOptions& o = m_sOptions;
    // Begun while the charts were drawn: only its finish is left.
    if (m_sBegunExport.m_bBegun)
    {
        // The exporter pointer is copied out before the state is reset, since the reset clears it.
        // After that the next Export starts from the beginning.
        CTreeGeometryExporter* pBegun = m_sBegunExport.m_pExporter;
        m_sBegunExport = SBegunExport();
        return pBegun->FinishExport();
    }
    // Drops an export that was armed but never begun, so BeginAskedExport finds no exporter and
    // returns at once if a bake reaches it from here on.
    m_sBegunExport = SBegunExport();
    // The same four options decide in BuildExportHierarchy whether levels are built. With none of
    // them set there is no bake and there are no levels, but the exporter still runs.
    const bool bHierarchy =
        o.m_bInclude3dGeometry || o.m_bIncludeBones || o.m_bIncludeBranchSpines || o.m_bIncludeLeafReferences;
    if (bHierarchy)
    {
        // Charts are laid out and baked before the levels place texture coordinates in them; a
        // game export of billboards alone has no charts to bake.
        const bool bBillboardsOnly = o.m_bGameExport && o.m_eGroupingLod == 3;
        // Without a renderer the layout would be thrown away: the materials keep their own maps.
        const bool bBake = o.BakesCharts() && !bBillboardsOnly && !m_bChartsReady;
        // A missing renderer only warns and the export goes on without baked charts; an unwrap
        // that returns false ends it.
        if (bBake && m_pUnwrapBakeRenderer == nullptr)
            WarnUnwrapNeedsOpenGL(strPath);
        else if (bBake && !UnwrapGeometry(strPath, nullptr, false, false, nullptr))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<note>The export to [%s] was cancelled; nothing was written.\n",
                                    strPath.c_str());
            return false;
        }
    }
    BuildExportHierarchy();

    // Game and ordinary exporters are looked up separately, so an extension may be handled for one
    // kind and not for the other.
    CTreeGeometryExporter* pExporter = o.m_bGameExport ? FindGameGeometryExporter(strPath) : FindGeometryExporter(strPath);
    if (pExporter == nullptr)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>No %sexporter handles the extension '.%s'.\n",
                                o.m_bGameExport ? "game " : "", strExtension.c_str());
        return false;
    }
    return pExporter->Export(*this, strPath);
}

// Only arms the export; nothing is built until BeginAskedExport. The exporter is kept by address
// and must live until the export is finished or abandoned.
void CTreeGeometry::BeginExportBeforeBake(CTreeGeometryExporter& exporter, const std::string& strPath)
{
    m_sBegunExport = SBegunExport();
    m_sBegunExport.m_pExporter = &exporter;
    m_sBegunExport.m_strPath = ResolveExportPath(strPath);
}

// Starts an armed export while the charts are still to be drawn. It does nothing if no exporter is
// armed or if the export has already begun, so a repeated call does not build the levels twice.
void CTreeGeometry::BeginAskedExport(const std::vector<CTreeGeometry*>& apTrees, bool bUdim,
                                     const std::string& strOutputStem,
                                     const std::map<int, std::array<float, 2>>& mapCanvases)
{
    SBegunExport& s = m_sBegunExport;
    if (s.m_pExporter == nullptr || s.m_bBegun)
        return;
    // Meshes released as they are converted would be gone before the drawing reads them; other
    // trees' charts and callers' own images are no export's levels.
    const bool bOwnCharts = apTrees.size() == 1 && apTrees.front() == this;
    if (!bOwnCharts || m_bReleaseConvertedMeshes || m_bObjectImageMode || m_bAtlasMakerMode ||
        !s.m_pExporter->BeginsBeforeBake(m_sOptions))
    {
        // Disarming sends Export down its ordinary path, where the levels are built after the
        // bake.
        m_sBegunExport = SBegunExport();
        return;
    }
    s.m_mapAtlasedMaterials = PredictAtlasedMaterials(bUdim, mapCanvases);
    // This is the size of the table before the remap below, because CheckBegunExport compares it
    // with the table the drawing works on.
    s.m_uMaterials = m_mapMaterials.size();
    // These three are saved because BuildExportHierarchy changes bones and collision objects in
    // place. Building again from changed ones would apply the scale twice: a radius of 2 at scale
    // 10 would become 20, then 200.
    s.m_mapGameMaterialRemap = m_mapGameMaterialRemap;
    s.m_mapBones = m_mapBones;
    s.m_aCollisionObjects = m_aCollisionObjects;
    // The levels read the material table as the bake will leave it, while the drawing reads the
    // one it has now: the levels are built on a copy, and the drawing gets its own back.
    std::map<int, CAssets::SMaterial> mapMaterials = m_mapMaterials;
    std::map<std::string, CAssets::SMaterial*> mapMaterialsByName;
    std::map<int, bool> mapAtlasedMaterials = s.m_mapAtlasedMaterials;
    // After the swaps the members hold the copies and the locals hold the drawing's own tables.
    // Swapping a std::map moves no elements, so pointers into the original table stay valid. The
    // table by name starts empty because the copied materials have other addresses.
    m_mapMaterials.swap(mapMaterials);
    m_mapMaterialsByName.swap(mapMaterialsByName);
    m_mapAtlasedMaterials.swap(mapAtlasedMaterials);
    RepointBakedMaterials(apTrees, bUdim, strOutputStem, false);
    const std::size_t uRemapped = m_mapMaterials.size();
    m_sRoot.m_strName = ExportRootName(s.m_strPath);
    BuildExportHierarchy();
    // Set before BeginExport so that AbandonBegunExport undoes the hierarchy even when the table
    // was not kept. An exporter can therefore be asked to abandon an export whose BeginExport was
    // never called.
    s.m_bBegun = true;
    // Grouping by material adds a default material for an id the remap took out; the table the
    // finish reads would lack it, so such levels wait for the bake. A failure of the beginning is
    // reported when it happens and answered by the finish.
    const bool bTableKept = m_mapMaterials.size() == uRemapped;
    if (bTableKept)
        s.m_bBeginFailed = !s.m_pExporter->BeginExport(*this, s.m_strPath);
    // Puts the drawing's tables back. The copies die when this function returns, so BeginExport
    // must leave no pointers into them for the finish to use.
    m_mapMaterials.swap(mapMaterials);
    m_mapMaterialsByName.swap(mapMaterialsByName);
    m_mapAtlasedMaterials.swap(mapAtlasedMaterials);
    if (!bTableKept)
        AbandonBegunExport();
}

// Compares the prediction with the result of the bake. If 12 materials were recorded and the
// drawing added one, the sizes 13 and 12 differ and the begun export is dropped, so Export builds
// it anew.
void CTreeGeometry::CheckBegunExport(bool bBaked, bool bCancelled)
{
    const SBegunExport& s = m_sBegunExport;
    if (!s.m_bBegun)
        return;
    // The drawing marks the atlased materials and makes any missing one: what it left decides the
    // table the levels read, and a bake that wrote nothing leaves the texture coordinates as they were.
    const bool bHolds =
        bBaked && m_mapAtlasedMaterials == s.m_mapAtlasedMaterials && m_mapMaterials.size() == s.m_uMaterials;
    // A failed beginning is kept even if the prediction was wrong, so that FinishExport answers
    // for it and the export is not tried a second time. Cancelling drops it in either case.
    if (bCancelled || (!bHolds && !s.m_bBeginFailed))
        AbandonBegunExport();
}

// Restores the members to their state before the levels were built, so that they can be built
// again. An export that is only armed has nothing to undo and is just disarmed.
void CTreeGeometry::AbandonBegunExport()
{
    SBegunExport& s = m_sBegunExport;
    if (s.m_bBegun)
    {
        s.m_pExporter->AbandonExport();
        m_sRoot.Clear();
        m_mapGameMaterialRemap = std::move(s.m_mapGameMaterialRemap);
        m_mapBones = std::move(s.m_mapBones);
        m_aCollisionObjects = std::move(s.m_aCollisionObjects);
        m_nNodeCount = m_nFaceCount = 0;
    }
    // Must come last, since s refers to this very object and its saved members are moved out
    // above.
    m_sBegunExport = SBegunExport();
}

// Builds the levels, then moves bones and collision objects into export space. That second part
// works in place, so it must run only once on the same bones and objects; AbandonBegunExport
// brings the old ones back before another build.
void CTreeGeometry::BuildExportHierarchy()
{
    const SExportOptions& o = m_sOptions;
    if (o.m_bInclude3dGeometry || o.m_bIncludeBones || o.m_bIncludeBranchSpines || o.m_bIncludeLeafReferences)
    {
        BuildLods();
        ReleaseBuiltBatches();
        m_nNodeCount = m_nFaceCount = 0;
        // Without a light the ambient occlusion vectors keep whatever they held before.
        if (ZelLight* pLight = m_pTreeModel != nullptr ? m_pTreeModel->GetLight() : nullptr)
        {
            const ZelLight::SAmbientOcclusionSettings ao = pLight->GetAmbientOcclusionSettings();
            const ZelLight::SGroundEffect ground = pLight->GetGroundEffect();
            m_vecAoSettings = {ao.m_fBrightness, ao.m_fContrast, ao.m_fMinimum, ao.m_fMaximum};
            m_vecAoGroundEffect = {ground.m_fStrength, ground.m_fHeight, ground.m_fFadeStart, ground.m_fFadeWidth};
        }
        FinishHierarchy(m_sRoot, SVector3());
    }
    else
    {
        m_nNodeCount = m_nFaceCount = 0;
    }
    // Packing overwrites the vertex colors, so it comes after the hierarchy is finished.
    if (o.m_bGameExport)
        ApplyVertexColorPacking(m_sRoot);
    for (auto& [uId, bone] : m_mapBones)
    {
        // Both ends go through the full matrix, but a radius is a length and takes only the scale.
        TransformExportPoint(bone.m_vecStart, m_matTransform);
        TransformExportPoint(bone.m_vecEnd, m_matTransform);
        bone.m_fRadius *= o.m_fScale;
        const auto itParent = m_mapBones.find(bone.m_uiParentId);
        // A bone whose parent is not in the map, or is the bone itself, becomes a root with parent
        // id 0. Bone 5 naming an absent parent 9 ends up with 0; if 9 exists, 5 joins its
        // children.
        if (itParent != m_mapBones.end() && itParent->first != uId)
            itParent->second.m_aChildIds.push_back(uId);
        else
            bone.m_uiParentId = 0;
    }
    for (SExportCollisionObject& object : m_aCollisionObjects)
    {
        TransformExportPoint(object.m_vecCenter, m_matTransform);
        TransformExportPoint(object.m_vecEnd, m_matTransform);
        object.m_fRadius *= o.m_fScale;
    }
    // A still export has one frame. Growth takes precedence over wind when both are set and there
    // is a model. Wind drops a partial frame: 1.25 seconds at 30 frames per second is 37.5 and
    // gives 37.
    m_nFrameCount = 1;
    if (o.m_bAnimationGrowth && m_pTreeModel != nullptr)
        m_nFrameCount = int(m_pTreeModel->GetTimelineData().m_uiEndFrame);
    else if (o.m_bAnimationWind)
        m_nFrameCount = int(std::trunc(o.m_fAnimationLength * o.m_fAnimationFps));
}

// Codes 7 to 9 darken a color channel by the occlusion: red 0.8 with occlusion 0.5 gives 0.4. Code
// 1 and any code not listed give 1, so an unknown choice fills the channel with full value.
float CTreeGeometry::GetVertexColorSource(const SExportVertex& v, int nCode)
{
    switch (nCode)
    {
    case 0: return 0.0f;
    case 2: return v.m_vecColor[0];
    case 3: return v.m_vecColor[1];
    case 4: return v.m_vecColor[2];
    case 5: return v.m_fBlend;
    case 6: return v.m_fAmbientOcclusion;
    case 7: return v.m_vecColor[0] * v.m_fAmbientOcclusion;
    case 8: return v.m_vecColor[1] * v.m_fAmbientOcclusion;
    case 9: return v.m_vecColor[2] * v.m_fAmbientOcclusion;
    default: return 1.0f;
    }
}

// Rewrites the colors of this node and, by recursion, of all nodes below it. It must run once per
// build, because a second pass would take the packed values for source colors.
void CTreeGeometry::ApplyVertexColorPacking(SGeometryNode& node)
{
    const int anCodes[4] = {m_sOptions.m_eVertexColorRed, m_sOptions.m_eVertexColorGreen,
                            m_sOptions.m_eVertexColorBlue, m_sOptions.m_eVertexColorAlpha};
    // Threads are used from 4096 vertices up. They need no lock, since each pass of the loop
    // writes only its own vertex.
    const int nVertices = int(node.m_aVertices.size());
#pragma omp parallel for schedule(static) if (nVertices >= 4096)
    for (int i = 0; i < nVertices; ++i)
    {
        SExportVertex& v = node.m_aVertices[i];
        // All four read the old values before any is written.
        float afColor[4];
        for (int k = 0; k < 4; ++k)
            afColor[k] = GetVertexColorSource(v, anCodes[k]);
        std::copy(afColor, afColor + 4, v.m_vecColor);
    }
    for (SGeometryNode* pChild : node.m_aChildren)
        ApplyVertexColorPacking(*pChild);
}

// Apart from the name, the text is fixed. For "trees/oak.ave" it writes "trees/oak.usda", whose
// payload is "./oak.ave", so the model must be saved beside the stub under the same stem, as
// Export does.
bool CTreeGeometry::WriteUsdStub(const std::string& strPath, CTreeModel* /*pModel*/)
{
    const std::string strName = EscapeUsdText(ExportFileStem(strPath));
    std::string s;
    s += "#usda 1.0\n(\n\tdefaultPrim = \"root\"\n\tstartTimeCode = 0\n\tendTimeCode = 200\n)\n\n";
    s += "def \"root\"()\n{\n";
    s += "\tdef Xform \"" + strName + "\"\n\t(\n";
    s += "\t\tArborvaneParameters =\n\t\t{\n";
    s += "\t\t\tint StartFrame = 0\n\t\t\tint EndFrame = 200\n\t\t\t\n";
    s += "\t\t\tint Seed = 0\n\t\t\tbool TransformSwapYZ = true\n\t\t\tbool TransformFlipX = true\n\t\t\t\n";
    s += "\t\t\t# Options: DRAFT, LOW, MEDIUM, HIGH, AS_SAVED, COUNT\n\t\t\tstring MeshResolution = \"HIGH\"\n\t\t\t\n";
    s += "\t\t\t# GroupType options: GENERATOR, GEOMETRY_TYPE, HIERARCHY, MATERIAL, WIND_TYPE\n";
    s += "\t\t\tstring GroupType = \"MATERIAL\"\n\t\t\t\n";
    s += "\t\t\t# GroupByHierarchyLevel allowed values: 0-16 (inclusive) [used only when GroupType==\"MATERIAL\"]\n";
    s += "\t\t\tint GroupingHierarchyLevel = 2\n\t\t\t\n";
    s += "\t\t\tVec3f AnimationWindDirection = (1,0,0)\n\t\t\tfloat AnimationWindStrength = 0.5\n\t\t\t\n";
    s += "\t\t\tdictionary ArborvaneRules =\n\t\t\t{\n";
    s += "\t\t\t}\n\t\t}\n\t\t\n";
    s += "\t\tpayload = @./" + strName + ".ave@\n\t\t\n";
    s += "\t)\n\t{\n\t}\n}\n";
    return ZelWriteFileReplacing(ExportPathWithoutExtension(strPath) + ".usda", s);
}

// Opens the file and leaves the Materials element open, so the caller writes the materials into it
// and closes it. Returns false, with nothing written, if the file cannot be opened.
bool CTreeGeometry::WriteGameMaterialFile(CXmlStreamWriter& writer, const std::string& strPath)
{
    if (!writer.Open(strPath.c_str(), "Generated using Arborvane tools", false))
        return false;
    int nCount = 0;
    for (const auto& [nId, material] : m_mapMaterials)
    {
        const bool bBillboard = material.Name.find("_Billboard_Mat") != std::string::npos;
        // Billboard materials, told apart by their name, count at grouping 2 and 3; the others
        // count everywhere except at 3. Four ordinary materials and one billboard give 5 at
        // grouping 2, 1 at 3 and 4 otherwise. The caller's choice of materials has to follow the
        // same rule for Count to match.
        if (bBillboard ? (m_sOptions.m_eGroupingLod == 2 || m_sOptions.m_eGroupingLod == 3) : m_sOptions.m_eGroupingLod != 3)
            ++nCount;
    }
    writer.BeginElement("Materials");
    writer.WriteAttributeInt("Count", nCount);
    writer.WriteAttribute("Packer", m_sOptions.m_strTexturePacking);
    return true;
}

// Index is the position in aOutputs, so unused outputs leave gaps: if only the first and third are
// used, the indices are 0 and 2.
void CTreeGeometry::WritePackedMaps(CXmlStreamWriter& writer, const std::vector<SPackedTexture>& aOutputs)
{
    for (std::size_t i = 0; i < aOutputs.size(); ++i)
    {
        const SPackedTexture& output = aOutputs[i];
        if (!output.m_bUsed)
            continue;
        writer.BeginElement("Map");
        writer.WriteAttributeInt("Index", int(i));
        // An output without a file is written as a constant color, one attribute per channel. The
        // "%g" format drops trailing zeros, so 1.0 becomes "1".
        if (!output.m_strFile.empty())
        {
            writer.WriteAttribute("File", output.m_strFile);
        }
        else
        {
            static const char* const kapszChannels[4] = {"ColorR", "ColorG", "ColorB", "ColorA"};
            for (int c = 0; c < 4; ++c)
            {
                char szValue[32];
                std::snprintf(szValue, sizeof(szValue), "%g", double(output.m_afColor[std::size_t(c)]));
                writer.WriteAttribute(kapszChannels[c], szValue);
            }
        }
        writer.EndElement();
    }
}

// Writes one complete Material element and expects the parent element to be open already.
void CTreeGeometry::WriteGameMaterial(CXmlStreamWriter& writer, const CAssets::SMaterial& material,
                                      const std::vector<SPackedTexture>& aOutputs, bool bBillboard)
{
    // Stays false when there is no model, no light or no such property.
    bool bFlipBackside = false;
    if (ZelLight* pLight = m_pTreeModel != nullptr ? m_pTreeModel->GetLight() : nullptr)
        if (ZelProperty* pFlip = pLight->FindProperty(u"Rendering:Flip backside normals"))
            bFlipBackside = pFlip->GetBool();
    writer.BeginElement("Material");
    // Negative ids are written as 0.
    writer.WriteAttributeInt("ID", material.ID > 0 ? material.ID : 0);
    writer.WriteAttribute("Name", material.Name);
    writer.WriteAttributeInt("TwoSided", material.TwoSided ? 1 : 0);
    writer.WriteAttribute("UserData", material.UserData);
    writer.WriteAttributeInt("VertexOpacity", m_sOptions.m_eIncludeVertexBlends != 0 ? 1 : 0);
    writer.WriteAttributeInt("FlipNormalsOnBackside", bFlipBackside ? 1 : 0);
    // The attribute is left out for ordinary materials, not written as 0, so a reader must take
    // its absence as no.
    if (bBillboard)
        writer.WriteAttributeInt("Billboard", 1);
    WritePackedMaps(writer, aOutputs);
    writer.EndElement();
}
