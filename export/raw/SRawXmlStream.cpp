/*
 * Turns geometry into the elements of the raw XML file: a node tree with points, vertices, faces,
 * leaf references and spines, plus bones, collision objects and whole-tree spines. WriteRawObject
 * walks the nodes depth first and, for each, collects values into named lists that are then
 * written as children of the open Object. Its positions and directions pass through the export
 * matrix on the way. A cancelled export is remembered in m_bCancelled, which stops the walk but
 * leaves the elements it started closed.
 */
#include "export/raw/SRawXmlStream.h"

#include "export/raw/CRawListChunks.h"
#include "export/raw/CRawListSet.h"

#include "framework/SAxisAngle.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometry.h"
#include "framework/SMeshVertex.h"
#include "framework/SMeshVertexExtra.h"
#include "framework/SSpinePoint.h"
#include "mesh/SSkinMesh.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"

#include <QString>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace
{
// Multiplies v as a row vector, so row 0 of m is where the x axis ends up: (1, 0, 0) gives
// (m(0,0), m(0,1), m(0,2)). There is no translation, which lets the same function serve positions
// and directions; directions are normalised afterwards to remove any scale in m.
SVector3 RawConvert(const SVector3& v, const SMatrix3x3& m)
{
    return SVector3(v.x * m(0, 0) + v.y * m(1, 0) + v.z * m(2, 0), v.x * m(0, 1) + v.y * m(1, 1) + v.z * m(2, 1),
                    v.x * m(0, 2) + v.y * m(1, 2) + v.z * m(2, 2));
}

// A zero vector comes back unchanged, since dividing by its length would give NaN.
SVector3 RawNormalised(const SVector3& v)
{
    const float fLengthSquared = v.x * v.x + v.y * v.y + v.z * v.z;
    return fLengthSquared == 0.0f ? v : v / std::sqrt(fLengthSquared);
}

bool RawExportCancelled()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr && pApp->IsExportCancelled();
}

void RawWriteVectorAttributes(CXmlStreamWriter& writer, const char* pX, const char* pY, const char* pZ,
                              const SVector3& v)
{
    writer.WriteAttributeFloat(pX, v.x);
    writer.WriteAttributeFloat(pY, v.y);
    writer.WriteAttributeFloat(pZ, v.z);
}

// The rotation of a placement after the export transform, back as axis and angle.
SAxisAngle RawPlacementRotation(const SVector3& vecAxis, float fDegrees, const SMatrix3x3& m)
{
    const float t = fDegrees * 0.017453292f;
    const float C = std::cos(t), S = std::sin(t), T = 1.0f - C;
    const float ax = vecAxis.x, ay = vecAxis.y, az = vecAxis.z;
    // Each row is the image of one axis under the rotation, matching the row-vector form of
    // RawConvert. With 90 degrees about z, C is 0 and S and T are 1, so row 0 is (0, 1, 0): x
    // turns onto y. The formula needs vecAxis to have unit length.
    const SVector3 aRows[3] = {{T * ax * ax + C, T * ax * ay + S * az, T * ax * az - S * ay},
                               {T * ax * ay - S * az, T * ay * ay + C, T * ay * az + S * ax},
                               {T * ax * az + S * ay, T * ay * az - S * ax, T * az * az + C}};
    SMatrix3x3 rotation;
    // Sending each row through m gives the product of rotation and export matrix, so the placement
    // turns first and the export transform follows.
    for (int r = 0; r < 3; ++r)
    {
        const SVector3 v = RawConvert(aRows[r], m);
        rotation(r, 0) = v.x;
        rotation(r, 1) = v.y;
        rotation(r, 2) = v.z;
    }
    SAxisAngle sResult;
    rotation.GetAxisAngle(sResult);
    return sResult;
}
} // namespace

