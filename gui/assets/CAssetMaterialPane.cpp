/*
 * Builds the material editor: a preview, three tabs of settings and a scrollable field of twelve
 * map groups, one for each entry of kChannels. The constructor creates all the widgets and
 * connects them to the edit slots, and only then calls UpdateGUI and LayoutMaps. The map groups
 * are in no Qt layout: MapLayout computes a grid from the size of the scroll area's viewport, and
 * LayoutMaps places the groups by it. That is repeated on resizing, on showing and, through an
 * event filter, whenever the viewport alone changes size. The four m_apMap arrays are parallel and
 * indexed by channel.
 */
#include "gui/assets/CAssetMaterialPane.h"

#include "gui/assets/CAssetPreview.h"
#include "gui/assets/CMapDialog.h"
#include "gui/assets/CNoAdjustComboBox.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMenuToolButton.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "gui/kit/COpenGLPushButton.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSplineButton.h"
#include "framework/CSplineProperty.h"
#include "model/CTreeModel.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>
#include <limits>

namespace
{

const SAssetPaneKind kMaterialKind{
    1,
    "AV_Material",
    "Materials",
    QSize(275, 600),
    "No materials",
    "Material",
    "paste material",
    "duplicate material",
    "materials change",
    "add material",
    "Open Map",
    "Drag this material and drop it on the model or a generator to use it",
    "Select a material to edit.\nMaterials are applied to geometry by dragging/dropping\nor selecting them from material properties.",
    "Manage the materials.",
    "Browse for a material and add it to the list automatically.",
};

// Describes one map group: its title and which kind of value widget it gets.
struct SMapChannel
{
    const char* m_pszTitle;
    // True gives the group a colour button, false a number box; AddMapGroup makes that choice
    // once, when the group is built.
    bool m_bColor;
};

// The position in this table is the channel number used to index the m_apMap arrays. An inserted
// or moved entry also shifts the two constants below.
constexpr SMapChannel kChannels[CAssetMaterialPane::kMapCount] = {
    {"Color", true},       {"Opacity", false},     {"Normal", false}, {"Gloss", false},
    {"Specular", true},    {"Metallic", false},    {"Subsurface", true}, {"Subsurface%", false},
    {"AO", false},         {"Height", false},      {"Custom", true},  {"Custom2", true},
};
// Positions of the two subsurface entries in kChannels, counted from 0. LayoutMaps needs them to
// shorten the two longest titles in narrow cells.
constexpr int kSubsurface = 6;
constexpr int kSubsurfaceAmount = 7;

QFormLayout* MakeForm(QGroupBox* pGroup)
{
    auto* pForm = new QFormLayout(pGroup);
    pForm->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pForm->setHorizontalSpacing(4);
    pForm->setVerticalSpacing(4);
    pForm->setContentsMargins(4, 4, 4, 4);
    return pForm;
}

// Returns the widget with its own type, so an object can be created, named and assigned in one
// expression.
template <class TWidget>
TWidget* Named(TWidget* pWidget, const char* pszName)
{
    pWidget->setObjectName(QString::fromLatin1(pszName));
    return pWidget;
}

// The decimals are set before the range because QDoubleSpinBox rounds its limits to the decimals
// in force. The minimum is always 0.
CDoubleSpinBox* MakeSpinBox(QWidget* pParent, const char* pszName, double fMaximum)
{
    auto* pSpin = Named(new CDoubleSpinBox(pParent), pszName);
    pSpin->setDecimals(3);
    pSpin->setSingleStep(0.001);
    pSpin->setRange(0.0, fMaximum);
    return pSpin;
}

// A null pszIcon gives a button with text only.
QPushButton* MakePushButton(QWidget* pParent, const char* pszName, const QString& strText, const char* pszIcon)
{
    auto* pButton = Named(new QPushButton(strText, pParent), pszName);
    if (pszIcon != nullptr)
        pButton->setIcon(CSVGIconEngine::Icon(QString::fromLatin1(pszIcon)));
    return pButton;
}

// Makes a scroll area with an empty column for rows. The column's layout comes back through pRows,
// for the caller to keep and add rows to later.
QScrollArea* MakeRowsScroll(QWidget* pPage, const char* pszName, const char* pszContent, QVBoxLayout*& pRows)
{
    auto* pScroll = Named(new QScrollArea(pPage), pszName);
    pScroll->setWidgetResizable(true);
    auto* pContent = Named(new QWidget, pszContent);
    pRows = new QVBoxLayout(pContent);
    pRows->setSpacing(4);
    pRows->setContentsMargins(4, 2, 4, 4);
    // Keeps a few rows together at the top instead of spreading them over the height.
    pRows->setAlignment(Qt::AlignTop);
    // Called once the content has its layout, as QScrollArea expects. It also makes the scroll
    // area the owner of the content, which was created without a parent.
    pScroll->setWidget(pContent);
    return pScroll;
}

} // namespace

