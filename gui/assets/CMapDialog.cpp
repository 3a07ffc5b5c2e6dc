/*
 * Edits one texture slot of a material in a pop-up: where the map comes from (a file, a gradient
 * or noise) and the adjustments laid over it. EditMap copies the slot into the widgets and
 * connects one receiver. User changes set the undo and reload flags and go through Schedule, whose
 * timer emits MapEdited; reloading and pasting or resetting the adjustments emit at once. The
 * dialog does not write the record by itself: StoreMap copies the widgets into a slot for its
 * caller. Losing activation flushes a waiting notice, drops the receiver and hides the window.
 */
#include "gui/assets/CMapDialog.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelImage.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CMiniColorDialog.h"
#include "gui/kit/COpenGLPreview.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CSplineButton.h"
#include "gui/kit/CWidgetKitHost.h"
#include "gui/kit/KeepWidgetOnScreen.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>
#include <cstring>

namespace
{

// Sliders 0 to 5 run from -10000 to 10000 on a squared scale, the two after them from 0 to 10000
// on a linear one. The value arrays in EditMap, StoreMap and SetAdjustments list the six signed
// fields in this same order.
constexpr int c_nSignedSliders = 6;
constexpr int c_nMinimum = 6;
constexpr int c_nMaximum = 7;
// Each name is both the translated label and part of two object names: Contrast gives m_pContrast
// and m_pResetContrast. Rewording a label here renames its widgets too.
const char* const c_apSliderNames[8] = {"Brightness", "Contrast", "Saturation", "Red", "Green", "Blue", "Minimum",
                                        "Maximum"};

QToolButton* IconButton(QWidget* pParent, const char* pName, const char* pIcon, const QString& strTip)
{
    auto* pButton = new QToolButton(pParent);
    pButton->setObjectName(QString::fromLatin1(pName));
    pButton->setIcon(CSVGIconEngine::Icon(QString::fromLatin1(pIcon)));
    pButton->setToolTip(strTip);
    pButton->setAutoRaise(true);
    return pButton;
}

CDoubleSpinBox* SpinBox(QWidget* pParent, const char* pName, double fMinimum, double fMaximum, int nDecimals,
                        double fStep)
{
    auto* pSpin = new CDoubleSpinBox(pParent);
    pSpin->setObjectName(QString::fromLatin1(pName));
    // The decimals come before the range, because QDoubleSpinBox rounds its limits to the number
    // of decimals set at that moment.
    pSpin->setDecimals(nDecimals);
    pSpin->setRange(fMinimum, fMaximum);
    pSpin->setSingleStep(fStep);
    return pSpin;
}

// A QRgb is laid out as 0xAARRGGBB, so the record's red sits in bits 16 to 23. The alpha byte is
// forced to 255 whatever the record holds.
QColor ToColor(std::uint32_t uColor)
{
    return QColor::fromRgb(QRgb(uColor | 0xFF000000u));
}

// Colours go back opaque: a stored 0x00FF8000 that passes through ToColor and this function
// returns as 0xFFFF8000.
std::uint32_t FromColor(const QColor& colour)
{
    return std::uint32_t(colour.rgb()) | 0xFF000000u;
}

} // namespace

// BuildForm has to run first, since the splitter sized at the end is made there. The dialog stays
// hidden until EditMap gives it a material and shows it.
CMapDialog::CMapDialog(QWidget* pParent) : CClickAwayDialog(pParent)
{
    BuildForm();
    m_pColorPicker = new CMiniColorDialog(this);
    // The curves follow the order of the map types: 0 file, 1 linear, 2 radial, 3 noise. The
    // colour buttons and spline buttons use the same index, which is how CurveOf finds the curve
    // of a button.
    const char* const apCurveNames[4] = {"File Color Interpolation", "Linear Color Interpolation",
                                         "Radial Color Interpolation", "Noise Color Interpolation"};
    for (int i = 0; i < 4; ++i)
    {
        m_apCurves[size_t(i)] = new CSplineProperty(QString::fromLatin1(apCurveNames[i]), this);
        AddProperty(m_apCurves[size_t(i)]);
        m_apCurves[size_t(i)]->SetEnableFlags(false, true);
        m_apCurves[size_t(i)]->EnsureProfileCurve();
    }
    SetName(QStringLiteral("Map Dialog"));
    SetReturnCloses(false);
    setFocusPolicy(Qt::StrongFocus);
    // QSplitter shares its real width out in proportion to these sizes, so the adjustments get
    // about three eighths where the minimum sizes allow it.
    m_pSplitter->setSizes({300, 500});
    hide();
}

CMapDialog::~CMapDialog() = default;

SGUID CMapDialog::GetClassId() const
{
    // The identifier is copied as raw memory, so its bytes follow the machine's byte order within
    // each 64-bit word. The assertion stops the build if SGUID ever differs in size from the two
    // words, which would make the copy read or fill the wrong amount.
    static constexpr std::uint64_t kauWords[2] = {0x4ba9b2c9d2b39af9ull, 0xfe987ef225e3ddb5ull};
    static_assert(sizeof(SGUID) == sizeof(kauWords), "a class identifier is 16 bytes");
    SGUID guid;
    std::memcpy(&guid, kauWords, sizeof(guid));
    return guid;
}

QString CMapDialog::GetTypeKey() const
{
    return QStringLiteral("Map Dialog");
}