// Appends one value and a space, so callers can chain calls without handling separators. Trailing
// zeros go but the decimal point stays: 1 gives "1.", 0.5 gives "0.5", 1234567 gives "1234567."
// and 0.05 gives "5.e-02".
void SRawXmlStream::AppendListFloat(std::string& strList, float fValue)
{
    const double d = double(fValue);
    // Infinity and NaN have no digits and exponent to take apart, so the library's own text is
    // used.
    if (!std::isfinite(d))
    {
        char acText[16];
        const std::to_chars_result result = std::to_chars(acText, acText + sizeof(acText), d);
        strList.append(acText, std::size_t(result.ptr - acText));
        strList += ' ';
        return;
    }
    // Seven significant digits, rounded once; the exponent after rounding decides the notation.
    char acScientific[32];
    const char* const pSciEnd =
        std::to_chars(acScientific, acScientific + sizeof(acScientific), d, std::chars_format::scientific, 6).ptr;
    const bool bNegative = acScientific[0] == '-';
    const char* const pDigits = acScientific + (bNegative ? 1 : 0);
    const char* const pE = pDigits + 8; // "d.dddddd"
    int nExponent = 0;
    for (const char* p = pE + 2; p < pSciEnd; ++p)
        nExponent = nExponent * 10 + (*p - '0');
    if (pE[1] == '-')
        nExponent = -nExponent;
    if (nExponent >= -1 && nExponent <= 6)
    {
        // Fixed with 6 - exponent decimals rounds at the same place, so it has the same digits.
        const char acSignificant[7] = {pDigits[0], pDigits[2], pDigits[3], pDigits[4], pDigits[5], pDigits[6], pDigits[7]};
        char acText[24];
        char* pOut = acText;
        if (bNegative)
            *pOut++ = '-';
        if (nExponent < 0)
            *pOut++ = '0';
        // Number of digits before the point. For 12.5 the digits are 1250000 and the exponent is
        // 1, so two go before the point and the rest, cut back to 5, after it. At exponent -1 the
        // count is 0 and the leading 0 written above stands in.
        const int nWhole = nExponent + 1;
        pOut = std::copy(acSignificant, acSignificant + nWhole, pOut);
        *pOut++ = '.';
        pOut = std::copy(acSignificant + nWhole, acSignificant + 7, pOut);
        // The point just written stops this loop before it can reach whole digits, so 100 keeps
        // its zeros.
        while (pOut[-1] == '0')
            --pOut;
        strList.append(acText, std::size_t(pOut - acText));
    }
    else
    {
        const char* pMantissaEnd = pE;
        while (pMantissaEnd[-1] == '0')
            --pMantissaEnd;
        strList.append(acScientific, std::size_t(pMantissaEnd - acScientific));
        strList.append(pE, std::size_t(pSciEnd - pE));
    }
    strList += ' ';
}

// Packs three components from -1 to 1 into one float. x becomes a whole number from 0 to 16, y
// sixteenths and z 256ths, and since y and z together stay below 1 they do not disturb x. For (0,
// 0, 1) the parts are 8, 7/16 and 15/256, giving 8.49609375.
float SRawXmlStream::PackUnitVector(float x, float y, float z)
{
    return std::floor((x * 0.5f + 0.5f) * 16.0f) + std::floor((y * 0.5f + 0.5f) * 15.0f) / 16.0f +
           std::floor((z * 0.5f + 0.5f) * 15.0f) / 256.0f;
}

// Unpacks three fractions held at different decimal places of one word, maps them to the range -1
// to 1, and packs the normalised vector again. For 75.505 the fractions are about 0.755, 0.505 and
// 0.5, giving roughly (0.51, 0.01, 0) before normalising and 15.46484375 after packing.
float SRawXmlStream::RepackWindDirection(float fWord)
{
    const double w = double(fWord);
    double dUnused = 0.0;
    const double a = 2.0 * (std::modf(w * 100.0, &dUnused) - 0.5);
    const double b = 2.0 * (std::modf(w, &dUnused) - 0.5);
    const double c = 2.0 * (std::modf(w * 0.01, &dUnused) - 0.5);
    const SVector3 v = RawNormalised(SVector3(float(c), float(b), float(a)));
    return PackUnitVector(v.x, v.y, v.z);
}

