/*
 * Builds the projector's property sheet and answers questions about it: which properties show,
 * what each one means and which generators count as bases. One table, read in enum order, creates
 * the fixed properties. Generators get one switch each in two GUID-keyed maps, which
 * RebuildGeneratorLists makes anew while keeping earlier ticks. Update copies the shape into
 * m_nShape, the value the ray and outline code branches on, tells the owner, and asks for a new
 * property bar when a setting that governs visibility has changed.
 */
#include "scene/helpers/CProjector.h"

#include "framework/PropertyKeyDescriptions.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "scene/helpers/CProjectorOwner.h"

#include <QRegularExpression>
#include <QSet>

namespace
{

constexpr double kdProjectorMax = FLT_MAX;

struct SProjectorPropertyRecord
{
    const char* m_pKey;
    int m_nType;
    double m_dDefault;
    double m_dMinimum;
    double m_dMaximum;
};

// Row i describes the property with enum value i, so a new property needs its row and its
// enumerator at the same position. Too few rows would still compile and leave null keys at the
// end. The maximum of an enumerated row is the index of its last name: Shape:Type stops at 5 for
// six names.
constexpr SProjectorPropertyRecord kaProjectorProperties[CProjector::PP_COUNT] = {
    {"Settings:Status", PT_INTEGER, 0, 0, 1},
    {"Settings:Icon scale", PT_REAL, 1, 0, kdProjectorMax},
    {"Shape:Type", PT_INTEGER, 0, 0, 5},
    {"Ray Casting:Count:Absolute", PT_INTEGER, 10, 0, 1073741823},
    {"Ray Casting:Count:+ Relative", PT_REAL, 0, 0, kdProjectorMax},
    {"Ray Casting:Attributes:Distance", PT_REAL, 20, 0, kdProjectorMax},
    {"Ray Casting:Attributes:Direction", PT_INTEGER, 0, 0, 1},
    {"Ray Casting:Attributes:Angle threshold", PT_REAL, 0, -1, 1},
    {"Ray Casting:Attributes:Fuzziness", PT_REAL, 0, 0, 1},
    {"Ray Casting:Attributes:Blockers", PT_INTEGER, 0, 0, 1},
    {"Ray Casting:Target Generators:Style", PT_INTEGER, 0, 0, 1},
    {"Ray Casting:Target Generators:Filter", PT_STRING, 0, 0, 0},
    {"Ray Casting:Base Generators:Style", PT_INTEGER, 0, 0, 1},
    {"Ray Casting:Base Generators:Filter", PT_STRING, 0, 0, 0},
    {"Shape:Radius", PT_REAL, 5, 0, kdProjectorMax},
    {"Shape:Length", PT_REAL, 5, 0, kdProjectorMax},
    {"Shape:Width", PT_REAL, 10, 0, kdProjectorMax},
    {"Shape:Height", PT_REAL, 4, 0, kdProjectorMax},
    {"Shape:Angle", PT_REAL, 0.25, 0, 1},
};

// Names are indexed by the property's value, so their order must follow its use elsewhere: Status
// 1 is disabled, Direction 1 is towards, Style 1 is the filter, and the shapes follow EShape. An
// empty list marks a plain number such as the absolute count.
QStringList ProjectorEnumNames(int nProperty)
{
    switch (nProperty)
    {
    case CProjector::PP_STATUS:
        return {"Enabled", "Disabled (reset)"};
    case CProjector::PP_SHAPE:
        return {"Disk", "Rectangle", "Sphere", "Cylinder", "Capsule", "Spot"};
    case CProjector::PP_DIRECTION:
        return {"Away", "Towards"};
    case CProjector::PP_BLOCKERS:
        return {"None", "All available"};
    case CProjector::PP_TARGET_STYLE:
    case CProjector::PP_BASE_STYLE:
        return {"List", "Filter"};
    default:
        return {};
    }
}

// IsPropertyShown recognises a switch by the "Target Generators:" or "Base Generators:" part of
// its name, so these prefixes and the texts there must change together.
constexpr const char* kpTargetSwitchPrefix = "Ray Casting:Target Generators:";
constexpr const char* kpBaseSwitchPrefix = "Ray Casting:Base Generators:";

} // namespace

