/*
 * Turns geometry records into meshes and later writes them, posed for the current time, into a
 * level of detail. BuildMeshes reads points, polygons, layer data and deformers once per geometry,
 * and nodes that share a geometry share the mesh by index. ExtractMesh needs a finished load; it
 * walks the node tree once for triangles and once for marker nodes, which yield placements instead
 * of triangles. Triangles are kept as corner numbers, not point numbers, until extraction, so that
 * normals, UVs and colours can still be looked up per corner, per point or per polygon.
 */
#include "export/fbx/CFbxSceneLoader.h"

#include "assets/SMeshLod.h"
#include "framework/ZelSysApp.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>

namespace
{
// Polygons with more corners are cut as fans: ear clipping costs the cube of the corner count.
constexpr int knFbxMaxEarCorners = 64;
// One small mesh placed on many nodes could ask for any amount of output: a level takes at most
// this many triangle corners (about four million triangles).
constexpr std::size_t knFbxMaxExtractedCorners = std::size_t(12) << 20;

// A missing or unknown mapping gives None, which BuildMesh takes as a sign that the element is
// unusable and a later one may replace it.
SFbxLayerElement::EMapping MeshMappingOf(const SFbxRecord& element)
{
    const SFbxRecord* p = element.Find("MappingInformationType");
    const std::string strMapping = p != nullptr && !p->m_aValues.empty() ? p->m_aValues[0].m_strBytes : "";
    if (strMapping == "ByPolygonVertex")
        return SFbxLayerElement::ByCorner;
    if (strMapping == "ByVertice" || strMapping == "ByVertex" || strMapping == "ByControlPoint")
        return SFbxLayerElement::ByPoint;
    if (strMapping == "ByPolygon")
        return SFbxLayerElement::ByPolygon;
    if (strMapping == "AllSame")
        return SFbxLayerElement::AllSame;
    return SFbxLayerElement::None;
}

// Infinities and NaN become 0, including doubles too large for a float. The weld sort depends on
// this, since a NaN would break its ordering.
float MeshFinite(double d)
{
    const float f = float(d);
    return std::isfinite(f) ? f : 0.0f;
}

// Cuts one polygon into triangles of its corners, keeping its winding: ear clipping in the plane
// of its Newell normal, a fan where that fails.
void MeshTriangulate(const std::vector<std::array<double, 3>>& aPoints, const std::vector<int>& anCornerPoints,
                 int nFirst, int nCount, std::vector<int>& anTriangles)
{
    // The caller passes at least three corners. Five corners starting at 10 give the fan (10, 11,
    // 12), (10, 12, 13), (10, 13, 14); like the ear path, this makes nCount - 2 triangles.
    if (nCount == 3 || nCount > knFbxMaxEarCorners)
    {
        for (int k = 1; k + 1 < nCount; ++k)
            anTriangles.insert(anTriangles.end(), {nFirst, nFirst + k, nFirst + k + 1});
        return;
    }
    double adNormal[3] = {0, 0, 0};
    for (int k = 0; k < nCount; ++k)
    {
        const std::array<double, 3>& a = aPoints[std::size_t(anCornerPoints[std::size_t(nFirst + k)])];
        const std::array<double, 3>& b = aPoints[std::size_t(anCornerPoints[std::size_t(nFirst + (k + 1) % nCount)])];
        // Summing over all edges gives a usable normal even when the corners are not quite flat or
        // some are in line. Its length is twice the area: a unit square in the xy plane gives (0,
        // 0, 2).
        adNormal[0] += (a[1] - b[1]) * (a[2] + b[2]);
        adNormal[1] += (a[2] - b[2]) * (a[0] + b[0]);
        adNormal[2] += (a[0] - b[0]) * (a[1] + b[1]);
    }
    // Dropping the axis where the normal is largest gives the flat outline with the most area and
    // avoids seeing the polygon edge on.
    int nDrop = 0;
    for (int i = 1; i < 3; ++i)
        if (std::fabs(adNormal[i]) > std::fabs(adNormal[nDrop]))
            nDrop = i;
    // Taking the next two axes in cyclic order keeps the outline counter-clockwise for a positive
    // normal; dSign mirrors it for a negative one. Convex corners then have a positive cross
    // product below.
    const int nU = (nDrop + 1) % 3;
    const int nV = (nDrop + 2) % 3;
    const double dSign = adNormal[nDrop] < 0.0 ? -1.0 : 1.0;
    std::vector<std::array<double, 2>> aFlat(static_cast<std::size_t>(nCount));
    for (int k = 0; k < nCount; ++k)
    {
        const std::array<double, 3>& p = aPoints[std::size_t(anCornerPoints[std::size_t(nFirst + k)])];
        aFlat[std::size_t(k)] = {p[std::size_t(nU)], p[std::size_t(nV)] * dSign};
    }
    // Twice the signed area of the triangle a, b, c: positive for a left turn, zero for corners in
    // line.
    auto Cross = [&](int a, int b, int c) {
        const auto& A = aFlat[std::size_t(a)];
        const auto& B = aFlat[std::size_t(b)];
        const auto& C = aFlat[std::size_t(c)];
        return (B[0] - A[0]) * (C[1] - A[1]) - (B[1] - A[1]) * (C[0] - A[0]);
    };
    // Corners not yet cut off, in outline order and numbered from 0 within the polygon.
    std::vector<int> anLeft(static_cast<std::size_t>(nCount));
    for (int k = 0; k < nCount; ++k)
        anLeft[std::size_t(k)] = k;
    while (anLeft.size() > 3)
    {
        const int n = int(anLeft.size());
        bool bCut = false;
        for (int i = 0; i < n && !bCut; ++i)
        {
            const int a = anLeft[std::size_t((i + n - 1) % n)];
            const int b = anLeft[std::size_t(i)];
            const int c = anLeft[std::size_t((i + 1) % n)];
            // A reflex corner or one on a straight line is no ear.
            if (Cross(a, b, c) <= 0.0)
                continue;
            bool bInside = false;
            // An ear must hold no other remaining corner. Corners on its border count as inside
            // too, so a touching outline is not cut across.
            for (const int p : anLeft)
                if (p != a && p != b && p != c && Cross(a, b, p) >= 0.0 && Cross(b, c, p) >= 0.0 &&
                    Cross(c, a, p) >= 0.0)
                {
                    bInside = true;
                    break;
                }
            if (bInside)
                continue;
            anTriangles.insert(anTriangles.end(), {nFirst + a, nFirst + b, nFirst + c});
            // The tip leaves the outline and the search starts again from the front, because its
            // neighbours may have become ears.
            anLeft.erase(anLeft.begin() + i);
            bCut = true;
        }
        if (!bCut)
            break;
    }
    // Handles the last three corners, and also what is left when no ear was found, as in a
    // self-crossing or degenerate polygon.
    for (std::size_t k = 1; k + 1 < anLeft.size(); ++k)
        anTriangles.insert(anTriangles.end(), {nFirst + anLeft[0], nFirst + anLeft[k], nFirst + anLeft[k + 1]});
}
} // namespace

