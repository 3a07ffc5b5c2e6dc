#include "gui/assets/CAssetDisplacementPane.h"

#include "gui/assets/CAssetPreview.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CNoWheelComboBox.h"
#include "model/CTreeModel.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include <algorithm>

namespace
{

const SAssetPaneKind kDisplacementKind{
    3,
    "AV_Roughness",
    "Displacements",
    QSize(275, 200),
    "No displacements",
    "Displacement",
    "paste displacement",
    "duplicate displacement",
    "displacements change",
    "add displacement",
    "Open Displacement",
    "Drag this displacement and drop it on the model or a generator to use it.",
    "Select a displacement map to edit.\nDisplacement maps can be applied to branch geometry.",
    "Manage the displacement maps.",
    "Browse to image and add it as a displacement map.",
};

CClickSlider* MakeSlider(const char* pszName, int nMinimum, QWidget* pParent)
{
    auto* pSlider = new CClickSlider(pParent);
    pSlider->setObjectName(QString::fromLatin1(pszName));
    pSlider->setOrientation(Qt::Horizontal);
    pSlider->setRange(nMinimum, 10000);
    pSlider->setSingleStep(1);
    pSlider->setPageStep(100);
    return pSlider;
}

} // namespace

void SDisplacementAssets::Notify(CTreeModel& model)
{
    model.OnDisplacementAssetsChanged(true, true);
}

CAssetDisplacementPane::CAssetDisplacementPane(QWidget* pParent) : CDisplacementPaneBase(kDisplacementKind, pParent)
{
    resize(439, 666);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setSpacing(4);
    pLayout->setContentsMargins(4, 4, 4, 4);
    pLayout->addLayout(m_pTopRow);

    auto* pGroup = new QGroupBox(tr("Settings"), this);
    pGroup->setObjectName(QStringLiteral("groupBox"));
    auto* pGrid = new QGridLayout(pGroup);
    pGrid->setSpacing(4);
    pGrid->setContentsMargins(4, 4, 4, 4);
    const QString strFileTip = tr("Select the filename for the image.");
    pGrid->addWidget(MakeFormLabel(tr("Filename"), pGroup, strFileTip), 0, 0);
    pGrid->addLayout(MakeFileRow(pGroup, QString()), 0, 1, 1, 3);

    const QString strChannelTip = tr("Select which channel of the image to use.");
    pGrid->addWidget(MakeFormLabel(tr("Channel"), pGroup, strChannelTip), 1, 0);
    m_pwChannel = new CNoWheelComboBox(pGroup);
    m_pwChannel->setObjectName(QStringLiteral("m_pwChannel"));
    m_pwChannel->addItems({tr("Gray"), tr("Red"), tr("Green"), tr("Blue"), tr("Alpha")});
    m_pwChannel->setMinimumWidth(75);
    m_pwChannel->setStyleSheet(QStringLiteral("margin-top: 0;"));
    m_pwChannel->setToolTip(strChannelTip);
    pGrid->addWidget(m_pwChannel, 1, 1);
    pGrid->addWidget(MakeFormLabel(tr("Smoothing"), pGroup,
                               tr("Amount of smoothing applied to the displacement map before it is applied to the "
                                  "geometry.")),
                     1, 2);
    m_pSmoothing = MakeSlider("m_pSmoothing", 0, pGroup);
    pGrid->addWidget(m_pSmoothing, 1, 3);
    pGrid->addWidget(MakeFormLabel(tr("     Brightness"), pGroup), 2, 0);
    m_pBrightness = MakeSlider("m_pBrightness", -10000, pGroup);
    pGrid->addWidget(m_pBrightness, 2, 1);
    pGrid->addWidget(MakeFormLabel(tr("Contrast"), pGroup), 2, 2);
    m_pContrast = MakeSlider("m_pContrast", -10000, pGroup);
    pGrid->addWidget(m_pContrast, 2, 3);
    pGrid->addWidget(MakeFormLabel(tr("Normalize"), pGroup), 3, 0);
    m_pNormalize = new QCheckBox(pGroup);
    m_pNormalize->setObjectName(QStringLiteral("m_pNormalize"));
    pGrid->addWidget(m_pNormalize, 3, 1);
    pLayout->addWidget(pGroup);

    m_pwPreview = new CAssetPreview(this);
    pLayout->addWidget(m_pwPreview, 1);

    connect(m_pwBrowse, &QPushButton::clicked, this, &CAssetDisplacementPane::Browse);
    connect(m_pwReload, &QPushButton::clicked, this, &CAssetDisplacementPane::Reload);
    connect(m_pwFilename, &QLineEdit::editingFinished, this, &CAssetDisplacementPane::Filename);
    connect(m_pwChannel, &QComboBox::currentIndexChanged, this, &CAssetDisplacementPane::Channel);
    connect(m_pSmoothing, &QSlider::valueChanged, this, &CAssetDisplacementPane::SmoothChange);
    connect(m_pBrightness, &QSlider::valueChanged, this, &CAssetDisplacementPane::BrightnessChange);
    connect(m_pContrast, &QSlider::valueChanged, this, &CAssetDisplacementPane::ContrastChange);
    connect(m_pNormalize, &QCheckBox::clicked, this, &CAssetDisplacementPane::NormalizeChange);
    for (CClickSlider* pSlider : {m_pSmoothing, m_pBrightness, m_pContrast})
        pSlider->installEventFilter(this);
    UpdateGUI();
}

