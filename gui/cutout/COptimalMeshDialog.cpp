/*
 * Runs the editor that turns outline points, a strip, anchors, masks and paint into a cutout mesh
 * and stores it in one of three slots. The canvas holds points and layers, the side controls hold
 * settings, and m_state holds what was last loaded or saved. LoadSlot spreads a slot over both;
 * CollectState gathers it again for RefreshMesh, which only previews, and for SaveSlot, which
 * writes to the library. A new material or strip goes through MaterialChanged or StripChanged,
 * because the opacity grid must be current before a rebuild.
 */
#include "gui/cutout/COptimalMeshDialog.h"

#include "assets/CAssets.h"
#include "assets/SMeshLod.h"
#include "gui/cutout/CutoutDisplay.h"
#include "assets/cutout/CutoutMeshBuilder.h"
#include "assets/cutout/CutoutSlots.h"
#include "framework/ZelSysApp.h"
#include "gui/cutout/CAutoGenerationDialog.h"
#include "gui/cutout/COptimalMeshWidget.h"
#include "gui/kit/CFlowLayout.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/COpenGLPreview.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CThumbWheel.h"
#include "render/CutoutOpacityRendering.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QIcon>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int knYes = 0x10;
constexpr int knCancel = 0x1000;
// The position is the slot number: 0, 1 and 2 index the mesh's m_vLods, the previews and the count
// labels alike.
const char* const kaszSlots[] = {"High", "Med", "Low"};
// True: the toolbar shows its labels.
const char* const kszToolbarLabelsKey = "preferences/m_bCompressedCutoutToolbar";

// Returns null for a negative id, such as the -1 of the None row, and for an id no record has. The
// pointer leads into the library's own list and holds only until that list changes, so the dialog
// looks it up again for each use.
const CAssets::SMaterial* FindMaterial(const CAssets& assets, int nMaterialId)
{
    if (nMaterialId < 0)
        return nullptr;
    for (const CAssets::SMaterial& material : assets.GetMaterials())
        if (material.ID == nMaterialId)
            return &material;
    return nullptr;
}
} // namespace