// The order is fixed by use: the pages and map groups must exist before UpdateGUI and LayoutMaps
// run, since both come last and LayoutMaps dereferences every group.
CAssetMaterialPane::CAssetMaterialPane(QWidget* pParent) : CAssetPane(kMaterialKind, pParent)
{
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pTopRow);

    m_pwPreview = new CAssetPreview(this);
    m_pwPreview->setMinimumSize(10, 0);
    // The preview and the maps share spare height 2 to 5 and the tabs take only what they need;
    // resizeEvent also caps the preview.
    pLayout->addWidget(m_pwPreview, 2);

    m_pSettingsTabs = Named(new QTabWidget(this), "m_pSettingsTabs");
    // The three pages have no parent yet; addTab below hands them to the tab widget.
    auto* pSettings = Named(new QWidget, "Settings");
    auto* pMeshes = Named(new QWidget, "Meshes");
    auto* pUVs = Named(new QWidget, "UVs");
    BuildSettingsPage(pSettings);
    BuildMeshesPage(pMeshes);
    BuildUVsPage(pUVs);
    m_pSettingsTabs->addTab(pSettings, tr("Settings"));
    m_pSettingsTabs->addTab(pMeshes, tr("Cutouts/Meshes"));
    m_pSettingsTabs->addTab(pUVs, tr("UV Areas"));
    m_pSettingsTabs->setCurrentIndex(0);
    pLayout->addWidget(m_pSettingsTabs, 0);

    m_pMapsScroll = Named(new QScrollArea(this), "m_pMapsScroll");
    m_pMapsScroll->setWidgetResizable(true);
    auto* pContents = Named(new QWidget, "scrollAreaWidgetContents");
    auto* pContentsLayout = new QVBoxLayout(pContents);
    pContentsLayout->setSpacing(0);
    pContentsLayout->setContentsMargins(0, 0, 0, 0);
    // This widget gets no layout on purpose: LayoutMaps moves the groups itself and sets the
    // minimum height that the scroll area needs.
    m_pMaps = Named(new QWidget(pContents), "m_pMaps");
    m_pMaps->setMinimumSize(10, 10);
    pContentsLayout->addWidget(m_pMaps);
    m_pMapsScroll->setWidget(pContents);
    // The viewport can change size while the pane does not, for instance when a scroll bar
    // appears, and resizeEvent would miss that.
    m_pMapsScroll->viewport()->installEventFilter(this);
    pLayout->addWidget(m_pMapsScroll, 5);

    // The loop index becomes the channel number, so all slots of the four m_apMap arrays are
    // filled here.
    for (int i = 0; i < kMapCount; ++i)
        AddMapGroup(tr(kChannels[i].m_pszTitle), i, kChannels[i].m_bColor);

    // The fifth action sits before "Duplicate".
    m_pPasteAdjustments = new QAction(tr("Paste map adjustments"), m_pwCopyPaste->menu());
    // The actions are numbered from 0, so the fifth one carries 4, even though it stands before
    // "Duplicate" in the menu.
    m_pPasteAdjustments->setData(4);
    m_pwCopyPaste->menu()->insertAction(m_pDuplicate, m_pPasteAdjustments);
    connect(m_pPasteAdjustments, &QAction::triggered, this, &CAssetMaterialPane::PasteMapAdjustments);

    SetName(QStringLiteral("Material"));
    m_pSeasonCurve = new CSplineProperty(QStringLiteral("SeasonCurve"), this);
    AddProperty(m_pSeasonCurve);
    m_pSeasonCurve->SetEnableFlags(false, true);

    UpdateGUI();
    // A first placement with the size known so far; showEvent and resizeEvent repeat it when the
    // pane gets its real size.
    LayoutMaps();
}