CAssetDisplacementPane::~CAssetDisplacementPane() = default;

const QString& CAssetDisplacementPane::ImageFilter()
{
    static const QString kstrFilter = QStringLiteral(
        "Images (*.bmp *.exr *.gif *.hdr *.jpg *.jpeg *.png *.tga *.tif *.tiff);;Bitmap (*.bmp);;Direct Draw Surface "
        "(*.dds);;OpenEXR (*.exr);;Compuserve GIF (*.gif);;Radiance RGBE (*.hdr);;JPEG (*.jpg *.jpeg);;PNG "
        "(*.png);;Targa (*.tga);;TIFF (*.tif *.tiff);;All (*.*);;");
    return kstrFilter;
}

void CAssetDisplacementPane::ShowRecord(int nIndex)
{
    const CAssets::SRoughness& record = Record(nIndex);
    ShowFilename(record);
    m_pwChannel->setCurrentIndex(record.Channel);
    m_pSmoothing->setValue(int(record.Smooth * 10000.0f / 10.0f));
    m_pBrightness->setValue(int(record.Brightness * 10000.0f));
    m_pContrast->setValue(int(record.Contrast * 10000.0f));
    m_pNormalize->setChecked(record.Normalize);
    m_pwPreview->SetImage(&record);
}

void CAssetDisplacementPane::ShowNoRecord()
{
    m_pwFilename->clear();
    m_pwFilename->setStyleSheet(QString());
    m_pwPreview->SetImage(nullptr);
}

bool CAssetDisplacementPane::eventFilter(QObject* pWatched, QEvent* pEvent)
{
    // The filter sees the press before the slider moves, and the release after its last step.
    const QEvent::Type eType = pEvent->type();
    if (eType == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton &&
        CanEditCurrent())
    {
        RecordUndo(tr("displacement change"));
        m_bSpinning = true;
    }
    else if (eType == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(pEvent)->button() == Qt::LeftButton)
        EndScroll();
    return CDisplacementPaneBase::eventFilter(pWatched, pEvent);
}

void CAssetDisplacementPane::ApplySetting(void (*pStore)(CAssets::SRoughness&, float), float fValue)
{
    if (!CanEditCurrent())
        return;
    if (!m_bSpinning)
        RecordUndo(tr("displacement change"));
    pStore(Current(), fValue);
    LoadImage(Current());
    m_pwPreview->SetImage(&Current());
    NotifyModel();
    RequestRedraw();
}

void CAssetDisplacementPane::SmoothChange(int nValue)
{
    ApplySetting([](CAssets::SRoughness& record, float f) { record.Smooth = std::clamp(f / 10000.0f, 0.0f, 1.0f) * 10.0f; },
                 float(nValue));
}

void CAssetDisplacementPane::BrightnessChange(int nValue)
{
    ApplySetting([](CAssets::SRoughness& record, float f) { record.Brightness = std::clamp(f / 10000.0f, -1.0f, 1.0f); },
                 float(nValue));
}

void CAssetDisplacementPane::ContrastChange(int nValue)
{
    ApplySetting([](CAssets::SRoughness& record, float f) { record.Contrast = std::clamp(f / 10000.0f, -1.0f, 1.0f); },
                 float(nValue));
}

void CAssetDisplacementPane::NormalizeChange()
{
    ApplySetting([](CAssets::SRoughness& record, float f) { record.Normalize = f != 0.0f; },
                 m_pNormalize->isChecked() ? 1.0f : 0.0f);
}

void CAssetDisplacementPane::Channel(int nRow)
{
    ApplyChannel(nRow);
}

void CAssetDisplacementPane::Filename()
{
    ApplyFilename(tr("load displacement"));
}

void CAssetDisplacementPane::Browse()
{
    BrowseForFile(tr("Open Displacement"), tr("load displacement"));
}

void CAssetDisplacementPane::Reload()
{
    ReloadImage();
}
