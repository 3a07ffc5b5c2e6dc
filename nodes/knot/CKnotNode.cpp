/*
 * Describes the knot node's class to the framework and holds the node's settings and level
 * storage. One static table of rows becomes property templates through FillRecords, and the same
 * table supplies the fallback curves for a node that has no generator. Settings are read from
 * m_aParameters with the node's own edits in m_vecEdits applied, while the UV area of the inner
 * ring and the core takes a separate route through two custom slots. Level 0 lives inside the node
 * and further levels in m_vecLods. Queries by level number go through GetLevel, so SetLodCount
 * must run before a higher level can be found.
 */
#include "nodes/knot/CKnotNode.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "nodes/LeafParameters.h"
#include "nodes/NodeToolbarGroups.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>

#include <algorithm>
#include <array>
#include <iterator>

namespace
{
const SNodeTypeRegistration s_knotNodeRegistration("CKnotNode", []() -> CNode* { return new CKnotNode; });

// The largest finite float, used in the rows as an open upper bound and, negated, as an open lower
// one.
constexpr float kfKnotBig = 3.4028235e38f;
// Curve preset numbers as SetPreset and SetCurvePresets take them. A 0 in a row is handed to
// SetCurvePresets unchanged, but KnotPresetCurve replaces it with this one.
constexpr int knKnotPresetMax = 1;
constexpr int knKnotPresetLinearGrowth = 4;
constexpr int knKnotPresetLinearDecay = 5;
constexpr int knKnotPresetExpGrowth = 6;
constexpr int knKnotPresetResolution = 21;

// The table's own compact flags. FillKnotRecord translates them into the record's A, B and E flag
// bytes, so their bit positions are free to change as long as they stay distinct and fit 16 bits.
enum : std::uint16_t
{
    kKnotVariance = 1u << 0,
    kKnotNode = 1u << 1,       // a per-node edit places the node again
    kKnotGeometry = 1u << 2,   // a per-node edit rebuilds its geometry
    // Works in reverse: setting it withholds kA5ValueRow, which the other records receive.
    kKnotCurveOnly = 1u << 3,  // only the curve counts, no value of its own
    kKnotLight = 1u << 4,      // a generator change does not mark the model for recomputing
    // Becomes kA2Distribution, used by the two LOD segment curves; the next flag becomes
    // kA3SecondEditorColor, used by "Segments:Resolution".
    kKnotStyle2 = 1u << 5,
    kKnotStyle3 = 1u << 6,
    kKnotList = 1u << 7,       // a material list with a UV patch column
    kKnotUvStyle = 1u << 8,    // "Match trunk" or "Ring"
};

// One line of the table. The rows are initialised by position, so inserting or reordering a field
// means changing every row, and many of the numbers would convert silently into the wrong field.
struct SKnotTemplateRow
{
    // An ERecord value. It decides where the row lands in the record vector and in the preset
    // curves; the row's place in the table does not.
    int m_nRecord;
    const char* m_szKey;
    // 'I' for materials, styles, counts and the noise seed, 'R' for the other values.
    // SetTypedDefault gets it together with the default and the variance.
    char m_cType;
    float m_fDefault;
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    // Indexes the names returned by ClassSeedNames, so the two must keep the same order.
    int m_nSeed; // 0 Geometry, 1 LOD, -1 none
    int m_nParentPreset;
    int m_nProfilePreset;
    std::uint16_t m_uFlags;
};

using K = CKnotNode;
// 2 to the power of 31. A float cannot hold 2147483647, which would round up to this same value.
constexpr float kfKnotSeedTop = 2147483648.0f;
// The usual pair for a value that shapes the skins: it can vary, and an edit rebuilds the
// geometry.
constexpr std::uint16_t kKnotCurve = kKnotVariance | kKnotGeometry;

// In record order.
// clang-format off
const SKnotTemplateRow kaKnotTemplateRows[] = {
    {K::R_MATERIAL_INNER, "Material:Inner", 'I', 0, 0, 0, 1, 0, 0, 0, kKnotNode | kKnotList},
    {K::R_MATERIAL_CORE, "Material:Core", 'I', 0, 0, 0, 1, 0, 0, 0, kKnotNode | kKnotList},
    {K::R_OUTER_SIZE, "Outer:Size", 'R', 0.25f, 0, 0.01f, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_OFFSET, "Outer:Offset", 'R', 0.5f, 0, 0, kfKnotBig, 0, knKnotPresetMax, knKnotPresetLinearGrowth, kKnotCurve},
    {K::R_OUTER_SCALE, "Outer:Scale", 'R', 1, 0, 0, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_LIP, "Outer:Lip", 'R', 0.1f, 0, 0, 1, 0, knKnotPresetMax, knKnotPresetExpGrowth, kKnotCurve},
    {K::R_OUTER_ROTATION, "Outer:Rotation", 'R', 0, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_NOISE_SHAPE_AMOUNT, "Outer:Noise:Shape:Amount", 'R', 0.25f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_NOISE_SHAPE_SCALE, "Outer:Noise:Shape:Scale", 'R', 1.5f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_NOISE_OFFSET_AMOUNT, "Outer:Noise:Offset:Amount", 'R', 0.25f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_NOISE_OFFSET_SCALE, "Outer:Noise:Offset:Scale", 'R', 5, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_OUTER_NOISE_SEED, "Outer:Noise:Seed", 'I', 15000, 15000, 0, kfKnotSeedTop, 0, knKnotPresetMax, 0, kKnotVariance | kKnotNode},
    {K::R_INNER_SIZE, "Inner:Size %", 'R', 0.75f, 0, 0, 1, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_SCALE, "Inner:Scale", 'R', 1, 0, 0, 1, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_CURVATURE, "Inner:Curvature", 'R', 0.5f, 0, 0, 1, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_OVERLAP, "Inner:Overlap", 'R', 0.5f, 0, 0, 1, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_UV_STYLE, "Inner:UV:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kKnotNode | kKnotUvStyle},
    {K::R_INNER_UV_SCALE, "Inner:UV:Scale", 'R', 1, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_UV_U_OFFSET, "Inner:UV:U offset", 'R', 1, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_UV_V_OFFSET, "Inner:UV:V offset", 'R', 1, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_NOISE_SHAPE_AMOUNT, "Inner:Noise:Shape:Amount", 'R', 0.1f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_INNER_NOISE_SHAPE_SCALE, "Inner:Noise:Shape:Scale", 'R', 5, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_SIZE, "Core:Size %", 'R', 0.9f, 0, 0, 1, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_OFFSET, "Core:Offset", 'R', -0.25f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_UV_STYLE, "Core:UV:Style", 'I', 1, 0, 0, 1, -1, 0, 0, kKnotNode | kKnotUvStyle},
    {K::R_CORE_UV_SCALE, "Core:UV:Scale", 'R', 1, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_UV_U_OFFSET, "Core:UV:U offset", 'R', 1, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_UV_V_OFFSET, "Core:UV:V offset", 'R', 1, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_NOISE_SHAPE_AMOUNT, "Core:Noise:Shape:Amount", 'R', 0.1f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_NOISE_SHAPE_SCALE, "Core:Noise:Shape:Scale", 'R', 5, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_NOISE_OFFSET_AMOUNT, "Core:Noise:Offset:Amount", 'R', 0, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_CORE_NOISE_OFFSET_SCALE, "Core:Noise:Offset:Scale", 'R', 1.5f, 0, -kfKnotBig, kfKnotBig, 0, knKnotPresetMax, 0, kKnotCurve},
    {K::R_SEGMENTS_RINGS_OUTER, "Segments:Rings:Outer", 'I', 3, 0, 1, kfKnotBig, -1, knKnotPresetMax, 0, kKnotGeometry},
    {K::R_SEGMENTS_RINGS_INNER, "Segments:Rings:Inner", 'I', 3, 0, 1, kfKnotBig, -1, knKnotPresetMax, 0, kKnotGeometry},
    {K::R_SEGMENTS_RINGS_CORE, "Segments:Rings:Core", 'I', 3, 0, 1, kfKnotBig, -1, knKnotPresetMax, 0, kKnotGeometry},
    {K::R_SEGMENTS_SLICES, "Segments:Slices", 'I', 18, 0, 1, kfKnotBig, -1, knKnotPresetMax, 0, kKnotGeometry},
    {K::R_SEGMENTS_RESOLUTION, "Segments:Resolution", 'R', 1, 0, 0, 1, 0, 0, knKnotPresetResolution, kKnotNode | kKnotCurveOnly | kKnotStyle3},
    {K::R_DYNAMIC_LOD_WEIGHT, "Dynamic LOD:Weight", 'R', 1, 0, 0, kfKnotBig, 1, knKnotPresetMax, 0, kKnotVariance | kKnotNode | kKnotLight},
    {K::R_DYNAMIC_LOD_SLICE_SEGMENTS, "Dynamic LOD:Slice segments", 'R', 1, 0, 0, 1, -1, 0, knKnotPresetLinearDecay, kKnotCurveOnly | kKnotLight | kKnotStyle2},
    {K::R_DYNAMIC_LOD_RING_SEGMENTS, "Dynamic LOD:Ring segments", 'R', 1, 0, 0, 1, -1, 0, knKnotPresetLinearDecay, kKnotCurveOnly | kKnotLight | kKnotStyle2},
    {K::R_LIGHTMAP_OUTER_WEIGHT, "Lightmap:Outer weight", 'R', 1, 0, 0, kfKnotBig, 0, knKnotPresetMax, 0, kKnotVariance | kKnotNode},
    {K::R_LIGHTMAP_INNER_WEIGHT, "Lightmap:Inner weight", 'R', 0, 0, 0, kfKnotBig, 0, knKnotPresetMax, 0, kKnotVariance | kKnotNode},
    {K::R_LIGHTMAP_CORE_WEIGHT, "Lightmap:Core weight", 'R', 0.25f, 0, 0, kfKnotBig, 0, knKnotPresetMax, 0, kKnotVariance | kKnotNode},
};
// clang-format on

static_assert(std::size(kaKnotTemplateRows) == CKnotNode::RECORD_COUNT, "one row per record");

// The order editors list the records in.
const int kanKnotOrder[] = {2,  3,  6,  4,  5,  7,  8,  9,  10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23,
                            24, 25, 26, 27, 28, 29, 30, 31, 0,  1,  32, 33, 34, 35, 36, 37, 39, 38, 40, 41, 42};

// The check compares lengths, so keep the list a permutation of 0 to 42 when editing it. It
// departs from record order on purpose: 6 puts "Outer:Rotation" right after the offset, 0 and 1
// put the materials after the core's values, and 39 before 38 lists ring segments ahead of slice
// segments.
static_assert(std::size(kanKnotOrder) == CKnotNode::RECORD_COUNT, "every record listed once");

// Translates one row into the framework's template record. The A flags are gathered in a local and
// assigned whole, whereas the B and E flags are added to what the record already holds.
void FillKnotRecord(const SKnotTemplateRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = row.m_nSeed;
    const std::uint16_t u = row.m_uFlags;
    // The call returns the first A flags, to which the tests below add, so it has to come before
    // them. It takes the profile preset first, the reverse of the field order in the row.
    std::uint8_t uA = record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    if ((u & kKnotStyle2) != 0)
        uA |= SPropertyTemplate::kA2Distribution;
    if ((u & kKnotStyle3) != 0)
        uA |= SPropertyTemplate::kA3SecondEditorColor;
    if ((u & kKnotVariance) != 0)
        uA |= SPropertyTemplate::kA4VarianceButton;
    if ((u & kKnotCurveOnly) == 0)
        uA |= SPropertyTemplate::kA5ValueRow;
    if ((u & kKnotNode) != 0)
        uA |= SPropertyTemplate::kA6InvalidateNode;
    if ((u & kKnotGeometry) != 0)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    record.m_uFlagsA = uA;
    if ((u & kKnotLight) != 0)
        record.m_uFlagsE |= SPropertyTemplate::kE0LightChange;
    // The position of a name is the stored value and must follow EUvStyle: 0 is "Match trunk", 1
    // is "Ring". Both style rows default to 1, so a new knot starts with "Ring".
    if ((u & kKnotUvStyle) != 0)
        record.m_astrEnumNames = {QStringLiteral("Match trunk"), QStringLiteral("Ring")};
    if ((u & kKnotList) != 0)
    {
        // Rows of (material, weight, UV patch); the drawn row's UV patch lands in the custom slot.
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        record.m_uFlagsE |= SPropertyTemplate::kE4UvPatchColumn;
        // The custom id is the slot that SetCustomValue, SetCustomFloat and ResolveUvArea index
        // by: 0 for the inner ring, 1 for the core. A third list row would also get 1 here and
        // share the core's slot.
        record.m_nCustomId = row.m_nRecord == K::R_MATERIAL_INNER ? 0 : 1;
    }
}

// The class's preset curves, for nodes read outside a generator.
const ZelBezierSpline* KnotPresetCurve(int nRecord)
{
    // Built once, on the first call, and then shared by all knots; the pointers handed out stay
    // valid until the program's statics are destroyed.
    static const std::array<ZelBezierSpline, CKnotNode::RECORD_COUNT> s_aCurves = [] {
        std::array<ZelBezierSpline, CKnotNode::RECORD_COUNT> aCurves;
        // A row without a profile preset falls back to preset 1. "Outer:Size" has 0 and gets 1,
        // while "Outer:Lip" keeps its 6.
        for (const SKnotTemplateRow& row : kaKnotTemplateRows)
            aCurves[std::size_t(row.m_nRecord)].SetPreset(row.m_nProfilePreset != 0 ? row.m_nProfilePreset
                                                                                     : knKnotPresetMax);
        return aCurves;
    }();
    // The index is not checked, so nRecord must lie in 0 to RECORD_COUNT - 1.
    return &s_aCurves[std::size_t(nRecord)];
}

// Indexed by slot and used for both writing and reading. Changing a name makes overrides in
// documents already saved read back as 0.
const char* const kaszKnotOverrideElements[2] = {"InnerUvAreaOverride", "CoreUvAreaOverride"};
} // namespace

// ---- Class template ----

std::vector<QString> CKnotNode::ClassSeedNames()
{
    // The order is the meaning of the m_nSeed column: 0 picks the first name, 1 the second.
    return {QStringLiteral("Random Seeds:Geometry"), QStringLiteral("Random Seeds:LOD")};
}

// Fills records in place by record number and never grows the vector. The caller sizes it
// beforehand; rows past its end are skipped.
void CKnotNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    for (const SKnotTemplateRow& row : kaKnotTemplateRows)
    {
        if (std::size_t(row.m_nRecord) < aRecords.size())
            FillKnotRecord(row, aRecords[std::size_t(row.m_nRecord)]);
    }
}

