/*
 * Turns the captured region into baked maps and those into a material, a branch, a trunk or a
 * stitch on the mesh itself. Each action bakes through ExportMaps, whose render collects the skins
 * from AddGeometryBatches; an empty path ends the action before anything is added to the model.
 * The path then goes to MakeAssetsFromMaps, which needs the height choice that ExportMaps has just
 * stored. The conversions keep one order: bake, load the template, make the assets, fill in the
 * generators, record the undo. Spine, skins and radii are read here as the last compute left them.
 */
#include "nodes/meshconverter/CConversionToolsNode.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/IExportGeometrySink.h"
#include "nodes/SGeometryBatch.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace
{
const QString kstrConverterUndo = QStringLiteral("convert mesh");

// A spline property of the generator takes the value; plain or missing properties keep theirs.
void SetConvertedSpline(CGenerator& generator, const char16_t* szKey, float fValue)
{
    auto* pSpline = dynamic_cast<CSplineProperty*>(generator.FindProperty(szKey));
    if (pSpline == nullptr)
        return;
    // The comparison is exact, so a property that already holds the value raises no change
    // notification.
    if (pSpline->GetBaseValue() != fValue)
    {
        pSpline->SetValue(fValue);
        pSpline->ValueChanged();
    }
}

// Row 0 of a material list of the generator takes the material.
void SetConvertedMaterial(CGenerator& generator, const char16_t* szKey, std::int32_t nMaterial)
{
    auto* pRows = dynamic_cast<ZelMultiProperty*>(generator.FindProperty(szKey));
    if (pRows == nullptr)
        return;
    // A list without rows has no child (0, 0) to write to, so the first row is made here. Rows
    // after the first keep their materials.
    if (pRows->GetRowCount() == 0)
        pRows->AddRow();
    if (ZelProperty* pMaterial = pRows->GetChild(0, 0))
        pMaterial->SetInt(nMaterial);
}

// The profile curve of a spline property becomes the points (i / (n - 1), value).
void SetConvertedProfile(CGenerator& generator, const char16_t* szKey, const std::vector<float>& afValues, float fScale,
                         float fOffset)
{
    auto* pSpline = dynamic_cast<CSplineProperty*>(generator.FindProperty(szKey));
    if (pSpline == nullptr || afValues.empty())
        return;
    // The property may not own a curve yet. This has to come before GetProfileCurve, whose result
    // is still checked for null.
    pSpline->EnsureProfileCurve();
    ZelBezierSpline* pCurve = pSpline->GetProfileCurve();
    if (pCurve == nullptr)
        return;
    // The points are gathered in a separate curve and assigned in one go, so no point of the
    // template's own profile remains between the new ones.
    ZelBezierSpline curve;
    const std::size_t uCount = afValues.size();
    for (std::size_t i = 0; i < uCount; ++i)
    {
        // A single value stands at the start.
        const float fX = uCount > 1 ? float(i) / float(uCount - 1) : 0.0f;
        // Three values 0.2, 1.0, 0.6 with scale 0.5 and offset 0.5 become the points (0, 0.6),
        // (0.5, 1.0) and (1, 0.8). The tangent (1, 0) is level at each point.
        curve.AddControlPoint({fX, afValues[i] * fScale + fOffset}, {1.0f, 0.0f}, 0.0f);
    }
    *pCurve = curve;
    pSpline->ValueChanged();
}

// The base file's name without folder and extension.
QString ConverterMapBaseName(const QString& strPath)
{
    // Only the last extension is cut: "a/bark.v2.png" gives "bark.v2".
    return QFileInfo(strPath).completeBaseName();
}

// The stem and extension of a baked map path: "a/b.png" gives "a/b" and "png".
void SplitConverterMapPath(const QString& strPath, QString& strStem, QString& strExtension)
{
    const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
    const qsizetype nSlash = std::max(strPath.lastIndexOf(QLatin1Char('/')), strPath.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last slash belongs to a folder: "a.b/c" has its dot at 1 and its slash at
    // 3, so the whole path is the stem and the extension is empty. Both slash kinds count, as the
    // path may come from either style of platform.
    if (nDot < 0 || nDot < nSlash)
    {
        strStem = strPath;
        strExtension.clear();
        return;
    }
    strStem = strPath.left(nDot);
    strExtension = strPath.mid(nDot + 1);
}
} // namespace

CTreeModel* CConversionToolsNode::GetModel() const
{
    // Null while the node has no generator; the callers check the result before they use it.
    return m_pGenerator != nullptr ? m_pGenerator->GetModel() : nullptr;
}

void CConversionToolsNode::ComputeTileSize(int nResolutionChoice, float fLength, float fMeanRadius, int& nWidth,
                                           int& nHeight, float& fAspect)
{
    static constexpr int kanResolutions[5] = {512, 1024, 2048, 4096, 8192};
    const int nSide = nResolutionChoice >= 0 && nResolutionChoice < 5 ? kanResolutions[nResolutionChoice] : 2048;
    // Circumference over length, so 1 means a square tile. A region without length also gets 1,
    // which avoids the division by zero.
    fAspect = fLength > 0.0f ? 2.0f * std::numbers::pi_v<float> * fMeanRadius / fLength : 1.0f;
    nWidth = nSide;
    nHeight = nSide;
    // A tile without circumference has no proportion to follow: it stays square.
    if (fAspect <= 0.0f)
        return;
    // Width stands for the circumference and height for the length, with the width at full size
    // first. With side 2048 and aspect 2 the tile is 2048 x 1024.
    nHeight = int(float(nSide) / fAspect + 0.5f);
    if (nHeight > nSide)
    {
        // A limb longer than its circumference would exceed the chosen side, so the tile is scaled
        // down to fit. Aspect 0.5 with side 2048 gives height 4096, hence width 2048 / 4096 * 2048
        // = 1024 and height 2048. The width must be computed first, because the next line
        // overwrites the height it divides by.
        nWidth = int(float(nSide) / float(nHeight) * float(nSide));
        nHeight = nSide;
    }
}

QString CConversionToolsNode::ExportMaps(float& fAspect, const QString& strPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // A generator with several nodes has one region per node, so the bake needs to know which one
    // is meant. A lone node is taken without being selected.
    if (m_pGenerator != nullptr && m_pGenerator->GetNodeCount() != 1 && !IsSelected())
    {
        ZelSysApp::PrintMessage(pApp, "<alert>This generator has created multiple stitches.  Please select a single "
                                      "stitch in node editing mode to generate textures.\n");
        return QString();
    }
    // Without a captured region the bake would write empty maps.
    if (!m_bRegionValid || m_bRegionFailed || m_cRegionSkin.m_uiNumIndices == 0)
    {
        ZelSysApp::PrintMessage(pApp, "<alert>The mesh converter has no captured region to bake.  Place its top and "
                                      "bottom points on the mesh first.\n");
        return QString();
    }
    // Every action bakes first. Choosing where the vertex heights go recomputes nothing, so the
    // choice is read as it stands now, not as the last compute saw it.
    m_bHeightInMaterial = ParamInt(R_ACTION_VERTEX_HEIGHT_MAP) == 0;
    // The last spine point's length serves as the length of the whole region; an empty spine
    // counts as 0.
    const float fLength = m_aRegionSpine.empty() ? 0.0f : m_aRegionSpine.back().m_fLength;
    int nWidth = 0;
    int nHeight = 0;
    // The conversions pass m_fAspectRatio as fAspect, so from here on it holds the proportion of
    // this tile. The earlier returns leave it as it was.
    ComputeTileSize(ParamInt(R_ACTION_RESOLUTION), fLength, m_fMeanRadius, nWidth, nHeight, fAspect);
    if (pApp == nullptr)
        return QString();
    // The bake programs render the unwrapped tile while both values are 1. Both return to 0:
    // a first value left at 1 would draw every later scene through the blend masks.
    CTreeModel* pModel = GetModel();
    if (pModel != nullptr)
    {
        pModel->SetBakeShaderValue(0, 1.0f);
        pModel->SetBakeShaderValue(1, 1.0f);
    }
    // AddGeometryBatches hands out the skins only while this flag is set. It must enclose the bake
    // call and be cleared right after it, or the region would turn up as geometry in other exports
    // of the tree.
    m_bExportingMaps = true;
    const QString strWritten = pApp->BakeNodeMaps({this}, nWidth, nHeight, strPath, false);
    m_bExportingMaps = false;
    if (pModel != nullptr)
    {
        pModel->SetBakeShaderValue(0, 0.0f);
        pModel->SetBakeShaderValue(1, 0.0f);
    }
    return strWritten;
}

void CConversionToolsNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    // Outside this node's own bake it contributes no geometry, which keeps the converter out of
    // ordinary exports.
    if (!m_bExportingMaps || m_cRegionSkin.m_uiNumIndices == 0)
        return;
    SGeometryBatch batch;
    batch.m_pNode = this;
    batch.m_pGenerator = m_pGenerator;
    batch.m_eGeometryType = SGeometryBatch::Meshes;
    batch.m_fScale = 1.0f;
    // The batch holds the address of the member skin, not a copy, so the skin must not be rebuilt
    // while the sink still uses the batch. The same goes for the blend skin below.
    batch.m_pMesh = &m_cRegionSkin;
    // With no parent material the batch keeps the id it was constructed with.
    if (const std::int32_t nMaterial = GetParentMaterialId(); nMaterial != -1)
        batch.m_nMaterialId = nMaterial;
    if (m_cBlendSkin.m_uiNumVertices > 0)
    {
        batch.m_pBlendMesh = &m_cBlendSkin;
        // The blends wear the same material as the region. What sets them apart is the pair of
        // masks, which fades them out towards the region.
        batch.m_nBlendMaterialId = batch.m_nMaterialId;
        batch.m_nBlendTexture0 = ParamInt(R_TOP_MASK);
        batch.m_nBlendTexture1 = ParamInt(R_BOTTOM_MASK);
        batch.m_bBlendMask = true;
    }
    geometry.AddBatch(batch);
}