// Runs once, from the constructor. The type combo and its stack of pages go on top, the splitter
// with adjustments and preview below. Signals are connected last, so the starting values set on
// the way cannot reach a slot of the dialog.
void CMapDialog::BuildForm()
{
    setObjectName(QStringLiteral("MapDialog"));
    resize(721, 570);
    auto* pOuter = new QVBoxLayout(this);
    pOuter->setSpacing(4);
    pOuter->setContentsMargins(4, 4, 4, 4);

    auto* pTopBar = new QHBoxLayout;
    pTopBar->setObjectName(QStringLiteral("m_pTopBar"));
    pTopBar->setSpacing(4);
    pTopBar->setContentsMargins(4, 4, 4, 4);
    auto* pTypeColumn = new QVBoxLayout;
    m_pMapType = new QComboBox(this);
    m_pMapType->setObjectName(QStringLiteral("m_pMapType"));
    // The order of these items is the record's Type value and also the page index in the stack. A
    // new type has to be added at the same position in all three, and the four-element arrays and
    // clamps elsewhere have to grow with it.
    m_pMapType->addItems({tr("File"), tr("Linear gradient"), tr("Radial gradient"), tr("Noise")});
    pTypeColumn->addWidget(m_pMapType);
    pTypeColumn->addStretch(1);
    pTopBar->addLayout(pTypeColumn);
    m_pTypeStack = new QStackedWidget(this);
    m_pTypeStack->setObjectName(QStringLiteral("m_pTypeStack"));
    pTopBar->addWidget(m_pTypeStack, 1);
    pOuter->addLayout(pTopBar);

    // Makes the low colour, high colour and curve button of map type k and stores them at index k.
    // Object names count from 1, so the file page (k = 0) gets m_pRemapLow1.
    auto ColorRow = [this](QWidget* pPage, int k, QHBoxLayout* pRow)
    {
        m_apRemapLow[size_t(k)] = new CColorButton(pPage, Qt::black);
        m_apRemapLow[size_t(k)]->setObjectName(QStringLiteral("m_pRemapLow%1").arg(k + 1));
        m_apRemapHigh[size_t(k)] = new CColorButton(pPage, Qt::white);
        m_apRemapHigh[size_t(k)]->setObjectName(QStringLiteral("m_pRemapHigh%1").arg(k + 1));
        m_apColorSpline[size_t(k)] = new CSplineButton(pPage);
        m_apColorSpline[size_t(k)]->setObjectName(QStringLiteral("m_pColorSpline%1").arg(k + 1));
        pRow->addWidget(m_apRemapLow[size_t(k)]);
        pRow->addWidget(m_apRemapHigh[size_t(k)]);
        pRow->addWidget(m_apColorSpline[size_t(k)]);
    };

    // File page
    auto* pFilePage = new QWidget;
    auto* pFileLayout = new QVBoxLayout(pFilePage);
    pFileLayout->setContentsMargins(0, 0, 0, 0);
    auto* pFileRow = new QHBoxLayout;
    m_pFilename = new QLineEdit(pFilePage);
    m_pFilename->setObjectName(QStringLiteral("m_pFilename"));
    m_pBrowse = new QPushButton(QStringLiteral("..."), pFilePage);
    m_pBrowse->setObjectName(QStringLiteral("m_pBrowse"));
    m_pBrowse->setToolTip(tr("Browse..."));
    m_pBrowse->setDefault(true);
    m_pReload = IconButton(pFilePage, "m_pReload", "arrow-clockwise", tr("Reload"));
    m_pResetFilename = IconButton(pFilePage, "m_pResetFilename", "backspace", tr("Clear"));
    pFileRow->addWidget(m_pFilename, 1);
    pFileRow->addWidget(m_pBrowse);
    pFileRow->addWidget(m_pReload);
    pFileRow->addWidget(m_pResetFilename);
    pFileLayout->addLayout(pFileRow);
    auto* pRecolorRow = new QHBoxLayout;
    m_pFileLabel = new QLabel(tr("Recolor"), pFilePage);
    m_pFileLabel->setObjectName(QStringLiteral("m_pFileLabel"));
    pRecolorRow->addWidget(m_pFileLabel);
    ColorRow(pFilePage, 0, pRecolorRow);
    m_pRemap = new CClickSlider(Qt::Horizontal, pFilePage);
    m_pRemap->setObjectName(QStringLiteral("m_pRemap"));
    m_pRemap->setRange(0, 10000);
    pRecolorRow->addWidget(m_pRemap, 1);
    pFileLayout->addLayout(pRecolorRow);
    m_pTypeStack->addWidget(pFilePage);

    // Builds one page for a generated map type. The label of the first spin box becomes the form
    // row's label; later labels stand inside the row, and an empty one adds none. For the linear
    // gradient that reads Center, X box, Y box, Distance, box, Angle, box. Pages are appended to
    // the stack, so the calls have to come in the order 1, 2, 3 after the file page.
    auto GeneratedPage = [&](int k, const std::vector<std::pair<QString, CDoubleSpinBox*>>& aFirstRow,
                             QToolButton* pExtra)
    {
        auto* pPage = new QWidget;
        auto* pForm = new QFormLayout(pPage);
        pForm->setLabelAlignment(Qt::AlignRight);
        pForm->setSpacing(4);
        pForm->setContentsMargins(0, 0, 0, 0);
        auto* pRow = new QHBoxLayout;
        bool bFirst = true;
        QString strFirst;
        for (const auto& [strLabel, pSpin] : aFirstRow)
        {
            // The spin boxes were created as children of the dialog and move to their page here,
            // so that they show and hide with it.
            pSpin->setParent(pPage);
            if (bFirst)
                strFirst = strLabel;
            else if (!strLabel.isEmpty())
                pRow->addWidget(new QLabel(strLabel, pPage));
            pRow->addWidget(pSpin);
            bFirst = false;
        }
        if (pExtra != nullptr)
        {
            pExtra->setParent(pPage);
            pRow->addWidget(pExtra);
        }
        pForm->addRow(strFirst, pRow);
        auto* pColours = new QHBoxLayout;
        ColorRow(pPage, k, pColours);
        pColours->addStretch(1);
        pForm->addRow(tr("Color"), pColours);
        m_pTypeStack->addWidget(pPage);
    };
    m_pLinearCenterX = SpinBox(this, "m_pLinearCenterX", -10, 10, 2, 0.01);
    m_pLinearCenterY = SpinBox(this, "m_pLinearCenterY", -10, 10, 2, 0.01);
    m_pLinearDistance = SpinBox(this, "m_pLinearDistance", -10, 10, 2, 0.01);
    m_pLinearAngle = SpinBox(this, "m_pLinearAngle", -360, 360, 2, 0.01);
    GeneratedPage(1,
                  {{tr("Center"), m_pLinearCenterX},
                   {QString(), m_pLinearCenterY},
                   {tr("Distance"), m_pLinearDistance},
                   {tr("Angle"), m_pLinearAngle}},
                  nullptr);
    m_pRadialCenterX = SpinBox(this, "m_pRadialCenterX", -10, 10, 2, 0.01);
    m_pRadialCenterY = SpinBox(this, "m_pRadialCenterY", -10, 10, 2, 0.01);
    m_pRadialDistance = SpinBox(this, "m_pRadialDistance", -10, 10, 2, 0.01);
    GeneratedPage(2,
                  {{tr("Center"), m_pRadialCenterX}, {QString(), m_pRadialCenterY}, {tr("Distance"), m_pRadialDistance}},
                  nullptr);
    m_pNoiseCenterX = SpinBox(this, "m_pNoiseCenterX", -10, 10, 2, 0.01);
    m_pNoiseCenterY = SpinBox(this, "m_pNoiseCenterY", -10, 10, 2, 0.01);
    m_pNoiseScale = SpinBox(this, "m_pNoiseScale", 0, 1000, 2, 0.01);
    // The record keeps a 32-bit signed seed: the box offers no more than it can hold.
    m_pNoiseSeed = SpinBox(this, "m_pNoiseSeed", 0, 2147483647.0, 0, 1);
    m_pNoiseRandomize = IconButton(this, "m_pNoiseRandomize", "dice-five", QString());
    GeneratedPage(3,
                  {{tr("Center"), m_pNoiseCenterX},
                   {QString(), m_pNoiseCenterY},
                   {tr("Scale"), m_pNoiseScale},
                   {tr("Seed"), m_pNoiseSeed}},
                  m_pNoiseRandomize);

    // Adjustments and map
    m_pSplitter = new QSplitter(Qt::Horizontal, this);
    m_pSplitter->setObjectName(QStringLiteral("m_pSplitter"));
    // Being created with the splitter as parent is what makes a widget one of its panes. Creation
    // order decides the place: adjustments left, map right.
    m_pAdjustmentsLabel = new QGroupBox(tr("Adjustments"), m_pSplitter);
    m_pAdjustmentsLabel->setObjectName(QStringLiteral("m_pAdjustmentsLabel"));
    auto* pAdjust = new QFormLayout(m_pAdjustmentsLabel);
    pAdjust->setContentsMargins(4, 4, 4, 4);
    pAdjust->setSpacing(4);
    auto* pChannelRow = new QHBoxLayout;
    m_pChannel = new QComboBox(m_pAdjustmentsLabel);
    m_pChannel->setObjectName(QStringLiteral("m_pChannel"));
    m_pChannel->addItems({tr("Red"), tr("Green"), tr("Blue"), tr("Alpha"), tr("Gray")});
    m_pCopyPaste = IconButton(m_pAdjustmentsLabel, "m_pCopyPaste", "clipboard", QString());
    pChannelRow->addWidget(m_pChannel);
    pChannelRow->addStretch(1);
    pChannelRow->addWidget(m_pCopyPaste);
    m_pChannelLabel = new QLabel(tr("Channel"), m_pAdjustmentsLabel);
    pAdjust->addRow(m_pChannelLabel, pChannelRow);
    // Hands back both the label and the box through references, because ApplyMapClass greys out
    // the label separately from its box.
    auto CheckRow = [&](QLabel*& pLabel, const QString& strText, QCheckBox*& pBox, const char* pName)
    {
        pLabel = new QLabel(strText, m_pAdjustmentsLabel);
        pBox = new QCheckBox(m_pAdjustmentsLabel);
        pBox->setObjectName(QString::fromLatin1(pName));
        pAdjust->addRow(pLabel, pBox);
    };
    CheckRow(m_pToLinearLabel, tr("sRGB to Linear"), m_pToLinear, "m_pToLinear");
    CheckRow(m_pNormalizeLabel, tr("Normalize"), m_pNormalize, "m_pNormalize");
    CheckRow(m_pInvertLabel, tr("Invert"), m_pInvert, "m_pInvert");
    auto* pRgbRow = new QHBoxLayout;
    m_pInvertRed = new QCheckBox(m_pAdjustmentsLabel);
    m_pInvertRed->setObjectName(QStringLiteral("m_pInvertRed"));
    m_pInvertGreen = new QCheckBox(m_pAdjustmentsLabel);
    m_pInvertGreen->setObjectName(QStringLiteral("m_pInvertGreen"));
    m_pInvertBlue = new QCheckBox(m_pAdjustmentsLabel);
    m_pInvertBlue->setObjectName(QStringLiteral("m_pInvertBlue"));
    pRgbRow->addWidget(m_pInvertRed);
    pRgbRow->addWidget(m_pInvertGreen);
    pRgbRow->addWidget(m_pInvertBlue);
    pRgbRow->addStretch(1);
    m_pInvertRgbLabel = new QLabel(tr("Invert RGB"), m_pAdjustmentsLabel);
    pAdjust->addRow(m_pInvertRgbLabel, pRgbRow);
    for (int i = 0; i < 8; ++i)
    {
        auto* pSlider = new CClickSlider(Qt::Horizontal, m_pAdjustmentsLabel);
        pSlider->setObjectName(QStringLiteral("m_p%1").arg(QString::fromLatin1(c_apSliderNames[i])));
        if (i < c_nSignedSliders)
        {
            pSlider->setRange(-10000, 10000);
            pSlider->setPageStep(1000);
        }
        else
        {
            pSlider->setRange(0, 10000);
            pSlider->setPageStep(500);
        }
        // Full maximum is the neutral setting, as zero is for the other seven sliders; ResetSlider
        // returns to the same positions.
        if (i == c_nMaximum)
            pSlider->setValue(10000);
        QToolButton* pReset = IconButton(m_pAdjustmentsLabel, "", "clock-counter-clockwise", tr("Reset"));
        pReset->setObjectName(QStringLiteral("m_pReset%1").arg(QString::fromLatin1(c_apSliderNames[i])));
        auto* pRow = new QHBoxLayout;
        pRow->addWidget(pSlider, 1);
        pRow->addWidget(pReset);
        m_apSliderLabels[size_t(i)] = new QLabel(tr(c_apSliderNames[i]), m_pAdjustmentsLabel);
        pAdjust->addRow(m_apSliderLabels[size_t(i)], pRow);
        m_apSliders[size_t(i)] = pSlider;
        m_apResets[size_t(i)] = pReset;
    }
    m_pMapLabel = new QGroupBox(tr("Map"), m_pSplitter);
    m_pMapLabel->setObjectName(QStringLiteral("m_pMapLabel"));
    auto* pMapLayout = new QVBoxLayout(m_pMapLabel);
    pMapLayout->setContentsMargins(4, 4, 4, 4);
    m_pPreview = new COpenGLPreview(m_pMapLabel);
    m_pPreview->setObjectName(QStringLiteral("m_pPreview"));
    pMapLayout->addWidget(m_pPreview);
    pOuter->addWidget(m_pSplitter, 1);

    // Tab order as the controls are used, top to bottom.
    QWidget* apOrder[] = {m_pMapType,     m_pFilename,       m_pRemap,          m_apRemapLow[0], m_apRemapHigh[0],
                          m_apRemapLow[2], m_apRemapLow[3],  m_pChannel,        m_pToLinear,     m_pNormalize,
                          m_pInvert,      m_pInvertRed,      m_pInvertGreen,    m_pInvertBlue};
    // Each call only places the second widget after the first, so the chain has to be built pair
    // by pair without a gap. It runs after the layouts because both widgets of a pair must already
    // belong to the same window. The next loop carries on from the last widget and alternates
    // slider and reset button.
    for (size_t i = 1; i < std::size(apOrder); ++i)
        setTabOrder(apOrder[i - 1], apOrder[i]);
    QWidget* pLast = apOrder[std::size(apOrder) - 1];
    for (int i = 0; i < 8; ++i)
    {
        setTabOrder(pLast, m_apSliders[size_t(i)]);
        setTabOrder(m_apSliders[size_t(i)], m_apResets[size_t(i)]);
        pLast = m_apResets[size_t(i)];
    }

    // Connections
    connect(m_pMapType, &QComboBox::currentIndexChanged, m_pTypeStack, &QStackedWidget::setCurrentIndex);
    connect(m_pBrowse, &QPushButton::clicked, this, &CMapDialog::Browse);
    for (int i = 0; i < 8; ++i)
    {
        connect(m_apSliders[size_t(i)], &QSlider::sliderPressed, this, &CMapDialog::SliderPressed);
        // valueChanged also fires for values set by code, which is why EditMap and SetAdjustments'
        // callers raise m_bSuppress while they move sliders.
        connect(m_apSliders[size_t(i)], &QSlider::valueChanged, this, &CMapDialog::SliderMoved);
        connect(m_apResets[size_t(i)], &QToolButton::clicked, this, &CMapDialog::ResetSlider);
    }
    connect(m_pRemap, &QSlider::sliderPressed, this, &CMapDialog::SliderPressed);
    connect(m_pRemap, &QSlider::valueChanged, this, &CMapDialog::FileSlider);
    // clicked is emitted for the user's clicks but not for setChecked, so filling the form never
    // enters Checkbox.
    for (QCheckBox* pBox : {m_pInvert, m_pInvertRed, m_pInvertGreen, m_pInvertBlue, m_pToLinear, m_pNormalize})
        connect(pBox, &QCheckBox::clicked, this, &CMapDialog::Checkbox);
    connect(m_pChannel, &QComboBox::currentIndexChanged, this, &CMapDialog::Combobox);
    connect(m_pMapType, &QComboBox::currentIndexChanged, this, &CMapDialog::Combobox);
    connect(m_pResetFilename, &QToolButton::clicked, this, &CMapDialog::ResetFilename);
    connect(m_pReload, &QToolButton::clicked, this, &CMapDialog::Reload);
    connect(m_pFilename, &QLineEdit::editingFinished, this, &CMapDialog::FilenameEdited);
    // Connected to the press, not the click, so the menu opens while the mouse button is still
    // down.
    connect(m_pCopyPaste, &QToolButton::pressed, this, &CMapDialog::CopyPaste);
    for (int k = 0; k < 4; ++k)
    {
        connect(m_apRemapLow[size_t(k)], &QPushButton::clicked, this, &CMapDialog::ColorClicked);
        connect(m_apRemapHigh[size_t(k)], &QPushButton::clicked, this, &CMapDialog::ColorClicked);
        connect(m_apColorSpline[size_t(k)], &QPushButton::clicked, this, &CMapDialog::EditColorSpline);
    }
    for (CDoubleSpinBox* pSpin : {m_pLinearCenterX, m_pLinearCenterY, m_pLinearDistance, m_pLinearAngle,
                                  m_pRadialCenterX, m_pRadialCenterY, m_pRadialDistance, m_pNoiseCenterX,
                                  m_pNoiseCenterY, m_pNoiseScale, m_pNoiseSeed})
    {
        connect(pSpin, &CDoubleSpinBox::StartSpin, this, &CMapDialog::GenStartSpin);
        connect(pSpin, &QDoubleSpinBox::valueChanged, this, &CMapDialog::GenValueChanged);
        connect(pSpin, &CDoubleSpinBox::EndSpin, this, &CMapDialog::GenEndSpin);
    }
    connect(m_pNoiseRandomize, &QToolButton::clicked, this, &CMapDialog::GenNoiseRandom);
}

