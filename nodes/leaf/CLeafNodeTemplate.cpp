/*
 * Turns a constant table into the property records of the leaf class. Each row holds a key, type,
 * default, range, seed letter, curve presets and a set of flag bits, and FillRecords walks rows
 * and records side by side, handing each pair to FillLegacyLeafRecord. That helper spreads the
 * row's flag bits over the record's four flag bytes. A row's position is its record number, which
 * ties the table to the R_ constants used elsewhere in the class and to the numbers in
 * ClassPropertyOrder. Seed letters likewise stand for positions in ClassSeedNames.
 */
#include "nodes/leaf/CLeafNode.h"

#include "framework/ZelProperty.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

// The legacy leaf's property template as one table, one row per record in record order.
namespace
{
// The largest finite float, used as a bound for values without a real upper limit; its negative
// serves as the open lower bound.
constexpr float kfLegacyLeafBig = 3.4028235e38f;

// These bits exist only in the table. FillLegacyLeafRecord translates them one by one into
// SPropertyTemplate flags, so a new bit has no effect until it is handled there as well.
enum : std::uint32_t
{
    kLlNode = 1u << 0,         // a per-node edit re-places the node
    kLlGeometry = 1u << 1,     // a per-node edit rebuilds only its geometry
    kLlBar = 1u << 2,          // a change refreshes the property bar
    kLlReload = 1u << 3,       // a change refreshes the selection and the generation editor
    kLlRebuild = 1u << 4,      // a change rebuilds the generator's nodes
    kLlCurveOnly = 1u << 5,    // the value stays at its default; only the curves are read
    kLlAction = 1u << 6,       // a button; its per-node property is a plain check box
    kLlCheckBox = 1u << 7,     // the per-node edit is a plain check box
    kLlUnsaved = 1u << 8,      // not written to documents
    kLlClampPosition = 1u << 9,
    kLlClampProfile = 1u << 10,
    kLlMaterialList = 1u << 11,
    kLlSpline = 1u << 12,      // a curve property without curves of its own
    kLlVariance = 1u << 13,
};

// The rows are plain aggregates, so their values must follow this member order exactly. Note that
// the parent preset comes before the profile preset, while SetCurvePresets takes them the other
// way round.
struct SLegacyLeafRow
{
    const char* m_szKey;
    char m_cType;                 // 'B'oolean, 'I'nteger, 'R'eal
    float m_fDefault;
    float m_fVariance;
    float m_fMinimum;
    float m_fMaximum;
    char m_cSeed;                 // 'P'lacement, 'S'kin, 'L'evel of detail, '-' none
    std::int8_t m_nParentPreset;  // 0: no parent curve
    std::int8_t m_nProfilePreset; // 0: no profile curve
    std::uint32_t m_uFlags;
    const char* m_szEnum;
};

// Curve presets.
constexpr std::int8_t kMax = 1;
// Preset numbers are handed to SetCurvePresets unchanged, so they must match the numbers it knows.
// They are not consecutive, and 0 is kept for "no curve".
constexpr std::int8_t kLinGrowth = 4;
constexpr std::int8_t kLinDecay = 5;
constexpr std::int8_t kExpGrowth = 6;
constexpr std::int8_t kDroop = 9;
constexpr std::int8_t kRound = 10;

// Short names that keep each table row on one line. kfNone is written with both signs for a range
// open at both ends, while kfLegacyLeafBig marks rows open only at the top.
constexpr float kfNone = kfLegacyLeafBig;
constexpr std::uint32_t kN = kLlNode;
constexpr std::uint32_t kG = kLlGeometry;
constexpr std::uint32_t kV = kLlVariance;

// clang-format off
const SLegacyLeafRow kaLegacyLeafRows[CLeafNode::RECORD_COUNT] = {
    {"Leaves:Size", 'R', 4, 0.5f, 0, kfLegacyLeafBig, 'S', kMax, 0, kG | kV, nullptr},
    {"Leaves:Flip", 'B', 1, 0, 0, 1, 'S', 0, 0, kG, nullptr},
    {"Cards:Aspect ratio", 'R', 1, 0.1f, 0, kfLegacyLeafBig, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:X pivot offset", 'R', 0, 0.05f, -0.5f, 0.5f, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:Y pivot offset", 'R', 0.15f, 0.05f, -0.5f, 0.5f, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:Jitter", 'R', 0.4f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:Leaf card offset A", 'R', 0, 1, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:Leaf card offset B", 'R', 0, 1, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:Leaf card offset C", 'R', 0, 1, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Cards:Leaf card offset D", 'R', 0, 1, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Alignment", 'R', 1, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Hang", 'R', 0.5f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Up rotation", 'R', 0, 0, -kfNone, kfNone, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Out rotation", 'R', 0, 0, -kfNone, kfNone, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Right rotation", 'R', 0, 0, -kfNone, kfNone, 'S', kMax, 0, kG | kV, nullptr},
    {"Placement:Max distance", 'R', 4, 0, -kfNone, kfNone, 'P', kMax, kRound, kN | kV | kLlRebuild, nullptr},
    {"Placement:Min distance", 'R', 0.5f, 0, -kfNone, kfNone, 'P', kMax, kMax, kN | kV | kLlRebuild, nullptr},
    {"Placement:Exponent", 'R', 1, 0, -kfNone, kfNone, 'P', kMax, 0, kN | kV, nullptr},
    {"Placement:Distance", 'R', 0.5f, 0.5f, 0, 1, 'P', kMax, 0, kN | kV, nullptr},
    {"Placement:Angle", 'R', 0.35f, 0, -kfNone, kfNone, 'P', kDroop, 0, kN | kV, nullptr},
    {"Leaves:Type", 'I', 0, 0, 0, 1, 'P', 0, 0, kG | kLlMaterialList, nullptr},
    {"Lighting:Local smoothing", 'R', 0.5f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Lighting:Global reference", 'R', 1, 0, 0, kfLegacyLeafBig, 'S', kLinGrowth, 0, kG | kV | kLlCurveOnly, nullptr},
    {"Lighting:Global smoothing", 'R', 0.5f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Lighting:Card smoothing", 'R', 0.5f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Ambient Occlusion:Dimming", 'R', 0, 0, 0, 1, 'S', kLinDecay, kMax, kG | kV, nullptr},
    {"Level of Detail:Keep override", 'B', 0, 0, 0, 1, '-', 0, 0, kG, nullptr},
    {"Level of Detail:Size scale", 'R', 2, 0.1f, 0, kfLegacyLeafBig, '-', kMax, 0, kG | kV, nullptr},
    {"Level of Detail:Keep", 'R', 0.25f, 0.1f, 0, kfLegacyLeafBig, 'L', kMax, kLinDecay, kG | kV, nullptr},
    {"Level of Detail:Position influence", 'R', 1, 0, 0, 1, '-', kLinDecay, 0, kN | kLlCurveOnly | kLlRebuild | kLlClampPosition, nullptr},
    {"Level of Detail:Size influence", 'R', 0, 0, 0, 1, '-', 0, 0, kG, nullptr},
    {"Level of Detail:Fuzziness", 'R', 0.5f, 0, 0, 1, 'L', 0, 0, kG | kV | kLlCurveOnly | kLlSpline, nullptr},
    {"Lighting:Range", 'R', 0, 0, 0, 1, '-', 0, kLinGrowth, kG | kLlCurveOnly, nullptr},
    {"Placement:Spread scalar", 'R', 1, 0, 0, kfLegacyLeafBig, 'S', kMax, 0, kG | kV, nullptr},
    {"Placement:Cull scalar", 'R', 1, 0, 0, kfLegacyLeafBig, 'S', kMax, 0, kG | kV, nullptr},
    {"Placement:Edit leaf collision...", 'B', 0, 0, 0, 1, '-', 0, 0, kLlAction, nullptr},
    {"Placement:Ignore spread", 'B', 0, 0, 0, 1, '-', 0, 0, kN, nullptr},
    {"Wind:Scalar", 'R', 1, 0, -10, 10, 'S', kMax, kExpGrowth, kG | kV, nullptr},
    {"Wind:Group", 'I', 0, 0, 0, 1, '-', 0, 0, kN | kLlReload, "1|2"},
    {"Level of Detail:Mesh index", 'R', 1, 0, 0, 1, '-', kMax, kLinDecay, kN | kLlRebuild, nullptr},
    {"Wind:Edit global wind", 'B', 0, 0, 0, 1, '-', 0, 0, kN | kLlCheckBox | kLlAction, nullptr},
    {"Placement:Weld", 'B', 0, 0, 0, 1, '-', 0, 0, kN | kLlBar, nullptr},
    {"Placement:Surface adhesion", 'R', 1, 0, 0, 1, 'P', kMax, 0, kN | kV, nullptr},
    {"Meshes:Face camera", 'B', 0, 0, 0, 1, 'S', 0, 0, kG | kLlUnsaved, nullptr},
    {"Meshes:Jitter", 'R', 0, 0, -kfNone, kfNone, 'S', kMax, kMax, kG | kV, nullptr},
    {"Meshes:Orientation", 'I', 0, 0, 0, 1, '-', 0, 0, kN | kLlBar, "Default|Sky sensitive|Camera facing"},
    {"Meshes:Sensitivity:Parent", 'R', 0.8f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Sensitivity:Sky", 'R', 0.5f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Sensitivity:Angle", 'R', 0.8f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Meshes:Sensitivity:Parent amount", 'R', 0.8f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Leaves:Use actual size", 'B', 0, 0, 0, 1, 'S', 0, 0, kG | kLlBar | kLlReload, nullptr},
    {"Growth:Speed scale", 'R', 1, 0, 0, kfLegacyLeafBig, 'P', kMax, kLinGrowth, kN | kV | kLlClampProfile, nullptr},
    {"Growth:Start Scalars:Rotation", 'R', 1, 0, 0, kfLegacyLeafBig, 'P', kMax, kLinGrowth, kN | kV | kLlClampProfile, nullptr},
    {"Growth:Start Scalars:Orientation", 'R', 1, 0, 0, kfLegacyLeafBig, 'P', kMax, kLinGrowth, kN | kV | kLlClampProfile, nullptr},
    {"Growth:Timing:Orientation time", 'R', 2, 0, 0, kfLegacyLeafBig, 'P', kMax, 0, kN | kV, nullptr},
    {"Growth:Timing:Start %", 'R', 1, 0, 0, 1, 'P', kMax, 0, kN | kV, nullptr},
    {"Growth:Timing:Sync with", 'I', 0, 0, 0, 1, 'P', 0, 0, kN, "Parent|Siblings|Parent's start and end|In place"},
    {"Growth:Timing:Offset", 'R', 0, 0, -kfNone, kfNone, 'P', kMax, 0, kN | kV, nullptr},
    {"Growth:Start Scalars:Size", 'R', 0, 0, 0, 1, 'P', kMax, 0, kN | kV, nullptr},
    {"Season:Start distance", 'R', 30, 0.05f, 0, kfLegacyLeafBig, 'S', kMax, 0, kG | kV, nullptr},
    {"Season:Anatomical sensitivity", 'R', 0.8f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Season:Change duration", 'R', 0.2f, 0.05f, 0, 1, 'S', kMax, kLinGrowth, kG | kV, nullptr},
    {"Season:Life duration", 'R', 0.2f, 0.05f, 0, 2, 'S', kMax, 0, kG | kV, nullptr},
    {"Season:Visibility", 'R', 0, 0.05f, -1, 1, 'S', kMax, kMax, kG | kV, nullptr},
    {"Season:Visibility style", 'I', 0, 0, 0, 1, '-', 0, 0, kN | kLlBar, "Pop|Scale|Scale in, pop out|pop in, scale out"},
    {"Lighting:Global style", 'I', 0, 0, 0, 1, '-', 0, 0, kN | kLlBar | kLlReload, "Parent curve reference|Anatomical anchor"},
    {"Lighting:Global anchor", 'R', 0.5f, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Lighting:Per vertex smoothing", 'B', 0, 0, 0, 1, '-', 0, 0, kG, nullptr},
    {"Level of Detail:Collapse:Point %", 'R', 0.65f, 0, 0, 2, '-', kMax, 0, kG | kV, nullptr},
    {"Level of Detail:Collapse:Line %", 'R', 0.75f, 0, 0, 1, '-', kMax, 0, kG | kV, nullptr},
    {"Level of Detail:Grow:Point %", 'R', 0.8f, 0, 0, 2, '-', kMax, 0, kG | kV, nullptr},
    {"Level of Detail:Grow:Size Scale:X", 'R', 1, 0, 0, 2, '-', kMax, 0, kG | kV, nullptr},
    {"Level of Detail:Grow:Size Scale:Y", 'R', 1, 0, 0, 2, '-', kMax, 0, kG | kV, nullptr},
    {"Level of Detail:Grow:Size Scale:Z", 'R', 1, 0, 0, 2, '-', kMax, 0, kG | kV, nullptr},
    {"Lighting:Puffiness", 'R', 0, 0, 0, 1, 'S', kMax, 0, kG | kV, nullptr},
    {"Lightmap:Weight", 'R', 0, 0, 0, kfLegacyLeafBig, 'S', kMax, 0, kN | kV, nullptr},
    {"Placement:Unify orientation", 'B', 0, 0, 0, 1, '-', 0, 0, kN | kLlBar, nullptr},
};
// clang-format on

std::int32_t LegacyLeafSeedSlot(char cSeed)
{
    // The result is an index into ClassSeedNames: 'P' gives 0, the placement seed, 'S' gives 1,
    // the skin seed, and 'L' gives 2, the level of detail seed. Reordering those names without
    // changing these cases would tie properties to the wrong seed.
    switch (cSeed)
    {
    case 'P': return 0;
    case 'S': return 1;
    case 'L': return 2;
    // Covers '-' and also a mistyped letter, which therefore leaves a property without a seed
    // instead of raising an error.
    default: return -1;
    }
}

// Copies one row into one record. "Placement:Max distance", for example, gets default 4, seed slot
// 0, parent preset 1 and profile preset 10; its bits become the variance button, the value row,
// the node invalidation and the rebuild flag.
void FillLegacyLeafRecord(const SLegacyLeafRow& row, SPropertyTemplate& record)
{
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    // The type letter goes along with the numbers because the table stores each default as a
    // float, including those of Boolean and integer properties.
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = LegacyLeafSeedSlot(row.m_cSeed);
    // The bar separates names, so a name may hold commas: "Pop|Scale|Scale in, pop out|pop in,
    // scale out" gives four names. A null pointer leaves the record's list as it was.
    if (row.m_szEnum != nullptr)
        record.m_astrEnumNames = QString::fromLatin1(row.m_szEnum).split(QLatin1Char('|'));

    const std::uint32_t u = row.m_uFlags;
    // The returned bits are the starting value of the first flag byte; the tests below only add to
    // them.
    std::uint8_t uA = record.SetCurvePresets(row.m_nProfilePreset, row.m_nParentPreset);
    if (u & kLlVariance)
        uA |= SPropertyTemplate::kA4VarianceButton;
    // The one inverted test: a value row is the normal case, and the table marks the exceptions.
    // "Lighting:Range" is one, with only its curve to edit.
    if (!(u & kLlCurveOnly))
        uA |= SPropertyTemplate::kA5ValueRow;
    if (u & kLlNode)
        uA |= SPropertyTemplate::kA6InvalidateNode;
    if (u & kLlGeometry)
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    // This byte is replaced as a whole, so anything it held before is lost. The other three bytes
    // are changed bit by bit and keep what the record came with.
    record.m_uFlagsA = uA;

    if (u & kLlMaterialList)
    {
        // One row per geometry: its id (0 a card, -3 the built-in leaf), material and weight.
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi |
                            SPropertyTemplate::kB2GeometryColumn | SPropertyTemplate::kB3CardsFirst |
                            SPropertyTemplate::kB4SimpleLeaf;
        // The custom id is set for the material list alone; other records keep the one they have.
        record.m_nCustomId = 0;
    }
    // From here on the bits are independent of each other, so a row can set several: "Leaves:Use
    // actual size" asks for both the property bar refresh and the full reload.
    if (u & kLlBar)
        record.m_uFlagsB |= SPropertyTemplate::kB6RefreshPropertyBar;
    if (u & kLlReload)
        record.m_uFlagsC |= SPropertyTemplate::kC0ReloadAll;
    if (u & kLlRebuild)
        record.m_uFlagsC |= SPropertyTemplate::kC2Rebuild;
    // Used by "Level of Detail:Fuzziness", which has neither a parent nor a profile preset and so
    // gets its curve role from this flag.
    if (u & kLlSpline)
        record.m_uFlagsC |= SPropertyTemplate::kC4CurveTarget;
    if (u & kLlClampPosition)
        record.m_uFlagsC |= SPropertyTemplate::kC5PositionClamp;
    if (u & kLlClampProfile)
        record.m_uFlagsC |= SPropertyTemplate::kC6ProfileClamp;
    // Either bit is enough. "Placement:Edit leaf collision..." carries only the action bit, and
    // "Wind:Edit global wind" carries both.
    if (u & (kLlAction | kLlCheckBox))
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;
    // The only flag that takes a bit away. A row without it leaves the saved bit as the record
    // brought it.
    if (u & kLlUnsaved)
        record.m_uFlagsD &= std::uint8_t(~SPropertyTemplate::kD0Saved);
}
} // namespace

// The position of a name is the seed slot stored in the records, so new names belong at the end,
// together with a new letter in LegacyLeafSeedSlot.
std::vector<QString> CLeafNode::ClassSeedNames()
{
    return {QStringLiteral("Random Seeds:Placement"), QStringLiteral("Random Seeds:Skin"),
            QStringLiteral("Random Seeds:Level of detail")};
}

void CLeafNode::FillRecords(std::vector<SPropertyTemplate>& aRecords)
{
    // Stops at the shorter of the two, so a short vector is never overrun, and records beyond the
    // table stay as they were passed in.
    for (std::size_t i = 0; i < aRecords.size() && i < std::size(kaLegacyLeafRows); ++i)
        FillLegacyLeafRecord(kaLegacyLeafRows[i], aRecords[i]);
}

// Lists record numbers in an order of its own, apart from the record order: 41, "Placement:Weld",
// comes first, followed by 76, "Placement:Unify orientation". Each number from 0 to 76 appears
// exactly once, so a new row needs its number added here too. Moving an entry here leaves the
// record numbers unchanged, whereas moving a table row changes them.
std::vector<int> CLeafNode::ClassPropertyOrder()
{
    return {41, 76, 42, 18, 15, 16, 17, 19, 33, 34, 36, 35, 0,  50, 1,  20, 45, 46, 49, 48, 47, 43, 10, 11, 12, 13,
            14, 44, 2,  5,  3,  4,  6,  7,  8,  9,  65, 67, 22, 66, 23, 21, 24, 74, 32, 25, 37, 38, 40, 26, 27, 28,
            29, 30, 31, 39, 68, 69, 70, 71, 72, 73, 51, 58, 53, 52, 56, 55, 57, 54, 59, 60, 61, 62, 63, 64, 75};
}
