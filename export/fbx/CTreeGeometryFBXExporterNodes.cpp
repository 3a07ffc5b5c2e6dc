/*
 * Walks the tree of geometry nodes from parent to child and builds the scene objects of each node
 * it visits: a model, and by option its mesh with skin, its leaf markers, its spine curve and its
 * wind caches. The mesh, leaf and spine methods share TransformPoint, so their points land in one
 * space. Without bones that space is local to the node and the model carries the offset; with
 * bones the points stay in model space. Geometry records are written by callbacks stored on the
 * objects, so their data must last until the scene is written.
 */
#include "export/fbx/CTreeGeometryFBXExporter.h"

#include "export/fbx/CFbxRecordWriter.h"
#include "export/fbx/CFbxScene.h"
#include "export/fbx/FbxLayerRecords.h"
#include "export/fbx/SFbxMeshData.h"
#include "export/fbx/SFbxNodeCache.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/SGeometryNode.h"
#include "nodes/SGeometryBatch.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace FbxLayerRecords;

namespace
{
// Multiplies a row vector by the matrix: output c is the dot product of v with column c. No pivot
// is taken off, and the length is not restored, so a scaling matrix changes it.
void TransformDirection(const SMatrix3x3& m, const SVector3& v, double adOut[3])
{
    for (int c = 0; c < 3; ++c)
        adOut[c] = double(v.x * m(0, c) + v.y * m(1, c) + v.z * m(2, c));
}

// Pi / 180: an angle of 90 becomes about 1.5708.
constexpr float kfFbxDegreesToRadians = 0.017453292f;
} // namespace

// WriteNode moves the model by the node's offset only when there are no bones, so only then must
// the pivot come off here. A point at (5, 0, 2) with its pivot at (5, 0, 0) becomes (0, 0, 2)
// before the matrix is applied.
void CTreeGeometryFBXExporter::TransformPoint(const float afIn[3], const SGeometryNode& node, double adOut[3]) const
{
    const SMatrix3x3& m = m_pGeometry->m_matTransform;
    float p[3] = {afIn[0], afIn[1], afIn[2]};
    if (!m_pGeometry->m_sOptions.m_bIncludeBones)
        for (int i = 0; i < 3; ++i)
            p[i] -= node.m_vecPivot[i];
    for (int c = 0; c < 3; ++c)
        adOut[c] = double(p[0] * m(0, c) + p[1] * m(1, c) + p[2] * m(2, c));
}

// The model is made first because the mesh, the leaf groups and the children hang on it. A cancel
// sets m_bCancelled, which makes the waiting calls further up the recursion return too.
void CTreeGeometryFBXExporter::WriteNode(const SGeometryNode& node, SFbxObject* pParent)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_bCancelled || (pApp != nullptr && pApp->IsExportCancelled()))
    {
        m_bCancelled = true;
        return;
    }
    // An animated export counts its progress by frames in RunCacheFrames; counting nodes as well
    // would run past the planned total.
    if (!m_bAnimated)
    {
        if (pApp != nullptr)
            pApp->ReportExportProgress(QStringLiteral("Exporting geometry"),
                                       float(m_nProgressStep) / float(m_nProgressTotal));
        ++m_nProgressStep;
    }
    const SExportOptions& o = m_pGeometry->m_sOptions;
    SFbxObject& model = m_pScene->AddModel(node.m_strName, o.m_bInclude3dGeometry ? "Mesh" : "Null", pParent);
    // An offset is a direction here, so it takes the matrix without the pivot step. With bones the
    // translation is left alone, since the points already hold their full position.
    if (!o.m_bIncludeBones)
    {
        const float afOffset[3] = {node.m_vecPivotRelative.x, node.m_vecPivotRelative.y, node.m_vecPivotRelative.z};
        double adOffset[3];
        TransformDirection(m_pGeometry->m_matTransform, SVector3(afOffset[0], afOffset[1], afOffset[2]), adOffset);
        model.m_adTranslation = {adOffset[0], adOffset[1], adOffset[2]};
    }
    SFbxObject* pMesh = o.m_bInclude3dGeometry ? &WriteMesh(node, model) : nullptr;
    if (o.m_bIncludeLeafReferences)
        WriteLeafReferences(node, model);
    SFbxNodeCache cache;
    // WriteSpine needs at least one point: its 3 * n - 2 is unsigned and would wrap to a huge size
    // for zero.
    if (o.m_bIncludeBranchSpines && !node.m_aSpinePoints.empty())
    {
        SFbxObject& curve = WriteSpine(node, model, pParent);
        if (o.m_bAnimationWind)
            SetUpSpineCache(node, curve, cache);
    }
    // Comes after the spine step, which fills the cache record read here. pMesh may be null; the
    // cache objects are then made without a geometry.
    if (o.m_bAnimationWind && !node.m_aVertices.empty())
        WriteNodeCaches(node, pMesh, cache);
    for (const SGeometryNode* pChild : node.m_aChildren)
    {
        // Looks again before each child, so a cancel raised while one child was being written
        // keeps its siblings out of the scene.
        if (m_bCancelled || (pApp != nullptr && pApp->IsExportCancelled()))
        {
            m_bCancelled = true;
            return;
        }
        WriteNode(*pChild, &model);
    }
}