CAssetMaterialPane::~CAssetMaterialPane() = default;

// Copies a fixed byte sequence into the id in memory order. The copy reads sizeof(guid) bytes, so
// SGUID must not be larger than the 16-byte array.
SGUID CAssetMaterialPane::GetClassId() const
{
    static const std::uint8_t s_auBytes[16] = {0x63, 0x7b, 0x1f, 0xe3, 0x99, 0xe7, 0x05, 0x41,
                                               0x9a, 0xee, 0xee, 0x7f, 0x8e, 0xd4, 0x22, 0x0e};
    SGUID guid;
    std::memcpy(&guid, s_auBytes, sizeof(guid));
    return guid;
}

QString CAssetMaterialPane::GetTypeKey() const
{
    return QStringLiteral("MaterialPane");
}

// Builds the "Settings" tab as two columns of equal width. Ranges, rows and start values are set
// before the signals are connected at the end, so they do not arrive at the slots as edits.
void CAssetMaterialPane::BuildSettingsPage(QWidget* pPage)
{
    auto* pColumns = new QHBoxLayout(pPage);
    pColumns->setSpacing(4);
    pColumns->setContentsMargins(4, 2, 4, 0);
    auto* pLeft = new QVBoxLayout;
    auto* pRight = new QVBoxLayout;
    pLeft->setSpacing(4);
    pRight->setSpacing(4);
    pColumns->addLayout(pLeft, 1);
    pColumns->addLayout(pRight, 1);

    auto* pMain = new QGroupBox(tr("Main"), pPage);
    QFormLayout* pMainForm = MakeForm(pMain);
    m_pwTwoSided = Named(new QCheckBox(pMain), "m_pwTwoSided");
    auto* pTwoSidedLabel = new QLabel(tr("Two-sided"), pMain);
    pTwoSidedLabel->setToolTip(tr("Face culling."));
    pMainForm->addRow(pTwoSidedLabel, m_pwTwoSided);
    m_pwSeason = new CSplineButton(pMain);
    m_pwSeason->setObjectName(QStringLiteral("CurveButton"));
    connect(m_pwSeason, &QPushButton::clicked, this, &CAssetMaterialPane::SlotSeasonCurve);
    pMainForm->addRow(tr("Season"), m_pwSeason);
    // Main takes the spare height on the left as Atlas does on the right, so both columns fill the
    // page and end level.
    pLeft->addWidget(pMain, 1);

    auto* pVariations = new QGroupBox(tr("Variations"), pPage);
    QFormLayout* pVariationForm = MakeForm(pVariations);
    auto* pSwatches = new QHBoxLayout;
    pSwatches->setSpacing(4);
    // One name for each swatch; the loop count, this list and m_apVariations must agree.
    const char* apszSwatches[] = {"m_pVariation1", "m_pVariation2", "m_pVariation3"};
    for (int i = 0; i < 3; ++i)
    {
        m_apVariations[std::size_t(i)] = Named(new CColorButton(pVariations), apszSwatches[i]);
        m_apVariations[std::size_t(i)]->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        pSwatches->addWidget(m_apVariations[std::size_t(i)]);
        // A click and a pasted colour take separate slots. All three swatches share them, and the
        // connection passes no index, so a slot has only the sender to tell them apart by.
        connect(m_apVariations[std::size_t(i)], &QPushButton::clicked, this, &CAssetMaterialPane::VariationColorClicked);
        connect(m_apVariations[std::size_t(i)], &CColorButton::pasteColor, this, &CAssetMaterialPane::VariationColorChanged);
    }
    pVariationForm->addRow(pSwatches);
    m_pVariationAmount = Named(new CClickSlider(Qt::Horizontal, pVariations), "m_pVariationAmount");
    m_pVariationAmount->setRange(0, 10000);
    pVariationForm->addRow(tr("Amount"), m_pVariationAmount);
    pLeft->addWidget(pVariations);

    auto* pBack = Named(new QGroupBox(tr("Back"), pPage), "m_pBackGroup");
    QFormLayout* pBackForm = MakeForm(pBack);
    // Left without rows here, unlike the other combos, whose rows are fixed.
    m_pBackMaterial = Named(new CNoWheelComboBox(pBack), "m_pBackMaterial");
    pBackForm->addRow(tr("Material"), m_pBackMaterial);
    m_pBackSpacing = MakeSpinBox(pBack, "m_pBackSpacing", 99.99);
    m_pBackSpacing->setValue(1.0);
    pBackForm->addRow(tr("Spacing"), m_pBackSpacing);
    pLeft->addWidget(pBack);

    auto* pAtlas = new QGroupBox(tr("Atlas"), pPage);
    QFormLayout* pAtlasForm = MakeForm(pAtlas);
    const QString strScaleTip = tr("Scale the size of this material in unwrapped maps.");
    m_pwUnwrapScale = MakeSpinBox(pAtlas, "m_pwUnwrapScale", 99.99);
    m_pwUnwrapScale->setToolTip(strScaleTip);
    pAtlasForm->addRow(MakeFormLabel(tr("Scale"), pAtlas, strScaleTip), m_pwUnwrapScale);
    m_pAtlas = Named(new CNoWheelComboBox(pAtlas), "m_pAtlas");
    m_pAtlas->addItems({tr("Default"), tr("Force in"), tr("Force out")});
    pAtlasForm->addRow(tr("Handling"), m_pAtlas);
    m_pAtlasName = Named(new QLineEdit(pAtlas), "m_pAtlasName");
    pAtlasForm->addRow(tr("Name"), m_pAtlasName);
    pRight->addWidget(pAtlas, 1);

    auto* pOther = new QGroupBox(tr("Other"), pPage);
    QFormLayout* pOtherForm = MakeForm(pOther);
    m_pwResolutionCombo = Named(new CNoWheelComboBox(pOther), "m_pwResolutionCombo");
    // The slot receives the row, not the text. After "Default" and "Original", each row halves the
    // one before: row 2 is 4096, row 4 is 1024 and row 6 is 256.
    m_pwResolutionCombo->addItems({tr("Default"), tr("Original"), QStringLiteral("4096"), QStringLiteral("2048"),
                                   QStringLiteral("1024"), QStringLiteral("512"), QStringLiteral("256")});
    m_pwResolutionCombo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    pOtherForm->addRow(tr("Max resolution"), m_pwResolutionCombo);
    const QString strUserTip = tr("String associated with this material that can be retrieved via the SDK.");
    m_pwUserData = Named(new QLineEdit(pOther), "m_pwUserData");
    m_pwUserData->setToolTip(strUserTip);
    pOtherForm->addRow(MakeFormLabel(tr("User data"), pOther, strUserTip), m_pwUserData);
    m_pMakeNewGroup = MakePushButton(pOther, "m_pMakeNewGroup", tr("Make New Set..."), nullptr);
    m_pMakeNewGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    pOtherForm->addRow(m_pMakeNewGroup);
    m_pReloadMaps = MakePushButton(pOther, "m_pReloadMaps", tr("Reload Maps"), nullptr);
    pOtherForm->addRow(m_pReloadMaps);
    pRight->addWidget(pOther);

    connect(m_pwTwoSided, &QCheckBox::toggled, this, &CAssetMaterialPane::TwoSidedToggled);
    connect(m_pVariationAmount, &QSlider::valueChanged, this, &CAssetMaterialPane::VariationAmountChange);
    // A mouse drag on the slider is one undo step, like a spin-box drag.
    connect(m_pVariationAmount, &QSlider::sliderPressed, this, &CAssetMaterialPane::MapValueStartScroll);
    // The slider has no StartSpin or EndSpin, so its press and release go to the slots that also
    // serve the number boxes of the map groups.
    connect(m_pVariationAmount, &QSlider::sliderReleased, this, &CAssetMaterialPane::MapValueDone);
    connect(m_pBackMaterial, &QComboBox::currentIndexChanged, this, &CAssetMaterialPane::BackMaterialChanged);
    // A number box needs four connections: valueChanged for each change, editingFinished for typed
    // input, and StartSpin and EndSpin to bracket a drag. The unwrap scale below follows the same
    // pattern.
    connect(m_pBackSpacing, &QDoubleSpinBox::valueChanged, this, &CAssetMaterialPane::BackSpacingChanged);
    connect(m_pBackSpacing, &QDoubleSpinBox::editingFinished, this, &CAssetMaterialPane::BackSpacingDone);
    connect(m_pBackSpacing, &CDoubleSpinBox::StartSpin, this, &CAssetMaterialPane::BackSpacingStartScroll);
    connect(m_pBackSpacing, &CDoubleSpinBox::EndSpin, this, &CAssetMaterialPane::EndScroll);
    connect(m_pwUnwrapScale, &QDoubleSpinBox::valueChanged, this, &CAssetMaterialPane::UnwrapScaleChanged);
    connect(m_pwUnwrapScale, &QDoubleSpinBox::editingFinished, this, &CAssetMaterialPane::UnwrapScaleDone);
    connect(m_pwUnwrapScale, &CDoubleSpinBox::StartSpin, this, &CAssetMaterialPane::UnwrapScaleStartScroll);
    connect(m_pwUnwrapScale, &CDoubleSpinBox::EndSpin, this, &CAssetMaterialPane::EndScroll);
    connect(m_pAtlas, &QComboBox::currentIndexChanged, this, &CAssetMaterialPane::AtlasChanged);
    connect(m_pAtlasName, &QLineEdit::editingFinished, this, &CAssetMaterialPane::AtlasNameChanged);
    connect(m_pwResolutionCombo, &QComboBox::currentIndexChanged, this, &CAssetMaterialPane::ResolutionComboChanged);
    connect(m_pwUserData, &QLineEdit::editingFinished, this, &CAssetMaterialPane::UserData);
    connect(m_pMakeNewGroup, &QPushButton::clicked, this, &CAssetMaterialPane::MakeGroup);
    connect(m_pReloadMaps, &QPushButton::clicked, this, &CAssetMaterialPane::ReloadAllMaps);
}

