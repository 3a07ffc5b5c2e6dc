/*
 * Loads and saves the user's preferences through QSettings and holds the table of scene units that
 * one of them depends on. Loading starts from the values already in the object and replaces only
 * those for which the store has something usable, so a damaged or partial store still leaves a
 * complete set. Both ways of saving share one routine, which either writes everything or compares
 * against an earlier snapshot. The key strings used for loading and for writing must stay
 * identical, or a preference would no longer survive a restart.
 */
#include "framework/CAppPreferences.h"

#include <QSettings>
#include <QVariant>

#include <cfloat>
#include <cmath>

namespace
{

// One row per ESceneUnit value, in the enum's order, because the unit number is used directly as
// the index. Within a row the two numbers multiply to about 1.8288, the figure's height in metres:
// for Inch, 72 * 0.0254. A new unit needs both its enum value and its row at the same position.
struct SSceneUnitRow
{
    const char* m_pName;
    float m_fReference;
    float m_fMetres;
};

// The reference length is how long a six-foot figure is in the unit.
constexpr SSceneUnitRow kaSceneUnits[CAppPreferences::UNIT_COUNT] = {
    {"Kilometer", 0.0018288f, 1000.0f}, {"Meter", 1.8288f, 1.0f},        {"Centimeter", 182.88f, 0.01f},
    {"Mile", 0.00113636f, 1609.344f},   {"Yard", 2.0f, 0.9144f},         {"Foot", 6.0f, 0.3048f},
    {"Inch", 72.0f, 0.0254f}};

// Guards each lookup by unit number, since callers pass a plain int; UNIT_COUNT itself is outside.
bool InTable(int nUnit)
{
    return nUnit >= 0 && nUnit < CAppPreferences::UNIT_COUNT;
}

// Leaves value untouched when the key is missing or its stored type cannot convert to T, which is
// how defaults survive a load.
template <typename T>
void ReadValue(QSettings& settings, const char* pKey, T& value)
{
    const QVariant stored = settings.value(QStringLiteral("preferences/") + QLatin1String(pKey));
    if (stored.isValid() && stored.canConvert<T>())
        value = stored.value<T>();
}

// Discards a number outside [nLow, nHigh] instead of clamping it: with limits 0 to 1440, a stored
// 2000 leaves a default of 5 at 5, not 1440. Reading into a copy keeps the rejected number out of
// nValue.
void ReadInt(QSettings& settings, const char* pKey, int& nValue, int nLow, int nHigh)
{
    int nStored = nValue;
    ReadValue(settings, pKey, nStored);
    if (nStored >= nLow && nStored <= nHigh)
        nValue = nStored;
}

template <typename T>
void WriteValue(QSettings& settings, const char* pKey, const T& value)
{
    settings.setValue(QStringLiteral("preferences/") + QLatin1String(pKey), value);
}

} // namespace

QString CAppPreferences::SceneUnitName(int nUnit)
{
    return InTable(nUnit) ? QString::fromLatin1(kaSceneUnits[nUnit].m_pName) : QString();
}

// Returns the reference length, which is also the form in which m_fSceneUnitScale is kept; the
// metres in one unit come from SceneUnitFactor.
float CAppPreferences::SceneUnitMetres(int nUnit)
{
    return InTable(nUnit) ? kaSceneUnits[nUnit].m_fReference : kaSceneUnits[UNIT_FOOT].m_fReference;
}

float CAppPreferences::SceneUnitFactor(int nUnit)
{
    return InTable(nUnit) ? kaSceneUnits[nUnit].m_fMetres : kaSceneUnits[UNIT_FOOT].m_fMetres;
}

// Compares plain differences, not ratios: 5.0 is 1.0 from Foot's 6 and 3.0 from Yard's 2, so it
// gives Foot. For NaN or infinity no distance is below FLT_MAX, and the initial Foot stands.
int CAppPreferences::NearestSceneUnit(float fScale)
{
    int nBest = UNIT_FOOT;
    float fBest = FLT_MAX;
    for (int i = 0; i < UNIT_COUNT; ++i)
    {
        const float fDistance = std::fabs(kaSceneUnits[i].m_fReference - fScale);
        if (fDistance < fBest)
        {
            fBest = fDistance;
            nBest = i;
        }
    }
    return nBest;
}

