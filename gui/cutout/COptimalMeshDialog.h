#pragma once

#include "assets/cutout/CutoutPointGeneration.h"
#include "assets/cutout/SCutoutEditorState.h"
#include "gui/kit/CClickAwayDialog.h"

#include <QColor>

#include <array>
#include <functional>
#include <utility>
#include <vector>

class CAssets;
class CAutoGenerationDialog;
class CThumbWheel;
class COpenGLPreview;
class COptimalMeshWidget;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSlider;
class QToolButton;

// "Edit Mesh": draws the cutout of one mesh asset on a material's texture and saves it into the
// mesh's High, Med and Low slots. The canvas holds the working copy; every edit rebuilds the card.
class COptimalMeshDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    // fnChanged runs after each change that reaches the mesh (a save, a material choice), which
    // records one undo step: it tells the tree, closes the step and redraws.
    COptimalMeshDialog(CAssets& assets, int nMeshIndex, std::function<void()> fnChanged, QWidget* pParent = nullptr);
    ~COptimalMeshDialog() override;

    // Opens the mesh: its levels' cutouts initialised, High loaded (with points generated round
    // the texture when High has no geometry), then runs the editor modally.
    int EditMesh();

    COptimalMeshWidget* GetCanvas() const { return m_pCanvas; }
    bool IsChanged() const { return m_bChanged; }
    int GetVertexCount() const { return m_nVertices; }
    int GetFaceCount() const { return m_nFaces; }
    const SCutoutGrid& GetOpacityGrid() const { return m_opacityGrid; }
    // The edited mesh's id while "Show all meshes" applies (checked, no straightening), else -1.
    int ShowAllMeshesId() const;
    // The toolbar's labels shown or not, as the collapse button leaves them; remembered.
    void ApplyToolbarStyle();
    bool HasToolbarLabels() const { return m_bToolbarLabels; }
    // The canvas and controls as a slot's state.
    SCutoutEditorState CollectState() const;

public slots:
    void LoadButton();
    void SaveButton();
    void GeneratePoints(bool bSlices, bool bCentreLine, int nCount);
    void RefreshMesh();
    void StraightenLinear();
    void StraghtenReset();
    // Done asks before unsaved edits are discarded; Cancel (and Escape) close at once.
    void Done();
    // The slots' previews and their counts.
    void UpdatePreviews();

private:
    void MaterialChanged();
    // The chosen material on the canvas as the "Show" boxes say.
    void ShowMaterial();
    void ColorTypeChanged(QCheckBox* pSender, bool bChecked);
    void ResetThumbWheel();
    void AngleChanged(int nDelta);
    void ResetRotate();
    // The strip moved: the grid is rendered in straightened space, so it follows.
    void StripChanged();
    // After "Linear" or "Reset": the strip shown in the straighten tool.
    void StripHelperApplied();
    void ModeChange(int nTool);
    void PaintValueChanged();
    void BrushChanged();
    void OpacityThresholdChanged();
    void LayerChoice();
    void ResetColor();
    void LoadSlot(int nSlot);
    void SaveSlot(int nSlot);
    SCutoutGrid RenderOpacityGrid(int nResolution, bool bOverlay) const;

    CAssets& m_assets;
    int m_nMeshIndex = -1;
    std::function<void()> m_fnChanged;
    SCutoutEditorState m_state;
    SCutoutGrid m_opacityGrid;
    // The chosen material's opacity samples (row 0 at v = 0), read once per material.
    std::vector<float> m_afOpacitySamples;
    int m_nOpacitySamplesWidth = 0;
    int m_nOpacitySamplesHeight = 0;
    int m_nStaleChecks = 0;
    bool m_bStaleWarning = false;
    QColor m_paintColour = QColor(255, 0, 0);
    bool m_bUpdating = false;
    bool m_bChanged = false;
    int m_nLoadedSlot = 0;
    int m_nVertices = 0;
    int m_nFaces = 0;

    COptimalMeshWidget* m_pCanvas = nullptr;
    QComboBox* m_pMaterial = nullptr;
    QButtonGroup* m_pTools = nullptr;
    QSlider* m_pBrush = nullptr;
    QPushButton* m_pLayer = nullptr;
    QPushButton* m_pResetColor = nullptr;
    QPushButton* m_pPaintColor = nullptr;
    QRadioButton* m_pMark = nullptr;
    QRadioButton* m_pErase = nullptr;
    QSlider* m_pPaintFalloff = nullptr;
    QComboBox* m_pPaintSizeType = nullptr;
    QCheckBox* m_pUsePaintThreshold = nullptr;
    QSlider* m_pPaintThreshold = nullptr;
    QComboBox* m_pUVWarnings = nullptr;
    QCheckBox* m_pShowAllMeshes = nullptr;
    bool m_bToolbarLabels = false;
    std::vector<std::pair<QToolButton*, QString>> m_aToolbarLabels;
    QToolButton* m_pCompressButton = nullptr;
    QCheckBox* m_pShowColor = nullptr;
    QCheckBox* m_pShowOpacity = nullptr;
    QCheckBox* m_pShowHeight = nullptr;
    CThumbWheel* m_pwThumbWheel = nullptr;
    QPushButton* m_pMirror = nullptr;
    QSlider* m_pSnap = nullptr;
    QSlider* m_pTessellation = nullptr;
    QSlider* m_pRefine = nullptr;
    QComboBox* m_pStyle = nullptr;
    QCheckBox* m_pDoubleSided = nullptr;
    QLabel* m_pMainLabel = nullptr;
    QPushButton* m_pLoadHigh = nullptr;
    QPushButton* m_pLoadMed = nullptr;
    QPushButton* m_pLoadLow = nullptr;
    QPushButton* m_pSaveHigh = nullptr;
    QPushButton* m_pSaveMed = nullptr;
    QPushButton* m_pSaveLow = nullptr;
    std::array<COpenGLPreview*, 3> m_apPreviews = {};
    std::array<QLabel*, 3> m_apSlotCounts = {};
    QPushButton* m_pGenerate = nullptr;
    QPushButton* m_pCancel = nullptr;
    QPushButton* m_pDone = nullptr;
    CAutoGenerationDialog* m_pAutoGeneration = nullptr;
};