CProjector::CProjector(CProjectorOwner* pOwner) : m_pProjectorOwner(pOwner)
{
    SetName(QStringLiteral("Projector"));
    CreateProjectorProperties();
    CreateTransformProperties(true, true, false);
    // The low corner lies above the high one, so the box encloses nothing until Draw sets one from
    // the icon's size.
    SetBoundingBox(SBox(SVector3(1.0f, 1.0f, 1.0f), SVector3(-1.0f, -1.0f, -1.0f)));
}

CProjector::~CProjector() = default;

void CProjector::CreateProjectorProperties()
{
    for (int i = 0; i < PP_COUNT; ++i)
    {
        const SProjectorPropertyRecord& record = kaProjectorProperties[i];
        ZelProperty* pProperty = CreateProperty(QString::fromLatin1(record.m_pKey), record.m_nType, 1);
        m_apProperties[size_t(i)] = pProperty;
        if (pProperty == nullptr)
            continue;
        if (record.m_nType == PT_INTEGER)
        {
            pProperty->SetClamp(qint32(record.m_dMinimum), qint32(record.m_dMaximum));
            const QStringList astrNames = ProjectorEnumNames(i);
            if (!astrNames.isEmpty())
                pProperty->SetEnumeration(astrNames, {});
            pProperty->SetInt(qint32(record.m_dDefault));
        }
        else if (record.m_nType == PT_REAL)
        {
            pProperty->SetClamp(record.m_dMinimum, record.m_dMaximum);
            pProperty->SetReal(record.m_dDefault);
        }
    }
}

SGUID CProjector::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0xbd, 0xe1, 0xbb, 0x93, 0xb4, 0xed, 0xc8, 0x47,
                                               0xb2, 0x7e, 0x86, 0x77, 0x00, 0x22, 0xaa, 0x34};
    SGUID guid;
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CProjector::GetTypeKey() const
{
    return QStringLiteral("Projector");
}

void CProjector::Update()
{
    bool bRefresh = false;
    ZelProperty* pShape = GetProjectorProperty(PP_SHAPE);
    if (pShape->IsChanged())
    {
        // GetRayCount, MakeShapeRays and BuildOutline branch on this copy, not on the property. It
        // starts as kDisk, which equals the table's default of 0, so the two agree before the
        // first change.
        m_nShape = pShape->GetInt();
        bRefresh = true;
    }
    // Like the shape, these three decide in IsPropertyShown what is visible or enabled. A new
    // radius, for example, needs no new property bar.
    for (EProjectorProperty e : {PP_TARGET_STYLE, PP_BASE_STYLE, PP_STATUS})
        bRefresh = bRefresh || GetProjectorProperty(e)->IsChanged();

    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_pProjectorOwner != nullptr)
        m_pProjectorOwner->NotifyProjectorChanged(this);
    if (pApp != nullptr)
        pApp->RequestRedraw();
    ZelDisplayObject::Update();
    if (bRefresh && pApp != nullptr)
    {
        pApp->RequestPropertyBarRefresh(true, false);
        pApp->RequestRedraw();
    }
}

