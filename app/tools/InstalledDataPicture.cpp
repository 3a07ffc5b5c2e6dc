/*
 * Paints a still picture of a tree model with QPainter alone and counts the model's triangles.
 * CollectGeneratorParts gathers a generator's meshes for both jobs, so picture and counts leave
 * out the same hidden nodes. For the picture, the triangles are turned into view space, fitted to
 * the image, sorted by depth and painted one over the other, as there is no depth buffer. Each is
 * either mapped with its cutout texture or filled with one colour. The textures are borrowed from
 * the caller's looks and must stay alive until PaintModelPicture returns.
 */
#include "app/tools/InstalledDataPicture.h"

#include "framework/SMeshVertex.h"
#include "framework/SVector3.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/batchedleaf/CBatchedLeafNode.h"
#include "nodes/CNode.h"
#include "nodes/batchedleaf/SBatchedLeafRecords.h"

#include <QPainter>
#include <QPainterPath>
#include <QPointF>
#include <QPolygonF>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>
#include <vector>

namespace
{

struct SPictureTriangle
{
    // Already turned by PictureView, so normals, depth and light all work in view space.
    SVector3 m_avecCorners[3];
    // Mean view y of the three corners; a larger value is farther away and is painted earlier.
    float m_fDepth = 0.0f;
    // Fill colour before lighting. It is invalid when the texture is mostly cut away under the
    // triangle, and the flat fill then skips it.
    QColor m_color;
    // Set only for a texture with cut away parts; an opaque texture has already done its work by
    // giving the colour.
    const QImage* m_pTexture = nullptr;
    float m_afU[3] = {};
    float m_afV[3] = {};
};

// Turned about the up axis (z) so that the picture is not flat-on: x across, y depth, z up.
SVector3 PictureView(const SVector3& v)
{
    // Cosine and sine of 30 degrees: the point (1, 0, 0) goes to (0.866, 0.5, 0). A pure rotation
    // keeps lengths and angles, so lighting can be worked out on the turned corners.
    constexpr float kfCos = 0.8660254f;
    constexpr float kfSin = 0.5f;
    return {v.x * kfCos - v.y * kfSin, v.x * kfSin + v.y * kfCos, v.z};
}

// The texture's colour and coverage at texture coordinates, repeating in both directions.
QColor SampleTexture(const QImage& texture, float u, float v)
{
    // Taking off the floor wraps the coordinate: both 1.25 and -0.75 become 0.25, which is column
    // 64 of 256. The clamp catches a tiny negative u, whose wrapped value can round up to 1 and
    // land one column too far.
    const int x = std::clamp(int((u - std::floor(u)) * float(texture.width())), 0, texture.width() - 1);
    // v runs upwards while image rows run downwards: v 0.25 in a height of 256 is row 192, and v 0
    // would be row 256 without the clamp.
    const int y = std::clamp(int((1.0f - (v - std::floor(v))) * float(texture.height())), 0, texture.height() - 1);
    return texture.pixelColor(x, y);
}

// The triangle's colour from its texture: the mean of the covered samples at its centre and
// halfway to each corner; invalid when fewer than half of them are covered.
QColor TexturedColor(const QImage& texture, const float (&afU)[3], const float (&afV)[3])
{
    const float fCentreU = (afU[0] + afU[1] + afU[2]) / 3.0f;
    const float fCentreV = (afV[0] + afV[1] + afV[2]) / 3.0f;
    float afSum[3] = {0.0f, 0.0f, 0.0f};
    int nCovered = 0;
    // Step -1 is the centre, and 0 to 2 are the points halfway to each corner.
    for (int k = -1; k < 3; ++k)
    {
        const float u = k < 0 ? fCentreU : (fCentreU + afU[k]) * 0.5f;
        const float v = k < 0 ? fCentreV : (fCentreV + afV[k]) * 0.5f;
        const QColor sample = SampleTexture(texture, u, v);
        // A transparent texel's colour is not seen, so it must not tint the mean.
        if (sample.alpha() < 128)
            continue;
        afSum[0] += float(sample.red());
        afSum[1] += float(sample.green());
        afSum[2] += float(sample.blue());
        ++nCovered;
    }
    if (nCovered < 2)
        return QColor();
    return QColor(int(afSum[0] / float(nCovered)), int(afSum[1] / float(nCovered)), int(afSum[2] / float(nCovered)));
}

// Whether some of the texture is cut away: a card's outline then comes from it, not its triangles.
bool IsCutoutTexture(const QImage& texture)
{
    if (!texture.hasAlphaChannel())
        return false;
    // Tests one pixel in sixteen, at most 4096 for a texture of 256 by 256, and stops at the first
    // hit. A hole that falls between the tested pixels goes unnoticed.
    for (int y = 0; y < texture.height(); y += 4)
        for (int x = 0; x < texture.width(); x += 4)
            if (qAlpha(texture.pixel(x, y)) < 128)
                return true;
    return false;
}

// Flattens the model into one list of view space triangles with their colours. A generator without
// a template node adds nothing, and without an entry in the looks it gets brown when its template
// is branch-like and green otherwise.
std::vector<SPictureTriangle> CollectPictureTriangles(CTreeModel& model,
                                                     const std::map<const CGenerator*, SPictureLook>& mapLooks)
{
    std::vector<SPictureTriangle> aTriangles;
    std::vector<SSkinMesh*> apParts;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        const CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
        if (pTemplate == nullptr)
            continue;
        const auto it = mapLooks.find(pGenerator);
        const QColor color = it != mapLooks.end()        ? it->second.m_color
                             : pTemplate->IsBranchLike() ? QColor(110, 78, 52)
                                                         : QColor(74, 132, 52);
        // A null image is treated as no texture, because sampling needs a width and height of at
        // least one.
        const QImage* pTexture = it != mapLooks.end() && it->second.m_pTexture != nullptr &&
                                         !it->second.m_pTexture->isNull()
                                     ? it->second.m_pTexture
                                     : nullptr;
        const bool bCutout = pTexture != nullptr && IsCutoutTexture(*pTexture);
        CollectGeneratorParts(*pGenerator, apParts);
        for (const SSkinMesh* pPart : apParts)
        {
            if (pPart == nullptr || pPart->m_pIndices == nullptr || pPart->m_pVertices == nullptr)
                continue;
            // Indices left over after the last full triple are dropped: 7 indices give the
            // triangles at 0 and 3.
            for (std::uint32_t i = 0; i + 2 < pPart->m_uiNumIndices; i += 3)
            {
                SPictureTriangle triangle;
                triangle.m_color = color;
                bool bValid = true;
                float afU[3] = {};
                float afV[3] = {};
                for (int c = 0; c < 3; ++c)
                {
                    const std::uint32_t uIndex = pPart->m_pIndices[i + std::uint32_t(c)];
                    // The index is checked before the vertex is read, and one index out of range
                    // discards the whole triangle.
                    bValid = bValid && uIndex < pPart->m_uiNumVertices;
                    if (!bValid)
                        break;
                    const SMeshVertex& vertex = pPart->m_pVertices[uIndex];
                    triangle.m_avecCorners[c] = PictureView(vertex.m_vecPosition);
                    afU[c] = vertex.m_afTexCoords[0];
                    afV[c] = vertex.m_afTexCoords[1];
                }
                if (!bValid)
                    continue;
                if (pTexture != nullptr)
                {
                    triangle.m_pTexture = bCutout ? pTexture : nullptr;
                    std::copy(std::begin(afU), std::end(afU), triangle.m_afU);
                    std::copy(std::begin(afV), std::end(afV), triangle.m_afV);
                    // Replaces the look's colour. An invalid result is kept in the list, since the
                    // triangle may still be painted with its texture, where the covered part
                    // shows.
                    triangle.m_color = TexturedColor(*pTexture, afU, afV);
                }
                triangle.m_fDepth =
                    (triangle.m_avecCorners[0].y + triangle.m_avecCorners[1].y + triangle.m_avecCorners[2].y) / 3.0f;
                aTriangles.push_back(triangle);
            }
        }
    }
    return aTriangles;
}

