#include "gui/render/CRenderModeImageDialog.h"

#include "framework/ZelSysApp.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CMiniColorDialog.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/IImageRenderWindow.h"
#include "gui/render/CRenderModeImage.h"
#include "gui/render/ImageRenderRules.h"
#include "gui/render/Ui_RenderModeImageDialog.h"
#include "model/CTreeModel.h"
#include "render/COffscreenGLContext.h"
#include "render/CGLContextKeeper.h"
#include "scene/helpers/CSceneCamera.h"

#include <QApplication>
#include <QFileDialog>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QScrollBar>
#include <QSettings>

#include <algorithm>

namespace
{
struct SMaterialRow
{
    const char* m_pszSuffix;
    int m_anColor[3];
    const char* m_pszMode;
};
constexpr SMaterialRow kaMaterialRows[] = {
    {"", {40, 64, 32}, "Material / Color"},
    {"Opacity", {0, 0, 0}, "Material / Opacity"},
    {"Normal", {128, 128, 255}, "Material / Normal"},
    {"Gloss", {200, 200, 200}, "Material / Gloss"},
    {"AO", {255, 255, 255}, "AO"},
    {"Subsurface", {200, 225, 100}, "Material / Subsurface"},
    {"SubsurfaceAmount", {255, 255, 255}, "Material / Subsurface Amount"},
};

QString RenderModesRoot()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetRenderModesFolder() : QString();
}

QString ModeName(const QComboBox* pCombo)
{
    return pCombo->currentIndex() >= 0 ? pCombo->currentText() : QString();
}
} // namespace