std::vector<int> CKnotNode::ClassPropertyOrder()
{
    return std::vector<int>(std::begin(kanKnotOrder), std::end(kanKnotOrder));
}

CKnotNode::CKnotNode()
{
    // A node no generator has filled yet holds the template's defaults.
    UseParameters(m_aParameters);
}

CKnotNode::~CKnotNode() = default;

// ---- Documents and properties ----

void CKnotNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::WriteExtraXml(xml);
    // The node's own UV-area choices would otherwise be lost with the document.
    for (int i = 0; i < 2; ++i)
    {
        // A 0 means no override and is left out, which works because ReadExtraXml takes 0 for an
        // element that is absent.
        if (m_anUvAreaOverride[std::size_t(i)] != 0)
            xml.SetChildInt(kaszKnotOverrideElements[i], m_anUvAreaOverride[std::size_t(i)]);
    }
}

void CKnotNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    CNode::ReadExtraXml(xml);
    // Both slots are assigned even when the document has no element for them, so an override held
    // before the read does not survive it.
    for (int i = 0; i < 2; ++i)
        m_anUvAreaOverride[std::size_t(i)] = xml.GetChildInt(kaszKnotOverrideElements[i], 0);
    // The overrides feed ResolveUvArea, so skins built before the read may be mapped into the
    // wrong area.
    Invalidate();
}

