#include "app/tools/InstalledDataSceneModels.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "framework/SVector3.h"
#include "geometry/textures/STextureExportRecord.h"
#include "geometry/textures/TextureFileWriter.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPen>
#include <QRadialGradient>

#include <FreeImage.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

namespace
{

constexpr float kfTwoPi = 6.2831853f;

// Builds one level from solids. Normals are smooth inside a solid; texture coordinates wrap
// around its axis so that the shading pictures fall on every part.
struct SSceneModelBuilder
{
    CAssets::SMeshLod m_lod;

    void Vertex(const SVector3& p, SVector3 n, float u, float v)
    {
        n.Normalize();
        SMeshLodVertex vertex;
        vertex.Position = p;
        vertex.Normal = n;
        vertex.TexCoord = {u, v};
        m_lod.Vertices.push_back(vertex);
    }

    void Triangle(int a, int b, int c) { m_lod.Indices.insert(m_lod.Indices.end(), {a, b, c}); }

    // Two vectors across the axis.
    static void Across(const SVector3& vAxis, SVector3& vA, SVector3& vB)
    {
        const SVector3 vRef = std::fabs(vAxis.z) < 0.9f ? SVector3(0, 0, 1) : SVector3(1, 0, 0);
        vA = vAxis.Cross(vRef);
        vA.Normalize();
        vB = vAxis.Cross(vA);
        vB.Normalize();
    }

    // A band of rings from radius fR0 at vBase to fR1 at vBase + vAxis * fLength, capped.
    void Frustum(const SVector3& vBase, SVector3 vAxis, float fLength, float fR0, float fR1, int nSides = 16)
    {
        vAxis.Normalize();
        SVector3 vA, vB;
        Across(vAxis, vA, vB);
        const SVector3 vTop = vBase + vAxis * fLength;
        const float fSlope = (fR0 - fR1) / std::max(fLength, 1e-6f);
        const int nFirst = int(m_lod.Vertices.size());
        for (int i = 0; i <= nSides; ++i)
        {
            const float t = kfTwoPi * float(i) / float(nSides);
            const SVector3 vDir = vA * std::cos(t) + vB * std::sin(t);
            const SVector3 vNormal = vDir + vAxis * fSlope;
            Vertex(vBase + vDir * fR0, vNormal, float(i) / float(nSides), 0.0f);
            Vertex(vTop + vDir * fR1, vNormal, float(i) / float(nSides), 1.0f);
        }
        for (int i = 0; i < nSides; ++i)
        {
            const int k = nFirst + 2 * i;
            Triangle(k, k + 2, k + 3);
            Triangle(k, k + 3, k + 1);
        }
        if (fR0 > 0.0f)
            Disc(vBase, vAxis * -1.0f, fR0, nSides);
        if (fR1 > 0.0f)
            Disc(vTop, vAxis, fR1, nSides);
    }

    void Disc(const SVector3& vCentre, SVector3 vNormal, float fRadius, int nSides = 16)
    {
        vNormal.Normalize();
        SVector3 vA, vB;
        Across(vNormal, vA, vB);
        const int nCentre = int(m_lod.Vertices.size());
        Vertex(vCentre, vNormal, 0.5f, 0.5f);
        for (int i = 0; i <= nSides; ++i)
        {
            const float t = kfTwoPi * float(i) / float(nSides);
            Vertex(vCentre + (vA * std::cos(t) + vB * std::sin(t)) * fRadius, vNormal, 0.5f + 0.5f * std::cos(t),
                   0.5f + 0.5f * std::sin(t));
        }
        // Counter-clockwise seen from the side the normal points to.
        for (int i = 0; i < nSides; ++i)
            Triangle(nCentre, nCentre + 2 + i, nCentre + 1 + i);
    }

