/*
 * Describes the export options in one table and reads, writes and shows them through it. A row
 * joins a number, a label, a settings key, a kind and two accessors on SExportOptions; Entry
 * relies on the number being the row's position. Read starts from the defaults, takes the stored
 * values of the shown options, resets those that others switch off and lists the keys it did not
 * use. Write stores choices by name, as Read accepts them. Option, GetField, SetField and
 * ValueText give callers the same rows without exposing the table.
 */
#include "export/ExportOptionKeys.h"

#include "framework/ZelProperty.h"
#include "geometry/CTreeGeometryExporter.h"

#include <QVariant>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{

// Decides how a value is checked, stored and shown. Read, Write, Option and ValueText each switch
// over it, so a new kind needs a case in all four.
enum EKind
{
    KIND_BOOL,
    KIND_CHOICE, // an integer field, stored by choice name or number
    KIND_REAL,
    KIND_TEXT,   // a text field, stored as it is
};

// One table row, filled by position in Table, so the members have to keep this order. Only the
// last one may be left out of a row.
struct SOptionKey
{
    // Equal to the row's index in Table. Entry indexes by it, while Read and Write look it up in
    // the caller's set.
    int m_nNumber;
    // The label goes out through Option; settings are found by m_pKey alone, so changing a key
    // makes values stored under the old one unreadable.
    const char* m_pName;
    // Null for the display rows that are never stored.
    const char* m_pKey;
    EKind m_eKind;
    // For KIND_CHOICE the position in this list picks the value. For KIND_TEXT a filled list
    // restricts the names Read takes, and an empty one lets any text through.
    std::vector<const char*> m_apChoices;
    // Values of the choices; empty when a choice's value is its position.
    std::vector<int> m_anValues;
    // The table-driven code reaches a field through this pair and need not know which member a row
    // belongs to.
    std::function<QVariant(const SExportOptions&)> m_get;
    std::function<void(SExportOptions&, const QVariant&)> m_set;
    // Holds a real value to 0 to 1: Read clamps to that range and Option reports it as the limits.
    bool m_bUnitRange = false;
};

// Expands to two lambdas with a comma between them, so one use fills both m_get and m_set.
// QVariant::value gives a default value, such as 0 or false, when the variant cannot be converted,
// so the setter does not report a bad value.
#define AV_FIELD(field, type)                                                                   \
    [](const SExportOptions& s) { return QVariant::fromValue(s.field); },                       \
        [](SExportOptions& s, const QVariant& v) { s.field = v.value<type>(); }
// Text has its own pair because the fields hold std::string and the variants QString. Both
// conversions use UTF-8, so names outside ASCII survive the round trip.
#define AV_TEXT_FIELD(field)                                                                     \
    [](const SExportOptions& s) { return QVariant(QString::fromStdString(s.field)); },          \
        [](SExportOptions& s, const QVariant& v) { s.field = v.toString().toStdString(); }