// Decides by the name alone and ignores the generator's list and both flags. A null property
// counts as visible.
bool CKnotNode::IsPropertyVisible(ZelProperty* pProperty, const PropertyList* /*pGeneratorProperties*/,
                                  bool /*bHandDrawn*/, bool /*bDisplayFlag*/) const
{
    return pProperty == nullptr || !pProperty->GetName().contains(QStringLiteral("Forces:"));
}

bool CKnotNode::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return true;
    const QString strKey = pProperty->GetName();
    // The child count is matched as a whole name, the forces by substring, so "Forces:" hides a
    // property wherever it stands in the key.
    return strKey != QLatin1String("Common:Number of children") && !strKey.contains(QLatin1String("Forces:"));
}

void CKnotNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                   const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    // The group filters are patterns, and a property may fall into several: "Outer:Size" fits both
    // Geometry and Outer. The lookahead (?!Core) lets "Material:Inner" into the Inner group and
    // keeps "Material:Core" out, and the Core group mirrors it. The colon in "Inner:" matters too,
    // as it keeps "Segments:Rings:Inner" and "Lightmap:Inner weight" out of that group.
    BuildNodeToolbarGroups(aGroups, NodeToolbarShowsGeneration(true),
                           {
                               {"Geometry", "Outer:|^Inner:|^Core:|Segments:"},
                               {"Outer", "Outer:"},
                               {"Inner", "(Material:)(?!Core)|Inner:"},
                               {"Core", "(Material:)(?!Inner)|Core:"},
                               {"Segments", "Segments:"},
                               {"Material", "Material|Lightmap"},
                               {"LOD", "Dynamic LOD:"},
                           });
}