// Builds the "Cutouts/Meshes" tab: a tool row above a scrolled list. The list starts empty, with
// m_pMeshRows as the place for its rows.
void CAssetMaterialPane::BuildMeshesPage(QWidget* pPage)
{
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->setSpacing(4);
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(4);
    m_pAddMeshButton = MakePushButton(pPage, "m_pAddMeshButton", tr("Add"), "plus-square");
    pRow->addWidget(m_pAddMeshButton);
    pRow->addStretch(1);
    pRow->addWidget(new QLabel(tr("Unwrap"), pPage));
    m_pUnwrapAction = Named(new QComboBox(pPage), "m_pUnwrapAction");
    m_pUnwrapAction->addItems({tr("Share"), tr("Separate")});
    pRow->addWidget(m_pUnwrapAction);
    pLayout->addLayout(pRow);
    QScrollArea* pScroll = MakeRowsScroll(pPage, "m_pMeshScroll", "m_pMeshScrollContents", m_pMeshRows);
    // Without a horizontal bar, rows must fit the width of the page; whatever is wider is cut off.
    pScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    pScroll->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    pScroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    pLayout->addWidget(pScroll, 1);
    connect(m_pAddMeshButton, &QPushButton::clicked, this, &CAssetMaterialPane::AddMesh);
    // Connected after addItems, which already makes row 0 current and would otherwise trigger the
    // slot during construction.
    connect(m_pUnwrapAction, &QComboBox::currentIndexChanged, this, &CAssetMaterialPane::UnwrapActionChanged);
}