    void Sphere(const SVector3& vCentre, float fRadius, int nSlices = 16, int nStacks = 10)
    {
        const int nFirst = int(m_lod.Vertices.size());
        for (int j = 0; j <= nStacks; ++j)
        {
            const float fPhi = 3.1415927f * float(j) / float(nStacks);
            for (int i = 0; i <= nSlices; ++i)
            {
                const float t = kfTwoPi * float(i) / float(nSlices);
                const SVector3 n(std::sin(fPhi) * std::cos(t), std::sin(fPhi) * std::sin(t), std::cos(fPhi));
                Vertex(vCentre + n * fRadius, n, float(i) / float(nSlices), 1.0f - float(j) / float(nStacks));
            }
        }
        for (int j = 0; j < nStacks; ++j)
        {
            for (int i = 0; i < nSlices; ++i)
            {
                const int a = nFirst + j * (nSlices + 1) + i;
                const int b = a + nSlices + 1;
                Triangle(a, b, b + 1);
                Triangle(a, b + 1, a + 1);
            }
        }
    }

    // A ring of tube radius fTube around vAxis through vCentre, over the angle fSweep.
    void Torus(const SVector3& vCentre, SVector3 vAxis, float fRadius, float fTube, float fSweep = kfTwoPi,
               int nSegments = 24, int nSides = 8)
    {
        vAxis.Normalize();
        SVector3 vA, vB;
        Across(vAxis, vA, vB);
        const int nFirst = int(m_lod.Vertices.size());
        for (int i = 0; i <= nSegments; ++i)
        {
            const float t = fSweep * float(i) / float(nSegments);
            const SVector3 vDir = vA * std::cos(t) + vB * std::sin(t);
            for (int j = 0; j <= nSides; ++j)
            {
                const float s = kfTwoPi * float(j) / float(nSides);
                const SVector3 n = vDir * std::cos(s) + vAxis * std::sin(s);
                Vertex(vCentre + vDir * fRadius + n * fTube, n, float(i) / float(nSegments), float(j) / float(nSides));
            }
        }
        for (int i = 0; i < nSegments; ++i)
        {
            for (int j = 0; j < nSides; ++j)
            {
                const int a = nFirst + i * (nSides + 1) + j;
                const int b = a + nSides + 1;
                Triangle(a, b, b + 1);
                Triangle(a, b + 1, a + 1);
            }
        }
    }

