/*
 * Turns edits in the dialog's controls into delayed preview runs, and the OK and clipboard buttons
 * into a full-size photo. Controls lead to Request, which notes whether a new render or just new
 * grading is due and starts one shared timer; OnTimer then calls Render if needed, and Process,
 * and shows the result. Accepted and ToClipboard go through RenderFinal instead and own the bitmap
 * it returns. All paths share the depth and colour images and m_bBusy, which turns away or
 * postpones work during a render. PrepareFor must set the window, sizes and flags before a run,
 * and done clears up after it.
 */
#include "gui/render/CRenderPhotoDialog.h"

#include "framework/PhotoProcessing.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"
#include "gui/kit/CMessageBox.h"
#include "gui/kit/CMiniColorDialog.h"
#include "gui/kit/IImageRenderWindow.h"
#include "gui/render/Ui_RenderPhotoDialog.h"
#include "model/CTreeModel.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"

#include <FreeImage.h>

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
// Milliseconds from the first request to the run that serves it.
constexpr int knRequestDelay = 1000;
// Milliseconds between further looks at the mouse while a button stays down.
constexpr int knHeldMouseDelay = 500;

// The range goes in before the value, so the default is judged against the wheel's own limits and
// not those it had before.
void SetWheel(CThumbWheelNumber* pWheel, float fMinimum, float fMaximum, float fDefault)
{
    pWheel->SetDoubleSpinRange(fMinimum, fMaximum);
    pWheel->SetValue(fDefault, true);
}

// The format the name asks for when the image library writes a 24-bit photo in it, else unknown.
FREE_IMAGE_FORMAT WritablePhotoFormat(const QString& strPath)
{
    // The format is judged by the file name alone, so the file need not exist yet.
    const FREE_IMAGE_FORMAT eFormat = FreeImage_GetFIFFromFilename(QFile::encodeName(strPath).constData());
    if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(eFormat) ||
        !FreeImage_FIFSupportsExportBPP(eFormat, 24))
        return FIF_UNKNOWN;
    return eFormat;
}

// A free function has no tr(), so the dialog's translation context is named explicitly.
QString UnwritableFormatText(const QString& strPath)
{
    return QCoreApplication::translate("CRenderPhotoDialog", "The image format of [%1] is not one that can be "
                                                             "written: the photo was not saved.")
        .arg(strPath);
}
} // namespace