// Decides which adjustments apply to a slot. Slot 2 is tested first and is the normal map; the
// others divide into colour slots and slots that use a single channel of their image.
CMapDialog::EMapClass CMapDialog::MapClass(int nSlot)
{
    if (nSlot == 2)
        return EMapClass::Normal;
    return CAssets::STextureSlot::IsColorSlot(nSlot) ? EMapClass::Colour : EMapClass::SingleChannel;
}

// Squares the position while keeping its sign, which gives finer control near zero: position 5000
// gives 0.25, -5000 gives -0.25 and 1000 only 0.01, while both ends still reach -1 and 1.
float CMapDialog::SignedSliderValue(int nPosition)
{
    const float f = float(nPosition) / 10000.0f;
    return f < 0.0f ? -f * f : f * f;
}

// The inverse of SignedSliderValue, cut to a whole position: 0.25 gives 5000, while 0.3 gives
// 5477, which converts back to about 0.29997. A value stored again without being touched can
// therefore shift slightly.
int CMapDialog::SignedSliderPosition(float fValue)
{
    const float f = std::sqrt(std::fabs(fValue)) * 10000.0f;
    return int(fValue < 0.0f ? -f : f);
}

// Sizes are left out while the image's larger side is at most 16. A 2048 x 2048 image held as a
// 1024 x 1024 texture shows "( 1024 x 1024 ) (Orig: 2048 x 2048 )"; with equal sizes only one pair
// appears.
QString CMapDialog::MapFrameTitle(float fImageWidth, float fImageHeight, float fTextureWidth, float fTextureHeight)
{
    QString strTitle = tr("Map");
    if (std::max(fImageWidth, fImageHeight) <= 16.0f)
        return strTitle;
    if (fTextureWidth == fImageWidth && fTextureHeight == fImageHeight)
        return strTitle + QStringLiteral("  ( %1 x %2 )").arg(int(fImageWidth)).arg(int(fImageHeight));
    return strTitle + QStringLiteral("  ( %1 x %2 ) (Orig: %3 x %4 )")
                          .arg(int(fTextureWidth))
                          .arg(int(fTextureHeight))
                          .arg(int(fImageWidth))
                          .arg(int(fImageHeight));
}

