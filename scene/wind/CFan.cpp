/*
 * Defines the wind object of a tree: a large set of properties, found by string key, that describe
 * the wind, and the code that carries their changes to the host's SWindAnimationState. The
 * constructor creates the properties and then resets them to defaults; getters and setters go
 * through Find, FindCurve, Real, Bool and Int, which tolerate a missing key. Mode and style
 * together give the wind kind, which also selects the shader defines. Edits arrive in Update, and
 * button presses in OnPropertyAction, and both end in UpdateWindState when there is a host.
 * m_bSuppressActions holds both back while it is set.
 */
#include "scene/wind/CFan.h"

#include "framework/CSplineProperty.h"
#include "framework/SBox.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "framework/ZelTexture.h"
#include "scene/wind/IWindHost.h"
#include "scene/wind/SWindAnimationState.h"

#include <QStringList>

#include <algorithm>
#include <array>
#include <cfloat>
#include <cstring>

namespace
{
// Curve configurations of the wind properties.
constexpr quint32 kuFanCurveManaged = CSplineProperty::kHasValue | CSplineProperty::kVarianceInUse |
                                      CSplineProperty::kParentCurvesInUse | CSplineProperty::kProfileCurveInUse |
                                      CSplineProperty::kHasEnableSwitch | CSplineProperty::kParentLevels;
// These sets are passed to MakeFanCurve, which first clears the managed options above and then
// turns on the ones named here.
constexpr quint32 kuFanCurveProfile = CSplineProperty::kHasValue | CSplineProperty::kProfileCurveInUse;
constexpr quint32 kuFanCurveProfileSwitch = kuFanCurveProfile | CSplineProperty::kHasEnableSwitch;
constexpr quint32 kuFanCurveValueSwitch = CSplineProperty::kHasValue | CSplineProperty::kHasEnableSwitch;
// Used by the gusting curves, where the value is the low end and the variance the high end.
constexpr quint32 kuFanCurveVariance = CSplineProperty::kHasValue | CSplineProperty::kVarianceInUse;
// Only the curve counts.
constexpr quint32 kuFanCurveOnly = CSplineProperty::kProfileCurveInUse;

// IsActionProperty matches these keys as a whole, and OnPropertyAction repeats them as literals,
// so a renamed key must change in both places.
const char* const kapszFanCommands[] = {"Wind Commands:Copy", "Wind Commands:Paste", "Wind Commands:Reset to defaults",
                                        "Wind Commands:Reset wind weights", "Wind Commands:Internal use"};
// CreateWindProperties picks these by index, 0 to 2, so the order matters there.
const char* const kapszFanActions[] = {"Settings:Actions:Wind wizard...", "Main:Actions:Set anatomical weights",
                                       "Main:Actions:View docs..."};
// GetShaderDefines compares the position in this list with the wind kind, so the order must stay
// in step with the WIND_KIND values.
const char* const kapszFanShaderModes[] = {"LEGACY_CUSTOM",  "LEGACY_BEST", "LEGACY_BETTER", "LEGACY_FAST",
                                           "LEGACY_FASTEST", "LEGACY_PALM", "SDK",           "VFX",
                                           "LUMBERYARD",     "OFF"};

// The six curves and two values of each Games group, in creation order.
const char* const kapszGamesSharedNames[] = {"Enabled",     "Bend",        "Oscillation", "Speed",
                                             "Turbulence",  "Flexibility", "Start height %"};
// The names do more than label: CreateGamesProperties chooses the property type and its limits
// from them, and a name it does not know becomes a curve.
const char* const kapszGamesLevelNames[] = {"Enabled",     "Bend",         "Oscillation", "Speed",
                                            "Turbulence",  "Flexibility",  "Independence", "Stretch limit"};
const char* const kapszGamesRippleNames[] = {"Enabled",     "Planar",       "Directional", "Speed",
                                             "Flexibility", "Independence", "Shimmer"};

// Returns null when the container does not give a property; the callers that go on to use the
// result test for that.
ZelProperty* MakeFanProperty(ZelPropertyContainer& fan, const QString& strKey, int nType, bool bStored = true,
                             const char* pEditorName = nullptr)
{
    ZelProperty* pProperty = fan.CreateProperty(strKey, nType, bStored ? 1 : 0);
    if (pProperty != nullptr && pEditorName != nullptr)
        pProperty->SetEditorName(QString::fromLatin1(pEditorName));
    return pProperty;
}

// Values pair with names by position, so both lists must have the same length and order when
// values are given.
ZelProperty* MakeFanEnum(ZelPropertyContainer& fan, const QString& strKey, const QStringList& astrNames,
                         const QList<qint32>& anValues = {})
{
    ZelProperty* pProperty = MakeFanProperty(fan, strKey, PT_INTEGER);
    if (pProperty != nullptr)
        pProperty->SetEnumeration(astrNames, anValues);
    return pProperty;
}

ZelProperty* MakeFanReal(ZelPropertyContainer& fan, const QString& strKey, float fMinimum = -FLT_MAX,
                         float fMaximum = FLT_MAX)
{
    ZelProperty* pProperty = MakeFanProperty(fan, strKey, PT_REAL);
    // One given limit is enough to set a clamp, and the other side stays at the float extreme: a
    // minimum of 0.01 alone clamps to 0.01 .. FLT_MAX. With neither given, no clamp is set.
    if (pProperty != nullptr && (fMinimum != -FLT_MAX || fMaximum != FLT_MAX))
        pProperty->SetClamp(double(fMinimum), double(fMaximum));
    return pProperty;
}

// Returns a curve already held by the container, or null when the container refuses it. The caller
// must not delete the result.
CSplineProperty* MakeFanCurve(ZelPropertyContainer& fan, const QString& strKey, quint32 uOptions,
                              float fMinimum = -FLT_MAX, float fMaximum = FLT_MAX)
{
    auto* pCurve = new CSplineProperty(strKey, &fan);
    if (!fan.AddProperty(pCurve))
    {
        // A refused curve was not taken over by the container, so it has to be freed here.
        delete pCurve;
        return nullptr;
    }
    // Clearing the managed options first means the curve ends up with exactly the requested ones
    // among them, whatever the constructor switched on.
    pCurve->SetOption(kuFanCurveManaged, false);
    pCurve->SetOption(uOptions, true);
    pCurve->SetValueRange(fMinimum, fMaximum);
    // A profile curve is made only for curves that use one; the gusting curves, with a value and a
    // variance, go without.
    if ((uOptions & CSplineProperty::kProfileCurveInUse) != 0)
        pCurve->EnsureProfileCurve();
    return pCurve;
}

// Fills the number into the pattern: "Leaf Motion:Ripple %1:Style" with 2 gives "Leaf
// Motion:Ripple 2:Style". Update and Rescale build their keys the same way, so the patterns must
// match those used at creation.
QString FanKey(const char* pPattern, int nNumber)
{
    return QString::fromLatin1(pPattern).arg(nNumber);
}
} // namespace