// Defaults and limits are set before any signal is connected, so filling in the form requests no
// render. The first request comes later, from PrepareFor or a resize.
CRenderPhotoDialog::CRenderPhotoDialog(QWidget* pParent) : CClickAwayDialog(pParent), m_pUi(new Ui_CRenderPhotoDialog)
{
    m_pUi->setupUi(this);
    Ui_CRenderPhotoDialog& ui = *m_pUi;
    ui.m_pSplitter->setSizes({500, 200});
    SetWheel(ui.m_pFocusRange, 0.0f, 1.0f, 0.1f);
    SetWheel(ui.m_pFocusMaxBlur, 0.0f, 1.0f, 0.25f);
    SetWheel(ui.m_pShadowSharpness, 0.0f, 1.0f, 0.85f);
    SetWheel(ui.m_pBloomAmount, 0.0f, 10.0f, 0.5f);
    SetWheel(ui.m_pBloomCutoff, 0.0f, 1.0f, 0.75f);
    SetWheel(ui.m_pBloomBlur, 0.0f, 1.0f, 0.1f);
    SetWheel(ui.m_pExposure, 0.0f, 10.0f, 1.0f);
    SetWheel(ui.m_pBrightness, -1.0f, 1.0f, 0.0f);
    SetWheel(ui.m_pContrast, -1.0f, 1.0f, 0.0f);
    SetWheel(ui.m_pSaturation, -1.0f, 1.0f, 0.0f);
    SetWheel(ui.m_pVignette, 0.0f, 1.0f, 0.1f);
    SetWheel(ui.m_pSepia, 0.0f, 1.0f, 0.0f);
    m_pColorPicker = new CMiniColorDialog(this);
    setMouseTracking(true);
    // Return commits a typed value; saving the photo takes the OK button.
    SetReturnCloses(false);
    // Must come before the two maximums below, which take the limit it reads.
    ReadGLLimits();
    ui.m_pWidth->setMaximum(m_nRenderbufferLimit);
    ui.m_pHeight->setMaximum(m_nRenderbufferLimit);

    connect(ui.m_pWidth, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CRenderPhotoDialog::WidthHeightChange);
    connect(ui.m_pHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            &CRenderPhotoDialog::WidthHeightChange);
    connect(ui.m_pAspectRatio, &QCheckBox::toggled, this, &CRenderPhotoDialog::AspectChanged);
    connect(ui.m_pSepiaColor, &QPushButton::clicked, this, &CRenderPhotoDialog::ColorButton);
    connect(ui.m_pApertureShape, qOverload<int>(&QComboBox::currentIndexChanged), this,
            qOverload<int>(&CRenderPhotoDialog::NeedsRender));
    connect(ui.m_pFocusDistance, qOverload<double>(&QDoubleSpinBox::valueChanged), this,
            qOverload<double>(&CRenderPhotoDialog::NeedsRender));
    // Finishing an edit asks for a render even if the number did not change, which valueChanged
    // would not report. When both signals fire, the second request joins the waiting timer.
    connect(ui.m_pFocusDistance, &QDoubleSpinBox::editingFinished, this,
            qOverload<>(&CRenderPhotoDialog::NeedsRender));
    // These three change the rendered image itself, so the passes must run again. The wheels in
    // the next loop affect grading alone and reuse the colour image.
    for (CThumbWheelNumber* pWheel : {ui.m_pFocusMaxBlur, ui.m_pFocusRange, ui.m_pShadowSharpness})
        connect(pWheel, &CThumbWheelNumber::ValueChanged, this, qOverload<>(&CRenderPhotoDialog::NeedsRender));
    for (CThumbWheelNumber* pWheel : {ui.m_pBloomCutoff, ui.m_pBloomBlur, ui.m_pBloomAmount, ui.m_pExposure,
                                      ui.m_pBrightness, ui.m_pContrast, ui.m_pSaturation, ui.m_pVignette, ui.m_pSepia})
        connect(pWheel, &CThumbWheelNumber::ValueChanged, this, qOverload<>(&CRenderPhotoDialog::NeedsProcess));
    connect(ui.m_pPreview, &CPhotoPreview::Clicked, this, &CRenderPhotoDialog::PreviewClicked);
    connect(ui.buttonBox, &QDialogButtonBox::accepted, this, &CRenderPhotoDialog::Accepted);
    connect(ui.buttonBox, &QDialogButtonBox::rejected, this, &CRenderPhotoDialog::reject);
    connect(ui.m_pToClipboard, &QPushButton::clicked, this, &CRenderPhotoDialog::ToClipboard);
    connect(ui.m_pDouble, &QToolButton::clicked, this, &CRenderPhotoDialog::DoubleClicked);
    connect(ui.m_pHalf, &QToolButton::clicked, this, &CRenderPhotoDialog::HalfClicked);
    connect(ui.m_pCurrent, &QToolButton::clicked, this, &CRenderPhotoDialog::CurrentClicked);
}

// The picker is also a child of this dialog; deleting it here detaches it from its parent, so it
// is not deleted twice. m_pUi is a plain object without a parent and has to be deleted by hand.
CRenderPhotoDialog::~CRenderPhotoDialog()
{
    FreeImages();
    delete m_pColorPicker;
    delete m_pUi;
}

bool CRenderPhotoDialog::IsTimerPending() const
{
    // The timer is null until the first Request creates it.
    return m_pTimer != nullptr && m_pTimer->isActive();
}

int CRenderPhotoDialog::Prepare(IImageRenderWindow* pWindow, CSceneCamera* pCamera)
{
    PrepareFor(pWindow, pCamera);
    return exec();
}