// Builds the "UV Areas" tab on the same plan: its rows go to m_pUvRows, and the stretch in the
// tool row pushes import and export to the right edge.
void CAssetMaterialPane::BuildUVsPage(QWidget* pPage)
{
    auto* pLayout = new QVBoxLayout(pPage);
    pLayout->setSpacing(4);
    auto* pRow = new QHBoxLayout;
    pRow->setSpacing(4);
    m_pAddUVButton = MakePushButton(pPage, "m_pAddUVButton", tr("Add"), "plus-square");
    m_pLoadUVs = MakePushButton(pPage, "m_pLoadUVs", tr("Import..."), "arrow-square-in");
    m_pSaveUVs = MakePushButton(pPage, "m_pSaveUVs", tr("Export..."), "arrow-square-out");
    pRow->addWidget(m_pAddUVButton);
    pRow->addStretch(1);
    pRow->addWidget(m_pLoadUVs);
    pRow->addWidget(m_pSaveUVs);
    pLayout->addLayout(pRow);
    pLayout->addWidget(MakeRowsScroll(pPage, "m_pUVScroll", "m_pUVScrollContents", m_pUvRows), 1);
    connect(m_pAddUVButton, &QPushButton::clicked, this, &CAssetMaterialPane::AddUV);
    connect(m_pLoadUVs, &QPushButton::clicked, this, &CAssetMaterialPane::LoadUVs);
    connect(m_pSaveUVs, &QPushButton::clicked, this, &CAssetMaterialPane::SaveUVs);
}