// Opens the dialog on one slot. The receiver's member is a string made with SLOT() or SIGNAL()
// that must accept (bool, bool): whether to save for undo, and whether to reload. With a null
// receiver or member the dialog opens without telling anyone of changes.
void CMapDialog::EditMap(CAssets::SMaterial& material, int nSlot, QObject* pReceiver, const char* pszMember,
                         const QPoint& topRight)
{
    // Only the address is kept, and Browse and CopyAdjustments read through it later, so the
    // material must stay at its place while the dialog is in use.
    m_pMaterial = &material;
    m_nSlot = std::clamp(nSlot, 0, CAssets::c_nTextureSlots - 1);
    // Takes the former material away from the preview before the window is shown and the form
    // refilled; the new one is set once the widgets are ready.
    m_pPreview->SetMaterialMap(nullptr, m_nSlot, false);
    setWindowTitle(tr("Edit Map - ") + QString::fromLatin1(CAssets::GetTextureSlotName(m_nSlot)));

    // The given point becomes the window's top right corner: at x = 1000 a width of 721 puts the
    // left edge at 279. The next call then corrects a position that falls off the screen.
    move(topRight.x() - width(), topRight.y());
    KeepWidgetOnScreen(this);
    showNormal();
    raise();
    activateWindow();
    setFocus();

    const CAssets::STextureSlot& slot = material.Maps[size_t(m_nSlot)];
    const STextureChannelSettings& source = *slot.Generate;
    // From here on the setters below emit change signals that would otherwise be taken for edits
    // and scheduled as notices.
    m_bSuppress = true;
    m_pFilename->setText(QString::fromStdString(slot.TexFilename));
    // The record counts channels from 1 and the combo from 0, so TexSource 1 selects Red and 5
    // selects Gray.
    m_pChannel->setCurrentIndex(slot.TexSource - 1);
    const float afSigned[c_nSignedSliders] = {slot.TexBrightness, slot.TexContrast, slot.TexSaturation,
                                              slot.TexRed,        slot.TexGreen,    slot.TexBlue};
    for (int i = 0; i < c_nSignedSliders; ++i)
        m_apSliders[size_t(i)]->setValue(SignedSliderPosition(afSigned[i]));
    m_apSliders[c_nMinimum]->setValue(int(slot.TexMin * 10000.0f));
    m_apSliders[c_nMaximum]->setValue(int(slot.TexMax * 10000.0f));
    m_pToLinear->setChecked(slot.TexToLinear);
    m_pNormalize->setChecked(slot.Normalize);
    m_pInvert->setChecked(slot.TexInvert);
    m_pInvertRed->setChecked(slot.TexInvertRed);
    m_pInvertGreen->setChecked(slot.TexInvertGreen);
    m_pInvertBlue->setChecked(slot.TexInvertBlue);
    m_pMapType->setCurrentIndex(std::clamp(source.Type, 0, 3));
    // Set directly as well, because the combo emits no signal when its index stays the same. The
    // clamp keeps a stored type outside 0 to 3 from selecting a page that does not exist.
    m_pTypeStack->setCurrentIndex(std::clamp(source.Type, 0, 3));
    m_pRemap->setValue(int(source.File.Remap * 10000.0f));
    m_pLinearCenterX->setValue(source.Linear.CenterX);
    m_pLinearCenterY->setValue(source.Linear.CenterY);
    m_pLinearDistance->setValue(source.Linear.Distance);
    m_pLinearAngle->setValue(source.Linear.Angle);
    m_pRadialCenterX->setValue(source.Radial.CenterX);
    m_pRadialCenterY->setValue(source.Radial.CenterY);
    m_pRadialDistance->setValue(source.Radial.Distance);
    m_pNoiseCenterX->setValue(source.Noise.CenterX);
    m_pNoiseCenterY->setValue(source.Noise.CenterY);
    m_pNoiseScale->setValue(source.Noise.Scale);
    m_pNoiseSeed->setValue(source.Noise.Seed);
    const std::uint32_t auLow[4] = {source.File.ColorLow, source.Linear.ColorLow, source.Radial.ColorLow,
                                    source.Noise.ColorLow};
    const std::uint32_t auHigh[4] = {source.File.ColorHigh, source.Linear.ColorHigh, source.Radial.ColorHigh,
                                     source.Noise.ColorHigh};
    const ZelBezierSpline* apSplines[4] = {&source.File.Spline, &source.Linear.Spline, &source.Radial.Spline,
                                           &source.Noise.Spline};
    for (int k = 0; k < 4; ++k)
    {
        m_apRemapLow[size_t(k)]->SetColor(ToColor(auLow[k]));
        m_apRemapHigh[size_t(k)]->SetColor(ToColor(auHigh[k]));
        // The button is given its curve again after the curve has been replaced, so that the two
        // match.
        m_apCurves[size_t(k)]->SetProfileCurve(*apSplines[k]);
        m_apColorSpline[size_t(k)]->SetSplineProperties({m_apCurves[size_t(k)]}, true, false);
    }

    ApplyMapClass();
    m_pPreview->SetMaterialMap(&material, m_nSlot, false);

    // The slot's own size is that of the image, while this one belongs to the combined texture the
    // slot ends up in, so the two can differ.
    const auto& size = material.m_aCombinedTextureSizes[size_t(COpenGLPreview::CombinedTextureOfSlot(m_nSlot, nullptr))];
    m_pMapLabel->setTitle(MapFrameTitle(slot.TexSizeX, slot.TexSizeY, size[0], size[1]));

    m_bSuppress = false;
    // Removes every receiver of the signal, so that opening the dialog for another map neither
    // keeps telling the former receiver nor connects the same one twice.
    disconnect(this, &CMapDialog::MapEdited, nullptr, nullptr);
    if (pReceiver != nullptr && pszMember != nullptr)
        connect(this, SIGNAL(MapEdited(bool, bool)), pReceiver, pszMember);

    // A file map without a file has nothing to show, so the file dialog opens straight away. This
    // comes last because a chosen file is reported through the receiver connected above, and not
    // while signals are suppressed.
    if (slot.TexFilename.empty() && source.Type == 0)
        Browse();
}