// Can be called again for another window or camera: sizes, buttons and images are all reset. The
// window pointer is kept and used by later timer runs and by saving, so it must outlive them.
void CRenderPhotoDialog::PrepareFor(IImageRenderWindow* pWindow, CSceneCamera* pCamera)
{
    Ui_CRenderPhotoDialog& ui = *m_pUi;
    m_pWindow = pWindow;
    m_bFromCamera = pCamera != nullptr;
    int nWidth = 0;
    int nHeight = 0;
    if (m_pWindow != nullptr)
        m_pWindow->GetViewportSize(nWidth, nHeight, true);
    const int L = m_nRenderbufferLimit;
    // Scales an oversized view down to the limit with its shape kept. With a limit of 4096, a view
    // of 8192 by 2048 becomes 4096 by 1024. The second test catches views that are still too tall
    // after the first.
    if (nWidth > L)
    {
        nHeight = int(float(nHeight) * float(L) / float(nWidth));
        nWidth = L;
    }
    if (nHeight > L)
    {
        nWidth = int(float(nWidth) * float(L) / float(nHeight));
        nHeight = L;
    }
    // A camera's export resolution replaces the size taken from the window.
    if (pCamera != nullptr)
    {
        std::int32_t nCameraWidth = 100;
        std::int32_t nCameraHeight = 100;
        pCamera->GetExportResolution(nCameraWidth, nCameraHeight);
        nWidth = nCameraWidth;
        nHeight = nCameraHeight;
    }

    // Changing a maximum, value or minimum can emit valueChanged. Without the guard, setting the
    // width would recompute the height from the view's shape before the wanted height is in its
    // box.
    m_bAspectGuard = true;
    const int M = VideoMemoryLimit();
    ui.m_pWidth->setMaximum(M);
    ui.m_pHeight->setMaximum(M);
    // Clamping at 0 keeps a negative size from wrapping round in the unsigned fields. Without a
    // window both stay 0, while the boxes are lifted to 16 by the minimum set below.
    m_uCurrentWidth = unsigned(std::clamp(nWidth, 0, M));
    m_uCurrentHeight = unsigned(std::clamp(nHeight, 0, M));
    ui.m_pWidth->setValue(double(m_uCurrentWidth));
    ui.m_pHeight->setValue(double(m_uCurrentHeight));
    ui.m_pWidth->setMinimum(16);
    ui.m_pHeight->setMinimum(16);
    m_bAspectGuard = false;

    // With a camera the size is fixed, so the boxes are disabled and aspect keeping is switched
    // off; left on, ResizeFromBox would bend the camera's size to the view's shape.
    const bool bOwnSize = pCamera == nullptr;
    ui.m_pWidth->setEnabled(bOwnSize);
    ui.m_pHeight->setEnabled(bOwnSize);
    ui.m_pAspectRatio->setChecked(bOwnSize);
    for (QWidget* pWidget : std::initializer_list<QWidget*>{ui.m_pAspectRatio, ui.m_pKeepLabel, ui.m_pDouble,
                                                            ui.m_pHalf, ui.m_pCurrent})
    {
        pWidget->setEnabled(bOwnSize);
        pWidget->setVisible(bOwnSize);
    }
    ui.m_pCameraMessage->setVisible(!bOwnSize);
    if (pCamera != nullptr)
        ui.m_pCameraMessage->setText(tr("Set by camera '%1'").arg(pCamera->GetName()));

    // No box leads here, so the larger side is kept and the other one follows.
    ResizeFromBox(nullptr);
    NeedsRender();
    // Both outputs stay disabled until OnTimer has shown a first preview.
    ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(false);
    ui.m_pToClipboard->setEnabled(false);
    ui.m_pPreview->SetImage(QImage());
    FreeImages();
    // The first run after opening measures depth and focuses on the centre.
    m_bRenderNeeded = true;
}