// Controls get their starting value before their signal is connected, so that building the window
// causes no rebuild and no undo step; keep that order when adding one. The library is held by
// reference and the mesh by an unchecked index, so the library must outlive the dialog and the
// mesh must keep its place in the list.
COptimalMeshDialog::COptimalMeshDialog(CAssets& assets, int nMeshIndex, std::function<void()> fnChanged,
                                       QWidget* pParent)
    : CClickAwayDialog(pParent), m_assets(assets), m_nMeshIndex(nMeshIndex), m_fnChanged(std::move(fnChanged))
{
    setObjectName(QStringLiteral("OptimalMeshDialog"));
    CAssets::SMesh& mesh = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)];
    setWindowTitle(tr("Edit Mesh - %1").arg(QString::fromStdString(mesh.Name)));
    resize(1000, 700);
    AddCloseButton();

    auto* pRoot = new QVBoxLayout(this);
    auto* pLayout = new QHBoxLayout;
    pRoot->addLayout(pLayout, 1);
    auto* pCentre = new QVBoxLayout;
    pLayout->addLayout(pCentre, 1);
    // The toolbar's groups wrap onto new rows rather than widen the window when labels show.
    auto* pRibbon = new QWidget(this);
    pRibbon->setObjectName(QStringLiteral("Ribbon"));
    auto* pFlow = new CFlowLayout(pRibbon, 0, 4, 4);
    pCentre->addWidget(pRibbon);
    QHBoxLayout* pTools = nullptr;
    auto newGroup = [&] {
        auto* pGroup = new QWidget(pRibbon);
        pTools = new QHBoxLayout(pGroup);
        pTools->setContentsMargins(0, 0, 8, 0);
        pTools->setSpacing(2);
        pFlow->addWidget(pGroup);
    };
    newGroup();
    m_pCanvas = new COptimalMeshWidget(this);
    pCentre->addWidget(m_pCanvas, 1);
    m_pTools = new QButtonGroup(this);
    // The toolbar in its groups, each tinted in its colour; the labels show only when expanded.
    const QColor points(0xd7, 0x61, 0x51);
    const QColor straighten(0x2b, 0xca, 0xbd);
    const QColor anchors(0x35, 0xc5, 0x41);
    const QColor mask(0xcc, 0x6c, 0x0d);
    auto addButton = [&](const char* pszName, const QString& strLabel, const QString& strTip, const char* pszIcon,
                         const QColor& tint) {
        auto* pButton = new QToolButton(this);
        pButton->setObjectName(QString::fromLatin1(pszName));
        pButton->setToolTip(strTip);
        pButton->setIcon(CSVGIconEngine::Icon(QString::fromLatin1(pszIcon), tint));
        pButton->setIconSize(QSize(24, 24));
        pTools->addWidget(pButton);
        m_aToolbarLabels.push_back({pButton, strLabel});
        return pButton;
    };
    // The tool number is the button's id in the group, so idClicked hands ModeChange the tool
    // directly. The canvas must exist already, because its current tool decides which button
    // starts checked.
    auto addTool = [&](int nTool, const QString& strLabel, const QString& strTip, const char* pszIcon,
                       const QColor& tint) {
        QToolButton* pButton = addButton(qPrintable(QStringLiteral("m_pTool%1").arg(nTool)), strLabel, strTip, pszIcon, tint);
        pButton->setCheckable(true);
        pButton->setChecked(nTool == m_pCanvas->GetTool());
        m_pTools->addButton(pButton, nTool);
    };
    addTool(COptimalMeshWidget::ToolPoints, tr("Add"), tr("Add/Edit points"), "plus-circle", points);
    addTool(COptimalMeshWidget::ToolSelect, tr("Select"), tr("Select points"), "selection", points);
    addTool(COptimalMeshWidget::ToolRemovePoints, tr("Remove"), tr("Remove points"), "eraser", points);
    QToolButton* pResetPoints =
        addButton("m_pResetPoints", tr("Reset"), tr("Reset/Clear points"), "clock-counter-clockwise", points);
    connect(pResetPoints, &QToolButton::clicked, this, [this] {
        m_pCanvas->ResetPoints();
        m_pTools->button(COptimalMeshWidget::ToolPoints)->click();
    });
    newGroup();
    addTool(COptimalMeshWidget::ToolStraighten, tr("Edit"), tr("Edit straighten"), "line-segments", straighten);
    QToolButton* pLinear = addButton("m_pStraightenStraighten", tr("Linear"), tr("Make straighten curve linear"),
                                     "line-segment", straighten);
    QToolButton* pResetStrip =
        addButton("m_pResetStraighten", tr("Reset"), tr("Reset straighten"), "clock-counter-clockwise", straighten);
    newGroup();
    addTool(COptimalMeshWidget::ToolAddAnchors, tr("Add"), tr("Add/Edit anchors"), "plus-circle", anchors);
    addTool(COptimalMeshWidget::ToolRemoveAnchors, tr("Remove"), tr("Remove anchors"), "eraser", anchors);
    QToolButton* pResetAnchors =
        addButton("m_pResetAnchors", tr("Reset"), tr("Reset/Clear anchors"), "clock-counter-clockwise", anchors);
    newGroup();
    addTool(COptimalMeshWidget::ToolMaskMark, tr("Mask"), tr("Paint polygon mask"), "paint-brush-household", mask);
    addTool(COptimalMeshWidget::ToolMaskErase, tr("Erase"), tr("Erase polygon mask"), "eraser", mask);
    addTool(COptimalMeshWidget::ToolColor, tr("Color"), tr("Paint vertex color"), "paint-brush", Qt::transparent);
    addTool(COptimalMeshWidget::ToolSection, tr("Section"), tr("Paint mesh section"), "paint-brush-household",
            QColor(0xff, 0x7f, 0x7f));
    m_pCompressButton = new QToolButton(this);
    m_pCompressButton->setObjectName(QStringLiteral("m_pCompressButton"));
    m_pCompressButton->setToolTip(tr("Collapse/Expand toolbar"));
    pFlow->addWidget(m_pCompressButton);
    connect(m_pCompressButton, &QToolButton::clicked, this, [this] {
        m_bToolbarLabels = !m_bToolbarLabels;
        ApplyToolbarStyle();
    });
    connect(m_pTools, &QButtonGroup::idClicked, this, &COptimalMeshDialog::ModeChange);
    connect(m_pCanvas, &COptimalMeshWidget::ToolCycled, this, &COptimalMeshDialog::ModeChange);
    connect(pLinear, &QToolButton::clicked, this, &COptimalMeshDialog::StraightenLinear);
    connect(pResetStrip, &QToolButton::clicked, this, &COptimalMeshDialog::StraghtenReset);
    connect(pResetAnchors, &QToolButton::clicked, this, [this] {
        m_pCanvas->ResetAnchors();
        ModeChange(COptimalMeshWidget::ToolAddAnchors);
        m_bChanged = true;
    });
    auto* pSide = new QVBoxLayout;
    pLayout->addLayout(pSide);

    m_pMaterial = new QComboBox(this);
    m_pMaterial->setObjectName(QStringLiteral("m_pMaterial"));
    m_pMaterial->addItem(tr("None"), -1);
    const auto& aMaterials = m_assets.GetMaterials();
    for (std::size_t i = 0; i < aMaterials.size(); ++i)
        if (!aMaterials[i].IsGroup)
            m_pMaterial->addItem(QString::fromStdString(aMaterials[i].Name), aMaterials[i].ID);
    // findData gives -1 for a material id that isn't in the box, and the maximum turns that into
    // row 0, None. The box's change signal is connected later, so this choice doesn't write to the
    // mesh.
    m_pMaterial->setCurrentIndex(std::max(0, m_pMaterial->findData(mesh.MaterialID)));
    pSide->addWidget(new QLabel(tr("Material"), this));
    pSide->addWidget(m_pMaterial);
    auto* pShowRow = new QHBoxLayout;
    // The box is checked before it is connected: ColorTypeChanged uses all three boxes, and they
    // don't all exist until the third call returns.
    auto addShow = [&](const QString& strText, const char* pszName, bool bChecked) {
        auto* pBox = new QCheckBox(strText, this);
        pBox->setObjectName(QString::fromLatin1(pszName));
        pBox->setChecked(bChecked);
        pShowRow->addWidget(pBox);
        connect(pBox, &QCheckBox::toggled, this, [this, pBox](bool bChecked) { ColorTypeChanged(pBox, bChecked); });
        return pBox;
    };
    m_pShowColor = addShow(tr("Show color"), "m_pShowColor", true);
    m_pShowOpacity = addShow(tr("Show opacity"), "m_pShowOpacity", true);
    m_pShowHeight = addShow(tr("Show height"), "m_pShowHeight", false);
    pSide->addLayout(pShowRow);

    auto* pGrid = new QGridLayout;
    auto* pAngleRow = new QHBoxLayout;
    m_pwThumbWheel = new CThumbWheel(this);
    m_pwThumbWheel->setObjectName(QStringLiteral("m_pwThumbWheel"));
    m_pwThumbWheel->setMinimumSize(100, 20);
    auto* pResetRotate = new QToolButton(this);
    pResetRotate->setObjectName(QStringLiteral("m_pResetRotate"));
    pResetRotate->setIcon(CSVGIconEngine::Icon(QStringLiteral("clock-counter-clockwise")));
    pResetRotate->setToolTip(tr("Reset angle"));
    pAngleRow->addWidget(m_pwThumbWheel, 1);
    pAngleRow->addWidget(pResetRotate);
    pGrid->addWidget(new QLabel(tr("Angle"), this), 14, 0);
    pGrid->addLayout(pAngleRow, 14, 1);
    connect(m_pwThumbWheel, &CThumbWheel::SignalValueChanged, this, &COptimalMeshDialog::AngleChanged);
    connect(pResetRotate, &QToolButton::clicked, this, &COptimalMeshDialog::ResetRotate);
    // LoadSlot moves these sliders too; RefreshMesh then returns early because of m_bUpdating, and
    // LoadSlot clears m_bChanged at its end.
    auto addSlider = [&](int nRow, const QString& strLabel, const char* pszName) {
        auto* pSlider = new QSlider(Qt::Horizontal, this);
        pSlider->setObjectName(QString::fromLatin1(pszName));
        pSlider->setRange(0, 10000);
        pSlider->setPageStep(500);
        pGrid->addWidget(new QLabel(strLabel, this), nRow, 0);
        pGrid->addWidget(pSlider, nRow, 1);
        connect(pSlider, &QSlider::valueChanged, this, [this] {
            m_bChanged = true;
            RefreshMesh();
        });
        return pSlider;
    };
    m_pSnap = addSlider(0, tr("Snap threshold"), "m_pSnapThreshold");
    m_pTessellation = addSlider(1, tr("Tess. amount"), "m_pTessellation");
    m_pRefine = addSlider(2, tr("Refine edges"), "m_pRefineEdges");
    m_pStyle = new QComboBox(this);
    m_pStyle->setObjectName(QStringLiteral("m_pTessellationStyle"));
    // The order of the entries must match ECutoutStyle, since CollectState and LoadSlot cast
    // between the index and the enum.
    m_pStyle->addItems({tr("Triangular"), tr("Split"), tr("Grid")});
    pGrid->addWidget(new QLabel(tr("Style"), this), 3, 0);
    pGrid->addWidget(m_pStyle, 3, 1);
    m_pBrush = new QSlider(Qt::Horizontal, this);
    m_pBrush->setObjectName(QStringLiteral("m_pBrushSize"));
    m_pBrush->setRange(0, 10000);
    m_pBrush->setValue(3000);
    pGrid->addWidget(new QLabel(tr("Size"), this), 4, 0);
    pGrid->addWidget(m_pBrush, 4, 1);
    m_pPaintFalloff = new QSlider(Qt::Horizontal, this);
    m_pPaintFalloff->setObjectName(QStringLiteral("m_pPaintFalloff"));
    m_pPaintFalloff->setRange(0, 10000);
    m_pPaintFalloff->setValue(2000);
    pGrid->addWidget(new QLabel(tr("Falloff"), this), 5, 0);
    pGrid->addWidget(m_pPaintFalloff, 5, 1);
    m_pPaintSizeType = new QComboBox(this);
    m_pPaintSizeType->setObjectName(QStringLiteral("m_pPaintSizeType"));
    m_pPaintSizeType->addItems({tr("Absolute"), tr("Screen")});
    pGrid->addWidget(new QLabel(tr("Size type"), this), 6, 0);
    pGrid->addWidget(m_pPaintSizeType, 6, 1);
    for (QSlider* pSlider : {m_pBrush, m_pPaintFalloff})
        connect(pSlider, &QSlider::valueChanged, this, &COptimalMeshDialog::BrushChanged);
    connect(m_pPaintSizeType, &QComboBox::currentIndexChanged, this, &COptimalMeshDialog::BrushChanged);
    m_pMark = new QRadioButton(tr("Mark"), this);
    m_pMark->setObjectName(QStringLiteral("m_pMark"));
    m_pMark->setChecked(true);
    m_pErase = new QRadioButton(tr("Erase"), this);
    m_pErase->setObjectName(QStringLiteral("m_pErase"));
    auto* pMarkRow = new QHBoxLayout;
    pMarkRow->addWidget(m_pMark);
    pMarkRow->addWidget(m_pErase);
    pGrid->addLayout(pMarkRow, 7, 1);
    // One connection serves both radio buttons: they share a parent, so Qt unchecks Mark when
    // Erase is checked, and Mark toggles either way.
    connect(m_pMark, &QRadioButton::toggled, this, &COptimalMeshDialog::PaintValueChanged);
    m_pLayer = new QPushButton(tr("Section [1]"), this);
    m_pLayer->setObjectName(QStringLiteral("m_pLayer"));
    m_pLayer->setToolTip(tr("Paint mesh section"));
    pGrid->addWidget(m_pLayer, 8, 1);
    connect(m_pLayer, &QPushButton::clicked, this, &COptimalMeshDialog::LayerChoice);
    m_pPaintColor = new QPushButton(tr("Color"), this);
    m_pPaintColor->setObjectName(QStringLiteral("m_pPaintColor"));
    m_pPaintColor->setToolTip(tr("The color to paint"));
    pGrid->addWidget(m_pPaintColor, 9, 1);
    connect(m_pPaintColor, &QPushButton::clicked, this, [this] {
        // The colour dialog takes the activation from this window, which would otherwise count as
        // a click away and close it. An invalid colour means the choice was cancelled, and the old
        // one stays.
        SetCloseOnDeactivate(false);
        const QColor colour = QColorDialog::getColor(m_paintColour, this, tr("Paint color"));
        SetCloseOnDeactivate(true);
        if (!colour.isValid())
            return;
        m_paintColour = colour;
        PaintValueChanged();
        m_bChanged = true;
    });
    m_pResetColor = new QPushButton(tr("Clear/Fill"), this);
    m_pResetColor->setObjectName(QStringLiteral("m_pResetColor"));
    m_pResetColor->setToolTip(tr("Clear/Fill options"));
    pGrid->addWidget(m_pResetColor, 10, 1);
    connect(m_pResetColor, &QPushButton::clicked, this, &COptimalMeshDialog::ResetColor);
    m_pUsePaintThreshold = new QCheckBox(tr("Opacity margin"), this);
    m_pUsePaintThreshold->setObjectName(QStringLiteral("m_pUsePaintThreshold"));
    m_pPaintThreshold = new QSlider(Qt::Horizontal, this);
    m_pPaintThreshold->setObjectName(QStringLiteral("m_pPaintThreshold"));
    m_pPaintThreshold->setRange(0, 10000);
    m_pPaintThreshold->setPageStep(100);
    pGrid->addWidget(m_pUsePaintThreshold, 11, 0);
    pGrid->addWidget(m_pPaintThreshold, 11, 1);
    connect(m_pUsePaintThreshold, &QCheckBox::toggled, this, &COptimalMeshDialog::OpacityThresholdChanged);
    connect(m_pPaintThreshold, &QSlider::valueChanged, this, &COptimalMeshDialog::OpacityThresholdChanged);
    m_pUVWarnings = new QComboBox(this);
    m_pUVWarnings->setObjectName(QStringLiteral("m_pUVWarnings"));
    m_pUVWarnings->addItems({tr("Off"), tr("Low"), tr("High"), tr("Always")});
    pGrid->addWidget(new QLabel(tr("UV warnings"), this), 12, 0);
    pGrid->addWidget(m_pUVWarnings, 12, 1);
    connect(m_pUVWarnings, &QComboBox::currentIndexChanged, this, [this] {
        m_bChanged = true;
        RefreshMesh();
    });
    m_pShowAllMeshes = new QCheckBox(tr("Show all meshes"), this);
    m_pShowAllMeshes->setObjectName(QStringLiteral("m_pShowAllMeshes"));
    pGrid->addWidget(m_pShowAllMeshes, 13, 1);
    connect(m_pShowAllMeshes, &QCheckBox::toggled, this, [this] {
        m_bChanged = true;
        RefreshMesh();
    });
    pSide->addLayout(pGrid);
    m_pMirror = new QPushButton(tr("Mirror"), this);
    m_pMirror->setObjectName(QStringLiteral("m_pMirror"));
    m_pMirror->setCheckable(true);
    pSide->addWidget(m_pMirror);
    m_pDoubleSided = new QCheckBox(tr("Double-sided"), this);
    m_pDoubleSided->setObjectName(QStringLiteral("m_pDoubleSided"));
    pSide->addWidget(m_pDoubleSided);
    m_pGenerate = new QPushButton(tr("Generate Points..."), this);
    m_pGenerate->setObjectName(QStringLiteral("m_pGenerate"));
    pSide->addWidget(m_pGenerate);
    auto* pSlots = new QGridLayout;
    QPushButton** appLoad[] = {&m_pLoadHigh, &m_pLoadMed, &m_pLoadLow};
    QPushButton** appSave[] = {&m_pSaveHigh, &m_pSaveMed, &m_pSaveLow};
    for (int i = 0; i < 3; ++i)
    {
        auto* pPreview = new COpenGLPreview(this);
        pPreview->setObjectName(QStringLiteral("m_pPreview%1").arg(QString::fromLatin1(kaszSlots[i])));
        pPreview->setFixedSize(96, 96);
        m_apPreviews[std::size_t(i)] = pPreview;
        pSlots->addWidget(new QLabel(tr(kaszSlots[i]), this), 0, i, Qt::AlignHCenter);
        pSlots->addWidget(pPreview, 1, i);
        *appLoad[i] = new QPushButton(tr("Load"), this);
        (*appLoad[i])->setObjectName(QStringLiteral("m_pLoad%1").arg(QString::fromLatin1(kaszSlots[i])));
        *appSave[i] = new QPushButton(tr("Save"), this);
        (*appSave[i])->setObjectName(QStringLiteral("m_pSave%1").arg(QString::fromLatin1(kaszSlots[i])));
        pSlots->addWidget(*appLoad[i], 2, i);
        pSlots->addWidget(*appSave[i], 3, i);
        auto* pCounts = new QLabel(tr("v:  f:"), this);
        pCounts->setObjectName(QStringLiteral("m_pLabel%1").arg(QString::fromLatin1(kaszSlots[i])));
        pSlots->addWidget(pCounts, 4, i, Qt::AlignHCenter);
        m_apSlotCounts[std::size_t(i)] = pCounts;
        connect(*appLoad[i], &QPushButton::clicked, this, &COptimalMeshDialog::LoadButton);
        connect(*appSave[i], &QPushButton::clicked, this, &COptimalMeshDialog::SaveButton);
    }
    pSide->addLayout(pSlots);
    pSide->addStretch(1);

    auto* pBottom = new QHBoxLayout;
    pRoot->addLayout(pBottom);
    m_pMainLabel = new QLabel(tr("v:  f:"), this);
    m_pMainLabel->setObjectName(QStringLiteral("m_pMainLabel"));
    // A long warning wraps rather than widen the window.
    m_pMainLabel->setWordWrap(true);
    pBottom->addWidget(m_pMainLabel, 1);
    m_pCancel = new QPushButton(tr("Cancel"), this);
    m_pCancel->setObjectName(QStringLiteral("m_pCancel"));
    pBottom->addWidget(m_pCancel);
    m_pDone = new QPushButton(tr("Done"), this);
    m_pDone->setObjectName(QStringLiteral("m_pDone"));
    pBottom->addWidget(m_pDone);

    m_pAutoGeneration = new CAutoGenerationDialog(this);
    connect(m_pGenerate, &QPushButton::clicked, this, [this] {
        m_pAutoGeneration->move(mapToGlobal(m_pGenerate->geometry().bottomLeft()));
        m_pAutoGeneration->show();
    });
    // Reads the slider when called, so a click uses the density set at that moment. The
    // connections copy the lambda, since the local one ends with the constructor.
    auto density = [this] { return CutoutDensityCount(m_pAutoGeneration->m_pGenerateVertices->value()); };
    connect(m_pAutoGeneration->m_pGenerateSlices, &QToolButton::clicked, this,
            [this, density] { GeneratePoints(true, false, density()); });
    connect(m_pAutoGeneration->m_pGenerateSlicesLR, &QToolButton::clicked, this,
            [this, density] { GeneratePoints(true, true, density()); });
    connect(m_pAutoGeneration->m_pGenerateAdaptive, &QToolButton::clicked, this,
            [this, density] { GeneratePoints(false, false, density()); });

    connect(m_pStyle, &QComboBox::currentIndexChanged, this, [this] {
        m_bChanged = true;
        RefreshMesh();
    });
    connect(m_pMirror, &QPushButton::toggled, this, [this] {
        m_bChanged = true;
        RefreshMesh();
    });
    connect(m_pDoubleSided, &QCheckBox::toggled, this, [this] { m_bChanged = true; });
    // Unlike the edits on the canvas, this goes into the library without a slot being saved, so
    // Cancel doesn't take it back. The undo step is recorded before the assignment changes the
    // mesh.
    connect(m_pMaterial, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bUpdating)
            return;
        // Choosing a material is one undo step, and the leaves take it at once.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(&m_assets, tr("edit mesh"), false);
        m_assets.GetMeshes()[std::size_t(m_nMeshIndex)].MaterialID = m_pMaterial->currentData().toInt();
        MaterialChanged();
        if (m_fnChanged)
            m_fnChanged();
    });
    // The pivot affects only the mesh, so a rebuild is enough. Moving the strip, below, changes
    // how the texture is sampled and goes through StripChanged, which renders the opacity grid
    // first.
    connect(m_pCanvas, &COptimalMeshWidget::PivotMoved, this, [this] {
        m_bChanged = true;
        RefreshMesh();
    });
    connect(m_pCanvas, &COptimalMeshWidget::CenterMoved, this, [this] {
        m_bChanged = true;
        StripChanged();
    });
    connect(m_pDone, &QPushButton::clicked, this, &COptimalMeshDialog::Done);
    connect(m_pCancel, &QPushButton::clicked, this, &COptimalMeshDialog::Done);

    BrushChanged();
    ResetThumbWheel();
    const QSettings settings;
    if (settings.contains(QLatin1String(kszToolbarLabelsKey)))
        m_bToolbarLabels = settings.value(QLatin1String(kszToolbarLabelsKey)).toBool();
    ApplyToolbarStyle();
    ModeChange(m_pCanvas->GetTool());
    m_bChanged = false;
}