    void Box(const SVector3& vCentre, const SVector3& vHalf)
    {
        static const int s_aanFaces[6][4] = {{0, 1, 3, 2}, {4, 6, 7, 5}, {0, 4, 5, 1},
                                             {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 5, 7, 3}};
        static const float s_aafNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
        SVector3 avCorners[8];
        for (int i = 0; i < 8; ++i)
            avCorners[i] = vCentre + SVector3((i & 4) ? vHalf.x : -vHalf.x, (i & 2) ? vHalf.y : -vHalf.y,
                                              (i & 1) ? vHalf.z : -vHalf.z);
        for (int f = 0; f < 6; ++f)
        {
            const SVector3 n(s_aafNormals[f][0], s_aafNormals[f][1], s_aafNormals[f][2]);
            const int nFirst = int(m_lod.Vertices.size());
            const float aafUv[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
            for (int k = 0; k < 4; ++k)
                Vertex(avCorners[s_aanFaces[f][k]], n, aafUv[k][0], aafUv[k][1]);
            Triangle(nFirst, nFirst + 1, nFirst + 2);
            Triangle(nFirst, nFirst + 2, nFirst + 3);
        }
    }

    // An arrow from vBase along vAxis: a shaft and a head, fLength long in all.
    void Arrow(const SVector3& vBase, SVector3 vAxis, float fLength, float fShaft, float fHead)
    {
        vAxis.Normalize();
        const float fHeadLength = fLength * 0.35f;
        Frustum(vBase, vAxis, fLength - fHeadLength, fShaft, fShaft);
        Frustum(vBase + vAxis * (fLength - fHeadLength), vAxis, fHeadLength, fHead, 0.0f);
    }
};

using SceneModelRecipe = std::function<void(SSceneModelBuilder&)>;

struct SSceneModelFile
{
    const char* m_pName;
    SceneModelRecipe m_make;
};

// Force models stand about 18 units from their origin (the viewport scales them); their "up" is
// +Y, which the viewport turns onto the force's +Z, so a force that pushes along -Z points to -Y.
std::vector<SSceneModelFile> ForceModelFiles()
{
    const SVector3 o(0, 0, 0);
    const SVector3 down(0, -1, 0);
    return {
        {"DirectionForce.avm", [=](SSceneModelBuilder& b) { b.Arrow(SVector3(0, 9, 0), down, 18, 1.6f, 4.0f); }},
        {"DirectionForceIndicator.avm",
         [=](SSceneModelBuilder& b) { b.Arrow(SVector3(0, 18, 0), down, 36, 0.5f, 2.0f); }},
        {"MagnetForce.avm",
         [=](SSceneModelBuilder& b) {
             b.Torus(o, SVector3(0, 0, 1), 7, 2.2f, 3.1415927f);
             b.Box(SVector3(7, -3, 0), SVector3(2.2f, 3, 2.2f));
             b.Box(SVector3(-7, -3, 0), SVector3(2.2f, 3, 2.2f));
         }},
        {"MagnetForceIndicator.avm", [=](SSceneModelBuilder& b) { b.Torus(o, SVector3(0, 1, 0), 16, 0.5f); }},
        {"GnarlForce.avm",
         [=](SSceneModelBuilder& b) {
             for (int i = 0; i < 3; ++i)
                 b.Sphere(SVector3(float(i - 1) * 6.0f, float(i % 2) * 4.0f - 2.0f, 0), 3.5f);
         }},
        {"GnarlForceIndicator.avm", [=](SSceneModelBuilder& b) { b.Torus(o, SVector3(0, 1, 0), 15, 0.5f, 5.0f); }},
        {"TwistForce.avm",
         [=](SSceneModelBuilder& b) {
             b.Torus(SVector3(0, 4, 0), SVector3(0, 1, 0), 7, 1.6f, 5.0f);
             b.Torus(SVector3(0, -4, 0), SVector3(0, 1, 0), 7, 1.6f, 5.0f);
             b.Frustum(SVector3(0, -9, 0), SVector3(0, 1, 0), 18, 1.2f, 1.2f);
         }},
        {"TwistForceIndicator.avm",
         [=](SSceneModelBuilder& b) { b.Torus(o, SVector3(0, 1, 0), 16, 0.5f, 5.5f); }},
        {"CurlForce.avm",
         [=](SSceneModelBuilder& b) {
             b.Torus(o, SVector3(0, 0, 1), 8, 1.8f, 4.7f);
             b.Arrow(SVector3(0, -8, 0), SVector3(-1, 0, 0), 7, 1.8f, 3.5f);
         }},
        {"CurlForceIndicator.avm",
         [=](SSceneModelBuilder& b) { b.Torus(o, SVector3(0, 0, 1), 16, 0.5f, 5.5f); }},
        {"PlanarForce.avm",
         [=](SSceneModelBuilder& b) {
             b.Box(o, SVector3(10, 1, 10));
             b.Arrow(SVector3(0, 1, 0), SVector3(0, 1, 0), 8, 1.2f, 3.0f);
         }},
        {"PlanarForceIndicator.avm", [=](SSceneModelBuilder& b) { b.Box(o, SVector3(17, 0.3f, 17)); }},
        {"ReturnForce.avm",
         [=](SSceneModelBuilder& b) {
             b.Torus(o, SVector3(0, 0, 1), 7, 1.8f, 3.1415927f);
             b.Arrow(SVector3(-7, 0, 0), down, 9, 1.8f, 3.5f);
         }},
        {"SeasonLightForce.avm",
         [=](SSceneModelBuilder& b) {
             b.Sphere(o, 5.5f);
             for (int i = 0; i < 8; ++i)
             {
                 const float t = kfTwoPi * float(i) / 8.0f;
                 const SVector3 vDir(std::cos(t), std::sin(t), 0);
                 b.Frustum(vDir * 7.0f, vDir, 6, 1.2f, 0.0f, 8);
             }
         }},
        {"knockout_force.avm",
         [=](SSceneModelBuilder& b) {
             b.Box(o, SVector3(10, 2, 2));
             b.Box(o, SVector3(2, 2, 10));
         }},
    };
}

// The fan turns about its X axis; the light's parts are seen from its +Y side after the viewport's
// quarter turn. Both fit a unit ball, as the corner pictures frame them.
std::vector<SSceneModelFile> SceneObjectFiles()
{
    const SVector3 o(0, 0, 0);
    const SVector3 x(1, 0, 0);
    const SVector3 y(0, 1, 0);
    return {
        {"Fan.avm",
         [=](SSceneModelBuilder& b) {
             b.Torus(o, x, 0.42f, 0.035f);
             b.Frustum(SVector3(-0.18f, 0, 0), x, 0.2f, 0.07f, 0.07f);
             b.Frustum(SVector3(-0.18f, 0, 0), SVector3(0, 0, -1), 0.5f, 0.03f, 0.03f);
             b.Box(SVector3(-0.18f, 0, -0.52f), SVector3(0.14f, 0.14f, 0.03f));
         }},
        {"FanBlades.avm",
         [=](SSceneModelBuilder& b) {
             b.Sphere(o, 0.08f, 12, 8);
             for (int i = 0; i < 4; ++i)
             {
                 const float t = kfTwoPi * float(i) / 4.0f;
                 const SVector3 vDir(0, std::cos(t), std::sin(t));
                 const SVector3 vSide(0, -std::sin(t), std::cos(t));
                 const SVector3 vCentre = vDir * 0.24f;
                 // A thin blade, pitched so that it catches the wind.
                 b.Box(vCentre, SVector3(0.015f, std::fabs(vDir.y) * 0.16f + std::fabs(vSide.y) * 0.06f,
                                         std::fabs(vDir.z) * 0.16f + std::fabs(vSide.z) * 0.06f));
             }
         }},
        {"Light.avm",
         [=](SSceneModelBuilder& b) {
             b.Sphere(o, 0.22f);
             b.Frustum(SVector3(0, -0.5f, 0), y, 0.3f, 0.05f, 0.05f);
         }},
        {"LightDiffuse.avm", [=](SSceneModelBuilder& b) { b.Frustum(SVector3(0, 0.15f, 0), y, 0.35f, 0.16f, 0.3f); }},
        {"LightAmbient.avm", [=](SSceneModelBuilder& b) { b.Torus(o, y, 0.32f, 0.03f); }},
        {"LightSpecular.avm", [=](SSceneModelBuilder& b) { b.Sphere(SVector3(0.09f, 0.12f, 0.12f), 0.06f, 10, 6); }},
        // Camera icons look along +Y; the viewport scales them to a unit diagonal.
        {"Perspective.obj",
         [=](SSceneModelBuilder& b) {
             b.Box(SVector3(0, -0.3f, 0), SVector3(0.25f, 0.35f, 0.3f));
             b.Frustum(SVector3(0, 0.05f, 0), y, 0.35f, 0.12f, 0.28f, 4);
             b.Frustum(SVector3(0, -0.45f, 0.45f), x, 0.1f, 0.15f, 0.15f);
         }},
        {"Orthographic.obj",
         [=](SSceneModelBuilder& b) {
             b.Box(SVector3(0, -0.3f, 0), SVector3(0.25f, 0.35f, 0.3f));
             b.Box(SVector3(0, 0.15f, 0), SVector3(0.25f, 0.1f, 0.25f));
         }},
        {"FbxCamera.obj",
         [=](SSceneModelBuilder& b) {
             b.Box(SVector3(0, -0.3f, 0), SVector3(0.25f, 0.35f, 0.3f));
             b.Frustum(SVector3(0, 0.05f, 0), y, 0.3f, 0.15f, 0.15f, 12);
         }},
    };
}

bool WriteSceneModel(const QString& strFolder, const SSceneModelFile& file)
{
    QDir().mkpath(strFolder);
    SMeshInfo mesh;
    SSceneModelBuilder builder;
    file.m_make(builder);
    mesh.m_vLods[0] = builder.m_lod;
    const QString strPath = QDir(strFolder).filePath(QString::fromLatin1(file.m_pName));
    CAssets::ExportMeshToObj(mesh, mesh.m_vLods[0], strPath.toStdString(), false);
    if (QFileInfo(strPath).size() > 0)
        return true;
    std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
    return false;
}

// Soft shading that darkens towards the edges, as baked occlusion would.
QImage PaintShading(const QColor& colorCentre, const QColor& colorEdge)
{
    QImage image(64, 64, QImage::Format_ARGB32);
    image.fill(colorEdge);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QRadialGradient gradient(QPointF(32, 32), 44);
    gradient.setColorAt(0.0, colorCentre);
    gradient.setColorAt(1.0, colorEdge);
    painter.fillRect(image.rect(), gradient);
    painter.end();
    return image;
}

// A dot icon: a white ring with a letter, tinted by the viewport.
QImage PaintHelperDot(const QString& strLetter)
{
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 5));
    painter.setBrush(QColor(255, 255, 255, 70));
    painter.drawEllipse(QPointF(32, 32), 26, 26);
    QFont font;
    font.setPixelSize(30);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(image.rect(), Qt::AlignCenter, strLetter);
    painter.end();
    return image.convertToFormat(QImage::Format_ARGB32);
}

