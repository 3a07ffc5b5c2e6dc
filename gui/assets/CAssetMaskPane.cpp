/*
 * Builds the mask editor form and moves values between its widgets and the selected mask record.
 * The constructor builds the form, connects the signals and then fills the widgets through
 * UpdateGUI; ShowRecord picks the stack page from the mask type and loads that page. The eleven
 * spin boxes share one table, kaTriples, and three handlers: each named slot only passes its
 * ETriple on to TripleStartScroll, TripleChanged or TripleDone. These use m_bSpinning so that a
 * drag writes the record live under one undo step, while a typed edit is written once, when it is
 * finished.
 */
#include "gui/assets/CAssetMaskPane.h"

#include "gui/assets/CAssetDisplacementPane.h"
#include "gui/assets/CAssetPreview.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "model/CTreeModel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cfloat>

namespace
{

const SAssetPaneKind kMaskKind{
    4,
    "AV_Mask",
    "Masks",
    QSize(275, 250),
    "No masks",
    "Mask",
    "paste mask",
    "duplicate mask",
    "masks change",
    "add mask",
    "Open Mask",
    "Drag this mask and drop it on the model or a generator to use it.",
    "Select a mask to edit.\nMasks are applied in the 'Generation' group to control where children can grow.",
    "Manage the masks.",
    "Browse to an image and add it as a mask.",
};

// Ties one spin box to the mask field it edits. The pointer to member lets a single handler write
// any of the eleven float fields without a switch.
struct STripleInfo
{
    const char* m_pszName;
    float CAssets::SMask::*m_pField;
    // Passed through tr() where the undo step is recorded, so the table itself holds the
    // untranslated text.
    const char* m_pszUndo;
};

// Indexed by ETriple, so the rows must stay in the order of that enum. T_MIN2 is 2 and must find
// the MinElevation row; a row moved without its enumerator would make a box edit another field.
const std::array<STripleInfo, CAssetMaskPane::T_COUNT> kaTriples{{
    {"m_pwFuzziness", &CAssets::SMask::Fuzziness, "fuzziness change"},
    {"m_pwMin1", &CAssets::SMask::MinSlope, "min slope change"},
    {"m_pwMin2", &CAssets::SMask::MinElevation, "min elevation change"},
    {"m_pwMax1", &CAssets::SMask::MaxSlope, "max slope change"},
    {"m_pwMax2", &CAssets::SMask::MaxElevation, "max elevation change"},
    {"m_pwAbsMin", &CAssets::SMask::AbsMinElevation, "abs min elevation change"},
    {"m_pwAbsMax", &CAssets::SMask::AbsMaxElevation, "abs max elevation change"},
    {"m_pwMinU", &CAssets::SMask::MinU, "min U change"},
    {"m_pwMinV", &CAssets::SMask::MinV, "min V change"},
    {"m_pwMaxU", &CAssets::SMask::MaxU, "max U change"},
    {"m_pwMaxV", &CAssets::SMask::MaxV, "max V change"},
}};

// Page numbers follow the order in which BuildForm adds the pages to the stack, not the rows of
// the type combo. Type 0 (Terrain) shows page 1, type 1 (Texcoord) page 2 and type 2 (Image) page
// 0.
constexpr int knImagePage = 0;
constexpr int knTerrainPage = 1;
constexpr int knTexcoordPage = 2;
// A value of SMask::Type and the "Image" row of m_pwType; the two must agree because the row
// number is stored as the type.
constexpr int knImageType = 2;

// The row order of astrRows carries meaning: the callers store and restore row numbers, not texts,
// so rows may be translated but not reordered.
CNoWheelComboBox* MakeCombo(const char* pszName, const QStringList& astrRows, const QString& strTip, QWidget* pParent)
{
    auto* pCombo = new CNoWheelComboBox(pParent);
    pCombo->setObjectName(QString::fromLatin1(pszName));
    pCombo->addItems(astrRows);
    pCombo->setToolTip(strTip);
    return pCombo;
}

// A page grid with the "Min" and "Max" headings over columns 1 and 2.
QGridLayout* MakeRangePage(QWidget* pPage, int nTopMargin)
{
    auto* pGrid = new QGridLayout(pPage);
    pGrid->setHorizontalSpacing(4);
    pGrid->setVerticalSpacing(3);
    pGrid->setContentsMargins(0, nTopMargin, 0, 0);
    // Column 0 of the heading row stays empty; the callers put their row labels there from row 1
    // on.
    pGrid->addWidget(CAssetPane::MakeFormLabel(QObject::tr("Min"), pPage, QString(), Qt::AlignHCenter | Qt::AlignBottom), 0, 1);
    pGrid->addWidget(CAssetPane::MakeFormLabel(QObject::tr("Max"), pPage, QString(), Qt::AlignHCenter | Qt::AlignBottom), 0, 2);
    return pGrid;
}

// Widens the record's float for the box. The range comes first because setValue clamps to the
// range in force: with QDoubleSpinBox's initial 0 to 99.99, a slope of -0.5 would be shown as 0.
void SetRangeAndValue(CDoubleSpinBox* pBox, double fMinimum, double fMaximum, float fValue)
{
    pBox->setRange(fMinimum, fMaximum);
    pBox->setValue(double(fValue));
}

} // namespace

