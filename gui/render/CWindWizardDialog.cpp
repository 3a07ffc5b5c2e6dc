/*
 * Asks about the model, the weather, the leaves and the leaf generators in one dialog and returns
 * the answers as a SWindWizardChoices. The constructor builds the widgets, connects the signals
 * and only then loads the last accepted answers from QSettings. AddGeneratorRows fills the
 * scrolling list afterwards, and GetChoices reads the widgets directly at any time. The combo
 * indexes are the answers themselves, stored and returned unchanged, so the order of the items in
 * a list is part of the saved data. Choosing a model also moves the leaf description through
 * SlotModelChanged.
 */
#include "gui/render/CWindWizardDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/render/NamedLabel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPixmap>
#include <QScrollArea>
#include <QSettings>
#include <QSlider>
#include <QSpacerItem>
#include <QStringList>
#include <QVBoxLayout>
#include <QWidget>

#include <array>

namespace
{

// These strings are the storage format: changing one makes answers saved under the old key
// unreachable, and the widget falls back to its default. They are separate from the object names,
// as this first key shows: it differs from the combo's name "m_pwModelCombo".
const char* const kszModelKey = "WindWizard/m_pModelCombo";
const char* const kszWeightsKey = "WindWizard/m_pwWeightsAndLevels";
const char* const kszConditionsKey = "WindWizard/m_pwConditions";
const char* const kszLeavesKey = "WindWizard/m_pwLeafDescriptionCombo";
const char* const kszIndividualKey = "WindWizard/m_pwIndividualLeaves";
const char* const kszFavorKey = "WindWizard/m_pwFavorSlider";

// The leaf description each model suggests, by model index.
constexpr std::array<int, 7> kanModelLeaves = {
    SWindWizardChoices::LeavesSmallRustly,    SWindWizardChoices::LeavesPineNeedles,
    SWindWizardChoices::LeavesSmallRustly,    SWindWizardChoices::LeavesWideFlatFronds,
    SWindWizardChoices::LeavesSmallRustly,    SWindWizardChoices::LeavesSmallRustly,
    SWindWizardChoices::LeavesWideFlatFronds,
};

// Filling an empty combo makes its first item current, so index 0 is the default answer of a list
// passed in here. An empty list leaves the index at -1 until the caller adds items.
QComboBox* WindWizardCombo(QWidget* pParent, const char* szName, const QStringList& astrItems)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(QLatin1String(szName));
    pCombo->addItems(astrItems);
    return pCombo;
}

// Constructing the layout with the group installs it there, so the group owns it and callers need
// not delete it.
QFormLayout* GroupForm(QGroupBox* pGroup)
{
    auto* pForm = new QFormLayout(pGroup);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    return pForm;
}

} // namespace

// The order must match the model names in the constructor and kanModelLeaves, since one model
// index is used for all three. A new model needs an entry in each: the constructor indexes this
// list without a range check.
const std::vector<QString>& CWindWizardDialog::ModelPictureNames()
{
    static const std::vector<QString> s_astrNames = {
        QStringLiteral("shade_tree.png"), QStringLiteral("tall_pine.png"), QStringLiteral("ornamental.png"),
        QStringLiteral("palm.png"),       QStringLiteral("bush.png"),      QStringLiteral("grass.png"),
        QStringLiteral("fern.png"),
    };
    return s_astrNames;
}