void CKnotNode::SetCustomValue(int nId, std::int32_t nValue)
{
    // Ids other than the two slots are ignored here and read back as 0.
    if (nId == 0 || nId == 1)
        m_anGeneratedUvArea[std::size_t(nId)] = nValue;
}

std::int32_t CKnotNode::GetCustomValue(int nId) const
{
    return nId == 0 || nId == 1 ? m_anGeneratedUvArea[std::size_t(nId)] : 0;
}

void CKnotNode::SetCustomFloat(int nId, float fValue)
{
    // The cast drops the fraction, so 2.9 is stored as 2, and anything strictly between -1 and 1
    // becomes 0, which clears the override.
    if (nId == 0 || nId == 1)
        m_anUvAreaOverride[std::size_t(nId)] = std::int32_t(fValue);
}

float CKnotNode::GetCustomFloat(int nId) const
{
    return nId == 0 || nId == 1 ? float(m_anUvAreaOverride[std::size_t(nId)]) : 0.0f;
}

// True for a slot whose override is 0, since the node then has no choice of its own there, and for
// ids that are not slots at all.
bool CKnotNode::IsEditExempt(int nId) const
{
    return !(nId == 0 || nId == 1) || m_anUvAreaOverride[std::size_t(nId)] == 0;
}

// Unlike the custom accessors above, this does not check its slot, which must be 0 or 1.
std::int32_t CKnotNode::ResolveUvArea(int nSlot) const
{
    return ResolveOverrideValue(m_anGeneratedUvArea[std::size_t(nSlot)], m_anUvAreaOverride[std::size_t(nSlot)]);
}

