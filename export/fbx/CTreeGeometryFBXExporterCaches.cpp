/*
 * Adds wind caches to the scene: cache and deformer objects tied to a node's mesh and spine, plus
 * the point files they name. SetUpSpineCache comes first for a node with a spine, because
 * WriteNodeCaches learns from the SFbxNodeCache it fills whether there is a spine to write.
 * WriteNodeCaches then lets RunCacheFrames step the wind and hand over one frame at a time, which
 * goes either straight into PC2 files or into Maya cache writers whose finished files are stored
 * at the end. Output goes through m_files, and a cancel during the frames is left in m_bCancelled
 * for the node walk to see.
 */
#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "export/ExportPaths.h"
#include "export/fbx/CFbxScene.h"
#include "export/fbx/CMayaCacheWriter.h"
#include "export/fbx/SFbxNodeCache.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"

#include <QDir>
#include <QString>

#include <cstdio>
#include <cstring>

namespace
{
// The 32-byte head of a PC2 file.
struct SPc2Header
{
    // Eleven letters and the closing zero fill the 12 bytes exactly. The struct goes to disk as it
    // lies in memory, so the order and size of its fields are the file format.
    char m_acSignature[12] = {'P', 'O', 'I', 'N', 'T', 'C', 'A', 'C', 'H', 'E', '2', '\0'};
    std::int32_t m_nVersion = 1;
    std::int32_t m_nPoints = 0;
    float m_fStartFrame = 0.0f;
    // One sample per frame, starting at frame 0.
    float m_fSampleRate = 1.0f;
    std::int32_t m_nSamples = 0;
};
// Padding or a resized field would shift the points behind the header, so the build stops here
// instead.
static_assert(sizeof(SPc2Header) == 32);

enum EFbxCacheFileType
{
    FbxCachePc2 = 1,
    FbxCacheMaya = 2
};

int SampleCount(const SExportOptions& o)
{
    return int(o.m_fAnimationLength * o.m_fAnimationFps);
}

// A PC2 file written frame by frame under its temporary name.
class CPc2File
{
public:
    // Closes a file that Close() did not reach, for example when an exception leaves
    // WriteNodeCaches. The result of this fclose is dropped, so a caller that wants to know about
    // errors has to call Close().
    ~CPc2File()
    {
        if (m_pFile != nullptr)
            std::fclose(m_pFile);
    }
    // Both counts go into the header before the first frame and are not touched again, so the
    // caller must know them up front. False means only that the file could not be opened; a failed
    // header write is kept in m_bGood and comes out of Close().
    bool Open(const std::string& strPath, int nPoints, int nSamples)
    {
        m_pFile = std::fopen(strPath.c_str(), "wb");
        if (m_pFile == nullptr)
            return false;
        SPc2Header header;
        header.m_nPoints = nPoints;
        header.m_nSamples = nSamples;
        m_bGood = std::fwrite(&header, sizeof(header), 1, m_pFile) == 1;
        return true;
    }
    bool IsOpen() const { return m_pFile != nullptr; }
    // Does nothing without an open file or without points, so the frame callback can call it for a
    // spine that is not there. The fwrite stands before m_bGood in the condition: later frames are
    // still written after a failure, while the failure itself sticks.
    void Write(const std::vector<float>& afPoints)
    {
        if (m_pFile != nullptr && !afPoints.empty())
            m_bGood = std::fwrite(afPoints.data(), sizeof(float), afPoints.size(), m_pFile) == afPoints.size() && m_bGood;
    }
    // A file that was not opened counts as success, so a node without a spine raises no warning.
    // The result of fclose matters because buffered data may reach the disk only then.
    bool Close()
    {
        if (m_pFile == nullptr)
            return true;
        const bool bClosed = std::fclose(m_pFile) == 0;
        m_pFile = nullptr;
        return bClosed && m_bGood;
    }

private:
    std::FILE* m_pFile = nullptr;
    bool m_bGood = true;
};
} // namespace