// Builds one map group and files its parts under nChannel. The groups share the same slots and
// object names and no channel number is passed along, so a slot can find its channel by looking up
// the sender in the m_apMap arrays.
void CAssetMaterialPane::AddMapGroup(const QString& strTitle, int nChannel, bool bColor)
{
    // The style's contents margins stay: they make the room for the title.
    auto* pGroup = Named(new QGroupBox(strTitle, this), "MapGroup");
    auto* pLayout = new QVBoxLayout(pGroup);
    pLayout->setContentsMargins(1, 1, 1, 1);
    pLayout->setSpacing(2);
    QWidget* pValue = nullptr;
    // Both kinds of widget end up in m_apMapValues as plain QWidget pointers. Code that needs the
    // real type must follow the same split by kChannels or cast and check.
    if (bColor)
    {
        auto* pColor = Named(new CColorButton(pGroup), "MapColor");
        connect(pColor, &QPushButton::clicked, this, &CAssetMaterialPane::MapColorButton);
        connect(pColor, &CColorButton::pasteColor, this, &CAssetMaterialPane::ColorChanged);
        pValue = pColor;
    }
    else
    {
        CDoubleSpinBox* pSpin = MakeSpinBox(pGroup, "MapNumber", 99.99);
        connect(pSpin, &QDoubleSpinBox::valueChanged, this, &CAssetMaterialPane::MapValueChanged);
        connect(pSpin, &QDoubleSpinBox::editingFinished, this, &CAssetMaterialPane::MapValueDone);
        connect(pSpin, &CDoubleSpinBox::StartSpin, this, &CAssetMaterialPane::MapValueStartScroll);
        connect(pSpin, &CDoubleSpinBox::EndSpin, this, &CAssetMaterialPane::EndScroll);
        pValue = pSpin;
    }
    // The value keeps its fixed height, so all the extra height of a cell goes to the texture
    // button below it.
    pValue->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    pLayout->addWidget(pValue);
    auto* pTexture = new COpenGLPushButton(pGroup);
    pTexture->SetAcceptDrops(true);
    pTexture->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    pLayout->addWidget(pTexture, 1);
    connect(pTexture, &QPushButton::clicked, this, &CAssetMaterialPane::MapImageButton);
    connect(pTexture, &COpenGLPushButton::FileDropped, this, &CAssetMaterialPane::TextureFileDropped);
    auto* pEnabled = Named(new QToolButton(pGroup), "MapEnabled");
    pEnabled->setCheckable(true);
    pEnabled->setAutoRaise(true);
    pEnabled->setIcon(CSVGIconEngine::Icon(QStringLiteral("eye")));
    pEnabled->setIconSize(QSize(12, 12));
    // Outside the layout: without a size of its own it would cover the texture button.
    pEnabled->setFixedSize(18, 18);
    // Sibling widgets are drawn in stacking order; raised, the toggle lies on top of the texture
    // button and receives the clicks there.
    pEnabled->raise();
    connect(pEnabled, &QToolButton::clicked, this, &CAssetMaterialPane::MapEnabledButton);
    // Moves the group from the pane to the unmanaged map area, so the positions LayoutMaps assigns
    // are relative to m_pMaps.
    pGroup->setParent(m_pMaps);
    const auto nIndex = std::size_t(nChannel);
    m_apMapGroups[nIndex] = pGroup;
    m_apMapValues[nIndex] = pValue;
    m_apMapEnabled[nIndex] = pEnabled;
    m_apMapTextures[nIndex] = pTexture;
}

