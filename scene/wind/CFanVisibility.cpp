/*
 * Decides which rows of a fan's property panel are visible in its current wind mode, and which of
 * those can be edited. IsPropertyShown settles the rows that do not depend on the mode, then hands
 * the key to the test for the active mode. The VFX and Games tests also call SetEnabled on the row
 * they are given, so asking about visibility can change the property. The matching rests on exact,
 * case-sensitive property keys.
 */
#include "scene/wind/CFan.h"

#include "framework/ZelProperty.h"

#include <initializer_list>

namespace
{
bool IsFanKeyIn(const QString& strKey, std::initializer_list<const char*> apszKeys)
{
    for (const char* pKey : apszKeys)
    {
        if (strKey == QLatin1String(pKey))
            return true;
    }
    return false;
}

// Rows a legacy preset shows, each preset adding to the one before it.
bool IsFanLegacyRow(const QString& strKey, std::int32_t nStyle)
{
    // These rows show for any style that gets this far, since IsPropertyShown has already turned
    // knStyleNoWind away.
    const bool bFastest = IsFanKeyIn(strKey, {"Settings:Enabled", "Settings:Strength", "Settings:Strength response time",
                                              "Settings:Direction response time", "Settings:Scalars:Distance",
                                              "Settings:Scalars:Frequency", "Settings:Scalars:Direction adherence",
                                              "Global Motion:Height exponent", "Global Motion:Distance",
                                              "Global Motion:Frequency", "Global Motion:Direction adherence"});
    if (bFastest)
        return true;
    // Palm has its own list and returns here, so the ordered comparisons below never see it and
    // its rows do not mix with the leaf rows.
    if (nStyle == CFan::knStylePalm)
    {
        return IsFanKeyIn(strKey, {"Settings:Wind Anchor:Distance scale", "Settings:Wind Anchor:Vertical offset",
                                   "Branch Motion:Level 1:Distance", "Branch Motion:Level 1:Frequency",
                                   "Branch Motion:Level 1:Direction adherence", "Branch Motion:Level 1:Turbulence",
                                   "Branch Motion:Level 1:Whip", "Branch Motion:Level 1:Sway bias",
                                   "Branch Motion:Level 1:Sway freq", "Frond Motion:Ripple:Distance",
                                   "Frond Motion:Ripple:Frequency", "Frond Motion:Ripple:Tile",
                                   "Frond Motion:Ripple:Adjust lighting", "Frond Motion:Ripple:Lighting scalar"});
    }
    // The comparisons need the style constants to rise from Fast through Better to Best. Best then
    // passes this test and the two after it and gets ripple, branch and tumble rows together,
    // while Better stops short of the tumble rows.
    if (nStyle >= CFan::knStyleFast &&
        IsFanKeyIn(strKey, {"Leaf Motion:Ripple 1:Distance", "Leaf Motion:Ripple 1:Frequency"}))
        return true;
    if (nStyle >= CFan::knStyleBetter &&
        IsFanKeyIn(strKey, {"Branch Motion:Level 1:Distance", "Branch Motion:Level 1:Frequency",
                            "Branch Motion:Level 1:Sway bias", "Branch Motion:Level 1:Sway freq"}))
        return true;
    // "Direction Adherence" has a capital A here, unlike the global and branch keys. The match is
    // case-sensitive, so respelling it would drop the row.
    return nStyle >= CFan::knStyleBest &&
           IsFanKeyIn(strKey, {"Leaf Motion:Tumble 1:Flip", "Leaf Motion:Tumble 1:Twist",
                               "Leaf Motion:Tumble 1:Frequency", "Leaf Motion:Tumble 1:Direction Adherence",
                               "Leaf Motion:Tumble 1:Twitch:Throw", "Leaf Motion:Tumble 1:Twitch:Frequency",
                               "Leaf Motion:Tumble 1:Twitch:Sharpness"});
}
} // namespace

bool CFan::IsPropertyShown(ZelProperty* pProperty)
{
    if (pProperty == nullptr)
        return false;
    const QString strKey = pProperty->GetName();
    const QString strShown = pProperty->GetEditorName();
    // Tested before the accepted keys below, so a command row stays hidden whatever its key is.
    if (strShown.contains(QLatin1String("Wind Commands:")))
        return false;
    if (strKey == QLatin1String("Settings:Mode") || strKey == QLatin1String("Main:Actions:View docs..."))
        return true;
    if (strKey == QLatin1String("Settings:Algorithm"))
        return false;

    // Gusting rows are recognised by the editor name, not the key. They show only in the modes
    // that OR this flag in; the default branch leaves them out.
    const bool bGusting = strShown.contains(QLatin1String("Gusting:"));
    switch (GetMode())
    {
    // The mode test stands left of the || so that it runs for gusting rows too and can set the
    // enabled state; with bGusting first, short-circuiting would skip it.
    case knModeVfx:
        return IsShownInVfxMode(pProperty, strKey) || bGusting;
    case knModeGames:
        return IsShownInGamesMode(pProperty, strKey) || bGusting;
    case knModeLegacy:
    {
        // A fan without a style property counts as knStyleNoWind, which leaves just the style and
        // wizard rows of those that reach this switch, gusting rows included in what is hidden.
        const std::int32_t nStyle = m_pStyle != nullptr ? m_pStyle->GetInt() : knStyleNoWind;
        if (strKey == QLatin1String("Presets:Style") || strKey == QLatin1String("Settings:Actions:Wind wizard..."))
            return true;
        if (nStyle == knStyleNoWind)
            return false;
        return IsShownInLegacyMode(strKey, nStyle) || bGusting;
    }
    default:
        return IsFanKeyIn(strKey, {"Settings:Enabled", "Lumberyard:Wind strength", "Lumberyard:Bending",
                                   "Lumberyard:Branch amplitude", "Lumberyard:Edges amplitude",
                                   "Lumberyard:Detail frequency"});
    }
}