CTreeGeometryFBXExporter::SCacheNames CTreeGeometryFBXExporter::CacheFolders(const std::string& strExportPath,
                                                                              const std::string& strNodeName)
{
    // Both folders end in a slash, so callers append the file name directly. With a base name of
    // "oak", a folder of "/out" and a node "Trunk" they are "oak_fpc/Trunk/" and
    // "/out/oak_fpc/Trunk/".
    SCacheNames names;
    names.m_strRelativeFolder =
        ExportPaths::BaseName(strExportPath) + "_fpc/" + CTreeGeometry::MakeSafeFileStem(strNodeName) + "/";
    names.m_strFolder = ExportPaths::Folder(strExportPath) + "/" + names.m_strRelativeFolder;
    return names;
}

// The chain runs from cache to deformer to geometry. Without a geometry, as when the export leaves
// out the 3D mesh, both objects are still made and only the last link is missing. The caller must
// name the files afterwards with SetCacheFiles.
SFbxObject& CTreeGeometryFBXExporter::AddCache(const std::string& strName, SFbxObject* pGeometry)
{
    SFbxObject& cache = m_pScene->AddObject("Cache", "Cache", strName, "");
    cache.m_fnHead = [](CFbxRecordWriter& w)
    {
        w.BeginRecord("Version");
        w.AddInt32(100);
        w.EndRecord();
    };
    SFbxObject& deformer = m_pScene->AddObject("Deformer", "Deformer", strName, "VertexCacheDeformer");
    deformer.m_fnHead = cache.m_fnHead;
    // The channel carries the same name that WriteNodeCaches gives to the CMayaCacheWriter for
    // this cache.
    deformer.SetString("ChannelName", "KString", "", strName);
    deformer.SetInt("Active", "bool", "", 1);
    deformer.SetString("CacheSet", "KString", "", "FbxCacheExport");
    deformer.SetInt("ChannelType", "enum", "", 0);
    m_pScene->Connect(cache, deformer);
    if (pGeometry != nullptr)
        m_pScene->Connect(deformer, *pGeometry);
    return cache;
}

namespace
{
// The type has to agree with the extension in both names: FbxCachePc2 with ".pc2", FbxCacheMaya
// with ".xml".
void SetCacheFiles(SFbxObject& cache, const std::string& strRelative, const std::string& strAbsolute, int nType)
{
    cache.SetString("CacheFileName", "KString", "", strRelative);
    cache.SetString("CacheAbsoluteFileName", "KString", "", strAbsolute);
    cache.SetInt("CacheFileType", "enum", "", nType);
}
} // namespace

// Runs before WriteNodeCaches and leaves it the cache object and the two paths without extension.
// The Maya names set here are a first choice; the PC2 branch of WriteNodeCaches replaces them.
void CTreeGeometryFBXExporter::SetUpSpineCache(const SGeometryNode& node, SFbxObject& curve, SFbxNodeCache& cache)
{
    const SCacheNames names = CacheFolders(m_strPath, node.m_strName);
    QDir::root().mkpath(QString::fromStdString(names.m_strFolder));
    const std::string strFile = CTreeGeometry::MakeSafeFileStem(node.m_strName) + "_Spine";
    cache.m_strSpineRelative = names.m_strRelativeFolder + strFile;
    cache.m_strSpineAbsolute = names.m_strFolder + strFile;
    cache.m_pSpineCache = &AddCache(node.m_strName + "_Spine", &curve);
    SetCacheFiles(*cache.m_pSpineCache, cache.m_strSpineRelative + ".xml", cache.m_strSpineAbsolute + ".xml",
                  FbxCacheMaya);
}

