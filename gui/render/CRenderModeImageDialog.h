#pragma once

#include "gui/kit/CClickAwayDialog.h"
#include "gui/render/SRenderModeList.h"

#include <QByteArray>
#include <QColor>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class CMiniColorDialog;
class CRenderModeImage;
class CSceneCamera;
class IImageRenderWindow;
class QComboBox;
class QSettings;
class Ui_RenderModeImageDialog;
struct FIBITMAP;

// The Render Images dialog: renders the open tree offscreen with the viewport's own renderer into
// image files, one per image row (or one multi-layer EXR file for all rows) and frame. Kind 0 is a
// tree image, 1 the material images of a leaf or card model, 2 an image sequence.
class CRenderModeImageDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    enum EKind : int
    {
        KIND_TREE_IMAGE = 0,
        KIND_MATERIAL = 1,
        KIND_SEQUENCE = 2
    };
    // Asks for the image file, starting at the suggested name; empty when cancelled.
    using FileQuestion = std::function<QString(const QString& strSuggested)>;

    explicit CRenderModeImageDialog(QWidget* pParent = nullptr);
    ~CRenderModeImageDialog() override;

    // Null clears it; a capture camera fixes the size to its export resolution.
    void SetCaptureCamera(CSceneCamera* pCamera) { m_pCaptureCamera = pCamera; }
    CSceneCamera* GetCaptureCamera() const { return m_pCaptureCamera; }
    void SetFileQuestion(FileQuestion fnAsk) { m_fnAskFile = std::move(fnAsk); }
    // The timeline a sequence with "Use timeline" follows: its frame range and the frame it shows.
    // Without them the range is 0 to the model's end frame and only the model's frame moves.
    using TimelineRange = std::function<void(int& nStart, int& nEnd)>;
    using TimelineFrame = std::function<void(int nFrame)>;
    void SetTimeline(TimelineRange fnRange, TimelineFrame fnFrame)
    {
        m_fnTimelineRange = std::move(fnRange);
        m_fnTimelineFrame = std::move(fnFrame);
    }

    // Prepares the dialog for the window and kind, then runs it modally; the dialog's result.
    int Prepare(IImageRenderWindow* pWindow, int nKind);
    // Prepare without running: rows and size as the dialog would show them.
    void PrepareFor(IImageRenderWindow* pWindow, int nKind);

    // The run: every frame and image row to files named from strPath, or, with ppOutput, the first
    // row's colour into a new 32-bit image there (nothing saved). bSafeFrameFit keeps the
    // viewport's safe frame in the picture. False, with the reason reported, when nothing whole
    // was written; a cancelled or failed run leaves files written earlier as they were.
    bool Render(const QString& strPath, FIBITMAP** ppOutput, bool bSafeFrameFit);
    // The files the last run wrote, in order.
    const QStringList& GetWrittenFiles() const { return m_astrWritten; }

    // The document's thumbnail: the window's tree at 512 x 512 as JPEG bytes; empty when it cannot
    // be rendered.
    static QByteArray RenderDocumentThumbnail(IImageRenderWindow& window);

    Ui_RenderModeImageDialog* GetForm() const { return m_pUi; }
    std::vector<CRenderModeImage*> GetImages() const;
    const SRenderModeList& GetRenderModes() const { return m_modes; }
    int GetKind() const { return m_nKind; }
    // The settings group of a kind: "TreeImage", "Material" or "Sequence".
    static QString KindKey(int nKind);
    void LoadSettings(const QString& strKey);
    void SaveSettings(const QString& strKey);
    void ReadSettings(QSettings& settings);
    void WriteSettings(QSettings& settings);

public slots:
    void Accepted();
    void AddImage();
    void DeleteImage();
    void ColorButton();
    void ColorChanged(QColor colour);
    void WidthHeightChange(double dValue);
    void AspectChanged(bool bOn);
    void ComputeFrames(double dValue);
    void TimelineChanged(bool bOn);
    void TurntableChanged();
    void Reset();

private:
    // Viewport size (safe frame applied) fitted to 4096, powers of two for materials, and the
    // renderbuffer limit.
    void FitSizeToViewport();
    void SetSize(int nWidth, int nHeight);
    void FitToAspect(bool bFromWidth);
    // The timeline's range; without a timeline 0 to the model's end frame.
    void GetTimelineRange(int& nStart, int& nEnd) const;
    int ImageCount() const;
    void RenumberImages();

    Ui_RenderModeImageDialog* m_pUi = nullptr;
    IImageRenderWindow* m_pWindow = nullptr;
    int m_nKind = KIND_TREE_IMAGE;
    CMiniColorDialog* m_pColorPicker = nullptr;
    CRenderModeImage* m_pColorRow = nullptr;
    bool m_bColorIsBackground = true;
    bool m_bGuard = false;
    CSceneCamera* m_pCaptureCamera = nullptr;
    SRenderModeList m_modes;
    FileQuestion m_fnAskFile;
    TimelineRange m_fnTimelineRange;
    TimelineFrame m_fnTimelineFrame;
    QStringList m_astrWritten;
};