// Defined here because the header only forward-declares CTreeModel, and the call needs the full
// class.
void SMaskAssets::Notify(CTreeModel& model)
{
    model.OnMaskAssetsChanged(true, true);
}

// The order matters. BuildForm creates the widgets the connects refer to, and filling a combo
// already emits currentIndexChanged as its first row becomes current, so connecting afterwards
// keeps the setup from reaching the edit slots.
CAssetMaskPane::CAssetMaskPane(QWidget* pParent) : CMaskPaneBase(kMaskKind, pParent)
{
    BuildForm();
    connect(m_pwType, &QComboBox::currentIndexChanged, this, &CAssetMaskPane::TypeChanged);
    connect(m_pwBrowse, &QPushButton::clicked, this, &CAssetMaskPane::Browse);
    connect(m_pwReload, &QPushButton::clicked, this, &CAssetMaskPane::Reload);
    connect(m_pwFilename, &QLineEdit::editingFinished, this, &CAssetMaskPane::Filename);
    connect(m_pwChannel, &QComboBox::currentIndexChanged, this, &CAssetMaskPane::Channel);
    connect(m_apTriples[T_FUZZINESS], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::FuzzinessChanged);
    connect(m_apTriples[T_FUZZINESS], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::FuzzinessDone);
    connect(m_apTriples[T_FUZZINESS], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::FuzzinessStartScroll);
    connect(m_apTriples[T_MIN1], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::Min1Changed);
    connect(m_apTriples[T_MIN1], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::Min1Done);
    connect(m_apTriples[T_MIN1], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::Min1StartScroll);
    connect(m_apTriples[T_MIN2], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::Min2Changed);
    connect(m_apTriples[T_MIN2], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::Min2Done);
    connect(m_apTriples[T_MIN2], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::Min2StartScroll);
    connect(m_apTriples[T_MAX1], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::Max1Changed);
    connect(m_apTriples[T_MAX1], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::Max1Done);
    connect(m_apTriples[T_MAX1], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::Max1StartScroll);
    connect(m_apTriples[T_MAX2], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::Max2Changed);
    connect(m_apTriples[T_MAX2], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::Max2Done);
    connect(m_apTriples[T_MAX2], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::Max2StartScroll);
    connect(m_apTriples[T_ABSMIN], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::AbsMinChanged);
    connect(m_apTriples[T_ABSMIN], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::AbsMinDone);
    connect(m_apTriples[T_ABSMIN], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::AbsMinStartScroll);
    connect(m_apTriples[T_ABSMAX], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::AbsMaxChanged);
    connect(m_apTriples[T_ABSMAX], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::AbsMaxDone);
    connect(m_apTriples[T_ABSMAX], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::AbsMaxStartScroll);
    connect(m_apTriples[T_MINU], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::MinUChanged);
    connect(m_apTriples[T_MINU], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::MinUDone);
    connect(m_apTriples[T_MINU], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::MinUStartScroll);
    connect(m_apTriples[T_MINV], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::MinVChanged);
    connect(m_apTriples[T_MINV], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::MinVDone);
    connect(m_apTriples[T_MINV], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::MinVStartScroll);
    connect(m_apTriples[T_MAXU], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::MaxUChanged);
    connect(m_apTriples[T_MAXU], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::MaxUDone);
    connect(m_apTriples[T_MAXU], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::MaxUStartScroll);
    connect(m_apTriples[T_MAXV], &QDoubleSpinBox::valueChanged, this, &CAssetMaskPane::MaxVChanged);
    connect(m_apTriples[T_MAXV], &QDoubleSpinBox::editingFinished, this, &CAssetMaskPane::MaxVDone);
    connect(m_apTriples[T_MAXV], &CDoubleSpinBox::StartSpin, this, &CAssetMaskPane::MaxVStartScroll);
    // Ending a drag needs no knowledge of the field, so all the boxes share the inherited
    // EndScroll.
    for (CDoubleSpinBox* pBox : m_apTriples)
        connect(pBox, &CDoubleSpinBox::EndSpin, this, &CAssetMaskPane::EndScroll);
    connect(m_pwBehavior, &QComboBox::currentIndexChanged, this, &CAssetMaskPane::Behavior);
    connect(m_pwRelative, &QRadioButton::clicked, this, &CAssetMaskPane::TerrainRelative);
    connect(m_pwAbsolute, &QRadioButton::clicked, this, &CAssetMaskPane::TerrainAbsolute);
    // Runs last, when the form is complete, and from this constructor, where virtual calls already
    // reach this class's overrides.
    UpdateGUI();
}