void CTreeGeometryFBXExporter::RunCacheFrames(
    const SGeometryNode& node, bool bSpine,
    const std::function<void(const std::vector<float>&, const std::vector<float>&)>& fnFrame)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const SMatrix3x3 m = m_pGeometry->m_matTransform;
    const bool bBones = m_pGeometry->m_sOptions.m_bIncludeBones;
    const SVector3 vecOrigin = node.m_vecPivot;
    // The same mapping as TransformPoint, in floats. The two must stay in step: if only one took
    // off the pivot, the cached points would lie away from the mesh and curve written in the
    // scene.
    auto Transform = [&](const SVector3& p, float* pOut)
    {
        const SVector3 q = bBones ? p : SVector3(p.x - vecOrigin.x, p.y - vecOrigin.y, p.z - vecOrigin.z);
        for (int c = 0; c < 3; ++c)
            pOut[c] = q.x * m(0, c) + q.y * m(1, c) + q.z * m(2, c);
    };
    const float afSceneFrame[12] = {0, 0, 0, 1, 0, 0, 1, 1, 0, 0, 1, 1};
    std::vector<SVector3> aPositions;
    std::vector<float> afMesh;
    std::vector<float> afSpine;
    // Preparation has to come before the first RebuildForFrame, whose false result ends the loop.
    m_pGeometry->PrepareWindAnimation(0.0f, 10.0f);
    while (m_pGeometry->RebuildForFrame())
    {
        // Checked before the frame is evaluated, so the callback receives whole frames only.
        // WriteNode reads m_bCancelled and stops walking the tree.
        if (pApp != nullptr && pApp->IsExportCancelled())
        {
            m_bCancelled = true;
            break;
        }
        if (pApp != nullptr)
            pApp->ReportExportProgress(m_bAnimated ? QStringLiteral("Exporting animation")
                                                   : QStringLiteral("Exporting geometry"),
                                       float(m_nProgressStep) / float(m_nProgressTotal));
        // In an animated export the steps are counted here, frame by frame; WriteNode leaves the
        // counter alone then.
        ++m_nProgressStep;
        int nCount = -1;
        m_pGeometry->EvaluateVertexAnimation(1, node, -1, nCount, afSceneFrame, aPositions, nullptr, nullptr);
        // The mesh points must be copied out before the spine is evaluated, since that call reuses
        // aPositions.
        afMesh.resize(aPositions.size() * 3);
        const int nPoints = int(aPositions.size());
#pragma omp parallel for schedule(static) if (nPoints >= 4096)
        // Each pass fills its own three floats, so the threads need no lock.
        for (int i = 0; i < nPoints; ++i)
            Transform(aPositions[std::size_t(i)], &afMesh[std::size_t(i) * 3]);
        afSpine.clear();
        if (bSpine)
        {
            m_pGeometry->EvaluateVertexAnimation(2, node, -1, nCount, afSceneFrame, aPositions, nullptr, nullptr);
            const std::size_t n = aPositions.size();
            if (n > 0)
            {
                // Three control points per spine segment plus the last end: 3 spine points give 7
                // control points, or 21 floats. The count and the layout must match the curve from
                // WriteSpine, or the cache would move the wrong points.
                afSpine.resize((3 * n - 2) * 3);
                // Spine point i becomes control point 3 * i, at float 9 * i. These have to be in
                // place first, because the next loop reads both ends of a segment.
                for (std::size_t i = 0; i < n; ++i)
                    Transform(aPositions[i], &afSpine[i * 3 * 3]);
                for (std::size_t i = 0; i + 1 < n; ++i)
                    for (std::size_t c = 0; c < 3; ++c)
                    {
                        // The two inner points sit a quarter and three quarters along the segment:
                        // between 0 and 4 they are 1 and 3.
                        const float P = afSpine[i * 9 + c], Q = afSpine[(i * 3 + 3) * 3 + c];
                        afSpine[(i * 3 + 1) * 3 + c] = (3.0f * P + Q) * 0.25f;
                        afSpine[(i * 3 + 2) * 3 + c] = (P + 3.0f * Q) * 0.25f;
                    }
            }
        }
        fnFrame(afMesh, afSpine);
    }
}