// Fixed properties are found by their full key. A switch has a name made at run time, so it is
// found by comparing its pointer with both maps; whatever is left goes to the base class.
QString CProjector::GetPropertyDescription(ZelProperty* pProperty)
{
    static const SPropertyKeyText s_aDescriptions[] = {
        {"Ray Casting:Attributes:Angle threshold",
         "Least cosine between a ray and the face it hits for the hit to count (-1 takes every hit)"},
        {"Ray Casting:Attributes:Blockers", "Whether the other generators' geometry stops rays before they reach a target"},
        {"Ray Casting:Attributes:Direction", "Whether rays run away from the shape or back towards it"},
        {"Ray Casting:Attributes:Distance", "Length of each ray, and the size of the sphere, cylinder, capsule and spot"},
        {"Ray Casting:Attributes:Fuzziness", "How far each ray's direction is scattered at random (0 keeps it straight)"},
        {"Ray Casting:Base Generators:Filter", "Wildcard pattern of the names of the generators that place nodes at the hits"},
        {"Ray Casting:Base Generators:Style", "Whether the generators that place nodes at the hits are ticked in a list or matched by a filter"},
        {"Ray Casting:Count:+ Relative", "Rays added per unit of the shape's size, on top of the absolute count"},
        {"Ray Casting:Count:Absolute", "Number of rays cast"},
        {"Ray Casting:Target Generators:Filter", "Wildcard pattern of the names of the generators whose geometry the rays hit"},
        {"Ray Casting:Target Generators:Style", "Whether the generators the rays hit are ticked in a list or matched by a filter"},
        {"Settings:Icon scale", "Size of the projector's icon"},
        {"Settings:Status", "Lets the projector cast rays, or switches it off and drops its hits"},
        {"Shape:Angle", "Half-angle of the spot's cone, as a share of 90 degrees"},
        {"Shape:Height", "Height of the rectangle the rays start from"},
        {"Shape:Length", "Length of the cylinder or capsule along its axis"},
        {"Shape:Radius", "Radius of the disk the rays start from"},
        {"Shape:Type", "Shape the rays are cast from: disk, rectangle, sphere, cylinder, capsule or spot"},
        {"Shape:Width", "Width of the rectangle the rays start from"},
    };
    if (pProperty == nullptr)
        return QString();
    const QString strKey = pProperty->GetName();
    const QString strText = FindPropertyKeyText(s_aDescriptions, strKey);
    if (!strText.isEmpty())
        return strText;
    // One switch per generator of the tree.
    for (const SwitchMap* pMap : {&m_mapTargetSwitches, &m_mapBaseSwitches})
        for (const auto& entry : *pMap)
            if (entry.second == pProperty)
                return pMap == &m_mapTargetSwitches ? QStringLiteral("Lets the rays hit this generator's geometry")
                                                   : QStringLiteral("Places this generator's nodes where the rays hit");
    return ZelDisplayObject::GetPropertyDescription(pProperty);
}

bool CProjector::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const bool bEnabled = GetProjectorProperty(PP_STATUS)->GetInt() == 0;
    // Status is left alone: were it disabled with the rest, a projector once switched off could
    // not be switched on again from the property bar.
    if (pProperty != GetProjectorProperty(PP_STATUS))
        pProperty->SetEnabled(bEnabled);

    // Distance gets no test below because every shape uses it.
    const std::int32_t nShape = GetProjectorProperty(PP_SHAPE)->GetInt();
    if (pProperty == GetProjectorProperty(PP_LENGTH))
        return nShape == kCylinder || nShape == kCapsule;
    if (pProperty == GetProjectorProperty(PP_RADIUS))
        return nShape == kDisk;
    if (pProperty == GetProjectorProperty(PP_WIDTH) || pProperty == GetProjectorProperty(PP_HEIGHT))
        return nShape == kRectangle;
    if (pProperty == GetProjectorProperty(PP_ANGLE))
        return nShape == kSpot;

    const struct
    {
        EProjectorProperty m_eStyle;
        EProjectorProperty m_eFilter;
        const char* m_pPart;
    } aLists[2] = {{PP_TARGET_STYLE, PP_TARGET_FILTER, "Target Generators:"},
                   {PP_BASE_STYLE, PP_BASE_FILTER, "Base Generators:"}};
    for (const auto& list : aLists)
    {
        // The pointer tests for Style and Filter must come before the name test, since their own
        // keys contain the same part. With Style at 1, "Ray Casting:Target Generators:Oak" is
        // hidden and the filter shown; with the name tested first, Style itself would vanish too.
        const bool bFilter = GetProjectorProperty(list.m_eStyle)->GetInt() == 1;
        if (pProperty == GetProjectorProperty(list.m_eStyle))
            return true;
        if (pProperty == GetProjectorProperty(list.m_eFilter))
            return bFilter;
        if (pProperty->GetName().contains(QLatin1String(list.m_pPart)))
            return !bFilter;
    }
    return true;
}

