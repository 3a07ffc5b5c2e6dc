/*
 * Forms the root of the node tree and holds the settings that apply to the tree as a whole, from
 * shape and level of detail to collision, lightmap and file options. The constructor makes a cage
 * node that the root owns, and the root passes its generator and requests for geometry on to it.
 * FillRecords describes the settings by index, ClassPropertyOrder gives their display order, and
 * FindRecord leads from a property back to its index. WriteExtraXml and ReadExtraXml carry the
 * radius and the free key and value pairs of the tree.
 */
#include "nodes/structural/CStartNode.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/NodeTypes.h"
#include "nodes/SPropertyTemplate.h"

#include <QStringList>

#include <cfloat>
#include <string>

namespace
{
const SNodeTypeRegistration s_startNodeRegistration("CStartNode", []() -> CNode* { return new CStartNode; });


// The billboard atlas sizes from 4096x4096 down to 128x128, each step halving the longer side.
QStringList AtlasSizeNames()
{
    QStringList astrNames;
    int nWidth = 4096;
    int nHeight = 4096;
    do
    {
        astrNames.append(QStringLiteral("%1x%2").arg(nWidth).arg(nHeight));
        // With equal sides the width is halved, otherwise the taller height, so the sizes run
        // 4096x4096, 2048x4096, 2048x2048, 1024x2048, 1024x1024 and so on. After 128x128 the width
        // falls to 64 and the loop ends with eleven names. Their positions are the stored values
        // of "Compile:Billboard atlas size".
        if (nWidth < nHeight)
            nHeight /= 2;
        else
            nWidth /= 2;
    } while (nWidth > 64);
    return astrNames;
}

} // namespace

CStartNode::CStartNode()
{
    for (SNodeParameter& parameter : m_aParameters)
        parameter.Reset();
    // Set before the cage is made, so the root's settings are already reachable when the cage is
    // created.
    m_pParameters = m_aParameters.data();
    // The cage reads the root's "Subdivision:Level" and "Subdivision:Relax" (records 46 and 45).
    m_pCage.reset(CreateNodeOfType(QString::fromLatin1(GetNodeTypeIdentity(NODE_TYPE_CAGE).m_szClassName)));
}

CStartNode::~CStartNode() = default;

// ---- Identity ----

void CStartNode::SetSelected(bool /*bSelected*/)
{
}

bool CStartNode::IsTreeRoot() const
{
    return true;
}

void CStartNode::OnGeneratorReset(CGenerator* pGenerator)
{
    // The nodes made by this generator go first; the mark then records that the root's set of
    // children is no longer current.
    EraseGeneratedBy(pGenerator);
    SetState(NS_CHILDREN_DIRTY, true);
}

float CStartNode::GetRadiusForChildren() const
{
    // The small addition keeps the value above zero even at the lowest permitted radius: 0 becomes
    // 0.001, and the default of 10 becomes about 10.001.
    return GetRadius() + 0.001f;
}

bool CStartNode::IsRootLike() const
{
    return true;
}

bool CStartNode::ShowsGenerationProperties() const
{
    return false;
}

void CStartNode::SetGenerator(CGenerator* pGenerator)
{
    CNode::SetGenerator(pGenerator);
    // The cage is held in its own member, so it is told of the new generator here; without this it
    // would keep the former one.
    if (m_pCage)
        m_pCage->SetGenerator(pGenerator);
}

bool CStartNode::OwnsCage() const
{
    return true;
}

CNode* CStartNode::GetCage() const
{
    // The root keeps ownership; callers get a plain pointer that must not be deleted or used after
    // the root is gone.
    return m_pCage.get();
}

CNode* CStartNode::GetSubdivisionCage() const
{
    // Asks the cage for its own subdivision cage, which need not be the node GetCage returns. Null
    // when there is no cage.
    return m_pCage ? m_pCage->GetSubdivisionCage() : nullptr;
}

void CStartNode::AddGeometryBatches(IExportGeometrySink& geometry)
{
    // The root adds nothing of its own here; without a cage the sink receives no batches from it.
    if (m_pCage)
        m_pCage->AddGeometryBatches(geometry);
}

