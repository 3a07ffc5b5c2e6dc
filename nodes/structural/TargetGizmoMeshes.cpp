#include "nodes/structural/TargetGizmoMeshes.h"

#include "assets/SMeshLod.h"
#include "framework/SVector3.h"
#include "framework/ZelSysApp.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

#include <array>
#include <cstdint>

namespace
{

// The beam: half its width across, two gizmo units long (the node's size once scaled).
constexpr float kfBeamHalfWidth = 0.02f;
constexpr float kfBeamLength = 2.0f;
// The marker's corners lie this far from the origin.
constexpr float kfMarkerRadius = 0.25f;

// A flat face of three or four corners, counter-clockwise seen from outside.
template <std::size_t N>
void AddFace(CAssets::SMeshLod& lod, const std::array<SVector3, N>& avCorners)
{
    static_assert(N == 3 || N == 4);
    SVector3 vNormal = (avCorners[1] - avCorners[0]).Cross(avCorners[2] - avCorners[0]);
    vNormal.Normalize();
    constexpr std::array<std::array<float, 2>, 4> aafTexCoords = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};
    const std::int32_t nFirst = std::int32_t(lod.Vertices.size());
    for (std::size_t i = 0; i < N; ++i)
    {
        SMeshLodVertex v;
        v.Position = avCorners[i];
        v.Normal = vNormal;
        v.TexCoord = N == 3 && i == 2 ? std::array<float, 2>{0.5f, 1.0f} : aafTexCoords[i];
        lod.Vertices.push_back(v);
    }
    lod.Indices.insert(lod.Indices.end(), {nFirst, nFirst + 1, nFirst + 2});
    if constexpr (N == 4)
        lod.Indices.insert(lod.Indices.end(), {nFirst, nFirst + 2, nFirst + 3});
}

bool WriteGizmo(const QString& strFolder, const char* pName, void (*pMake)(CAssets::SMeshLod&))
{
    SMeshInfo mesh;
    pMake(mesh.m_vLods[0]);
    const QString strPath = QDir(strFolder).filePath(QString::fromLatin1(pName));
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], strPath.toStdString(), false);
    // The writer reports a file it cannot write; the caller needs to know too.
    return QFileInfo(strPath).size() > 0;
}

} // namespace

void MakeLaserGizmoMesh(CAssets::SMeshLod& lod)
{
    const float w = kfBeamHalfWidth;
    const float l = kfBeamLength;
    // Corners: the four at the start (z = 0), then the four at the far end, counter-clockwise about +Z.
    const std::array<SVector3, 8> v = {{{-w, -w, 0}, {w, -w, 0}, {w, w, 0}, {-w, w, 0},
                                        {-w, -w, l}, {w, -w, l}, {w, w, l}, {-w, w, l}}};
    AddFace<4>(lod, {v[0], v[3], v[2], v[1]});   // start cap, facing -Z
    AddFace<4>(lod, {v[4], v[5], v[6], v[7]});   // far cap, facing +Z
    AddFace<4>(lod, {v[0], v[1], v[5], v[4]});   // -Y
    AddFace<4>(lod, {v[1], v[2], v[6], v[5]});   // +X
    AddFace<4>(lod, {v[2], v[3], v[7], v[6]});   // +Y
    AddFace<4>(lod, {v[3], v[0], v[4], v[7]});   // -X
}

void MakeClosestGizmoMesh(CAssets::SMeshLod& lod)
{
    const float r = kfMarkerRadius;
    const SVector3 vTop(0, 0, r);
    const SVector3 vBottom(0, 0, -r);
    const std::array<SVector3, 4> avEquator = {{{r, 0, 0}, {0, r, 0}, {-r, 0, 0}, {0, -r, 0}}};
    for (std::size_t i = 0; i < avEquator.size(); ++i)
    {
        const SVector3& a = avEquator[i];
        const SVector3& b = avEquator[(i + 1) % avEquator.size()];
        AddFace<3>(lod, {a, b, vTop});
        AddFace<3>(lod, {b, a, vBottom});
    }
}

bool WriteTargetGizmoMeshes(const QString& strFolder)
{
    if (!QDir().mkpath(strFolder))
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Could not create the folder [%s].\n", qPrintable(strFolder));
        return false;
    }
    const bool bLaser = WriteGizmo(strFolder, "laser.obj", &MakeLaserGizmoMesh);
    const bool bClosest = WriteGizmo(strFolder, "closest.obj", &MakeClosestGizmoMesh);
    return bLaser && bClosest;
}