CWindWizardDialog::CWindWizardDialog(bool bIndividualLeaves, QWidget* pParent) : CClickAwayDialog(pParent)
{
    setObjectName(QStringLiteral("WindWizardDialog"));
    setWindowTitle(QStringLiteral("Wind Wizard"));
    resize(526, 656);
    setMinimumHeight(439);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);

    auto* pGeneral = new QGroupBox(QStringLiteral("General"), this);
    pGeneral->setObjectName(QStringLiteral("groupBox"));
    QFormLayout* pForm = GroupForm(pGeneral);
    pForm->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    // Starts empty because the items are added one by one below, each with its own picture.
    m_pwModelCombo = WindWizardCombo(pGeneral, "m_pwModelCombo", {});
    m_pwModelCombo->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_pwModelCombo->setIconSize(QSize(64, 64));
    m_pwModelCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    const QStringList astrModels = {QStringLiteral("Stately shade tree"), QStringLiteral("Tall pine tree"),
                                    QStringLiteral("Ornamental, cultivated tree"), QStringLiteral("Palm tree"),
                                    QStringLiteral("Bush"), QStringLiteral("Grass"), QStringLiteral("Fern")};
    // Without an application object the folder prefix is empty and construction still goes on;
    // pictures that cannot be loaded are skipped in the loop.
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strFolder =
        (pApp != nullptr ? pApp->GetAppDirectory() : QString()) + QStringLiteral("/../app_data/Wind Wizard/");
    for (int i = 0; i < astrModels.size(); ++i)
    {
        m_pwModelCombo->addItem(astrModels[i]);
        // A missing picture leaves the item with its text alone.
        const QPixmap picture(strFolder + ModelPictureNames()[std::size_t(i)]);
        if (!picture.isNull())
            m_pwModelCombo->setItemIcon(i, QIcon(picture));
    }
    pForm->addRow(NamedLabel(pGeneral, "label", QStringLiteral("This model most closely resembles a")), m_pwModelCombo);
    // The chosen position is what GetChoices reports as m_nWeights: 0 for "Set them for me", 1 for
    // "Do nothing, mine are fine". Inserting an item in front would change the meaning of answers
    // already stored.
    m_pwWeightsAndLevels = WindWizardCombo(pGeneral, "m_pwWeightsAndLevels",
                                           {QStringLiteral("Set them for me"), QStringLiteral("Do nothing, mine are fine")});
    m_pwWeightsAndLevels->setMinimumWidth(286);
    pForm->addRow(NamedLabel(pGeneral, "label_2", QStringLiteral("Generator wind weights and levels")),
                  m_pwWeightsAndLevels);
    // "Do nothing" is the last item here, index 5, so a new condition placed before it would shift
    // a stored 5 onto another answer.
    m_pwConditions = WindWizardCombo(pGeneral, "m_pwConditions",
                                     {QStringLiteral("Breezy"), QStringLiteral("Calm, occasional gusts"),
                                      QStringLiteral("Calm, occasional breezes"), QStringLiteral("Calm"),
                                      QStringLiteral("Stormy"), QStringLiteral("Do nothing (my conditions are fine)")});
    m_pwConditions->setMinimumWidth(286);
    pForm->addRow(NamedLabel(pGeneral, "label_4", QStringLiteral("Conditions")), m_pwConditions);
    // The speed-quality balance is kept and stored but not offered.
    QLabel* pFavorLabel = NamedLabel(pGeneral, "m_pwFavorLabel", QStringLiteral("Favor"));
    // The row is created without a parent; addRow hands it to the form, which then owns it. The
    // three widgets in it are already children of the group.
    auto* pFavorRow = new QHBoxLayout;
    QLabel* pSpeedLabel = NamedLabel(pGeneral, "m_pwSpeedLabel", QStringLiteral("speed"));
    m_pwFavorSlider = new QSlider(Qt::Horizontal, pGeneral);
    m_pwFavorSlider->setObjectName(QStringLiteral("m_pwFavorSlider"));
    // The range also limits what RestoreAnswers can set: a stored 7 would end up as 3.
    m_pwFavorSlider->setRange(0, 3);
    m_pwFavorSlider->setPageStep(1);
    m_pwFavorSlider->setTickPosition(QSlider::NoTicks);
    QLabel* pQualityLabel = NamedLabel(pGeneral, "m_pwQuality", QStringLiteral("quality"));
    pFavorRow->addWidget(pSpeedLabel);
    pFavorRow->addWidget(m_pwFavorSlider);
    pFavorRow->addWidget(pQualityLabel);
    pForm->addRow(pFavorLabel, pFavorRow);
    pLayout->addWidget(pGeneral);

    auto* pLeaves = new QGroupBox(QStringLiteral("Leaves/Needles"), this);
    pLeaves->setObjectName(QStringLiteral("m_pwLeavesGroup"));
    QFormLayout* pLeavesForm = GroupForm(pLeaves);
    // The item order has to agree with the leaf constants of SWindWizardChoices, because
    // SlotModelChanged uses those constants directly as indexes into this list.
    m_pwLeafDescriptionCombo =
        WindWizardCombo(pLeaves, "m_pwLeafDescriptionCombo",
                        {QStringLiteral("Small, rustly leaves (e.g., oak leaves)"),
                         QStringLiteral("Large, floppy leaves (e.g., magnolia leaves)"), QStringLiteral("Pine needles"),
                         QStringLiteral("Wide, flat fronds (e.g., banana tree)"),
                         QStringLiteral("Long, narrow leaves (e.g., coconut palm)")});
    m_pwLeafDescriptionCombo->setMinimumWidth(237);
    m_pwLeafDescriptionCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pLeavesForm->addRow(
        NamedLabel(pLeaves, "m_pwLeafLikeLabel", QStringLiteral("The leaves/fronds of this model are most like")),
        m_pwLeafDescriptionCombo);
    QLabel* pIndividualLabel =
        NamedLabel(pLeaves, "m_pwIndividualLabel", QStringLiteral("Individually modeled leaves/needles"));
    m_pwIndividualLeaves = new QCheckBox(pLeaves);
    m_pwIndividualLeaves->setObjectName(QStringLiteral("m_pwIndividualLeaves"));
    pLeavesForm->addRow(pIndividualLabel, m_pwIndividualLeaves);
    // The label and the box are hidden together, but the box is created in either case.
    // RestoreAnswers, SlotAccepted and GetChoices use it without a null check.
    pIndividualLabel->setVisible(bIndividualLeaves);
    m_pwIndividualLeaves->setVisible(bIndividualLeaves);
    pLeavesForm->addItem(new QSpacerItem(10, 10));
    auto* pLine = new QFrame(pLeaves);
    pLine->setObjectName(QStringLiteral("line"));
    pLine->setFrameShape(QFrame::HLine);
    pLine->setFrameShadow(QFrame::Sunken);
    pLeavesForm->addRow(pLine);
    pLeavesForm->addItem(new QSpacerItem(10, 10));
    QLabel* pIdentify = NamedLabel(
        pLeaves, "label_3", QStringLiteral("Please identify what each of the following leaf generators represent:"));
    pIdentify->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    pLeavesForm->addRow(pIdentify);
    // The generator rows sit in a panel inside this scroll area, so a model with many generators
    // does not stretch the dialog. The panel follows the area's width, which is why the horizontal
    // bar can stay off; extra rows scroll vertically.
    auto* pScroll = new QScrollArea(pLeaves);
    pScroll->setObjectName(QStringLiteral("scrollArea"));
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setWidgetResizable(true);
    auto* pPanel = new QWidget(pScroll);
    pPanel->setObjectName(QStringLiteral("m_pGeneratorList"));
    pPanel->setGeometry(0, 0, 502, 256);
    // The scroll area takes ownership of the panel here.
    pScroll->setWidget(pPanel);
    pLeavesForm->addRow(pScroll);
    // The stretch factor of 1 gives spare height to this group when the dialog grows, which makes
    // more generator rows visible; the groups around it have none.
    pLayout->addWidget(pLeaves, 1);

    pLayout->addSpacerItem(new QSpacerItem(0, 0));

    auto* pNote = new QGroupBox(QStringLiteral("Note"), this);
    pNote->setObjectName(QStringLiteral("groupBox_2"));
    auto* pNoteLayout = new QVBoxLayout(pNote);
    pNoteLayout->setSpacing(4);
    pNoteLayout->setContentsMargins(4, 4, 4, 4);
    QLabel* pNoteText = NamedLabel(
        pNote, "label_6",
        QStringLiteral("The Wind Wizard makes assumptions about the structure of your model and may not always produce "
                       "the desired result.  Please see the Wind Wizard section of the documentation for information "
                       "about fine tuning wind behavior."));
    pNoteText->setWordWrap(true);
    pNoteText->setFrameShape(QFrame::NoFrame);
    pNoteLayout->addWidget(pNoteText);
    pLayout->addWidget(pNote);

    auto* pButtons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    pButtons->setObjectName(QStringLiteral("m_pwButtonBox"));
    pButtons->setCenterButtons(false);
    pLayout->addWidget(pButtons);

    connect(pButtons, &QDialogButtonBox::accepted, this, &CWindWizardDialog::SlotAccepted);
    connect(pButtons, &QDialogButtonBox::rejected, this, &CWindWizardDialog::SlotRejected);
    // Connected only now, when the leaf combo exists. Adding the first model made index 0 current,
    // and with the connection already in place that would have called SlotModelChanged while
    // m_pwLeafDescriptionCombo was still null. It must also come before RestoreAnswers, so that a
    // restored model suggests its leaves.
    connect(m_pwModelCombo, &QComboBox::currentIndexChanged, this, &CWindWizardDialog::SlotModelChanged);
    // The default for a first run, at the "quality" end; a stored value replaces it in the next
    // call.
    m_pwFavorSlider->setValue(3);
    RestoreAnswers();
    // The casts give the braced list a single element type; a mix of QLabel and QSlider pointers
    // could not be deduced. The hidden slider keeps its value, which SlotAccepted still saves.
    for (QWidget* pWidget : {static_cast<QWidget*>(pFavorLabel), static_cast<QWidget*>(pSpeedLabel),
                             static_cast<QWidget*>(m_pwFavorSlider), static_cast<QWidget*>(pQualityLabel)})
        pWidget->hide();

    // Installed on the scroll panel and left empty. AddGeneratorRows reaches the panel through
    // this layout, so it can only run once the constructor has finished.
    m_pGeneratorLayout = new QFormLayout(pPanel);
    m_pGeneratorLayout->setSpacing(4);
    m_pGeneratorLayout->setVerticalSpacing(4);
    m_pGeneratorLayout->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