// A texture darkened by a light factor, kept per texture and a few steps of light.
class CShadedTextures
{
public:
    // Makes the darkened copy on first use and returns it from the map afterwards. The reference
    // stays valid while more copies are added, because a std::map does not move its entries.
    // Textures are told apart by address, so they must neither change nor go away while this
    // object is in use.
    const QImage& Get(const QImage& texture, float fLight)
    {
        // Rounds the light to sixteenths so that many triangles share a copy: 0.7 becomes step 11,
        // a factor of 0.6875. With the light of 0.45 to 1 used below, the steps run from 7 to 16,
        // at most ten copies per texture.
        const int nStep = std::clamp(int(std::lround(fLight * float(knSteps))), 0, knSteps);
        // A missing entry is inserted as a null image, which is the sign that it still has to be
        // made.
        QImage& shaded = m_mapImages[{&texture, nStep}];
        if (shaded.isNull())
        {
            // With premultiplied colours no channel may exceed alpha; a factor of at most 1 with
            // alpha unchanged keeps that true.
            shaded = texture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
            const float fFactor = float(nStep) / float(knSteps);
            for (int y = 0; y < shaded.height(); ++y)
            {
                auto* pLine = reinterpret_cast<QRgb*>(shaded.scanLine(y));
                for (int x = 0; x < shaded.width(); ++x)
                {
                    const QRgb rgb = pLine[x];
                    pLine[x] = qRgba(int(float(qRed(rgb)) * fFactor), int(float(qGreen(rgb)) * fFactor),
                                     int(float(qBlue(rgb)) * fFactor), qAlpha(rgb));
                }
            }
        }
        return shaded;
    }

private:
    static constexpr int knSteps = 16;
    std::map<std::pair<const QImage*, int>, QImage> m_mapImages;
};