// Counts the node itself plus its descendants, which is the number of Object elements an
// uncancelled WriteRawObject call produces for it.
std::uint32_t SRawXmlStream::CountObjects(const SGeometryNode& node)
{
    std::uint32_t nCount = 1;
    for (const SGeometryNode* pChild : node.m_aChildren)
        nCount += CountObjects(*pChild);
    return nCount;
}

// Adds attributes to the element now open, so it has to run before that element gets children.
void SRawXmlStream::WriteRawBounds(const CTreeGeometry& geometry, const SVector3& vecMin, const SVector3& vecMax)
{
    RawWriteVectorAttributes(m_writer, "BoundsMinX", "BoundsMinY", "BoundsMinZ", RawConvert(vecMin, geometry.m_matTransform));
    RawWriteVectorAttributes(m_writer, "BoundsMaxX", "BoundsMaxY", "BoundsMaxZ", RawConvert(vecMax, geometry.m_matTransform));
}

// Writes one node as an Object and then its children. A false result means the export was
// cancelled and makes each caller up the recursion stop too. bFull adds the lod positions, tangent
// frame, lightmap coordinates and wind lists; bBoneIds adds bone numbers to vertices and leaf
// references.
bool SRawXmlStream::WriteRawObject(const SGeometryNode& node, const SGeometryNode* pParent,
                                   const CTreeGeometry& geometry, bool bFull, bool bBoneIds)
{
    // The flag stays set once raised, so later calls stop even if the application no longer
    // reports a cancel. Nothing has been opened yet, hence no element to close.
    if (m_bCancelled || RawExportCancelled())
    {
        m_bCancelled = true;
        return false;
    }
    if (m_bReportObjectProgress)
    {
        // Progress is reported before the object is written: with four objects, counted from 0,
        // the values are 0, 0.25, 0.5 and 0.75. A total of zero reports 0 instead of dividing by
        // it.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ReportExportProgress(QStringLiteral("Exporting geometry"),
                                       m_nObjectCount > 0 ? float(m_nObjectsWritten) / float(m_nObjectCount) : 0.0f);
        ++m_nObjectsWritten;
    }
    const SMatrix3x3& m = geometry.m_matTransform;
    const SExportOptions& o = geometry.m_sOptions;
    // Requiring vertices here also keeps uVertices - 1 below from wrapping around.
    const bool bGeometry = o.m_bInclude3dGeometry && !node.m_aVertices.empty();

    m_writer.BeginElement("Object");
    m_writer.WriteAttributeInt("ID", node.m_nId);
    if (pParent != nullptr)
        m_writer.WriteAttributeInt("ParentID", pParent->m_nId);
    m_writer.WriteAttribute("Name", node.m_strName);
    RawWriteVectorAttributes(m_writer, "AbsX", "AbsY", "AbsZ", RawConvert(node.m_vecPivot, m));
    RawWriteVectorAttributes(m_writer, "RelX", "RelY", "RelZ", RawConvert(node.m_vecPivotRelative, m));
    if (bGeometry)
        WriteRawBounds(geometry, node.m_boxBoundsAll.m_vecMin, node.m_boxBoundsAll.m_vecMax);

    if (bGeometry)
    {
        const std::size_t uVertices = node.m_aVertices.size();
        CRawListChunks points;
        points.Fill(node.m_aPositionIndices.size(), 12,
                    [&](CRawListSet& lists, std::size_t i)
                    {
                        const std::uint32_t uIndex = node.m_aPositionIndices[i];
                        // An index past the end is clamped to the last vertex, so index 9 among 8
                        // vertices reads vertex 7 and the lists still hold as many points as Count
                        // states.
                        const std::size_t uVertex = std::min<std::size_t>(uIndex, uVertices - 1);
                        const SExportVertex& v = node.m_aVertices[uVertex];
                        lists.Vector("X", "Y", "Z", RawConvert(v.m_vecAnchor + v.m_vecOffset - node.m_vecPivot, m));
                        // The lod offset replaces m_vecOffset rather than adding to it; both
                        // positions start from the same anchor and pivot.
                        if (bFull)
                            lists.Vector("LodX", "LodY", "LodZ",
                                         RawConvert(v.m_vecAnchor + node.VertexMotion(uVertex).m_vecLodOffset
                                                        - node.m_vecPivot,
                                                    m));
                    });
        m_writer.BeginElement("Points");
        m_writer.WriteAttributeInt("Count", int(node.m_aPositionIndices.size()));
        points.Write(m_writer);
        m_writer.EndElement();

        const int nWindMode = geometry.GetWindStateKind();
        CRawListChunks vertices;
        // Which lists are filled depends on settings that are the same for the whole node, not on
        // the vertex, so entry i of each list belongs to vertex i.
        vertices.Fill(uVertices, 12, [&](CRawListSet& lists, std::size_t i)
        {
            const SExportVertex& v = node.m_aVertices[i];
            lists.Vector("NormalX", "NormalY", "NormalZ", RawNormalised(RawConvert(v.m_vecNormal, m)));
            if (bFull)
            {
                lists.Vector("BinormalX", "BinormalY", "BinormalZ", RawNormalised(RawConvert(v.m_vecBinormal, m)));
                lists.Vector("TangentX", "TangentY", "TangentZ", RawNormalised(RawConvert(v.m_vecTangent, m)));
            }
            lists.Float("TexcoordU", v.m_vecTexCoord[0]);
            lists.Float("TexcoordV", v.m_vecTexCoord[1]);
            if (bFull)
            {
                lists.Float("LightmapU", v.m_vecLightmapTexCoord[0]);
                lists.Float("LightmapV", v.m_vecLightmapTexCoord[1]);
            }
            lists.Float("AO", v.m_fAmbientOcclusion);
            lists.Float("Blend", v.m_fBlend);
            lists.Float("VertexColorR", v.m_vecColor[0]);
            lists.Float("VertexColorG", v.m_vecColor[1]);
            lists.Float("VertexColorB", v.m_vecColor[2]);
            lists.Float("VertexColorA", v.m_vecColor[3]);
            lists.Int("GeometryType", v.m_eGeometryType);
            // m_afWind is read with a different layout in each branch. Mode 6 uses slots 0 to 14
            // as below, mode 7 gets no wind lists, and the remaining modes use the anchor form.
            if (bFull && nWindMode == 6)
            {
                const SExportVertexMotion& motion = node.VertexMotion(i);
                const float* w = motion.m_afWind;
                lists.Vector("WindBranch1PosX", "WindBranch1PosY", "WindBranch1PosZ", RawConvert(SVector3(w[0], w[1], w[2]), m));
                lists.Vector("WindBranch1OriginX", "WindBranch1OriginY", "WindBranch1OriginZ", RawConvert(motion.m_vecWindBranch1Origin, m));
                lists.Vector("WindBranch1DirX", "WindBranch1DirY", "WindBranch1DirZ",
                             RawNormalised(RawConvert(SVector3(w[3], w[4], w[5]), m)));
                lists.Float("WindBranch1Weight", w[6]);
                lists.Vector("WindBranch2PosX", "WindBranch2PosY", "WindBranch2PosZ", RawConvert(SVector3(w[7], w[8], w[9]), m));
                lists.Vector("WindBranch2OriginX", "WindBranch2OriginY", "WindBranch2OriginZ", RawConvert(motion.m_vecWindBranch2Origin, m));
                lists.Vector("WindBranch2DirX", "WindBranch2DirY", "WindBranch2DirZ",
                             RawNormalised(RawConvert(SVector3(w[10], w[11], w[12]), m)));
                lists.Float("WindBranch2Weight", w[13]);
                lists.Float("WindRippleWeight", w[14]);
            }
            else if (bFull && nWindMode != 7)
            {
                const float* w = node.VertexMotion(i).m_afWind;
                lists.Vector("WindAnchorX", "WindAnchorY", "WindAnchorZ", RawConvert(v.m_vecAnchor - node.m_vecPivot, m));
                // The fraction is dropped before scaling: 1234.7 gives 1.234.
                lists.Float("WindBranchX", std::floor(w[0]) * 0.001f);
                lists.Float("WindBranchY", RepackWindDirection(w[1]));
                // Three slots whose content depends on the geometry type written for the same
                // vertex. Types 4 and 5 store a number and two packed directions, type 3 one
                // packed direction and two numbers, and other types write zeros to keep the lists
                // equally long.
                float afNonBranch[3] = {0.0f, 0.0f, 0.0f};
                if (v.m_eGeometryType == 4 || v.m_eGeometryType == 5)
                {
                    afNonBranch[0] = w[9];
                    afNonBranch[1] = PackUnitVector(w[10], w[11], w[12]);
                    afNonBranch[2] = PackUnitVector(w[13], w[14], w[15]);
                }
                else if (v.m_eGeometryType == 3)
                {
                    afNonBranch[0] = PackUnitVector(w[4], w[5], w[6]);
                    afNonBranch[1] = w[7];
                    afNonBranch[2] = w[8];
                }
                lists.Float("WindNonBranchX", afNonBranch[0]);
                lists.Float("WindNonBranchY", afNonBranch[1]);
                lists.Float("WindNonBranchZ", afNonBranch[2]);
                lists.Int("WindLeaf2", v.m_bWindLeaf2 ? 1 : 0);
            }
            // Stored bone numbers are one higher than those in the file, so 0 becomes -1. Widening
            // before the subtraction keeps that true for an unsigned field, and WriteRawBones
            // shifts its ids in the same way.
            if (bBoneIds)
                lists.Int("BoneID", (long long)(v.m_nBoneId) - 1);
        });
        m_writer.BeginElement("Vertices");
        m_writer.WriteAttributeInt("Count", int(uVertices));
        vertices.Write(m_writer);
        m_writer.EndElement();

        for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
        {
            for (const bool bQuads : {false, true})
            {
                const int nCorners = bQuads ? 4 : 3;
                // The callback below is given each face of the material and skips the other shape,
                // so the faces that match this pass have to be counted separately for Count.
                const int nCount = int(std::count_if(aFaces.begin(), aFaces.end(),
                                                     [bQuads](const SExportFace& face) { return face.IsTriangle() != bQuads; }));
                CRawListChunks faces;
                faces.Fill(aFaces.size(), 8,
                           [&](CRawListSet& lists, std::size_t i)
                           {
                               const SExportFace& face = aFaces[i];
                               if (face.IsTriangle() == bQuads)
                                   return;
                               for (int k = 0; k < nCorners; ++k)
                                   lists.Int("PointIndices", face.m_aiPositions[k]);
                               for (int k = 0; k < nCorners; ++k)
                                   lists.Int("VertexIndices", face.m_aiVertices[k]);
                           });
                // Checked while Object is the innermost element opened here, so a single
                // EndElement leaves the output balanced.
                if (RawExportCancelled())
                {
                    m_bCancelled = true;
                    m_writer.EndElement();
                    return false;
                }
                if (nCount == 0)
                    continue;
                m_writer.BeginElement(bQuads ? "Quads" : "Triangles");
                m_writer.WriteAttributeInt("Material", int(uMaterial));
                m_writer.WriteAttributeInt("Count", nCount);
                faces.Write(m_writer);
                m_writer.EndElement();
            }
        }
    }

    // Stands outside the geometry block, so a node with no vertices can still carry leaf
    // references.
    if (o.m_bIncludeLeafReferences)
    {
        for (const auto& [uMaterial, apBatches] : node.m_mapLeafReferences)
        {
            CRawListSet lists(apBatches.size() * 12);
            for (const SGeometryBatch* pBatch : apBatches)
            {
                lists.Vector("X", "Y", "Z", RawConvert(pBatch->m_vecPosition - node.m_vecPivot, m));
                lists.Float("Scale", pBatch->m_fScale * o.m_fScale);
                const SAxisAngle sRotation = RawPlacementRotation(pBatch->m_vecRotationAxis, pBatch->m_fRotationAngle, m);
                lists.Vector("RotAxisX", "RotAxisY", "RotAxisZ", sRotation.m_vecAxis);
                lists.Float("RotAngle", sRotation.m_fAngle);
                lists.Int("MeshID", RawMeshId(*pBatch));
                lists.Int("MeshLOD", pBatch->m_nMeshLod);
                float afColor[3] = {0.0f, 0.0f, 0.0f};
                long long nBone = -1;
                const SSkinMesh* pMesh = pBatch->m_pMesh;
                // Colour and bone come from the vertex behind the batch's first index. Without a
                // mesh, or with an index out of range, the defaults of black and -1 are written,
                // keeping one entry per batch.
                if (pMesh != nullptr && pBatch->m_nFirstIndex >= 0 && std::uint32_t(pBatch->m_nFirstIndex) < pMesh->m_uiNumIndices)
                {
                    const std::uint32_t uVertex = pMesh->m_pIndices[pBatch->m_nFirstIndex];
                    if (uVertex < pMesh->m_uiNumVertices)
                    {
                        const std::uint32_t uColor = pMesh->m_pVertices[uVertex].m_uiColor;
                        // The lowest byte is red: 0x004080FF gives 1, about 0.502 and about 0.251.
                        // The top byte is not used.
                        for (int k = 0; k < 3; ++k)
                            afColor[k] = float((uColor >> (8 * k)) & 0xFFu) / 255.0f;
                        if (pMesh->m_pVertexExtras != nullptr)
                            nBone = (long long)(pMesh->m_pVertexExtras[uVertex].m_nBoneId) - 1;
                    }
                }
                lists.Float("VertexColorR", afColor[0]);
                lists.Float("VertexColorG", afColor[1]);
                lists.Float("VertexColorB", afColor[2]);
                if (bBoneIds)
                    lists.Int("BoneID", nBone);
            }
            m_writer.BeginElement("LeafReferences");
            m_writer.WriteAttributeInt("Material", int(uMaterial));
            m_writer.WriteAttributeInt("Count", int(apBatches.size()));
            lists.Write(m_writer);
            m_writer.EndElement();
        }
    }

    if (o.m_bIncludeBranchSpines && !node.m_aSpinePoints.empty())
    {
        CRawListSet lists(node.m_aSpinePoints.size() * 12);
        for (const SExportSpinePoint& point : node.m_aSpinePoints)
        {
            lists.Vector("X", "Y", "Z", RawConvert(point.m_vecPosition - node.m_vecPivot, m));
            lists.Float("Radius", point.m_fWidth);
        }
        m_writer.BeginElement("Spine");
        m_writer.WriteAttributeInt("Count", int(node.m_aSpinePoints.size()));
        lists.Write(m_writer);
        m_writer.EndElement();
    }
    // Closed before the children are written, so objects lie side by side in the file and ParentID
    // carries the hierarchy.
    m_writer.EndElement();

    for (const SGeometryNode* pChild : node.m_aChildren)
        if (!WriteRawObject(*pChild, &node, geometry, bFull, bBoneIds))
            return false;
    return true;
}