// Works only from the given size. For 300 by 600, three columns give cells of 100 by 150, a ratio
// of 1.5 and the nearest to 4/3, so the result is 3 columns, 4 rows and a pitch of 100.
CAssetMaterialPane::SMapLayout CAssetMaterialPane::MapLayout(int nWidth, int nHeight)
{
    // The column count whose cells come nearest to 3 wide by 4 high; the fewer columns on a tie.
    float fBest = std::numeric_limits<float>::max();
    int nCellWidth = 0;
    int nCellHeight = 0;
    for (int nColumns = 1; nColumns < kMapCount; ++nColumns)
    {
        const int nW = nWidth / nColumns;
        // The divisor is the number of rows, rounded up: 12 maps in 5 columns need (12 + 4) / 5 =
        // 3 rows.
        const int nH = nHeight / ((kMapCount + nColumns - 1) / nColumns);
        float fScore = std::fabs(4.0f / 3.0f - float(nH) / float(nW));
        // With fewer pixels than columns nW is 0 and the division gives infinity or NaN. Both
        // become the worst score, because a NaN would make every later comparison false.
        if (!std::isfinite(fScore))
            fScore = std::numeric_limits<float>::max();
        // One column is always accepted, so there is a cell size even if no score is usable. The
        // strict comparison is what keeps the fewer columns on a tie.
        if (nColumns == 1 || fScore < fBest)
        {
            fBest = fScore;
            nCellWidth = nW;
            nCellHeight = nH;
        }
    }
    SMapLayout layout;
    // Minimum cell sizes may override the best fit. For 150 by 200 the search finds 50 by 50
    // cells; they grow to 77 high, and 150 / 53 leaves 2 columns with a pitch of 75 and 6 rows.
    // The field is then 462 high and scrolls.
    layout.m_nCellHeight = std::max(nCellHeight, 77);
    // The outer maximum keeps the column count at 1 or more for any width below 53, including 0,
    // so the divisions below are defined.
    layout.m_nColumns = std::max(1, nWidth / std::max(nCellWidth, 53));
    layout.m_nPitch = nWidth / layout.m_nColumns;
    layout.m_nRows = (kMapCount + layout.m_nColumns - 1) / layout.m_nColumns;
    return layout;
}