// Shows the dialog and returns its result once it closes: accepted through Done, rejected through
// Cancel. ResetMeshCutouts comes first, so that the previews and the canvas see the slots as it
// leaves them. The canvas is given the address of the High slot, so the mesh must not move in
// memory while the dialog is open.
int COptimalMeshDialog::EditMesh()
{
    CAssets::SMesh& mesh = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)];
    CAssets::ResetMeshCutouts(mesh);
    UpdatePreviews();
    m_pCanvas->SetHighSlot(&mesh.m_vLods[0]);
    // High at once; points are generated only for a slot without geometry, so saved points stay.
    LoadSlot(0);
    // LoadSlot has gone through MaterialChanged by now, so m_opacityGrid is current. It is empty
    // without a material or without opacity samples, and then there is nothing to generate from.
    // The count of -1 leaves the number of points to the density slider.
    if (mesh.m_vLods[0].Vertices.empty() && !m_opacityGrid.m_auiBits.empty())
        GeneratePoints(true, false, -1);
    // Generated starting points are not the user's work, so closing at once asks nothing.
    m_bChanged = false;
    setModal(true);
    m_pDone->setFocus();
    return exec();
}

COptimalMeshDialog::~COptimalMeshDialog() = default;

// Renders the material's opacity through the straightened strip; without a material or samples the
// grid comes back empty. With bOverlay the canvas's painted layers take part, while m_opacityGrid
// is made without them. The method is const but still updates the strip, which belongs to the
// canvas.
SCutoutGrid COptimalMeshDialog::RenderOpacityGrid(int nResolution, bool bOverlay) const
{
    const CAssets::SMaterial* pMaterial = FindMaterial(m_assets, m_pMaterial->currentData().toInt());
    if (pMaterial == nullptr || m_afOpacitySamples.empty())
        return SCutoutGrid();
    CCutoutStrip& strip = m_pCanvas->GetStrip();
    strip.UpdateStraighten();
    const CCutoutLayers* pMask = bOverlay ? &m_pCanvas->GetLayers() : nullptr;
    // Drawn on the offscreen context where there is one, else computed here.
    SCutoutGrid grid;
    if (RenderCutoutOpacityGrid(m_afOpacitySamples.data(), m_nOpacitySamplesWidth, m_nOpacitySamplesHeight,
                                pMaterial->Maps[CAssets::SLOT_OPACITY], strip, nResolution, pMask, grid))
        return grid;
    return MakeCutoutOpacityGrid(m_afOpacitySamples.data(), m_nOpacitySamplesWidth, m_nOpacitySamplesHeight,
                                 pMaterial->Maps[CAssets::SLOT_OPACITY], strip, nResolution, pMask);
}