CWindWizardDialog::~CWindWizardDialog() = default;

void CWindWizardDialog::RestoreAnswers()
{
    // In this order: the stored leaf description overrides the one the stored model suggests.
    const QSettings settings;
    // Each key is tested first, so an answer that was never stored keeps the widget's default
    // instead of becoming 0. Example of the order: with model 1 and leaf description 4 stored,
    // this line makes SlotModelChanged select the pine needles, and the leaf line further down
    // then sets 4.
    if (settings.contains(QLatin1String(kszModelKey)))
        m_pwModelCombo->setCurrentIndex(settings.value(QLatin1String(kszModelKey)).toInt());
    if (settings.contains(QLatin1String(kszWeightsKey)))
        m_pwWeightsAndLevels->setCurrentIndex(settings.value(QLatin1String(kszWeightsKey)).toInt());
    if (settings.contains(QLatin1String(kszConditionsKey)))
        m_pwConditions->setCurrentIndex(settings.value(QLatin1String(kszConditionsKey)).toInt());
    if (settings.contains(QLatin1String(kszLeavesKey)))
        m_pwLeafDescriptionCombo->setCurrentIndex(settings.value(QLatin1String(kszLeavesKey)).toInt());
    // SlotAccepted writes the check state as its integer value, 0 for unchecked and 2 for checked,
    // so it is cast back here rather than read as a bool.
    if (settings.contains(QLatin1String(kszIndividualKey)))
        m_pwIndividualLeaves->setCheckState(Qt::CheckState(settings.value(QLatin1String(kszIndividualKey)).toInt()));
    if (settings.contains(QLatin1String(kszFavorKey)))
        m_pwFavorSlider->setValue(settings.value(QLatin1String(kszFavorKey), 2).toInt());
}