// Clears the pointers after unloading, so repeated calls do no harm; PrepareFor, done and the
// destructor all rely on this.
void CRenderPhotoDialog::FreeImages()
{
    if (m_pDepth != nullptr)
        FreeImage_Unload(m_pDepth);
    if (m_pColor != nullptr)
        FreeImage_Unload(m_pColor);
    m_pDepth = nullptr;
    m_pColor = nullptr;
}

QString CRenderPhotoDialog::ProposedFileName(const QString& strDocumentPath)
{
    QString strName = strDocumentPath;
    const int nDot = strName.lastIndexOf(QLatin1Char('.'));
    const int nSlash = std::max(strName.lastIndexOf(QLatin1Char('/')), strName.lastIndexOf(QLatin1Char('\\')));
    // A dot before the last slash belongs to a folder: "/a/b.c/tree" gives "tree.png", while
    // "/a/oak.v2.xyz" gives "oak.v2.png". With neither dot nor slash both positions are -1, and
    // nothing is cut.
    if (nDot > nSlash)
        strName.truncate(nDot);
    strName = strName.mid(nSlash + 1);
    // Reached for an empty path, a path ending in a slash, or a name such as ".abc" whose one dot
    // comes first.
    if (strName.isEmpty())
        strName = QStringLiteral("Photo");
    return strName + QStringLiteral(".png");
}

// Reads the widgets afresh on every call, so the grading follows their state at that moment. The
// colour parts run from 0 to 1.
void CRenderPhotoDialog::GetProcessSettings(SPhotoProcessSettings& s) const
{
    const Ui_CRenderPhotoDialog& ui = *m_pUi;
    s.m_fBloomAmount = ui.m_pBloomAmount->GetValue();
    s.m_fBloomCutoff = ui.m_pBloomCutoff->GetValue();
    s.m_fBloomBlur = ui.m_pBloomBlur->GetValue();
    s.m_fExposure = ui.m_pExposure->GetValue();
    s.m_fBrightness = ui.m_pBrightness->GetValue();
    s.m_fContrast = ui.m_pContrast->GetValue();
    s.m_fSaturation = ui.m_pSaturation->GetValue();
    s.m_fVignette = ui.m_pVignette->GetValue();
    s.m_fSepia = ui.m_pSepia->GetValue();
    const QColor sepia = ui.m_pSepiaColor->GetColor();
    s.m_afSepiaColor[0] = float(sepia.redF());
    s.m_afSepiaColor[1] = float(sepia.greenF());
    s.m_afSepiaColor[2] = float(sepia.blueF());
    // Without a window or a light in its scene, no tone mapping is applied.
    ZelLight* pLight = m_pWindow != nullptr ? m_pWindow->GetImageModel().GetLight() : nullptr;
    s.m_nTonemapper = pLight != nullptr ? int(pLight->GetTonemapper()) : PHOTO_TONEMAP_NONE;
}

// Requests and the timer

void CRenderPhotoDialog::Request(bool bRender)
{
    if (m_pTimer == nullptr)
    {
        m_pTimer = new QTimer(this);
        m_pTimer->setSingleShot(true);
        connect(m_pTimer, &QTimer::timeout, this, &CRenderPhotoDialog::OnTimer);
    }
    // A request during a render is served when it ends; one while the timer waits joins its run.
    if (m_bBusy)
    {
        // The render flag is only ever raised here, so a later grading request cannot cancel an
        // earlier render request.
        m_bRequestWhileBusy = true;
        m_bRenderWhileBusy = m_bRenderWhileBusy || bRender;
        return;
    }
    // A grading request leaves the flag alone: if a render is already waiting, the shared run
    // still renders.
    if (bRender)
        m_bRenderNeeded = true;
    // A running timer keeps its deadline. Changes at 0 and 900 ms are both served at 1000 ms, so a
    // steady stream of edits cannot put the preview off for ever.
    if (!m_pTimer->isActive())
        m_pTimer->start(knRequestDelay);
}

// The overloads exist so that signals with different arguments can connect directly; the values
// are dropped because the run reads the controls itself.
void CRenderPhotoDialog::NeedsRender()
{
    Request(true);
}