void SRawXmlStream::WriteRawBones(const CTreeGeometry& geometry)
{
    m_writer.BeginElement("Bones");
    m_writer.WriteAttributeInt("Count", int(geometry.m_mapBones.size()));
    for (const auto& [uId, bone] : geometry.m_mapBones)
    {
        m_writer.BeginElement("Bone");
        m_writer.WriteAttributeInt("ID", int(bone.m_uiId) - 1);
        m_writer.WriteAttributeInt("ParentID", int(bone.m_uiParentId) - 1);
        m_writer.WriteAttributeFloat("Radius", bone.m_fRadius);
        RawWriteVectorAttributes(m_writer, "StartX", "StartY", "StartZ", bone.m_vecStart);
        RawWriteVectorAttributes(m_writer, "EndX", "EndY", "EndZ", bone.m_vecEnd);
        m_writer.WriteAttributeFloat("Mass", bone.m_fMass);
        // A bone without a node, a node without a generator and a generator with an empty name all
        // end up as "undefined".
        const CGenerator* pGenerator = bone.m_pNode != nullptr ? bone.m_pNode->GetGenerator() : nullptr;
        const QString strGenerator = pGenerator != nullptr ? pGenerator->GetName() : QString();
        m_writer.WriteAttribute("Generator", strGenerator.isEmpty() ? std::string("undefined") : strGenerator.toStdString());
        m_writer.EndElement();
    }
    m_writer.EndElement();
}