// Fills three lists that must stay in step: a control point and a vertex for each corner kept, and
// one material slot for each face. The numbers in the material list are what AddMaterial returns
// for this model, not the tree's material ids.
void CTreeGeometryFBXExporter::BuildPolygons(const SGeometryNode& node, SFbxObject& model, SFbxMeshData& data)
{
    // Polygons by material, each corner's control point and its vertex for the layer data.
    data.m_anMaterials.reserve(node.m_nFaceCount);
    data.m_anPolygonVertices.reserve(std::size_t(node.m_nFaceCount) * 4);
    data.m_anCornerVertices.reserve(std::size_t(node.m_nFaceCount) * 4);
    for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
    {
        const auto it = m_mapMaterials.find(int(uMaterial));
        int nMaterial = 0;
        // An id that is unknown or has no object takes the fallback under -1, which
        // CreateMaterials must have stored before.
        if (it != m_mapMaterials.end() && it->second != nullptr)
            nMaterial = m_pScene->AddMaterial(model, *it->second);
        else
            nMaterial = m_pScene->AddMaterial(model, *m_mapMaterials[-1]);
        for (const SExportFace& face : aFaces)
        {
            const int nCorners = face.IsTriangle() ? 3 : 4;
            const std::size_t uFirst = data.m_anPolygonVertices.size();
            for (int k = 0; k < nCorners; ++k)
            {
                // Drops a quad corner that repeats the point before it, in both corner lists
                // alike: points 7, 8, 8, 9 become the triangle 7, 8, 9. Triangles go through
                // unchanged.
                if (nCorners == 4 && k > 0 && face.m_aiPositions[k] == face.m_aiPositions[k - 1])
                    continue;
                data.m_anPolygonVertices.push_back(std::int32_t(face.m_aiPositions[k]));
                data.m_anCornerVertices.push_back(std::int32_t(face.m_aiVertices[k]));
            }
            // FBX marks the last corner of a polygon by storing its bitwise complement: 7, 8, 9 is
            // written as 7, 8, -10. A plain minus sign could not mark point 0, whose complement is
            // -1.
            if (data.m_anPolygonVertices.size() > uFirst)
                data.m_anPolygonVertices.back() = ~data.m_anPolygonVertices.back();
            data.m_anMaterials.push_back(nMaterial);
        }
    }
}