// Applies MapLayout to the twelve groups, filling the grid row by row in channel order. It can be
// called at any time once the groups exist, since it computes everything anew.
void CAssetMaterialPane::LayoutMaps()
{
    if (width() <= 0)
        return;
    const int nWidth = m_pMapsScroll->viewport()->width();
    const SMapLayout layout = MapLayout(nWidth, m_pMapsScroll->viewport()->height());
    for (int k = 0; k < kMapCount; ++k)
    {
        const int nColumn = k % layout.m_nColumns;
        const int nRow = k / layout.m_nColumns;
        // Neighbours are 4 pixels apart, 2 from each side, while the outer edges stay flush. The
        // last column ends at the full width and so takes the division's remainder: with 3 columns
        // in 301 pixels the groups cover 0 to 98, 102 to 198 and 202 to 301.
        const int nLeft = nColumn == 0 ? 0 : layout.m_nPitch * nColumn + 2;
        const int nRight = nColumn == layout.m_nColumns - 1 ? nWidth : layout.m_nPitch * (nColumn + 1) - 2;
        QGroupBox* pGroup = m_apMapGroups[std::size_t(k)];
        // The 4 pixels taken off the height form the gap between rows; the position below still
        // steps by the full cell height.
        pGroup->setFixedSize(nRight - nLeft, layout.m_nCellHeight - 4);
        pGroup->move(nLeft, layout.m_nCellHeight * nRow);
        // Laid out now so the toggle finds the texture button where it will be drawn.
        pGroup->layout()->activate();
        QToolButton* pEnabled = m_apMapEnabled[std::size_t(k)];
        // The toggle and the texture button are children of the same group, so the position can be
        // copied without mapping.
        pEnabled->move(m_apMapTextures[std::size_t(k)]->pos());
        pEnabled->raise();
    }
    // The titles have separate limits because they differ in length. At a pitch of 75,
    // "Subsurface" is written out while the other is already "Sub%".
    m_apMapGroups[kSubsurface]->setTitle(layout.m_nPitch < 70 ? tr("Subs.") : tr("Subsurface"));
    m_apMapGroups[kSubsurfaceAmount]->setTitle(layout.m_nPitch < 77 ? tr("Sub%") : tr("Subsurface%"));
    // The groups are in no layout, so this is how the scroll area learns their total height. If a
    // scroll bar appears as a result, the viewport changes size and eventFilter runs the layout
    // again.
    m_pMaps->setMinimumHeight(layout.m_nCellHeight * layout.m_nRows);
}

// Redraws everything that shows the material's textures: the large preview, the twelve texture
// buttons and the map dialog.
void CAssetMaterialPane::RefreshPreviews()
{
    m_pwPreview->update();
    for (COpenGLPushButton* pTexture : m_apMapTextures)
        pTexture->RefreshPreview();
    // The dialog is optional and the pointer is null without one.
    if (m_pMapDialog != nullptr)
        m_pMapDialog->UpdatePreview();
    // Streamed maps have arrived: the thumbnail shows them too, drawn after the frame that
    // reported them.
    QMetaObject::invokeMethod(this, &CAssetMaterialPane::RenderPreviewImage, Qt::QueuedConnection);
}

// Caps the preview at a fifth of the pane, so 800 pixels of height allow it 160; the stretch
// factors alone would give it more when the pane is tall.
void CAssetMaterialPane::resizeEvent(QResizeEvent* pEvent)
{
    CAssetPane::resizeEvent(pEvent);
    m_pwPreview->setMaximumHeight(height() / 5);
    LayoutMaps();
}

// Only watches: the event is passed on to the base class, whose answer is returned, so the
// viewport still handles its own resizing. A resize event arrives after the geometry has changed,
// so LayoutMaps reads the new size.
bool CAssetMaterialPane::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    if (pWatched == m_pMapsScroll->viewport() && pEvent->type() == QEvent::Resize)
        LayoutMaps();
    return CAssetPane::eventFilter(pWatched, pEvent);
}

// A hidden pane may not have its final geometry yet, so the groups are placed again as it appears.
void CAssetMaterialPane::showEvent(QShowEvent* pEvent)
{
    CAssetPane::showEvent(pEvent);
    LayoutMaps();
}