void SRawXmlStream::WriteRawCollisionObjects(const CTreeGeometry& geometry)
{
    m_writer.BeginElement("CollisionObjects");
    m_writer.WriteAttributeInt("Count", int(geometry.m_aCollisionObjects.size()));
    for (const SExportCollisionObject& object : geometry.m_aCollisionObjects)
    {
        const SVector3 d = object.m_vecEnd - object.m_vecCenter;
        m_writer.BeginElement("CollisionObject");
        // The squared length is compared, so no root is needed; the limit is a distance of about
        // 0.00316. A gap of 0.003 squares to 0.000009 and gives a sphere, 0.004 to 0.000016 and a
        // capsule. Both ends are written either way.
        m_writer.WriteAttribute("Type", d.x * d.x + d.y * d.y + d.z * d.z < 0.00001f ? "Sphere" : "Capsule");
        RawWriteVectorAttributes(m_writer, "Pos1X", "Pos1Y", "Pos1Z", object.m_vecCenter);
        RawWriteVectorAttributes(m_writer, "Pos2X", "Pos2Y", "Pos2Z", object.m_vecEnd);
        m_writer.WriteAttributeFloat("Radius", object.m_fRadius);
        m_writer.WriteAttribute("UserData", object.m_strUserData);
        m_writer.EndElement();
    }
    m_writer.EndElement();
}