// The three-colour ambient map: a latitude-longitude picture whose red, green and blue say how much
// of the sky, horizon and ground colour light a direction, blending smoothly across the horizon.
bool WriteAmbientMap(const QString& strPath)
{
    constexpr int knWidth = 64;
    constexpr int knHeight = 32;
    FIBITMAP* pBitmap = FreeImage_AllocateT(FIT_RGBF, knWidth, knHeight);
    if (pBitmap == nullptr)
        return false;
    for (int y = 0; y < knHeight; ++y)
    {
        // Rows from the bottom: elevation from -90 to 90 degrees.
        const float fElevation = (float(y) + 0.5f) / float(knHeight) * 2.0f - 1.0f;
        const float fSky = std::clamp(fElevation * 2.0f, 0.0f, 1.0f);
        const float fGround = std::clamp(-fElevation * 2.0f, 0.0f, 1.0f);
        const float fHorizon = 1.0f - fSky - fGround;
        auto* pRow = reinterpret_cast<FIRGBF*>(FreeImage_GetScanLine(pBitmap, y));
        for (int x = 0; x < knWidth; ++x)
            pRow[x] = FIRGBF{fSky, fHorizon, fGround};
    }
    const bool bSaved = FreeImage_Save(FIF_EXR, pBitmap, strPath.toLocal8Bit().constData(), EXR_FLOAT) != 0;
    FreeImage_Unload(pBitmap);
    return bSaved;
}