// The widget members are plain pointers to children that Qt deletes with their parent, so nothing
// is released here.
CAssetMaskPane::~CAssetMaskPane() = default;

// Creates the whole form once. The spin boxes are made first, with names from kaTriples, and are
// then placed on the pages; the code below only looks them up in m_apTriples.
void CAssetMaskPane::BuildForm()
{
    for (int i = 0; i < T_COUNT; ++i)
    {
        // The pane is only the first parent: adding the box to a page's layout later moves it to
        // that page, so it shows and hides with it.
        m_apTriples[std::size_t(i)] = new CDoubleSpinBox(this);
        m_apTriples[std::size_t(i)]->setObjectName(QString::fromLatin1(kaTriples[std::size_t(i)].m_pszName));
        m_apTriples[std::size_t(i)]->setDecimals(3);
        m_apTriples[std::size_t(i)]->setSingleStep(0.001);
    }
    // These three ranges are the same for every mask and are set once. The other boxes get theirs
    // in ShowRecord, together with the value.
    m_apTriples[T_FUZZINESS]->setRange(0.0, 1.0);
    m_apTriples[T_ABSMIN]->setRange(-1000000.0, 1000000.0);
    m_apTriples[T_ABSMAX]->setRange(-1000000.0, 1000000.0);

    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pTopRow);
    auto* pGroup = new QGroupBox(tr("Settings"), this);
    pGroup->setObjectName(QStringLiteral("groupBox"));
    pLayout->addWidget(pGroup, 1);
    auto* pGroupLayout = new QVBoxLayout(pGroup);
    pGroupLayout->setSpacing(4);
    pGroupLayout->setContentsMargins(4, 4, 4, 4);

    auto* pGrid = new QGridLayout;
    pGrid->setSpacing(5);
    pGrid->setContentsMargins(0, 0, 0, 5);
    // Even columns hold labels and odd ones fields, so spare width is shared 1:5:1:5 and goes
    // mostly to the fields.
    for (int nColumn = 0; nColumn < 4; ++nColumn)
        pGrid->setColumnStretch(nColumn, nColumn % 2 == 0 ? 1 : 5);
    const QString strBehaviorTip = tr("Control whether this mask controls what passes or what fails.");
    const QString strFuzzinessTip = tr("Adds noise to the result to make mask edges more organic.");
    const QString strTypeTip = tr("Select the mask type (objects must pass all applied masks).");
    // Row 1 must stay "Exclusive": ShowRecord selects it for a true Exclusive flag and Behavior
    // compares the row with 1.
    m_pwBehavior = MakeCombo("m_pwBehavior", {tr("Inclusive"), tr("Exclusive")}, strBehaviorTip, pGroup);
    // The row number is written to SMask::Type as it is, so the order Terrain 0, Texcoord 1, Image
    // 2 is part of the stored data.
    m_pwType = MakeCombo("m_pwType", {tr("Terrain"), tr("Texcoord"), tr("Image")}, strTypeTip, pGroup);
    m_apTriples[T_FUZZINESS]->setToolTip(strFuzzinessTip);
    pGrid->addWidget(MakeFormLabel(tr("Behavior"), pGroup, strBehaviorTip), 0, 0);
    pGrid->addWidget(m_pwBehavior, 0, 1);
    pGrid->addWidget(MakeFormLabel(tr("Fuzziness"), pGroup, strFuzzinessTip), 0, 2);
    pGrid->addWidget(m_apTriples[T_FUZZINESS], 0, 3);
    pGrid->addWidget(MakeFormLabel(tr("Type"), pGroup, strTypeTip), 1, 0);
    pGrid->addWidget(m_pwType, 1, 1);
    pGroupLayout->addLayout(pGrid);

    m_pwStack = new QStackedWidget(pGroup);
    m_pwStack->setObjectName(QStringLiteral("m_pwStack"));
    pGroupLayout->addWidget(m_pwStack, 1);

    // Image
    auto* pImage = new QWidget(m_pwStack);
    pImage->setObjectName(QStringLiteral("page"));
    auto* pImageGrid = new QGridLayout(pImage);
    pImageGrid->setHorizontalSpacing(4);
    pImageGrid->setVerticalSpacing(3);
    pImageGrid->setContentsMargins(0, 5, 0, 0);
    const QString strFileTip = tr("Select the filename for the image.");
    pImageGrid->addWidget(MakeFormLabel(tr("Filename"), pImage, strFileTip), 0, 0);
    pImageGrid->addLayout(MakeFileRow(pImage, tr("Reload this file.")), 0, 1);
    const QString strChannelTip = tr("Select which channel of the image to use.");
    pImageGrid->addWidget(MakeFormLabel(tr("Channel   "), pImage, strChannelTip), 1, 0);
    // The row is set directly from SMask::Channel, so Greyscale is 0 and Alpha is 4.
    m_pwChannel = MakeCombo("m_pwChannel", {tr("Greyscale"), tr("Red"), tr("Green"), tr("Blue"), tr("Alpha")},
                            strChannelTip, pImage);
    pImageGrid->addWidget(m_pwChannel, 1, 1);
    m_pwPreview = new CAssetPreview(pImage);
    // The preview spans both columns, and its row is the only one with stretch, so it takes the
    // height the two rows above leave over.
    pImageGrid->addWidget(m_pwPreview, 2, 0, 1, 2);
    pImageGrid->setRowStretch(2, 1);
    // First page added, hence index 0, which knImagePage relies on.
    m_pwStack->addWidget(pImage);

    // Terrain
    auto* pTerrain = new QWidget(m_pwStack);
    pTerrain->setObjectName(QStringLiteral("page_2"));
    QGridLayout* pTerrainGrid = MakeRangePage(pTerrain, 5);
    auto* pSlope = MakeFormLabel(tr("Slope"), pTerrain, tr("Restrict growth based on the slope."));
    pSlope->setObjectName(QStringLiteral("m_pwLabel1"));
    pTerrainGrid->addWidget(pSlope, 1, 0);
    pTerrainGrid->addWidget(m_apTriples[T_MIN1], 1, 1);
    pTerrainGrid->addWidget(m_apTriples[T_MAX1], 1, 2);
    // Both radio buttons have the page as parent, which is what makes Qt treat them as mutually
    // exclusive without a button group.
    m_pwRelative = new QRadioButton(tr(" Relative elevation"), pTerrain);
    m_pwRelative->setObjectName(QStringLiteral("m_pwRelative"));
    m_pwRelative->setChecked(true);
    m_pwRelative->setToolTip(tr("Restrict growth based on relative elevation (0.0 = bottom, 1.0 = top)."));
    pTerrainGrid->addWidget(m_pwRelative, 2, 0);
    pTerrainGrid->addWidget(m_apTriples[T_MIN2], 2, 1);
    pTerrainGrid->addWidget(m_apTriples[T_MAX2], 2, 2);
    m_pwAbsolute = new QRadioButton(tr("Absolute elevation"), pTerrain);
    m_pwAbsolute->setObjectName(QStringLiteral("m_pwAbsolute"));
    m_pwAbsolute->setToolTip(tr("Restrict growth based on the height of the parent mesh in the mesh's units."));
    pTerrainGrid->addWidget(m_pwAbsolute, 3, 0);
    // The two choices keep their whole texts; the value boxes, whose hint is as wide as the absolute
    // range's largest number, take what is left.
    for (QRadioButton* pChoice : {m_pwRelative, m_pwAbsolute})
        pChoice->setSizePolicy(QSizePolicy::Minimum, pChoice->sizePolicy().verticalPolicy());
    // An explicit minimum width takes the place of the box's own minimum size hint, so the boxes
    // can shrink to 56 pixels however long the numbers of their range are.
    for (ETriple eTriple : {T_MIN1, T_MAX1, T_MIN2, T_MAX2, T_ABSMIN, T_ABSMAX})
        m_apTriples[eTriple]->setMinimumWidth(56);
    pTerrainGrid->addWidget(m_apTriples[T_ABSMIN], 3, 1);
    pTerrainGrid->addWidget(m_apTriples[T_ABSMAX], 3, 2);
    // Row 4 is empty and takes all the spare height, which keeps the rows above packed at the top.
    pTerrainGrid->setRowStretch(4, 1);
    m_pwStack->addWidget(pTerrain);

    // Texcoord
    auto* pTexcoord = new QWidget(m_pwStack);
    pTexcoord->setObjectName(QStringLiteral("page_3"));
    QGridLayout* pTexcoordGrid = MakeRangePage(pTexcoord, 0);
    auto* pU = MakeFormLabel(tr("U"), pTexcoord, tr("Restrict growth based on the U tex coord."));
    pU->setObjectName(QStringLiteral("m_pwLabel1_2"));
    pU->setFixedSize(110, 20);
    auto* pV = MakeFormLabel(tr("V "), pTexcoord, tr("Restrict growth based on the V tex coord."));
    pV->setObjectName(QStringLiteral("m_pwLabel2_2"));
    pV->setFixedSize(112, 20);
    pTexcoordGrid->addWidget(pU, 1, 0);
    pTexcoordGrid->addWidget(m_apTriples[T_MINU], 1, 1);
    pTexcoordGrid->addWidget(m_apTriples[T_MAXU], 1, 2);
    pTexcoordGrid->addWidget(pV, 2, 0);
    pTexcoordGrid->addWidget(m_apTriples[T_MINV], 2, 1);
    pTexcoordGrid->addWidget(m_apTriples[T_MAXV], 2, 2);
    // These boxes get a range of plus or minus FLT_MAX in ShowRecord; the fixed minimum keeps such
    // long numbers from setting the width of the page.
    for (ETriple eTriple : {T_MINU, T_MAXU, T_MINV, T_MAXV})
        m_apTriples[eTriple]->setMinimumWidth(100);
    pTexcoordGrid->setRowStretch(3, 1);
    m_pwStack->addWidget(pTexcoord);
    // Starts on the same page that ShowNoRecord selects.
    m_pwStack->setCurrentIndex(knTerrainPage);
}