CFan::CFan(CTreeModel* pOwner, IWindHost* pHost) : CArborvaneBaseObject(pOwner), m_pHost(pHost)
{
    SetName(QStringLiteral("Fan"));
    // The properties must exist before ResetToDefaults runs, since a lookup by key finds nothing
    // until they are created.
    CreateWindProperties();
    CreateTransformProperties(false, true, false);
    ResetToDefaults();
    SetBoundingBox(SBox(SVector3{-1.0f, -1.0f, -1.0f}, SVector3{1.0f, 1.0f, 1.0f}));
}

CFan::~CFan() = default;

SGUID CFan::GetClassId() const
{
    SGUID guid;
    const std::uint8_t auBytes[16] = {0x0a, 0x1d, 0xc4, 0xb8, 0x21, 0x49, 0x97, 0x43,
                                      0xbf, 0x9d, 0x19, 0x46, 0x2e, 0xe2, 0x24, 0xb0};
    // The copy takes sizeof(guid) bytes in memory order, so SGUID must be no larger than the
    // 16-byte array. The bytes identify the class and must stay as they are.
    std::memcpy(&guid, auBytes, sizeof(guid));
    return guid;
}

QString CFan::GetTypeKey() const
{
    return QStringLiteral("Fan");
}

// Creates the common settings and then the three families for effects, games and legacy wind. All
// of them exist in each mode; the mode decides which ones matter. The pointers kept in members
// save lookups for the settings that are read most directly, and each can be null if creation
// failed.
void CFan::CreateWindProperties()
{
    for (const char* pKey : kapszFanCommands)
        MakeFanProperty(*this, QString::fromLatin1(pKey), PT_BOOLEAN, false);
    // Not kept with the document: a tree always opens with its wind off, whatever it was when saved.
    m_pEnabled = MakeFanProperty(*this, QStringLiteral("Settings:Enabled"), PT_BOOLEAN, false, "Main:Enabled");
    // The stored numbers 0 to 3 also index the help pages in OnPropertyAction.
    m_pMode = MakeFanEnum(*this, QStringLiteral("Settings:Mode"),
                          {QStringLiteral("Visual Effects"), QStringLiteral("Games"),
                           QStringLiteral("Legacy Quorvel / UnrealEngine"), QStringLiteral("Lumberyard")},
                          {0, 1, 2, 3});
    if (m_pMode != nullptr)
        m_pMode->SetEditorName(QStringLiteral("Main:Mode"));
    // The values do not follow the order of the names: Lumberyard is 3 and Visual Effects is 2.
    // UpgradeAlgorithmToMode switches on the values, so reordering the names must keep each pair
    // together.
    m_pAlgorithm = MakeFanEnum(*this, QStringLiteral("Settings:Algorithm"),
                               {QStringLiteral("UE4"), QStringLiteral("Quorvel"), QStringLiteral("Lumberyard"),
                                QStringLiteral("Visual Effects"), QStringLiteral("SDK")},
                               {0, 1, 3, 2, 4});
    if (m_pAlgorithm != nullptr)
        m_pAlgorithm->SetEditorName(QStringLiteral("Main:Algorithm"));
    // The style selects a legacy wind kind in GetWindKind and is looked at only when none of the
    // other three modes is set.
    m_pStyle = MakeFanEnum(*this, QStringLiteral("Presets:Style"),
                           {QStringLiteral("No wind"), QStringLiteral("Fastest"), QStringLiteral("Fast"),
                            QStringLiteral("Better"), QStringLiteral("Best"), QStringLiteral("Palm")},
                           {knStyleNoWind, knStyleFastest, knStyleFast, knStyleBetter, knStyleBest, knStylePalm});
    if (m_pStyle != nullptr)
        m_pStyle->SetEditorName(QStringLiteral("Main:Preset"));
    MakeFanProperty(*this, QString::fromLatin1(kapszFanActions[0]), PT_BOOLEAN, false, "Main:Actions:Wind wizard...");
    MakeFanProperty(*this, QString::fromLatin1(kapszFanActions[1]), PT_BOOLEAN, false);
    MakeFanProperty(*this, QString::fromLatin1(kapszFanActions[2]), PT_BOOLEAN, false);

    m_pStrength = MakeFanReal(*this, QStringLiteral("Settings:Strength"), 0.0f, 1.0f);
    // The lower limit of 0.01 keeps the response time above zero.
    if (ZelProperty* p = MakeFanReal(*this, QStringLiteral("Settings:Strength response time"), 0.01f))
        p->SetEditorName(QStringLiteral("Settings:Response Times:Strength"));
    if (ZelProperty* p = MakeFanReal(*this, QStringLiteral("Settings:Direction response time"), 0.01f))
        p->SetEditorName(QStringLiteral("Settings:Response Times:Direction"));
    for (const char* pKey : {"Settings:Wind Anchor:Vertical offset", "Settings:Wind Anchor:Distance scale",
                             "Settings:Scalars:Distance", "Settings:Scalars:Frequency",
                             "Settings:Scalars:Direction adherence"})
        MakeFanReal(*this, QString::fromLatin1(pKey));

    CreateVfxProperties();
    CreateGamesProperties();
    CreateLegacyProperties();
}