bool CFan::IsShownInVfxMode(ZelProperty* pProperty, const QString& strKey)
{
    if (IsFanKeyIn(strKey, {"Settings:Actions:Wind wizard...", "Settings:Enabled", "Settings:Strength",
                            "Settings:Strength response time", "Settings:Direction response time"}) ||
        strKey.startsWith(QLatin1String("VFX Branch Motion:Scalars:")) ||
        strKey.startsWith(QLatin1String("VFX Leaf Motion:Scalars:")) ||
        strKey.startsWith(QLatin1String("VFX Frond Motion:")))
        return true;
    if (strKey.startsWith(QLatin1String("VFX Leaf Motion:Group ")))
        return !strKey.endsWith(QLatin1String(":Shimmer"));

    // A branch record: "VFX Branch Motion:Shared:" or "VFX Branch Motion:Level N:", then the name.
    QString strRecord;
    // The colon search starts at 24, the length of "VFX Branch Motion:Level ", to pass over the
    // colon after "Motion". For "VFX Branch Motion:Level 2:Bend" it finds index 25, so the record
    // is "VFX Branch Motion:Level 2:" and the name "Bend". With no further colon indexOf gives -1,
    // left(0) is empty and the row is hidden.
    if (strKey.startsWith(QLatin1String("VFX Branch Motion:Shared:")))
        strRecord = QStringLiteral("VFX Branch Motion:Shared:");
    else if (strKey.startsWith(QLatin1String("VFX Branch Motion:Level ")))
        strRecord = strKey.left(strKey.indexOf(QLatin1Char(':'), 24) + 1);
    if (strRecord.isEmpty())
        return false;
    const QString strName = strKey.mid(strRecord.size());
    // Returns before the SetEnabled call below, so the switch stays editable and can bring a
    // disabled record back.
    if (strName == QLatin1String("Disable"))
        return true;
    if (strName == QLatin1String("Select") || strKey == QLatin1String("VFX Branch Motion:Shared:Chaos"))
        return false;
    pProperty->SetEnabled(!Bool(strRecord + QStringLiteral("Disable")));
    return true;
}

bool CFan::IsShownInGamesMode(ZelProperty* pProperty, const QString& strKey)
{
    if (IsFanKeyIn(strKey, {"Settings:Actions:Wind wizard...", "Main:Actions:Set anatomical weights",
                            "Settings:Enabled", "Settings:Strength", "Settings:Strength response time",
                            "Settings:Direction response time"}))
        return true;
    // The four prefixes exclude one another, so at most one can match and the loop needs no break.
    QString strGroup;
    for (const char* pGroup : {"SDK Shared Motion:", "SDK Branch Motion:Level 1:", "SDK Branch Motion:Level 2:",
                               "SDK Ripple Motion:"})
    {
        if (strKey.startsWith(QLatin1String(pGroup)))
            strGroup = QString::fromLatin1(pGroup);
    }
    if (strGroup.isEmpty())
        return false;
    // The group's own switch is left out; otherwise turning a group off would also lock the row
    // that turns it on again.
    if (!strKey.endsWith(QLatin1String(":Enabled")))
        pProperty->SetEnabled(Bool(strGroup + QStringLiteral("Enabled")));
    return true;
}

bool CFan::IsShownInLegacyMode(const QString& strKey, std::int32_t nStyle)
{
    return IsFanLegacyRow(strKey, nStyle);
}

// Gusting:Enabled itself is not in the list, so it stays editable while gusting is off. Rows the
// fan lacks are skipped.
void CFan::ApplyGustRowStates()
{
    const bool bGusting = Bool("Gusting:Enabled");
    for (const char* pKey : {"Gusting:Frequency", "Gusting:Strength", "Gusting:Duration",
                             "Gusting:Response Scalars:Rise", "Gusting:Response Scalars:Fall"})
    {
        if (ZelProperty* pProperty = Find(pKey))
            pProperty->SetEnabled(bGusting);
    }
}

// Disables the matching rows rather than removing them. The loop reaches only properties that
// exist at the time of the call; the flag outlasts it.
void CFan::HideRollingProperties()
{
    m_bRollingDisabled = true;
    for (int i = 0; i < GetPropertyCount(); ++i)
    {
        if (GetProperty(i)->GetName().contains(QLatin1String("Rolling:")))
            GetProperty(i)->SetEnabled(false);
    }
}
