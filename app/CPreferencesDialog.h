/*
 * Declares a dialog that is given preferences when made and asked for the edited set afterwards;
 * in between, the widgets alone hold the user's changes.
 */
#pragma once

#include "framework/CAppPreferences.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

// The preferences dialog: edits a copy of the preferences; the caller applies it when accepted.
class CPreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CPreferencesDialog(const CAppPreferences& preferences, QWidget* pParent = nullptr);

    // Reads the widgets on each call, so it must be called while the dialog still exists.
    CAppPreferences Preferences() const;

private:
    // The set as it was given, left unchanged by editing; the result starts from it.
    CAppPreferences m_preferences;
    // These pointers do not own their widgets: Qt's parent chain deletes them with the dialog.
    QCheckBox* m_pReversePanning = nullptr;
    QCheckBox* m_pReverseRotating = nullptr;
    QCheckBox* m_pReverseZooming = nullptr;
    QComboBox* m_pControlScheme = nullptr;
    QCheckBox* m_pMultithreaded = nullptr;
    QCheckBox* m_pBackgroundComputing = nullptr;
    QSpinBox* m_pAutosaveMinutes = nullptr;
    QComboBox* m_pSceneUnit = nullptr;
    QComboBox* m_pMaxTexture = nullptr;
    QComboBox* m_pLoadOtherMaps = nullptr;
    QComboBox* m_pLoadOtherLods = nullptr;
    QCheckBox* m_pCacheShaders = nullptr;
    QCheckBox* m_pwAlwaysUseNativeFileDialogs = nullptr;
    QComboBox* m_pShadowQuality = nullptr;
    QComboBox* m_pViewportSamples = nullptr;
    QCheckBox* m_pHighlightSelection = nullptr;
    QCheckBox* m_pWarnEditLoss = nullptr;
    QComboBox* m_pSelectionStyle = nullptr;
    QComboBox* m_pMessageStyle = nullptr;
    QCheckBox* m_pMessageFull = nullptr;
    QCheckBox* m_pGroupStacking = nullptr;
    QCheckBox* m_pSmoothScrolling = nullptr;
};