// Enables the controls that mean something for the slot's class. This is more than looks:
// SetAdjustments skips disabled widgets, so what is switched off here also stays untouched by
// paste and reset. Contrast and the overall invert are open to all three classes.
void CMapDialog::ApplyMapClass()
{
    const EMapClass eClass = MapClass(m_nSlot);
    const bool bColour = eClass == EMapClass::Colour;
    const bool bSingle = eClass == EMapClass::SingleChannel;
    const bool bNormal = eClass == EMapClass::Normal;
    m_pChannelLabel->setEnabled(bSingle);
    m_pChannel->setEnabled(bSingle);
    m_pToLinearLabel->setEnabled(bColour);
    m_pToLinear->setEnabled(bColour);
    m_pNormalizeLabel->setEnabled(bSingle);
    m_pNormalize->setEnabled(bSingle);
    m_pInvertLabel->setEnabled(true);
    m_pInvert->setEnabled(true);
    // Inverting by channel needs more than one channel, so it is available to colour and normal
    // maps.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pInvertRgbLabel, m_pInvertRed, m_pInvertGreen, m_pInvertBlue})
        p->setEnabled(!bSingle);
    for (int i : {0, c_nMinimum, c_nMaximum})
    {
        m_apSliderLabels[size_t(i)]->setEnabled(!bNormal);
        m_apSliders[size_t(i)]->setEnabled(!bNormal);
        m_apResets[size_t(i)]->setEnabled(true);
    }
    m_apSliderLabels[1]->setEnabled(true);
    m_apSliders[1]->setEnabled(true);
    m_apResets[1]->setEnabled(true);
    // Saturation and the red, green and blue sliders work on colour, so single-channel and normal
    // maps go without them.
    for (int i = 2; i < c_nSignedSliders; ++i)
    {
        m_apSliderLabels[size_t(i)]->setEnabled(bColour);
        m_apSliders[size_t(i)]->setEnabled(bColour);
        m_apResets[size_t(i)]->setEnabled(bColour);
    }
    // Recolouring a file is hidden, not greyed out, for normal maps; only the file name row is
    // left on that page.
    for (QWidget* p : std::initializer_list<QWidget*>{m_pFileLabel, m_apRemapLow[0], m_apRemapHigh[0],
                                                      m_apColorSpline[0], m_pRemap})
        p->setVisible(!bNormal);
}