std::int32_t CConversionToolsNode::GetParentMaterialId() const
{
    const CNode* pParent = GetParentNode();
    if (pParent == nullptr || pParent->GetGenerator() == nullptr)
        return -1;
    // The cast also fails when the parent's generator has no such property, so a parent that is
    // not a mesh ends up at -1 like one with an empty list.
    auto* pRows = dynamic_cast<ZelMultiProperty*>(pParent->GetGenerator()->FindProperty(u"Mesh:Material"));
    if (pRows == nullptr || pRows->GetRowCount() == 0 || pRows->GetChild(0, 0) == nullptr)
        return -1;
    return pRows->GetChild(0, 0)->GetInt();
}

std::int32_t CConversionToolsNode::AddDisplacementFromMaps(const QString& strPath)
{
    QString strStem;
    QString strExtension;
    SplitConverterMapPath(strPath, strStem, strExtension);
    // The sibling keeps the folder and extension: "a/bark.png" leads to
    // "a/bark_VertexDisplacement.png".
    const QString strFile = strStem + QStringLiteral("_VertexDisplacement.") + strExtension;
    // The file is checked before the library is touched, so a bake without displacement leaves no
    // empty entry behind.
    if (!QFileInfo::exists(strFile))
        return CAssets::c_nDisplacementNoise;
    CTreeModel* pModel = GetModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    if (pAssets == nullptr)
        return CAssets::c_nDisplacementNoise;
    const unsigned nIndex = pAssets->AddRoughness(ConverterMapBaseName(strPath).toStdString(), -1);
    // The reference is taken after AddRoughness, since the entry does not exist before. It is used
    // up to the return, so no further entry should be added in between.
    CAssets::SRoughness& displacement = pAssets->GetRoughnesses()[nIndex];
    displacement.Filename = strFile.toStdString();
    pAssets->RebuildIndexMaps();
    CAssets::LoadRoughnessImage(displacement);
    pModel->OnDisplacementAssetsChanged(true, true);
    return displacement.ID;
}