// Takes the filter from the displacement pane, so both panes offer the same image files.
QString CAssetMaskPane::FileFilter() const
{
    return CAssetDisplacementPane::ImageFilter();
}

// Loads one record into the form, filling only the page that belongs to its type; boxes on the
// other pages keep what they held before. Outside a drag, the valueChanged signals raised here end
// in TripleChanged without a write, since m_bSpinning is false.
void CAssetMaskPane::ShowRecord(int nIndex)
{
    const CAssets::SMask& mask = Record(nIndex);
    m_pwBehavior->setCurrentIndex(mask.Exclusive ? 1 : 0);
    m_apTriples[T_FUZZINESS]->setValue(double(mask.Fuzziness));
    // A type outside 0 to 2 is shown as row 1, Texcoord. That matches the rest of the method,
    // where whatever is neither image nor terrain falls through to the texcoord page. The record
    // itself is not altered.
    m_pwType->setCurrentIndex(mask.Type >= 0 && mask.Type <= 2 ? mask.Type : 1);
    if (mask.Type == knImageType)
    {
        m_pwStack->setCurrentIndex(knImagePage);
        ShowFilename(mask);
        m_pwChannel->setCurrentIndex(mask.Channel);
        // The preview is handed the address of the record, not a copy made here; the other types
        // and ShowNoRecord pass null to take it away again.
        m_pwPreview->SetMask(&mask);
        return;
    }
    m_pwPreview->SetMask(nullptr);
    if (mask.Type == 0)
    {
        // Slopes run from -1 to 1, while the relative elevations below run from 0 (bottom) to 1
        // (top).
        SetRangeAndValue(m_apTriples[T_MIN1], -1.0, 1.0, mask.MinSlope);
        SetRangeAndValue(m_apTriples[T_MAX1], -1.0, 1.0, mask.MaxSlope);
        SetRangeAndValue(m_apTriples[T_MIN2], 0.0, 1.0, mask.MinElevation);
        SetRangeAndValue(m_apTriples[T_MAX2], 0.0, 1.0, mask.MaxElevation);
        // No range is set here: the absolute boxes keep the one given in BuildForm, and values
        // beyond it would be clamped for display.
        m_apTriples[T_ABSMIN]->setValue(double(mask.AbsMinElevation));
        m_apTriples[T_ABSMAX]->setValue(double(mask.AbsMaxElevation));
        // The slots listen to clicked, which setChecked does not emit, so showing a record does
        // not come back as a user's choice.
        m_pwRelative->setChecked(mask.UseRelative);
        m_pwAbsolute->setChecked(!mask.UseRelative);
        m_pwStack->setCurrentIndex(knTerrainPage);
        // Only the pair that the mask uses can be edited. With UseRelative true, the relative
        // boxes are enabled and the absolute ones greyed out, but both keep showing their stored
        // values.
        m_apTriples[T_MIN2]->setEnabled(mask.UseRelative);
        m_apTriples[T_MAX2]->setEnabled(mask.UseRelative);
        m_apTriples[T_ABSMIN]->setEnabled(!mask.UseRelative);
        m_apTriples[T_ABSMAX]->setEnabled(!mask.UseRelative);
        return;
    }
    // The full float range leaves texture coordinates practically unlimited and still guarantees
    // that the cast back to float in StoreTriple cannot overflow.
    SetRangeAndValue(m_apTriples[T_MINU], -FLT_MAX, FLT_MAX, mask.MinU);
    SetRangeAndValue(m_apTriples[T_MAXU], -FLT_MAX, FLT_MAX, mask.MaxU);
    SetRangeAndValue(m_apTriples[T_MINV], -FLT_MAX, FLT_MAX, mask.MinV);
    SetRangeAndValue(m_apTriples[T_MAXV], -FLT_MAX, FLT_MAX, mask.MaxV);
    m_pwStack->setCurrentIndex(knTexcoordPage);
}