// Fails as a whole when one mesh is malformed. Geometry that is not a polygon mesh only causes a
// warning, and its node gets no mesh.
bool CFbxSceneLoader::BuildMeshes()
{
    // From geometry object to index in m_aMeshes, so a geometry placed on many nodes is read only
    // once.
    std::map<int, int> mapMeshOfGeometry;
    for (SFbxNode& node : m_aNodes)
    {
        if (node.m_nAttributeObject < 0 || node.m_nParent < 0 ||
            m_aObjects[std::size_t(node.m_nAttributeObject)].m_strType != "Geometry")
            continue;
        const SFbxSceneObject& geometry = m_aObjects[std::size_t(node.m_nAttributeObject)];
        if (node.m_eAttribute != SFbxNode::Mesh)
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>FBX file [%s]: \"%s\" is a %s, not a polygon mesh, and was skipped.\n",
                                    m_strPath.c_str(), node.m_strName.c_str(), geometry.m_strSubClass.c_str());
            continue;
        }
        auto it = mapMeshOfGeometry.find(node.m_nAttributeObject);
        if (it == mapMeshOfGeometry.end())
        {
            SFbxMesh mesh;
            // The points must be read first, since BuildDeformers checks its indices against their
            // count.
            if (!BuildMesh(geometry, mesh) || !BuildDeformers(node.m_nAttributeObject, mesh))
                return false;
            // The index is taken before the push, when the size is still the number of the new
            // mesh.
            it = mapMeshOfGeometry.emplace(node.m_nAttributeObject, int(m_aMeshes.size())).first;
            m_aMeshes.push_back(std::move(mesh));
        }
        node.m_nMesh = it->second;
    }
    return true;
}

