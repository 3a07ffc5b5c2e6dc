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
#include <QPointF>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{

struct SPictureTriangle
{
    SVector3 m_avecCorners[3];
    float m_fDepth = 0.0f;
    QColor m_color;
};

// Turned about the up axis (z) so that the picture is not flat-on: x across, y depth, z up.
SVector3 PictureView(const SVector3& v)
{
    constexpr float kfCos = 0.8660254f;
    constexpr float kfSin = 0.5f;
    return {v.x * kfCos - v.y * kfSin, v.x * kfSin + v.y * kfCos, v.z};
}

// The texture's colour and coverage at texture coordinates, repeating in both directions.
QColor SampleTexture(const QImage& texture, float u, float v)
{
    const int x = std::clamp(int((u - std::floor(u)) * float(texture.width())), 0, texture.width() - 1);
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
    for (int k = -1; k < 3; ++k)
    {
        const float u = k < 0 ? fCentreU : (fCentreU + afU[k]) * 0.5f;
        const float v = k < 0 ? fCentreV : (fCentreV + afV[k]) * 0.5f;
        const QColor sample = SampleTexture(texture, u, v);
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
        const QImage* pTexture = it != mapLooks.end() && it->second.m_pTexture != nullptr &&
                                         !it->second.m_pTexture->isNull()
                                     ? it->second.m_pTexture
                                     : nullptr;
        CollectGeneratorParts(*pGenerator, apParts);
        for (const SSkinMesh* pPart : apParts)
        {
            if (pPart == nullptr || pPart->m_pIndices == nullptr || pPart->m_pVertices == nullptr)
                continue;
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
                    triangle.m_color = TexturedColor(*pTexture, afU, afV);
                    if (!triangle.m_color.isValid())
                        continue;
                }
                triangle.m_fDepth =
                    (triangle.m_avecCorners[0].y + triangle.m_avecCorners[1].y + triangle.m_avecCorners[2].y) / 3.0f;
                aTriangles.push_back(triangle);
            }
        }
    }
    return aTriangles;
}

} // namespace

void CollectGeneratorParts(CGenerator& generator, std::vector<SSkinMesh*>& apParts)
{
    apParts.clear();
    std::vector<SSkinMesh*> apNodeParts;
    for (CNode* pNode : generator.GetNodes())
    {
        if (pNode == nullptr || pNode->IsHidden())
            continue;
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
        for (SLeafBucket& bucket : pBatch->GetBuckets())
        {
            for (SLeafTypeBatch& typeBatch : bucket.m_aTypeBatches)
                apParts.push_back(&typeBatch.m_main.m_mesh);
        }
    }
}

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
    const float fExtent = std::max({fMaxX - fMinX, fMaxZ - fMinZ, 1e-6f});
    const float fScale = float(nSize) * 0.9f / fExtent;
    const float fCentreX = (fMinX + fMaxX) * 0.5f;
    const float fCentreZ = (fMinZ + fMaxZ) * 0.5f;
    auto ToPicture = [&](const SVector3& v)
    { return QPointF(nSize * 0.5 + (v.x - fCentreX) * fScale, nSize * 0.5 - (v.z - fCentreZ) * fScale); };

    // Far to near: the viewer looks along +y.
    std::sort(aTriangles.begin(), aTriangles.end(),
              [](const SPictureTriangle& a, const SPictureTriangle& b) { return a.m_fDepth > b.m_fDepth; });

    const SVector3 vecLight = SVector3{-0.4f, -0.7f, 0.6f}.Normalized();
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    QPolygonF polygon(3);
    for (const SPictureTriangle& triangle : aTriangles)
    {
        const SVector3& a = triangle.m_avecCorners[0];
        SVector3 vecNormal = (triangle.m_avecCorners[1] - a).Cross(triangle.m_avecCorners[2] - a);
        if (vecNormal.Normalize() == 0.0f)
            continue;
        // Leaves are lit from either side.
        const float fFacing = std::abs(vecNormal.Dot(vecLight));
        const float fLight = 0.45f + 0.55f * fFacing;
        const QColor& base = triangle.m_color;
        painter.setBrush(QColor(int(base.red() * fLight), int(base.green() * fLight), int(base.blue() * fLight)));
        for (int c = 0; c < 3; ++c)
            polygon[c] = ToPicture(triangle.m_avecCorners[c]);
        painter.drawPolygon(polygon);
    }
    return image;
}