// Reads the opacity samples and the aspect of the chosen material, then renews what is built on
// them. The old samples are cleared first, so None, or a load that delivers nothing, leaves no
// trace of the previous material. The strip needs the new aspect before StripChanged renders
// through it.
void COptimalMeshDialog::MaterialChanged()
{
    const CAssets::SMaterial* pMaterial = FindMaterial(m_assets, m_pMaterial->currentData().toInt());
    m_afOpacitySamples.clear();
    m_nOpacitySamplesWidth = 0;
    m_nOpacitySamplesHeight = 0;
    QSize size;
    if (pMaterial != nullptr)
    {
        // Only the size is wanted, so the image isn't read in full. A file that can't be read
        // gives an empty size and thus the aspect 1 below; a texture of 1024 by 512 gives 2.
        size = QImageReader(QString::fromStdString(pMaterial->Maps[CAssets::SLOT_COLOR].TexFilename)).size();
        LoadCutoutOpacitySamples(*pMaterial, m_afOpacitySamples, m_nOpacitySamplesWidth, m_nOpacitySamplesHeight);
    }
    m_pCanvas->GetStrip().SetMaterialAspect(size.isEmpty() ? 1.0f : float(size.width()) / float(size.height()));
    ShowMaterial();
    StripChanged();
}