// Built on the first call and shared afterwards, so it does not depend on the order in which other
// files' statics are set up. Rows have to stay in number order without gaps: one inserted in the
// middle would make Entry return the wrong option for the numbers after it.
const std::vector<SOptionKey>& Table()
{
    // Shared by options 25 and 26, whose choice texts list the same sizes in the same order. It
    // stands before s_aTable because the rows copy it.
    static const std::vector<int> s_anResolutions = {8192, 4096, 2048, 1024, 512, 256};
    static const std::vector<SOptionKey> s_aTable = {
        {0, "Combine:Combine all open trees", "CombinedExport", KIND_BOOL, {}, {}, AV_FIELD(m_bCombinedExport, bool)},
        {1, "Combine:Atlas filename", "CombinedAtlasFilename", KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strCombinedAtlasFilename)},
        {2, "Combine:Tree filenames", "CombinedTreeFilenames", KIND_CHOICE, {"Sequential", "Tree name"}, {}, AV_FIELD(m_eCombinedTreeFilenames, int)},
        {3, "Grouping:Only selected", "GroupingOnlySelected", KIND_BOOL, {}, {}, AV_FIELD(m_bGroupingOnlySelected, bool)},
        {4, "Grouping:By", "Grouping", KIND_CHOICE, {"Hierarchy", "Material", "Geometry type", "Generator"}, {0, 1, 2, 3},
         AV_FIELD(m_eGrouping, int)},
        {5, "Grouping:LOD", "GroupingLod", KIND_CHOICE, {"Highest only", "All LODs", "LODs + billboard", "Billboard only"}, {},
         AV_FIELD(m_eGroupingLod, int)},
        {6, "Grouping:Hierarchy level", "GroupingHierarchyLevel", KIND_CHOICE,
         {"0 - All", "1 - Trunk", "2 - Major branches", "3", "4", "5", "6", "7", "8", "9"}, {},
         AV_FIELD(m_nGroupingHierarchyLevel, int)},
        {7, "Include:Geometry", "Include3dGeometry", KIND_BOOL, {}, {}, AV_FIELD(m_bInclude3dGeometry, bool)},
        {8, "Include:Bones/Skeleton", "IncludeBones", KIND_BOOL, {}, {}, AV_FIELD(m_bIncludeBones, bool)},
        {9, "Include:Leaf references", "IncludeLeafReferences", KIND_BOOL, {}, {}, AV_FIELD(m_bIncludeLeafReferences, bool)},
        {10, "Include:Branch spines", "IncludeBranchSpines", KIND_BOOL, {}, {}, AV_FIELD(m_bIncludeBranchSpines, bool)},
        {11, "Include:Lightmap UVs", "IncludeLightmapUVs", KIND_BOOL, {}, {}, AV_FIELD(m_bIncludeLightmapUVs, bool)},
        // Games offer the first two; Read adds "Separate" for other targets.
        {12, "Include:Vertex blends", "IncludeVertexBlends", KIND_CHOICE, {"Exclude", "Include"}, {}, AV_FIELD(m_eIncludeVertexBlends, int)},
        // The vertex colour summary: the channels travel in their own fields.
        {13, "Include:Vertex color", nullptr, KIND_TEXT, {}, {},
         [](const SExportOptions&) { return QVariant(QString()); }, [](SExportOptions&, const QVariant&) {}},
        {14, "Transform:Scene unit", nullptr, KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strSceneUnit)},
        {15, "Transform:Convert to unit", "TransformConvertUnit", KIND_CHOICE,
         {"None", "Kilometer", "Meter", "Centimeter", "Mile", "Yard", "Foot", "Inch"}, {}, AV_FIELD(m_eConvertToUnit, int)},
        {16, "Transform:+Scale", "TransformScale", KIND_REAL, {}, {}, AV_FIELD(m_fScale, float)},
        {17, "Transform:Swap YZ", "TransformSwapYZ", KIND_BOOL, {}, {}, AV_FIELD(m_bSwapYZ, bool)},
        {18, "Transform:Flip X", "TransformFlipX", KIND_BOOL, {}, {}, AV_FIELD(m_bFlipX, bool)},
        {19, "Transform:Flip Y", "TransformFlipY", KIND_BOOL, {}, {}, AV_FIELD(m_bFlipY, bool)},
        {20, "Transform:Flip Z", "TransformFlipZ", KIND_BOOL, {}, {}, AV_FIELD(m_bFlipZ, bool)},
        {21, "Transform:Flip V texcoord", "TransformFlipV", KIND_BOOL, {}, {}, AV_FIELD(m_bFlipV, bool)},
        {22, "Textures:Packing", "TexturePacking", KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strTexturePacking)},
        {23, "Textures:Format", "TextureSaveFormat", KIND_TEXT, {"BMP", "DDS", "EXR", "JPEG", "PNG", "TGA", "TIFF"}, {},
         AV_TEXT_FIELD(m_strTextureFormat)},
        {24, "Textures:Max resolution", "TextureMaxResolution", KIND_CHOICE, {"Original", "8192", "4096", "2048", "1024", "512", "256"},
         {99999999, 8192, 4096, 2048, 1024, 512, 256}, AV_FIELD(m_nTextureMaxResolution, int)},
        {25, "Textures:Atlas resolution", "TextureAtlasResolution", KIND_CHOICE, {"8192", "4096", "2048", "1024", "512", "256"}, s_anResolutions,
         AV_FIELD(m_nAtlasResolution, int)},
        {26, "Textures:Billboard atlas resolution", "TextureBillboardResolution", KIND_CHOICE, {"8192", "4096", "2048", "1024", "512", "256"}, s_anResolutions,
         AV_FIELD(m_nBillboardAtlasResolution, int)},
        {27, "Textures:Unwrap UVs", "TextureUnwrapUVs", KIND_BOOL, {}, {}, AV_FIELD(m_bUnwrapUVs, bool)},
        {28, "Textures:Include variations", "TextureVariations", KIND_BOOL, {}, {}, AV_FIELD(m_bIncludeVariations, bool)},
        {29, "Textures:Flip opacity", "TextureFlipOpacity", KIND_BOOL, {}, {}, AV_FIELD(m_bFlipOpacity, bool)},
        {30, "Textures:Flip normal G", "TextureFlipNormalG", KIND_BOOL, {}, {}, AV_FIELD(m_bFlipNormalG, bool)},
        {31, "Atlas:Include", "AtlasInclude", KIND_CHOICE, {"Nothing", "Non-wrapping", "Everything"}, {}, AV_FIELD(m_eAtlasInclude, int)},
        {32, "Textures:Allow separate atlases", "AtlasAllowSeparate", KIND_BOOL, {}, {}, AV_FIELD(m_bAtlasAllowSeparate, bool)},
        {33, "Atlas:Allow V wrapping", "AtlasAllowVWrapping", KIND_BOOL, {}, {}, AV_FIELD(m_bAtlasAllowVWrapping, bool)},
        {34, "Atlas:Separate materials", "AtlasMaterialSeparate", KIND_BOOL, {}, {}, AV_FIELD(m_bAtlasSeparateMaterials, bool)},
        {35, "Atlas:Ignore smooth LOD", "AtlasMaterialIgnoreSmoothLOD", KIND_BOOL, {}, {}, AV_FIELD(m_bAtlasIgnoreSmoothLod, bool)},
        {36, "Billboard:Faces", "BillboardCount", KIND_CHOICE, {"3", "4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "16"},
         {3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, AV_FIELD(m_nBillboardCount, int)},
        {37, "Billboard:Top down", "BillboardTopDown", KIND_BOOL, {}, {}, AV_FIELD(m_bBillboardTopDown, bool)},
        {38, "Billboard:Top down height %", "BillboardTopDownHeight", KIND_REAL, {}, {}, AV_FIELD(m_fBillboardTopDownHeight, float), true},
        {39, "Animation:Growth", "AnimationGrowth", KIND_BOOL, {}, {}, AV_FIELD(m_bAnimationGrowth, bool)},
        {40, "Animation:Wind", "AnimationWind", KIND_BOOL, {}, {}, AV_FIELD(m_bAnimationWind, bool)},
        {41, "Animation:Wind looping", "AnimationWindLoop", KIND_BOOL, {}, {}, AV_FIELD(m_bAnimationWindLoop, bool)},
        {42, "Animation:Wind gusting", "AnimationWindGusting", KIND_BOOL, {}, {}, AV_FIELD(m_bAnimationWindGusting, bool)},
        {43, "Animation:Wind strength from", "AnimationWindStrengthFrom", KIND_CHOICE, {"Current", "Custom", "Timeline"}, {},
         AV_FIELD(m_eAnimationWindStrengthFrom, int)},
        {44, "Animation:Wind strength", "AnimationWindStrength", KIND_REAL, {}, {}, AV_FIELD(m_fAnimationWindStrength, float), true},
        {45, "Animation:Frame rate (fps)", "AnimationFPS", KIND_REAL, {}, {}, AV_FIELD(m_fAnimationFps, float)},
        {46, "Animation:Length (sec)", "AnimationLength", KIND_REAL, {}, {}, AV_FIELD(m_fAnimationLength, float)},
        {47, "Animation:Total frames", nullptr, KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strAnimationTotalFrames)},
        {48, "Format-specific:Extra attributes", "CacheExtraAttributes", KIND_BOOL, {}, {}, AV_FIELD(m_bCacheExtraAttributes, bool)},
        {49, "Format-specific:Compute velocity", "CacheVelocities", KIND_BOOL, {}, {}, AV_FIELD(m_bCacheVelocities, bool)},
        {50, "Format-specific:Leaf references", "CacheAlembicLeafRefs", KIND_CHOICE, {"Transforms", "Particles"}, {}, AV_FIELD(m_eCacheAlembicLeafRefs, int)},
        {51, "Format-specific:Axis", "FBXAxis", KIND_CHOICE,
         {"Maya Y-up", "Maya Z-up", "3D Studio MAX", "Lightwave", "Motionbuilder", "OpenGL", "DirectX"}, {},
         AV_FIELD(m_eFbxAxis, int)},
        {52, "Format-specific:Cache format", "FBXCacheFormat", KIND_CHOICE, {"MCX", "MCC", "PC2"}, {}, AV_FIELD(m_eFbxCacheFormat, int)},
        {53, "Format-specific:Compatible", "FBXCacheCompatible", KIND_BOOL, {}, {}, AV_FIELD(m_bFbxCacheCompatible, bool)},
        {54, "Format-specific:File per frame", "FBXCacheFilePerFrame", KIND_BOOL, {}, {}, AV_FIELD(m_bFbxCacheFilePerFrame, bool)},
        {55, "Format-specific:Smooth bones", "FBXBonesSmooth", KIND_BOOL, {}, {}, AV_FIELD(m_bFbxBonesSmooth, bool)},
        {56, "Format-specific:Root object", "FBXRootObject", KIND_CHOICE, {"None", "Transform", "LOD group"}, {}, AV_FIELD(m_eFbxRootObject, int)},
        {57, "Format-specific:Vertex packing", "SDKVertexPacking", KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strSdkVertexPacking)},
        {58, "Format-specific:Billboard vertex packing", "SDKBillboardVertexPacking", KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strSdkBillboardVertexPacking)},
        {59, "Format-specific:Mesh packing", "MeshPacking", KIND_TEXT, {}, {}, AV_TEXT_FIELD(m_strMeshPacking)},
        {60, "Extra:Show summary", "ShowSummary", KIND_BOOL, {}, {}, AV_FIELD(m_bShowSummary, bool)},
        {61, "Extra:Skip texture save", "TextureSkipWriting", KIND_BOOL, {}, {}, AV_FIELD(m_bTextureSkipWriting, bool)},
    };
    return s_aTable;
}