// Creates the effects rows. The curves use kuFanCurveOnly, so they have no value of their own and
// the profile curve alone carries the setting.
void CFan::CreateVfxProperties()
{
    MakeFanEnum(*this, QStringLiteral("Main:Quality"), {QStringLiteral("Production"), QStringLiteral("Draft")}, {0, 1});
    for (const char* pName : {"Frequency", "Bend", "Turbulence", "Flexibility", "Independence", "Chaos"})
        MakeFanReal(*this, QStringLiteral("VFX Branch Motion:Scalars:") + QString::fromLatin1(pName));
    for (const char* pName : {"Bend", "Turbulence", "Frequency", "Twist"})
        MakeFanCurve(*this, QStringLiteral("VFX Branch Motion:Shared:") + QString::fromLatin1(pName), kuFanCurveOnly);
    MakeFanReal(*this, QStringLiteral("VFX Branch Motion:Shared:Start"), 0.0f);
    MakeFanReal(*this, QStringLiteral("VFX Branch Motion:Shared:Chaos"), 0.0f, 1.0f);
    MakeFanProperty(*this, QStringLiteral("VFX Branch Motion:Shared:Disable"), PT_BOOLEAN);
    // Update walks the same four levels when it looks for a changed Disable switch, so another
    // level must be added there too.
    for (int nLevel = 1; nLevel <= 4; ++nLevel)
    {
        const QString strPrefix = FanKey("VFX Branch Motion:Level %1:", nLevel);
        for (const char* pName : {"Bend", "Turbulence", "Frequency", "Flexibility"})
            MakeFanCurve(*this, strPrefix + QString::fromLatin1(pName), kuFanCurveOnly);
        MakeFanReal(*this, strPrefix + QStringLiteral("Independence"), 0.0f);
        MakeFanReal(*this, strPrefix + QStringLiteral("Chaos"), 0.0f, 1.0f);
        // Not stored, because it is a button: IsActionProperty recognises the key by its prefix
        // and its ending, and OnPropertyAction reads the level number from it.
        MakeFanProperty(*this, strPrefix + QStringLiteral("Select"), PT_BOOLEAN, false);
        MakeFanProperty(*this, strPrefix + QStringLiteral("Disable"), PT_BOOLEAN);
    }
    for (const char* pName : {"Rotation", "Frequency", "Independence"})
        MakeFanReal(*this, QStringLiteral("VFX Leaf Motion:Scalars:") + QString::fromLatin1(pName));
    for (int nGroup = 1; nGroup <= 2; ++nGroup)
    {
        const QString strPrefix = FanKey("VFX Leaf Motion:Group %1:", nGroup);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Bend"), kuFanCurveOnly);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Turbulence:Frequency"), kuFanCurveOnly);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Turbulence:Amount"), kuFanCurveOnly);
        MakeFanReal(*this, strPrefix + QStringLiteral("Turbulence:Independence"));
        MakeFanCurve(*this, strPrefix + QStringLiteral("Flutter:Frequency"), kuFanCurveOnly);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Flutter:Amount"), kuFanCurveOnly);
        MakeFanReal(*this, strPrefix + QStringLiteral("Shimmer"));
    }
    // There is a single frond group, yet its key carries the number 1 like the leaf groups.
    const QString strFrond = FanKey("VFX Frond Motion:Group %1:", 1);
    MakeFanCurve(*this, strFrond + QStringLiteral("Bend"), kuFanCurveOnly);
    MakeFanCurve(*this, strFrond + QStringLiteral("Turbulence:Frequency"), kuFanCurveOnly);
    MakeFanCurve(*this, strFrond + QStringLiteral("Turbulence:Amount"), kuFanCurveOnly);
    MakeFanReal(*this, strFrond + QStringLiteral("Turbulence:Independence"));
    MakeFanReal(*this, strFrond + QStringLiteral("Turbulence:Ripple"));
}