// Puts the form in a neutral state when there is no mask to show, so neither an image nor a
// filename style of an earlier record stays behind.
void CAssetMaskPane::ShowNoRecord()
{
    m_pwStack->setCurrentIndex(knTerrainPage);
    m_pwFilename->setStyleSheet(QString());
    m_pwPreview->SetMask(nullptr);
}

// Reads the box rather than a signal argument, so TripleChanged and TripleDone can share it. The
// value has the box's three decimals and is narrowed to float. Callers must have checked
// CanEditCurrent and recorded the undo step first.
void CAssetMaskPane::StoreTriple(ETriple eTriple)
{
    Current().*kaTriples[std::size_t(eTriple)].m_pField = float(m_apTriples[eTriple]->value());
    NotifyModel();
}

// Opens a drag: the one undo step is recorded before the first value is written, so undoing
// returns to the state before the drag. If editing is not possible, m_bSpinning stays as it was
// and no step is recorded.
void CAssetMaskPane::TripleStartScroll(ETriple eTriple)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr(kaTriples[std::size_t(eTriple)].m_pszUndo));
    m_bSpinning = true;
}

// Follows the box live, but only during a drag. Dragging Fuzziness from 0.1 to 0.3 stores each
// value on the way under the step that TripleStartScroll recorded; typing the same number stores
// nothing here.
void CAssetMaskPane::TripleChanged(ETriple eTriple, double /*fValue*/)
{
    // Outside a drag the edit takes effect when it is done.
    if (!m_bSpinning || !CanEditCurrent())
        return;
    StoreTriple(eTriple);
}