#undef AV_FIELD
#undef AV_TEXT_FIELD

// The channels have no table row, so Read and Write handle them in loops of their own. The order
// red, green, blue, alpha has to match the arrays in both and the index of ChannelKey.
const char* const s_apChannelKeys[4] = {"VertexColorRed", "VertexColorGreen", "VertexColorBlue", "VertexColorAlpha"};

// A choice stored by name or by number, kept inside its list as the option itself keeps it: without
// values a number is clamped into the positions, with values a number not among them is the first.
int ReadChoice(const QVariant& value, const std::vector<const char*>& apChoices, const std::vector<int>& anValues)
{
    // A number turns into its digits here, so names and numbers go through the same comparison.
    const QString strValue = value.toString();
    // Names are tried before numbers, which matters where a name is itself made of digits: "2048"
    // for option 24 matches position 3 and gives the value 2048, not position 2048.
    for (std::size_t i = 0; i < apChoices.size(); ++i)
    {
        if (strValue == QLatin1String(apChoices[i]))
            return anValues.empty() ? int(i) : anValues[i];
    }
    // Text that is no number gives 0, so an unknown name ends as the first choice. For the LOD
    // option "2" stays 2, and "9" is clamped to 3, the last position.
    const int nValue = strValue.toInt();
    if (anValues.empty())
        return std::clamp(nValue, 0, int(apChoices.size()) - 1);
    // For billboard faces 20 is not among the values, so the result is 3, the first of them.
    return std::find(anValues.begin(), anValues.end(), nValue) != anValues.end() ? nValue : anValues.front();
}