void CConversionToolsNode::MakeAssetsFromMaps(const QString& strPath, std::int32_t& nMaterial,
                                              std::int32_t& nDisplacement)
{
    CTreeModel* pModel = GetModel();
    CAssets* pAssets = pModel != nullptr ? pModel->GetAssets() : nullptr;
    // The library as it was goes into the action's undo step, so undo removes the new assets.
    if (ZelSysApp* pApp = ZelSysApp::Get(); pApp != nullptr && pAssets != nullptr)
        pApp->AddUndo(pAssets, kstrConverterUndo, false);
    // -1 stands for no material. The height flag is passed on so that the height map goes either
    // into the material or, by the next line, into a displacement asset of its own.
    nMaterial = pAssets != nullptr ? pAssets->AssignTexturesBySuffix(strPath.toStdString(), m_bHeightInMaterial) : -1;
    nDisplacement = !m_bHeightInMaterial ? AddDisplacementFromMaps(strPath) : -1;
}

bool CConversionToolsNode::MakeNewMaterial(const QString& strPath)
{
    // A bake that writes nothing ends the action here, before the asset library or the undo list
    // is touched.
    const QString strWritten = ExportMaps(m_fAspectRatio, strPath);
    if (strWritten.isEmpty())
        return false;
    std::int32_t nMaterial = -1;
    std::int32_t nDisplacement = -1;
    MakeAssetsFromMaps(strWritten, nMaterial, nDisplacement);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RefreshAssetPanes();
    return nMaterial != -1;
}