void CFan::CreateGamesProperties()
{
    // Builds one property, with the type taken from the last part of the key. Enabled becomes a
    // switch, Start height % a number from 0 to 1, the next three names a number from 0 up, and
    // the rest a profile curve from 0 up, with Turbulence capped at 1.
    const auto make = [this](const QString& strKey, const char* pName)
    {
        const QString strName = QString::fromLatin1(pName);
        ZelProperty* pProperty = nullptr;
        if (strName == QLatin1String("Enabled"))
            pProperty = MakeFanProperty(*this, strKey, PT_BOOLEAN);
        else if (strName == QLatin1String("Start height %"))
            pProperty = MakeFanReal(*this, strKey, 0.0f, 1.0f);
        else if (strName == QLatin1String("Independence") || strName == QLatin1String("Stretch limit") ||
                 strName == QLatin1String("Shimmer"))
            pProperty = MakeFanReal(*this, strKey, 0.0f);
        else
            pProperty = MakeFanCurve(*this, strKey, kuFanCurveProfile, 0.0f,
                                     strName == QLatin1String("Turbulence") ? 1.0f : FLT_MAX);
        if (pProperty != nullptr)
        {
            // The first three characters of the key are swapped for the display: "SDK Ripple
            // Motion:Speed" is shown as "Games Ripple Motion:Speed". Lookups still need the SDK
            // key, and a key passed in must begin with SDK for this to work.
            QString strEditor = strKey;
            strEditor.replace(0, 3, QStringLiteral("Games"));
            pProperty->SetEditorName(strEditor);
        }
    };
    for (const char* pName : kapszGamesSharedNames)
        make(QStringLiteral("SDK Shared Motion:") + QString::fromLatin1(pName), pName);
    for (int nLevel = 1; nLevel <= 2; ++nLevel)
    {
        for (const char* pName : kapszGamesLevelNames)
            make(FanKey("SDK Branch Motion:Level %1:", nLevel) + QString::fromLatin1(pName), pName);
    }
    for (const char* pName : kapszGamesRippleNames)
        make(QStringLiteral("SDK Ripple Motion:") + QString::fromLatin1(pName), pName);
}

// Creates the rows of the legacy and Lumberyard modes. Many of these keys are repeated as literals
// in Update, Rescale and the getters, and a lookup that misses gives 0, false or null without a
// message, so a key must be renamed in all places together.
void CFan::CreateLegacyProperties()
{
    MakeFanProperty(*this, QStringLiteral("Global Motion:Enabled"), PT_BOOLEAN);
    MakeFanProperty(*this, QStringLiteral("Global Motion:Preserve shape"), PT_BOOLEAN);
    MakeFanReal(*this, QStringLiteral("Global Motion:Height exponent"), 1.0f, 2.0f);
    for (const char* pName : {"Distance", "Frequency", "Direction adherence"})
        MakeFanCurve(*this, QStringLiteral("Global Motion:") + QString::fromLatin1(pName), kuFanCurveProfile);

    MakeFanReal(*this, QStringLiteral("Lumberyard:Wind strength"));
    MakeFanReal(*this, QStringLiteral("Lumberyard:Bending"), 0.0f);
    MakeFanReal(*this, QStringLiteral("Lumberyard:Branch amplitude"), -10.0f, 10.0f);
    MakeFanReal(*this, QStringLiteral("Lumberyard:Edges amplitude"), 0.0f, 1.0f);
    MakeFanReal(*this, QStringLiteral("Lumberyard:Detail frequency"), 0.0f, 10.0f);

    for (int nLevel = 1; nLevel <= 2; ++nLevel)
    {
        const QString strPrefix = FanKey("Branch Motion:Level %1:", nLevel);
        // No values are passed with these names, unlike the mode and style lists, so the meaning
        // of a stored number rests on the order of the names.
        MakeFanEnum(*this, strPrefix + QStringLiteral("Style"),
                    {QStringLiteral("Disabled"), QStringLiteral("Simple"), QStringLiteral("Directional"),
                     QStringLiteral("Directional (palm frond style)")});
        MakeFanCurve(*this, strPrefix + QStringLiteral("Distance"), kuFanCurveProfile);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Frequency"), kuFanCurveProfile);
        // Whip adds an on/off switch to its profile, while Turbulence below has a switch and a
        // value but no profile curve.
        MakeFanCurve(*this, strPrefix + QStringLiteral("Whip"), kuFanCurveProfileSwitch);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Direction adherence"), kuFanCurveProfile);
        MakeFanCurve(*this, strPrefix + QStringLiteral("Turbulence"), kuFanCurveValueSwitch);
        MakeFanEnum(*this, strPrefix + QStringLiteral("Oscillation style"),
                    {QStringLiteral("Basic"), QStringLiteral("Swaying")});
        MakeFanReal(*this, strPrefix + QStringLiteral("Sway bias"), 0.0f, 1.0f);
        MakeFanReal(*this, strPrefix + QStringLiteral("Sway freq"), 0.0f, 1.0f);
    }

    MakeFanProperty(*this, QStringLiteral("Leaf Motion:Enabled"), PT_BOOLEAN);
    MakeFanEnum(*this, QStringLiteral("Leaf Motion:Group"),
                {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("Both")});
    for (int nGroup = 1; nGroup <= 2; ++nGroup)
    {
        MakeFanEnum(*this, FanKey("Leaf Motion:Ripple %1:Style", nGroup),
                    {QStringLiteral("None"), QStringLiteral("Vertex normal"), QStringLiteral("Computed")});
        MakeFanCurve(*this, FanKey("Leaf Motion:Ripple %1:Distance", nGroup), kuFanCurveProfile);
        MakeFanCurve(*this, FanKey("Leaf Motion:Ripple %1:Frequency", nGroup), kuFanCurveProfile);
        const QString strTumble = FanKey("Leaf Motion:Tumble %1:", nGroup);
        MakeFanProperty(*this, strTumble + QStringLiteral("Enabled"), PT_BOOLEAN);
        // Direction Adherence has a capital A here, unlike the Branch Motion and Global Motion
        // keys; copy this spelling in lookups.
        for (const char* pName : {"Flip", "Twist", "Frequency", "Direction Adherence"})
            MakeFanCurve(*this, strTumble + QString::fromLatin1(pName), kuFanCurveProfile);
        MakeFanProperty(*this, strTumble + QStringLiteral("Twitch:Enabled"), PT_BOOLEAN);
        MakeFanCurve(*this, strTumble + QStringLiteral("Twitch:Throw"), kuFanCurveProfile);
        MakeFanCurve(*this, strTumble + QStringLiteral("Twitch:Frequency"), kuFanCurveProfile);
        MakeFanReal(*this, strTumble + QStringLiteral("Twitch:Sharpness"));
        MakeFanProperty(*this, FanKey("Leaf Motion:Occlusion %1:Enabled", nGroup), PT_BOOLEAN);
        MakeFanReal(*this, FanKey("Leaf Motion:Occlusion %1:Leeward dampening", nGroup), 0.0f, 1.0f);
    }

    MakeFanEnum(*this, QStringLiteral("Frond Motion:Ripple:Style"),
                {QStringLiteral("None"), QStringLiteral("One sided"), QStringLiteral("Two sided")});
    MakeFanCurve(*this, QStringLiteral("Frond Motion:Ripple:Distance"), kuFanCurveProfile);
    MakeFanCurve(*this, QStringLiteral("Frond Motion:Ripple:Frequency"), kuFanCurveProfile);
    MakeFanReal(*this, QStringLiteral("Frond Motion:Ripple:Tile"), 0.0f);
    MakeFanProperty(*this, QStringLiteral("Frond Motion:Ripple:Adjust lighting"), PT_BOOLEAN);
    MakeFanReal(*this, QStringLiteral("Frond Motion:Ripple:Lighting scalar"));

    MakeFanProperty(*this, QStringLiteral("Gusting:Enabled"), PT_BOOLEAN);
    MakeFanReal(*this, QStringLiteral("Gusting:Frequency"), 0.0f, 1.0f);
    // The base value holds the low strength and the variance the high one, which is how the
    // GetGustingStrength and SetGustingStrength pairs read and write this curve. The range is 0 to
    // 1.
    MakeFanCurve(*this, QStringLiteral("Gusting:Strength"), kuFanCurveVariance, 0.0f, 1.0f);
    MakeFanCurve(*this, QStringLiteral("Gusting:Duration"), kuFanCurveVariance, 0.0f, FLT_MAX);
    MakeFanReal(*this, QStringLiteral("Gusting:Response Scalars:Rise"), 0.0f);
    MakeFanReal(*this, QStringLiteral("Gusting:Response Scalars:Fall"), 0.0f);

    MakeFanProperty(*this, QStringLiteral("Rolling:Enabled"), PT_BOOLEAN);
    MakeFanReal(*this, QStringLiteral("Rolling:Branches:Field min"), -1.0f, 1.0f);
    MakeFanReal(*this, QStringLiteral("Rolling:Branches:Lighting adjust"));
    MakeFanReal(*this, QStringLiteral("Rolling:Branches:Vertical offset"));
    MakeFanReal(*this, QStringLiteral("Rolling:Leaves:Ripple min"), 0.0f, 1.0f);
    MakeFanReal(*this, QStringLiteral("Rolling:Leaves:Tumble min"), 0.0f, 1.0f);
    for (const char* pName : {"Density", "Twist", "Turbulence", "Period", "Speed"})
        MakeFanReal(*this, QStringLiteral("Rolling:Noise:") + QString::fromLatin1(pName));
    MakeFanEnum(*this, QStringLiteral("Rolling:Noise:Rendering"),
                {QStringLiteral("Off"), QStringLiteral("Standard"), QStringLiteral("Large")});
    MakeFanReal(*this, QStringLiteral("Rolling:Noise:Render height"));
}