CRenderModeImageDialog::CRenderModeImageDialog(QWidget* pParent) : CClickAwayDialog(pParent), m_pUi(new Ui_RenderModeImageDialog)
{
    m_pUi->setupUi(this);
    m_pColorPicker = new CMiniColorDialog(this);
    m_pUi->m_pImageLayout->setStretch(0, 1);
    m_pUi->m_pFrames->setEnabled(false);
    m_pUi->m_pRotations->setEnabled(m_pUi->m_pTurntable->isChecked());
    connect(m_pUi->m_pAddImage, &QPushButton::clicked, this, &CRenderModeImageDialog::AddImage);
    connect(m_pUi->m_pButtons, &QDialogButtonBox::accepted, this, &CRenderModeImageDialog::Accepted);
    connect(m_pUi->m_pWidth, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::WidthHeightChange);
    connect(m_pUi->m_pHeight, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::WidthHeightChange);
    connect(m_pUi->m_pAspectRatio, &QCheckBox::toggled, this, &CRenderModeImageDialog::AspectChanged);
    connect(m_pUi->m_pLength, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::ComputeFrames);
    connect(m_pUi->m_pFps, &QDoubleSpinBox::valueChanged, this, &CRenderModeImageDialog::ComputeFrames);
    connect(m_pUi->m_pUseTimeline, &QCheckBox::toggled, this, &CRenderModeImageDialog::TimelineChanged);
    connect(m_pUi->m_pTurntable, &QCheckBox::clicked, this, &CRenderModeImageDialog::TurntableChanged);
    connect(m_pUi->m_pButtons->button(QDialogButtonBox::Reset), &QPushButton::clicked, this,
            &CRenderModeImageDialog::Reset);
    connect(m_pUi->m_pButtons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

CRenderModeImageDialog::~CRenderModeImageDialog()
{
    delete m_pUi;
}

QString CRenderModeImageDialog::KindKey(int nKind)
{
    switch (nKind)
    {
    case KIND_MATERIAL:
        return QStringLiteral("Material");
    case KIND_SEQUENCE:
        return QStringLiteral("Sequence");
    default:
        return QStringLiteral("TreeImage");
    }
}

int CRenderModeImageDialog::Prepare(IImageRenderWindow* pWindow, int nKind)
{
    PrepareFor(pWindow, nKind);
    return exec();
}

void CRenderModeImageDialog::PrepareFor(IImageRenderWindow* pWindow, int nKind)
{
    IImageRenderWindow* pPrevious = m_pWindow;
    m_pWindow = pWindow;
    m_nKind = nKind;
    m_modes.Scan(RenderModesRoot());
    if (pPrevious == nullptr)
    {
        Reset();
        static const char* const s_apszTitles[] = {"Export Tree Image", "Export Material", "Export Image Sequence"};
        setWindowTitle(QString::fromLatin1(s_apszTitles[std::clamp(nKind, 0, 2)]));
        LoadSettings(KindKey(nKind));
        FitSizeToViewport();
    }
    else if (m_pUi->m_pAspectRatio->isChecked() && m_pWindow != nullptr)
    {
        int vw = 0;
        int vh = 0;
        m_pWindow->GetViewportSize(vw, vh, true);
        const int nWidth = int(m_pUi->m_pWidth->value());
        const int nHeight = int(m_pUi->m_pHeight->value());
        if (vh > 0 && std::abs(int(double(nHeight) * vw / vh) - nWidth) > 2)
            FitSizeToViewport();
    }
    const bool bFree = m_pCaptureCamera == nullptr;
    if (!bFree)
    {
        m_pUi->m_pAspectRatio->setChecked(false);
        std::int32_t nWidth = 100;
        std::int32_t nHeight = 100;
        m_pCaptureCamera->GetExportResolution(nWidth, nHeight);
        SetSize(nWidth, nHeight);
    }
    m_pUi->m_pAspectRatio->setEnabled(bFree);
    m_pUi->m_pWidth->setEnabled(bFree);
    m_pUi->m_pHeight->setEnabled(bFree);
}

void CRenderModeImageDialog::SetSize(int nWidth, int nHeight)
{
    m_bGuard = true;
    m_pUi->m_pWidth->setValue(nWidth);
    m_pUi->m_pHeight->setValue(nHeight);
    m_bGuard = false;
}

void CRenderModeImageDialog::FitSizeToViewport()
{
    if (m_pWindow == nullptr)
        return;
    int nWidth = 0;
    int nHeight = 0;
    m_pWindow->GetViewportSize(nWidth, nHeight, true);
    ImageRenderRules::ClampToMaxSide(nWidth, nHeight);
    if (m_nKind == KIND_MATERIAL)
    {
        nWidth = ImageRenderRules::NextPowerOfTwo(nWidth);
        nHeight = ImageRenderRules::NextPowerOfTwo(nHeight);
    }
    // The largest framebuffer the driver makes; without a context the fixed limit stands.
    int nLimit = ImageRenderRules::knMaxSide;
    {
        CGLContextKeeper keeper;
        if (COffscreenGLContext::Get().MakeCurrent())
        {
            GLint nMaximum = 0;
            QOpenGLContext::currentContext()->functions()->glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &nMaximum);
            if (nMaximum > 0)
                nLimit = nMaximum;
        }
    }
    m_bGuard = true;
    m_pUi->m_pWidth->setMaximum(nLimit);
    m_pUi->m_pHeight->setMaximum(nLimit);
    m_bGuard = false;
    SetSize(std::min(nWidth, nLimit), std::min(nHeight, nLimit));
}

void CRenderModeImageDialog::FitToAspect(bool bFromWidth)
{
    if (m_bGuard || !m_pUi->m_pAspectRatio->isChecked() || m_pWindow == nullptr)
        return;
    int vw = 0;
    int vh = 0;
    m_pWindow->GetViewportSize(vw, vh, true);
    int nWidth = 0;
    int nHeight = 0;
    ImageRenderRules::FitToViewport(bFromWidth, bFromWidth ? m_pUi->m_pWidth->value() : m_pUi->m_pHeight->value(), vw,
                                    vh, nWidth, nHeight);
    SetSize(nWidth, nHeight);
}

void CRenderModeImageDialog::WidthHeightChange(double)
{
    FitToAspect(sender() == m_pUi->m_pWidth);
}

void CRenderModeImageDialog::AspectChanged(bool)
{
    FitToAspect(false);
}

void CRenderModeImageDialog::GetTimelineRange(int& nStart, int& nEnd) const
{
    nStart = 0;
    nEnd = m_pWindow != nullptr ? int(m_pWindow->GetImageModel().GetTimelineData().m_uiEndFrame) : 0;
    if (m_fnTimelineRange)
        m_fnTimelineRange(nStart, nEnd);
}

void CRenderModeImageDialog::ComputeFrames(double)
{
    if (m_bGuard)
        return;
    m_bGuard = true;
    if (m_pUi->m_pUseTimeline->isChecked())
    {
        int nStart = 0;
        int nEnd = 0;
        GetTimelineRange(nStart, nEnd);
        const double dFrames = std::max(nEnd - nStart, 0);
        m_pUi->m_pFrames->setValue(dFrames);
        if (sender() == m_pUi->m_pLength)
            m_pUi->m_pFps->setValue(dFrames / m_pUi->m_pLength->value());
        else
            m_pUi->m_pLength->setValue(dFrames / m_pUi->m_pFps->value());
    }
    else
    {
        m_pUi->m_pFrames->setValue(m_pUi->m_pLength->value() * m_pUi->m_pFps->value());
    }
    m_bGuard = false;
}

void CRenderModeImageDialog::TimelineChanged(bool bOn)
{
    if (bOn)
        ComputeFrames(0.0);
}

void CRenderModeImageDialog::TurntableChanged()
{
    m_pUi->m_pRotations->setEnabled(m_pUi->m_pTurntable->isChecked());
}

int CRenderModeImageDialog::ImageCount() const
{
    return m_pUi->m_pImageLayout->count() - 2;
}

std::vector<CRenderModeImage*> CRenderModeImageDialog::GetImages() const
{
    std::vector<CRenderModeImage*> apImages;
    for (int i = 0; i < ImageCount(); ++i)
        if (auto* pImage = qobject_cast<CRenderModeImage*>(m_pUi->m_pImageLayout->itemAt(i)->widget()))
            apImages.push_back(pImage);
    return apImages;
}

void CRenderModeImageDialog::AddImage()
{
    auto* pImage = new CRenderModeImage(this);
    pImage->m_pDelete->setIcon(CSVGIconEngine::Icon(QStringLiteral("x")));
    const std::vector<CRenderModeImage*> apExisting = GetImages();
    pImage->SetPosition(int(apExisting.size()));
    connect(pImage->m_pDelete, &QToolButton::clicked, this, &CRenderModeImageDialog::DeleteImage);
    connect(pImage->m_pBackgroundRGB, &QPushButton::clicked, this, &CRenderModeImageDialog::ColorButton);
    connect(pImage->m_pBackgroundAlpha, &QPushButton::clicked, this, &CRenderModeImageDialog::ColorButton);
    pImage->m_pRGB->addItems(m_modes.m_astrNames);
    pImage->m_pRGB->setCurrentIndex(m_modes.m_astrNames.isEmpty() ? -1 : 0);
    pImage->m_pAlpha->addItem(QStringLiteral("None"));
    pImage->m_pAlpha->addItems(m_modes.m_astrNames);
    float afBackground[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    if (m_pWindow != nullptr)
        m_pWindow->GetImageBackgroundColor(afBackground);
    pImage->m_pBackgroundRGB->SetColor(QColor::fromRgbF(afBackground[0], afBackground[1], afBackground[2], 1.0f));
    pImage->m_pBackgroundAlpha->SetColor(Qt::black);
    if (!apExisting.empty())
    {
        // The smallest number from 2 on that no row uses yet.
        int n = 2;
        for (bool bTaken = true; bTaken;)
        {
            bTaken = std::any_of(apExisting.begin(), apExisting.end(), [n](const CRenderModeImage* pRow) {
                return pRow->m_pSuffix->text() == QString::number(n);
            });
            if (bTaken)
                ++n;
        }
        pImage->m_pSuffix->setText(QString::number(n));
    }
    m_pUi->m_pImageLayout->insertWidget(ImageCount(), pImage);
    QApplication::processEvents();
    QApplication::processEvents();
    m_pUi->m_pImageScroll->verticalScrollBar()->setValue(m_pUi->m_pImageScroll->verticalScrollBar()->maximum());
}

void CRenderModeImageDialog::RenumberImages()
{
    int nPosition = 0;
    for (CRenderModeImage* pImage : GetImages())
        pImage->SetPosition(nPosition++);
}

void CRenderModeImageDialog::DeleteImage()
{
    for (CRenderModeImage* pImage : GetImages())
    {
        if (pImage->m_pDelete == sender())
        {
            m_pUi->m_pImageLayout->removeWidget(pImage);
            if (m_pColorRow == pImage)
                m_pColorRow = nullptr;
            delete pImage;
            break;
        }
    }
    RenumberImages();
}

void CRenderModeImageDialog::ColorButton()
{
    auto* pButton = qobject_cast<CColorButton*>(sender());
    if (pButton == nullptr)
        return;
    for (CRenderModeImage* pImage : GetImages())
    {
        if (pImage->m_pBackgroundRGB == pButton || pImage->m_pBackgroundAlpha == pButton)
        {
            m_pColorRow = pImage;
            m_bColorIsBackground = pImage->m_pBackgroundRGB == pButton;
        }
    }
    m_pColorPicker->Open(QString(), pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
}

void CRenderModeImageDialog::ColorChanged(QColor colour)
{
    if (m_pColorRow == nullptr)
        return;
    if (m_bColorIsBackground)
    {
        m_pColorRow->m_pBackgroundRGB->SetColor(colour);
        return;
    }
    const float fGrey = 0.299f * colour.redF() + 0.587f * colour.greenF() + 0.114f * colour.blueF();
    m_pColorRow->m_pBackgroundAlpha->SetColor(QColor::fromRgbF(fGrey, fGrey, fGrey, 1.0f));
}

void CRenderModeImageDialog::Reset()
{
    for (CRenderModeImage* pImage : GetImages())
    {
        m_pUi->m_pImageLayout->removeWidget(pImage);
        delete pImage;
    }
    m_pColorRow = nullptr;
    Ui_RenderModeImageDialog& ui = *m_pUi;
    ui.m_pMultisampling->setChecked(true);
    ui.m_pOverrideBackground->setChecked(false);
    ui.m_pShadows->setChecked(true);
    ui.m_pStreak->setChecked(false);
    ui.m_pGround->setChecked(true);
    ui.m_pClipGround->setChecked(false);
    ui.m_pSequence->setChecked(false);
    ui.m_pUseTimeline->setChecked(false);
    ui.m_pWind->setChecked(false);
    ui.m_pLength->setValue(10.0);
    ui.m_pFps->setValue(30.0);
    ui.m_pTurntable->setChecked(false);
    ui.m_pRotations->setValue(1.0);
    TurntableChanged();
    switch (m_nKind)
    {
    case KIND_MATERIAL:
        ui.m_pOverrideBackground->setChecked(true);
        ui.m_pShadows->setChecked(false);
        ui.m_pStreak->setChecked(true);
        ui.m_pGround->setChecked(false);
        ui.m_pAspectRatio->setChecked(false);
        for (const SMaterialRow& row : kaMaterialRows)
        {
            AddImage();
            CRenderModeImage* pImage = GetImages().back();
            pImage->m_pSuffix->setText(QString::fromLatin1(row.m_pszSuffix));
            pImage->m_pBackgroundRGB->SetColor(QColor(row.m_anColor[0], row.m_anColor[1], row.m_anColor[2]));
            const QString strMode = QString::fromLatin1(row.m_pszMode);
            m_modes.Select(pImage->m_pRGB, strMode);
            if (m_modes.IndexOf(strMode) < 0)
                ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                        "<warning>The render mode \"%s\" is not installed: material image %d renders "
                                        "nothing.\n",
                                        row.m_pszMode, pImage->GetPosition() + 1);
        }
        break;
    case KIND_SEQUENCE:
        AddImage();
        ui.m_pSequence->setChecked(true);
        ui.m_pWind->setChecked(true);
        break;
    default:
        AddImage();
        break;
    }
    ComputeFrames(0.0);
}

void CRenderModeImageDialog::LoadSettings(const QString& strKey)
{
    QSettings settings;
    const QString strGroup = QStringLiteral("ExportImage_") + strKey;
    if (!settings.childGroups().contains(strGroup, Qt::CaseSensitive))
        return;
    settings.beginGroup(strGroup);
    ReadSettings(settings);
    settings.endGroup();
}

void CRenderModeImageDialog::SaveSettings(const QString& strKey)
{
    QSettings settings;
    settings.beginGroup(QStringLiteral("ExportImage_") + strKey);
    WriteSettings(settings);
    settings.endGroup();
}

void CRenderModeImageDialog::ReadSettings(QSettings& settings)
{
    Ui_RenderModeImageDialog& ui = *m_pUi;
    const auto Check = [&settings](QCheckBox* pBox, const char* pszKey) {
        pBox->setChecked(settings.value(QLatin1String(pszKey), pBox->isChecked()).toBool());
    };
    const auto Number = [&settings](QDoubleSpinBox* pBox, const char* pszKey) {
        pBox->setValue(settings.value(QLatin1String(pszKey), pBox->value()).toDouble());
    };
    Check(ui.m_pMultisampling, "Multisampling");
    Check(ui.m_pOverrideBackground, "OverrideBackground");
    Check(ui.m_pShadows, "Shadows");
    Check(ui.m_pStreak, "Streak");
    Check(ui.m_pGround, "Ground");
    Check(ui.m_pClipGround, "ClipGround");
    ui.m_pSequence->setChecked(settings.value(QStringLiteral("Sequence"), ui.m_pSequence->isChecked()).toBool());
    Check(ui.m_pUseTimeline, "UseTimeline");
    Check(ui.m_pWind, "Wind");
    Number(ui.m_pLength, "Length");
    Number(ui.m_pFps, "Fps");
    Check(ui.m_pTurntable, "Turntable");
    Number(ui.m_pRotations, "Rotations");
    TurntableChanged();

    for (CRenderModeImage* pImage : GetImages())
    {
        m_pUi->m_pImageLayout->removeWidget(pImage);
        delete pImage;
    }
    m_pColorRow = nullptr;
    const int nCount = settings.beginReadArray(QStringLiteral("Images"));
    for (int i = 0; i < nCount; ++i)
    {
        settings.setArrayIndex(i);
        AddImage();
        CRenderModeImage* pImage = GetImages().back();
        pImage->m_pSuffix->setText(settings.value(QStringLiteral("Suffix"), pImage->m_pSuffix->text()).toString());
        pImage->m_pBackgroundRGB->SetColor(QColor::fromRgba(
            settings.value(QStringLiteral("BackgroundRGB"), pImage->m_pBackgroundRGB->GetColor().rgba()).toUInt() |
            0xFF000000u));
        pImage->m_pBackgroundAlpha->SetColor(QColor::fromRgba(
            settings.value(QStringLiteral("BackgroundAlpha"), pImage->m_pBackgroundAlpha->GetColor().rgba()).toUInt() |
            0xFF000000u));
        const int nColour = m_modes.IndexOf(settings.value(QStringLiteral("RGB")).toString());
        if (nColour >= 0)
            pImage->m_pRGB->setCurrentIndex(nColour);
        m_modes.Select(pImage->m_pAlpha, settings.value(QStringLiteral("Alpha")).toString());
    }
    settings.endArray();
    ComputeFrames(0.0);
}

void CRenderModeImageDialog::WriteSettings(QSettings& settings)
{
    Ui_RenderModeImageDialog& ui = *m_pUi;
    settings.setValue(QStringLiteral("Multisampling"), ui.m_pMultisampling->isChecked());
    settings.setValue(QStringLiteral("OverrideBackground"), ui.m_pOverrideBackground->isChecked());
    settings.setValue(QStringLiteral("Shadows"), ui.m_pShadows->isChecked());
    settings.setValue(QStringLiteral("Streak"), ui.m_pStreak->isChecked());
    settings.setValue(QStringLiteral("Ground"), ui.m_pGround->isChecked());
    settings.setValue(QStringLiteral("ClipGround"), ui.m_pClipGround->isChecked());
    settings.setValue(QStringLiteral("Sequence"), ui.m_pSequence->isChecked());
    settings.setValue(QStringLiteral("UseTimeline"), ui.m_pUseTimeline->isChecked());
    settings.setValue(QStringLiteral("Wind"), ui.m_pWind->isChecked());
    settings.setValue(QStringLiteral("Length"), ui.m_pLength->value());
    settings.setValue(QStringLiteral("Fps"), ui.m_pFps->value());
    settings.setValue(QStringLiteral("Turntable"), ui.m_pTurntable->isChecked());
    settings.setValue(QStringLiteral("Rotations"), ui.m_pRotations->value());
    const std::vector<CRenderModeImage*> apImages = GetImages();
    if (apImages.empty())
        return;
    settings.remove(QStringLiteral("Images"));
    settings.beginWriteArray(QStringLiteral("Images"), int(apImages.size()));
    for (int i = 0; i < int(apImages.size()); ++i)
    {
        settings.setArrayIndex(i);
        const CRenderModeImage* pImage = apImages[std::size_t(i)];
        settings.setValue(QStringLiteral("Suffix"), pImage->m_pSuffix->text());
        settings.setValue(QStringLiteral("BackgroundRGB"), pImage->m_pBackgroundRGB->GetColor().rgba());
        settings.setValue(QStringLiteral("BackgroundAlpha"), pImage->m_pBackgroundAlpha->GetColor().rgba());
        // A row without a colour mode stores none and reads back as the first mode.
        settings.setValue(QStringLiteral("RGB"), ModeName(pImage->m_pRGB));
        settings.setValue(QStringLiteral("Alpha"), pImage->m_pAlpha->currentIndex() > 0 ? ModeName(pImage->m_pAlpha)
                                                                                      : QStringLiteral("None"));
    }
    settings.endArray();
}

void CRenderModeImageDialog::Accepted()
{
    if (GetImages().empty())
        return;
    const QString strSuggested =
        ImageRenderRules::DefaultImageName(m_pWindow != nullptr ? m_pWindow->GetImageDocumentPath() : QString());
    QString strPath;
    if (m_fnAskFile)
    {
        strPath = m_fnAskFile(strSuggested);
    }
    else
    {
        QString strFilter = QStringLiteral("Portable Network Graphics (*.png)");
        strPath = QFileDialog::getSaveFileName(this, tr("Save Image"), strSuggested,
                                               QStringLiteral("Bitmap (*.bmp);;OpenEXR (*.exr);;JPEG (*.jpg *.jpeg);;"
                                                              "Portable Network Graphics (*.png);;Targa (*.tga);;"
                                                              "TIFF (*.tif *.tiff);;"),
                                               &strFilter);
    }
    if (strPath.isEmpty())
        return;
    SaveSettings(KindKey(m_nKind));
    Render(strPath, nullptr, true);
    accept();
}