// The counterpart of the filling in EditMap: the same fields with the conversions reversed. It
// writes the settings of all four map types, not just the chosen one, so switching the type back
// and forth loses nothing.
void CMapDialog::StoreMap(CAssets::STextureSlot& slot)
{
    slot.TexFilename = m_pFilename->text().toStdString();
    slot.TexSource = m_pChannel->currentIndex() + 1;
    float* apSigned[c_nSignedSliders] = {&slot.TexBrightness, &slot.TexContrast, &slot.TexSaturation,
                                         &slot.TexRed,        &slot.TexGreen,    &slot.TexBlue};
    for (int i = 0; i < c_nSignedSliders; ++i)
        *apSigned[i] = SignedSliderValue(m_apSliders[size_t(i)]->value());
    slot.TexMin = float(m_apSliders[c_nMinimum]->value()) / 10000.0f;
    slot.TexMax = float(m_apSliders[c_nMaximum]->value()) / 10000.0f;
    slot.TexInvert = m_pInvert->isChecked();
    slot.TexInvertRed = m_pInvertRed->isChecked();
    slot.TexInvertGreen = m_pInvertGreen->isChecked();
    slot.TexInvertBlue = m_pInvertBlue->isChecked();
    slot.TexToLinear = m_pToLinear->isChecked();
    slot.Normalize = m_pNormalize->isChecked();
    // Reading goes through the dereferenced Generate, while writing has to ask for the settings
    // through Edit().
    STextureChannelSettings& source = slot.Generate.Edit();
    source.Type = m_pTypeStack->currentIndex();
    source.File.Remap = float(m_pRemap->value()) / 10000.0f;
    source.Linear.CenterX = float(m_pLinearCenterX->value());
    source.Linear.CenterY = float(m_pLinearCenterY->value());
    source.Linear.Distance = float(m_pLinearDistance->value());
    source.Linear.Angle = float(m_pLinearAngle->value());
    source.Radial.CenterX = float(m_pRadialCenterX->value());
    source.Radial.CenterY = float(m_pRadialCenterY->value());
    source.Radial.Distance = float(m_pRadialDistance->value());
    source.Noise.CenterX = float(m_pNoiseCenterX->value());
    source.Noise.CenterY = float(m_pNoiseCenterY->value());
    source.Noise.Scale = float(m_pNoiseScale->value());
    // Clamped while still a double, because converting a value beyond the 32-bit range to an
    // integer is undefined.
    source.Noise.Seed = std::int32_t(std::clamp(m_pNoiseSeed->value(), 0.0, 2147483647.0));
    std::uint32_t* apLow[4] = {&source.File.ColorLow, &source.Linear.ColorLow, &source.Radial.ColorLow,
                               &source.Noise.ColorLow};
    std::uint32_t* apHigh[4] = {&source.File.ColorHigh, &source.Linear.ColorHigh, &source.Radial.ColorHigh,
                                &source.Noise.ColorHigh};
    ZelBezierSpline* apSplines[4] = {&source.File.Spline, &source.Linear.Spline, &source.Radial.Spline,
                                     &source.Noise.Spline};
    for (int k = 0; k < 4; ++k)
    {
        *apLow[k] = FromColor(m_apRemapLow[size_t(k)]->GetColor());
        *apHigh[k] = FromColor(m_apRemapHigh[size_t(k)]->GetColor());
        // GetProfileCurve is dereferenced on the next line, so the curve has to exist by then.
        m_apCurves[size_t(k)]->EnsureProfileCurve();
        *apSplines[k] = *m_apCurves[size_t(k)]->GetProfileCurve();
    }
}

void CMapDialog::UpdatePreview()
{
    m_pPreview->update();
}

// Callers set m_bSaveForUndo and m_bForceReload, which gather until the timer fires. Changes at 0
// and 60 ms share one notice at about 100 ms; one at 120 ms starts a new interval that ends at
// about 220 ms. While m_bSuppress is set no timer is started.
void CMapDialog::Schedule()
{
    if (m_bSuppress)
        return;
    if (m_pEmitTimer == nullptr)
    {
        m_pEmitTimer = new QTimer(this);
        m_pEmitTimer->setSingleShot(true);
        m_pEmitTimer->setInterval(100);
        connect(m_pEmitTimer, &QTimer::timeout, this, &CMapDialog::EmitTimer);
    }
    // Never restarted: a stream of changes sends one notice per interval, not one at its end.
    if (!m_pEmitTimer->isActive())
        m_pEmitTimer->start();
}

// Leaves the timer and the gathered flags alone, so a waiting notice still follows with its own
// flags. The preview is asked to repaint after the receivers have had the signal.
void CMapDialog::EmitNow(bool bSaveForUndo, bool bForceReload)
{
    emit MapEdited(bSaveForUndo, bForceReload);
    m_pPreview->update();
}

void CMapDialog::EmitTimer()
{
    // The flags are copied and cleared before emitting. Clearing them afterwards would wipe out a
    // request that a receiver's reaction sets during the signal.
    const bool bUndo = m_bSaveForUndo;
    const bool bReload = m_bForceReload;
    m_bSaveForUndo = false;
    m_bForceReload = false;
    EmitNow(bUndo, bReload);
}