bool Report(bool bWritten, const QString& strPath)
{
    if (!bWritten)
        std::fprintf(stderr, "Cannot write %s.\n", qPrintable(strPath));
    return bWritten;
}

} // namespace

bool WriteDdsImage(const QImage& image, const QString& strPath)
{
    const QImage rgba = image.convertToFormat(QImage::Format_ARGB32);
    FIBITMAP* pBitmap = FreeImage_Allocate(rgba.width(), rgba.height(), 32);
    if (pBitmap == nullptr)
        return false;
    // FreeImage keeps rows bottom first, pixels as blue, green, red, alpha like ARGB32 in memory.
    for (int y = 0; y < rgba.height(); ++y)
        std::memcpy(FreeImage_GetScanLine(pBitmap, rgba.height() - 1 - y), rgba.constScanLine(y),
                    std::size_t(rgba.width()) * 4);
    STextureExportRecord record;
    const bool bWritten = WriteDdsFile(pBitmap, strPath.toStdString(), TextureUsagePlain, record);
    FreeImage_Unload(pBitmap);
    return bWritten;
}

bool WriteSceneObjectModels(const QString& strFolder)
{
    bool bAll = true;
    const QString strForces = strFolder + QStringLiteral("/Force Models");
    const QString strObjects = strFolder + QStringLiteral("/Scene Objects");
    for (const SSceneModelFile& file : ForceModelFiles())
        bAll = WriteSceneModel(strForces, file) && bAll;
    for (const SSceneModelFile& file : SceneObjectFiles())
        bAll = WriteSceneModel(strObjects, file) && bAll;
    bAll = WriteSceneModel(strObjects, {"Projector.obj", [](SSceneModelBuilder& b) {
                                            b.Frustum(SVector3(0, 0, 0.1f), SVector3(0, 0, -1), 0.5f, 0.12f, 0.35f);
                                            b.Box(SVector3(0, 0, 0.25f), SVector3(0.15f, 0.15f, 0.15f));
                                        }}) &&
           bAll;

    const QString strFan = strObjects + QStringLiteral("/FanMap.dds");
    bAll = Report(WriteDdsImage(PaintShading(QColor(235, 238, 240), QColor(120, 130, 140)), strFan), strFan) && bAll;
    const QString strLight = strObjects + QStringLiteral("/LightMap.dds");
    bAll = Report(WriteDdsImage(PaintShading(QColor(250, 245, 225), QColor(140, 135, 120)), strLight), strLight) && bAll;
    for (const char* pName : {"Projector_AO.png", "Orthographic_AO.png", "Perspective_AO.png"})
    {
        const QString strPath = strObjects + QStringLiteral("/") + QString::fromLatin1(pName);
        bAll = Report(PaintShading(QColor(255, 255, 255), QColor(150, 150, 150)).save(strPath, "PNG"), strPath) && bAll;
    }
    const QString strAmbient = strFolder + QStringLiteral("/ambient3color.exr");
    bAll = Report(WriteAmbientMap(strAmbient), strAmbient) && bAll;
    for (const auto& [pName, pLetter] : {std::pair{"HelperStart.png", "S"}, std::pair{"HelperEnd.png", "E"},
                                         std::pair{"HelperTop.png", "T"}, std::pair{"HelperBottom.png", "B"}})
    {
        const QString strPath = strFolder + QStringLiteral("/") + QString::fromLatin1(pName);
        bAll = Report(PaintHelperDot(QString::fromLatin1(pLetter)).save(strPath, "PNG"), strPath) && bAll;
    }
    return bAll;
}