QString CKnotNode::GetGeometryPartName(int nPart) const
{
    switch (nPart)
    {
    case PART_OUTER:
        return QStringLiteral("Outer");
    case PART_INNER:
        return QStringLiteral("Inner");
    case PART_CORE:
        return QStringLiteral("Core");
    default:
        return QStringLiteral("Error");
    }
}

// The pointer aims into the level's own storage. For levels 1 and up it dangles once SetLodCount
// has replaced the records, so fetch it again after that call.
SSkinMesh* CKnotNode::GetGeometryPartBuffer(int nPart, int nLod)
{
    SKnotGeometry* pLevel = GetLevel(nLod);
    if (pLevel == nullptr || nPart < 0 || nPart >= PART_COUNT)
        return nullptr;
    return &pLevel->m_aSkins[std::size_t(nPart)];
}

// ---- Queries ----

float CKnotNode::GetLength() const
{
    return m_fHandleRadius;
}

float CKnotNode::GetRadius() const
{
    return m_fAttachRadius;
}

bool CKnotNode::GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/,
                                   SVector3& /*vecPosition*/, SMatrix3x3& /*matFrame*/,
                                   SMatrix3x3& /*matParentFrame*/, float& /*fAttachValue*/, float& /*fAttachRadius*/,
                                   void* /*pDetails*/, std::uint32_t /*uiSeedId*/, CGenerator* /*pGenerator*/,
                                   bool /*bFlag*/)
{
    // None of the output arguments is written, so a caller has to test the result before using
    // them.
    return false;
}

