#include "gui/cutout/COptimalMeshDialog.h"

#include "assets/CAssets.h"
#include "assets/ImageChannelLoading.h"
#include "assets/SMeshLod.h"
#include "assets/cutout/CutoutMeshBuilder.h"
#include "assets/cutout/CutoutSlots.h"
#include "framework/ZelSysApp.h"
#include "gui/cutout/CAutoGenerationDialog.h"
#include "gui/cutout/COptimalMeshWidget.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/COpenGLPreview.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace
{
constexpr int knYes = 0x10;
constexpr int knNo = 0x40;
constexpr int knCancel = 0x1000;
const char* const kaszSlots[] = {"High", "Med", "Low"};
} // namespace

COptimalMeshDialog::COptimalMeshDialog(CAssets& assets, int nMeshIndex, std::function<void()> fnSaved,
                                       QWidget* pParent)
    : CClickAwayDialog(pParent), m_assets(assets), m_nMeshIndex(nMeshIndex), m_fnSaved(std::move(fnSaved))
{
    setObjectName(QStringLiteral("OptimalMeshDialog"));
    CAssets::SMesh& mesh = m_assets.GetMeshes()[std::size_t(m_nMeshIndex)];
    setWindowTitle(tr("Edit Mesh - %1").arg(QString::fromStdString(mesh.Name)));
    resize(1000, 700);
    AddCloseButton();

    auto* pLayout = new QHBoxLayout(this);
    auto* pCentre = new QVBoxLayout;
    pLayout->addLayout(pCentre, 1);
    auto* pTools = new QHBoxLayout;
    pCentre->addLayout(pTools);
    m_pCanvas = new COptimalMeshWidget(this);
    pCentre->addWidget(m_pCanvas, 1);
    m_pTools = new QButtonGroup(this);
    const struct
    {
        int m_nTool;
        const char* m_pszText;
    } aTools[] = {{COptimalMeshWidget::ToolSelect, "Select"},
                  {COptimalMeshWidget::ToolPoints, "Points"},
                  {COptimalMeshWidget::ToolRemovePoints, "Remove"},
                  {COptimalMeshWidget::ToolMaskMark, "Mark"},
                  {COptimalMeshWidget::ToolMaskErase, "Erase"},
                  {COptimalMeshWidget::ToolAddAnchors, "Anchors"},
                  {COptimalMeshWidget::ToolRemoveAnchors, "Remove anchors"},
                  {COptimalMeshWidget::ToolColor, "Color"},
                  {COptimalMeshWidget::ToolSection, "Sections"}};
    for (const auto& tool : aTools)
    {
        auto* pButton = new QToolButton(this);
        pButton->setObjectName(QStringLiteral("m_pTool%1").arg(tool.m_nTool));
        pButton->setText(tr(tool.m_pszText));
        pButton->setCheckable(true);
        pButton->setChecked(tool.m_nTool == m_pCanvas->GetTool());
        m_pTools->addButton(pButton, tool.m_nTool);
        pTools->addWidget(pButton);
    }
    pTools->addStretch(1);
    connect(m_pTools, &QButtonGroup::idClicked, m_pCanvas, &COptimalMeshWidget::SetTool);
    connect(m_pCanvas, &COptimalMeshWidget::ToolCycled, this, [this](int nTool) {
        if (QAbstractButton* pButton = m_pTools->button(nTool))
            pButton->setChecked(true);
    });
    auto* pSide = new QVBoxLayout;
    pLayout->addLayout(pSide);

    m_pMaterial = new QComboBox(this);
    m_pMaterial->setObjectName(QStringLiteral("m_pMaterial"));
    m_pMaterial->addItem(tr("(none)"), -1);
    const auto& aMaterials = m_assets.GetMaterials();
    for (std::size_t i = 0; i < aMaterials.size(); ++i)
        if (!aMaterials[i].IsGroup)
            m_pMaterial->addItem(QString::fromStdString(aMaterials[i].Name), aMaterials[i].ID);
    m_pMaterial->setCurrentIndex(std::max(0, m_pMaterial->findData(mesh.MaterialID)));
    pSide->addWidget(new QLabel(tr("Material"), this));
    pSide->addWidget(m_pMaterial);

    auto* pGrid = new QGridLayout;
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
    m_pStyle->addItems({tr("Triangular"), tr("Split"), tr("Grid")});
    pGrid->addWidget(new QLabel(tr("Style"), this), 3, 0);
    pGrid->addWidget(m_pStyle, 3, 1);
    m_pBrush = new QSlider(Qt::Horizontal, this);
    m_pBrush->setObjectName(QStringLiteral("m_pBrushSize"));
    m_pBrush->setRange(0, 10000);
    m_pBrush->setValue(3000);
    pGrid->addWidget(new QLabel(tr("Brush size"), this), 4, 0);
    pGrid->addWidget(m_pBrush, 4, 1);
    connect(m_pBrush, &QSlider::valueChanged, this,
            [this](int nValue) { m_pCanvas->SetBrush(float(nValue) * 50.0f * 1e-4f, 0.2f, 0); });
    m_pCanvas->SetBrush(15.0f, 0.2f, 0);
    m_pSection = new QComboBox(this);
    m_pSection->setObjectName(QStringLiteral("m_pSection"));
    for (int i = 1; i <= 8; ++i)
        m_pSection->addItem(tr("Section [%1]").arg(i));
    pGrid->addWidget(new QLabel(tr("Paint"), this), 5, 0);
    pGrid->addWidget(m_pSection, 5, 1);
    connect(m_pSection, &QComboBox::currentIndexChanged, m_pCanvas, &COptimalMeshWidget::SetSectionIndex);
    auto* pColour = new QPushButton(tr("Color..."), this);
    pColour->setObjectName(QStringLiteral("m_pPaintColor"));
    pGrid->addWidget(pColour, 6, 1);
    connect(pColour, &QPushButton::clicked, this, [this] {
        SetCloseOnDeactivate(false);
        const QColor colour = QColorDialog::getColor(Qt::white, this, tr("Paint color"));
        SetCloseOnDeactivate(true);
        if (colour.isValid())
            m_pCanvas->SetPaintColor(colour);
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
    m_pCounts = new QLabel(this);
    m_pCounts->setObjectName(QStringLiteral("m_pCounts"));
    pSide->addWidget(m_pCounts);

    auto* pSlots = new QGridLayout;
    QPushButton** appLoad[] = {&m_pLoadHigh, &m_pLoadMed, &m_pLoadLow};
    QPushButton** appSave[] = {&m_pSaveHigh, &m_pSaveMed, &m_pSaveLow};
    for (int i = 0; i < 3; ++i)
    {
        auto* pPreview = new COpenGLPreview(this);
        pPreview->setObjectName(QStringLiteral("m_pPreview%1").arg(QString::fromLatin1(kaszSlots[i])));
        pPreview->setFixedSize(96, 96);
        pPreview->SetMesh(&mesh, false, -1);
        pPreview->SetLod(i);
        m_apPreviews[std::size_t(i)] = pPreview;
        pSlots->addWidget(new QLabel(tr(kaszSlots[i]), this), 0, i, Qt::AlignHCenter);
        pSlots->addWidget(pPreview, 1, i);
        *appLoad[i] = new QPushButton(tr("Load"), this);
        (*appLoad[i])->setObjectName(QStringLiteral("m_pLoad%1").arg(QString::fromLatin1(kaszSlots[i])));
        *appSave[i] = new QPushButton(tr("Save"), this);
        (*appSave[i])->setObjectName(QStringLiteral("m_pSave%1").arg(QString::fromLatin1(kaszSlots[i])));
        pSlots->addWidget(*appLoad[i], 2, i);
        pSlots->addWidget(*appSave[i], 3, i);
        connect(*appLoad[i], &QPushButton::clicked, this, &COptimalMeshDialog::LoadButton);
        connect(*appSave[i], &QPushButton::clicked, this, &COptimalMeshDialog::SaveButton);
    }
    pSide->addLayout(pSlots);
    pSide->addStretch(1);
    m_pDone = new QPushButton(tr("Done"), this);
    m_pDone->setObjectName(QStringLiteral("m_pDone"));
    pSide->addWidget(m_pDone);

    m_pAutoGeneration = new CAutoGenerationDialog(this);
    connect(m_pGenerate, &QPushButton::clicked, this, [this] {
        m_pAutoGeneration->move(mapToGlobal(m_pGenerate->geometry().bottomLeft()));
        m_pAutoGeneration->show();
    });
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
    connect(m_pMaterial, &QComboBox::currentIndexChanged, this, [this] {
        if (m_bUpdating)
            return;
        // Choosing a material is one undo step.
        if (ZelSysApp* pApp = ZelSysApp::Get())
            pApp->AddUndo(&m_assets, tr("edit mesh"), false);
        m_assets.GetMeshes()[std::size_t(m_nMeshIndex)].MaterialID = m_pMaterial->currentData().toInt();
        MaterialChanged();
    });
    connect(m_pCanvas, &COptimalMeshWidget::PivotMoved, this, [this] {
        m_bChanged = true;
        RefreshMesh();
    });
    connect(m_pDone, &QPushButton::clicked, this, &COptimalMeshDialog::Done);

    CAssets::ResetMeshCutouts(mesh);
    // High at once; points are generated only for a slot without geometry, so saved points stay.
    LoadSlot(0);
    if (mesh.m_vLods[0].Vertices.empty() && !m_opacityGrid.m_auiBits.empty())
        GeneratePoints(true, false, -1);
    m_bChanged = false;
}

COptimalMeshDialog::~COptimalMeshDialog() = default;

SCutoutGrid COptimalMeshDialog::RenderOpacityGrid(int nResolution, bool bOverlay) const
{
    SCutoutGrid grid;
    const int nMaterialId = m_pMaterial->currentData().toInt();
    const auto& aMaterials = m_assets.GetMaterials();
    const auto it = std::find_if(aMaterials.begin(), aMaterials.end(),
                                 [nMaterialId](const CAssets::SMaterial& m) { return m.ID == nMaterialId; });
    if (nMaterialId < 0 || it == aMaterials.end())
        return grid;
    const CAssets::STextureSlot& opacity = it->Maps[CAssets::SLOT_OPACITY];
    const CAssets::STextureSlot& colour = it->Maps[CAssets::SLOT_COLOR];
    // The opacity slot's channel, or the colour texture's alpha when the slot names no file.
    const bool bOwn = opacity.TexEnabled && !opacity.TexFilename.empty();
    const std::string strFile = bOwn ? opacity.TexFilename : colour.TexFilename;
    float* pSamples = nullptr;
    std::uint32_t nWidth = 0;
    std::uint32_t nHeight = 0;
    if (strFile.empty() || !LoadImageChannel(pSamples, nWidth, nHeight, strFile, bOwn ? opacity.TexSource : 4, 0.0f))
        return grid;
    const CCutoutStrip& strip = const_cast<COptimalMeshDialog*>(this)->m_pCanvas->GetStrip();
    grid.m_nHeight = nResolution;
    grid.m_nWidth = std::max(1, int(float(nResolution) * strip.GetStripAspect()));
    grid.m_auiBits.assign((std::size_t(grid.m_nWidth) * std::size_t(grid.m_nHeight) + 31) / 32, 0u);
    CCutoutLayers& layers = m_pCanvas->GetLayers();
    for (int y = 0; y < grid.m_nHeight; ++y)
        for (int x = 0; x < grid.m_nWidth; ++x)
        {
            const float u = (float(x) + 0.5f) / float(grid.m_nWidth);
            const float v = (float(y) + 0.5f) / float(grid.m_nHeight);
            if (bOverlay && !layers.MaskBit(std::min(int(u * 256.0f), 255), std::min(int(v * 256.0f), 255)))
                continue;
            const SVector3 t = strip.MapStraightenedToTexture(u, v);
            const int px = std::clamp(int(t.x * float(nWidth)), 0, int(nWidth) - 1);
            const int py = std::clamp(int(t.y * float(nHeight)), 0, int(nHeight) - 1);
            if (pSamples[std::size_t(py) * nWidth + std::size_t(px)] * 255.0f > 10.0f)
            {
                const std::size_t i = std::size_t(x) + std::size_t(grid.m_nWidth) * std::size_t(y);
                grid.m_auiBits[i / 32] |= 1u << (i % 32);
            }
        }
    delete[] pSamples;
    return grid;
}

void COptimalMeshDialog::MaterialChanged()
{
    const int nMaterialId = m_pMaterial->currentData().toInt();
    QImage image;
    for (const CAssets::SMaterial& material : m_assets.GetMaterials())
        if (material.ID == nMaterialId)
            image = QImage(QString::fromStdString(material.Maps[CAssets::SLOT_COLOR].TexFilename));
    m_pCanvas->GetStrip().SetMaterialAspect(image.isNull() ? 1.0f : float(image.width()) / float(image.height()));
    m_pCanvas->GetStrip().UpdateStraighten();
    m_pCanvas->SetTexture(image);
    m_opacityGrid = RenderOpacityGrid(512, false);
    RefreshMesh();
}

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
    return state;
}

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
    const int nSides = m_pDoubleSided->isChecked() ? 2 : 1;
    m_nVertices = int(result.m_aPoints.size()) * nSides;
    m_nFaces = int(result.m_anIndices.size() / 3) * nSides;
    QString strText = tr("Vertices: %1\nFaces: %2").arg(m_nVertices).arg(m_nFaces);
    if (m_nFaces == 0)
        strText += tr("\nWarning: the mesh has no triangles.");
    m_pCounts->setText(strText);
}