// ---- Lookups ----

ZelProperty* CFan::Find(const char* pKey) const
{
    // Returns null for an unknown key, and the helpers below turn that into a neutral value.
    return FindProperty(QLatin1String(pKey));
}

CSplineProperty* CFan::FindCurve(const QString& strKey) const
{
    // The cast gives null both for a missing key and for a property that is not a curve, so one
    // test by the caller covers both.
    return dynamic_cast<CSplineProperty*>(FindProperty(strKey));
}

CSplineProperty* CFan::FindCurve(const char* pKey) const
{
    return dynamic_cast<CSplineProperty*>(Find(pKey));
}

float CFan::Real(const QString& strKey) const
{
    // A missing key reads as 0, the same as a property set to 0. Use Find where the two must be
    // told apart.
    ZelProperty* pProperty = FindProperty(strKey);
    return pProperty != nullptr ? float(pProperty->GetReal()) : 0.0f;
}

float CFan::Real(const char* pKey) const
{
    return Real(QString::fromLatin1(pKey));
}

bool CFan::Bool(const QString& strKey) const
{
    ZelProperty* pProperty = FindProperty(strKey);
    return pProperty != nullptr && pProperty->GetBool();
}

bool CFan::Bool(const char* pKey) const
{
    return Bool(QString::fromLatin1(pKey));
}

std::int32_t CFan::Int(const QString& strKey) const
{
    ZelProperty* pProperty = FindProperty(strKey);
    return pProperty != nullptr ? pProperty->GetInt() : 0;
}

std::int32_t CFan::Int(const char* pKey) const
{
    return Int(QString::fromLatin1(pKey));
}

bool CFan::IsChanged(const char* pKey) const
{
    // A missing key counts as unchanged, so Update can ask about it without a test of its own.
    ZelProperty* pProperty = Find(pKey);
    return pProperty != nullptr && pProperty->IsChanged();
}

// ---- Settings ----

std::int32_t CFan::GetMode()
{
    // Without the property the result is 0, the number that the mode list gives to Visual Effects.
    return m_pMode != nullptr ? m_pMode->GetInt() : 0;
}