// Stores the final value, for typed edits and drags alike.
void CAssetMaskPane::TripleDone(ETriple eTriple)
{
    if (!CanEditCurrent())
        return;
    // During a drag the step already exists; another one here would hold a half-dragged state and
    // split the drag in two. A typed edit has none yet, so it is recorded now, before the field
    // changes.
    if (!m_bSpinning)
        RecordUndo(tr(kaTriples[std::size_t(eTriple)].m_pszUndo));
    StoreTriple(eTriple);
}

// From here on, each spin box has three slots that differ only in the ETriple they pass. A new box
// needs an enumerator, a kaTriples row in the same position, these slots and their connects.
void CAssetMaskPane::FuzzinessChanged(double fValue)
{
    TripleChanged(T_FUZZINESS, fValue);
}

void CAssetMaskPane::FuzzinessDone()
{
    TripleDone(T_FUZZINESS);
}

void CAssetMaskPane::FuzzinessStartScroll()
{
    TripleStartScroll(T_FUZZINESS);
}

void CAssetMaskPane::Min1Changed(double fValue)
{
    TripleChanged(T_MIN1, fValue);
}

void CAssetMaskPane::Min1Done()
{
    TripleDone(T_MIN1);
}

void CAssetMaskPane::Min1StartScroll()
{
    TripleStartScroll(T_MIN1);
}