void CRenderPhotoDialog::NeedsRender(int /*nValue*/)
{
    Request(true);
}

void CRenderPhotoDialog::NeedsRender(double /*dValue*/)
{
    Request(true);
}

void CRenderPhotoDialog::NeedsProcess()
{
    Request(false);
}

void CRenderPhotoDialog::NeedsProcess(int /*nValue*/)
{
    Request(false);
}

void CRenderPhotoDialog::NeedsProcess(double /*dValue*/)
{
    Request(false);
}

// ColorButton passes this slot to the picker as text through SLOT(), so a change of name or
// signature compiles but breaks the connection at run time.
void CRenderPhotoDialog::ColorChanged(QColor cColor)
{
    m_pUi->m_pSepiaColor->SetColor(cColor);
    Request(false);
}

// One preview run: wait for the mouse, render if needed, grade, show, then pass on what was
// requested meanwhile.
void CRenderPhotoDialog::OnTimer()
{
    if (m_bBusy)
        return;
    // This run serves every request so far.
    m_pTimer->stop();
    // A held button may mean a wheel or the dialog's edge is still being dragged, so the costly
    // run is put off in steps of 500 ms until it is released.
    if (QApplication::mouseButtons() != Qt::NoButton)
    {
        m_pTimer->start(knHeldMouseDelay);
        return;
    }
    Ui_CRenderPhotoDialog& ui = *m_pUi;
    if (m_bRenderNeeded)
    {
        const float w = float(ui.m_pWidth->value());
        const float h = float(ui.m_pHeight->value());
        const float pw = float(std::max(ui.m_pPreview->width(), 1));
        const float ph = float(std::max(ui.m_pPreview->height(), 1));
        // Photo pixels per preview pixel across and down; the larger ratio decides which side
        // fills the preview. A 1600 by 900 photo in a 400 by 400 preview gives 4 and 2.25, hence
        // 400 by 225.
        const float a = w / pw;
        const float b = h / ph;
        int nWidth = int(pw);
        int nHeight = int(ph);
        if (a > b)
            nHeight = int(ph * b / a);
        else
            nWidth = int(pw * a / b);
        Render(std::max(nWidth, 1), std::max(nHeight, 1), true);
    }
    FIBITMAP* pImage = Process(true);
    // Cleared before FocusAt can run, because its NeedsRender must raise the flag again; clearing
    // it afterwards would reduce the next run to grading.
    m_bRenderNeeded = false;
    if (pImage != nullptr)
    {
        const int nWidth = int(FreeImage_GetWidth(pImage));
        const int nHeight = int(FreeImage_GetHeight(pImage));
        QImage preview(nWidth, nHeight, QImage::Format_RGB888);
        // Copied row by row because scan lines can carry padding beyond the three bytes per pixel.
        // The preview bitmap already has QImage's row and colour order, so nothing is flipped or
        // swapped.
        for (int i = 0; i < nHeight; ++i)
            std::memcpy(preview.scanLine(i), FreeImage_GetScanLine(pImage, i), std::size_t(nWidth) * 3);
        FreeImage_Unload(pImage);
        ui.m_pPreview->SetImage(preview);
        ui.buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
        ui.m_pToClipboard->setEnabled(true);
    }
    else if (m_pDepth != nullptr)
    {
        // A depth image without a photo: the centre's depth becomes the focus distance, and the
        // render this requests is the one that yields a picture.
        FocusAt(0.5f, 0.5f);
    }
    if (m_bRequestWhileBusy)
    {
        // Both flags are cleared before the new request, so it starts from a clean state and is
        // not replayed twice.
        const bool bRender = m_bRenderWhileBusy;
        m_bRequestWhileBusy = false;
        m_bRenderWhileBusy = false;
        Request(bRender);
    }
}

