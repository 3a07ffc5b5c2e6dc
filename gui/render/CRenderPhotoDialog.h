#pragma once

#include "gui/kit/CClickAwayDialog.h"

#include <QColor>
#include <QString>

#include <functional>

class CMiniColorDialog;
class CSceneCamera;
class IImageRenderWindow;
class QTimer;
class Ui_CRenderPhotoDialog;
struct FIBITMAP;
struct SPhotoProcessSettings;

// The photo dialog: renders the tree window's view many times with soft shadows and depth of
// field into a linear image, grades it with bloom, tone mapping and effects into a live preview,
// and saves the finished photo or copies it to the clipboard.
class CRenderPhotoDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    // Asks for the image file, starting at the suggested name; empty when cancelled.
    using FileQuestion = std::function<QString(const QString& strSuggested)>;

    explicit CRenderPhotoDialog(QWidget* pParent = nullptr);
    ~CRenderPhotoDialog() override;

    void SetFileQuestion(FileQuestion fnAsk) { m_fnAskFile = std::move(fnAsk); }

    // Sets the dialog up for the window, looking through the camera when one is given, and runs it
    // modally; the dialog's result.
    int Prepare(IImageRenderWindow* pWindow, CSceneCamera* pCamera);
    // Prepare without running.
    void PrepareFor(IImageRenderWindow* pWindow, CSceneCamera* pCamera);

    // The many-pass render into the depth and colour images; a preview uses half the sample grid.
    // False when cancelled or failed: the colour image is then the previous one.
    bool Render(int nWidth, int nHeight, bool bPreview);
    // With it on every pass draws the whole frame, as multisampled passes must; off (the default)
    // passes that differ only in their shadow draw just the turned light's map over one view.
    void SetWholeFramePasses(bool bOn) { m_bWholeFramePasses = bOn; }
    // The graded 8-bit photo of the colour image (24 bits: top row first in RGB for a preview,
    // else bottom row first in BGR); null without a colour image. The caller frees it.
    FIBITMAP* Process(bool bPreview);
    // The photo at the boxes' size; null when cancelled or failed, with the reason reported.
    FIBITMAP* RenderFinal();

    Ui_CRenderPhotoDialog* GetForm() const { return m_pUi; }
    FIBITMAP* GetDepthImage() const { return m_pDepth; }
    FIBITMAP* GetColorImage() const { return m_pColor; }
    bool IsRenderNeeded() const { return m_bRenderNeeded; }
    bool IsBusy() const { return m_bBusy; }
    bool IsTimerPending() const;
    int GetRenderbufferLimit() const { return m_nRenderbufferLimit; }
    // The size the Current button restores.
    int GetCurrentWidth() const { return int(m_uCurrentWidth); }
    int GetCurrentHeight() const { return int(m_uCurrentHeight); }
    // The file name proposed for a document path: no folder, the last extension replaced by ".png".
    static QString ProposedFileName(const QString& strDocumentPath);
    // What the effects wheels and the scene light's tone mapper ask of the grading.
    void GetProcessSettings(SPhotoProcessSettings& settings) const;
    // The last save's problem; empty when it worked.
    const QString& GetLastError() const { return m_strLastError; }

public slots:
    void Accepted();
    void ColorButton();
    void ColorChanged(QColor cColor);
    void WidthHeightChange(double dValue);
    void AspectChanged(bool bOn);
    void NeedsRender();
    void NeedsRender(int nValue);
    void NeedsRender(double dValue);
    void NeedsProcess();
    void NeedsProcess(int nValue);
    void NeedsProcess(double dValue);
    void OnTimer();
    void PreviewClicked(float fX, float fY);
    void ToClipboard();
    void DoubleClicked();
    void HalfClicked();
    void CurrentClicked();

    // Every way out stops the preview cycle and drops the images; nothing ends a running render.
    void done(int nResult) override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;
    void resizeEvent(QResizeEvent* pEvent) override;

private:
    void Request(bool bRender);
    void ResizeFromBox(QObject* pSender);
    // Focus on the depth at (x, y) of the depth image, 0 to 1, y from the bottom row.
    void FocusAt(float fX, float fY);
    void FreeImages();
    // The renderbuffer and multisample limits of the shared context.
    void ReadGLLimits();
    // The video memory's side limit of a framebuffer, where the driver tells it.
    int VideoMemoryLimit() const;
    bool SavePhoto(FIBITMAP* pImage, const QString& strPath);
    // Printed, and shown in a message box where there is a user to see it.
    void ReportProblem(const QString& strText, bool bError = false);

    Ui_CRenderPhotoDialog* m_pUi = nullptr;
    bool m_bAspectGuard = false;
    IImageRenderWindow* m_pWindow = nullptr;
    CMiniColorDialog* m_pColorPicker = nullptr;
    QTimer* m_pTimer = nullptr;
    FIBITMAP* m_pDepth = nullptr;
    unsigned m_uCurrentWidth = 0;
    unsigned m_uCurrentHeight = 0;
    bool m_bBusy = false;
    FIBITMAP* m_pColor = nullptr;
    bool m_bRenderNeeded = true;
    int m_nRenderbufferLimit = 4096;
    int m_nMaxSamples = 8;
    bool m_bFromCamera = false;
    bool m_bWholeFramePasses = false;
    // Requests that came while a render ran, served when it ends.
    bool m_bRequestWhileBusy = false;
    bool m_bRenderWhileBusy = false;
    FileQuestion m_fnAskFile;
    QString m_strLastError;
};