void CAppPreferences::Load(QSettings& settings)
{
    ReadValue(settings, "m_bReversePanning", m_bReversePanning);
    ReadValue(settings, "m_bReverseRotating", m_bReverseRotating);
    ReadValue(settings, "m_bReverseZooming", m_bReverseZooming);
    ReadInt(settings, "m_eControlScheme", m_eControlScheme, 0, 2);
    ReadValue(settings, "m_bMultithreaded", m_bMultithreaded);
    ReadValue(settings, "m_bBackgroundComputing", m_bBackgroundComputing);
    ReadInt(settings, "m_nAutosaveMinutes", m_nAutosaveMinutes, 0, 24 * 60);
    // Starts from the current scale, so with no stored key the default 6 goes through the table
    // and comes back as Foot's 6.
    float fScale = m_fSceneUnitScale;
    ReadValue(settings, "m_fSceneUnitScale", fScale);
    // Only a scale of the table: anything else would size every new tree wrongly.
    m_fSceneUnitScale = SceneUnitMetres(NearestSceneUnit(fScale));
    ReadInt(settings, "m_nMaxTextureResolution", m_nMaxTextureResolution, 16, 16384);
    ReadInt(settings, "m_eMaterialLoadOtherMaps", m_eMaterialLoadOtherMaps, 0, 2);
    ReadInt(settings, "m_eMeshLoadOtherLods", m_eMeshLoadOtherLods, 0, 2);
    ReadValue(settings, "m_bCacheShadersToDisk", m_bCacheShadersToDisk);
    ReadValue(settings, "m_bAlwaysUseNativeFileDialog", m_bAlwaysUseNativeFileDialog);
    ReadInt(settings, "m_nShadowQuality", m_nShadowQuality, 0, 4);
    ReadInt(settings, "m_nViewportSamples", m_nViewportSamples, 0, 8);
    ReadValue(settings, "m_bHighlightSelection", m_bHighlightSelection);
    ReadValue(settings, "m_bWarnAboutNodeEditLosses", m_bWarnAboutNodeEditLosses);
    ReadInt(settings, "SelectionStyle", m_nSelectionStyle, 0, 1);
    ReadValue(settings, "WindowMessageFull", m_bWindowMessageFull);
    ReadInt(settings, "WindowMessageStyle", m_nWindowMessageStyle, 0, 3);
    ReadValue(settings, "m_bSmoothScrolling", m_bSmoothScrolling);
    ReadValue(settings, "m_bUseGroupStacking", m_bUseGroupStacking);
    ReadValue(settings, "m_bCompressedToolbar", m_bCompressedToolbar);
}

void CAppPreferences::Save(QSettings& settings) const
{
    Write(settings, nullptr);
}

void CAppPreferences::SaveChanges(QSettings& settings, const CAppPreferences& stored) const
{
    Write(settings, &stored);
}

// With pStored null everything is written. Otherwise the comparison is with that snapshot, not
// with what the store holds now, so a value changed there by other code is overwritten only if
// this object's value differs from the snapshot.
void CAppPreferences::Write(QSettings& settings, const CAppPreferences* pStored) const
{
    // Taking a pointer to member lets one lambda read the same field from both objects, whatever
    // its type. Exact comparison also suits the float scale, because Load only ever assigns it a
    // number from the table.
    const auto Put = [&](const char* pKey, auto pMember) {
        if (pStored == nullptr || !(pStored->*pMember == this->*pMember))
            WriteValue(settings, pKey, this->*pMember);
    };
    Put("m_bReversePanning", &CAppPreferences::m_bReversePanning);
    Put("m_bReverseRotating", &CAppPreferences::m_bReverseRotating);
    Put("m_bReverseZooming", &CAppPreferences::m_bReverseZooming);
    Put("m_eControlScheme", &CAppPreferences::m_eControlScheme);
    Put("m_bMultithreaded", &CAppPreferences::m_bMultithreaded);
    Put("m_bBackgroundComputing", &CAppPreferences::m_bBackgroundComputing);
    Put("m_nAutosaveMinutes", &CAppPreferences::m_nAutosaveMinutes);
    Put("m_fSceneUnitScale", &CAppPreferences::m_fSceneUnitScale);
    Put("m_nMaxTextureResolution", &CAppPreferences::m_nMaxTextureResolution);
    Put("m_eMaterialLoadOtherMaps", &CAppPreferences::m_eMaterialLoadOtherMaps);
    Put("m_eMeshLoadOtherLods", &CAppPreferences::m_eMeshLoadOtherLods);
    Put("m_bCacheShadersToDisk", &CAppPreferences::m_bCacheShadersToDisk);
    Put("m_bAlwaysUseNativeFileDialog", &CAppPreferences::m_bAlwaysUseNativeFileDialog);
    Put("m_nShadowQuality", &CAppPreferences::m_nShadowQuality);
    Put("m_nViewportSamples", &CAppPreferences::m_nViewportSamples);
    Put("m_bHighlightSelection", &CAppPreferences::m_bHighlightSelection);
    Put("m_bWarnAboutNodeEditLosses", &CAppPreferences::m_bWarnAboutNodeEditLosses);
    // This key and the two WindowMessage keys below lack the member prefix, so they cannot be
    // derived from the field names; Load spells them the same way.
    Put("SelectionStyle", &CAppPreferences::m_nSelectionStyle);
    Put("WindowMessageFull", &CAppPreferences::m_bWindowMessageFull);
    Put("WindowMessageStyle", &CAppPreferences::m_nWindowMessageStyle);
    Put("m_bSmoothScrolling", &CAppPreferences::m_bSmoothScrolling);
    Put("m_bUseGroupStacking", &CAppPreferences::m_bUseGroupStacking);
    Put("m_bCompressedToolbar", &CAppPreferences::m_bCompressedToolbar);
}
