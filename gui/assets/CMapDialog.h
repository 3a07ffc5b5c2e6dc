#pragma once

#include "assets/CAssets.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/kit/CClickAwayDialog.h"

#include <QColor>
#include <QPoint>

#include <array>

class CClickSlider;
class CColorButton;
class CDoubleSpinBox;
class CMiniColorDialog;
class COpenGLPreview;
class CSplineButton;
class CSplineProperty;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QStackedWidget;
class QTimer;
class QToolButton;

// The pop-up editor of one map of a material: its source (file or generated), adjustments and
// preview. It reports every change through MapEdited; the receiver records the undo step and
// takes the values with StoreMap.
class CMapDialog : public CClickAwayDialog, public ZelPropertyContainer
{
    Q_OBJECT

public:
    // Which controls apply to a map.
    enum class EMapClass
    {
        Colour,
        SingleChannel,
        Normal,
    };

    explicit CMapDialog(QWidget* pParent = nullptr);
    ~CMapDialog() override;

    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    // A committed curve edit: the source is generated anew.
    void Update() override;

    // pszMember is a SLOT() signature taking the two flags of MapEdited.
    void EditMap(CAssets::SMaterial& material, int nSlot, QObject* pReceiver, const char* pszMember,
                 const QPoint& topRight);
    void StoreMap(CAssets::STextureSlot& slot);
    void UpdatePreview();

    static EMapClass MapClass(int nSlot);
    // The signed adjustments run on a square law, fine near 0.
    static float SignedSliderValue(int nPosition);
    static int SignedSliderPosition(float fValue);
    // The title of the "Map" frame for the map's own image size and its combined texture's size.
    static QString MapFrameTitle(float fImageWidth, float fImageHeight, float fTextureWidth, float fTextureHeight);

    COpenGLPreview* GetPreview() const { return m_pPreview; }
    bool HasCopiedAdjustments() const { return m_bCopyFilled; }

signals:
    void MapEdited(bool bSaveForUndo, bool bForceReload);

public slots:
    void Browse();
    void SliderPressed();
    void SliderMoved(int nValue);
    void Checkbox();
    void Combobox(int nIndex);
    void ResetSlider();
    void ResetFilename();
    void EmitTimer();
    void Reload();
    void FilenameEdited();
    void CopyPaste();
    void FileSlider(int nValue);
    void ColorClicked();
    void ColorChanged(const QColor& colour);
    void EditColorSpline();
    void GenStartSpin();
    void GenValueChanged(double fValue);
    void GenEndSpin();
    void GenNoiseRandom();
    // The adjustments menu's actions.
    void CopyAdjustments();
    void PasteAdjustments();
    void ResetAdjustments();

protected:
    bool event(QEvent* pEvent) override;

private:
    void BuildForm();
    void Schedule();
    void EmitNow(bool bSaveForUndo, bool bForceReload);
    void FlushPending();
    void ApplyMapClass();
    // Sets the adjustment controls from a record, or to neutral values without one; only those
    // enabled for the current map. True when the channel changed.
    bool SetAdjustments(const CAssets::STextureSlot* pSource);
    CSplineProperty* CurveOf(QObject* pButton) const;

public:
    // The form
    QComboBox* m_pMapType = nullptr;
    QStackedWidget* m_pTypeStack = nullptr;
    QLineEdit* m_pFilename = nullptr;
    QPushButton* m_pBrowse = nullptr;
    QToolButton* m_pReload = nullptr;
    QToolButton* m_pResetFilename = nullptr;
    QLabel* m_pFileLabel = nullptr;
    std::array<CColorButton*, 4> m_apRemapLow = {};
    std::array<CColorButton*, 4> m_apRemapHigh = {};
    std::array<CSplineButton*, 4> m_apColorSpline = {};
    CClickSlider* m_pRemap = nullptr;
    CDoubleSpinBox* m_pLinearCenterX = nullptr;
    CDoubleSpinBox* m_pLinearCenterY = nullptr;
    CDoubleSpinBox* m_pLinearDistance = nullptr;
    CDoubleSpinBox* m_pLinearAngle = nullptr;
    CDoubleSpinBox* m_pRadialCenterX = nullptr;
    CDoubleSpinBox* m_pRadialCenterY = nullptr;
    CDoubleSpinBox* m_pRadialDistance = nullptr;
    CDoubleSpinBox* m_pNoiseCenterX = nullptr;
    CDoubleSpinBox* m_pNoiseCenterY = nullptr;
    CDoubleSpinBox* m_pNoiseScale = nullptr;
    CDoubleSpinBox* m_pNoiseSeed = nullptr;
    QToolButton* m_pNoiseRandomize = nullptr;
    QComboBox* m_pChannel = nullptr;
    QToolButton* m_pCopyPaste = nullptr;
    QCheckBox* m_pToLinear = nullptr;
    QCheckBox* m_pNormalize = nullptr;
    QCheckBox* m_pInvert = nullptr;
    QCheckBox* m_pInvertRed = nullptr;
    QCheckBox* m_pInvertGreen = nullptr;
    QCheckBox* m_pInvertBlue = nullptr;
    // Brightness, Contrast, Saturation, Red, Green, Blue, Minimum, Maximum.
    std::array<CClickSlider*, 8> m_apSliders = {};
    std::array<QToolButton*, 8> m_apResets = {};
    std::array<QLabel*, 8> m_apSliderLabels = {};
    QLabel* m_pChannelLabel = nullptr;
    QLabel* m_pToLinearLabel = nullptr;
    QLabel* m_pNormalizeLabel = nullptr;
    QLabel* m_pInvertLabel = nullptr;
    QLabel* m_pInvertRgbLabel = nullptr;
    QSplitter* m_pSplitter = nullptr;
    QGroupBox* m_pAdjustmentsLabel = nullptr;
    QGroupBox* m_pMapLabel = nullptr;
    COpenGLPreview* m_pPreview = nullptr;

private:
    CAssets::SMaterial* m_pMaterial = nullptr;
    int m_nSlot = 0;
    QTimer* m_pEmitTimer = nullptr;
    bool m_bSaveForUndo = false;
    bool m_bForceReload = false;
    bool m_bSuppress = false;
    bool m_bSpinDrag = false;
    CColorButton* m_pPickedButton = nullptr;
    CMiniColorDialog* m_pColorPicker = nullptr;
    std::array<CSplineProperty*, 4> m_apCurves = {};
    CAssets::STextureSlot m_copy;
    bool m_bCopyFilled = false;
};
