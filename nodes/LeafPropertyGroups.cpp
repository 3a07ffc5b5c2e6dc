/*
 * Expands one constant table into the property templates of the leaf classes. The caller hands
 * over a class and a list of keys; each key is looked up among the rows whose mask holds that
 * class, and the row found is written into the record at the key's own index. The order of the
 * records therefore comes from the caller's keys, not from the table. Keys without a row are
 * counted and their records left alone. Nothing is kept between calls, and the table is only read.
 */
#include "nodes/LeafPropertyGroups.h"

#include "framework/ZelProperty.h"
#include "nodes/SPropertyTemplate.h"

#include <QString>
#include <QStringList>

#include <cstring>

// Every property the leaf node types share, once. A key may have several rows when classes differ
// in an attribute; the first row whose class mask holds the class wins.
namespace
{
// The largest finite float, used where a row sets no practical limit: as the maximum above 0 for
// sizes and scales, and with both signs for amounts that may go either way. Subtracting such a
// minimum from such a maximum overflows to infinity, so a range width cannot be computed from
// these rows.
constexpr float kfLeafBig = 3.4028235e38f;

// One bit for each class, so that one row can serve several. The bits have to agree with
// LeafClassBit, which derives them from ELeafClass. A byte has room for eight classes, and a
// further class would take 8.
enum : std::uint8_t
{
    kLeafL = 1, // leaf mesh
    kLeafB = 2, // batched leaf
    kLeafC = 4, // card
    // Masks are tested with a bitwise and. kLeafLC is 1 | 4 = 5, so a batched leaf, bit 2, gets 5
    // & 2 = 0 and passes over the row, while a card gets 5 & 4 = 4 and takes it.
    kLeafLB = kLeafL | kLeafB,
    kLeafLC = kLeafL | kLeafC,
    kLeafLBC = kLeafL | kLeafB | kLeafC,
};

// One line of the table. The rows are filled by position, so the order of these fields is the
// order of the columns, and a field added in the middle would shift the values behind it in each
// row. The strings are literals that live as long as the program, so nothing here owns or frees
// memory.
struct SLeafGroupRow
{
    // Group path and name joined by colons. It is compared character for character with the
    // caller's key, so case, spaces and punctuation all count.
    const char* m_szKey;
    char m_cType;           // 'B'oolean, 'I'nteger, 'R'eal, 'A'ction button
    // A float whatever the type: booleans are 0 or 1, and whole numbers such as the 15000 of the
    // seeds are held exactly, as a float can do up to 16777216.
    float m_fDefault;
    // Anything but 0 also raises the variance button flag in FillLeafRecord. The seed rows pair a
    // default of 15000 with a variance of 15000 beside the limits 0 and 30000.
    float m_fVariance;
    // The limits are copied to the record as they stand. In rows with labels they do not count the
    // choices: "Sensitivity:Parent:Anchor" has five labels and a default of 2 beside a maximum of
    // 1.
    float m_fMinimum;
    float m_fMaximum;
    char m_cSeed;           // 'L'eaves, l'O'D, 'V'ertex colors, '-' none
    // The classes the row applies to. To give one class a different attribute, take its bit out of
    // the shared row and add a row with the same key for that class, as "Leaves:Flip" does for the
    // batched leaf.
    std::uint8_t m_uClasses;
    char m_cReaction;       // 'P' re-place, 'G' rebuild only, 'N' nothing
    std::int8_t m_nProfile; // curve preset of the profile curve, 0 none
    // A label's position is its stored value, counted from 0, so labels must not be reordered and
    // new ones belong at the end. ReadLeafVertexColors, for one, compares the vertex colour style
    // with 1, which is "Offset from parent" in "Set|Offset from parent". Null means the property
    // has no labels.
    const char* m_szEnum;   // labels separated by '|'
    // A separate name for the editor where it differs from the key. Null leaves the record's
    // editor name as it is: "Collision:Take parent" gets "Post:Take parent" for the leaf mesh and
    // the batched leaf but none for the card.
    const char* m_szEditorName;
};

// Shared by the anchor choices, with values 0 Global, 1 Deep, 2 Intermediate, 3 Local and 4 None.
// The longer puffiness list repeats these five in the same order and adds Height as 5.
// ApplyLeafGlobalLighting passes the same numbers, 3, 2, 1 and 5, as its anchor modes, so a change
// of order here has to be matched there.
constexpr const char* kszLeafAnchors = "Global|Deep|Intermediate|Local|None";

// clang-format off
const SLeafGroupRow kaLeafGroupRows[] = {
    // Forces
    {"Forces:Align:Amount", 'R', 1, 0, 0, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Forces:Align:Style", 'I', 1, 0, 0, 1, 'L', kLeafLB, 'P', 0, "None|Individual|Group", nullptr},
    {"Forces:Align:Match branch parent", 'B', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, nullptr, nullptr},
    {"Forces:Geometry:Kill action", 'I', 0, 0, 0, 1, 'L', kLeafLB, 'P', 0, "None|Quick|Accurate", nullptr},
    {"Forces:Geometry:Tolerance", 'R', 0.1f, 0, 0, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    // Leaves
    {"Leaves:Use actual size", 'B', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, nullptr, nullptr},
    {"Leaves:Size", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Leaves:+ % of parent", 'R', 0, 0, 0, kfLeafBig, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Leaves:Weld", 'B', 0, 0, 0, 1, '-', kLeafLBC, 'P', 0, nullptr, nullptr},
    {"Leaves:Keep failed welds", 'B', 1, 0, 0, 1, '-', kLeafLB, 'P', 0, nullptr, nullptr},
    {"Leaves:Cross", 'B', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, nullptr, nullptr},
    {"Leaves:Fix winding", 'B', 1, 0, 0, 1, '-', kLeafLC, 'P', 0, nullptr, nullptr},
    {"Leaves:Fix winding", 'B', 0, 0, 0, 1, '-', kLeafB, 'P', 0, nullptr, nullptr},
    {"Leaves:Flip", 'B', 1, 0, 0, 1, '-', kLeafLC, 'P', 0, nullptr, nullptr},
    {"Leaves:Flip", 'B', 1, 0, 0, 1, '-', kLeafB, 'G', 0, nullptr, nullptr},
    {"Leaves:Initial orientation", 'I', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, "Classic|Synchronized", nullptr},
    {"Leaves:Type", 'I', 0, 0, 0, 1, 'L', kLeafL, 'P', 0, nullptr, nullptr},
    {"Leaves:Type", 'I', 0, 0, 0, 1, 'L', kLeafB | kLeafC, 'G', 0, nullptr, nullptr},
    {"Leaves:Resolution:Size increase %", 'R', 1, 0, 0, 1, '-', kLeafLBC, 'P', 2, nullptr, nullptr},
    {"Leaves:Resolution:Mesh LOD", 'R', 1, 0, 0, 1, '-', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Leaves:Resolution:Mesh LOD offset", 'I', 0, 0, -2.4f, 2.4f, '-', kLeafL, 'P', 0, nullptr, nullptr},
    {"Leaves:Resolution:Mesh LOD offset", 'I', 0, 0, -2.4f, 2.4f, '-', kLeafC, 'G', 0, nullptr, nullptr},
    // Local Orientation
    {"Local Orientation:3D anchor style", 'I', 0, 0, 0, 1, 'L', kLeafLB, 'P', 0, "Legacy|Match parent", nullptr},
    {"Local Orientation:Unification", 'I', 0, 0, 0, 1, 'L', kLeafLB, 'P', 0, kszLeafAnchors, nullptr},
    {"Local Orientation:Sky influence", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Local Orientation:Fold", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Local Orientation:Align", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Local Orientation:Face", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    // Sensitivity
    {"Sensitivity:Parent:Amount", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Sensitivity:Parent:Anchor", 'I', 2, 0, 0, 1, 'L', kLeafLB, 'P', 0, kszLeafAnchors, nullptr},
    {"Sensitivity:Sky", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    // Final Adjustments
    {"Final Adjustments:Up", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Final Adjustments:Up", 'R', 0, 0, -1, 1, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    {"Final Adjustments:Right", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Final Adjustments:Right", 'R', 0, 0, -1, 1, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    {"Final Adjustments:Out", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Final Adjustments:Out", 'R', 0, 0, -1, 1, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    // Deformation
    {"Deformation:Height", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Deformation:Fold", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Deformation:Curl", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Deformation:Twist", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Deformation:Vertex:Amount", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Deformation:Vertex:Noise", 'R', 0.25f, 0, 0, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Deformation:Vertex:Seed", 'I', 15000, 15000, 0, 30000, 'L', kLeafLC, 'P', 0, nullptr, nullptr},
    {"Deformation:Scale:X", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Deformation:Scale:Y", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Deformation:Scale:Z", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    // Lighting
    {"Lighting:Style", 'I', 1, 0, 0, 1, '-', kLeafLB, 'P', 0, "Global|Local", nullptr},
    {"Lighting:Smooth", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Parent Puffiness:Amount", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Parent Puffiness:Amount", 'R', 1, 0, 0, 1, 'L', kLeafC, 'P', 1, nullptr, nullptr},
    {"Lighting:Parent Puffiness:Anchor", 'I', 1, 0, 0, 1, 'L', kLeafLB, 'P', 0, "Global|Deep|Intermediate|Local|None|Height|Surface X|Surface Y|Surface Z", nullptr},
    {"Lighting:Parent Puffiness:Anchor", 'I', 2, 0, 0, 1, 'L', kLeafC, 'P', 0, kszLeafAnchors, nullptr},
    {"Lighting:Parent Puffiness:Anchor Shift:Position", 'R', 0.5f, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Parent Puffiness:Anchor Shift:Amount", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Puffiness", 'R', 0, 0, 0, 1, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    {"Lighting:Unify", 'R', 0, 0, 0, 1, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Lighting:Adjustments:Up", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Lighting:Adjustments:Right", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Lighting:Adjustments:Out", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Lighting:World up", 'R', 0, 0, 0, 1, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Lighting:AO bias", 'R', 0, 0, 0, 1, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:Edit global settings...", 'A', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, nullptr, nullptr},
    {"Lighting:Global Adjustments:Tiny", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:Small", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:Medium", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:Large", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:Huge", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:World:Up", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    {"Lighting:Global Adjustments:World:Projectors", 'R', 0, 0, -1, 1, 'L', kLeafLB, 'P', 1, nullptr, nullptr},
    // Wind
    {"Wind:Scalar", 'R', 1, 0, -10, 10, 'L', kLeafLBC, 'G', 1, nullptr, nullptr},
    {"Wind:Cross", 'R', 0, 0, 0, 1, 'L', kLeafL, 'N', 1, nullptr, nullptr},
    {"Wind:Group", 'I', 0, 0, 0, 1, '-', kLeafLBC, 'P', 0, "1|2", nullptr},
    {"Wind:Seed", 'I', 15000, 15000, 0, 30000, 'L', kLeafLC, 'P', 0, nullptr, nullptr},
    {"Wind:Lock to parent", 'B', 1, 0, 0, 1, '-', kLeafL, 'P', 0, nullptr, nullptr},
    {"Wind:VFX:Weight", 'R', 1, 0, -10, 10, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Wind:VFX:Cross", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'N', 1, nullptr, nullptr},
    {"Wind:VFX:Group", 'I', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, "1|2", nullptr},
    {"Wind:VFX:Lock to parent", 'B', 1, 0, 0, 1, '-', kLeafL, 'P', 0, nullptr, nullptr},
    {"Wind:Games:Weight", 'R', 1, 0, -10, 10, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Wind:Games:Cross", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'N', 1, nullptr, nullptr},
    {"Wind:Games:Lock to parent", 'B', 1, 0, 0, 1, '-', kLeafL, 'P', 0, nullptr, nullptr},
    {"Wind:Legacy UE4/Quorvel:Weight", 'R', 1, 0, -10, 10, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Wind:Legacy UE4/Quorvel:Cross", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'N', 1, nullptr, nullptr},
    {"Wind:Legacy UE4/Quorvel:Lock to parent", 'B', 1, 0, 0, 1, '-', kLeafL, 'P', 0, nullptr, nullptr},
    {"Wind:Lumberyard:Weight", 'R', 1, 0, -10, 10, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Wind:Lumberyard:Cross", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'N', 1, nullptr, nullptr},
    // Growth
    {"Growth:Speed scale", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafL, 'P', 4, nullptr, nullptr},
    {"Growth:Smoothing", 'R', 0, 0, 0, 1, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Growth:Transitions:Size", 'R', 1, 0, 0, 1, 'L', kLeafL, 'P', 4, nullptr, nullptr},
    {"Growth:Transitions:Orientation style", 'I', 0, 0, 0, 1, 'L', kLeafL, 'P', 0, "Local + Sensitivity + Final|Sensitivity + Final|Final|Fold out", nullptr},
    {"Growth:Transitions:Orientation", 'R', 0, 0, -1, 1, 'L', kLeafL, 'P', 4, nullptr, nullptr},
    {"Growth:Transitions:Curl", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafL, 'P', 5, nullptr, nullptr},
    {"Growth:Transitions:Fold", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafL, 'P', 5, nullptr, nullptr},
    {"Growth:Timing:Start %", 'R', 1, 0, 0, 1, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Growth:Timing:Style", 'I', 0, 0, 0, 1, 'L', kLeafL, 'P', 0, "In place|Parent|Parent's start and end", nullptr},
    {"Growth:Timing:Offset", 'I', 0, 0, 0, 1.0e9f, 'L', kLeafL, 'P', 0, nullptr, nullptr},
    {"Growth:Noise:Wobble:Amount", 'R', 0.1f, 0, 0, 1, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Growth:Noise:Wobble:Frequency", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Growth:Noise:Seed", 'I', 15000, 15000, 0, 30000, 'L', kLeafL, 'P', 0, nullptr, nullptr},
    {"Growth:Noise:Speed:Amount", 'R', 0.5f, 0, 0, kfLeafBig, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    {"Growth:Noise:Speed:Frequency", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafL, 'P', 1, nullptr, nullptr},
    // Season
    {"Season:Start offset", 'R', 0, 0.05f, -0.25f, 0.25f, 'L', kLeafLBC, 'G', 1, nullptr, nullptr},
    {"Season:Time scale", 'R', 1, 0.05f, 0, 2, 'L', kLeafLBC, 'G', 1, nullptr, nullptr},
    {"Season:Drop time", 'R', 0.75f, 0.2f, 0, 1, 'L', kLeafLBC, 'G', 1, nullptr, nullptr},
    {"Season:Size", 'R', 0, 0, 0, kfLeafBig, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Droop", 'R', 0, 0, 0, 1, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Curl", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Fold", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Fallen:Ground duration", 'R', 0.5f, 0, 0, 2, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Fallen:Spread", 'R', 0.2f, 0, 0, 2, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Fallen:Flatten", 'R', 0.5f, 0, 0, 1, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Fallen:Slope limit", 'R', 0.5f, 0, 0, 1, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    {"Season:Fallen:Jumble", 'R', 0.1f, 0.1f, 0, 1, 'L', kLeafLB, 'G', 1, nullptr, nullptr},
    // Dynamic LOD
    {"Dynamic LOD:Weight", 'R', 1, 0, 0, kfLeafBig, 'O', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Dynamic LOD:Scale factor", 'R', 1, 0, 0, kfLeafBig, 'O', kLeafL, 'N', 1, nullptr, nullptr},
    {"Dynamic LOD:Scale factor", 'R', 1, 0, 0, kfLeafBig, 'O', kLeafC, 'P', 1, nullptr, nullptr},
    {"Dynamic LOD:Mesh index", 'R', 1, 0, 0, 1, 'O', kLeafL, 'N', 5, nullptr, nullptr},
    {"Dynamic LOD:Mesh index", 'R', 1, 0, 0, 1, '-', kLeafC, 'N', 5, nullptr, nullptr},
    // Vertex Color
    {"Vertex Color:Red:Style", 'I', 1, 0, 0, 1, '-', kLeafLBC, 'P', 0, "Set|Offset from parent", nullptr},
    {"Vertex Color:Red:Value", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'V', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Vertex Color:Red:Value", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    {"Vertex Color:Green:Style", 'I', 1, 0, 0, 1, '-', kLeafLBC, 'P', 0, "Set|Offset from parent", nullptr},
    {"Vertex Color:Green:Value", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'V', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Vertex Color:Green:Value", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    {"Vertex Color:Blue:Style", 'I', 1, 0, 0, 1, '-', kLeafLBC, 'P', 0, "Set|Offset from parent", nullptr},
    {"Vertex Color:Blue:Value", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'V', kLeafLC, 'P', 1, nullptr, nullptr},
    {"Vertex Color:Blue:Value", 'R', 0, 0, -kfLeafBig, kfLeafBig, 'L', kLeafB, 'P', 1, nullptr, nullptr},
    {"Vertex Color:Mesh Asset:Style", 'I', 0, 0, 0, 1, '-', kLeafLBC, 'P', 0, "Interpolate|Add", nullptr},
    {"Vertex Color:Mesh Asset:Contribution", 'R', 0, 0, 0, 1, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
    // Collision
    {"Collision:Take parent", 'B', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, nullptr, "Post:Take parent"},
    {"Collision:Take parent", 'B', 0, 0, 0, 1, '-', kLeafC, 'P', 0, nullptr, nullptr},
    {"Collision:Also remove descendants", 'B', 0, 0, 0, 1, '-', kLeafL, 'P', 0, nullptr, "Post:Take descendants"},
    {"Collision:Style", 'I', 0, 0, 0, 1, '-', kLeafLB, 'P', 0, "Everything|Ignore siblings|Knock out others only|Nothing", "Post:Collision:Style"},
    {"Collision:Style", 'I', 0, 0, 0, 1, '-', kLeafC, 'P', 0, "Everything|Ignore siblings|Knock out others only|Nothing", nullptr},
    {"Collision:Ignore parent", 'B', 0, 0, 0, 1, '-', kLeafL, 'P', 0, nullptr, "Post:Collision:Ignore parent"},
    {"Post:Collision:Ignore parent", 'B', 0, 0, 0, 1, '-', kLeafB, 'P', 0, nullptr, nullptr},
    {"Collision:Weight", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafLB, 'N', 1, nullptr, "Post:Collision:Weight"},
    {"Collision:Weight", 'R', 1, 0, 0, kfLeafBig, 'L', kLeafC, 'N', 1, nullptr, nullptr},
    {"Collision:Pivot threshold", 'R', 0.2f, 0, 0, 2, 'L', kLeafL, 'N', 1, nullptr, "Post:Collision:Pivot threshold"},
    {"Collision:Pivot threshold", 'R', 0.2f, 0, 0, 1, 'L', kLeafB, 'N', 1, nullptr, "Post:Collision:Pivot threshold"},
    {"Collision:Sphere threshold", 'R', 0.2f, 0, 0, 1, 'L', kLeafL, 'N', 1, nullptr, "Post:Collision:Sphere threshold"},
    {"Collision:Sphere threshold", 'R', 0.75f, 0, 0, 1, 'L', kLeafC, 'N', 1, nullptr, nullptr},
    // Shade Pruning
    {"Shade Pruning:Style", 'I', 1, 0, 0, 1, '-', kLeafLB, 'P', 0, "None|Interior|Exterior", "Post:Shade Pruning:Style"},
    {"Shade Pruning:Style", 'I', 1, 0, 0, 1, '-', kLeafC, 'P', 0, "None|Interior|Exterior", nullptr},
    {"Shade Pruning:Threshold", 'R', 0.2f, 0, 0, 1, 'L', kLeafLB, 'N', 1, nullptr, "Post:Shade Pruning:Threshold"},
    {"Shade Pruning:Threshold", 'R', 0.2f, 0, 0, 1, 'L', kLeafC, 'N', 1, nullptr, nullptr},
    // Lightmap
    {"Lightmap:Weight", 'R', 0, 0, 0, kfLeafBig, 'L', kLeafLBC, 'P', 1, nullptr, nullptr},
};
// clang-format on

std::uint8_t LeafClassBit(ELeafClass eClass)
{
    // Gives 1, 2 and 4 for enum values 0, 1 and 2. The table masks only fit while ELeafClass
    // numbers leaf mesh, batched leaf and card in that order from 0. The cast is needed because
    // the shift yields an unsigned int.
    return std::uint8_t(1u << eClass);
}

// Walks the table from the top and returns a pointer into it, which stays valid for the whole run
// and must not be freed. For "Leaves:Flip" and a batched leaf, the first row has mask 5 and is
// passed over, the second has mask 2 and is returned, so that class gets reaction 'G' where the
// others get 'P'. The key must be a terminated string, as strcmp reads it.
const SLeafGroupRow* FindLeafGroupRow(ELeafClass eClass, const char* szKey)
{
    for (const SLeafGroupRow& row : kaLeafGroupRows)
    {
        // The cheap mask test comes first, so strings are compared only for rows of this class.
        if ((row.m_uClasses & LeafClassBit(eClass)) != 0 && std::strcmp(row.m_szKey, szKey) == 0)
            return &row;
    }
    // Also reached when the key exists for other classes only: "Lighting:Unify" has the leaf
    // mesh's bit alone, so a card gets null for it.
    return nullptr;
}

// The batched leaf has the leaves' seed only; the other two number theirs Leaves, LOD, Vertex colors.
std::int32_t LeafSeedSlot(ELeafClass eClass, char cSeed)
{
    // The same property can draw from different seeds: "Vertex Color:Red:Value" is 'V' for the
    // leaf mesh and gets slot 2, but has its own 'L' row for the batched leaf and gets slot 0.
    switch (cSeed)
    {
    case 'L':
        return 0;
    case 'O':
        return eClass == LEAF_CLASS_BATCHED ? 0 : 1;
    case 'V':
        return eClass == LEAF_CLASS_BATCHED ? 0 : 2;
    default:
        // Reached by '-', and by any letter not listed above, so a new seed letter needs its own
        // case or its rows end up without a seed.
        return -1;
    }
}

// Expects a record in its initial state. Only the A flags are assigned; the B, D and E flags are
// added to what is there, and null names or labels write nothing, so a record filled before would
// keep leftovers from its earlier row.
void FillLeafRecord(ELeafClass eClass, const SLeafGroupRow& row, SPropertyTemplate& record)
{
    // Latin-1 maps each byte to one character, so the table's strings have to stay within that
    // set; a multi-byte UTF-8 character would turn into several wrong ones.
    record.m_strKey = QString::fromLatin1(row.m_szKey);
    if (row.m_szEditorName != nullptr)
        record.m_strEditorName = QString::fromLatin1(row.m_szEditorName);
    // The type letter goes along because the row holds its default as a float whatever the
    // property's type.
    record.SetTypedDefault(row.m_cType, row.m_fDefault, row.m_fVariance);
    record.m_fMinimum = row.m_fMinimum;
    record.m_fMaximum = row.m_fMaximum;
    record.m_nSeedSlot = LeafSeedSlot(eClass, row.m_cSeed);
    // "1|2" becomes the two names "1" and "2" with the values 0 and 1, so the wind group labelled
    // 1 is stored as 0.
    if (row.m_szEnum != nullptr)
        record.m_astrEnumNames = QString::fromLatin1(row.m_szEnum).split(QLatin1Char('|'));

    // SetCurvePresets works on the record and also returns flag bits, which have to be merged
    // here: the assignment to m_uFlagsA further down replaces the whole byte, and bits not in uA
    // by then are lost.
    std::uint8_t uA = SPropertyTemplate::kA5ValueRow | record.SetCurvePresets(row.m_nProfile, 0);
    // "Season:Drop time" with a variance of 0.2 gets the button, "Season:Size" with 0 does not.
    if (row.m_fVariance != 0.0f)
        uA |= SPropertyTemplate::kA4VarianceButton;
    // Placing a leaf again also changes its geometry, so 'P' raises both flags and 'G' only the
    // second. 'N', as in "Collision:Weight", raises neither.
    if (row.m_cReaction == 'P')
        uA |= SPropertyTemplate::kA6InvalidateNode | SPropertyTemplate::kA7InvalidateGeometry;
    else if (row.m_cReaction == 'G')
        uA |= SPropertyTemplate::kA7InvalidateGeometry;
    record.m_uFlagsA = uA;
    // An action button is marked in the D flags on top of the default that SetTypedDefault stored
    // for its type letter.
    if (row.m_cType == 'A')
        record.m_uFlagsD |= SPropertyTemplate::kD3PlainBoolean;

    // A row of the type table holds a material, and for the mesh-placing leaf types a mesh too.
    if (std::strcmp(row.m_szKey, "Leaves:Type") == 0)
    {
        // These flags hang on the key itself, not on a table column, so renaming "Leaves:Type" in
        // the table means changing the comparison here too. Both of the key's rows pass through,
        // the leaf mesh's and the one shared by batched leaf and card.
        record.m_uFlagsB |= SPropertyTemplate::kB0MaterialList | SPropertyTemplate::kB1Multi;
        if (eClass != LEAF_CLASS_CARD)
            record.m_uFlagsE |= SPropertyTemplate::kE2MeshColumn;
    }
}
} // namespace

// Key i fills record i, so the two lists run in parallel and the caller must size aRecords
// beforehand; it is never grown here. With three keys and two records the loop stops after the
// second, and the third key is neither filled nor counted as missing. A result of 0 therefore
// speaks only for the keys that had a record.
int FillLeafPropertyRecords(ELeafClass eClass, const char* const* aszKeys, int nCount,
                            std::vector<SPropertyTemplate>& aRecords)
{
    int nMissing = 0;
    // A count of 0 or less ends the loop at once and returns 0. As i starts at 0, the cast never
    // meets a negative number.
    for (int i = 0; i < nCount && std::size_t(i) < aRecords.size(); ++i)
    {
        const SLeafGroupRow* pRow = FindLeafGroupRow(eClass, aszKeys[i]);
        if (pRow == nullptr)
        {
            // The record of an unknown key stays as it came and its index is not reused, so the
            // keys after it still land in their own records.
            ++nMissing;
            continue;
        }
        FillLeafRecord(eClass, *pRow, aRecords[std::size_t(i)]);
    }
    return nMissing;
}

// Uses the same lookup as FillLeafPropertyRecords, so it is true exactly for the keys that
// function would find. "Wind:Cross" is true for the leaf mesh and false for the other two classes.
bool LeafClassHasProperty(ELeafClass eClass, const char* szKey)
{
    return FindLeafGroupRow(eClass, szKey) != nullptr;
}