// Saves the answers before the dialog closes. The generator rows are not saved, because they
// belong to the model at hand and AddGeneratorRows supplies them anew.
void CWindWizardDialog::SlotAccepted()
{
    // A default QSettings uses the organization and application names set on the application, so
    // this must name the same store as the one in RestoreAnswers.
    QSettings settings;
    settings.setValue(QLatin1String(kszModelKey), m_pwModelCombo->currentIndex());
    settings.setValue(QLatin1String(kszWeightsKey), m_pwWeightsAndLevels->currentIndex());
    settings.setValue(QLatin1String(kszConditionsKey), m_pwConditions->currentIndex());
    settings.setValue(QLatin1String(kszLeavesKey), m_pwLeafDescriptionCombo->currentIndex());
    settings.setValue(QLatin1String(kszIndividualKey), int(m_pwIndividualLeaves->checkState()));
    settings.setValue(QLatin1String(kszFavorKey), m_pwFavorSlider->value());
    setResult(QDialog::Accepted);
    accept();
}

// Writes nothing to QSettings, so the next dialog starts from the answers accepted last and not
// from the ones dropped here.
void CWindWizardDialog::SlotRejected()
{
    setResult(QDialog::Rejected);
    reject();
}

void CWindWizardDialog::SlotModelChanged(int nIndex)
{
    // A combo without a current item reports -1, which has no table entry; the leaf description
    // then stays as it is. Otherwise the suggestion replaces whatever was selected, including a
    // choice made by hand: model 3 always brings the wide, flat fronds.
    if (nIndex >= 0 && nIndex < int(kanModelLeaves.size()))
        m_pwLeafDescriptionCombo->setCurrentIndex(kanModelLeaves[std::size_t(nIndex)]);
}