// ---- Class template ----

std::vector<QString> CStartNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Physics")};
}

// In index order; every record but the leaf seed has no variance switch.
void CStartNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    using R = CStartNode;
    const QStringList astrTriangleQuads = {QStringLiteral("Triangles"), QStringLiteral("Quads")};

    // The helpers return a pointer into aRecords so that flags can be added to the same record.
    // The vector must already hold RECORD_COUNT entries and must not be resized while these
    // pointers are in use.
    auto Real = [&](int nIndex, const char* szKey, float fDefault, float fMinimum, float fMaximum) {
        SPropertyTemplate& record = aRecords[size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.m_nType = PT_REAL;
        record.m_defaultValue.SetFloat(fDefault);
        record.m_fMinimum = fMinimum;
        record.m_fMaximum = fMaximum;
        return &record;
    };
    // The bounds are floats even for integers, which is exact for the limits used here: 10000000
    // lies below 2^24, up to which a float holds each whole number.
    auto Integer = [&](int nIndex, const char* szKey, std::int32_t nDefault, float fMinimum, float fMaximum) {
        SPropertyTemplate& record = aRecords[size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.m_nType = PT_INTEGER;
        record.m_defaultValue.SetInt(nDefault);
        record.m_fMinimum = fMinimum;
        record.m_fMaximum = fMaximum;
        return &record;
    };
    // Enumerated integers keep the constructor's range: the names bound them.
    auto Choice = [&](int nIndex, const char* szKey, std::int32_t nDefault, const QStringList& astrNames) {
        SPropertyTemplate& record = aRecords[size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.m_nType = PT_INTEGER;
        record.m_defaultValue.SetInt(nDefault);
        record.m_astrEnumNames = astrNames;
        return &record;
    };
    auto Boolean = [&](int nIndex, const char* szKey, bool bDefault) {
        SPropertyTemplate& record = aRecords[size_t(nIndex)];
        record.m_strKey = QString::fromLatin1(szKey);
        record.m_nType = PT_BOOLEAN;
        record.m_defaultValue.SetBool(bDefault);
        return &record;
    };
    auto RefreshSheet = [](SPropertyTemplate* pRecord) { pRecord->m_uFlagsC |= SPropertyTemplate::kC0ReloadAll; };
    auto Rebuild = [](SPropertyTemplate* pRecord, bool bGeometry) {
        // The node flag is set in both cases; bGeometry only adds the geometry flag to it.
        pRecord->m_uFlagsA |= SPropertyTemplate::kA6InvalidateNode;
        if (bGeometry)
            pRecord->m_uFlagsA |= SPropertyTemplate::kA7InvalidateGeometry;
    };
    // Edited as a curve alone, drawn in the curve editor's alternate colour.
    auto CurveOnly = [](SPropertyTemplate* pRecord, int nPreset) {
        // The complement is computed as an int, so the cast brings it back to the width of the
        // flag byte. Clearing the value row is what sets this helper apart from ValueAndCurve,
        // which sets it.
        pRecord->m_uFlagsA &= std::uint8_t(~SPropertyTemplate::kA5ValueRow);
        pRecord->m_uFlagsA |= SPropertyTemplate::kA0ProfileCurve | SPropertyTemplate::kA3SecondEditorColor;
        pRecord->m_nProfileCurvePreset = nPreset;
    };
    auto ValueAndCurve = [](SPropertyTemplate* pRecord, int nPreset) {
        pRecord->m_uFlagsA |= SPropertyTemplate::kA0ProfileCurve | SPropertyTemplate::kA5ValueRow;
        pRecord->m_nProfileCurvePreset = nPreset;
    };
    constexpr int knPresetMax = 1;
    constexpr int knPresetLinearGrowth = 4;
    constexpr int knPresetDroop = 9;

    // Shape, global and subdivision.
    Rebuild(Real(R::R_RADIUS, "Shape:Radius", 10.0f, 0.0f, FLT_MAX), false);
    Rebuild(Real(R::R_SINK, "Shape:Sink", 0.0f, -FLT_MAX, FLT_MAX), false);
    Rebuild(Real(R::R_ROLL, "Shape:Roll", 0.0f, -FLT_MAX, FLT_MAX), false);
    Integer(R::R_RANDOMIZE_WITH_SEED, "Global:Randomize with seed", 0, 0.0f, 10000000.0f);
    SPropertyTemplate* pRelax = Real(R::R_SUBDIVISION_RELAX, "Subdivision:Relax", 0.25f, 0.0f, 1.0f);
    ValueAndCurve(pRelax, knPresetLinearGrowth);
    Rebuild(pRelax, true);
    pRelax->m_nSeedSlot = 0;
    SPropertyTemplate* pLevel = Integer(R::R_SUBDIVISION_LEVEL, "Subdivision:Level", 0, 0.0f, 12.0f);
    Rebuild(pLevel, true);
    pLevel->m_nSeedSlot = 0;
    SPropertyTemplate* pVertexColors = Boolean(R::R_VERTEX_COLORS, "Compute Flags:Vertex colors", false);
    // The key stays under "Compute Flags:", while the editor name puts the switch beside the
    // colour channels. FindRecord compares keys, so the editor name does not find this record.
    pVertexColors->m_strEditorName = QStringLiteral("Vertex Color:Compute");
    RefreshSheet(pVertexColors);
    Rebuild(Real(R::R_VERTEX_COLOR_RED, "Vertex Color:Red", 0.0f, 0.0f, 1.0f), true);
    Rebuild(Real(R::R_VERTEX_COLOR_GREEN, "Vertex Color:Green", 0.0f, 0.0f, 1.0f), true);
    Rebuild(Real(R::R_VERTEX_COLOR_BLUE, "Vertex Color:Blue", 0.0f, 0.0f, 1.0f), true);
    // The helpers cover numbers, choices and switches, so this text record is filled by hand.
    SPropertyTemplate& userData = aRecords[R::R_USER_DATA];
    userData.m_strKey = QStringLiteral("Arborvane SDK:User data");
    userData.m_nType = PT_STRING;
    RefreshSheet(Boolean(R::R_EDIT_SCRIPT, "Rules:Edit script...", false));
    Rebuild(Boolean(R::R_UNIFY_CHILD_ORIENTATIONS, "Shape:Unify child orientations", false), false);

    // Level of detail and compiling.
    Integer(R::R_LOD_COUNT, "Level of Detail:Count", 3, 1.0f, 10000.0f);
    // The four distances ascend by default, 100, 300, 400 and 500, but their ranges are set one by
    // one and do not tie them to each other.
    Real(R::R_LOD_NEAR, "Level of Detail:Near", 100.0f, 0.0f, FLT_MAX);
    Real(R::R_LOD_FAR, "Level of Detail:Far", 300.0f, 0.0f, FLT_MAX);
    Real(R::R_LOD_BILLBOARD_START, "Level of Detail:Billboard start", 400.0f, 0.0f, FLT_MAX);
    Real(R::R_LOD_BILLBOARD_END, "Level of Detail:Billboard end", 500.0f, 0.0f, FLT_MAX);
    Choice(R::R_LOD_PREVIEW_STYLE, "Level of Detail:Preview style", 0,
           {QStringLiteral("Manual"), QStringLiteral("Use screen area"), QStringLiteral("Use distances")});
    Real(R::R_LOD_TRANSITION_RANGE, "Level of Detail:Transition range", 1.0f, 0.0f, 1.0f);
    RefreshSheet(Boolean(R::R_LOD_ENABLED, "Level of Detail:Enabled", false));
    Real(R::R_LOD_SCREEN_AREA_SCALE, "Level of Detail:Screen area scale", 1.0f, 0.0f, 5.0f);
    RefreshSheet(Boolean(R::R_MAKE_BILLBOARDS, "Compile:Make billboards", true));
    RefreshSheet(Boolean(R::R_HORIZONTAL_BILLBOARD, "Compile:Horizontal billboard", true));
    // Default 4 is the fifth name from AtlasSizeNames, 1024x1024. A change to that list shifts the
    // meaning of values already stored.
    Choice(R::R_ATLAS_SIZE, "Compile:Billboard atlas size", 4, AtlasSizeNames());

    // Dynamic level of detail.
    Integer(R::R_DYNAMIC_LOD_NUMBER, "Dynamic LOD:Number", 1, 1.0f, 10000.0f);
    // The value is fixed at a default of 1 with no row to edit it, so the curve alone shapes the
    // result between 0 and 1.
    CurveOnly(Real(R::R_DYNAMIC_LOD_BRANCHES, "Dynamic LOD:Branches", 1.0f, 0.0f, 1.0f), knPresetDroop);
    CurveOnly(Real(R::R_DYNAMIC_LOD_LEAVES, "Dynamic LOD:Leaves", 1.0f, 0.0f, 1.0f), knPresetDroop);
    CurveOnly(Real(R::R_DYNAMIC_LOD_FRONDS, "Dynamic LOD:Fronds", 1.0f, 0.0f, 1.0f), knPresetDroop);
    RefreshSheet(Boolean(R::R_DYNAMIC_LOD_ENABLED, "Dynamic LOD:Enabled", false));
    // Unlike the neighbouring curves, this one keeps its value row, and its minimum of 1 rules out
    // a scale that shrinks.
    ValueAndCurve(Real(R::R_DYNAMIC_LOD_GROW_SCALE, "Dynamic LOD:Leaf Settings:Grow scale", 2.0f, 1.0f, FLT_MAX),
                  knPresetMax);
    CurveOnly(Real(R::R_DYNAMIC_LOD_DECORATIONS, "Dynamic LOD:Decorations", 1.0f, 0.0f, 1.0f), knPresetDroop);
    Real(R::R_DYNAMIC_LOD_JUMBLE, "Dynamic LOD:Leaf Settings:Jumble", 0.1f, 0.0f, FLT_MAX);
    // The seed flag is added through the returned pointer. This is also the record that the loop
    // at the end leaves out.
    Integer(R::R_DYNAMIC_LOD_SEED, "Dynamic LOD:Leaf Settings:Seed", 15000, 0.0f, 30000.0f)->m_uFlagsE |=
        SPropertyTemplate::kE1Seed;

    // Leaf and proxy collision.
    Real(R::R_LEAF_CULL_TOLERANCE, "Leaf Collision:Cull tolerance", 0.45f, 0.0f, FLT_MAX);
    Boolean(R::R_LEAF_CULL, "Leaf Collision:Cull", false);
    Boolean(R::R_LEAF_SPREAD_OUT, "Leaf Collision:Spread out", false);
    Boolean(R::R_LEAF_RESTORE_CULLED, "Leaf Collision:Restore culled", false);
    Real(R::R_LEAF_SPREAD_FACTOR, "Leaf Collision:Spread factor", 1.0f, 0.0f, FLT_MAX);
    // The names must follow the order of the enumeration that supplies the default; "Cull then
    // spread" is the last one, at position 4.
    Choice(R::R_LEAF_AUTOMATIC, "Leaf Collision:Automatic", R::LEAF_CULL_THEN_SPREAD,
           {QStringLiteral("None"), QStringLiteral("Cull"), QStringLiteral("Spread"),
            QStringLiteral("Spread then cull"), QStringLiteral("Cull then spread")});
    Boolean(R::R_LEAF_RESTORE_SPREAD, "Leaf Collision:Restore spread", false);
    RefreshSheet(Boolean(R::R_LEAF_ENABLED, "Leaf Collision:Enabled", false));
    Choice(R::R_LEAF_STYLE, "Leaf Collision:Style", 2,
           {QStringLiteral("Classic"), QStringLiteral("Accelerated"), QStringLiteral("Best guess")});
    RefreshSheet(Boolean(R::R_LEAF_VIEW_BASED, "Leaf Collision:View based", false));
    Choice(R::R_LEAF_COLLISION_TEST, "Leaf Collision:Collision test", 0,
           {QStringLiteral("Favor speed"), QStringLiteral("Favor accuracy")});
    RefreshSheet(Boolean(R::R_LEAF_CULL_SIBLINGS, "Leaf Collision:Cull siblings", true));
    Boolean(R::R_PROXY_AUTOMATIC, "Proxy Collision:Automatic", false);
    Boolean(R::R_PROXY_CULL, "Proxy Collision:Cull", false);
    Boolean(R::R_PROXY_RESTORE_CULLED, "Proxy Collision:Restore culled", false);
    Real(R::R_PROXY_SCALE, "Proxy Collision:Scale", 1.0f, 0.0f, FLT_MAX);

    // Lightmap, file, output and degradation.
    Choice(R::R_LIGHTMAP_RESOLUTION, "Lightmap:Target resolution", 3,
           {QStringLiteral("16"), QStringLiteral("32"), QStringLiteral("64"), QStringLiteral("128"),
            QStringLiteral("256"), QStringLiteral("512"), QStringLiteral("1024"), QStringLiteral("2048"),
            QStringLiteral("4096")});
    // Here the value n stands for a factor of 2^n, so 0 keeps the target resolution.
    Choice(R::R_LIGHTMAP_MULTIPLIER, "Lightmap:Display multiplier", 0,
           {QStringLiteral("x1 (Same as target)"), QStringLiteral("x2"), QStringLiteral("x4"), QStringLiteral("x8")});
    Real(R::R_LIGHTMAP_WORLD_SCALE, "Lightmap:World units scale", 30.48f, 0.0f, FLT_MAX);
    Boolean(R::R_FILE_COMPRESSION, "File:Use compression", true);
    RefreshSheet(Boolean(R::R_FILE_EMBED_GEOMETRY, "File:Embed geometry", true));
    Boolean(R::R_FILE_AO_ON_LOAD, "File:Compute AO on load", false);
    Boolean(R::R_FILE_FIX_LEAF_WINDING, "File:Fix leaf winding", false);
    Boolean(R::R_FILE_COMPATIBILITY, "File:Maximize compatibility", false);
    Choice(R::R_QUADS_BRANCHES, "Generation:Geometry:Branches/Caps", 0, astrTriangleQuads);
    Choice(R::R_QUADS_LEAVES, "Generation:Geometry:Leaves/Fronds/Meshes", 0, astrTriangleQuads);
    Choice(R::R_QUADS_SUBDIVISION, "Generation:Geometry:Subdivision", 0, astrTriangleQuads);
    RefreshSheet(Boolean(R::R_DEGRADATION_ENABLED, "Interactive Degradation:Enabled", false));
    Boolean(R::R_LOW_DETAIL_NAVIGATION, "Interactive Degradation:Low detail navigation", false);

    for (int i = 0; i < R::RECORD_COUNT; ++i)
    {
        // The switch is cleared in one place for all records rather than in each helper, so a
        // record added later is covered as long as its index lies below RECORD_COUNT.
        if (i != R::R_DYNAMIC_LOD_SEED)
            aRecords[size_t(i)].m_uFlagsA &= std::uint8_t(~SPropertyTemplate::kA4VarianceButton);
    }
}

std::vector<int> CStartNode::ClassPropertyOrder()
{
    // The generator inserts its random-seed block before the first entry, so it comes before
    // "Rules:Edit script...".
    return {61, 30, 31, 32, 0,  1,  2,  62, 46, 45, 10, 8,  3,  4,  5,  6,  7,  9,  39, 51, 47,
            48, 53, 49, 50, 52, 58, 59, 34, 35, 36, 60, 40, 41, 42, 54, 55, 56, 57, 18, 33, 16,
            15, 13, 17, 11, 38, 12, 14, 37, 44, 26, 29, 27, 28, 19, 20, 43, 21, 22, 23, 24, 25};
}

int CStartNode::FindRecord(const ZelProperty* pProperty) const
{
    if (pProperty == nullptr)
        return -1;
    const QString strKey = pProperty->GetName();
    // A plain search in index order with an exact comparison, so letter case matters. The position
    // found is the record index, and -1 stands for both a null property and an unknown key.
    const std::vector<SPropertyTemplate>& aRecords = GetPropertyTemplates();
    for (size_t i = 0; i < aRecords.size(); ++i)
    {
        if (aRecords[i].m_strKey == strKey)
            return int(i);
    }
    return -1;
}

// ---- Own properties and toolbar ----

bool CStartNode::IsPropertyShown(ZelProperty* /*pProperty*/)
{
    // The answer does not depend on the argument, so not one of the root's properties is shown
    // through this test.
    return false;
}

void CStartNode::BuildToolbarGroups(std::vector<SToolbarGroup>& aGroups,
                                    const std::vector<ZelProperty*>* /*pGeneratorProperties*/)
{
    // Groups already in the list are dropped, so the caller gets just the four below.
    aGroups.clear();
    aGroups.push_back({QStringLiteral("Gen"), QStringLiteral("Generation:"), QString(), QString()});
    aGroups.push_back({QStringLiteral("Shape"), QStringLiteral("Shape:"), QString(), QString()});
    aGroups.push_back({QStringLiteral("LOD"), QStringLiteral("Dynamic LOD:"), QString(), QString()});
    aGroups.push_back(
        {QStringLiteral("Collision"), QStringLiteral("Leaf Collision:|Proxy Collision:"), QString(), QString()});
}

// ---- Document data ----

void CStartNode::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    // The base class writes first, and the root's values follow in the same element.
    CNode::WriteExtraXml(xml);
    xml.SetChildFloat("m_fRadius", m_fRadius);
    xml.SetChildBool("LOD_enabled", GetBoolSetting(R_LOD_ENABLED));
    xml.SetChildFloat("LOD_near", GetFloatSetting(R_LOD_NEAR));
    xml.SetChildFloat("LOD_far", GetFloatSetting(R_LOD_FAR));
    xml.SetChildFloat("LOD_BB_start", GetFloatSetting(R_LOD_BILLBOARD_START));
    xml.SetChildFloat("LOD_BB_end", GetFloatSetting(R_LOD_BILLBOARD_END));
    xml.SetChildBool("GeometryEmbedded", GetBoolSetting(R_FILE_EMBED_GEOMETRY));
    // Nothing was opened on failure, so the function leaves without ExitChild. The same holds for
    // an item that cannot be opened, where the loop simply goes on. The element is opened even
    // when there are no pairs to write.
    if (!xml.BeginChild("TreeInfo"))
        return;
    for (const auto& [strKey, strValue] : m_mapTreeInformation)
    {
        if (!xml.BeginChild("Item"))
            continue;
        // Keys and values pass through UTF-8 here and back again in ReadExtraXml, so text outside
        // ASCII survives.
        xml.SetAttributeString("Key", strKey.toStdString());
        xml.SetAttributeString("Value", strValue.toStdString());
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CStartNode::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    // A document without the entry gives a radius of 0, not the 10 that "Shape:Radius" has as its
    // default.
    m_fRadius = xml.GetChildFloat("m_fRadius", 0.0f);
    // Cleared before the lookup, so a document without "TreeInfo" does not leave pairs from an
    // earlier reading behind.
    m_mapTreeInformation.clear();
    if (xml.EnterChild("TreeInfo"))
    {
        // An empty "TreeInfo" skips the inner block, and with it the inner ExitChild, so each
        // successful step into a child has exactly one step back.
        if (xml.EnterFirstChild())
        {
            do
            {
                if (!xml.IsName("Item"))
                    continue;
                const std::string strKey = xml.GetAttributeString("Key", "");
                const std::string strValue = xml.GetAttributeString("Value", "");
                // Both parts are required. A pair with an empty value can be written by
                // WriteExtraXml but is not taken up again here.
                if (strKey.empty() || strValue.empty())
                    continue;
                // A repeated key keeps the last value.
                m_mapTreeInformation[QString::fromStdString(strKey)] = QString::fromStdString(strValue);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // The base class reads last, once the steps back have returned the reader to the element it
    // was given.
    CNode::ReadExtraXml(xml);
}