// Sends a waiting notice now instead of at the end of its interval. The timer is stopped first so
// that it does not send a second one.
void CMapDialog::FlushPending()
{
    if (m_pEmitTimer != nullptr && m_pEmitTimer->isActive())
    {
        m_pEmitTimer->stop();
        EmitTimer();
    }
}

void CMapDialog::Browse()
{
    m_pBrowse->setDown(false);
    QString strStart = m_pFilename->text();
    // With no file of its own, the slot starts browsing from the first file name found in the
    // material's other maps, which are often in the same folder.
    if (strStart.isEmpty() && m_pMaterial != nullptr)
    {
        for (const CAssets::STextureSlot& slot : m_pMaterial->Maps)
        {
            if (!slot.TexFilename.empty())
            {
                strStart = QString::fromStdString(slot.TexFilename);
                break;
            }
        }
    }
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    if (pHost == nullptr)
        return;
    // The file dialog takes activation away, and event() would answer that by disconnecting the
    // receiver and hiding this window. The missing-host exit lies above this line, so it cannot
    // leave the flag switched off.
    SetCloseOnDeactivate(false);
    const QString strPath = pHost->GetOpenFileName(this, tr("Open Map"), QString::fromStdString(GetImageFileFilter()),
                                                   strStart);
    if (!strPath.isEmpty())
    {
        // setText does not emit editingFinished, so FilenameEdited is not called and the notice
        // has to be requested here. A cancelled dialog returns an empty path and changes nothing.
        m_pFilename->setText(strPath);
        m_bSaveForUndo = true;
        m_bForceReload = true;
        Schedule();
    }
    // The window becomes active again before closing on deactivation is switched back on.
    activateWindow();
    setFocus();
    SetCloseOnDeactivate(true);
}

// Asks for the undo snapshot once, at the start of a drag. The first notice carries the request
// and EmitTimer clears it, so the later notices of the same drag do not ask again.
void CMapDialog::SliderPressed()
{
    m_bSaveForUndo = true;
}

void CMapDialog::SliderMoved(int /*nValue*/)
{
    Schedule();
}

void CMapDialog::Checkbox()
{
    m_bSaveForUndo = true;
    Schedule();
}

// Shared by the channel and map type combos. The guard comes before the flags, so that indexes set
// by code leave no undo or reload request behind for the next real edit.
void CMapDialog::Combobox(int /*nIndex*/)
{
    if (m_bSuppress)
        return;
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Schedule();
}

// One slot serves all eight reset buttons and tells them apart by sender(), so it works only when
// called through a signal.
void CMapDialog::ResetSlider()
{
    for (int i = 0; i < 8; ++i)
    {
        if (sender() == m_apResets[size_t(i)])
            m_apSliders[size_t(i)]->setValue(i == c_nMaximum ? 10000 : 0);
    }
    // Moving the slider has already started the timer through SliderMoved. Setting the flag now is
    // still in time, because the timer fires only after control is back in the event loop.
    m_bSaveForUndo = true;
    Schedule();
}

void CMapDialog::ResetFilename()
{
    m_pResetFilename->setDown(false);
    m_pFilename->clear();
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Schedule();
}

// Changes no setting, so it asks for a reload without an undo snapshot and does not wait for the
// timer.
void CMapDialog::Reload()
{
    m_pReload->setDown(false);
    EmitNow(false, true);
}

// Reached when Return or Enter is pressed in the field or when it loses focus, not on each
// keystroke, so a half-typed path is not loaded.
void CMapDialog::FilenameEdited()
{
    if (m_bSuppress)
        return;
    GuardCloseKeys(2);
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Schedule();
}

void CMapDialog::CopyPaste()
{
    // Moves the focus off the file name field, so that an edit still open there is finished before
    // the menu appears.
    setFocus();
    QMenu menu(this);
    QAction* pCopy = menu.addAction(tr("Copy adjustments"));
    QAction* pPaste = menu.addAction(tr("Paste adjustments"));
    pPaste->setEnabled(m_bCopyFilled);
    menu.addSeparator();
    QAction* pReset = menu.addAction(tr("Reset adjustments"));
    // The menu is a window of its own; closing on deactivation is off for as long as exec() runs.
    SetCloseOnDeactivate(false);
    QAction* pChosen = menu.exec(m_pCopyPaste->mapToGlobal(m_pCopyPaste->rect().bottomLeft()));
    SetCloseOnDeactivate(true);
    // The menu receives the mouse release, so the button has to be raised by hand. A menu closed
    // without a choice returns null, which matches none of the actions below.
    m_pCopyPaste->setDown(false);
    if (pChosen == pCopy)
        CopyAdjustments();
    else if (pChosen == pPaste)
        PasteAdjustments();
    else if (pChosen == pReset)
        ResetAdjustments();
}

// Copies the slot as the material holds it, not the state of the widgets. The copy belongs to the
// dialog and outlasts the current map, so it can be pasted into another slot or material.
void CMapDialog::CopyAdjustments()
{
    if (m_pMaterial == nullptr)
        return;
    m_copy = m_pMaterial->Maps[size_t(m_nSlot)];
    m_bCopyFilled = true;
}