void CConversionToolsNode::ApplyCaptureToBranch(CGenerator& generator, std::int32_t nMaterial,
                                                std::int32_t nDisplacement, float fRadius)
{
    SetConvertedMaterial(generator, u"Materials:Branch", nMaterial);
    // With the height in the material, nDisplacement is -1 and goes unused: the source becomes the
    // material's height map. Otherwise the source is the new asset, or the noise constant when its
    // file was not found.
    if (ZelProperty* pSource = generator.FindProperty(u"Displacement:Source"))
        pSource->SetInt(m_bHeightInMaterial ? CAssets::c_nDisplacementHeightMap : nDisplacement);
    const float fLength = m_aRegionSpine.empty() ? 0.0f : m_aRegionSpine.back().m_fLength;
    SetConvertedSpline(generator, u"Spine:Length:Absolute", fLength);
    SetConvertedSpline(generator, u"Skin:Radius:Absolute", fRadius);
    SetConvertedSpline(generator, u"Displacement:Amount", m_fRelativeRadiusVariation);
    // Style 1 spreads the segments by the measured detail; with another style the template keeps
    // its own profiles.
    if (ParamInt(R_ACTION_SEGMENT_STYLE) == 1)
    {
        SetConvertedProfile(generator, u"Segments:Length:Absolute", m_afDetailProfile, 1.0f, 0.0f);
        // The detail profile lies in 0.1..1. Lengthwise it is used as it is, radially it is
        // squeezed into 0.55..1, so smooth parts lose fewer sides than rings.
        SetConvertedProfile(generator, u"Segments:Radial:Absolute", m_afDetailProfile, 0.5f, 0.5f);
    }
}

void CConversionToolsNode::RecordConversion(CTreeModel& model, std::size_t uFirstGenerator, std::size_t uFirstLink)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    // One step takes every generator and link the template brought.
    const std::vector<CGenerator*>& apAll = model.GetGenerators();
    // The start positions are list sizes taken before the template was loaded. This relies on new
    // generators and links being appended at the end; an older one behind that position would be
    // recorded as new.
    for (std::size_t i = uFirstGenerator; i < apAll.size(); ++i)
        pApp->AddUndo(apAll[i], kstrConverterUndo, true);
    const std::vector<CLink*>& apLinks = model.GetLinks();
    for (std::size_t i = uFirstLink; i < apLinks.size(); ++i)
        pApp->AddUndo(apLinks[i], kstrConverterUndo, true);
}

