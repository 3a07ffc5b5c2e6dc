/*
 * Supplies a set of node types whose property tables hold legacy and current keys side by side, so
 * that an upgrade can run on plain test nodes. MakeClass turns lists of key and kind into records,
 * ClassOf builds each table on first use and keeps it, and CNodeOfType binds a node to the table
 * of its type. CScopedUpgradeTypes registers a factory for each of these nodes under the class
 * name from the type's identity. CUpgradeApp stands in for the application and notes the undo
 * requests and asset pane refreshes that reach it, for a test to read afterwards.
 */
#pragma once

#include "framework/CSplineProperty.h"
#include "framework/ZelBase.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/NodeTypes.h"
#include "tests/model/GeneratorTestNode.h"
#include "tests/model/TestNodeTypes.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <utility>
#include <vector>

// Node types of the legacy upgrade's tests: the legacy spine, leaf and subdivision types and the
// current types they become, each with the property keys the upgrade reads or writes.
namespace LegacyUpgradeTest
{
// Shorthand for how a key is stored, not a property type of its own: kSpline and kReal both become
// PT_REAL, while kInt, kMaterialRows and kMeshRows all become PT_INTEGER. The flags set in
// AddRecords tell them apart, so a key given the wrong kind still gets a record, but one of
// another shape.
enum EKind
{
    kSpline,
    kInt,
    kBool,
    kReal,
    kMaterialRows, // material, weight
    kMeshRows,     // mesh, material, weight
    kFile,
};

// Adds one record per pair, in list order, after the records the class already has. Keys are
// passed on exactly as written, so the blank in "Segments:Length: + Relative" belongs to the key,
// just as its absence does in "Spine:Length:+ % of parent".
inline void AddRecords(STestNodeClass& nodeClass, std::initializer_list<std::pair<const char*, EKind>> aRecords)
{
    for (const auto& [szKey, eKind] : aRecords)
    {
        const QString strKey = QString::fromLatin1(szKey);
        switch (eKind)
        {
        case kSpline:
            // With its value and variance rows, as the program's own spline settings.
            nodeClass.AddRecord(strKey, PT_REAL).m_uFlagsA = SPropertyTemplate::kA0ProfileCurve |
                                                             SPropertyTemplate::kA1ParentCurve |
                                                             SPropertyTemplate::kA4VarianceButton |
                                                             SPropertyTemplate::kA5ValueRow;
            break;
        case kInt:
            nodeClass.AddRecord(strKey, PT_INTEGER);
            break;
        case kBool:
            nodeClass.AddRecord(strKey, PT_BOOLEAN);
            break;
        // A plain number without the curve flags that kSpline sets, such as "Segments:Multiplier"
        // of the spine.
        case kReal:
            nodeClass.AddRecord(strKey, PT_REAL);
            break;
        // The multi flag makes the property a table of rows instead of one integer; the columns
        // follow from the flags.
        case kMaterialRows:
            nodeClass.AddRecord(strKey, PT_INTEGER).m_uFlagsB = SPropertyTemplate::kB1Multi;
            break;
        // The geometry flag adds the mesh column in front, which moves material and weight one
        // column along compared with kMaterialRows. Code that reads a cell by column number
        // therefore has to know which of the two kinds it has.
        case kMeshRows:
            nodeClass.AddRecord(strKey, PT_INTEGER).m_uFlagsB =
                SPropertyTemplate::kB1Multi | SPropertyTemplate::kB2GeometryColumn;
            break;
        case kFile:
            nodeClass.AddRecord(strKey, PT_FILENAME);
            break;
        }
    }
}

// The records that the legacy spine and subdivision types have in common: branch and cap
// displacement, their materials, base texture coordinates, accuracy and flares. Keeping them in
// one list means a key changed here changes in both types. MakeClass calls this after the type's
// own list, so these records come last in both tables.
inline void AddSurfaceRecords(STestNodeClass& nodeClass)
{
    AddRecords(nodeClass, {{"Displacement:Branch:Source", kInt},
                           {"Displacement:Branch:Amount", kSpline},
                           {"Displacement:Branch:U tile", kSpline},
                           {"Displacement:Branch:V tile", kSpline},
                           {"Materials:Branch", kMaterialRows},
                           {"Texture Coordinates:Base:U tile", kSpline},
                           {"Texture Coordinates:Base:Style", kInt},
                           {"Texture Coordinates:Base:Twist", kSpline},
                           {"Texture Coordinates:Base:Flip twist", kBool},
                           {"Texture Coordinates:Base:V tile", kSpline},
                           {"Texture Coordinates:Base:V offset", kSpline},
                           {"Segments:Accuracy", kInt},
                           {"Branch:Flares:Number", kInt},
                           {"Branch:Flares:Length", kSpline},
                           {"Displacement:Cap:Source", kInt},
                           {"Displacement:Cap:Amount", kSpline},
                           {"Displacement:Cap:U offset", kSpline},
                           {"Displacement:Cap:V offset", kSpline},
                           {"Displacement:Cap:UV tile", kSpline},
                           {"Displacement:Cap:Angle", kSpline},
                           {"Materials:Cap", kMaterialRows}});
}

// Builds a new table for the type and hands ownership to the caller, which is ClassOf here. A type
// without a case gets an empty table, not null, so start and zone nodes can be constructed like
// the others.
inline STestNodeClass* MakeClass(ENodeType eType)
{
    auto* pClass = new STestNodeClass;
    switch (eType)
    {
    // One legacy spine describes branch, cap and frond together, with a switch for each under
    // "Geometry Types". The current side spreads the same ground over the branch, cap and frond
    // tables below, so one legacy node's settings have their counterparts in up to three types.
    case NODE_TYPE_SPINE:
        AddRecords(*pClass, {{"Spine:Length %", kSpline},
                             {"Spine:Length", kSpline},
                             {"Spine:Length style", kInt},
                             {"Spine:Start angle", kSpline},
                             {"Spine:Alignment", kSpline},
                             {"Spine:Roll", kSpline},
                             {"Spine:Break chance", kSpline},
                             {"Spine:Break spot", kSpline},
                             {"Spine:Perturbance", kBool},
                             {"Spine:Disturbance", kSpline},
                             {"Spine:Jink amount", kSpline},
                             {"Spine:Jink frequency", kSpline},
                             {"Geometry Types:Branch", kBool},
                             {"Geometry Types:Cap", kBool},
                             {"Geometry Types:Frond", kBool},
                             {"Branch:Radius", kSpline},
                             {"Branch:Radius style", kInt},
                             {"Branch:Clamp radius", kBool},
                             {"Branch:Welding:Enabled", kBool},
                             {"Branch:Light seam reduction", kSpline},
                             {"Branch:Roll", kSpline},
                             {"Segments:Length", kSpline},
                             {"Segments:Style", kInt},
                             {"Segments:Optimization", kSpline},
                             {"Segments:Radial", kSpline},
                             {"Segments:Multiplier", kReal},
                             {"Segments:Cap", kSpline},
                             {"Branch:Cap:Angle", kSpline},
                             {"Branch:Cap:Scale", kSpline},
                             {"Branch:Cap:Offset", kSpline},
                             {"Branch:Cap:Slope", kSpline},
                             {"Branch:Cap:Border", kSpline},
                             {"Frond:Shape:Width", kSpline},
                             {"Frond:Shape:Height", kSpline},
                             {"Frond:Start", kSpline},
                             {"Frond:End", kSpline},
                             {"Frond:Roll", kSpline},
                             {"Frond:Normals:Alignment", kSpline},
                             {"Frond:Normals:Spread", kSpline},
                             {"Segments:Frond shape", kSpline},
                             {"Materials:Frond", kMeshRows}});
        AddSurfaceRecords(*pClass);
        break;
    // Close to the spine but not a subset of it. "Spine:Perturbance" is itself the switch on a
    // spine, while here it is a group with the switch at "Spine:Perturbance:Enabled"; likewise
    // "Segments:Style" becomes "Segments:Length Style", and radius and segment length each have a
    // relative and an absolute curve. A key list for one legacy type cannot be reused for the
    // other.
    case NODE_TYPE_SUBDIV:
        AddRecords(*pClass, {{"Spine:Length %", kSpline},
                             {"Spine:Length", kSpline},
                             {"Spine:Length style", kInt},
                             {"Spine:Start angle", kSpline},
                             {"Spine:Roll", kSpline},
                             {"Spine:Perturbance:Enabled", kBool},
                             {"Spine:Perturbance:Disturbance", kSpline},
                             {"Spine:Perturbance:Jink amount", kSpline},
                             {"Spine:Perturbance:Jink frequency", kSpline},
                             {"Branch:Relative radius", kSpline},
                             {"Branch:Absolute radius", kSpline},
                             {"Branch:Radius style", kInt},
                             {"Segments:Relative length", kSpline},
                             {"Segments:Absolute length", kSpline},
                             {"Segments:Length Style", kInt},
                             {"Segments:Radial", kSpline},
                             {"Branch:Intersection:Relax scale", kSpline},
                             {"Branch:Intersection:Upper spread", kSpline},
                             {"Branch:Intersection:Lower spread", kSpline},
                             {"Segments:Cap rings", kSpline},
                             {"Texture Coordinates:Cap:Angle", kSpline},
                             {"Texture Coordinates:Cap:Coverage", kSpline},
                             {"Cap:Offset", kSpline},
                             {"Cap:Slope", kSpline},
                             {"Cap:Lip", kSpline}});
        AddSurfaceRecords(*pClass);
        break;
    // "Leaves:Type" has a mesh column here but none in the current leaf tables, although the key
    // is the same. A row's material thus sits in column 1 on the legacy side and in column 0 on
    // the current one.
    case NODE_TYPE_LEAF:
        AddRecords(*pClass, {{"Leaves:Type", kMeshRows},
                             {"Leaves:Size", kSpline},
                             {"Leaves:Flip", kBool},
                             {"Leaves:Use actual size", kBool},
                             {"Placement:Weld", kBool},
                             {"Meshes:Hang", kSpline},
                             {"Meshes:Alignment", kSpline},
                             {"Meshes:Up rotation", kSpline},
                             {"Meshes:Out rotation", kSpline},
                             {"Meshes:Right rotation", kSpline},
                             {"Lighting:Puffiness", kSpline},
                             {"Lighting:Global smoothing", kSpline}});
        break;
    // Relative and absolute amounts are separate curves here, as in "Skin:Radius:Absolute" and
    // "Skin:Radius:+ % of parent", where the legacy spine has one "Branch:Radius" curve with a
    // style number beside it.
    case NODE_TYPE_BRANCH:
        AddRecords(*pClass, {{"Spine:Length:+ % of parent", kSpline},
                             {"Spine:Length:Absolute", kSpline},
                             {"Spine:Orientation:Start angle", kSpline},
                             {"Spine:Orientation:Alignment", kSpline},
                             {"Spine:Orientation:Roll", kSpline},
                             {"Spine:Break:Chance", kSpline},
                             {"Spine:Break:Spot", kSpline},
                             {"Spine:Noise:Late:Amount", kSpline},
                             {"Spine:Noise:Early:Amount", kSpline},
                             {"Spine:Noise:Early:Threshold", kSpline},
                             {"Skin:Type", kInt},
                             {"Skin:Radius:Absolute", kSpline},
                             {"Skin:Radius:+ % of parent", kSpline},
                             {"Skin:Radius:Clamp to parent", kBool},
                             {"Skin:Welding:Enabled", kBool},
                             {"Skin:Light seam reduction", kSpline},
                             {"Skin:Roll", kSpline},
                             {"Displacement:Source", kInt},
                             {"Displacement:Amount", kSpline},
                             {"Displacement:U scale", kSpline},
                             {"Displacement:V scale", kSpline},
                             {"Materials:Branch", kMaterialRows},
                             {"UV Mapping:U:+ Relative", kSpline},
                             {"UV Mapping:U:Absolute", kSpline},
                             {"UV Mapping:U:Twist:Amount", kSpline},
                             {"UV Mapping:U:Twist:Random flip", kBool},
                             {"UV Mapping:V:Style", kInt},
                             {"UV Mapping:V:Scale", kSpline},
                             {"UV Mapping:V:Offset", kSpline},
                             {"Segments:Accuracy", kInt},
                             {"Segments:Length: + Relative", kSpline},
                             {"Segments:Length:Absolute", kSpline},
                             {"Segments:Length:Optimization", kSpline},
                             {"Segments:Radial:Absolute", kSpline},
                             {"Segments:Radial: + Relative", kSpline},
                             {"Displacement:Flares:Radius", kSpline},
                             {"Displacement:Flares:Noise scale", kSpline},
                             {"Displacement:Flares:Pinch", kSpline},
                             {"Skin:Subdivision:Relax scale", kSpline},
                             {"Skin:Subdivision:Smooth", kSpline},
                             {"Skin:Subdivision:Upper spread", kSpline},
                             {"Skin:Subdivision:Lower spread", kSpline},
                             {"Texture:Bark file", kFile}});
        break;
    // "Displacement:Source" and "Displacement:Amount" also occur in the branch table. They do not
    // clash, because each type has its own table; a legacy node holds both sets at once and tells
    // them apart as "Displacement:Branch:Source" and "Displacement:Cap:Source".
    case NODE_TYPE_CAP:
        AddRecords(*pClass, {{"Segments:Rings", kSpline},
                             {"Cap:Angle", kSpline},
                             {"Cap:Scale", kSpline},
                             {"Cap:Offset", kSpline},
                             {"Cap:Slope", kSpline},
                             {"Cap:Lip:Thickness", kSpline},
                             {"Displacement:Source", kInt},
                             {"Displacement:Amount", kSpline},
                             {"Displacement:U offset", kSpline},
                             {"Displacement:V offset", kSpline},
                             {"Displacement:UV tile", kSpline},
                             {"Displacement:Angle", kSpline},
                             {"Cap:Material", kMaterialRows}});
        break;
    // The material key is "Material:Frond" with material rows, against the spine's
    // "Materials:Frond" with mesh rows: both the name and the columns differ.
    case NODE_TYPE_FROND:
        AddRecords(*pClass, {{"Shape:Scale:Width", kSpline},
                             {"Shape:Scale:Height", kSpline},
                             {"Shape:Boundary:Start", kSpline},
                             {"Shape:Boundary:End", kSpline},
                             {"Shape:Roll", kSpline},
                             {"Lighting:Alignment", kSpline},
                             {"Lighting:Spread", kSpline},
                             {"Segments:Width:Absolute", kSpline},
                             {"Segments:Width: + Relative", kSpline},
                             {"Material:Frond", kMaterialRows}});
        break;
    // Both current leaf types share one list but not one table: ClassOf calls MakeClass for each
    // type, so each gets a class object of its own.
    case NODE_TYPE_LEAF_MESH:
    case NODE_TYPE_BATCHED_LEAF:
        AddRecords(*pClass, {{"Leaves:Type", kMaterialRows},
                             {"Leaves:Size", kSpline},
                             {"Leaves:Flip", kBool},
                             {"Leaves:Use actual size", kBool},
                             {"Leaves:Weld", kBool},
                             {"Local Orientation:Sky influence", kSpline},
                             {"Local Orientation:Align", kSpline},
                             {"Final Adjustments:Up", kSpline},
                             {"Final Adjustments:Out", kSpline},
                             {"Final Adjustments:Right", kSpline},
                             {"Lighting:Puffiness", kSpline},
                             {"Lighting:Parent Puffiness:Amount", kSpline},
                             {"Lighting:Parent Puffiness:Anchor", kInt}});
        break;
    default:
        break;
    }
    return pClass;
}

// One class table per type for the whole test run; node classes keep pointers into them.
inline STestNodeClass* ClassOf(ENodeType eType)
{
    // Sized once for the whole enum and indexed by it, so eType has to be below NODE_TYPE_COUNT.
    // Since the function is inline, all test sources that include this header share this one
    // vector.
    static std::vector<std::unique_ptr<STestNodeClass>> s_apClasses(NODE_TYPE_COUNT);
    // Slots start out null and are filled on the first request; later requests return the same
    // pointer, which nodes made earlier still use.
    if (!s_apClasses[size_t(eType)])
        s_apClasses[size_t(eType)].reset(MakeClass(eType));
    return s_apClasses[size_t(eType)].get();
}

// A node whose type is fixed at compile time, so one template covers the whole set. Key and
// display name come from the type's identity entry and properties from ClassOf, which leaves only
// the two root answers to be decided here: a start node is both tree root and root-like, a zone
// only root-like.
template <ENodeType TYPE>
class CNodeOfType : public CGeneratorTestNode
{
public:
    CNodeOfType() : CGeneratorTestNode(ClassOf(TYPE)) {}
    QString GetTypeKey() const override { return QString::fromLatin1(GetNodeTypeIdentity(TYPE).m_szTypeKey); }
    QString GetDisplayName() const override { return QString::fromLatin1(GetNodeTypeIdentity(TYPE).m_szDisplayName); }
    bool IsTreeRoot() const override { return TYPE == NODE_TYPE_START; }
    bool IsRootLike() const override { return TYPE == NODE_TYPE_START || TYPE == NODE_TYPE_ZONE; }
    // Gives a fresh node of the same type; nothing set on this one is carried over.
    CNode* Clone() const override { return new CNodeOfType<TYPE>; }
};

// Pairs a type's class name with the function that makes its test node. Because the type is a
// template argument, each type has its own factory function and needs no stored state to know what
// to make.
template <ENodeType TYPE>
std::pair<const char*, FNodeFactory> TypeEntry()
{
    return {GetNodeTypeIdentity(TYPE).m_szClassName, &MakeTestNode<CNodeOfType<TYPE>>};
}

// Every type the upgrade knows, registered under the program's class names.
class CScopedUpgradeTypes : public CScopedNodeTypeSet
{
public:
    // A type that is added to MakeClass has to be listed here too, or no factory is registered for
    // it. Start and zone are listed although their tables are empty, as a tree needs nodes of
    // those types as well.
    CScopedUpgradeTypes()
        : CScopedNodeTypeSet({TypeEntry<NODE_TYPE_START>(), TypeEntry<NODE_TYPE_SPINE>(), TypeEntry<NODE_TYPE_LEAF>(),
                              TypeEntry<NODE_TYPE_SUBDIV>(), TypeEntry<NODE_TYPE_BRANCH>(),
                              TypeEntry<NODE_TYPE_LEAF_MESH>(), TypeEntry<NODE_TYPE_BATCHED_LEAF>(),
                              TypeEntry<NODE_TYPE_FROND>(), TypeEntry<NODE_TYPE_CAP>(), TypeEntry<NODE_TYPE_ZONE>()})
    {
    }
};

// Records every undo request the model makes.
class CUpgradeApp : public CGeneratorTestApp
{
public:
    // The arguments of one request, as received. The object is not owned, so after the model may
    // have deleted it the pointer is good only for comparing.
    struct SUndoCall
    {
        ZelBase* m_pObject;
        QString m_strLabel;
        bool m_bCreated;
    };
    // Only appends to the list, so the entries stand in the order the requests came and a test can
    // check both their number and their sequence.
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override
    {
        m_aUndoCalls.push_back({pObject, strLabel, bCreated});
    }
    // Counts instead of refreshing, which lets a test tell one refresh from several or from none.
    void RefreshAssetPanes() override { ++m_nAssetPaneRefreshes; }

    std::vector<SUndoCall> m_aUndoCalls;
    int m_nAssetPaneRefreshes = 0;
};
} // namespace LegacyUpgradeTest