// Paints the triangle with its texture mapped onto it, so that the texture's transparent parts
// leave the picture behind showing; false when the triangle is too small in the picture for
// that to matter or its coordinates leave the texture (a repeating map), to be painted flat.
bool PaintTexturedTriangle(QPainter& painter, const QPolygonF& polygon, const SPictureTriangle& triangle,
                           CShadedTextures& shaded, float fLight)
{
    // Two edges of the triangle in picture pixels; half their cross product is the area. A right
    // triangle of 8 by 6 pixels has just the 24 needed, one of 6 by 6 has 18 and is left to the
    // flat fill.
    const QPointF d1 = polygon[1] - polygon[0];
    const QPointF d2 = polygon[2] - polygon[0];
    constexpr double kdLargeArea = 24.0;
    if (std::abs(d1.x() * d2.y() - d1.y() * d2.x()) * 0.5 < kdLargeArea)
        return false;
    const QImage& texture = *triangle.m_pTexture;
    QPointF at[3];
    for (int c = 0; c < 3; ++c)
    {
        // The texture is drawn once and not tiled, so a triangle reaching beyond it would stay
        // partly empty. One hundredth of overshoot is let through for coordinates that miss the
        // edge slightly.
        if (triangle.m_afU[c] < -0.01f || triangle.m_afU[c] > 1.01f || triangle.m_afV[c] < -0.01f ||
            triangle.m_afV[c] > 1.01f)
            return false;
        at[c] = QPointF(double(triangle.m_afU[c]) * texture.width(), (1.0 - double(triangle.m_afV[c])) * texture.height());
    }
    // The affine map from texture pixels to the picture through the three corners.
    const QPointF t1 = at[1] - at[0];
    const QPointF t2 = at[2] - at[0];
    const double dDet = t1.x() * t2.y() - t2.x() * t1.y();
    // Texture corners on one line, or all on one point, have no inverse map.
    if (std::abs(dDet) < 1e-9)
        return false;
    // The inverse of the matrix whose columns are t1 and t2. Multiplied by the picture edges, it
    // gives the map that sends t1 to d1 and t2 to d2. With t1 (64, 0), t2 (0, 64), d1 (16, 0) and
    // d2 (0, 32), m11 is 0.25, m22 is 0.5 and the other two are 0.
    const double i11 = t2.y() / dDet, i12 = -t2.x() / dDet, i21 = -t1.y() / dDet, i22 = t1.x() / dDet;
    const double m11 = d1.x() * i11 + d2.x() * i21;
    const double m12 = d1.x() * i12 + d2.x() * i22;
    const double m21 = d1.y() * i11 + d2.y() * i21;
    const double m22 = d1.y() * i12 + d2.y() * i22;
    // QTransform computes x as m11 * x + m21 * y + dx, so the two mixed terms are passed in
    // swapped order compared with the names here. The offset puts the first texture corner exactly
    // on the first picture corner.
    const QTransform toPicture(m11, m21, m12, m22, polygon[0].x() - (m11 * at[0].x() + m12 * at[0].y()),
                               polygon[0].y() - (m21 * at[0].x() + m22 * at[0].y()));
    painter.save();
    QPainterPath clip;
    clip.addPolygon(polygon);
    clip.closeSubpath();
    // The clip is given in picture pixels, so it has to be set before the transform; set
    // afterwards, it would be mapped as if it were in texture pixels.
    painter.setClipPath(clip);
    painter.setTransform(toPicture);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.drawImage(QPointF(0.0, 0.0), shaded.Get(texture, fLight));
    // Drops clip, transform and smoothing again, as the next triangle is painted with the same
    // painter.
    painter.restore();
    return true;
}

} // namespace