bool CConversionToolsNode::ConvertToBranch(const QString& strPath)
{
    const QString strWritten = ExportMaps(m_fAspectRatio, strPath);
    CTreeModel* pModel = GetModel();
    if (strWritten.isEmpty() || pModel == nullptr)
        return false;
    // Both sizes have to be read before the template is loaded, as RecordConversion treats
    // everything from these positions on as new.
    const std::size_t uFirstNew = pModel->GetGenerators().size();
    const std::size_t uFirstLink = pModel->GetLinks().size();
    CGenerator* pBranch = pModel->LoadInternalTemplate(QStringLiteral("convert_to_branch.avt"), false);
    if (pBranch == nullptr)
        return false;
    std::int32_t nMaterial = -1;
    std::int32_t nDisplacement = -1;
    MakeAssetsFromMaps(strWritten, nMaterial, nDisplacement);
    pBranch->SetName(QStringLiteral("Branch"));
    pBranch->SetLevel(1);
    const float fLength = m_aRegionSpine.empty() ? 0.0f : m_aRegionSpine.back().m_fLength;
    // Inverts the aspect formula of the tile: length 10 and aspect 0.628 give 10 * 0.628 / 6.283,
    // a radius of about 1. The branch thus has the circumference that the texture was laid out
    // for.
    ApplyCaptureToBranch(*pBranch, nMaterial, nDisplacement,
                         fLength * m_fAspectRatio / (2.0f * std::numbers::pi_v<float>));
    RecordConversion(*pModel, uFirstNew, uFirstLink);
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        // Unattached, the branch is laid out by nobody else: its icon would stay where every new
        // icon starts, on top of the tree's.
        pApp->RefreshGenerationEditorLayout();
        pApp->RefreshAssetPanes();
    }
    return true;
}

bool CConversionToolsNode::ConvertToTrunk(const QString& strPath)
{
    const QString strWritten = ExportMaps(m_fAspectRatio, strPath);
    CTreeModel* pModel = GetModel();
    if (strWritten.isEmpty() || pModel == nullptr)
        return false;
    const std::size_t uFirstNew = pModel->GetGenerators().size();
    const std::size_t uFirstLink = pModel->GetLinks().size();
    CGenerator* pTrunk = pModel->LoadInternalTemplate(QStringLiteral("convert_to_trunk.avt"), true);
    // Without the template there is nothing to put the maps on: the model stays as it was.
    if (pTrunk == nullptr)
        return false;
    std::int32_t nMaterial = -1;
    std::int32_t nDisplacement = -1;
    MakeAssetsFromMaps(strWritten, nMaterial, nDisplacement);
    pTrunk->SetName(QStringLiteral("Trunk"));
    // The trunk takes the mean raw radius, where ConvertToBranch derives its radius from the
    // tile's proportion.
    ApplyCaptureToBranch(*pTrunk, nMaterial, nDisplacement, m_fMeanRawRadius);
    RecordConversion(*pModel, uFirstNew, uFirstLink);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RefreshAssetPanes();
    return true;
}