// Positions are shared and attributes are not: a control point comes from one entry of
// m_aPositionIndices, while normals, colours and UVs are stored per vertex and reached through the
// corner list. Two corners can thus use the same point with different normals or UVs.
SFbxObject& CTreeGeometryFBXExporter::WriteMesh(const SGeometryNode& node, SFbxObject& model)
{
    const SExportOptions& o = m_pGeometry->m_sOptions;
    auto pData = std::make_shared<SFbxMeshData>();
    const std::size_t uPoints = node.m_aPositionIndices.size();
    pData->m_adPoints.resize(uPoints * 3);
    SFbxClusterMap clusters;
    for (std::size_t i = 0; i < uPoints; ++i)
    {
        const std::uint32_t uVertex = node.m_aPositionIndices[i];
        // A position without a valid vertex stays at the zeros from resize. Leaving the entry out
        // would renumber the points after it, and the faces would then refer to the wrong ones.
        if (uVertex >= node.m_aVertices.size())
            continue;
        const SExportVertex& v = node.m_aVertices[uVertex];
        const float afPosition[3] = {v.m_vecAnchor.x + v.m_vecOffset.x, v.m_vecAnchor.y + v.m_vecOffset.y,
                                     v.m_vecAnchor.z + v.m_vecOffset.z};
        double* pPoint = &pData->m_adPoints[i * 3];
        TransformPoint(afPosition, node, pPoint);
        if (o.m_bIncludeBones)
        {
            // The skin receives the position as it stands in the file, together with the number of
            // the control point it belongs to.
            const float afTransformed[3] = {float(pPoint[0]), float(pPoint[1]), float(pPoint[2])};
            AddSkinWeight(afTransformed, v.m_nBoneId, int(i), clusters);
        }
    }

    BuildPolygons(node, model, *pData);

    SFbxObject& geometry = m_pScene->AddObject("Geometry", "Geometry", node.m_strName, "Mesh");
    const SMatrix3x3 m = m_pGeometry->m_matTransform;
    const SGeometryNode* pNode = &node;
    // The callback shares ownership of the arrays and copies the matrix, but holds the node by
    // bare pointer. The node and its vertices must therefore live, unchanged, until the scene has
    // been written.
    geometry.m_fnBody = [pData, pNode, m](CFbxRecordWriter& w)
    {
        const SGeometryNode::VertexList& aVertices = pNode->m_aVertices;
        const std::size_t uVertices = aVertices.size();
        WriteGeometryHead(w);
        w.BeginRecord("Vertices");
        w.AddArray(pData->m_adPoints);
        w.EndRecord();
        w.BeginRecord("PolygonVertexIndex");
        w.AddArray(pData->m_anPolygonVertices);
        w.EndRecord();

        BeginLayerElement(w, "LayerElementMaterial", 0, "material", "ByPolygon");
        w.BeginRecord("Materials");
        w.AddArray(pData->m_anMaterials);
        w.EndRecord();
        w.EndRecord(true);

        BeginLayerElement(w, "LayerElementNormal", 0, "normal", "ByPolygonVertex");
        // Vertices are independent: each fills only its own bytes of the output.
        const std::int64_t nVertices = std::int64_t(uVertices);
        const bool bParallel = uVertices >= 16384;
        w.BeginRecord("Normals");
        // Reserves room for the doubles inside the open record, to be filled before EndRecord. A
        // double takes 8 bytes, so component 1 of vertex 2 lies at byte (2 * 3 + 1) * 8 = 56.
        char* pOut = w.AddArrayInPlace('d', uVertices * 3);
#pragma omp parallel for schedule(static) if (bParallel)
        for (std::int64_t n = 0; n < nVertices; ++n)
        {
            const std::size_t i = std::size_t(n);
            double ad[3];
            TransformDirection(m, aVertices[i].m_vecNormal, ad);
            // The matrix may scale, so the length is brought back to 1 after the transform. A zero
            // normal keeps a factor of 1 and stays zero instead of being divided by zero.
            const double dSquared = ad[0] * ad[0] + ad[1] * ad[1] + ad[2] * ad[2];
            const double dScale = dSquared != 0.0 ? 1.0 / std::sqrt(dSquared) : 1.0;
            for (int c = 0; c < 3; ++c)
                CFbxRecordWriter::Store(pOut + (i * 3 + std::size_t(c)) * 8, ad[c] * dScale);
        }
        w.EndRecord();
        // Normals are stored once per vertex; this list picks one for each polygon corner, in the
        // order of PolygonVertexIndex.
        w.BeginRecord("NormalsIndex");
        w.AddArray(pData->m_anCornerVertices);
        w.EndRecord();
        w.EndRecord(true);

        BeginLayerElement(w, "LayerElementColor", 0, "color", "ByPolygonVertex");
        w.BeginRecord("Colors");
        // Four doubles per vertex: the colour held between 0 and 1, then a constant alpha of 1.
        pOut = w.AddArrayInPlace('d', uVertices * 4);
#pragma omp parallel for schedule(static) if (bParallel)
        for (std::int64_t n = 0; n < nVertices; ++n)
        {
            const std::size_t i = std::size_t(n);
            for (int c = 0; c < 3; ++c)
                CFbxRecordWriter::Store(pOut + (i * 4 + std::size_t(c)) * 8,
                                        double(std::clamp(aVertices[i].m_vecColor[c], 0.0f, 1.0f)));
            CFbxRecordWriter::Store(pOut + (i * 4 + 3) * 8, 1.0);
        }
        w.EndRecord();
        w.BeginRecord("ColorIndex");
        w.AddArray(pData->m_anCornerVertices);
        w.EndRecord();
        w.EndRecord(true);

        // The first layer holds the texture coordinates under the name the file textures refer to.
        // The second uses the UV format to carry two other values, blend as U and ambient
        // occlusion as V.
        for (int nLayer = 0; nLayer < 2; ++nLayer)
        {
            BeginLayerElement(w, "LayerElementUV", nLayer, nLayer == 0 ? "uv0" : "blend_ao", "ByPolygonVertex");
            w.BeginRecord("UV");
            pOut = w.AddArrayInPlace('d', uVertices * 2);
#pragma omp parallel for schedule(static) if (bParallel)
            for (std::int64_t n = 0; n < nVertices; ++n)
            {
                const std::size_t i = std::size_t(n);
                const SExportVertex& v = aVertices[i];
                // A pair takes 16 bytes, so vertex 3 starts at byte 48 with its second value at
                // 56.
                CFbxRecordWriter::Store(pOut + i * 16, double(nLayer == 0 ? v.m_vecTexCoord[0] : v.m_fBlend));
                CFbxRecordWriter::Store(pOut + i * 16 + 8,
                                        double(nLayer == 0 ? v.m_vecTexCoord[1] : v.m_fAmbientOcclusion));
            }
            w.EndRecord();
            w.BeginRecord("UVIndex");
            w.AddArray(pData->m_anCornerVertices);
            w.EndRecord();
            w.EndRecord(true);
        }
        // A layer takes one UV element here, so the second set needs a layer of its own with
        // nothing else in it.
        WriteLayer(w, 0, {"LayerElementNormal", "LayerElementMaterial", "LayerElementColor", "LayerElementUV"}, 0);
        WriteLayer(w, 1, {"LayerElementUV"}, 1);
    };
    m_pScene->SetAttribute(model, geometry);
    // Needs the geometry and the clusters gathered in the point loop above. With no weights
    // collected there is nothing to bind, and no skin is made.
    if (o.m_bIncludeBones && !clusters.empty())
        WriteSkin(geometry, clusters, model);
    return geometry;
}

