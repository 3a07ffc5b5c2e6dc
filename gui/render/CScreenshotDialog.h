#pragma once

#include "gui/render/Ui_ScreenshotDialog.h"

#include <QColor>
#include <QDialog>
#include <QSize>

class CMiniColorDialog;

// The options of a screenshot, material capture or image sequence: size with aspect lock,
// antialiasing, alpha, streak colours, ground, background, transmission scalar and sequence timing.
class CScreenshotDialog : public QDialog, public Ui_ScreenshotDialog
{
    Q_OBJECT

public:
    Q_INVOKABLE explicit CScreenshotDialog(QWidget* pParent = nullptr);
    ~CScreenshotDialog() override;

    // The dialog was closed with "To clipboard".
    bool IsToClipboard() const { return m_bToClipboard; }
    // A material capture: its size and transmission from the preferences, no alpha, streak or ground.
    void SetMaterialMode(bool bMaterial) { m_bMaterialMode = bMaterial; }
    bool IsMaterialMode() const { return m_bMaterialMode; }
    const QSize& GetReferenceSize() const { return m_referenceSize; }

public slots:
    void BackgroundPressed();
    void ColorChanged(QColor cColor);
    void WidthChanged(double dValue);
    void HeightChanged(double dValue);
    void AspectChanged(int iValue);
    void Clipboard();
    void UpdateShadow(bool bOn = false);
    void SlotFrameRateChanged(double dValue);
    void SlotLengthChanged(double dValue);
    void SlotWind(bool bState);

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    // The frame-rate and length rows follow "Include wind".
    void UpdateWindControls();
    // The aspect rules run only on a shown dialog with the lock on, outside the dialog's own writes.
    bool FollowsAspect() const;

    bool m_bGuard = true;
    CMiniColorDialog* m_pColorPicker = nullptr;
    QSize m_referenceSize;
    bool m_bToClipboard = false;
    bool m_bMaterialMode = false;
};