// Renews what depends on the strip in the order in which one step feeds the next: the
// straightening, the opacity grid sampled through it, the margin layer made from that grid, and
// last the mesh, built from the same grid. Rebuilding earlier would use the grid of the old strip.
void COptimalMeshDialog::StripChanged()
{
    m_pCanvas->GetStrip().UpdateStraighten();
    m_opacityGrid = RenderOpacityGrid(512, false);
    OpacityThresholdChanged();
    // Other cutouts lie on the texture, which only a straight strip shows as it is.
    m_pShowAllMeshes->setEnabled(m_pCanvas->IsStraightenIdentity());
    RefreshMesh();
}

// Applies m_bToolbarLabels to the registered buttons and stores it, so the constructor and the
// toggle need only set the member and call this.
void COptimalMeshDialog::ApplyToolbarStyle()
{
    for (const auto& [pButton, strLabel] : m_aToolbarLabels)
    {
        pButton->setText(m_bToolbarLabels ? strLabel : QString());
        pButton->setToolButtonStyle(m_bToolbarLabels ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
    }
    m_pCompressButton->setIcon(
        CSVGIconEngine::Icon(m_bToolbarLabels ? QStringLiteral("arrows-in-simple") : QStringLiteral("arrows-out-simple")));
    QSettings().setValue(QLatin1String(kszToolbarLabelsKey), m_bToolbarLabels);
}

void COptimalMeshDialog::ShowMaterial()
{
    m_pCanvas->SetMaterialDisplay(FindMaterial(m_assets, m_pMaterial->currentData().toInt()), m_pShowColor->isChecked(),
                                  m_pShowOpacity->isChecked(), m_pShowHeight->isChecked(), ShowAllMeshesId());
}

// Unchecking only refreshes the display, so all three may be off. Checking Height unchecks the
// other two; checking colour or opacity while Height is on unchecks Height and turns both on,
// though only one was clicked. The blockers keep these setChecked calls from entering this method
// again.
void COptimalMeshDialog::ColorTypeChanged(QCheckBox* pSender, bool bChecked)
{
    if (bChecked)
    {
        // Height shows alone; colour and opacity show together or one at a time.
        const QSignalBlocker blockColour(m_pShowColor);
        const QSignalBlocker blockOpacity(m_pShowOpacity);
        const QSignalBlocker blockHeight(m_pShowHeight);
        if (pSender == m_pShowHeight)
        {
            m_pShowColor->setChecked(false);
            m_pShowOpacity->setChecked(false);
        }
        else if (m_pShowHeight->isChecked())
        {
            m_pShowHeight->setChecked(false);
            m_pShowColor->setChecked(true);
            m_pShowOpacity->setChecked(true);
        }
    }
    ShowMaterial();
}

void COptimalMeshDialog::ResetThumbWheel()
{
    // The wheel's own reset restores its wide notch; the angle turns in fine steps.
    m_pwThumbWheel->ResetState();
    m_pwThumbWheel->m_nStepSize = 2;
}

// Uses the wheel's own m_nSteps, not the signal's argument. With m_nSteps at 10 the angle falls by
// 0.05, counted from the canvas's current angle.
void COptimalMeshDialog::AngleChanged(int /*nDelta*/)
{
    m_pCanvas->SetAngle(m_pCanvas->GetAngle() - 0.005f * float(m_pwThumbWheel->m_nSteps));
    m_bChanged = true;
    RefreshMesh();
}

void COptimalMeshDialog::ResetRotate()
{
    ResetThumbWheel();
    m_pCanvas->SetAngle(0.0f);
    m_bChanged = true;
    RefreshMesh();
}

// Gives this mesh's own id while the other cutouts may be shown, else -1. The strip is tested as
// well as the box, because MaterialChanged calls ShowMaterial before StripChanged has brought the
// box's enabled state up to date.
int COptimalMeshDialog::ShowAllMeshesId() const
{
    if (!m_pShowAllMeshes->isEnabled() || !m_pShowAllMeshes->isChecked() || !m_pCanvas->IsStraightenIdentity())
        return -1;
    return m_assets.GetMeshes()[std::size_t(m_nMeshIndex)].ID;
}

// The slider's 0 to 10000 becomes a margin of 0 to 5, so 2000 gives 1. An unchecked box passes -1,
// which stays distinct from a margin of 0. The layer is made from m_opacityGrid, so StripChanged
// calls this again after each new grid.
void COptimalMeshDialog::OpacityThresholdChanged()
{
    const float fMargin = m_pUsePaintThreshold->isChecked() ? float(m_pPaintThreshold->value()) * 5.0f / 10000.0f : -1.0f;
    m_pCanvas->UpdateMarginLayer(m_opacityGrid.m_auiBits, m_opacityGrid.m_nWidth, m_opacityGrid.m_nHeight, fMargin);
}

// Brings toolbar, canvas and side controls to the same tool, whether the change came from a button
// or from the canvas. setChecked doesn't emit idClicked, so checking the button can't lead back
// here, and SetMode is skipped when the canvas already has the tool. The canvas must change before
// PaintValueChanged and UpdatePreviews, as both ask it for its tool.
void COptimalMeshDialog::ModeChange(int nTool)
{
    if (QAbstractButton* pButton = m_pTools->button(nTool))
        pButton->setChecked(true);
    if (m_pCanvas->GetTool() != nTool)
        m_pCanvas->SetMode(nTool);
    const bool bColour = nTool == COptimalMeshWidget::ToolColor;
    const bool bSection = nTool == COptimalMeshWidget::ToolSection;
    const bool bMask = nTool == COptimalMeshWidget::ToolMaskMark || nTool == COptimalMeshWidget::ToolMaskErase;
    const bool bPaint = bColour || bSection || bMask;
    m_pPaintColor->setVisible(bColour);
    // Mark and Erase give way to the colour button for the colour tool. They are enabled only for
    // sections, since the mask has a separate tool for each of the two.
    m_pMark->setVisible(!bColour);
    m_pErase->setVisible(!bColour);
    m_pMark->setEnabled(bSection);
    m_pErase->setEnabled(bSection);
    m_pResetColor->setEnabled(bPaint);
    m_pBrush->setEnabled(bPaint || nTool == COptimalMeshWidget::ToolRemovePoints ||
                         nTool == COptimalMeshWidget::ToolRemoveAnchors);
    m_pPaintSizeType->setEnabled(m_pBrush->isEnabled());
    m_pPaintFalloff->setEnabled(bColour || bSection);
    m_pUsePaintThreshold->setEnabled(bColour || bSection);
    m_pPaintThreshold->setEnabled(bColour || bSection);
    PaintValueChanged();
    UpdatePreviews();
}

// Marks each preview dirty so that a save or a change of tool shows at once. m_vLods must have an
// entry for each preview. Three indices make a face, so 36 indices show as F:12.
void COptimalMeshDialog::UpdatePreviews()
{
    const CAssets::SMesh& mesh = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)];
    // The slots show their vertex colours while colours or sections are painted.
    const int nTool = m_pCanvas->GetTool();
    const bool bColours = nTool == COptimalMeshWidget::ToolColor || nTool == COptimalMeshWidget::ToolSection;
    for (std::size_t i = 0; i < m_apPreviews.size(); ++i)
    {
        m_apPreviews[i]->SetMesh(&mesh, bColours, -1);
        m_apPreviews[i]->SetLod(int(i));
        m_apPreviews[i]->MarkDirty();
        const CAssets::SMeshLod& lod = mesh.m_vLods[i];
        m_apSlotCounts[i]->setText(tr("V:%1  F:%2").arg(lod.Vertices.size()).arg(lod.Indices.size() / 3));
    }
}