bool CConversionToolsNode::ConvertInPlace(const QString& strPath)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // Checked before the bake, so a refusal writes no files and leaves the model alone.
    if (ParamInt(R_BLEND_SOURCE) != BLEND_FROM_BELOW)
    {
        if (pApp != nullptr)
            pApp->ShowWarning(QStringLiteral("The blend source must be set to 'From below' in oder to perform a "
                                             "'convert in place' action."),
                              0, 0);
        return false;
    }
    const CNode* pParent = GetParentNode();
    CGenerator* pMeshGenerator = pParent != nullptr ? pParent->GetGenerator() : nullptr;
    CTreeModel* pModel = GetModel();
    if (pMeshGenerator == nullptr || pModel == nullptr)
        return false;
    const std::int32_t nMeshLevel = pMeshGenerator->GetLevel();
    const QString strWritten = ExportMaps(m_fAspectRatio, strPath);
    if (strWritten.isEmpty())
        return false;
    const float fLength = m_aRegionSpine.empty() ? 0.0f : m_aRegionSpine.back().m_fLength;
    const float fRadius = m_fMeanRawRadius;

    const std::size_t uFirstNew = pModel->GetGenerators().size();
    const std::size_t uFirstLink = pModel->GetLinks().size();
    // Loaded unattached: the stitch is linked under the mesh at once, so no link to the tree's root
    // is made only to be replaced (its undo would bring it back).
    CGenerator* pStitch = pModel->LoadInternalTemplate(QStringLiteral("convert_in_place.avt"), false);
    // Without the template nothing would take the maps or the placement: the model stays as it was.
    if (pStitch == nullptr)
        return false;
    std::vector<CGenerator*> apBelow;
    pModel->GetDescendantGenerators(pStitch, apBelow);
    // Template levels count from the template's own root and are moved down by the level of the
    // mesh: with the mesh at 2, a generator loaded at 2 ends at 4. The stitch gets its level
    // separately below.
    for (CGenerator* pGenerator : apBelow)
        pGenerator->SetLevel(pGenerator->GetLevel() + nMeshLevel);
    // The branch is recognised by being alone below the stitch. With none or several, pBranch
    // stays null and the branch settings are skipped.
    CGenerator* pBranch = apBelow.size() == 1 ? apBelow.front() : nullptr;

    // The hidden converter and the new assets go back with the same step as the new generators.
    if (pApp != nullptr && m_pGenerator != nullptr)
        pApp->AddUndo(m_pGenerator, kstrConverterUndo, false);
    std::int32_t nMaterial = -1;
    std::int32_t nDisplacement = -1;
    MakeAssetsFromMaps(strWritten, nMaterial, nDisplacement);

    if (m_bRegionValid && !m_aRegionSpine.empty())
    {
        // The placement waits in the model under the stitch's GUID, since the stitch takes its
        // place from the start of the region's spine. It is filled in before the link is made, and
        // m_bSet goes last to mark it complete.
        SPendingStitchPlacement& placement = pModel->GetPendingStitchPlacement();
        placement.m_vecPosition = m_aRegionSpine.front().m_vecCentre;
        placement.m_matOrientation = m_aRegionSpine.front().m_matFrame;
        placement.m_guidGenerator = pStitch->GetGUID();
        placement.m_bSet = true;
    }

    pStitch->SetLevel(nMeshLevel + 1);
    if (pModel->CreateLink(pMeshGenerator, pStitch) != nullptr)
        pStitch->SetEverBeenLinked(true);
    SetConvertedMaterial(*pStitch, u"Band Region:Band Material:Material", nMaterial);
    if (ZelProperty* pInPlace = pStitch->FindProperty(u"Settings:In place"))
        pInPlace->SetBool(true);

    if (pBranch != nullptr)
    {
        SetConvertedMaterial(*pBranch, u"Materials:Branch", nMaterial);
        if (ZelProperty* pSource = pBranch->FindProperty(u"Displacement:Source"))
            pSource->SetInt(m_bHeightInMaterial ? CAssets::c_nDisplacementHeightMap : nDisplacement);
        SetConvertedSpline(*pBranch, u"Displacement:Amount", m_fRelativeRadiusVariation);
        // Segments along the limb for the polygon budget: a limb of length over radius ratio
        // l / r with the tile's proportion shares the budget between its rings and sides.
        const float fTargetPolygons = float(ParamInt(R_ACTION_TARGET_POLYGONS));
        // With n rings and n * aspect sides, two triangles per quad give 2 * n * n * aspect
        // polygons, hence n = sqrt(target / 2 / aspect). Target 1000 and aspect 0.5 give n = 31.6;
        // for a length of 12.6 radii that is about 2.5 segments per radius. The test keeps zero
        // out of both divisions.
        if (m_fAspectRatio > 0.0f && fLength > 0.0f && fRadius > 0.0f)
            SetConvertedSpline(*pBranch, u"Segments:Length: + Relative",
                               std::sqrt(fTargetPolygons * 0.5f / m_fAspectRatio) / (fLength / fRadius));
    }
    // The stitch takes the converter's place on the mesh. The generator's undo record was made
    // above, before this change, so undo shows it again.
    if (m_pGenerator != nullptr)
        m_pGenerator->SetHidden(true);

    // Comes after CreateLink, so the link between mesh and stitch is recorded together with those
    // of the template.
    RecordConversion(*pModel, uFirstNew, uFirstLink);
    if (pApp != nullptr)
    {
        pApp->RefreshGenerationEditorLayout();
        pApp->RequestGenerationEditorRefresh(true, false);
        pApp->RefreshAssetPanes();
    }
    return true;
}
