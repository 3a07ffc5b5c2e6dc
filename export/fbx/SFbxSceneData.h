#pragma once

#include "export/fbx/SFbxMatrix.h"
#include "export/fbx/SFbxRecord.h"

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// One object of a read FBX file: its record, its property list with the type's template behind
// it, and its connections in file order.
struct SFbxSceneObject
{
    struct SLink
    {
        int m_nObject = -1;
        std::string m_strProperty;
    };

    std::int64_t m_nId = 0;
    // The record name: "Model", "Geometry", "NodeAttribute", "Deformer", ...
    std::string m_strType;
    std::string m_strName;
    std::string m_strSubClass;
    const SFbxRecord* m_pRecord = nullptr;
    std::map<std::string, const SFbxRecord*, std::less<>> m_mapProperties;
    // The template's property list, or null.
    const std::map<std::string, const SFbxRecord*, std::less<>>* m_pTemplate = nullptr;
    // Objects connected into this one (children, attachments, value providers), and the objects
    // this one is connected to.
    std::vector<SLink> m_aSources;
    std::vector<SLink> m_aDestinations;

    // The property record of the object, else of its template, else null.
    const SFbxRecord* Property(std::string_view strName) const;
    double GetDouble(std::string_view strName, double dDefault) const;
    std::int64_t GetInt(std::string_view strName, std::int64_t nDefault) const;
    std::array<double, 3> GetVector(std::string_view strName, const std::array<double, 3>& adDefault) const;
    std::string GetString(std::string_view strName, const std::string& strDefault) const;
};

// A keyed curve of one channel; times in file ticks.
struct SFbxCurve
{
    std::vector<std::int64_t> m_anTimes;
    std::vector<double> m_adValues;
    // Per key: interpolation flags and the right and next-left slopes (per second).
    std::vector<std::int32_t> m_anFlags;
    std::vector<double> m_adRightSlopes;
    std::vector<double> m_adLeftSlopes;

    double Evaluate(std::int64_t nTime, double dTicksPerSecond) const;
};

// One per-corner, per-point or per-polygon value layer of a mesh.
struct SFbxLayerElement
{
    enum EMapping
    {
        None,
        ByCorner,
        ByPoint,
        ByPolygon,
        AllSame
    };
    EMapping m_eMapping = None;
    int m_nStride = 3;
    std::vector<double> m_adData;
    // Empty for direct reference.
    std::vector<std::int64_t> m_anIndices;
    bool m_bIndexed = false;

    // The value of a corner; false (and nothing written) when the layer has none for it.
    bool Get(int nCorner, int nPoint, int nPolygon, double* pOut) const;
};

struct SFbxSkinCluster
{
    // Index into the node table.
    int m_nLink = -1;
    std::vector<int> m_anIndices;
    std::vector<double> m_adWeights;
    SFbxMatrix m_matTransform;
    SFbxMatrix m_matTransformLink;
};

struct SFbxSkin
{
    enum EType
    {
        Rigid,
        Linear,
        DualQuaternion,
        Blend,
        Other
    };
    EType m_eType = Linear;
    std::vector<SFbxSkinCluster> m_aClusters;
    // Per control point: the weight of the dual-quaternion result (Blend only).
    std::vector<double> m_adBlendWeights;
};

struct SFbxShapeChannel
{
    // The channel's object, whose DeformPercent the animation drives.
    int m_nObject = -1;
    std::vector<double> m_adFullWeights;
    struct STarget
    {
        std::vector<int> m_anIndices;
        // Offsets from the base, three per index.
        std::vector<double> m_adOffsets;
    };
    std::vector<STarget> m_aTargets;
};

// A mesh as read: control points, polygon corners and the triangles the polygons were cut into.
struct SFbxMesh
{
    enum ELinkMode
    {
        Normalize,
        Additive,
        TotalOne
    };
    std::vector<std::array<double, 3>> m_aPoints;
    // Per corner: its control point and its polygon.
    std::vector<int> m_anCornerPoints;
    std::vector<int> m_anCornerPolygons;
    // Three corners per triangle.
    std::vector<int> m_anTriangles;
    SFbxLayerElement m_normals;
    std::vector<SFbxLayerElement> m_aUVs;
    SFbxLayerElement m_colors;
    bool m_bHasColors = false;
    std::vector<SFbxSkin> m_aSkins;
    // Channels of every blend-shape deformer, in order.
    std::vector<SFbxShapeChannel> m_aShapeChannels;
    ELinkMode m_eLinkMode = Normalize;
};

// A node of the scene tree; node 0 is the root.
struct SFbxNode
{
    enum EAttribute
    {
        NoAttribute,
        Mesh,
        Camera,
        CameraSwitcher,
        Other
    };
    int m_nObject = -1;
    std::string m_strName;
    int m_nParent = -1;
    std::vector<int> m_anChildren;
    EAttribute m_eAttribute = NoAttribute;
    // The attribute's object (camera properties live there).
    int m_nAttributeObject = -1;
    // Index into the mesh table, -1 without a mesh.
    int m_nMesh = -1;
    std::vector<int> m_anMaterialObjects;
    // The node a camera or light aims at, -1 when none.
    int m_nTarget = -1;
};
