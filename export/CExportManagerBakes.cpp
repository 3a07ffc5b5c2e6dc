/*
 * Bakes the texture maps of the given tree nodes into an image file and returns its path, or an
 * empty string on failure. ExportNodeMaps fills a temporary CTreeGeometry from the nodes at LOD 0,
 * renders it to a staging path and commits the files only once the colour map exists. Meanwhile
 * the manager's current model, geometry and path members describe this bake; they are reset before
 * the result is returned.
 */
#include "export/CExportManager.h"

#include "export/CExportStaging.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/SExportOptions.h"

#include <QFileInfo>

#include <string>

namespace
{
// Keeps the objects that are nodes with a generator, in the order given. Both callers use the
// first one, so the default name and the baked model come from the same node.
std::vector<CNode*> NodeMapsNodes(const std::vector<ZelBase*>& apObjects)
{
    std::vector<CNode*> apNodes;
    for (ZelBase* pObject : apObjects)
        if (auto* pNode = dynamic_cast<CNode*>(pObject); pNode != nullptr && pNode->GetGenerator() != nullptr)
            apNodes.push_back(pNode);
    return apNodes;
}
} // namespace

QString CExportManager::GetNodeMapsDefaultName(const std::vector<ZelBase*>& apNodes)
{
    const std::vector<CNode*> apFound = NodeMapsNodes(apNodes);
    if (apFound.empty())
        return QString();
    return QString::fromStdString(CTreeGeometry::MakeSafeFileStem(apFound.front()->GetName().toStdString())) +
           QStringLiteral(".png");
}

QString CExportManager::ExportNodeMaps(const std::vector<ZelBase*>& apObjects, int nWidth, int nHeight,
                                       const QString& strPath, bool bOwnTextureSpace, IUnwrapBakeRenderer& renderer)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const std::vector<CNode*> apNodes = NodeMapsNodes(apObjects);
    // An empty list leaves the model null, so the test below covers it too and front() is valid
    // from there on.
    CTreeModel* pModel = apNodes.empty() ? nullptr : apNodes.front()->GetGenerator()->GetModel();
    if (pModel == nullptr || strPath.isEmpty() || nWidth <= 0 || nHeight <= 0)
    {
        ZelSysApp::PrintMessage(pApp, "<error>Nothing to bake: the maps need a node of a tree, a size and a file.\n");
        return QString();
    }
    const std::string strFile = CTreeGeometry::ResolveExportPath(strPath.toStdString());
    const QFileInfo file(QString::fromStdString(strFile));
    // The images are made beside the chosen file and replace earlier ones only once the colour
    // map is there: a failed bake leaves the user's files as they were.
    CExportStaging staging;
    staging.Begin(file.absolutePath(), file.completeBaseName(), true);
    const std::string strWrite = staging.WritePath(strFile);

    SExportOptions sOptions;
    sOptions.m_bInclude3dGeometry = true;
    sOptions.m_eIncludeVertexBlends = 1;
    sOptions.m_eGrouping = 0;
    sOptions.m_nGroupingHierarchyLevel = 0;
    sOptions.m_bUnwrapUVs = true;
    // The format follows the last extension only: oak.v2.png gives PNG here, while the staging
    // base name above is oak.v2.
    sOptions.m_strTextureFormat = file.suffix().toUpper().toStdString();

    CTreeModel* pPreviousModel = m_pCurrentModel;
    CTreeGeometry geometry(*pModel, sOptions);
    m_pCurrentModel = pModel;
    // Points at a local object, so nothing may return between here and the reset below.
    m_pCurrentGeometry = &geometry;
    m_strCurrentPath = strFile;
    m_strWritePath = strWrite;
    geometry.m_bObjectImageMode = true;
    geometry.m_bMultiObjectImage = bOwnTextureSpace;
    geometry.m_vObjectImageSize[0] = float(nWidth);
    geometry.m_vObjectImageSize[1] = float(nHeight);
    geometry.m_pUnwrapBakeRenderer = &renderer;
    geometry.SetCurrentLod(0);
    for (CNode* pNode : apNodes)
        pNode->AddGeometryBatches(geometry);
    if (pApp != nullptr)
        pApp->MakeWindowContextCurrent();
    geometry.BuildMaterials(nullptr);
    const bool bBaked = bOwnTextureSpace ? geometry.RenderObjectImage(strWrite)
                                         : geometry.UnwrapGeometry(strWrite, nullptr, true, false, nullptr);
    // Runs after a failed bake as well, as bBaked is only looked at afterwards.
    geometry.RestoreTextureResolutions();
    // The callers make materials from the files: a missing colour map is a failed bake.
    const bool bWritten = bBaked && !geometry.m_aBatches.empty() && QFileInfo::exists(QString::fromStdString(strWrite)) &&
                          staging.Commit(staging.WrittenFiles());
    // Only after the commit, so a failed bake or move does not apply its atlas to the library.
    if (bWritten)
        geometry.ApplyAtlasToLibrary();
    m_pCurrentGeometry = nullptr;
    m_pCurrentModel = pPreviousModel;
    m_strCurrentPath.clear();
    m_strWritePath.clear();
    if (!bWritten)
    {
        ZelSysApp::PrintMessage(pApp, "<error>The maps of [%s] could not be baked into [%s]; earlier files are as they were.\n",
                                apNodes.front()->GetName().toUtf8().constData(), strFile.c_str());
        return QString();
    }
    // The target's path; the private one disappears with the staging object.
    return file.filePath();
}