// In filter style the name alone decides, in list style the switch made by RebuildSwitches. A
// generator added since the last rebuild has no switch and so counts as not chosen.
bool CProjector::IsBaseGenerator(ZelDisplayObject* pGenerator)
{
    if (pGenerator == nullptr)
        return false;
    if (GetProjectorProperty(PP_BASE_STYLE)->GetInt() == 1)
    {
        const QString strFilter = GetProjectorProperty(PP_BASE_FILTER)->GetString();
        // An empty pattern, used as an unanchored expression, would match any name, so it is taken
        // as choosing nothing.
        if (strFilter.isEmpty())
            return false;
        // Unanchored, so the pattern may match anywhere in the name: "oak" picks "Young oak 3".
        // Case counts.
        return QRegularExpression(QRegularExpression::wildcardToRegularExpression(
                                      strFilter, QRegularExpression::UnanchoredWildcardConversion))
            .match(pGenerator->GetName())
            .hasMatch();
    }
    const auto it = m_mapBaseSwitches.find(pGenerator->GetGUID());
    return it != m_mapBaseSwitches.end() && it->second != nullptr && it->second->GetBool();
}

void CProjector::RebuildGeneratorLists()
{
    RebuildSwitches(m_mapTargetSwitches, kpTargetSwitchPrefix, false);
    RebuildSwitches(m_mapBaseSwitches, kpBaseSwitchPrefix, true);
}

// Deletes and recreates the switches of one list, so a switch pointer taken earlier from
// GetBaseSwitches or GetTargetSwitches must not be used after this.
void CProjector::RebuildSwitches(SwitchMap& mapSwitches, const char* pPrefix, bool bBase)
{
    // Ticks are kept by GUID, not by name, so they survive renaming and a change of the "(2)"
    // numbering. Ticks of generators that are gone are dropped.
    std::map<SGUID, bool, SGuidLess> mapValues;
    for (const auto& [guid, pSwitch] : mapSwitches)
    {
        if (pSwitch == nullptr)
            continue;
        mapValues[guid] = pSwitch->GetBool();
        DeleteProperty(pSwitch);
    }
    // Cleared before the owner test, so that without an owner the map ends empty instead of
    // holding deleted switches.
    mapSwitches.clear();
    if (m_pProjectorOwner == nullptr)
        return;

    std::vector<ZelDisplayObject*> apGenerators;
    m_pProjectorOwner->GetProjectorGenerators(apGenerators);
    QSet<QString> setNames;
    const QString strPrefix = QString::fromLatin1(pPrefix);
    for (ZelDisplayObject* pGenerator : apGenerators)
    {
        if (pGenerator == nullptr || m_pProjectorOwner->IsProjectorBaseGenerator(pGenerator) != bBase ||
            (!bBase && m_pProjectorOwner->IsProjectorRootGenerator(pGenerator)))
            continue;
        // Generators of one name get "Name (2)", "Name (3)", ...
        QString strName = pGenerator->GetName();
        // Three generators called Oak become Oak, Oak (2) and Oak (3). If one really named Oak (2)
        // came earlier, the second Oak moves on to Oak (3).
        for (int nCounter = 2; setNames.contains(strName); ++nCounter)
            strName = QStringLiteral("%1 (%2)").arg(pGenerator->GetName()).arg(nCounter);
        setNames.insert(strName);
        ZelProperty* pSwitch = CreateProperty(strPrefix + strName, PT_BOOLEAN, 1);
        if (pSwitch == nullptr)
            continue;
        pSwitch->SetBool(false);
        const SGUID& guid = pGenerator->GetGUID();
        mapSwitches[guid] = pSwitch;
        const auto it = mapValues.find(guid);
        if (it != mapValues.end())
            pSwitch->SetBool(it->second);
    }
}