// The mode decides first, and the style counts only when the mode is none of the three handled
// here. Legacy mode with the Palm style gives WIND_KIND_LEGACY_PALM, while Games mode with the
// same style still gives WIND_KIND_GAMES. No wind, an unknown style and a missing style property
// end as WIND_KIND_NONE.
std::int32_t CFan::GetWindKind()
{
    switch (GetMode())
    {
    case knModeLumberyard:
        return WIND_KIND_LUMBERYARD;
    case knModeVfx:
        return WIND_KIND_VFX;
    case knModeGames:
        return WIND_KIND_GAMES;
    default:
        break;
    }
    switch (m_pStyle != nullptr ? m_pStyle->GetInt() : knStyleNoWind)
    {
    case knStyleBest:
        return WIND_KIND_LEGACY_BEST;
    case knStyleBetter:
        return WIND_KIND_LEGACY_BETTER;
    case knStyleFast:
        return WIND_KIND_LEGACY_FAST;
    case knStyleFastest:
        return WIND_KIND_LEGACY_FASTEST;
    case knStylePalm:
        return WIND_KIND_LEGACY_PALM;
    default:
        return WIND_KIND_NONE;
    }
}

// Writes one define for each shader mode and sets the one matching the wind kind to 1. For a kind
// of 5 the LEGACY_PALM line ends in 1 and the other nine in 0; a kind outside 0 to 9 leaves all
// ten at 0.
QString CFan::GetShaderDefines()
{
    const std::int32_t nKind = GetWindKind();
    QString strDefines;
    // The bound is the length of kapszFanShaderModes, and the two must grow together.
    for (int i = 0; i < 10; ++i)
    {
        strDefines += QStringLiteral("#define AV_WIND_SHADER_MODE_") + QString::fromLatin1(kapszFanShaderModes[i]) +
                      (i == nKind ? QStringLiteral(" 1\n") : QStringLiteral(" 0\n"));
    }
    return strDefines;
}

float CFan::GetCurrentStrength()
{
    bool bAnimated = false;
    // The host reports through bAnimated whether the strength is animated, and an animated
    // strength counts even when the wind is switched off. Without a host the result is 0.
    const float fStrength = m_pHost != nullptr ? m_pHost->GetWindStrength(bAnimated) : 0.0f;
    return (IsEnabled() || bAnimated) ? fStrength : 0.0f;
}

bool CFan::IsEnabled()
{
    return m_pEnabled != nullptr && m_pEnabled->GetBool();
}

bool CFan::IsGustingEnabled()
{
    // Lumberyard mode reports no gusting even when the stored switch is on, and the switch itself
    // is left alone.
    return GetMode() != knModeLumberyard && Bool("Gusting:Enabled");
}

float CFan::GetGustingFrequency()
{
    return Real("Gusting:Frequency");
}

void CFan::SetGustingFrequency(float fFrequency)
{
    if (ZelProperty* pProperty = Find("Gusting:Frequency"))
        pProperty->SetReal(double(fFrequency));
}

float CFan::GetGustingStrengthLow()
{
    // Low is the base value of the curve and high its variance, so the two share one property and
    // changing one leaves the other.
    const CSplineProperty* pCurve = FindCurve("Gusting:Strength");
    return pCurve != nullptr ? pCurve->GetBaseValue() : 0.0f;
}

void CFan::SetGustingStrengthLow(float fValue)
{
    if (CSplineProperty* pCurve = FindCurve("Gusting:Strength"))
        pCurve->SetValue(fValue);
}

float CFan::GetGustingStrengthHigh()
{
    const CSplineProperty* pCurve = FindCurve("Gusting:Strength");
    return pCurve != nullptr ? pCurve->GetVariance() : 0.0f;
}

void CFan::SetGustingStrengthHigh(float fValue)
{
    // The variance is stored as given and is not compared with the low strength.
    if (CSplineProperty* pCurve = FindCurve("Gusting:Strength"))
        pCurve->SetVariance(fValue);
}

void CFan::GetLumberyardSettings(float& fDetailFrequency, float& fBranchAmplitude, float& fEdgesAmplitude,
                                 float& fBending)
{
    fDetailFrequency = Real("Lumberyard:Detail frequency");
    fBranchAmplitude = Real("Lumberyard:Branch amplitude");
    fEdgesAmplitude = Real("Lumberyard:Edges amplitude");
    fBending = Real("Lumberyard:Bending");
}

void CFan::GetTreeHeightAndModelScale(float& fHeight, float& fScale)
{
    // These results stand when there is no host, so the caller gets usable numbers in any case.
    fHeight = 0.0f;
    fScale = 1.0f;
    if (m_pHost == nullptr)
        return;
    SBox box;
    m_pHost->GetTreeBounds(box);
    // The height is the top of the box above z = 0, not its extent: bounds from z = -2 to 15 give
    // 15. A tree wholly below zero gives 0, as does an invalid box.
    if (box.IsValid())
        fHeight = std::max(box.m_vecMax.z, 0.0f);
    const SWindAnimationState& state = m_pHost->GetWindState();
    // The scale follows the kind held in the wind state and not the mode property, so it matches
    // the data that it is read from.
    if (state.m_nKind == WIND_KIND_VFX)
        fScale = state.m_sVfx.m_afModelScalars[0];
}

// Sets the mode from the algorithm value: 0 and 1 become Legacy, 3 Lumberyard and 4 Games. Value
// 2, and any unknown number, becomes Visual Effects. Nothing happens if either property is
// missing.
void CFan::UpgradeAlgorithmToMode()
{
    if (m_pAlgorithm == nullptr || m_pMode == nullptr)
        return;
    switch (m_pAlgorithm->GetInt())
    {
    case 0:
    case 1:
        m_pMode->SetInt(knModeLegacy);
        break;
    case 3:
        m_pMode->SetInt(knModeLumberyard);
        break;
    case 4:
        m_pMode->SetInt(knModeGames);
        break;
    default:
        m_pMode->SetInt(knModeVfx);
        break;
    }
}