// Missing point or corner lists count as empty and give an empty mesh, while contradictory ones
// fail the load. Each polygon is triangulated as soon as its end is seen.
bool CFbxSceneLoader::BuildMesh(const SFbxSceneObject& geometry, SFbxMesh& mesh)
{
    const std::string strWhere = "mesh \"" + geometry.m_strName + "\"";
    std::vector<double> adPoints;
    std::vector<std::int64_t> anCorners;
    if (!ReadDoubles(geometry.m_pRecord->Find("Vertices"), adPoints))
        adPoints.clear();
    if (!ReadInts(geometry.m_pRecord->Find("PolygonVertexIndex"), anCorners))
        anCorners.clear();
    if (adPoints.size() % 3 != 0)
        return Fail(strWhere + " has a point list that is not made of triples");
    mesh.m_aPoints.resize(adPoints.size() / 3);
    for (std::size_t i = 0; i < mesh.m_aPoints.size(); ++i)
        mesh.m_aPoints[i] = {adPoints[i * 3], adPoints[i * 3 + 1], adPoints[i * 3 + 2]};
    // Assigning a new vector gives the memory back, which clear() would not do.
    adPoints = std::vector<double>();

    // A polygon's last corner is stored as its bitwise complement.
    const std::int64_t nPoints = std::int64_t(mesh.m_aPoints.size());
    mesh.m_anCornerPoints.resize(anCorners.size());
    mesh.m_anCornerPolygons.resize(anCorners.size());
    int nPolygon = 0;
    std::size_t nFirst = 0;
    for (std::size_t k = 0; k < anCorners.size(); ++k)
    {
        const bool bLast = anCorners[k] < 0;
        // The list 0, 1, 2, -4 is the quad 0, 1, 2, 3, as ~-4 is 3. The complement can mark point
        // 0 as well, as -1, and its result is never negative, so only the upper bound needs
        // checking.
        const std::int64_t nPoint = bLast ? ~anCorners[k] : anCorners[k];
        // Has to come before the triangulation, which reads the points without checks.
        if (nPoint >= nPoints)
            return Fail(strWhere + " has a corner on a point it does not have");
        mesh.m_anCornerPoints[k] = int(nPoint);
        // Polygons of one or two corners are counted too, so that data stored per polygon stays in
        // step.
        mesh.m_anCornerPolygons[k] = nPolygon;
        if (bLast)
        {
            // Points and lines make no triangles.
            if (k + 1 - nFirst >= 3)
                MeshTriangulate(mesh.m_aPoints, mesh.m_anCornerPoints, int(nFirst), int(k + 1 - nFirst),
                            mesh.m_anTriangles);
            nFirst = k + 1;
            ++nPolygon;
        }
    }
    // Corners after the last end mark belong to no closed polygon and were never triangulated.
    if (nFirst != anCorners.size())
        return Fail(strWhere + " has a last polygon without its end");

    auto ReadElement = [&](const SFbxRecord& record, const char* pData, const char* pIndex, int nStride,
                           SFbxLayerElement& element) {
        element.m_eMapping = MeshMappingOf(record);
        element.m_nStride = nStride;
        ReadDoubles(record.Find(pData), element.m_adData);
        const SFbxRecord* pReference = record.Find("ReferenceInformationType");
        const std::string strReference =
            pReference != nullptr && !pReference->m_aValues.empty() ? pReference->m_aValues[0].m_strBytes : "";
        element.m_bIndexed = strReference == "IndexToDirect" || strReference == "Index";
        if (element.m_bIndexed)
            ReadInts(record.Find(pIndex), element.m_anIndices);
    };
    // Elements numbered 0 of each kind, and the UV sets in their numbers' order.
    std::vector<std::pair<std::int64_t, const SFbxRecord*>> aUVs;
    for (const SFbxRecord& child : geometry.m_pRecord->m_aChildren)
    {
        const std::int64_t nIndex = child.m_aValues.empty() ? 0 : child.m_aValues[0].m_nInt;
        // The first normal element with a known mapping wins; one without is overwritten by the
        // next. Colours follow the same rule through m_bHasColors.
        if (child.m_strName == "LayerElementNormal" && mesh.m_normals.m_eMapping == SFbxLayerElement::None)
            ReadElement(child, "Normals", "NormalsIndex", 3, mesh.m_normals);
        else if (child.m_strName == "LayerElementColor" && !mesh.m_bHasColors)
        {
            ReadElement(child, "Colors", "ColorIndex", 4, mesh.m_colors);
            mesh.m_bHasColors = mesh.m_colors.m_eMapping != SFbxLayerElement::None;
        }
        else if (child.m_strName == "LayerElementUV")
            aUVs.emplace_back(nIndex, &child);
    }
    // A stable sort keeps sets with equal numbers in file order.
    std::stable_sort(aUVs.begin(), aUVs.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Vertices hold two UV sets, and the weld key in AppendNodeMeshes has room for just two; a
    // third would run into the colour.
    for (std::size_t i = 0; i < aUVs.size() && i < 2; ++i)
    {
        mesh.m_aUVs.emplace_back();
        ReadElement(*aUVs[i].second, "UV", "UVIndex", 2, mesh.m_aUVs.back());
    }
    return true;
}

// Follows the object links from the geometry to its skins and blend shapes, and on to clusters,
// bones, channels and targets. Lists that belong together must match in length, while single
// indices out of range are tolerated.
bool CFbxSceneLoader::BuildDeformers(int nGeometry, SFbxMesh& mesh)
{
    const std::string strWhere = "mesh \"" + m_aObjects[std::size_t(nGeometry)].m_strName + "\"";
    // A missing matrix is accepted and leaves the default in place; a present one must have
    // sixteen numbers.
    auto ReadMatrix = [&](const SFbxRecord* pRecord, SFbxMatrix& matrix) {
        std::vector<double> ad;
        if (pRecord == nullptr)
            return true;
        if (!ReadDoubles(pRecord, ad) || ad.size() != 16)
            return false;
        std::copy(ad.begin(), ad.end(), matrix.m_ad.begin());
        return true;
    };
    // Declared outside the link loop, so it covers all skins of the mesh and not each skin anew.
    bool bFirstCluster = true;
    for (const SFbxSceneObject::SLink& link : m_aObjects[std::size_t(nGeometry)].m_aSources)
    {
        const SFbxSceneObject& deformer = m_aObjects[std::size_t(link.m_nObject)];
        if (deformer.m_strType != "Deformer")
            continue;
        if (deformer.m_strSubClass == "Skin")
        {
            SFbxSkin skin;
            const SFbxRecord* pType = deformer.m_pRecord->Find("SkinningType");
            // A skin without a type counts as linear. A type that is not known becomes Other, for
            // which ApplySkinning moves nothing.
            const std::string strType = pType != nullptr && !pType->m_aValues.empty() ? pType->m_aValues[0].m_strBytes : "Linear";
            skin.m_eType = strType == "Rigid"            ? SFbxSkin::Rigid
                           : strType == "Linear"         ? SFbxSkin::Linear
                           : strType == "DualQuaternion" ? SFbxSkin::DualQuaternion
                           : strType == "Blend"          ? SFbxSkin::Blend
                                                         : SFbxSkin::Other;
            if (skin.m_eType == SFbxSkin::Blend)
            {
                std::vector<std::int64_t> anIndices;
                std::vector<double> adWeights;
                ReadInts(deformer.m_pRecord->Find("Indexes"), anIndices);
                ReadDoubles(deformer.m_pRecord->Find("BlendWeights"), adWeights);
                if (anIndices.size() != adWeights.size())
                    return Fail(strWhere + " has blend weights that do not match their points");
                // Points not listed keep 0, which means purely linear skinning. If a point is
                // listed twice, the last weight holds.
                skin.m_adBlendWeights.assign(mesh.m_aPoints.size(), 0.0);
                for (std::size_t i = 0; i < anIndices.size(); ++i)
                    if (anIndices[i] >= 0 && anIndices[i] < std::int64_t(mesh.m_aPoints.size()))
                        skin.m_adBlendWeights[std::size_t(anIndices[i])] = adWeights[i];
            }
            for (const SFbxSceneObject::SLink& clusterLink : deformer.m_aSources)
            {
                const SFbxSceneObject& object = m_aObjects[std::size_t(clusterLink.m_nObject)];
                if (object.m_strSubClass != "Cluster")
                    continue;
                SFbxSkinCluster cluster;
                std::vector<std::int64_t> anIndices;
                ReadInts(object.m_pRecord->Find("Indexes"), anIndices);
                ReadDoubles(object.m_pRecord->Find("Weights"), cluster.m_adWeights);
                if (anIndices.size() != cluster.m_adWeights.size())
                    return Fail(strWhere + " has a cluster whose weights do not match its points");
                cluster.m_anIndices.reserve(anIndices.size());
                // Bad indices become -1 instead of being dropped, because position k must still
                // match weight k.
                for (const std::int64_t n : anIndices)
                    cluster.m_anIndices.push_back(n >= 0 && n < std::int64_t(mesh.m_aPoints.size()) ? int(n) : -1);
                if (!ReadMatrix(object.m_pRecord->Find("Transform"), cluster.m_matTransform) ||
                    !ReadMatrix(object.m_pRecord->Find("TransformLink"), cluster.m_matTransformLink))
                    return Fail(strWhere + " has a cluster matrix without sixteen numbers");
                for (const SFbxSceneObject::SLink& bone : object.m_aSources)
                    if (m_anNodeOfObject[std::size_t(bone.m_nObject)] > 0)
                    {
                        cluster.m_nLink = m_anNodeOfObject[std::size_t(bone.m_nObject)];
                        break;
                    }
                if (bFirstCluster)
                {
                    // The first cluster's mode governs every cluster of the mesh.
                    const SFbxRecord* pMode = object.m_pRecord->Find("Mode");
                    const std::string strMode = pMode != nullptr && !pMode->m_aValues.empty() ? pMode->m_aValues[0].m_strBytes : "";
                    mesh.m_eLinkMode = strMode == "Additive"   ? SFbxMesh::Additive
                                       : strMode == "TotalOne" ? SFbxMesh::TotalOne
                                                               : SFbxMesh::Normalize;
                    bFirstCluster = false;
                }
                skin.m_aClusters.push_back(std::move(cluster));
            }
            mesh.m_aSkins.push_back(std::move(skin));
        }
        else if (deformer.m_strSubClass == "BlendShape")
        {
            for (const SFbxSceneObject::SLink& channelLink : deformer.m_aSources)
            {
                const SFbxSceneObject& object = m_aObjects[std::size_t(channelLink.m_nObject)];
                if (object.m_strSubClass != "BlendShapeChannel")
                    continue;
                SFbxShapeChannel channel;
                // Kept because ApplyBlendShapes looks up the channel's animated DeformPercent by
                // this object.
                channel.m_nObject = channelLink.m_nObject;
                ReadDoubles(object.m_pRecord->Find("FullWeights"), channel.m_adFullWeights);
                for (const SFbxSceneObject::SLink& shapeLink : object.m_aSources)
                {
                    const SFbxSceneObject& shape = m_aObjects[std::size_t(shapeLink.m_nObject)];
                    if (shape.m_strType != "Geometry" || shape.m_strSubClass != "Shape")
                        continue;
                    SFbxShapeChannel::STarget target;
                    std::vector<std::int64_t> anIndices;
                    ReadInts(shape.m_pRecord->Find("Indexes"), anIndices);
                    ReadDoubles(shape.m_pRecord->Find("Vertices"), target.m_adOffsets);
                    // Three offset components belong to each index, and the deform loop reads them
                    // without checking again.
                    if (target.m_adOffsets.size() != anIndices.size() * 3)
                        return Fail(strWhere + " has a shape whose offsets do not match its points");
                    for (const std::int64_t n : anIndices)
                        target.m_anIndices.push_back(n >= 0 && n < std::int64_t(mesh.m_aPoints.size()) ? int(n) : -1);
                    channel.m_aTargets.push_back(std::move(target));
                }
                // Without full weights the targets share the range evenly.
                const std::size_t nTargets = channel.m_aTargets.size();
                // Four targets without any weights get 25, 50, 75 and 100. A list that is only
                // partly filled keeps its entries and is topped up, so each target has one.
                for (std::size_t i = channel.m_adFullWeights.size(); i < nTargets; ++i)
                    channel.m_adFullWeights.push_back(100.0 * double(i + 1) / double(nTargets));
                mesh.m_aShapeChannels.push_back(std::move(channel));
            }
        }
    }
    return true;
}

// A marker is a mesh node without children whose name contains "instance" or "anchor" in any case.
// "Anchor_01" is one, but given a child node it counts as an ordinary mesh again.
bool CFbxSceneLoader::IsMarkerNode(int nNode) const
{
    const SFbxNode& node = m_aNodes[std::size_t(nNode)];
    if (node.m_eAttribute != SFbxNode::Mesh || !node.m_anChildren.empty())
        return false;
    std::string strLower = node.m_strName;
    for (char& c : strLower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return strLower.find("instance") != std::string::npos || strLower.find("anchor") != std::string::npos;
}

// Does nothing unless the load succeeded. The results are added to what the level already holds.
void CFbxSceneLoader::ExtractMesh(CAssets::SMeshLod& lod)
{
    if (m_eStatus != Loaded)
        return;
    const std::size_t nHash = lod.Filename.rfind('#');
    // "tree.fbx#Trunk" limits the triangles to the mesh node Trunk and what hangs below it.
    // Without a '#', or with nothing after it, the filter is empty and all meshes are taken.
    const std::string strFilter = nHash == std::string::npos ? std::string() : lod.Filename.substr(nHash + 1);
    AppendNodeMeshes(0, strFilter, lod);
    std::map<std::string, int> mapGroups;
    // Markers are collected from the whole tree, whatever the filter says.
    CollectAnchorNodes(0, mapGroups, lod);
}

// Adds this node's mesh and then visits its children. The filter is passed by value, so clearing
// it on a match opens up the subtree below but not the siblings.
void CFbxSceneLoader::AppendNodeMeshes(int nNode, std::string strFilter, CAssets::SMeshLod& lod) const
{
    const SFbxNode& node = m_aNodes[std::size_t(nNode)];
    if (node.m_eAttribute == SFbxNode::Mesh && node.m_nMesh >= 0)
    {
        bool bTake = true;
        if (!strFilter.empty())
        {
            // The whole name must match, ignoring case. The sizes are compared first because
            // std::equal reads as many characters from the node name as the filter has.
            bTake = node.m_strName.size() == strFilter.size() &&
                    std::equal(strFilter.begin(), strFilter.end(), node.m_strName.begin(), [](char a, char b) {
                        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
                    });
            if (bTake)
                strFilter.clear();
        }
        const SFbxMesh& mesh = m_aMeshes[std::size_t(node.m_nMesh)];
        // The min keeps the unsigned subtraction from wrapping round when the level is already
        // over the limit. Testing before any points are copied spares the work, and the children
        // are still visited with their own meshes.
        if (bTake && !IsMarkerNode(nNode) && !mesh.m_aPoints.empty() &&
            mesh.m_anTriangles.size() > knFbxMaxExtractedCorners - std::min(lod.Indices.size(), knFbxMaxExtractedCorners))
        {
            ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                    "<warning>FBX file [%s]: mesh \"%s\" would take the level past four million "
                                    "triangles and was left out.\n",
                                    m_strPath.c_str(), node.m_strName.c_str());
            bTake = false;
        }
        if (bTake && !IsMarkerNode(nNode) && !mesh.m_aPoints.empty())
        {
            const SFbxMatrix matWorld = WorldMatrix(nNode, m_nCurrentTime);
            // Normals take only the rotation, so a scaled node does not stretch them.
            const SFbxMatrix matNormal = matWorld.RotationPart();
            // A copy, because other nodes may share this mesh and each is posed on its own.
            std::vector<std::array<double, 3>> aPoints = mesh.m_aPoints;
            if (!mesh.m_aShapeChannels.empty())
                ApplyBlendShapes(mesh, aPoints);
            std::size_t nClusters = 0;
            for (const SFbxSkin& skin : mesh.m_aSkins)
                nClusters += skin.m_aClusters.size();
            // ApplySkinning reads the first skin, and a cluster count above zero proves there is
            // one. It comes after the blend shapes, so that the bones carry the reshaped points.
            if (nClusters > 0)
                ApplySkinning(matWorld, GeometricOffset(nNode), mesh, aPoints);
            // Last, because the deformers work in the mesh's own space and the cluster transforms
            // contain the inverse of this matrix.
            for (std::array<double, 3>& p : aPoints)
                p = matWorld.TransformPoint(p);

            // One record per triangle corner, then welded in key order.
            const std::size_t nCorners = mesh.m_anTriangles.size();
            // The weld key of each corner: position, normal, both UV sets and colour, in the order
            // vertices are compared. Whole records are made only for the distinct keys.
            std::vector<std::array<float, 13>> aKeys(nCorners);
            for (std::size_t k = 0; k < nCorners; ++k)
            {
                const int nCorner = mesh.m_anTriangles[k];
                const int nPoint = mesh.m_anCornerPoints[std::size_t(nCorner)];
                const int nPolygon = mesh.m_anCornerPolygons[std::size_t(nCorner)];
                std::array<float, 13>& key = aKeys[k];
                // Values for absent data: zero normal and UVs, and white as the colour, so an
                // uncoloured mesh is not black.
                key = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1};
                const std::array<double, 3>& p = aPoints[std::size_t(nPoint)];
                key[0] = MeshFinite(p[0]);
                key[1] = MeshFinite(p[1]);
                key[2] = MeshFinite(p[2]);
                double ad[4] = {0, 0, 0, 0};
                if (mesh.m_normals.Get(nCorner, nPoint, nPolygon, ad))
                {
                    const std::array<double, 3> n = matNormal.TransformDirection({ad[0], ad[1], ad[2]});
                    key[3] = MeshFinite(n[0]);
                    key[4] = MeshFinite(n[1]);
                    key[5] = MeshFinite(n[2]);
                }
                for (std::size_t s = 0; s < mesh.m_aUVs.size(); ++s)
                    if (mesh.m_aUVs[s].Get(nCorner, nPoint, nPolygon, ad))
                    {
                        // Set 0 fills entries 6 and 7, set 1 fills 8 and 9, just before the colour
                        // at 10.
                        key[6 + s * 2] = MeshFinite(ad[0]);
                        key[7 + s * 2] = MeshFinite(ad[1]);
                    }
                // Four components are read but only three kept; alpha does not reach the vertex.
                if (mesh.m_bHasColors && mesh.m_colors.Get(nCorner, nPoint, nPolygon, ad))
                    for (int c = 0; c < 3; ++c)
                        key[std::size_t(10 + c)] = MeshFinite(ad[c]);
            }
            // Welding by sorting: equal keys end up side by side and numbers follow key order; all
            // values are finite, so comparing them is a strict order.
            std::vector<std::uint32_t> anOrder(nCorners);
            std::iota(anOrder.begin(), anOrder.end(), 0u);
            // Sorts corner numbers rather than the keys themselves. The tie on the corner number
            // makes the order, and so the output, the same on each run.
            std::sort(anOrder.begin(), anOrder.end(), [&](std::uint32_t a, std::uint32_t b) {
                return aKeys[a] < aKeys[b] || (aKeys[a] == aKeys[b] && a < b);
            });
            // Counts the places where the sorted keys change, so that the vertex array can grow
            // once to the needed size.
            std::size_t nDistinct = nCorners > 0 ? 1 : 0;
            for (std::size_t k = 1; k < nCorners; ++k)
                nDistinct += aKeys[anOrder[k - 1]] < aKeys[anOrder[k]] ? 1 : 0;
            lod.Vertices.reserve(lod.Vertices.size() + nDistinct);
            std::vector<std::int32_t> anNumbers(nCorners);
            // Starts one below the next free slot: with 100 vertices present it is 99, and the
            // first new key gets 100. Vertices of earlier nodes are not looked at, so welding
            // stays within one node.
            std::int32_t nNumber = std::int32_t(lod.Vertices.size()) - 1;
            for (std::size_t k = 0; k < nCorners; ++k)
            {
                const std::array<float, 13>& key = aKeys[anOrder[k]];
                if (k == 0 || aKeys[anOrder[k - 1]] < key)
                {
                    ++nNumber;
                    SMeshLodVertex& v = lod.Vertices.emplace_back();
                    v.Position = SVector3(key[0], key[1], key[2]);
                    v.Normal = SVector3(key[3], key[4], key[5]);
                    v.TexCoord = {key[6], key[7]};
                    v.TexCoord2 = {key[8], key[9]};
                    v.Color = SVector3(key[10], key[11], key[12]);
                }
                // Leads from the corner back to its vertex. A flat quad has six triangle corners,
                // but with equal attributes at shared corners it ends up with four vertices.
                anNumbers[anOrder[k]] = nNumber;
            }
            // A mirroring transform turns the faces inside out unless their winding turns too.
            const SFbxMatrix& m = matWorld;
            const double dDeterminant = m.At(0, 0) * (m.At(1, 1) * m.At(2, 2) - m.At(1, 2) * m.At(2, 1)) -
                                        m.At(0, 1) * (m.At(1, 0) * m.At(2, 2) - m.At(1, 2) * m.At(2, 0)) +
                                        m.At(0, 2) * (m.At(1, 0) * m.At(2, 1) - m.At(1, 1) * m.At(2, 0));
            // A scale of (-1, 1, 1) has determinant -1, so the triangle a, b, c is written as a,
            // c, b.
            const bool bFlip = dDeterminant < 0.0;
            lod.Indices.reserve(lod.Indices.size() + nCorners);
            // The corner count is a multiple of three because MeshTriangulate adds whole triangles
            // only.
            for (std::size_t k = 0; k < nCorners; k += 3)
            {
                const std::int32_t a = anNumbers[k];
                const std::int32_t b = anNumbers[k + 1];
                const std::int32_t c = anNumbers[k + 2];
                if (bFlip)
                    lod.Indices.insert(lod.Indices.end(), {a, c, b});
                else
                    lod.Indices.insert(lod.Indices.end(), {a, b, c});
            }
        }
    }
    for (const int nChild : node.m_anChildren)
        AppendNodeMeshes(nChild, strFilter, lod);
}