// Puts the adjustments of a slot into the widgets, or the neutral values when the source is null:
// channel Red, sliders at 0 but the maximum at 10000, sRGB to Linear on and the other boxes off.
// File name and map source are left alone. Callers set m_bSuppress around it and emit one notice
// themselves; the result tells them whether the channel changed, which needs a reload.
bool CMapDialog::SetAdjustments(const CAssets::STextureSlot* pSource)
{
    bool bReload = false;
    if (m_pChannel->isEnabled())
    {
        // A TexSource of 0 names no channel and leaves the combo as it is. Otherwise 3, for
        // example, selects index 2, Blue.
        const int nChannel = pSource != nullptr ? pSource->TexSource : 1;
        if (nChannel != 0 && nChannel != m_pChannel->currentIndex() + 1)
        {
            m_pChannel->setCurrentIndex(nChannel - 1);
            bReload = true;
        }
    }
    const float afSigned[c_nSignedSliders] = {
        pSource != nullptr ? pSource->TexBrightness : 0.0f, pSource != nullptr ? pSource->TexContrast : 0.0f,
        pSource != nullptr ? pSource->TexSaturation : 0.0f, pSource != nullptr ? pSource->TexRed : 0.0f,
        pSource != nullptr ? pSource->TexGreen : 0.0f,      pSource != nullptr ? pSource->TexBlue : 0.0f};
    for (int i = 0; i < c_nSignedSliders; ++i)
    {
        // Skipping disabled sliders lets a copy taken from a colour map be pasted into a
        // single-channel one without touching its saturation or colour sliders.
        if (m_apSliders[size_t(i)]->isEnabled())
            m_apSliders[size_t(i)]->setValue(SignedSliderPosition(afSigned[i]));
    }
    if (m_apSliders[c_nMinimum]->isEnabled())
        m_apSliders[c_nMinimum]->setValue(pSource != nullptr ? int(pSource->TexMin * 10000.0f) : 0);
    if (m_apSliders[c_nMaximum]->isEnabled())
        m_apSliders[c_nMaximum]->setValue(pSource != nullptr ? int(pSource->TexMax * 10000.0f) : 10000);
    const std::pair<QCheckBox*, bool> aBoxes[] = {
        {m_pToLinear, pSource != nullptr ? bool(pSource->TexToLinear) : true},
        {m_pNormalize, pSource != nullptr && pSource->Normalize},
        {m_pInvert, pSource != nullptr && pSource->TexInvert},
        {m_pInvertRed, pSource != nullptr && pSource->TexInvertRed},
        {m_pInvertGreen, pSource != nullptr && pSource->TexInvertGreen},
        {m_pInvertBlue, pSource != nullptr && pSource->TexInvertBlue},
    };
    for (const auto& [pBox, bOn] : aBoxes)
    {
        if (pBox->isEnabled())
            pBox->setChecked(bOn);
    }
    return bReload;
}

// The widgets change silently and a single notice follows, so the whole paste is one undo step and
// not one for each control.
void CMapDialog::PasteAdjustments()
{
    if (!m_bCopyFilled)
        return;
    m_bSuppress = true;
    const bool bReload = SetAdjustments(&m_copy);
    m_bSuppress = false;
    EmitNow(true, bReload);
}

void CMapDialog::ResetAdjustments()
{
    m_bSuppress = true;
    const bool bReload = SetAdjustments(nullptr);
    m_bSuppress = false;
    EmitNow(true, bReload);
}

// Unlike the adjustment sliders, the recolour amount asks for a reload with each change. The undo
// request comes from SliderPressed, to which this slider is connected too.
void CMapDialog::FileSlider(int /*nValue*/)
{
    m_bForceReload = true;
    Schedule();
}

void CMapDialog::ColorClicked()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    if (pButton == nullptr)
        return;
    m_bSaveForUndo = true;
    // The picker reports only a colour, so the button it was opened for is remembered here for
    // ColorChanged.
    m_pPickedButton = pButton;
    SetCloseOnDeactivate(false);
    // SLOT() is looked up by text at run time, where const QColor& is written as QColor. Renaming
    // ColorChanged without this string would still compile but leave the picker unconnected.
    m_pColorPicker->Open(QString(), pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
    SetCloseOnDeactivate(true);
}

// Does not ask for an undo snapshot: ColorClicked has done so once, so a run of colours tried in
// the picker adds no further requests.
void CMapDialog::ColorChanged(const QColor& colour)
{
    if (m_pPickedButton == nullptr)
        return;
    m_pPickedButton->SetColor(colour);
    m_bForceReload = true;
    Schedule();
}

// Returns null for an object that is none of the four curve buttons; EditColorSpline uses that to
// ignore a call from elsewhere.
CSplineProperty* CMapDialog::CurveOf(QObject* pButton) const
{
    for (int k = 0; k < 4; ++k)
    {
        if (pButton == m_apColorSpline[size_t(k)])
            return m_apCurves[size_t(k)];
    }
    return nullptr;
}

void CMapDialog::EditColorSpline()
{
    auto* pButton = qobject_cast<QWidget*>(sender());
    CSplineProperty* pCurve = CurveOf(pButton);
    CWidgetKitHost* pHost = CWidgetKitHost::Get();
    // A curve that was found also proves the button is not null, so the button can be used below
    // without a test of its own.
    if (pCurve == nullptr || pHost == nullptr)
        return;
    SetCloseOnDeactivate(false);
    pHost->EditSpline({pCurve}, 2, pButton->mapToGlobal(pButton->rect().topRight()), 0.0f, 1.0f, -1);
    // Handles queued events, such as the deactivation caused by opening the editor, while closing
    // on deactivation is still off.
    QApplication::processEvents();
    SetCloseOnDeactivate(true);
}

// Treats a curve change as an edit that needs a reload, then gives all four buttons their curves
// again, as it is not told which one changed. The guard keeps calls made while the form is being
// filled from counting as edits.
void CMapDialog::Update()
{
    if (m_bSuppress)
        return;
    m_bForceReload = true;
    Schedule();
    for (int k = 0; k < 4; ++k)
        m_apColorSpline[size_t(k)]->SetSplineProperties({m_apCurves[size_t(k)]}, true, false);
}

// Starts a drag on a spin box: one undo request here, none for the value changes until GenEndSpin.
void CMapDialog::GenStartSpin()
{
    m_bSaveForUndo = true;
    m_bSpinDrag = true;
}

void CMapDialog::GenValueChanged(double /*fValue*/)
{
    if (m_bSuppress)
        return;
    // Outside a drag, a typed or stepped value is an edit of its own and asks for its own
    // snapshot.
    if (!m_bSpinDrag)
        m_bSaveForUndo = true;
    m_bForceReload = true;
    Schedule();
}

void CMapDialog::GenEndSpin()
{
    m_bSpinDrag = false;
}

void CMapDialog::GenNoiseRandom()
{
    // Keeps the drawn seed to at most four digits, 0 to 9999, although the box takes far larger
    // ones: a draw of 123456 becomes 3456. If the draw equals the present seed the box emits
    // nothing, and the lines below still send the notice.
    m_pNoiseSeed->setValue(double(ZelNextRandomValue() % 10000u));
    m_bSaveForUndo = true;
    m_bForceReload = true;
    Schedule();
}

// Closes the pop-up when another window becomes active, unless a method has switched that off for
// a dialog or menu of its own. The event goes on to the base class in either case.
bool CMapDialog::event(QEvent* pEvent)
{
    if (pEvent->type() == QEvent::WindowDeactivate && GetCloseOnDeactivate())
    {
        // A change made just before the pop-up closes still reaches the map.
        FlushPending();
        // Must follow the flush, or the last notice would find no receiver. EditMap connects one
        // again at the next opening.
        disconnect(this, &CMapDialog::MapEdited, nullptr, nullptr);
        hide();
    }
    return CClickAwayDialog::event(pEvent);
}