void CFan::Rescale(float fFactor)
{
    QStringList astrDistances = {QStringLiteral("Global Motion:Distance"), QStringLiteral("Frond Motion:Ripple:Distance")};
    for (int n = 1; n <= 2; ++n)
    {
        astrDistances.append(FanKey("Branch Motion:Level %1:Distance", n));
        astrDistances.append(FanKey("Leaf Motion:Ripple %1:Distance", n));
    }
    for (const QString& strKey : astrDistances)
    {
        if (CSplineProperty* pCurve = FindCurve(strKey))
            pCurve->SetValue(pCurve->GetBaseValue() * fFactor);
    }
    // A factor of 0 would divide by zero, so the density is then left as it was.
    if (fFactor != 0.0f)
    {
        if (ZelProperty* pDensity = Find("Rolling:Noise:Density"))
            pDensity->SetReal(double(float(pDensity->GetReal()) / fFactor));
    }
    if (ZelProperty* pSpeed = Find("Rolling:Noise:Speed"))
        pSpeed->SetReal(double(float(pSpeed->GetReal()) * fFactor));
}

// ---- Framework operations ----

bool CFan::IsActionProperty(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    // The key is compared, not the editor name, which differs for some of these rows.
    const QString strKey = pProperty->GetName();
    for (const char* pKey : kapszFanCommands)
    {
        if (strKey == QLatin1String(pKey))
            return true;
    }
    for (const char* pKey : kapszFanActions)
    {
        if (strKey == QLatin1String(pKey))
            return true;
    }
    // The prefix is 24 characters long, so the level digit sits at index 24, where
    // OnPropertyAction reads it: "VFX Branch Motion:Level 3:Select" gives 3. The single digit
    // limits this to levels below 10.
    if (strKey.startsWith(QLatin1String("VFX Branch Motion:Level ")) && strKey.endsWith(QLatin1String(":Select")))
        return true;
    return ZelDisplayObject::IsActionProperty(pProperty);
}

void CFan::OnPropertyAction(ZelProperty* pProperty)
{
    // Checked before the base class is called, so a suppressed action has no effect at all.
    if (m_bSuppressActions || pProperty == nullptr)
        return;
    ZelDisplayObject::OnPropertyAction(pProperty);
    // The chain below is for buttons, and its last branch takes any other key as a plain setting
    // and refreshes the wind state. A new button therefore needs its own branch here as well as an
    // entry for IsActionProperty.
    const QString strKey = pProperty->GetName();
    if (strKey == QLatin1String("Wind Commands:Reset to defaults"))
    {
        // The reset leaves the chain at once and asks for a property bar refresh, since it changes
        // values in many rows.
        ResetToDefaults();
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->RequestPropertyBarRefresh(false, false);
        return;
    }
    if (strKey == QLatin1String("Wind Commands:Copy"))
        CopySettings();
    else if (strKey == QLatin1String("Wind Commands:Paste"))
        Paste();
    else if (strKey == QLatin1String("Wind Commands:Reset wind weights"))
    {
        if (m_pHost != nullptr)
            m_pHost->RefreshWind();
    }
    else if (strKey == QLatin1String("Settings:Actions:Wind wizard..."))
    {
        // The dialog that asks for the answers belongs to the window; it calls RunWindWizard.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ShowWindWizard(this);
    }
    else if (strKey == QLatin1String("Main:Actions:Set anatomical weights"))
    {
        // The lengths start at zero and are handed to the host together with preset 0.
        std::array<float, 4> afLengths{};
        if (m_pHost != nullptr)
            m_pHost->ApplyWindPreset(0, afLengths);
    }
    else if (strKey == QLatin1String("Wind Commands:Internal use"))
    {
        // A developer aid: it writes only into the data folder the user set.
        ZelSysApp* pApp = ZelSysApp::Get();
        const QString strFolder = pApp != nullptr ? pApp->GetDataFolder() : QString();
        if (strFolder.isEmpty())
            ZelSysApp::PrintMessage(pApp, "<note>No data folder is set, so the wind curves were not written.\n");
        else
            InternalUse(strFolder);
    }
    else if (strKey.startsWith(QLatin1String("VFX Branch Motion:Level ")) && strKey.endsWith(QLatin1String(":Select")))
        SelectGeneratorsOfWindLevel(strKey.mid(24, 1).toInt());
    else if (strKey == QLatin1String("Main:Actions:View docs..."))
    {
        // The pages stand in the order of the mode numbers: mode 1 opens wind-games.html. The
        // clamp below keeps an unexpected mode inside the array.
        static const char* const kapszPages[] = {"wind-vfx.html", "wind-games.html", "wind-legacy.html",
                                                 "wind-lumberyard.html"};
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->ShowHelpPage(QString::fromLatin1(kapszPages[std::clamp(GetMode(), 0, 3)]));
    }
    else if (m_pHost != nullptr)
        UpdateWindState(m_pHost->GetWindState());
}

void CFan::InvalidateTransform(bool bFromAncestor)
{
    ZelDisplayObject::InvalidateTransform(bFromAncestor);
    // The wind state is refreshed after the base class has handled the change, so that it follows
    // a moved or turned fan. A fan without a host has no state to refresh.
    if (m_pHost != nullptr)
        UpdateWindState(m_pHost->GetWindState());
}

void CFan::SetSelected(bool bSelected)
{
    if (bSelected)
    {
        // The switch to generator editing comes before the base class marks the object as
        // selected; deselecting does not switch back.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->EnterGeneratorEditMode();
    }
    ZelDisplayObject::SetSelected(bSelected);
}