void CRenderPhotoDialog::FocusAt(float fX, float fY)
{
    if (m_pDepth == nullptr)
        return;
    const int w = int(FreeImage_GetWidth(m_pDepth));
    const int h = int(FreeImage_GetHeight(m_pDepth));
    if (w <= 0 || h <= 0)
        return;
    // Rounds to the nearest row and clamps: with 100 rows, 0.5 gives row 50, and 1.0 gives 100,
    // pulled back to 99. Row 0 is the bottom one, as the bitmap stores it.
    const int nRow = std::clamp(int(std::floor(float(h) * fY + 0.5f)), 0, h - 1);
    const int nColumn = std::clamp(int(std::floor(float(w) * fX + 0.5f)), 0, w - 1);
    const float fDepth = reinterpret_cast<const float*>(FreeImage_GetScanLine(m_pDepth, nRow))[nColumn];
    m_pUi->m_pFocusDistance->setValue(double(fDepth));
    // Needed besides setValue, which emits nothing when the box already holds this depth; the
    // first photo after opening would then never be rendered.
    NeedsRender();
}

void CRenderPhotoDialog::PreviewClicked(float fX, float fY)
{
    FocusAt(fX, fY);
}

// Size

void CRenderPhotoDialog::WidthHeightChange(double /*dValue*/)
{
    // The sender tells ResizeFromBox which box the user changed, and so which side to keep.
    ResizeFromBox(sender());
}

void CRenderPhotoDialog::AspectChanged(bool /*bOn*/)
{
    ResizeFromBox(sender());
}

void CRenderPhotoDialog::ResizeFromBox(QObject* pSender)
{
    // Returns before the NeedsRender at the end as well, so code that raises the guard has to
    // request its own render.
    if (m_bAspectGuard)
        return;
    Ui_CRenderPhotoDialog& ui = *m_pUi;
    if (ui.m_pAspectRatio->isChecked() && m_pWindow != nullptr)
    {
        // Setting one box emits valueChanged and calls back into this method; the guard stops that
        // recursion.
        m_bAspectGuard = true;
        int vw = 0;
        int vh = 0;
        m_pWindow->GetViewportSize(vw, vh, true);
        vw = std::max(vw, 1);
        vh = std::max(vh, 1);
        const double w = ui.m_pWidth->value();
        const double h = ui.m_pHeight->value();
        const int L = m_nRenderbufferLimit;
        int nWidth = int(w);
        int nHeight = int(h);
        // The edited box leads. For the check box or a null sender the larger side leads, and the
        // height does when both are equal.
        const bool bWidthLeads = pSender == ui.m_pWidth || (pSender != ui.m_pHeight && w > h);
        if (bWidthLeads)
        {
            // In a 1920 by 1080 view, a width of 1280 gives a height of 720. If the derived side
            // passes the limit, it is set to the limit and the leading side is recomputed: for a
            // 1000 by 2000 view and a limit of 4096, a width of 3000 ends as 2048 by 4096.
            nHeight = int(float(nWidth) * float(vh) / float(vw));
            if (nHeight > L)
            {
                nWidth = int(float(L) * float(vw) / float(vh));
                nHeight = L;
            }
        }
        else
        {
            nWidth = int(float(nHeight) * float(vw) / float(vh));
            if (nWidth > L)
            {
                nWidth = L;
                nHeight = int(float(L) * float(vh) / float(vw));
            }
        }
        ui.m_pWidth->setValue(nWidth);
        ui.m_pHeight->setValue(nHeight);
        m_bAspectGuard = false;
    }
    NeedsRender();
}

void CRenderPhotoDialog::DoubleClicked()
{
    Ui_CRenderPhotoDialog& ui = *m_pUi;
    const bool bKeep = ui.m_pAspectRatio->isChecked();
    // With the aspect kept, this change already makes ResizeFromBox derive the height. Doubling
    // that too would enlarge twice: 800 by 600 in a 4:3 view would end as 3200 by 2400.
    ui.m_pWidth->setValue(double(int(ui.m_pWidth->value()) * 2));
    if (!bKeep)
        ui.m_pHeight->setValue(double(int(ui.m_pHeight->value()) * 2));
}