// Lists branch spines from the batches rather than from the nodes, with no pivot subtracted. With
// none to write, the Spines element is still there but empty.
void SRawXmlStream::WriteRawSpines(const CTreeGeometry& geometry)
{
    m_writer.BeginElement("Spines");
    const SMatrix3x3& m = geometry.m_matTransform;
    for (const SGeometryBatch& batch : geometry.m_aBatches)
    {
        // Batches of other levels of detail or geometry types are passed over. The null test must
        // come before empty(), which would otherwise dereference the pointer.
        if (batch.m_nLod != 0 || (batch.m_eGeometryType != SGeometryBatch::Branches &&
                                  batch.m_eGeometryType != SGeometryBatch::SubDivBranches) ||
            batch.m_pSpineData == nullptr || batch.m_pSpineData->empty())
            continue;
        CRawListSet lists(batch.m_pSpineData->size() * 12);
        for (const SSpinePoint& point : *batch.m_pSpineData)
        {
            lists.Vector("X", "Y", "Z", RawConvert(point.m_vecPosition, m));
            lists.Float("Radius", point.m_fRadius * geometry.m_sOptions.m_fScale);
        }
        m_writer.BeginElement("Spine");
        m_writer.WriteAttributeInt("Count", int(batch.m_pSpineData->size()));
        lists.Write(m_writer);
        m_writer.EndElement();
    }
    m_writer.EndElement();
}
