/*
 * Renders rows of images offscreen, frame by frame, and writes them to disk or hands one bitmap
 * back to the caller. Render checks size, format and frame count first, then draws passes into a
 * multisampled framebuffer, resolves it and reads the pixels into bitmaps reused for all rows.
 * Files go to temporary names and reach their targets only after the last frame succeeded. Global
 * render switches, the wind and the OpenGL context change during a run and are put back at its
 * end. The document thumbnail takes the same path through a dialog that is never shown.
 */
#include "gui/render/CRenderModeImageDialog.h"

#include "framework/SMatrix3x3.h"
#include "framework/ZelFileReplace.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/EdgeStreaking.h"
#include "gui/kit/IImageRenderWindow.h"
#include "gui/render/CExrFrameWriter.h"
#include "gui/render/CRenderModeImage.h"
#include "gui/render/ImageRenderRules.h"
#include "gui/render/Ui_RenderModeImageDialog.h"
#include "model/CTreeModel.h"
#include "render/CGLContextKeeper.h"
#include "render/COffscreenGLContext.h"
#include "render/ImageRenderSwitches.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/wind/CFan.h"

#include <FreeImage.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QOpenGLFunctions>

#include <algorithm>
#include <memory>
#include <vector>

#ifndef GL_BGR
// Some OpenGL headers, such as those for OpenGL ES, lack these names; the values are the standard
// ones.
#define GL_BGR 0x80E0
#endif
#ifndef GL_BGRA
#define GL_BGRA 0x80E1
#endif
#ifndef GL_HALF_FLOAT
#define GL_HALF_FLOAT 0x140B
#endif
#ifndef GL_RGBA16F
#define GL_RGBA16F 0x881A
#endif
#ifndef GL_MAX_SAMPLES
#define GL_MAX_SAMPLES 0x8D57
#endif

namespace
{
// The mode that draws the coverage mask for edge streaking.
const QString kstrOpacityMode = QStringLiteral("_Material/____Opacity.fx");

// Lets a bitmap be released on each return and break of the long run below.
struct SBitmapDeleter
{
    void operator()(FIBITMAP* pBitmap) const
    {
        if (pBitmap != nullptr)
            FreeImage_Unload(pBitmap);
    }
};
using BitmapPtr = std::unique_ptr<FIBITMAP, SBitmapDeleter>;

// 3 or 4 channels of 8 bits, or of half floats in the library's 16-bit RGB types.
BitmapPtr AllocateImage(int nWidth, int nHeight, int nChannels, bool bHalf)
{
    // The half floats sit in types that FreeImage itself treats as 16-bit integers, so its own
    // converters must not be used on them.
    if (bHalf)
        return BitmapPtr(FreeImage_AllocateT(nChannels == 4 ? FIT_RGBA16 : FIT_RGB16, nWidth, nHeight));
    return BitmapPtr(FreeImage_Allocate(nWidth, nHeight, nChannels * 8));
}

// A view only: it borrows the bitmap's pixels and must not outlive it. The pitch is passed along
// because scan lines can be padded.
SStreakImage ImageView(FIBITMAP* pBitmap, int nChannels, bool bHalf)
{
    SStreakImage image;
    image.m_pBits = FreeImage_GetBits(pBitmap);
    image.m_nWidth = int(FreeImage_GetWidth(pBitmap));
    image.m_nHeight = int(FreeImage_GetHeight(pBitmap));
    image.m_nPitch = int(FreeImage_GetPitch(pBitmap));
    image.m_nChannels = nChannels;
    image.m_bHalf = bHalf;
    return image;
}

// Files of the run under temporary names beside their targets, put in place when all are whole.
class CPendingFiles
{
public:
    // Temporary files still listed are deleted on destruction, so leaving the scope early leaves
    // none of them behind.
    ~CPendingFiles() { Discard(); }
    // Call it before writing, so that a half-written file is already known to Discard. "out.png"
    // gives "out.png.partial", in the same folder as its target.
    QString Add(const QString& strTarget)
    {
        m_aFiles.push_back({strTarget + QStringLiteral(".partial"), strTarget});
        return m_aFiles.back().first;
    }
    // Moves the files in the order they were added; astrWritten receives just the targets whose
    // move succeeded. The list is emptied afterwards, which makes a later Discard do nothing.
    bool Commit(QStringList& astrWritten)
    {
        bool bAll = true;
        for (const auto& [strTemporary, strTarget] : m_aFiles)
        {
            if (ZelMoveFileReplacing(strTemporary.toStdString(), strTarget.toStdString()))
                astrWritten.push_back(strTarget);
            else
                bAll = false;
        }
        m_aFiles.clear();
        return bAll;
    }
    void Discard()
    {
        for (const auto& file : m_aFiles)
            QFile::remove(file.first);
        m_aFiles.clear();
    }

private:
    // Temporary name first, target second.
    std::vector<std::pair<QString, QString>> m_aFiles;
};

// The text goes in as an argument and not as the format, so a percent sign in a file name is
// printed as it is.
void ReportRenderError(const QString& strText)
{
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<alert>%s\n", strText.toUtf8().constData());
}
} // namespace