void COptimalMeshDialog::LoadButton()
{
    const QObject* pSender = sender();
    LoadSlot(pSender == m_pLoadMed ? 1 : (pSender == m_pLoadLow ? 2 : 0));
}

void COptimalMeshDialog::LoadSlot(int nSlot)
{
    m_nLoadedSlot = nSlot;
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
    m_pSection->setCurrentIndex(0);
    m_bUpdating = false;
    MaterialChanged();
    m_pCanvas->ResetView();
    m_bChanged = false;
}

void COptimalMeshDialog::SaveButton()
{
    const QObject* pSender = sender();
    SaveSlot(pSender == m_pSaveMed ? 1 : (pSender == m_pSaveLow ? 2 : 0));
}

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
    if (m_fnSaved)
        m_fnSaved();
    for (COpenGLPreview* pPreview : m_apPreviews)
    {
        pPreview->SetMesh(&mesh, false, -1);
        pPreview->MarkDirty();
    }
    m_bChanged = false;
    RefreshMesh();
}

void COptimalMeshDialog::GeneratePoints(bool bSlices, bool bCentreLine, int nCount)
{
    {
        const QSignalBlocker blocker(m_pMirror);
        m_pMirror->setChecked(false);
    }
    const SCutoutGrid coarse = RenderOpacityGrid(128, true);
    const SCutoutGrid fine = RenderOpacityGrid(512, true);
    SVector3 vecPivot = m_pCanvas->GetPoints().front();
    std::vector<SVector3> aOutline;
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

bool COptimalMeshDialog::AskToLeave()
{
    if (!m_bChanged)
        return true;
    SetCloseOnDeactivate(false);
    const int nAnswer = CMessageBox::Question(
        this, tr("The mesh has changes that are not saved into a slot.\n\nSave them into %1 before closing?")
                  .arg(tr(kaszSlots[m_nLoadedSlot])),
        knYes | knNo | knCancel, knYes);
    SetCloseOnDeactivate(true);
    if (nAnswer == knYes)
    {
        SaveSlot(m_nLoadedSlot);
        return true;
    }
    return nAnswer == knNo;
}

void COptimalMeshDialog::Done()
{
    if (AskToLeave())
        accept();
}

void COptimalMeshDialog::reject()
{
    // Escape asks as Done does.
    if (AskToLeave())
        CClickAwayDialog::reject();
}