bool WriteDecalGrid(const QString& strFolder)
{
    constexpr int knCells = 8;
    QString strText = QStringLiteral("# Flat grid for decals without a mesh\n");
    for (int j = 0; j <= knCells; ++j)
        for (int i = 0; i <= knCells; ++i)
            strText += QStringLiteral("v %1 0 %2\n").arg(double(i) / knCells - 0.5).arg(double(j) / knCells - 0.5);
    for (int j = 0; j <= knCells; ++j)
        for (int i = 0; i <= knCells; ++i)
            strText += QStringLiteral("vt %1 %2\n").arg(double(i) / knCells).arg(double(j) / knCells);
    strText += QStringLiteral("vn 0 1 0\n");
    for (int j = 0; j < knCells; ++j)
        for (int i = 0; i < knCells; ++i)
        {
            // Corners counter-clockwise seen from +Y; OBJ numbers from 1.
            const int a = j * (knCells + 1) + i + 1;
            const int b = a + knCells + 1;
            strText += QStringLiteral("f %1/%1/1 %2/%2/1 %3/%3/1 %4/%4/1\n").arg(a).arg(b).arg(b + 1).arg(a + 1);
        }
    QDir().mkpath(strFolder);
    const QString strPath = strFolder + QStringLiteral("/grid.obj");
    QFile file(strPath);
    const bool bWritten = file.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                          file.write(strText.toLatin1()) == qint64(strText.toLatin1().size());
    return Report(bWritten, strPath);
}