// The options the shown ones switch off among themselves, as the export dialog does.
std::set<int> DisabledOptions(const SExportOptions& s)
{
    // The numbers are those of Table. Read puts the options collected here back to their defaults,
    // whatever the settings held.
    std::set<int> setOff;
    // A hierarchy level has a meaning only when grouping by hierarchy, which is value 0.
    if (s.m_eGrouping != 0)
        setOff.insert(6);
    const bool bLeafReferences = s.m_bIncludeLeafReferences;
    if (bLeafReferences)
        setOff.insert({39, 40});
    // Leaf references switch off wind and growth, so a stored flag for either counts as false from
    // here on. That way the options depending on them go off in the same pass.
    const bool bWind = !bLeafReferences && s.m_bAnimationWind;
    const bool bGrowth = !bLeafReferences && s.m_bAnimationGrowth;
    if (!bWind)
        setOff.insert({41, 42, 43});
    // The strength is used only when it comes from "Custom", position 1 of option 43.
    if (!bWind || s.m_eAnimationWindStrengthFrom != 1)
        setOff.insert(44);
    // Frame rate, length, velocity and the cache options serve both animations, so either one
    // keeps them on.
    if (!bWind && !bGrowth)
        setOff.insert({45, 46, 49, 52, 53, 54});
    if (bGrowth)
        setOff.insert(27);
    if (!s.m_bIncludeBones)
        setOff.insert(55);
    return setOff;
}

} // namespace