// Leaves are written as placed markers rather than as their real geometry. A material gets one
// group and one small triangle; its batches become models that share the triangle and differ in
// position, rotation and scale.
void CTreeGeometryFBXExporter::WriteLeafReferences(const SGeometryNode& node, SFbxObject& model)
{
    const SMatrix3x3& m = m_pGeometry->m_matTransform;
    for (const auto& [uMaterial, apBatches] : node.m_mapLeafReferences)
    {
        const std::string strName = m_pGeometry->m_mapMaterials[int(uMaterial)].Name;
        SFbxObject& group = m_pScene->AddModel(strName, "Null", &model);
        SFbxObject& marker = m_pScene->AddObject("Geometry", "Geometry", strName, "Mesh");
        marker.m_fnBody = [](CFbxRecordWriter& w)
        {
            WriteGeometryHead(w);
            const double adPoints[9] = {0, 0, 0, 0.5, 1, 0, -0.5, 1, 0};
            w.BeginRecord("Vertices");
            w.AddArray(adPoints, 9);
            w.EndRecord();
            // The complement of 2, which is -3, closes the triangle.
            const std::int32_t anPolygon[3] = {0, 1, ~2};
            w.BeginRecord("PolygonVertexIndex");
            w.AddArray(anPolygon, 3);
            w.EndRecord();
            BeginLayerElement(w, "LayerElementMaterial", 0, "MaterialLayer", "ByPolygon");
            // Slot 0 is the first material on the model that shows the marker, which is why the
            // material is added to the instance and not to the geometry.
            const std::int32_t nMaterial = 0;
            w.BeginRecord("Materials");
            w.AddArray(&nMaterial, 1);
            w.EndRecord();
            w.EndRecord(true);
            WriteLayer(w, 0, {"LayerElementMaterial"}, 0);
        };
        for (const SGeometryBatch* pBatch : apBatches)
        {
            SFbxObject& instance = m_pScene->AddModel(strName + " Instance", "Mesh", &group);
            m_pScene->SetAttribute(instance, marker);
            const auto it = m_mapMaterials.find(pBatch->m_nMaterialId);
            // An instance whose id is not found is left without a material; the fallback is not
            // used here.
            if (it != m_mapMaterials.end() && it->second != nullptr)
                m_pScene->AddMaterial(instance, *it->second);

            const float afPosition[3] = {pBatch->m_vecPosition.x, pBatch->m_vecPosition.y, pBatch->m_vecPosition.z};
            double adTranslation[3];
            TransformPoint(afPosition, node, adTranslation);
            instance.m_adTranslation = {adTranslation[0], adTranslation[1], adTranslation[2]};

            // The batch's rotation as a row-vector matrix, followed by the export transform.
            const float a = pBatch->m_fRotationAngle * kfFbxDegreesToRadians;
            const float c = std::cos(a), s = std::sin(a), u = 1.0f - c;
            const float x = pBatch->m_vecRotationAxis.x, y = pBatch->m_vecRotationAxis.y,
                        z = pBatch->m_vecRotationAxis.z;
            // Rotation about an axis by an angle, which needs an axis of length 1 to be a pure
            // rotation. For 90 degrees about z, c is 0 and s and u are 1, so the first row is (0,
            // 1, 0): a row vector along x turns to y.
            const float r[3][3] = {{c + x * x * u, x * y * u + z * s, x * z * u - y * s},
                                   {x * y * u - z * s, c + y * y * u, y * z * u + x * s},
                                   {x * z * u + y * s, y * z * u - x * s, c + z * z * u}};
            SFbxMatrix rotation;
            for (int row = 0; row < 3; ++row)
                for (int col = 0; col < 3; ++col)
                {
                    double d = 0.0;
                    for (int k = 0; k < 3; ++k)
                        d += double(r[row][k]) * double(m(k, col));
                    // Column vectors: the transpose of the row-vector product.
                    rotation.At(col, row) = d;
                }
            // Only the rotation counts: scale and mirroring are taken out.
            for (int col = 0; col < 3; ++col)
            {
                // Takes out of this column its share along the columns before it, which are
                // already at length 1. With (1, 0, 0) before it, (1, 1, 0) has a dot product of 1
                // and becomes (0, 1, 0). The columns must be handled from left to right for this
                // to hold.
                for (int prev = 0; prev < col; ++prev)
                {
                    double dDot = 0.0;
                    for (int k = 0; k < 3; ++k)
                        dDot += rotation.At(k, col) * rotation.At(k, prev);
                    for (int k = 0; k < 3; ++k)
                        rotation.At(k, col) -= dDot * rotation.At(k, prev);
                }
                double dLength = 0.0;
                for (int k = 0; k < 3; ++k)
                    dLength += rotation.At(k, col) * rotation.At(k, col);
                // Dividing by the length removes the scale. A column that has shrunk to nothing is
                // set to zero, which avoids a division by zero.
                dLength = std::sqrt(dLength);
                for (int k = 0; k < 3; ++k)
                    rotation.At(k, col) = dLength > 0.0 ? rotation.At(k, col) / dLength : 0.0;
            }
            // With unit columns at right angles the determinant is 1 for a rotation and -1 for a
            // mirrored one.
            const double dDeterminant =
                rotation.At(0, 0) * (rotation.At(1, 1) * rotation.At(2, 2) - rotation.At(1, 2) * rotation.At(2, 1)) -
                rotation.At(0, 1) * (rotation.At(1, 0) * rotation.At(2, 2) - rotation.At(1, 2) * rotation.At(2, 0)) +
                rotation.At(0, 2) * (rotation.At(1, 0) * rotation.At(2, 1) - rotation.At(1, 1) * rotation.At(2, 0));
            // Euler angles cannot express a mirroring, so one axis is turned round: a matrix with
            // diagonal -1, 1, 1 becomes the identity.
            if (dDeterminant < 0.0)
                for (int k = 0; k < 3; ++k)
                    rotation.At(k, 0) = -rotation.At(k, 0);
            instance.m_adRotation = rotation.EulerDegrees();
            // The batch's own scale, the same on the three axes; the rotation above no longer
            // holds any.
            const double dScale = double(pBatch->m_fScale);
            instance.m_adScaling = {dScale, dScale, dScale};
        }
    }
}