void CFan::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    // The base class reads first, and the wind state is brought up to date only after that.
    ZelDisplayObject::ReadExtraXml(xml);
    if (m_pHost != nullptr)
        UpdateWindState(m_pHost->GetWindState());
}

// Sorts the changes into three kinds: those that need the rows of the property bar rebuilt, those
// that alter the legacy features, and a mode, style or quality change, which the host must be told
// about. The steps for the property bar run without a host; the rest need one.
void CFan::Update()
{
    ZelDisplayObject::Update();
    // The gust rows follow the switch also when a file, an undo step or a paste set it while this
    // step was held back and its change mark is gone.
    ApplyGustRowStates();
    if (m_bSuppressActions)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    // A wind edit computes nothing, so no compute's end asks for the idle step that closes its undo
    // step; without it the next edit would join the same step.
    if (pApp != nullptr)
        pApp->RequestIdle(1.0f);
    // With true the request asks for a rebuild of the rows, with false for a plain refresh.
    // Without an application it does nothing.
    const auto refresh = [pApp](bool bRebuild)
    {
        if (pApp != nullptr)
            pApp->RequestPropertyBarRefresh(bRebuild, false);
    };

    // Both marks are read into locals before ApplyStylePreset runs, because they are needed again
    // further down and must describe the edit that led here.
    const bool bStyleChanged = IsChanged("Presets:Style");
    const bool bModeChanged = IsChanged("Settings:Mode");
    if (bStyleChanged || bModeChanged)
        ApplyStylePreset();

    // bStructure gathers switches that turn parts of the legacy wind on or off; a change of plain
    // numbers does not set it.
    bool bStructure = IsChanged("Leaf Motion:Enabled") || IsChanged("Global Motion:Enabled") ||
                      IsChanged("Global Motion:Preserve shape") || IsChanged("Rolling:Enabled");
    if (IsChanged("Frond Motion:Ripple:Style") || IsChanged("Frond Motion:Ripple:Adjust lighting"))
    {
        refresh(false);
        bStructure = true;
    }
    for (int n = 1; n <= 2; ++n)
    {
        for (const char* pPattern : {"Leaf Motion:Ripple %1:Style", "Leaf Motion:Tumble %1:Enabled",
                                     "Leaf Motion:Occlusion %1:Enabled", "Leaf Motion:Tumble %1:Twitch:Enabled",
                                     "Branch Motion:Level %1:Style", "Branch Motion:Level %1:Oscillation style",
                                     "Branch Motion:Level %1:Turbulence", "Branch Motion:Level %1:Whip"})
        {
            // Whip and Turbulence are curves with a switch, and a change to the curve property
            // counts as well, not just a flip of the switch.
            ZelProperty* pProperty = FindProperty(FanKey(pPattern, n));
            if (pProperty != nullptr && pProperty->IsChanged())
            {
                refresh(false);
                bStructure = true;
            }
        }
    }
    // bRebuild gathers the switches of the effects and games families, along with the gusting,
    // leaf group, style and mode changes. Collecting them first means one rebuild request here
    // however many changed together.
    bool bRebuild = IsChanged("VFX Branch Motion:Shared:Disable");
    for (int n = 1; n <= 4; ++n)
    {
        ZelProperty* pDisable = FindProperty(FanKey("VFX Branch Motion:Level %1:Disable", n));
        bRebuild = bRebuild || (pDisable != nullptr && pDisable->IsChanged());
    }
    bRebuild = bRebuild || IsChanged("SDK Shared Motion:Enabled") || IsChanged("SDK Branch Motion:Level 1:Enabled") ||
               IsChanged("SDK Branch Motion:Level 2:Enabled") || IsChanged("SDK Ripple Motion:Enabled");
    // Another mode shows other rows.
    bRebuild = bRebuild || IsChanged("Gusting:Enabled") || IsChanged("Leaf Motion:Group") || bStyleChanged ||
               bModeChanged;
    if (bRebuild)
        refresh(true);

    // Without a host there is no wind state, and the steps from here on write to it or notify its
    // owner.
    if (m_pHost == nullptr)
        return;
    SWindAnimationState& state = m_pHost->GetWindState();
    // While the user is interacting, the feature update and its rebuild are put off, and the code
    // goes on with the plain update of the wind state below. Without an application there is no
    // such check and the features are updated at once.
    if (bStructure && (pApp == nullptr || !pApp->IsInteracting()))
    {
        if (pApp != nullptr)
            pApp->RequestPropertyBarRefresh(true, true);
        UpdateLegacyFeatures(state, true);
    }
    if (m_pEnabled != nullptr && m_pEnabled->IsChanged())
    {
        // Switching the wind on marks the parameters dirty here; the window is refreshed for both
        // directions, so that switching off shows too.
        if (m_pEnabled->GetBool())
            m_pHost->MarkWindParametersDirty();
        if (pApp != nullptr)
            pApp->RequestWindowRefresh();
    }
    // The common path for an ordinary edit: the parameters are marked dirty, the state is updated
    // and the method ends. Only a mode, style or quality change goes on to the heavier steps.
    if (!bModeChanged && !bStyleChanged && !IsChanged("Main:Quality"))
    {
        m_pHost->MarkWindParametersDirty();
        UpdateWindState(state);
        return;
    }
    // The features are updated before OnWindModeChanged, so the host finds the state already
    // matching the new mode when it is told. Marking the parameters dirty and updating the state
    // come last, as in the common path.
    UpdateLegacyFeatures(state, true);
    m_pHost->OnWindModeChanged();
    if (pApp != nullptr)
        pApp->RequestRedraw();
    m_pHost->MarkWindParametersDirty();
    UpdateWindState(state);
}