// Records a placement for each marker node, parents before children. mapGroups is shared by the
// whole walk, so equal material names get the same group everywhere in the tree.
void CFbxSceneLoader::CollectAnchorNodes(int nNode, std::map<std::string, int>& mapGroups, CAssets::SMeshLod& lod) const
{
    if (IsMarkerNode(nNode))
    {
        const SFbxNode& node = m_aNodes[std::size_t(nNode)];
        const SFbxMatrix matWorld = WorldMatrix(nNode, m_nCurrentTime);
        SMeshInstance instance;
        // The fourth column of the world matrix is the position.
        instance.m_vPoint = SVector3(MeshFinite(matWorld.At(0, 3)), MeshFinite(matWorld.At(1, 3)), MeshFinite(matWorld.At(2, 3)));
        for (int j = 0; j < 3; ++j)
            instance.m_mOrientation.SetRow(
                j, SVector3(MeshFinite(matWorld.At(0, j)), MeshFinite(matWorld.At(1, j)), MeshFinite(matWorld.At(2, j))));
        // Only the first material counts, and markers without one share a common name and
        // therefore a group.
        const std::string strMaterial = node.m_anMaterialObjects.empty()
                                            ? std::string("$$Default$$")
                                            : m_aObjects[std::size_t(node.m_anMaterialObjects[0])].m_strName;
        // Groups are numbered from 1 in the order their names turn up. A known name keeps its
        // number, since emplace does not replace an entry: materials A, B, A give 1, 2, 1.
        const auto it = mapGroups.emplace(strMaterial, int(mapGroups.size()) + 1).first;
        instance.m_nGroup = it->second;
        lod.m_vInstances.push_back(instance);
    }
    for (const int nChild : m_aNodes[std::size_t(nNode)].m_anChildren)
        CollectAnchorNodes(nChild, mapGroups, lod);
}