bool CRenderModeImageDialog::Render(const QString& strPathIn, FIBITMAP** ppOutput, bool bSafeFrameFit)
{
    // Cleared before the first return, so a refused run does not show the files of the run before
    // it.
    m_astrWritten.clear();
    const std::vector<CRenderModeImage*> apImages = GetImages();
    if (apImages.empty() || m_pWindow == nullptr)
        return false;
    ZelSysApp* pApp = ZelSysApp::Get();
    CTreeModel& model = m_pWindow->GetImageModel();
    const Ui_RenderModeImageDialog& ui = *m_pUi;

    // Sizes: the framebuffer may be taller than the output to hold the safe frame's shape.
    int nWidth = int(ui.m_pWidth->value());
    int nFramebufferHeight = int(ui.m_pHeight->value());
    // The camera's size replaces the one in the form and also rules out the safe frame adjustment
    // below.
    if (m_pCaptureCamera != nullptr)
    {
        std::int32_t nCameraWidth = 100;
        std::int32_t nCameraHeight = 100;
        m_pCaptureCamera->GetExportResolution(nCameraWidth, nCameraHeight);
        nWidth = nCameraWidth;
        nFramebufferHeight = nCameraHeight;
    }
    if (nWidth <= 0 || nFramebufferHeight <= 0)
    {
        ReportRenderError(tr("An image of %1 by %2 pixels cannot be rendered.").arg(nWidth).arg(nFramebufferHeight));
        return false;
    }
    // From here on nHeight is the height of the output, while nFramebufferHeight may still change.
    const int nHeight = nFramebufferHeight;
    if (m_pCaptureCamera == nullptr && bSafeFrameFit)
    {
        int vw0 = 0, vh0 = 0, vw1 = 0, vh1 = 0;
        m_pWindow->GetViewportSize(vw0, vh0, false);
        m_pWindow->GetViewportSize(vw1, vh1, true);
        // Equal sizes mean that the safe frame changes nothing, so the framebuffer keeps the
        // output's height.
        if (vw0 != vw1 || vh0 != vh1)
            nFramebufferHeight = ImageRenderRules::SafeFrameHeight(nWidth, nHeight, vw1, vh1);
    }
    // The output is the middle band of the framebuffer: an output of 512 rows in a framebuffer of
    // 600 starts at row 44 and ends at row 555.
    const int nOffset = (nFramebufferHeight - nHeight) / 2;

    // The output: a path without extension is a PNG; an unknown format stops before any drawing.
    const bool bToFile = ppOutput == nullptr;
    const QString strPath = bToFile ? ImageRenderRules::WithImageExtension(strPathIn) : QString();
    const bool bExr = bToFile && strPath.endsWith(QLatin1String(".exr"), Qt::CaseInsensitive);
    FREE_IMAGE_FORMAT eFormat = FIF_UNKNOWN;
    // EXR files are written by CExrFrameWriter, so FreeImage's list of writable formats does not
    // matter for them.
    if (bToFile && !bExr)
    {
        eFormat = FreeImage_GetFIFFromFilename(QFile::encodeName(strPath).constData());
        if (eFormat == FIF_UNKNOWN || !FreeImage_FIFSupportsWriting(eFormat))
        {
            ReportRenderError(tr("The image format of [%1] is not one that can be written: nothing was rendered.")
                                  .arg(strPath));
            return false;
        }
    }
    const bool bSequence = ui.m_pSequence->isChecked();
    const bool bUseTimeline = bSequence && ui.m_pUseTimeline->isChecked();
    const bool bTurntable = bSequence && ui.m_pTurntable->isChecked();
    const bool bStreak = ui.m_pStreak->isChecked();
    const bool bAnyAlpha = std::any_of(apImages.begin(), apImages.end(),
                                       [](const CRenderModeImage* pImage) { return pImage->GetAlphaMode() >= 0; });
    // The floor of 1 keeps the division below away from zero. 25 frames per second give a step of
    // 0.04 seconds.
    const float fFps = float(std::max(ui.m_pFps->value(), 1.0));
    const float fStep = 1.0f / fFps;
    int nStart = 0;
    int nFrames = 1;
    if (bSequence)
    {
        nFrames = int(ui.m_pFrames->value());
        if (bUseTimeline)
        {
            int nEnd = 0;
            GetTimelineRange(nStart, nEnd);
            // The end frame itself is not drawn: a range of 10 to 40 gives 30 frames, 10 to 39.
            nFrames = nEnd - nStart;
        }
    }
    if (nFrames <= 0)
    {
        ReportRenderError(tr("The sequence has no frames: nothing was rendered."));
        return false;
    }
    const int nDigits = ImageRenderRules::FrameDigits(nFrames);

    // OpenGL: the program's shared offscreen context; the caller's context comes back afterwards.
    CGLContextKeeper keeper;
    // All OpenGL work below needs this context. The keeper is declared before the framebuffers, so
    // they are destroyed before it gives the caller's context back.
    if (!COffscreenGLContext::Get().MakeCurrent())
    {
        ReportRenderError(tr("Images need OpenGL, which this run does not have: nothing was rendered."));
        return false;
    }
    QOpenGLFunctions* pGL = QOpenGLContext::currentContext()->functions();
    GLint nMaxSamples = 0;
    pGL->glGetIntegerv(GL_MAX_SAMPLES, &nMaxSamples);
    QOpenGLFramebufferObjectFormat renderFormat;
    renderFormat.setAttachment(QOpenGLFramebufferObject::CombinedDepthStencil);
    // At most 8 samples, or fewer if the driver offers fewer: a limit of 4 gives 4, a limit of 16
    // gives 8. Zero means no multisampling.
    renderFormat.setSamples(ui.m_pMultisampling->isChecked() ? std::min(8, std::max(nMaxSamples, 0)) : 0);
    renderFormat.setMipmap(false);
    renderFormat.setTextureTarget(GL_TEXTURE_2D);
    // Half float targets keep colour values above 1 that 8 bits would clip.
    renderFormat.setInternalTextureFormat(bExr ? GL_RGBA16F : GL_RGBA8);
    // glReadPixels cannot read a multisampled framebuffer, so a second one of the same size and
    // format, without samples or depth, receives the resolved picture.
    QOpenGLFramebufferObjectFormat resolveFormat = renderFormat;
    resolveFormat.setAttachment(QOpenGLFramebufferObject::NoAttachment);
    resolveFormat.setSamples(0);
    QOpenGLFramebufferObject target(nWidth, nFramebufferHeight, renderFormat);
    QOpenGLFramebufferObject resolve(nWidth, nFramebufferHeight, resolveFormat);
    if (!target.isValid() || !resolve.isValid())
    {
        ReportRenderError(tr("No offscreen framebuffer of %1 by %2 pixels could be made: nothing was rendered.")
                              .arg(nWidth)
                              .arg(nFramebufferHeight));
        return false;
    }

    // These bitmaps are shared by all rows and frames; each pass overwrites what the one before
    // left in them.
    BitmapPtr pColour = AllocateImage(nWidth, nHeight, 3, bExr);
    BitmapPtr pAlpha = bAnyAlpha ? AllocateImage(nWidth, nHeight, 4, bExr) : BitmapPtr();
    BitmapPtr pMask = bStreak ? BitmapPtr(FreeImage_Allocate(nWidth, nHeight, 32)) : BitmapPtr();
    // One slot per row, reused from frame to frame.
    std::vector<BitmapPtr> apExrImages(apImages.size());
    std::vector<std::int32_t> aTable;
    if (pColour == nullptr || (bAnyAlpha && pAlpha == nullptr) || (bStreak && pMask == nullptr))
    {
        ReportRenderError(tr("Not enough memory for images of %1 by %2 pixels.").arg(nWidth).arg(nHeight));
        return false;
    }

    // Global switches that the renderer sees. They are set after the last early return: from here
    // on a failure must leave the loop through the flags, or the clean-up at the end is skipped.
    g_fFloatOutput = bExr ? 1.0f : 0.0f;
    if (ui.m_pClipGround->isChecked())
        g_fClipBelowGround = 1.0f;
    const bool bProgress = bToFile && pApp != nullptr;
    // Continue runs twice per frame before the rows and once per drawn row, plus once before the
    // loop. With 3 rows and 10 frames the steps go from 0 to 50, which is 10 times 5.
    const int nStepsPerFrame = int(apImages.size()) + 2;
    int nProgressStep = 0;
    if (bProgress)
        pApp->BeginProgress(tr("Images"), nFrames * nStepsPerFrame, true);
    // The progress window shows and its Cancel is heard only while events are processed; a
    // viewport that paints meanwhile takes its own context, so the run's is made current again.
    QElapsedTimer eventClock;
    // False means that the user cancelled. Events are processed on the first call and then at most
    // every 250 ms, so that short passes are not slowed down. Without a progress window it is
    // always true and no events run.
    const auto Continue = [&](const QString& strLabel) {
        if (!bProgress)
            return true;
        const bool bGoOn = pApp->StepProgress(nProgressStep++, strLabel);
        if (!eventClock.isValid() || eventClock.elapsed() >= 250)
        {
            QCoreApplication::processEvents();
            eventClock.start();
            COffscreenGLContext::Get().MakeCurrent();
        }
        // The same step is reported again to catch a Cancel that was pressed while the events
        // above were processed.
        return bGoOn && pApp->StepProgress(nProgressStep - 1, strLabel);
    };

    // Kept so that the clean-up can put the wind back as it was.
    const bool bWindWas = model.IsWindEnabled();
    if (bSequence)
    {
        model.ResetWindState();
        // Toggled only when the wind is off, as a toggle would stop wind that is already running.
        if (ui.m_pWind->isChecked() && !model.IsWindEnabled() && model.GetFan() != nullptr)
            model.GetFan()->ToggleEnabled();
    }
    const STimelineData timeline = model.GetTimelineData();

    const bool bGround = ui.m_pGround->isChecked();
    const bool bShadows = ui.m_pShadows->isChecked();
    // Draws one pass and reads the output rows into the image: top row first for EXR, which
    // OpenEXR expects, else bottom row first as the image library keeps bitmaps.
    const auto Pass = [&](const QString& strMode, bool bPassShadows, const QColor& background, bool bOverride,
                          FIBITMAP* pImage, GLenum eFormat, GLenum eType) {
        // The background's alpha is fixed at 0, whatever alpha the colour has.
        const float afBackground[4] = {background.redF(), background.greenF(), background.blueF(), 0.0f};
        if (!m_pWindow->RenderImageFrame(nWidth, nFramebufferHeight, bGround, bPassShadows, strMode, bOverride,
                                         afBackground, &target))
            return false;
        pGL->glFinish();
        // Resolves the samples. Both framebuffers have the same size, so nothing is scaled.
        QOpenGLFramebufferObject::blitFramebuffer(&resolve, &target, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        resolve.bind();
        pGL->glPixelStorei(GL_PACK_ALIGNMENT, 1);
        pGL->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // Rows are read one by one because bitmap rows can be padded: 5 pixels of 3 bytes fill 15
        // bytes of a 16-byte scan line.
        for (int i = nOffset; i < nOffset + nHeight; ++i)
        {
            // OpenGL counts rows from the bottom. With the 600 and 512 rows from above, the first
            // EXR scan line comes from row 555 and the last from row 44.
            const int nRow = bExr ? nFramebufferHeight - 1 - i : i;
            pGL->glReadPixels(0, nRow, nWidth, 1, eFormat, eType, FreeImage_GetScanLine(pImage, i - nOffset));
        }
        resolve.release();
        return true;
    };
    const GLenum eComponent = bExr ? GL_HALF_FLOAT : GL_UNSIGNED_BYTE;

    CPendingFiles pending;
    bool bOk = true;
    bool bCancelled = false;
    bool bAlphaDropReported = false;
    if (!Continue(bSequence ? tr("Rendering images...") : tr("Rendering image...")))
        bCancelled = true;
    // A break among the rows leaves only the inner loop; the two flags then end this one.
    for (int d = 0; d < nFrames && bOk && !bCancelled; ++d)
    {
        // Camera and wind advance before the drawing, so the first frame already lies one step
        // into the run.
        m_pWindow->StepImageCamera(fStep);
        if (bTurntable)
        {
            // Dividing by the frame count leaves the full turn out: one rotation in 36 frames goes
            // from 0 to 350 degrees in steps of 10, so a looped sequence does not show its first
            // picture twice.
            const float fAngle = float(ui.m_pRotations->value()) * 360.0f * float(d) / float(nFrames);
            g_mTurntableRotation.SetIdentity();
            g_mTurntableRotation.RotateZ(fAngle);
            g_mTurntableInverse = g_mTurntableRotation;
            g_mTurntableInverse.Invert();
        }
        if (bUseTimeline)
        {
            if (m_fnTimelineFrame)
                m_fnTimelineFrame(nStart + d);
            model.SetCurrentFrame(nStart + d);
            // Recomputed only when the timeline drives growth, as the tree's shape then depends on
            // the frame.
            if (timeline.m_bGrowth)
                model.Compute();
        }
        model.AdvanceWindTime(fStep);
        // Drawn with this step's wind, also when the view holds the wind of a frame it drew ahead.
        model.UpdateWindData(false);
        if (!Continue(QString()))
        {
            bCancelled = true;
            break;
        }
        // One mask per frame serves all rows, since they show the same tree from the same camera.
        // It stays at 8 bits per channel for EXR too, as it only tells covered pixels from empty
        // ones.
        if (bStreak)
        {
            if (!Pass(kstrOpacityMode, false, Qt::black, true, pMask.get(), GL_BGRA, GL_UNSIGNED_BYTE))
            {
                bOk = false;
                break;
            }
            BuildNearestCoverageTable(FreeImage_GetBits(pMask.get()), nWidth, nHeight, aTable);
        }
        if (!Continue(QString()))
        {
            bCancelled = true;
            break;
        }
        // A new writer per frame, as each frame is a file of its own. For other formats it stays
        // empty.
        CExrFrameWriter exr(nWidth, nHeight);
        for (std::size_t r = 0; r < apImages.size(); ++r)
        {
            const CRenderModeImage* pImage = apImages[r];
            const int nColourMode = pImage->GetColorMode();
            // A row without a valid mode is skipped with a warning and does not fail the run.
            if (nColourMode < 0 || nColourMode >= m_modes.m_astrPaths.size())
            {
                ZelSysApp::PrintMessage(pApp, "<warning>Image %d has no render mode and is left out.\n", int(r) + 1);
                continue;
            }
            const QString strMode = m_modes.m_astrPaths[nColourMode];
            const QColor background = bStreak ? QColor(Qt::black) : pImage->m_pBackgroundRGB->GetColor();
            // Streaking forces a black background and ignores the row's own colour, because the
            // empty pixels are filled from covered ones afterwards.
            if (!Pass(strMode, bShadows, background, bStreak || ui.m_pOverrideBackground->isChecked(), pColour.get(),
                      GL_BGR, eComponent))
            {
                bOk = false;
                break;
            }
            // Opacity pictures are left alone: streaking would spread coverage past the outline
            // they are meant to show.
            if (bStreak && !strMode.contains(QLatin1String("Opacity.")))
                StreakImageColors(ImageView(pColour.get(), 3, bExr), FreeImage_GetBits(pMask.get()), aTable);
            if (!Continue(QString()))
            {
                bCancelled = true;
                break;
            }
            FIBITMAP* pResult = pColour.get();
            const int nAlphaMode = pImage->GetAlphaMode();
            // Without a valid alpha mode the row stays a plain colour image of 3 channels.
            if (nAlphaMode >= 0 && nAlphaMode < m_modes.m_astrPaths.size())
            {
                const QString strAlphaMode = m_modes.m_astrPaths[nAlphaMode];
                const QColor alphaBackground = bStreak ? QColor(Qt::black) : pImage->m_pBackgroundAlpha->GetColor();
                if (!Pass(strAlphaMode, bShadows, alphaBackground, true, pAlpha.get(), GL_BGRA, eComponent))
                {
                    bOk = false;
                    break;
                }
                if (bStreak && !strAlphaMode.contains(QLatin1String("Opacity.")))
                    StreakImageColors(ImageView(pAlpha.get(), 4, bExr), FreeImage_GetBits(pMask.get()), aTable);
                // The merged picture ends up in pAlpha, the bitmap with a fourth channel, which
                // therefore becomes the row's result.
                MergeAlphaLuminance(ImageView(pAlpha.get(), 4, bExr), ImageView(pColour.get(), 3, bExr));
                pResult = pAlpha.get();
            }
            const bool bHasAlpha = pResult == pAlpha.get();
            if (!bToFile)
            {
                FIBITMAP* pOutput = FreeImage_Allocate(nWidth, nHeight, 32);
                if (pOutput != nullptr)
                    CopyColorToOutput(ImageView(pColour.get(), 3, false), FreeImage_GetBits(pOutput),
                                      int(FreeImage_GetPitch(pOutput)));
                // On entry *ppOutput must be null or a FreeImage bitmap, since it is unloaded
                // before being replaced. The caller owns the new one.
                if (*ppOutput != nullptr)
                    FreeImage_Unload(*ppOutput);
                *ppOutput = pOutput;
                bOk = pOutput != nullptr;
                continue;
            }
            if (bExr)
            {
                BitmapPtr& pCopy = apExrImages[r];
                // Cloned on first use or when the row gains or loses alpha. Otherwise size and
                // type match, so the pixels can be copied in one block. The copy stays unchanged
                // until the frame is written, while later rows overwrite the shared bitmaps.
                if (pCopy == nullptr || FreeImage_GetImageType(pCopy.get()) != FreeImage_GetImageType(pResult))
                    pCopy.reset(FreeImage_Clone(pResult));
                else
                    std::memcpy(FreeImage_GetBits(pCopy.get()), FreeImage_GetBits(pResult),
                                std::size_t(FreeImage_GetPitch(pResult)) * std::size_t(nHeight));
                if (pCopy == nullptr)
                {
                    bOk = false;
                    break;
                }
                exr.AddLayer(pImage->m_pSuffix->text(), FreeImage_GetBits(pCopy.get()), FreeImage_GetPitch(pCopy.get()),
                             bHasAlpha, strMode.contains(QLatin1String("Normal.")));
                continue;
            }
            // Frame numbers in names count from 0, also when the timeline starts later. A single
            // image passes -1 in place of a number.
            const QString strFile =
                ImageRenderRules::ImageFileName(strPath, pImage->m_pSuffix->text(), bSequence ? d : -1, nDigits);
            FIBITMAP* pSave = pResult;
            BitmapPtr pConverted;
            const unsigned uBits = FreeImage_GetBPP(pResult);
            // The JPEG writer takes 32 bits for CMYK, not for an alpha channel.
            if (!FreeImage_FIFSupportsExportBPP(eFormat, int(uBits)) || (eFormat == FIF_JPEG && uBits == 32))
            {
                // Formats without an alpha channel (JPEG) keep the colour.
                pConverted.reset(FreeImage_ConvertTo24Bits(pResult));
                pSave = pConverted.get();
                // Reported once per run, not for each frame and row.
                if (!bAlphaDropReported)
                    ZelSysApp::PrintMessage(pApp, "<warning>[%s] cannot hold alpha: its images keep only the colour.\n",
                                            strFile.toUtf8().constData());
                bAlphaDropReported = true;
            }
            const QString strTemporary = pending.Add(strFile);
            // The format is passed explicitly, so the ".partial" ending does not affect how the
            // file is written.
            if (pSave == nullptr || !FreeImage_Save(eFormat, pSave, QFile::encodeName(strTemporary).constData(), 0))
            {
                ReportRenderError(tr("The image [%1] could not be written.").arg(strFile));
                bOk = false;
                break;
            }
        }
        // Empty when all rows were left out, in which case the frame gets no file. After a cancel
        // among the rows an incomplete file may still be written here, but only under its
        // temporary name.
        if (bExr && bOk && !exr.IsEmpty())
        {
            const QString strFile = ImageRenderRules::ExrFileName(strPath, bSequence ? d : -1, nDigits);
            QString strError;
            if (!exr.Write(pending.Add(strFile), strError))
            {
                ReportRenderError(tr("The image [%1] could not be written: %2").arg(strFile, strError));
                bOk = false;
            }
        }
    }
    if (!bOk && bToFile && !bCancelled)
        ReportRenderError(tr("Rendering the images failed: no file of this run was kept."));
    // The order of the conditions matters: Commit is reached only if nothing failed or was
    // cancelled. Otherwise Discard removes the temporary files.
    const bool bWritten = bOk && !bCancelled && bToFile && pending.Commit(m_astrWritten);
    pending.Discard();
    if (bCancelled)
        ZelSysApp::PrintMessage(pApp, "Rendering the images was cancelled: no file of this run was kept.\n");
    else if (bWritten)
        ZelSysApp::PrintMessage(pApp, "%d image file(s) written to [%s].\n", int(m_astrWritten.size()),
                                strPath.toUtf8().constData());

    // Clean-up, also after a cancel or failure.
    ResetImageRenderSwitches();
    model.ClearWindReset();
    // Toggled only if the state differs from the one before the run.
    if (model.IsWindEnabled() != bWindWas && model.GetFan() != nullptr)
        model.GetFan()->ToggleEnabled();
    if (bProgress)
        pApp->EndProgress();
    if (pApp != nullptr)
        pApp->RequestRedraw();
    // The camera counts for this run only; the next one takes the form's size unless a camera is
    // set again.
    m_pCaptureCamera = nullptr;
    return bToFile ? bWritten : (bOk && !bCancelled);
}

// Sets up the hidden dialog directly instead of through Prepare, so the viewport's size and stored
// settings are not applied by this function.
QByteArray CRenderModeImageDialog::RenderDocumentThumbnail(IImageRenderWindow& window)
{
    constexpr int knThumbnailSize = 512;
    CRenderModeImageDialog dialog;
    dialog.m_pWindow = &window;
    // Switched off before the size is set, so that the aspect ratio cannot change the square.
    dialog.m_pUi->m_pAspectRatio->setChecked(false);
    // Every save renders it: a multisampled pass costs seconds on software OpenGL.
    dialog.m_pUi->m_pMultisampling->setChecked(false);
    dialog.SetSize(knThumbnailSize, knThumbnailSize);
    ZelSysApp* pApp = ZelSysApp::Get();
    // Must come before Render, which looks up the row's mode in this list.
    dialog.m_modes.Scan(pApp != nullptr ? pApp->GetRenderModesFolder() : QString());
    dialog.AddImage();
    FIBITMAP* pOutput = nullptr;
    QByteArray bytes;
    // Render can succeed without an image: if no render mode was found, the row is left out and
    // pOutput stays null.
    if (!dialog.Render(QString(), &pOutput, false) || pOutput == nullptr)
        return bytes;
    // The image library keeps the bottom row first, as the framebuffer was read: saved, it is upright.
    BitmapPtr pImage(pOutput);
    // JPEG needs 24 bits here, as its writer takes 32 bits for CMYK.
    BitmapPtr pRgb(FreeImage_ConvertTo24Bits(pImage.get()));
    FIMEMORY* pMemory = FreeImage_OpenMemory();
    if (pRgb != nullptr && pMemory != nullptr && FreeImage_SaveToMemory(FIF_JPEG, pRgb.get(), pMemory, 0))
    {
        BYTE* pData = nullptr;
        DWORD uSize = 0;
        // The acquired pointer belongs to the memory stream, so the bytes are copied before the
        // stream is closed.
        if (FreeImage_AcquireMemory(pMemory, &pData, &uSize))
            bytes = QByteArray(reinterpret_cast<const char*>(pData), int(uSize));
    }
    if (pMemory != nullptr)
        FreeImage_CloseMemory(pMemory);
    return bytes;
}
