#include "app/CCommandLine.h"

#include "export/custom/CTreeGeometryCustomExporter.h"
#include "export/usd/CTreeGeometryUSDExporter.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "render/CBillboardRenderer.h"
#include "render/COffscreenGLContext.h"
#include "render/CTexturePackRenderer.h"

#include <QFileInfo>
#include <QSettings>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdio>
#include <string>

namespace
{
// A choice stored by name or by number; unknown text reads as 0, a missing key keeps the default.
int ReadExportChoice(const QSettings& settings, const char* pKey, const QStringList& astrChoices, int nDefault)
{
    if (!settings.contains(pKey))
        return nDefault;
    const QString strValue = settings.value(pKey).toString();
    const int nIndex = int(astrChoices.indexOf(strValue));
    return nIndex >= 0 ? nIndex : strValue.toInt();
}

void ReadExportBool(const QSettings& settings, const char* pKey, bool& bValue)
{
    if (settings.contains(pKey))
        bValue = settings.value(pKey).toBool();
}

void ReadExportText(const QSettings& settings, const char* pKey, std::string& strValue)
{
    if (settings.contains(pKey))
        strValue = settings.value(pKey).toString().toStdString();
}

void ReadExportFloat(const QSettings& settings, const char* pKey, float& fValue)
{
    if (settings.contains(pKey))
        fValue = settings.value(pKey).toFloat();
}
} // namespace

