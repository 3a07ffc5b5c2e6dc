/*
 * Fills a two-column form from a set of preferences and turns the widgets' state back into such a
 * set on request. The constructor creates each widget and gives it its stored value; Preferences()
 * reads them in the same terms, so the two must change together. Some combo boxes stand for their
 * item's index, others for a number kept as item data. Nothing is stored or applied here: OK and
 * Cancel only end the dialog with their result.
 */
#include "app/CPreferencesDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QSpinBox>
#include <QVBoxLayout>

namespace
{

// Offered in ascending order. A stored size that is not listed matches no item and leaves the
// first, 256, selected.
constexpr int kanTextureSizes[] = {256, 512, 1024, 2048, 4096, 8192};

// The box is made without a parent; adding it to the form, which is already installed on its group
// box, gives it one and with it an owner. The row has no separate label, so the box spans both
// columns.
QCheckBox* AddCheck(QFormLayout* pForm, const QString& strText, bool bChecked)
{
    auto* pBox = new QCheckBox(strText);
    pBox->setChecked(bChecked);
    pForm->addRow(pBox);
    return pBox;
}

} // namespace

CPreferencesDialog::CPreferencesDialog(const CAppPreferences& preferences, QWidget* pParent)
    : QDialog(pParent), m_preferences(preferences)
{
    setWindowTitle(tr("Preferences"));
    setObjectName(QStringLiteral("PreferencesDialog"));
    // Two columns: stacked, the groups were taller than a laptop's screen, whose bottom then hid
    // the OK button.
    auto* pLayout = new QVBoxLayout(this);
    // The inner layouts are made without a parent and get one from addLayout, so the dialog's own
    // layout ends up owning them.
    auto* pColumns = new QHBoxLayout;
    auto* pLeft = new QVBoxLayout;
    auto* pRight = new QVBoxLayout;
    pColumns->addLayout(pLeft);
    pColumns->addLayout(pRight);
    pLayout->addLayout(pColumns);

    auto* pNavigation = new QGroupBox(tr("Navigation"));
    auto* pNavigationForm = new QFormLayout(pNavigation);
    m_pControlScheme = new QComboBox;
    // The item's position is the stored value: 0, 1 or 2 in this order. Moving or inserting an
    // entry would change the meaning of preferences already saved.
    m_pControlScheme->addItems({QStringLiteral("Default"), QStringLiteral("Autodesk Maya"), QStringLiteral("Autodesk 3ds Max")});
    m_pControlScheme->setCurrentIndex(preferences.m_eControlScheme);
    pNavigationForm->addRow(tr("Control scheme"), m_pControlScheme);
    m_pReversePanning = AddCheck(pNavigationForm, tr("Reverse panning"), preferences.m_bReversePanning);
    m_pReverseRotating = AddCheck(pNavigationForm, tr("Reverse rotating"), preferences.m_bReverseRotating);
    m_pReverseZooming = AddCheck(pNavigationForm, tr("Reverse zooming"), preferences.m_bReverseZooming);
    pLeft->addWidget(pNavigation);

    auto* pComputing = new QGroupBox(tr("Computing and files"));
    auto* pComputingForm = new QFormLayout(pComputing);
    m_pMultithreaded = AddCheck(pComputingForm, tr("Use all processors"), preferences.m_bMultithreaded);
    m_pBackgroundComputing = AddCheck(pComputingForm, tr("Compute in the background"), preferences.m_bBackgroundComputing);
    m_pAutosaveMinutes = new QSpinBox;
    // Set before the value: a spin box ends at 99 by default and would cut a stored 120 down to
    // that. The upper end is a day, 1440 minutes.
    m_pAutosaveMinutes->setRange(0, 24 * 60);
    // Shown in place of the lowest value, so 0 minutes reads as "Off".
    m_pAutosaveMinutes->setSpecialValueText(tr("Off"));
    m_pAutosaveMinutes->setSuffix(tr(" min"));
    m_pAutosaveMinutes->setValue(preferences.m_nAutosaveMinutes);
    pComputingForm->addRow(tr("Autosave every"), m_pAutosaveMinutes);
    m_pSceneUnit = new QComboBox;
    m_pSceneUnit->setObjectName(QStringLiteral("m_pSceneUnit"));
    // Added in index order, so that an item's position is the unit's index, which Preferences()
    // hands to SceneUnitMetres().
    for (int i = 0; i < CAppPreferences::UNIT_COUNT; ++i)
        m_pSceneUnit->addItem(CAppPreferences::SceneUnitName(i));
    // The preference holds a scale and not an index, so the closest unit is selected. Accepting
    // the dialog then stores that unit's own scale, even if the old one lay a little beside it.
    m_pSceneUnit->setCurrentIndex(CAppPreferences::NearestSceneUnit(preferences.m_fSceneUnitScale));
    pComputingForm->addRow(tr("Scene units"), m_pSceneUnit);
    m_pMaxTexture = new QComboBox;
    for (const int nSize : kanTextureSizes)
    {
        // The size travels as item data beside its text, so the list can grow without changing
        // what is stored.
        m_pMaxTexture->addItem(QString::number(nSize), nSize);
        // The item just added is the last one: for 1024 the count is 3 and index 2 is selected.
        if (nSize == preferences.m_nMaxTextureResolution)
            m_pMaxTexture->setCurrentIndex(m_pMaxTexture->count() - 1);
    }
    pComputingForm->addRow(tr("Largest texture"), m_pMaxTexture);
    m_pLoadOtherMaps = new QComboBox;
    m_pLoadOtherMaps->setObjectName(QStringLiteral("m_eMaterialLoadOtherMaps"));
    // Stored by position: 0 asks, 1 is no, 2 is yes. The mesh list below uses the same order.
    m_pLoadOtherMaps->addItems({tr("Ask"), tr("Always no"), tr("Always yes")});
    m_pLoadOtherMaps->setCurrentIndex(preferences.m_eMaterialLoadOtherMaps);
    pComputingForm->addRow(tr("Material load other maps"), m_pLoadOtherMaps);
    m_pLoadOtherLods = new QComboBox;
    m_pLoadOtherLods->setObjectName(QStringLiteral("m_eMeshLoadOtherLods"));
    m_pLoadOtherLods->addItems({tr("Ask"), tr("Always no"), tr("Always yes")});
    m_pLoadOtherLods->setCurrentIndex(preferences.m_eMeshLoadOtherLods);
    pComputingForm->addRow(tr("Mesh load other LODs"), m_pLoadOtherLods);
    m_pCacheShaders = AddCheck(pComputingForm, tr("Cache shaders to disk"), preferences.m_bCacheShadersToDisk);
    m_pwAlwaysUseNativeFileDialogs =
        AddCheck(pComputingForm, tr("Always use native file dialogs"), preferences.m_bAlwaysUseNativeFileDialog);
    m_pwAlwaysUseNativeFileDialogs->setObjectName(QStringLiteral("m_pwAlwaysUseNativeFileDialogs"));
    // The main window answers the button; the file goes only when the program closes.
    auto* pClearCache = new QPushButton(tr("Clear Shader Cache"));
    // No member keeps this button and nothing is connected to it here, so its object name is what
    // other code can find it by.
    pClearCache->setObjectName(QStringLiteral("ClearShaderCache"));
    pComputingForm->addRow(QString(), pClearCache);
    m_pShadowQuality = new QComboBox;
    m_pShadowQuality->setObjectName(QStringLiteral("ShadowQuality"));
    // The position is stored, not the number of samples: "9 samples" is kept as 2.
    m_pShadowQuality->addItems({tr("1 sample"), tr("5 samples"), tr("9 samples"), tr("17 samples"), tr("25 samples")});
    m_pShadowQuality->setCurrentIndex(preferences.m_nShadowQuality);
    pComputingForm->addRow(tr("Shadow quality"), m_pShadowQuality);
    m_pViewportSamples = new QComboBox;
    m_pViewportSamples->setObjectName(QStringLiteral("ViewportSamples"));
    // Here the number itself is stored, as item data: 4 samples are kept as 4, though the entry's
    // index is 2. A stored number outside this list leaves "Off" selected.
    for (const int nSamples : {0, 2, 4, 8})
    {
        m_pViewportSamples->addItem(nSamples == 0 ? tr("Off") : tr("%1 samples").arg(nSamples), nSamples);
        if (nSamples == preferences.m_nViewportSamples)
            m_pViewportSamples->setCurrentIndex(m_pViewportSamples->count() - 1);
    }
    m_pViewportSamples->setToolTip(tr("Smooths the edges in the views of trees opened afterwards, where the "
                                      "graphics driver offers multisampling"));
    pComputingForm->addRow(tr("Anti-aliasing"), m_pViewportSamples);
    pRight->addWidget(pComputing);
    // Takes up the spare height below the group, so that the shorter column stays at the top
    // instead of being spread out.
    pRight->addStretch(1);

    auto* pEditing = new QGroupBox(tr("Editing and messages"));
    auto* pEditingForm = new QFormLayout(pEditing);
    m_pWarnEditLoss = AddCheck(pEditingForm, tr("Warn before node edits are lost"), preferences.m_bWarnAboutNodeEditLosses);
    m_pSelectionStyle = new QComboBox;
    // Stored by position, 0 for the outline and 1 for the wireframe.
    m_pSelectionStyle->addItems({tr("Outline"), tr("Wireframe")});
    m_pSelectionStyle->setCurrentIndex(preferences.m_nSelectionStyle);
    pEditingForm->addRow(tr("Selection style"), m_pSelectionStyle);
    m_pHighlightSelection =
        AddCheck(pEditingForm, tr("Highlight selected generators and nodes"), preferences.m_bHighlightSelection);
    m_pMessageStyle = new QComboBox;
    // Ordered from most to least shown and stored by position: 0 shows all three kinds, 3 none.
    m_pMessageStyle->addItems({QStringLiteral("Errors, warnings, and notes"), QStringLiteral("Errors and warnings"),
                               QStringLiteral("Errors only"), QStringLiteral("Nothing")});
    m_pMessageStyle->setCurrentIndex(preferences.m_nWindowMessageStyle);
    pEditingForm->addRow(tr("Show me:"), m_pMessageStyle);
    m_pMessageFull = AddCheck(pEditingForm, tr("Full message"), preferences.m_bWindowMessageFull);
    m_pGroupStacking = AddCheck(pEditingForm, tr("Keep property group headers in view"), preferences.m_bUseGroupStacking);
    m_pSmoothScrolling = AddCheck(pEditingForm, tr("Smooth scrolling in the property bar"), preferences.m_bSmoothScrolling);
    pLeft->addWidget(pEditing);
    pLeft->addStretch(1);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(pButtons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    pLayout->addWidget(pButtons);
}

// Builds the result from the widgets as they stand now, whether or not the dialog was accepted, so
// the caller has to check that first.
CAppPreferences CPreferencesDialog::Preferences() const
{
    // Starting from the set given to the constructor keeps the values of preferences that have no
    // widget here.
    CAppPreferences preferences = m_preferences;
    preferences.m_eControlScheme = m_pControlScheme->currentIndex();
    preferences.m_bReversePanning = m_pReversePanning->isChecked();
    preferences.m_bReverseRotating = m_pReverseRotating->isChecked();
    preferences.m_bReverseZooming = m_pReverseZooming->isChecked();
    preferences.m_bMultithreaded = m_pMultithreaded->isChecked();
    preferences.m_bBackgroundComputing = m_pBackgroundComputing->isChecked();
    preferences.m_nAutosaveMinutes = m_pAutosaveMinutes->value();
    // Turns the index back into a scale, the reverse of the lookup in the constructor.
    preferences.m_fSceneUnitScale = CAppPreferences::SceneUnitMetres(m_pSceneUnit->currentIndex());
    // Takes the item data: the index would give 2 where 1024 is meant.
    preferences.m_nMaxTextureResolution = m_pMaxTexture->currentData().toInt();
    preferences.m_eMaterialLoadOtherMaps = m_pLoadOtherMaps->currentIndex();
    preferences.m_eMeshLoadOtherLods = m_pLoadOtherLods->currentIndex();
    preferences.m_bCacheShadersToDisk = m_pCacheShaders->isChecked();
    preferences.m_bAlwaysUseNativeFileDialog = m_pwAlwaysUseNativeFileDialogs->isChecked();
    preferences.m_bWarnAboutNodeEditLosses = m_pWarnEditLoss->isChecked();
    preferences.m_nSelectionStyle = m_pSelectionStyle->currentIndex();
    preferences.m_bHighlightSelection = m_pHighlightSelection->isChecked();
    preferences.m_nShadowQuality = m_pShadowQuality->currentIndex();
    // Item data again, the number of samples and not the position.
    preferences.m_nViewportSamples = m_pViewportSamples->currentData().toInt();
    preferences.m_nWindowMessageStyle = m_pMessageStyle->currentIndex();
    preferences.m_bWindowMessageFull = m_pMessageFull->isChecked();
    preferences.m_bUseGroupStacking = m_pGroupStacking->isChecked();
    preferences.m_bSmoothScrolling = m_pSmoothScrolling->isChecked();
    return preferences;
}
