#pragma once

#include <QString>

class QSettings;

// The user's program-wide preferences, kept in the settings store under "preferences/". The main
// window loads them at start-up and saves them when its preferences dialog is accepted and at
// shutdown; lower code reads the scene-unit table from here.
class CAppPreferences
{
public:
    // Units of the scene-unit table, in its order.
    enum ESceneUnit
    {
        UNIT_KILOMETER,
        UNIT_METER,
        UNIT_CENTIMETER,
        UNIT_MILE,
        UNIT_YARD,
        UNIT_FOOT,
        UNIT_INCH,
        UNIT_COUNT
    };

    // The unit's name as files and menus show it ("Kilometer" ... "Inch"); empty outside the table.
    static QString SceneUnitName(int nUnit);
    // The length of a six-foot (1.8288 m) reference figure in the unit; the Foot's 6 outside the table.
    static float SceneUnitMetres(int nUnit);
    // Metres per unit; the Foot's 0.3048 outside the table.
    static float SceneUnitFactor(int nUnit);
    // The unit whose reference length is nearest to fScale; the first wins a tie, Foot when nothing
    // is nearer than the largest float (a NaN scale).
    static int NearestSceneUnit(float fScale);

    // Reads every preference, keeping the default of any key the store lacks or holds out of range.
    void Load(QSettings& settings);
    void Save(QSettings& settings) const;
    // Writes only the preferences that differ from stored, so that keys other code wrote since
    // stored was read keep their values.
    void SaveChanges(QSettings& settings, const CAppPreferences& stored) const;

    // Navigation
    bool m_bReversePanning = false;
    bool m_bReverseRotating = false;
    bool m_bReverseZooming = false;
    // 0 "Default", 1 the alternate scheme, 2 the alternate scheme with its own zoom gesture.
    int m_eControlScheme = 0;

    // Computing and files
    bool m_bMultithreaded = true;
    bool m_bBackgroundComputing = true;
    // Minutes between autosaves; 0 switches autosave off.
    int m_nAutosaveMinutes = 5;
    float m_fSceneUnitScale = 6.0f;
    int m_nMaxTextureResolution = 2048;
    bool m_bCacheShadersToDisk = true;
    // Maps found beside a new material's Color map: 0 "Ask", 1 "Always no", 2 "Always yes".
    int m_eMaterialLoadOtherMaps = 0;
    // Sibling level-of-detail files of a mesh: 0 ask, 1 never, 2 always.
    int m_eMeshLoadOtherLods = 0;
    bool m_bAlwaysUseNativeFileDialog = false;
    // Anti-aliasing of the tree views: 0 (off), 2, 4 or 8 samples per pixel.
    int m_nViewportSamples = 0;
    // Soft-shadow samples by index: 1, 5, 9, 17 or 25.
    int m_nShadowQuality = 0;

    // Editing and display
    bool m_bWarnAboutNodeEditLosses = true;
    int m_nSelectionStyle = 0;
    bool m_bHighlightSelection = true;
    bool m_bWindowMessageFull = true;
    // 0 "Errors, warnings, and notes", 1 "Errors and warnings", 2 "Errors only", 3 "Nothing".
    int m_nWindowMessageStyle = 0;
    bool m_bSmoothScrolling = true;
    bool m_bUseGroupStacking = true;
    bool m_bCompressedToolbar = false;

private:
    // Every key, or with pStored only those that differ from it.
    void Write(QSettings& settings, const CAppPreferences* pStored) const;
};