// The canvas must have its tool already, because that picks the colour. Tools other than Section
// and Color leave the canvas's colour as it is. The swatch shows m_paintColour, which painting
// sections doesn't alter.
void COptimalMeshDialog::PaintValueChanged()
{
    // Sections paint their weight as red: full for Mark, none for Erase.
    if (m_pCanvas->GetTool() == COptimalMeshWidget::ToolSection)
        m_pCanvas->SetPaintColor(m_pMark->isChecked() ? QColor(255, 127, 127) : QColor(0, 0, 0));
    else if (m_pCanvas->GetTool() == COptimalMeshWidget::ToolColor)
        m_pCanvas->SetPaintColor(m_paintColour);
    QPixmap swatch(12, 12);
    swatch.fill(m_paintColour);
    m_pPaintColor->setIcon(QIcon(swatch));
}

// Converts slider positions to brush values: the starting 3000 gives a size of 15, and the
// falloff's 2000 gives 0.2. The size type is the box's index, 0 for Absolute and 1 for Screen.
void COptimalMeshDialog::BrushChanged()
{
    m_pCanvas->SetBrush(float(m_pBrush->value()) * 50.0f / 10000.0f, float(m_pPaintFalloff->value()) / 10000.0f,
                        m_pPaintSizeType->currentIndex());
}

void COptimalMeshDialog::LayerChoice()
{
    // With no section layer yet, one is still listed. The count doubles as the index of a new
    // section: with two layers the menu offers indices 0 and 1, New section carries 2, and the
    // button then reads Section [3].
    const int nSections = std::max(1, int(m_pCanvas->GetSectionLayers().size()));
    QMenu menu(this);
    for (int i = 0; i < nSections; ++i)
        menu.addAction(tr("Section %1").arg(i + 1))->setData(i);
    menu.addSeparator();
    menu.addAction(tr("New section"))->setData(nSections);
    SetCloseOnDeactivate(false);
    const QAction* pChosen = menu.exec(m_pLayer->mapToGlobal(m_pLayer->rect().bottomLeft()));
    SetCloseOnDeactivate(true);
    // Leaving the menu without a choice keeps the current section, but still goes on to the
    // section tool.
    const int nSection = pChosen != nullptr ? pChosen->data().toInt() : m_pCanvas->GetLayers().GetSectionIndex();
    m_pCanvas->SetSectionIndex(nSection);
    m_pLayer->setText(tr("Section [%1]").arg(nSection + 1));
    ModeChange(COptimalMeshWidget::ToolSection);
}