void CRenderPhotoDialog::HalfClicked()
{
    Ui_CRenderPhotoDialog& ui = *m_pUi;
    const bool bKeep = ui.m_pAspectRatio->isChecked();
    // Integer division drops the odd pixel, so 801 becomes 400, and the box's minimum of 16 stops
    // further halving.
    ui.m_pWidth->setValue(double(int(ui.m_pWidth->value()) / 2));
    if (!bKeep)
        ui.m_pHeight->setValue(double(int(ui.m_pHeight->value()) / 2));
}

void CRenderPhotoDialog::CurrentClicked()
{
    // The guard restores the pair exactly as remembered, without deriving one side from the other.
    // It also suppresses the usual request, hence the NeedsRender below.
    m_bAspectGuard = true;
    m_pUi->m_pWidth->setValue(double(m_uCurrentWidth));
    m_pUi->m_pHeight->setValue(double(m_uCurrentHeight));
    m_bAspectGuard = false;
    NeedsRender();
}

void CRenderPhotoDialog::ColorButton()
{
    CColorButton* pButton = m_pUi->m_pSepiaColor;
    m_pColorPicker->Open(QString(), pButton->GetColor(), this, SLOT(ColorChanged(QColor)),
                         pButton->mapToGlobal(pButton->rect().bottomLeft()));
}

// The two outputs

void CRenderPhotoDialog::ReportProblem(const QString& strText, bool bError)
{
    m_strLastError = strText;
    ZelSysApp* pApp = ZelSysApp::Get();
    // The text is passed as an argument and not as the format, so a percent sign in a path is
    // printed as it stands.
    ZelSysApp::PrintMessage(pApp, bError ? "<error>%s\n" : "<alert>%s\n", strText.toUtf8().constData());
    // The user is inside this modal dialog and may not see the console.
    if (pApp != nullptr && !pApp->IsHeadless())
    {
        // The message box takes the activation from this dialog, which must not close because of
        // it. The earlier setting is put back afterwards.
        const bool bCloseOnDeactivate = GetCloseOnDeactivate();
        SetCloseOnDeactivate(false);
        if (bError)
            CMessageBox::Error(this, strText, 1, 1);
        else
            CMessageBox::Information(this, strText, 1, 1);
        SetCloseOnDeactivate(bCloseOnDeactivate);
    }
}

// Replaces the preview's colour image with one at the boxes' size, then grades it. A call during a
// render returns null without a report.
FIBITMAP* CRenderPhotoDialog::RenderFinal()
{
    m_strLastError.clear();
    if (m_bBusy)
        return nullptr;
    const int nWidth = int(m_pUi->m_pWidth->value());
    const int nHeight = int(m_pUi->m_pHeight->value());
    if (!Render(nWidth, nHeight, false))
    {
        // The colour image is still the preview's: it is not the photo asked for.
        ReportProblem(tr("The photo was not rendered: nothing was saved or copied."));
        return nullptr;
    }
    return Process(false);
}

bool CRenderPhotoDialog::SavePhoto(FIBITMAP* pImage, const QString& strPath)
{
    const FREE_IMAGE_FORMAT eFormat = WritablePhotoFormat(strPath);
    if (eFormat == FIF_UNKNOWN)
    {
        ReportProblem(UnwritableFormatText(strPath));
        return false;
    }
    // Written whole under another name first, so a failed save leaves an older photo as it was.
    const QString strTemporary = strPath + QStringLiteral(".partial");
    // The format is passed explicitly since the temporary name ends in ".partial" and no longer
    // shows it.
    const bool bSaved = FreeImage_Save(eFormat, pImage, QFile::encodeName(strTemporary).constData(), 0) != 0;
    // The move is tried only after a successful write; whichever step fails, the partial file is
    // removed and the photo at the target path is not touched by this cleanup.
    if (!bSaved || !ZelMoveFileReplacing(strTemporary.toStdString(), strPath.toStdString()))
    {
        QFile::remove(strTemporary);
        ReportProblem(tr("The photo [%1] could not be written.").arg(strPath));
        return false;
    }
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "Photo written to [%s].\n", strPath.toUtf8().constData());
    return true;
}