// Needs the folder even when SetUpSpineCache has made it already, since a node without a spine
// does not pass through there. Format 2 streams PC2 files; the other values give Maya caches, with
// 0 choosing the 64-bit kind.
void CTreeGeometryFBXExporter::WriteNodeCaches(const SGeometryNode& node, SFbxObject* pMesh, SFbxNodeCache& cache)
{
    const SExportOptions& o = m_pGeometry->m_sOptions;
    const SCacheNames names = CacheFolders(m_strPath, node.m_strName);
    QDir::root().mkpath(QString::fromStdString(names.m_strFolder));
    const std::string strFile = CTreeGeometry::MakeSafeFileStem(node.m_strName);
    const std::string strRelative = names.m_strRelativeFolder + strFile;
    const std::string strAbsolute = names.m_strFolder + strFile;
    SFbxObject& meshCache = AddCache(node.m_strName, pMesh);
    const bool bPc2 = o.m_eFbxCacheFormat == 2;
    const bool bSpine = cache.m_pSpineCache != nullptr;

    if (bPc2)
    {
        if (bSpine)
            SetCacheFiles(*cache.m_pSpineCache, cache.m_strSpineRelative + ".pc2", cache.m_strSpineAbsolute + ".pc2",
                          FbxCachePc2);
        SetCacheFiles(meshCache, strRelative + ".pc2", strAbsolute + ".pc2", FbxCachePc2);
        CPc2File mesh;
        CPc2File spine;
        // The scene names the final path while the bytes go to the path Stage returns. The point
        // count is the number of control points WriteMesh makes, so that sample and mesh agree
        // point for point.
        if (!mesh.Open(m_files.Stage(strAbsolute + ".pc2"), int(node.m_aPositionIndices.size()), SampleCount(o)))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The cache file [%s] could not be written.\n",
                                    (strAbsolute + ".pc2").c_str());
            return;
        }
        if (bSpine)
            spine.Open(m_files.Stage(cache.m_strSpineAbsolute + ".pc2"), int(3 * node.m_aSpinePoints.size() - 2),
                       SampleCount(o));
        // The spine is evaluated only if its file could be opened; the mesh cache is written
        // either way.
        RunCacheFrames(node, bSpine && spine.IsOpen(),
                       [&](const std::vector<float>& afMesh, const std::vector<float>& afSpine)
                       {
                           mesh.Write(afMesh);
                           spine.Write(afSpine);
                       });
        // When the mesh fails to close, the spine's Close() is skipped and its destructor closes
        // the file.
        if (!mesh.Close() || !spine.Close())
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The cache files of [%s] could not be written.\n",
                                    node.m_strName.c_str());
        return;
    }

    SetCacheFiles(meshCache, strRelative + ".xml", strAbsolute + ".xml", FbxCacheMaya);
    const bool b64Bit = o.m_eFbxCacheFormat == 0;
    CMayaCacheWriter mesh(strAbsolute + ".xml", node.m_strName, o.m_fAnimationFps, o.m_bFbxCacheFilePerFrame, b64Bit);
    // Without a spine this writer gets no frames and its Finish is not called, so it adds nothing
    // to the export.
    CMayaCacheWriter spine(cache.m_strSpineAbsolute + ".xml", node.m_strName + "_Spine", o.m_fAnimationFps,
                           o.m_bFbxCacheFilePerFrame, b64Bit);
    RunCacheFrames(node, bSpine,
                   [&](const std::vector<float>& afMesh, const std::vector<float>& afSpine)
                   {
                       mesh.AddFrame(afMesh);
                       if (bSpine)
                           spine.AddFrame(afSpine);
                   });
    // Finish comes after the last frame and returns the files as bytes with their paths.
    std::vector<CMayaCacheWriter::SFile> aFiles = mesh.Finish();
    if (bSpine)
    {
        std::vector<CMayaCacheWriter::SFile> aSpineFiles = spine.Finish();
        aFiles.insert(aFiles.end(), std::make_move_iterator(aSpineFiles.begin()),
                      std::make_move_iterator(aSpineFiles.end()));
    }
    // The first file that cannot be written ends the loop, and those after it are not tried.
    for (const CMayaCacheWriter::SFile& file : aFiles)
        if (!m_files.WriteFile(file.m_strPath, file.m_acBytes.data(), file.m_acBytes.size()))
            return;
}