void CAssetMaskPane::Min2Changed(double fValue)
{
    TripleChanged(T_MIN2, fValue);
}

void CAssetMaskPane::Min2Done()
{
    TripleDone(T_MIN2);
}

void CAssetMaskPane::Min2StartScroll()
{
    TripleStartScroll(T_MIN2);
}

void CAssetMaskPane::Max1Changed(double fValue)
{
    TripleChanged(T_MAX1, fValue);
}

void CAssetMaskPane::Max1Done()
{
    TripleDone(T_MAX1);
}

void CAssetMaskPane::Max1StartScroll()
{
    TripleStartScroll(T_MAX1);
}

void CAssetMaskPane::Max2Changed(double fValue)
{
    TripleChanged(T_MAX2, fValue);
}

void CAssetMaskPane::Max2Done()
{
    TripleDone(T_MAX2);
}

void CAssetMaskPane::Max2StartScroll()
{
    TripleStartScroll(T_MAX2);
}

// The absolute limits use the same path as the relative ones; which pair can be edited is decided
// by the enabled state that ShowRecord sets.
void CAssetMaskPane::AbsMinChanged(double fValue)
{
    TripleChanged(T_ABSMIN, fValue);
}

void CAssetMaskPane::AbsMinDone()
{
    TripleDone(T_ABSMIN);
}

void CAssetMaskPane::AbsMinStartScroll()
{
    TripleStartScroll(T_ABSMIN);
}