bool CCommandLine::ReadExportOptionsFile(const QString& strPath, const std::set<int>& setDeclared,
                                         SExportOptions& sOptions, QString& strError)
{
    if (!QFileInfo(strPath).isFile())
    {
        strError = QString("<arborvane error> Export options file [%1] cannot be found.\n").arg(strPath);
        return false;
    }
    QSettings settings(strPath, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
    {
        strError = QString("<arborvane error> Export options file [%1] cannot be read.\n").arg(strPath);
        return false;
    }
    settings.beginGroup("Options");
    // Only options the exporter declares reach it; the others keep their defaults.
    auto Declared = [&](int nId) { return setDeclared.count(nId) != 0; };
    if (Declared(4))
        sOptions.m_eGrouping = ReadExportChoice(settings, "Grouping", {"Hierarchy", "Material", "Geometry type", "Generator"},
                                                sOptions.m_eGrouping);
    if (Declared(5))
        sOptions.m_eGroupingLod = ReadExportChoice(
            settings, "GroupingLod", {"Highest only", "All LODs", "LODs + billboard", "Billboard only"}, sOptions.m_eGroupingLod);
    // The billboard settings go with the LOD modes that make billboards.
    if (Declared(5))
    {
        if (settings.contains("BillboardCount"))
            sOptions.m_nBillboardCount = std::clamp(settings.value("BillboardCount").toInt(), 3, 16);
        if (settings.contains("TextureBillboardResolution"))
            sOptions.m_nBillboardAtlasResolution =
                std::clamp(settings.value("TextureBillboardResolution").toInt(), 16, 8192);
        ReadExportBool(settings, "BillboardTopDown", sOptions.m_bBillboardTopDown);
        ReadExportFloat(settings, "BillboardTopDownHeight", sOptions.m_fBillboardTopDownHeight);
    }
    if (Declared(7))
        ReadExportBool(settings, "Include3dGeometry", sOptions.m_bInclude3dGeometry);
    if (Declared(8))
        ReadExportBool(settings, "IncludeBones", sOptions.m_bIncludeBones);
    if (Declared(9))
        ReadExportBool(settings, "IncludeLeafReferences", sOptions.m_bIncludeLeafReferences);
    if (Declared(10))
        ReadExportBool(settings, "IncludeBranchSpines", sOptions.m_bIncludeBranchSpines);
    if (Declared(15))
        sOptions.m_eConvertToUnit = ReadExportChoice(
            settings, "TransformConvertUnit", {"None", "Kilometer", "Meter", "Centimeter", "Mile", "Yard", "Foot", "Inch"},
            sOptions.m_eConvertToUnit);
    if (Declared(16) && settings.contains("TransformScale"))
        sOptions.m_fScale = settings.value("TransformScale").toFloat();
    if (Declared(17))
        ReadExportBool(settings, "TransformSwapYZ", sOptions.m_bSwapYZ);
    if (Declared(18))
        ReadExportBool(settings, "TransformFlipX", sOptions.m_bFlipX);
    if (Declared(19))
        ReadExportBool(settings, "TransformFlipY", sOptions.m_bFlipY);
    if (Declared(20))
        ReadExportBool(settings, "TransformFlipZ", sOptions.m_bFlipZ);
    if (Declared(21))
        ReadExportBool(settings, "TransformFlipV", sOptions.m_bFlipV);
    // Packers by name; an empty or absent name leaves the exporter's installed default.
    if (Declared(22))
        ReadExportText(settings, "TexturePacking", sOptions.m_strTexturePacking);
    if (Declared(57))
        ReadExportText(settings, "SDKVertexPacking", sOptions.m_strSdkVertexPacking);
    if (Declared(58))
        ReadExportText(settings, "SDKBillboardVertexPacking", sOptions.m_strSdkBillboardVertexPacking);
    if (Declared(39))
        ReadExportBool(settings, "AnimationGrowth", sOptions.m_bAnimationGrowth);
    if (Declared(40))
        ReadExportBool(settings, "AnimationWind", sOptions.m_bAnimationWind);
    if (Declared(41))
        ReadExportBool(settings, "AnimationWindLooping", sOptions.m_bAnimationWindLoop);
    if (Declared(42))
        ReadExportBool(settings, "AnimationWindGusting", sOptions.m_bAnimationWindGusting);
    if (Declared(44))
        ReadExportFloat(settings, "AnimationWindStrength", sOptions.m_fAnimationWindStrength);
    if (Declared(45))
        ReadExportFloat(settings, "AnimationFrameRate", sOptions.m_fAnimationFps);
    if (Declared(46))
        ReadExportFloat(settings, "AnimationLength", sOptions.m_fAnimationLength);
    if (Declared(48))
        ReadExportBool(settings, "ExtraAttributes", sOptions.m_bCacheExtraAttributes);
    if (Declared(49))
        ReadExportBool(settings, "ComputeVelocity", sOptions.m_bCacheVelocities);
    if (Declared(59) && settings.contains("MeshPacking"))
        sOptions.m_strMeshPacking = settings.value("MeshPacking").toString().toStdString();
    if (Declared(43))
        sOptions.m_eAnimationWindStrengthFrom =
            ReadExportChoice(settings, "AnimationWindStrengthFrom", {}, sOptions.m_eAnimationWindStrengthFrom);
    if (Declared(47) && settings.contains("AnimationTotalFrames"))
        sOptions.m_strAnimationTotalFrames = settings.value("AnimationTotalFrames").toString().toStdString();
    if (Declared(50))
        sOptions.m_eCacheAlembicLeafRefs =
            ReadExportChoice(settings, "LeafReferences", {"Transforms", "Particles"}, sOptions.m_eCacheAlembicLeafRefs);
    if (Declared(51))
        sOptions.m_eFbxAxis = ReadExportChoice(
            settings, "FbxAxis", {"Y up", "Z up", "Native", "Lightwave", "Motionbuilder", "OpenGL", "DirectX"},
            sOptions.m_eFbxAxis);
    if (Declared(52))
        sOptions.m_eFbxCacheFormat = ReadExportChoice(settings, "FbxCacheFormat", {"MCX", "MCC", "PC2"},
                                                      sOptions.m_eFbxCacheFormat);
    if (Declared(53))
        ReadExportBool(settings, "FbxCompatible", sOptions.m_bFbxCacheCompatible);
    if (Declared(54))
        ReadExportBool(settings, "FbxFilePerFrame", sOptions.m_bFbxCacheFilePerFrame);
    if (Declared(55))
        ReadExportBool(settings, "FbxSmoothBones", sOptions.m_bFbxBonesSmooth);
    if (Declared(56))
        sOptions.m_eFbxRootObject = ReadExportChoice(settings, "FbxRootObject", {"None", "Transform", "LOD group"},
                                                     sOptions.m_eFbxRootObject);
    return true;
}

int CCommandLine::RunExport(const SCommandLine& sCommandLine, CTreeDocument& document)
{
    ScanCustomExporters();
    std::string strPath = CTreeGeometry::ResolveExportPath(sCommandLine.m_strExportFile.toStdString());
    const bool bGame = sCommandLine.m_bExportGame;
    // USD text is written as ".usd", which readers take for text or binary by its first bytes.
    const bool bUsd = GetExporterExtension(strPath) == "usd" || GetExporterExtension(strPath) == "usda";
    if (bUsd)
        strPath = CTreeGeometryUSDExporter::MakeOutputPath(strPath);
    CTreeGeometryExporter* pExporter = bGame ? FindGameGeometryExporter(strPath) : FindGeometryExporter(strPath);
    if (pExporter == nullptr)
    {
        const QByteArray strFile = sCommandLine.m_strExportFile.toUtf8();
        std::printf(bGame ? "<arborvane error> No game exporter found for file [%s].\n"
                          : "<arborvane error> No exporter found for file [%s].\n",
                    strFile.constData());
        return 1;
    }

    SExportOptions sOptions;
    sOptions.m_bGameExport = bGame;
    if (!sCommandLine.m_strExportOptions.isEmpty())
    {
        std::set<int> setDeclared;
        pExporter->DeclareOptions(setDeclared);
        QString strError;
        if (!ReadExportOptionsFile(sCommandLine.m_strExportOptions, setDeclared, sOptions, strError))
        {
            std::printf("%s", strError.toUtf8().constData());
            return 1;
        }
    }
    if (bGame && pExporter->UsesRuntimeGrouping())
        sOptions.m_eGrouping = 4;

    CTreeModel& model = document.GetModel();
    if (!model.ComputeHeadless(0))
    {
        std::printf("<arborvane error> The tree [%s] could not be computed.\n",
                    sCommandLine.m_strTreeFile.toUtf8().constData());
        return 1;
    }
    CTreeGeometry geometry(model, sOptions);
    // Game exports pack textures and render billboards on the graphics card when a context can be had.
    CTexturePackRenderer texturePackRenderer;
    CBillboardRenderer billboardRenderer(model);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (bGame && pApp != nullptr && COffscreenGLContext::Get().MakeCurrent())
    {
        pApp->SetOpenGLAllowed(true);
        geometry.m_pTexturePackRenderer = &texturePackRenderer;
        geometry.m_pBillboardRenderer = &billboardRenderer;
    }
    model.PrepareForExport(geometry);
    if (!geometry.BuildMaterials(nullptr) || !geometry.Export(strPath))
    {
        std::printf("<arborvane error> Something went wrong when exporting '%s'.\n", strPath.c_str());
        return 1;
    }
    if (bUsd)
        std::printf("Exported [%s].\n", strPath.c_str());
    return 0;
}