// Builds a cubic curve through the spine points and returns its geometry, not its model, because
// the geometry is what SetUpSpineCache attaches the deformer to. The caller must make sure there
// is at least one spine point.
SFbxObject& CTreeGeometryFBXExporter::WriteSpine(const SGeometryNode& node, SFbxObject& model, SFbxObject* pParent)
{
    const std::size_t n = node.m_aSpinePoints.size();
    // Each segment adds three control points to the first one: 3 spine points give 7.
    // RunCacheFrames uses the same count and the same spacing for its frames.
    const std::size_t uControlPoints = 3 * n - 2;
    // Four doubles per point, started at 1.0. TransformPoint overwrites the first three, which
    // leaves the fourth, the weight, at 1.
    std::vector<double> adPoints(uControlPoints * 4, 1.0);
    for (std::size_t i = 0; i < n; ++i)
    {
        const SVector3& p = node.m_aSpinePoints[i].m_vecPosition;
        const float afPosition[3] = {p.x, p.y, p.z};
        TransformPoint(afPosition, node, &adPoints[i * 3 * 4]);
    }
    for (std::size_t i = 0; i + 1 < n; ++i)
        for (int c = 0; c < 4; ++c)
        {
            // Inner points at a quarter and three quarters keep the segment straight. The weight
            // goes through the same formula and stays at (3 + 1) / 4 = 1.
            const double P = adPoints[i * 3 * 4 + std::size_t(c)], Q = adPoints[(i * 3 + 3) * 4 + std::size_t(c)];
            adPoints[(i * 3 + 1) * 4 + std::size_t(c)] = (3.0 * P + Q) * 0.25;
            adPoints[(i * 3 + 2) * 4 + std::size_t(c)] = (P + 3.0 * Q) * 0.25;
        }
    // Order 4: four equal knots at each end, whole numbers between.
    const std::size_t uKnots = uControlPoints + 4;
    // The first four knots keep the 0 they are created with. For 7 control points the 11 knots
    // come out as 0 0 0 0 1 2 3 4 4 4 4.
    std::vector<double> adKnots(uKnots, 0.0);
    double dCounter = 1.0;
    for (std::size_t i = 4; i < uKnots; ++i)
    {
        adKnots[i] = dCounter;
        // The counter stops rising after index uKnots - 5, so the last four knots are equal and
        // the curve ends on its last control point.
        if (i <= uKnots - 5)
            dCounter += 1.0;
    }

    const std::string strName = node.m_strName + "_Spine";
    SFbxObject& curve = m_pScene->AddObject("Geometry", "Geometry", strName, "NurbsCurve");
    // The arrays are moved into the callback, which then owns them, so the curve does not need the
    // node when it is written.
    curve.m_fnBody = [adPoints = std::move(adPoints), adKnots = std::move(adKnots)](CFbxRecordWriter& w)
    {
        WriteGeometryHead(w);
        WriteText(w, "Type", "NurbsCurve");
        WriteInt(w, "NurbsCurveVersion", 100);
        WriteInt(w, "Order", 4);
        WriteInt(w, "Dimension", 3);
        WriteText(w, "Form", "Open");
        WriteInt(w, "Rational", 0);
        w.BeginRecord("Points");
        w.AddArray(adPoints);
        w.EndRecord();
        w.BeginRecord("KnotVector");
        w.AddArray(adKnots);
        w.EndRecord();
    };
    // The spine hangs beside the node's model under the same parent, not below it. Its points are
    // relative to the same pivot, so without bones it needs a copy of the model's translation,
    // which WriteNode must have set before this call.
    SFbxObject& spine = m_pScene->AddModel(strName, "NurbsCurve", pParent);
    m_pScene->SetAttribute(spine, curve);
    if (!m_pGeometry->m_sOptions.m_bIncludeBones)
        spine.m_adTranslation = model.m_adTranslation;
    return curve;
}