void CAssetMaskPane::AbsMaxChanged(double fValue)
{
    TripleChanged(T_ABSMAX, fValue);
}

void CAssetMaskPane::AbsMaxDone()
{
    TripleDone(T_ABSMAX);
}

void CAssetMaskPane::AbsMaxStartScroll()
{
    TripleStartScroll(T_ABSMAX);
}

// The U and V limits go through the same handlers; their slots are kept apart only by the ETriple
// value.
void CAssetMaskPane::MinUChanged(double fValue)
{
    TripleChanged(T_MINU, fValue);
}

void CAssetMaskPane::MinUDone()
{
    TripleDone(T_MINU);
}

void CAssetMaskPane::MinUStartScroll()
{
    TripleStartScroll(T_MINU);
}

void CAssetMaskPane::MinVChanged(double fValue)
{
    TripleChanged(T_MINV, fValue);
}

void CAssetMaskPane::MinVDone()
{
    TripleDone(T_MINV);
}

void CAssetMaskPane::MinVStartScroll()
{
    TripleStartScroll(T_MINV);
}

void CAssetMaskPane::MaxUChanged(double fValue)
{
    TripleChanged(T_MAXU, fValue);
}

void CAssetMaskPane::MaxUDone()
{
    TripleDone(T_MAXU);
}

void CAssetMaskPane::MaxUStartScroll()
{
    TripleStartScroll(T_MAXU);
}

void CAssetMaskPane::MaxVChanged(double fValue)
{
    TripleChanged(T_MAXV, fValue);
}

void CAssetMaskPane::MaxVDone()
{
    TripleDone(T_MAXV);
}

void CAssetMaskPane::MaxVStartScroll()
{
    TripleStartScroll(T_MAXV);
}

// A combo without a current row reports -1, which must not be stored as a type.
void CAssetMaskPane::TypeChanged(int nRow)
{
    if (!CanEditCurrent() || nRow < 0)
        return;
    // Only the page of the new type shows; the tree follows once that page's values are edited.
    Current().Type = nRow;
    // Goes back through ShowRecord, which switches the page and fills its boxes from the record,
    // so the user does not start from values left by another mask.
    UpdateGUI();
}

// Unlike TypeChanged, this takes effect in the model at once.
void CAssetMaskPane::Behavior(int nRow)
{
    if (!CanEditCurrent())
        return;
    // Must come before the write below, so that the step holds the old flag.
    RecordUndo(tr("behavior change"));
    Current().Exclusive = nRow == 1;
    LoadImage(Current());
    UpdateGUI();
    NotifyModel();
}

// The row number is the channel number; the inherited ApplyChannel does the rest.
void CAssetMaskPane::Channel(int nRow)
{
    ApplyChannel(nRow);
}

// Shared by both radio buttons. The refresh at the end is what swaps the enabled pair of elevation
// boxes through ShowRecord.
void CAssetMaskPane::SetUseRelative(bool bRelative)
{
    if (!CanEditCurrent())
        return;
    RecordUndo(tr("elevation change"));
    Current().UseRelative = bRelative;
    NotifyModel();
    UpdateGUI();
}

void CAssetMaskPane::TerrainRelative(bool bChecked)
{
    SetUseRelative(bChecked);
}

// The button states the opposite of the stored flag: choosing "Absolute" sends true, which becomes
// UseRelative = false.
void CAssetMaskPane::TerrainAbsolute(bool bChecked)
{
    SetUseRelative(!bChecked);
}

// Uses the same undo text as Browse, so a typed and a picked file read alike in the undo list.
void CAssetMaskPane::Filename()
{
    ApplyFilename(tr("load mask"));
}

void CAssetMaskPane::Reload()
{
    ReloadImage();
}

void CAssetMaskPane::Browse()
{
    BrowseForFile(tr("Open Mask"), tr("load mask"));
}

// Giving a mask a file makes it an image mask; without this a terrain mask would keep its type,
// and ShowRecord would not show the file.
void CAssetMaskPane::PrepareFileRecord(CAssets::SMask& mask)
{
    mask.Type = knImageType;
}