void CKnotNode::CollectRenderParts(std::vector<SSkinMesh*>& apParts)
{
    // Culling is not tested here, in contrast to CollectLodParts, so a culled knot still hands
    // over its level 0 skins.
    if (TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    // The core goes first, then the lip and the inner ring; CollectLodParts uses the plain skin
    // order instead.
    for (const int nPart : {int(PART_CORE), int(PART_OUTER), int(PART_INNER)})
        apParts.push_back(&m_sLod0.m_aSkins[std::size_t(nPart)]);
}

float CKnotNode::GetSurfaceArea() const
{
    float fArea = 0.0f;
    for (const int nPart : {int(PART_INNER), int(PART_OUTER), int(PART_CORE)})
        fArea += m_sLod0.m_aSkins[std::size_t(nPart)].ComputeSurfaceArea();
    return fArea;
}

float CKnotNode::GetLodWeight() const
{
    return GetFloatSetting(R_DYNAMIC_LOD_WEIGHT);
}

void CKnotNode::CollectLodParts(int nLod, std::vector<SSkinMesh*>& apParts)
{
    if (TestState(NS_CULLED) || TestState(NS_REMOVED) || TestState(NS_DELETED))
        return;
    SKnotGeometry* pLevel = GetLevel(nLod);
    // An absent level and a collapsed one both add nothing, the same two cases for which
    // IsLodRecordMarked answers true.
    if (pLevel == nullptr || pLevel->m_bCollapsed)
        return;
    for (SSkinMesh& skin : pLevel->m_aSkins)
        apParts.push_back(&skin);
}

bool CKnotNode::IsLodRecordMarked(int nLevel) const
{
    const SKnotGeometry* pLevel = GetLevel(nLevel);
    return pLevel == nullptr || pLevel->m_bCollapsed;
}

// ---- Lightmaps ----

void CKnotNode::ResetLightmapScalars()
{
    const int anRecords[] = {R_LIGHTMAP_OUTER_WEIGHT, R_LIGHTMAP_INNER_WEIGHT, R_LIGHTMAP_CORE_WEIGHT};
    // One undo step for the three.
    if (std::any_of(std::begin(anRecords), std::end(anRecords), [this](int n) { return IsParameterEdited(n); }))
    {
        // The undo step has to be taken before the reload below overwrites the edited values.
        // Without an application object the reset still happens, only without undo.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(this, QStringLiteral("reset lightmap scalars"), false);
    }
    // Runs for unedited records too; the test above only decides whether an undo step is worth
    // recording.
    for (const int nRecord : anRecords)
        ReloadLeafRecord(*this, nRecord);
    CNode::ResetLightmapScalars();
}

// Resets the generator's properties, where ResetLightmapScalars resets this node's own values.
void CKnotNode::ResetLightmapWeights(PropertyList& aGeneratorProperties)
{
    // These repeat the defaults of the three lightmap rows in kaKnotTemplateRows, so change both
    // together.
    const std::pair<int, float> aDefaults[] = {
        {R_LIGHTMAP_OUTER_WEIGHT, 1.0f}, {R_LIGHTMAP_INNER_WEIGHT, 0.0f}, {R_LIGHTMAP_CORE_WEIGHT, 0.25f}};
    for (const auto& [nRecord, fValue] : aDefaults)
    {
        ZelProperty* pProperty =
            std::size_t(nRecord) < aGeneratorProperties.size() ? aGeneratorProperties[std::size_t(nRecord)] : nullptr;
        // Guards the cast below, which is valid only for a spline property. A short list or a null
        // entry skips that record and leaves the others to be reset.
        if (pProperty == nullptr || !pProperty->IsSplineProperty())
            continue;
        auto& weight = *static_cast<CSplineProperty*>(pProperty);
        // Listeners are notified only when the base value really differs, while the parent curve
        // below is reset either way.
        if (weight.GetBaseValue() != fValue)
        {
            weight.SetValue(fValue);
            weight.ValueChanged();
        }
        // Must come before front(), which is undefined on an empty list of curves.
        weight.EnsureParentCurve();
        weight.GetParentCurves().front().SetPreset(knKnotPresetMax);
    }
}

// ---- State ----

SKnotGeometry* CKnotNode::GetLevel(int nLevel)
{
    // Level 0 is a member and not part of the array, so higher levels sit one place lower. With
    // two stored records, level 2 is entry 1 and level 3 gives null.
    if (nLevel == 0)
        return &m_sLod0;
    if (nLevel < 1 || std::size_t(nLevel - 1) >= m_vecLods.size())
        return nullptr;
    return m_vecLods[std::size_t(nLevel - 1)].get();
}

const SKnotGeometry* CKnotNode::GetLevel(int nLevel) const
{
    // The cast is harmless because the other overload changes nothing, and the result becomes
    // const again on return.
    return const_cast<CKnotNode*>(this)->GetLevel(nLevel);
}

// The count includes level 0: 3 creates two records, 1 or less creates none. All earlier records
// are destroyed first, even when the count stays the same, so the new ones have to be built again.
void CKnotNode::SetLodCount(int nCount)
{
    m_vecLods.clear();
    for (int i = 1; i < nCount; ++i)
        m_vecLods.push_back(std::make_unique<SKnotGeometry>());
    // Level 0 is not recreated with the others, so a collapsed mark left from before has to be
    // cleared by hand, or its parts would stay out of CollectLodParts.
    m_sLod0.m_bCollapsed = false;
}

// The generated parameter with this node's edits applied. The record number is not checked, and it
// should name a record whose row is of type 'R'; GetIntSetting is the counterpart for 'I'.
float CKnotNode::GetFloatSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetFloat(m_vecEdits);
}

std::int32_t CKnotNode::GetIntSetting(int nRecord) const
{
    return m_aParameters[std::size_t(nRecord)].GetInt(m_vecEdits);
}

float CKnotNode::EvaluateKnotCurve(int nRecord, float fX) const
{
    // Positions outside the curve take its end value: 1.3 is evaluated at 1, and -0.2 at 0.
    fX = std::clamp(fX, 0.0f, 1.0f);
    // The parameter curve is used only while the node has a generator; otherwise the shared class
    // preset answers, and this node's edits play no part.
    if (m_pGenerator != nullptr)
        return EvaluateParameterCurve(fX, nRecord);
    return KnotPresetCurve(nRecord)->Evaluate(fX, nullptr);
}