// Replaces the contents of apParts, so a caller can reuse one vector for many generators. The
// entries point at meshes held elsewhere and are not to be deleted by the caller.
void CollectGeneratorParts(CGenerator& generator, std::vector<SSkinMesh*>& apParts)
{
    apParts.clear();
    std::vector<SSkinMesh*> apNodeParts;
    for (CNode* pNode : generator.GetNodes())
    {
        if (pNode == nullptr || pNode->IsHidden())
            continue;
        // Emptied for each node, so that the test below tells whether this node gave any parts.
        apNodeParts.clear();
        pNode->CollectRenderParts(apNodeParts);
        // Types that do not draw yet still have their full-detail geometry.
        if (apNodeParts.empty())
            pNode->CollectLodParts(0, apNodeParts);
        apParts.insert(apParts.end(), apNodeParts.begin(), apNodeParts.end());
    }
    // Batched leaves have no nodes of their own: the batch holds their meshes.
    if (auto* pBatch = dynamic_cast<CBatchedLeafNode*>(generator.GetBatchNode()))
    {
        // The cast gives null for a generator without a batch or with a batch of another type, and
        // this step is then skipped.
        for (SLeafBucket& bucket : pBatch->GetBuckets())
        {
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                apParts.push_back(&typeBatch.m_main.m_mesh);
        }
    }
}

// Null parts count as zero, and hidden nodes are not counted because the collector leaves them
// out.
std::uint64_t CountGeneratorTriangles(CGenerator& generator)
{
    std::uint64_t uTriangles = 0;
    std::vector<SSkinMesh*> apParts;
    CollectGeneratorParts(generator, apParts);
    for (const SSkinMesh* pPart : apParts)
        uTriangles += pPart != nullptr ? pPart->GetTriangleCount() : 0;
    return uTriangles;
}

std::uint64_t CountModelTriangles(CTreeModel& model)
{
    std::uint64_t uTriangles = 0;
    for (CGenerator* pGenerator : model.GetGenerators())
        uTriangles += CountGeneratorTriangles(*pGenerator);
    return uTriangles;
}