std::set<int> ExportOptionKeys::ShownOptions(const CTreeGeometryExporter& exporter, bool bGame)
{
    std::set<int> setShown;
    // The exporter adds its options first, so the additions and the erase below apply whatever it
    // declared.
    exporter.DeclareOptions(setShown);
    setShown.insert({60, 61});
    // A game export picks a LOD mode; other exports pick a grouping and its hierarchy level.
    if (bGame)
        setShown.insert(5);
    else
        setShown.insert({4, 6});
    // Only an open tree with a selection offers "Only selected"; a headless export has none.
    setShown.erase(3);
    return setShown;
}

SExportOptions ExportOptionKeys::DefaultOptions(bool bGame)
{
    // Read falls back on this same set, so changing a default here also changes the meaning of
    // options files that leave the key out.
    SExportOptions sOptions;
    if (bGame)
    {
        // This flag and the next have no row in the table, so Read cannot change them from the
        // settings.
        sOptions.m_bGameExport = true;
        sOptions.m_bAtlasMaterials = true;
        sOptions.m_bIncludeVariations = false;
        sOptions.m_bAtlasAllowVWrapping = true;
        sOptions.m_nTextureMaxResolution = 2048;
    }
    return sOptions;
}

// A damaged file cannot ask for billions of frames.
bool ExportOptionKeys::IsUsableReal(int nNumber, float fValue)
{
    // NaN compares false with both bounds, so a clamp would let it through; Read therefore asks
    // here before it clamps.
    if (!std::isfinite(fValue))
        return false;
    switch (nNumber)
    {
    // TransformScale: any finite factor, as the sheet takes it; a negative one mirrors the tree.
    case 45: // AnimationFPS
        // Together with the length limit this bounds an animation to 1000 * 3600 = 3,600,000
        // frames. Zero is refused here, while a length of zero is allowed.
        return fValue > 0.0f && fValue <= 1000.0f;
    case 46: // AnimationLength
        return fValue >= 0.0f && fValue <= 3600.0f;
    // The options limited to 0 to 1 pass here as well. Read clamps them instead of refusing them,
    // so 1.7 becomes 1.
    default:
        return true;
    }
}