// Rows are appended, never cleared, so a second call adds to those of the first.
void CWindWizardDialog::AddGeneratorRows(const SWindWizardChoices& prepared, const std::vector<QString>& astrNames)
{
    QWidget* pPanel = m_pGeneratorLayout->parentWidget();
    for (const SWindWizardChoices::SRow& row : prepared.m_aRows)
    {
        // The generator number is an index into astrNames. One outside the list gives an empty
        // label, yet the row is still added and keeps its number for GetChoices.
        const QString strName = row.m_nGenerator >= 0 && std::size_t(row.m_nGenerator) < astrNames.size()
                                    ? astrNames[std::size_t(row.m_nGenerator)]
                                    : QString();
        auto* pLabel = new QLabel(strName, pPanel);
        pLabel->setObjectName(QStringLiteral("GeneratorName"));
        QComboBox* pKind = WindWizardCombo(pPanel, "GeneratorKind",
                                           {QStringLiteral("Leaves/Needles"), QStringLiteral("Fruit"),
                                            QStringLiteral("Flowers"), QStringLiteral("Stationary object")});
        // The kind is used as an index into the four items above, so 1 preselects "Fruit".
        pKind->setCurrentIndex(row.m_nKind);
        m_pGeneratorLayout->addRow(pLabel, pKind);
        // Both lists grow together: entry i of one belongs to entry i of the other, and GetChoices
        // relies on their equal length.
        m_apwGeneratorKinds.push_back(pKind);
        m_anGenerators.push_back(row.m_nGenerator);
    }
}

// Does not look at how the dialog was closed, so the caller has to check the dialog's result
// before using the answers.
SWindWizardChoices CWindWizardDialog::GetChoices() const
{
    SWindWizardChoices choices;
    choices.m_nModel = m_pwModelCombo->currentIndex();
    choices.m_nWeights = m_pwWeightsAndLevels->currentIndex();
    choices.m_nConditions = m_pwConditions->currentIndex();
    choices.m_nLeafDescription = m_pwLeafDescriptionCombo->currentIndex();
    choices.m_bIndividualLeaves = m_pwIndividualLeaves->isChecked();
    for (std::size_t i = 0; i < m_apwGeneratorKinds.size(); ++i)
        choices.m_aRows.push_back({m_anGenerators[i], m_apwGeneratorKinds[i]->currentIndex()});
    return choices;
}