// The picture is square and shows the model centred at one scale for both axes, so its proportions
// hold. A model without triangles gives the plain background.
QImage PaintModelPicture(CTreeModel& model, int nSize, const QColor& background,
                         const std::map<const CGenerator*, SPictureLook>& mapLooks)
{
    QImage image(nSize, nSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    std::vector<SPictureTriangle> aTriangles = CollectPictureTriangles(model, mapLooks);
    if (aTriangles.empty())
        return image;

    float fMinX = std::numeric_limits<float>::max();
    float fMaxX = -fMinX;
    float fMinZ = fMinX;
    float fMaxZ = -fMinX;
    for (const SPictureTriangle& triangle : aTriangles)
    {
        for (const SVector3& v : triangle.m_avecCorners)
        {
            fMinX = std::min(fMinX, v.x);
            fMaxX = std::max(fMaxX, v.x);
            fMinZ = std::min(fMinZ, v.z);
            fMaxZ = std::max(fMaxZ, v.z);
        }
    }
    // The larger of width and height decides the scale; the tiny minimum avoids a division by zero
    // when all corners fall on one point.
    const float fExtent = std::max({fMaxX - fMinX, fMaxZ - fMinZ, 1e-6f});
    // Leaves a margin of 5 percent on each side along the larger extent: 256 pixels and an extent
    // of 10 give 23.04 pixels per unit.
    const float fScale = float(nSize) * 0.9f / fExtent;
    const float fCentreX = (fMinX + fMaxX) * 0.5f;
    const float fCentreZ = (fMinZ + fMaxZ) * 0.5f;
    // Height is subtracted because image rows count downwards.
    auto ToPicture = [&](const SVector3& v)
    { return QPointF(nSize * 0.5 + (v.x - fCentreX) * fScale, nSize * 0.5 - (v.z - fCentreZ) * fScale); };

    // Far to near: the viewer looks along +y.
    std::sort(aTriangles.begin(), aTriangles.end(),
              [](const SPictureTriangle& a, const SPictureTriangle& b) { return a.m_fDepth > b.m_fDepth; });

    // Given in view space, so it stays fixed to the picture: from the viewer's side, from the left
    // and from above.
    const SVector3 vecLight = SVector3{-0.4f, -0.7f, 0.6f}.Normalized();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    CShadedTextures shaded;
    QPolygonF polygon(3);
    for (const SPictureTriangle& triangle : aTriangles)
    {
        const SVector3& a = triangle.m_avecCorners[0];
        SVector3 vecNormal = (triangle.m_avecCorners[1] - a).Cross(triangle.m_avecCorners[2] - a);
        // A zero result means corners on one line or one point: there is no normal to light and no
        // area to fill.
        if (vecNormal.Normalize() == 0.0f)
            continue;
        // Leaves are lit from either side.
        const float fFacing = std::abs(vecNormal.Dot(vecLight));
        // Runs from 0.45 for a triangle edge-on to the light up to 1 for one facing it; a facing
        // of 0.5 gives 0.725. The constant part keeps shaded triangles from turning black.
        const float fLight = 0.45f + 0.55f * fFacing;
        for (int c = 0; c < 3; ++c)
            polygon[c] = ToPicture(triangle.m_avecCorners[c]);
        // A card large in the picture shows its texture's outline; a small one is one colour.
        if (triangle.m_pTexture != nullptr && PaintTexturedTriangle(painter, polygon, triangle, shaded, fLight))
            continue;
        const QColor& base = triangle.m_color;
        // Reached by a cutout triangle that was too small or unfit for mapping and is mostly
        // transparent; leaving it out lets what lies behind show.
        if (!base.isValid())
            continue;
        painter.setBrush(QColor(int(base.red() * fLight), int(base.green() * fLight), int(base.blue() * fLight)));
        painter.drawPolygon(polygon);
    }
    return image;
}