SExportOptions ExportOptionKeys::Read(const QSettings& settings, const std::set<int>& setShown, bool bGame,
                                      QStringList& astrNotTaken)
{
    // Kept unchanged beside sRead, because the second pass takes the values of switched-off
    // options from it.
    const SExportOptions sDefaults = DefaultOptions(bGame);
    SExportOptions sRead = sDefaults;
    std::set<QString> setRejected;
    for (const SOptionKey& option : Table())
    {
        // An absent key leaves the default in place. A key whose option is not shown is passed
        // over too, and so ends up in astrNotTaken.
        if (option.m_pKey == nullptr || setShown.count(option.m_nNumber) == 0 || !settings.contains(option.m_pKey))
            continue;
        const QVariant value = settings.value(option.m_pKey);
        switch (option.m_eKind)
        {
        case KIND_BOOL:
            // QVariant reads empty text, "0" and "false" as false and other text as true, so a
            // boolean is not rejected.
            option.m_set(sRead, QVariant(value.toBool()));
            break;
        case KIND_CHOICE:
        {
            std::vector<const char*> apChoices = option.m_apChoices;
            // The third choice has to be in the list before ReadChoice runs, which would otherwise
            // clamp a stored 2 to 1.
            if (option.m_nNumber == 12 && !bGame)
                apChoices.push_back("Separate");
            option.m_set(sRead, QVariant(ReadChoice(value, apChoices, option.m_anValues)));
            break;
        }
        case KIND_REAL:
        {
            bool bNumber = false;
            float fValue = value.toFloat(&bNumber);
            // A value an export cannot use keeps the current one and is named as not taken.
            if (!bNumber || !IsUsableReal(option.m_nNumber, fValue))
            {
                // The break leaves the whole switch, so the setter below is skipped and the
                // default stays in sRead.
                setRejected.insert(QLatin1String(option.m_pKey));
                break;
            }
            if (option.m_bUnitRange)
                fValue = std::clamp(fValue, 0.0f, 1.0f);
            option.m_set(sRead, QVariant(fValue));
            break;
        }
        case KIND_TEXT:
        {
            // A name outside a fixed list keeps the current choice.
            const QString strValue = value.toString();
            // The comparison is case-sensitive: "PNG" is taken as a texture format, while "png" is
            // rejected.
            const bool bListed = option.m_apChoices.empty() ||
                                 std::any_of(option.m_apChoices.begin(), option.m_apChoices.end(),
                                             [&](const char* pChoice) { return strValue == QLatin1String(pChoice); });
            if (bListed)
                option.m_set(sRead, QVariant(strValue));
            else
                setRejected.insert(QLatin1String(option.m_pKey));
            break;
        }
        }
    }
    int* apnChannels[4] = {&sRead.m_eVertexColorRed, &sRead.m_eVertexColorGreen, &sRead.m_eVertexColorBlue,
                           &sRead.m_eVertexColorAlpha};
    // Read whatever options are shown and for any kind of export. Text that is no number gives 0,
    // and a number is held to 0 to 9.
    for (int i = 0; i < 4; ++i)
    {
        if (settings.contains(s_apChannelKeys[i]))
            *apnChannels[i] = std::clamp(settings.value(s_apChannelKeys[i]).toInt(), 0, 9);
    }

    // Switched-off options fall back to their defaults, as if they had not been read.
    SExportOptions sOptions = sRead;
    // Worked out from sRead, which the resets below do not touch, so the order of the rows makes
    // no difference.
    const std::set<int> setOff = DisabledOptions(sRead);
    // These count as taken from the start, because the loop over the table would not add them and
    // they would be listed as unused.
    std::set<QString> setTaken = {QStringLiteral("Type"), QStringLiteral("Filetype")};
    for (const char* pKey : s_apChannelKeys)
        setTaken.insert(QLatin1String(pKey));
    for (const SOptionKey& option : Table())
    {
        if (option.m_pKey == nullptr || setShown.count(option.m_nNumber) == 0)
            continue;
        // A switched-off key is not marked as taken. If leaf references and wind are both shown
        // and stored as true, wind returns to its default and "AnimationWind" is reported.
        if (setOff.count(option.m_nNumber) != 0)
            option.m_set(sOptions, option.m_get(sDefaults));
        else if (setRejected.count(QLatin1String(option.m_pKey)) == 0)
            setTaken.insert(QLatin1String(option.m_pKey));
    }
    // childKeys gives only the keys of the current group, so the caller has to have entered the
    // group that holds the options. Unknown, hidden, switched-off and rejected keys are added to
    // the list, and entries already in it stay.
    for (const QString& strKey : settings.childKeys())
    {
        if (setTaken.count(strKey) == 0)
            astrNotTaken.append(strKey);
    }
    return sOptions;
}