void CRenderPhotoDialog::Accepted()
{
    if (m_bBusy)
        return;
    const QString strSuggested =
        ProposedFileName(m_pWindow != nullptr ? m_pWindow->GetImageDocumentPath() : QString());
    const bool bCloseOnDeactivate = GetCloseOnDeactivate();
    // The file question may open a window of its own, and losing the activation to it must not
    // close this dialog.
    SetCloseOnDeactivate(false);
    // An unset question counts as cancelled, just like an empty answer.
    const QString strPath = m_fnAskFile ? m_fnAskFile(strSuggested) : QString();
    SetCloseOnDeactivate(bCloseOnDeactivate);
    if (strPath.isEmpty())
        return;
    // Refused before the full-size render, which may take minutes: the user picks another name.
    m_strLastError.clear();
    if (WritablePhotoFormat(strPath) == FIF_UNKNOWN)
    {
        ReportProblem(UnwritableFormatText(strPath));
        return;
    }
    FIBITMAP* pImage = RenderFinal();
    if (pImage == nullptr)
        return;
    const bool bSaved = SavePhoto(pImage, strPath);
    FreeImage_Unload(pImage);
    // After a failed save the dialog stays open, so the user can try another name or place.
    if (bSaved)
        accept();
}

void CRenderPhotoDialog::ToClipboard()
{
    FIBITMAP* pImage = RenderFinal();
    if (pImage == nullptr)
        return;
    const int nWidth = int(FreeImage_GetWidth(pImage));
    const int nHeight = int(FreeImage_GetHeight(pImage));
    // Bottom row first in blue, green, red: upright red, green, blue for the clipboard.
    QImage image(nWidth, nHeight, QImage::Format_RGB888);
    for (int i = 0; i < nHeight; ++i)
    {
        // Reads the rows from the end: for a height of 3, target row 0 takes source row 2.
        const std::uint8_t* pSource = FreeImage_GetScanLine(pImage, nHeight - 1 - i);
        std::uint8_t* pTarget = image.scanLine(i);
        for (int j = 0; j < nWidth; ++j)
        {
            pTarget[j * 3 + 0] = pSource[j * 3 + 2];
            pTarget[j * 3 + 1] = pSource[j * 3 + 1];
            pTarget[j * 3 + 2] = pSource[j * 3 + 0];
        }
    }
    FreeImage_Unload(pImage);
    // The QImage holds its own pixels, so the bitmap could be unloaded before this.
    QApplication::clipboard()->setImage(image);
    close();
}

void CRenderPhotoDialog::closeEvent(QCloseEvent* pEvent)
{
    if (m_bBusy)
    {
        // An ignored close event keeps the window open, so the dialog and its images outlast the
        // running render.
        pEvent->ignore();
        return;
    }
    CClickAwayDialog::closeEvent(pEvent);
}

// QDialog's accept and reject both end here, so this one test keeps either from closing the dialog
// during a render.
void CRenderPhotoDialog::done(int nResult)
{
    if (m_bBusy)
        return;
    // A run still waiting would otherwise fire after closing and render for a dialog no longer
    // shown.
    if (m_pTimer != nullptr)
        m_pTimer->stop();
    // Left set, these would carry requests of this session into the next opening of the same
    // dialog.
    m_bRequestWhileBusy = false;
    m_bRenderWhileBusy = false;
    m_pUi->m_pPreview->SetImage(QImage());
    FreeImages();
    CClickAwayDialog::done(nResult);
}

void CRenderPhotoDialog::resizeEvent(QResizeEvent* pEvent)
{
    CClickAwayDialog::resizeEvent(pEvent);
    // OnTimer fits the render to the preview's size, which can change with the dialog. The many
    // events of one drag share the timer.
    NeedsRender();
}