// Offers what fits the tool and carries the choice as a number in the action's data: -1 clears the
// mask, 0 to 2 go to FillLayer, 3 deletes the section. The last branch means sections, since
// ModeChange enables the button only for the mask, colour and section tools.
void COptimalMeshDialog::ResetColor()
{
    QMenu menu(this);
    const int nTool = m_pCanvas->GetTool();
    if (nTool == COptimalMeshWidget::ToolMaskMark || nTool == COptimalMeshWidget::ToolMaskErase)
        menu.addAction(tr("Clear"))->setData(-1);
    else if (nTool == COptimalMeshWidget::ToolColor)
    {
        menu.addAction(tr("Fill with black"))->setData(0);
        menu.addAction(tr("Fill with white"))->setData(1);
        menu.addAction(tr("Fill with current color"))->setData(2);
    }
    else
    {
        menu.addAction(tr("Clear"))->setData(0);
        menu.addAction(tr("Fill"))->setData(1);
        menu.addSeparator();
        menu.addAction(tr("Delete current layer"))->setData(3);
    }
    SetCloseOnDeactivate(false);
    const QAction* pChosen = menu.exec(QCursor::pos());
    SetCloseOnDeactivate(true);
    m_bChanged = true;
    if (pChosen == nullptr)
        return;
    const int nChoice = pChosen->data().toInt();
    if (nChoice < 0)
        m_pCanvas->ResetMask();
    else if (nChoice == 3)
    {
        m_pCanvas->DeleteSection();
        m_pLayer->setText(tr("Section [1]"));
    }
    else
        m_pCanvas->FillLayer(nChoice);
}

// Called after the strip itself has been altered; StripChanged comes last, as it samples the strip
// in its new form.
void COptimalMeshDialog::StripHelperApplied()
{
    // The user sees what the helper did to the strip.
    ModeChange(COptimalMeshWidget::ToolStraighten);
    m_bChanged = true;
    StripChanged();
}

void COptimalMeshDialog::StraightenLinear()
{
    m_pCanvas->GetStrip().MakeLinear();
    StripHelperApplied();
}

void COptimalMeshDialog::StraghtenReset()
{
    m_pCanvas->GetStrip().Reset();
    StripHelperApplied();
}

// Gathers canvas and controls into one state. It starts from a copy of m_state, so a field that
// isn't assigned here keeps the value it was loaded with. The pivot is the first point, so the
// canvas's list must not be empty; LoadSlot and GeneratePoints each put one point there. Sliders
// are stored as raw positions, which LoadSlot can set again unchanged.
SCutoutEditorState COptimalMeshDialog::CollectState() const
{
    SCutoutEditorState state = m_state;
    const std::vector<SVector3>& aPoints = m_pCanvas->GetPoints();
    state.m_vecPivot = aPoints.front();
    state.m_aOutline = m_pCanvas->GetOutlinePoints();
    state.m_auiMask = m_pCanvas->GetMask();
    state.m_nMaskBits = m_pCanvas->GetLayers().GetMaskBits();
    state.m_auiColor = m_pCanvas->GetColorLayer();
    state.m_aSections = m_pCanvas->GetSectionLayers();
    m_pCanvas->GetAnchors(state.m_aAnchors, state.m_anAnchorIds, state.m_anAnchorSides);
    state.m_afStraighten = m_pCanvas->GetStrip().GetHandlePairs();
    state.m_nSnap = m_pSnap->value();
    state.m_nTessellation = m_pTessellation->value();
    state.m_nRefineEdges = m_pRefine->value();
    state.m_eStyle = ECutoutStyle(m_pStyle->currentIndex());
    state.m_bTwoSided = m_pDoubleSided->isChecked();
    state.m_bMirror = m_pMirror->isChecked();
    state.m_fAngle = m_pCanvas->GetAngle();
    return state;
}

// Rebuilds the preview and leaves the saved slots alone. While LoadSlot fills the controls,
// m_bUpdating makes it return at once; otherwise a control could start a build from half old and
// half new settings. It doesn't render the opacity grid, so a change of material or strip must
// come through StripChanged.
void COptimalMeshDialog::RefreshMesh()
{
    if (m_bUpdating)
        return;
    CCutoutStrip& strip = m_pCanvas->GetStrip();
    strip.UpdateStraighten();
    SCutoutBuildResult result;
    BuildCutoutMesh(MakeCutoutBuildInput(CollectState(), strip, m_opacityGrid.m_auiBits, m_opacityGrid.m_nWidth,
                                         m_opacityGrid.m_nHeight),
                    result);
    m_pCanvas->SetBaseMesh(result.m_aBasePoints, result.m_anBaseIndices);
    m_pCanvas->SetRefinedMesh(result.m_aRefinedPoints, result.m_anRefinedIndices);
    // The build result holds one side, so a double-sided mesh counts twice: 6 points and 12
    // indices show as V:12 and F:8.
    const int nSides = m_pDoubleSided->isChecked() ? 2 : 1;
    m_nVertices = int(result.m_aPoints.size()) * nSides;
    m_nFaces = int(result.m_anIndices.size() / 3) * nSides;

    // For a while after a load, a rebuild that differs from the slot says so.
    m_bStaleWarning = false;
    // LoadSlot allows ten checks. Each compares only the number of points with that of the loaded
    // slot: an equal number, or a slot without indices, ends the checking, while a difference uses
    // up one check and shows the warning. After ten differing rebuilds the warning therefore stays
    // away.
    if (m_nStaleChecks > 0)
    {
        const CAssets::SMeshLod& lod = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)].m_vLods[std::size_t(m_nLoadedSlot)];
        // A double-sided slot stores both sides, so 24 stored vertices stand for 12 built points.
        // The slot's own flag counts here, not the check box, which may have been changed since.
        const std::size_t nStored = lod.TwoSided ? lod.Vertices.size() / 2 : lod.Vertices.size();
        if (lod.Indices.empty() || result.m_aPoints.size() == nStored)
            m_nStaleChecks = 0;
        else
        {
            --m_nStaleChecks;
            m_bStaleWarning = true;
        }
    }
    // The level is set before FindUVWarningTriangles is asked below. The stale warning takes
    // precedence, so the two never appear together.
    m_pCanvas->SetUVWarningLevel(m_pUVWarnings->currentIndex());
    QString strWarning;
    if (m_bStaleWarning)
        strWarning = tr("   Cutout data has been updated and may not match saved");
    else if (m_pCanvas->FindUVWarningTriangles(nullptr))
        strWarning = tr("   More points may be needed to represent straightened texture");
    m_pMainLabel->setStyleSheet(strWarning.isEmpty() ? QString() : QStringLiteral("color:#DA0;"));
    m_pMainLabel->setText(tr("  V:%1  F:%2").arg(m_nVertices).arg(m_nFaces) + strWarning);

    const int nOthers = ShowAllMeshesId();
    const CAssets::SMesh& mesh = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)];
    // An empty list clears the cutouts shown before, once the box is off or the strip is no longer
    // straight.
    m_pCanvas->SetOtherMeshes(nOthers < 0 ? std::vector<std::vector<SVector3>>()
                                          : CutoutMeshesOfMaterial(m_assets, mesh.MaterialID, mesh.ID));
    m_pCanvas->update();
}