namespace
{
// A number outside the table gives the nearest row instead of reading past the end: -1 gives row 0
// and 99 gives row 61. The reference stays valid because the table is static.
const SOptionKey& Entry(int nNumber)
{
    const std::vector<SOptionKey>& aTable = Table();
    return aTable[std::size_t(std::clamp(nNumber, 0, int(aTable.size()) - 1))];
}

// These are the packings and the texture format. Their fields hold a name, yet Option offers them
// as an integer.
bool IsCarriedAsName(int nNumber)
{
    return nNumber == 22 || nNumber == 23 || nNumber == 57 || nNumber == 58 || nNumber == 59;
}
} // namespace

ExportOptionKeys::SOption ExportOptionKeys::Option(int nNumber, bool bGame)
{
    const SOptionKey& entry = Entry(nNumber);
    SOption option;
    // Taken from the row, so after clamping the caller sees which option it really got.
    option.m_nNumber = entry.m_nNumber;
    option.m_strName = QString::fromUtf8(entry.m_pName);
    // An empty key tells the caller that the row is for display and that neither Read nor Write
    // touches it.
    option.m_strKey = entry.m_pKey != nullptr ? QString::fromLatin1(entry.m_pKey) : QString();
    for (const char* pChoice : entry.m_apChoices)
        option.m_astrChoices.append(QString::fromUtf8(pChoice));
    // Has to agree with the same addition in Read, so that each choice offered here can be read
    // back.
    if (nNumber == 12 && !bGame)
        option.m_astrChoices.append(QStringLiteral("Separate"));
    for (int nValue : entry.m_anValues)
        option.m_anValues.append(nValue);
    option.m_bCarriedAsName = IsCarriedAsName(nNumber);
    switch (entry.m_eKind)
    {
    case KIND_BOOL:
        option.m_nType = PT_BOOLEAN;
        break;
    case KIND_CHOICE:
        option.m_nType = PT_INTEGER;
        break;
    case KIND_REAL:
        option.m_nType = PT_REAL;
        break;
    case KIND_TEXT:
        // Only the reported type becomes an integer; GetField still returns the name as text for
        // these options.
        option.m_nType = option.m_bCarriedAsName ? PT_INTEGER : PT_STRING;
        break;
    }
    // The command line's limits, so that the dialog never offers what an options file refuses.
    if (entry.m_bUnitRange)
        option.m_bHasRange = true, option.m_fMinimum = 0.0f, option.m_fMaximum = 1.0f;
    else if (nNumber == 45)
        option.m_bHasRange = true, option.m_fMinimum = 0.001f, option.m_fMaximum = 1000.0f;
    else if (nNumber == 46)
        option.m_bHasRange = true, option.m_fMinimum = 0.0f, option.m_fMaximum = 3600.0f;
    return option;
}

// For an option with values this gives the value and not the position: five billboard faces come
// back as 5, although that is the third choice.
QVariant ExportOptionKeys::GetField(int nNumber, const SExportOptions& sOptions)
{
    return Entry(nNumber).m_get(sOptions);
}

// Nothing is checked or clamped here, unlike in Read, so the caller has to keep to the limits
// Option reports. For option 13 the setter does nothing.
void ExportOptionKeys::SetField(int nNumber, SExportOptions& sOptions, const QVariant& value)
{
    Entry(nNumber).m_set(sOptions, value);
}

// Write stores this text for choices and texts, so the choice names given here have to be the ones
// ReadChoice compares with.
QString ExportOptionKeys::ValueText(int nNumber, const SExportOptions& sOptions, bool bGame)
{
    const SOptionKey& entry = Entry(nNumber);
    const QVariant value = entry.m_get(sOptions);
    switch (entry.m_eKind)
    {
    case KIND_BOOL:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case KIND_CHOICE:
    {
        const SOption option = Option(nNumber, bGame);
        const int nValue = value.toInt();
        // With values, the position has to be looked up first: for option 24 the value 99999999 is
        // at index 0 and gives "Original". A value of 500 is not found, the index is -1, and the
        // digits "500" are returned.
        const int nIndex = option.m_anValues.isEmpty() ? nValue : int(option.m_anValues.indexOf(nValue));
        if (nIndex >= 0 && nIndex < option.m_astrChoices.size())
            return option.m_astrChoices[nIndex];
        return QString::number(nValue);
    }
    case KIND_REAL:
        // Rounds to six significant digits, which is enough for showing; Write stores the float
        // itself.
        return QString::asprintf("%g", double(value.toFloat()));
    case KIND_TEXT:
        return value.toString();
    }
    return QString();
}

void ExportOptionKeys::Write(QSettings& settings, const SExportOptions& sOptions, const std::set<int>& setWritten,
                             bool bGame)
{
    for (const SOptionKey& entry : Table())
    {
        // Options outside setWritten are left alone, so a key already in the settings keeps its
        // old value.
        if (entry.m_pKey == nullptr || setWritten.count(entry.m_nNumber) == 0)
            continue;
        const QString strKey = QString::fromLatin1(entry.m_pKey);
        switch (entry.m_eKind)
        {
        case KIND_BOOL:
            settings.setValue(strKey, entry.m_get(sOptions).toBool());
            break;
        case KIND_REAL:
            // Not taken from ValueText, whose rounding would lose digits.
            settings.setValue(strKey, entry.m_get(sOptions).toFloat());
            break;
        case KIND_CHOICE:
        case KIND_TEXT:
            // A stored name still finds its choice after the list is reordered, where a stored
            // position would then mean another one.
            settings.setValue(strKey, ValueText(entry.m_nNumber, sOptions, bGame));
            break;
        }
    }
    // Written for each game export without regard to setWritten, since the channels have no option
    // number of their own.
    if (bGame)
    {
        const int anChannels[4] = {sOptions.m_eVertexColorRed, sOptions.m_eVertexColorGreen,
                                   sOptions.m_eVertexColorBlue, sOptions.m_eVertexColorAlpha};
        for (int i = 0; i < 4; ++i)
            settings.setValue(QLatin1String(s_apChannelKeys[i]), anChannels[i]);
    }
}

const char* ExportOptionKeys::ChannelKey(int nChannel)
{
    // An index below 0 gives the red key and one above 3 the alpha key.
    return s_apChannelKeys[std::clamp(nChannel, 0, 3)];
}