// Tells the slot by the sending button and takes a sender other than Med or Low for High, so code
// that knows the number should call LoadSlot instead.
void COptimalMeshDialog::LoadButton()
{
    const QObject* pSender = sender();
    LoadSlot(pSender == m_pLoadMed ? 1 : (pSender == m_pLoadLow ? 2 : 0));
}

// Replaces the editor's content, unsaved edits included, with that of the slot. The controls are
// filled under m_bUpdating so that no rebuild starts halfway; MaterialChanged then does a single
// one with the slot's strip in place. The material itself comes from the box, not from the slot.
void COptimalMeshDialog::LoadSlot(int nSlot)
{
    m_nLoadedSlot = nSlot;
    // Set before MaterialChanged, whose rebuild is the first to be compared with the slot.
    m_nStaleChecks = 10;
    m_bStaleWarning = false;
    const CAssets::SMeshLod& lod = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)].m_vLods[std::size_t(nSlot)];
    LoadCutoutSlot(lod, m_state);
    m_bUpdating = true;
    m_pSnap->setValue(m_state.m_nSnap);
    m_pTessellation->setValue(m_state.m_nTessellation);
    m_pRefine->setValue(m_state.m_nRefineEdges);
    m_pStyle->setCurrentIndex(int(m_state.m_eStyle));
    m_pDoubleSided->setChecked(m_state.m_bTwoSided);
    m_pCanvas->GetPoints() = {m_state.m_vecPivot};
    m_pCanvas->SetOutlinePoints(m_state.m_aOutline);
    m_pCanvas->SetMask(m_state.m_auiMask, m_state.m_nMaskBits);
    m_pCanvas->SetColorLayer(m_state.m_auiColor);
    m_pCanvas->SetSectionLayers(m_state.m_aSections);
    m_pCanvas->SetAnchors(m_state.m_aAnchors, m_state.m_anAnchorIds, m_state.m_anAnchorSides);
    m_pCanvas->GetStrip().SetHandles(m_state.m_afStraighten);
    m_pCanvas->SetAngle(m_state.m_fAngle);
    m_pCanvas->SetSectionIndex(0);
    m_pLayer->setText(tr("Section [1]"));
    m_bUpdating = false;
    MaterialChanged();
    m_pCanvas->ResetView();
    // The setters above may have marked the dialog as changed, so the flag is cleared only here,
    // at the end.
    m_bChanged = false;
}

void COptimalMeshDialog::SaveButton()
{
    const QObject* pSender = sender();
    SaveSlot(pSender == m_pSaveMed ? 1 : (pSender == m_pSaveLow ? 2 : 0));
}

// The undo step precedes the first change to the mesh. The strip is brought up to date before the
// state is collected and saved with it. The mesh is then loaded and the index maps rebuilt before
// m_fnChanged runs, so the caller finds the library complete. The slot gets the grid without the
// mask; the mask goes along in the state.
void COptimalMeshDialog::SaveSlot(int nSlot)
{
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->AddUndo(&m_assets, tr("edit mesh"), false);
    CAssets::SMesh& mesh = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)];
    CCutoutStrip& strip = m_pCanvas->GetStrip();
    strip.UpdateStraighten();
    m_state = CollectState();
    SaveCutoutSlot(mesh, nSlot, m_state, strip, m_opacityGrid.m_auiBits, m_opacityGrid.m_nWidth,
                   m_opacityGrid.m_nHeight);
    mesh.MaterialID = m_pMaterial->currentData().toInt();
    CAssets::LoadMesh(mesh, -1);
    m_assets.RebuildIndexMaps();
    if (m_fnChanged)
        m_fnChanged();
    UpdatePreviews();
    m_bChanged = false;
    // What is shown has just been stored, so there is nothing left to compare, and the warning
    // goes with the rebuild below.
    m_nStaleChecks = 0;
    m_bStaleWarning = false;
    RefreshMesh();
}

// Replaces pivot and outline with generated ones. Both grids are rendered with the painted mask,
// which must therefore stay until they are done and is reset only after success; m_opacityGrid
// goes in as the plain third grid. If nothing can be generated, the method returns before it
// replaces anything on the canvas, so points and mask stay.
void COptimalMeshDialog::GeneratePoints(bool bSlices, bool bCentreLine, int nCount)
{
    {
        // Blocked, because the button's signal would rebuild the mesh with the old points and mark
        // a change even if the generation then fails.
        const QSignalBlocker blocker(m_pMirror);
        m_pMirror->setChecked(false);
    }
    const SCutoutGrid coarse = RenderOpacityGrid(128, true);
    const SCutoutGrid fine = RenderOpacityGrid(512, true);
    SVector3 vecPivot = m_pCanvas->GetPoints().front();
    std::vector<SVector3> aOutline;
    // Zero or less, as EditMesh passes, means the density slider decides.
    const int nPoints = nCount > 0 ? nCount : CutoutDensityCount(m_pAutoGeneration->m_pGenerateVertices->value());
    if (!GenerateCutoutPoints(coarse, fine, m_opacityGrid, bSlices, bCentreLine, nPoints, vecPivot, aOutline))
    {
        if (ZelSysApp* pApp = ZelSysApp::Get())
            ZelSysApp::PrintMessage(pApp, "<warning>The material's texture has no opaque area: no points were generated.\n");
        return;
    }
    m_pCanvas->GetPoints() = {vecPivot};
    m_pCanvas->SetOutlinePoints(aOutline);
    m_pCanvas->ResetMask();
    m_bChanged = true;
    RefreshMesh();
}

// Serves both buttons and tells them apart by the sender; a sender other than Cancel counts as
// Done. LoadSlot and SaveSlot clear m_bChanged, so the question concerns only edits made since
// then. An answer other than Yes returns to the open editor, while accept and reject end the exec
// in EditMesh.
void COptimalMeshDialog::Done()
{
    // Cancel leaves at once; Done asks first, since what is not in a slot is lost either way.
    const bool bCancel = sender() == m_pCancel;
    if (!bCancel && m_bChanged)
    {
        SetCloseOnDeactivate(false);
        const int nAnswer = CMessageBox::Warning(
            this, tr("Changes have not been assigned to High, Med, or Low slots.\n\nDiscard unsaved changes?"),
            knYes | knCancel, knYes);
        SetCloseOnDeactivate(true);
        if (nAnswer != knYes)
            return;
        m_bChanged = false;
    }
    if (bCancel)
        reject();
    else
        accept();
}
