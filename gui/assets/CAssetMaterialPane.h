#pragma once

#include "assets/CAssets.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/assets/CAssetPane.h"

#include <array>
#include <string>

class CUVMeshDialog;
class CClickSlider;
class CSplineButton;
class CSplineProperty;
class CColorButton;
class CDoubleSpinBox;
class CAssetPreview;
class CMapDialog;
class COpenGLPushButton;
class CNoWheelComboBox;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QScrollArea;
class QTabWidget;
class QToolButton;
class QVBoxLayout;

// The pane of materials: one material of the active tree's library with its twelve map tiles, its
// general settings, its cutout meshes and its UV areas. Material sets share the library's list but
// belong to their own pane: this one lists, removes and reorders only plain materials, and its rows
// are their positions among them. It is also the container "Material" of one curve property, the
// current material's season curve, so that the shared curve editor can edit it; that container
// never enters a document.
class CAssetMaterialPane : public CAssetPane, public ZelPropertyContainer
{
    Q_OBJECT

public:
    static constexpr int kMapCount = CAssets::c_nTextureSlots;
    static constexpr int kHeight = 9;

    explicit CAssetMaterialPane(QWidget* pParent = nullptr);
    ~CAssetMaterialPane() override;

    int FindRecord(int nId) const override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    // A committed edit of the season curve: the current material takes it.
    void Update() override;
    CSplineProperty* GetSeasonCurve() const { return m_pSeasonCurve; }
    // The library index of the current material; -1 when none.
    int CurrentIndex() const;
    // The preference "Material load other maps": 0 ask, 1 never, 2 always.
    void SetLoadOtherMaps(int nMode) { m_nLoadOtherMaps = nMode; }
    // Offers the other maps found beside the material's Color map, as the preference says.
    void OfferSiblingMaps(CAssets::SMaterial& material);
    // Where the twelve map tiles go in a viewport of that size.
    struct SMapLayout
    {
        int m_nColumns = 1;
        int m_nRows = 12;
        int m_nPitch = 0;
        int m_nCellHeight = 0;
    };
    static SMapLayout MapLayout(int nWidth, int nHeight);
    // Repaints the preview and the texture buttons after the library reloaded textures.
    void RefreshPreviews();
    // Tiles the twelve maps over the visible part of the maps area.
    void LayoutMaps();
    // The undo label of a map channel: its document key in lower case and " change".
    static QString MapUndoLabel(int nChannel);

public slots:
    void AddSpecial() override;
    void TextureFileDropped(const QString& strPath);
    // The map editor changed the current map: an undo step first when asked.
    void MapEdited(bool bSaveForUndo, bool bForceReload);
    void MapColorButton();
    void ColorChanged(const QColor& colour);
    void MapValueChanged(double fValue);
    void MapValueDone();
    void EndTypedValue();
    void MapValueStartScroll();
    void MapEnabledButton();
    void MapImageButton();
    void ReloadAllMaps();
    // The current material's thumbnail, drawn by the preview, for the material-set pane and the document.
    void RenderPreviewImage();
    void SlotSeasonCurve();
    void TwoSidedToggled(bool bOn);
    void VariationAmountChange(int nValue);
    void VariationColorClicked();
    void VariationColorChanged(const QColor& colour);
    void BackMaterialChanged(int nRow);
    void BackSpacingChanged(double fValue);
    void BackSpacingDone();
    void BackSpacingStartScroll();
    void UnwrapScaleChanged(double fValue);
    void UnwrapScaleDone();
    void UnwrapScaleStartScroll();
    void AtlasChanged(int nRow);
    void AtlasNameChanged();
    void UnwrapActionChanged(int nRow);
    void UserData();
    void ResolutionComboChanged(int nRow);
    void MakeGroup();
    void PasteMapAdjustments();
    void AddMesh();
    void CutoutMeshChanged(int nRow);
    void GoToMesh();
    void EditCutoutMesh();
    void DeleteSupplementalMesh();
    void AddUV();
    void DeleteUV();
    void SaveUVs();
    void LoadUVs();
    // A UV area row's edit button: opens the UV area editor on that area.
    void EditUV();
    void OpenUvEditor(int nRow);
    // The editor changed the area; with bSaveForUndo an undo step is recorded first.
    void UVEdited(bool bSaveForUndo);

protected:
    // The export (bSave) or import of the current material's UV areas through a UV-area file.
    void SaveLoadUVs(bool bSave);

    void resizeEvent(QResizeEvent* pEvent) override;
    void showEvent(QShowEvent* pEvent) override;
    // The maps' viewport settles after the pane's own resize (and again when a scroll bar comes
    // or goes): the tiles follow it.
    bool eventFilter(QObject* pWatched, QEvent* pEvent) override;

    int RecordCount() const override;
    std::string RecordName(int nIndex) const override;
    int RecordId(int nIndex) const override;
    void SetRecordName(int nIndex, const std::string& strName) override;
    int AddRecord(const std::string& strName) override;
    void RemoveRecord(int nIndex) override;
    void SwapRecords(int nFirst, int nSecond) override;
    void CopySettings(int nSource, int nTarget) override;
    void CopyToClipboard(int nIndex) override;
    void PasteClipboard(int nTarget) override;
    int AddFromClipboard() override;
    int AddFromFile(const std::string& strPath) override;
    void NotifyModel() override;
    void ShowRecord(int nIndex) override;
    void ShowNoRecord() override;
    QString FileFilter() const override;
    int DragIndex() const override { return CurrentIndex(); }

private:
    // The library index of the row's material among the plain ones; -1 past the end.
    int LibraryIndex(int nRow) const;
    CAssets::SMaterial& Material(int nRow);
    const CAssets::SMaterial& Material(int nRow) const;
    CAssets::SMaterial& Current() { return Material(m_nCurrent); }
    // Cutout mesh ids and a back material this library lacks become "None".
    void DropForeignReferences(CAssets::SMaterial& material) const;

    void BuildSettingsPage(QWidget* pPage);
    void BuildMeshesPage(QWidget* pPage);
    void BuildUVsPage(QWidget* pPage);
    void AddMapGroup(const QString& strTitle, int nChannel, bool bColor);
    // The channel of a map widget that sent a signal; the last channel used otherwise.
    void FindChannel(QObject* pSender);
    // After a map edit: the view redraws.
    void FinishMapEdit();
    void MarkHeightChanged(bool bTellModel);
    void ShowMaps(const CAssets::SMaterial& material);
    // The map button of slot k shows the slot of that material (null: none); its path as the tooltip.
    void ShowMapButton(int k, const CAssets::SMaterial* pMaterial);
    void ShowCutoutRows(const CAssets::SMaterial& material);
    void ShowUvRows(const CAssets::SMaterial& material);
    // Rows taken from the front or appended until the content holds nCount.
    void ResizeRows(QVBoxLayout* pLayout, int nCount, QWidget* (CAssetMaterialPane::*pMakeRow)());
    QWidget* MakeCutoutRow();
    QWidget* MakeUvRow();
    // The row of the scroll content whose item nItem is the widget; -1 when none.
    static int RowOf(QVBoxLayout* pLayout, int nItem, const QObject* pWidget);
    // The cutout id of a row: the main mesh for row 0, else a supplemental one.
    std::int32_t& CutoutId(CAssets::SMaterial& material, int nRow);
    // One undo step for a drag of a spin box, one per change otherwise.
    bool TakeSpinUndo();
    // The material the open colour dialog edits; null when it has gone.
    CAssets::SMaterial* ColorTarget();
    // The material hooks of a whole-material change.
    void NotifyMaterialChange();
    void TellModelMaterials();

    int m_nLoadOtherMaps = 0;
    int m_nCurrentMap = 0;
    // What the open colour dialog edits: the material's id and the map channel, or -1 for a
    // variation swatch. Later changes of the current material or channel never redirect it.
    int m_nColorMaterialId = -1;
    const CAssets* m_pColorAssets = nullptr;
    int m_nColorChannel = 0;
    bool m_bUndoPending = false;
    // The colour map's file when the map dialog opened: a new one offers its sibling maps.
    std::string m_strColorMapFile;
    CAssets::SMaterial m_sClipboard;
    CColorButton* m_pVariationButton = nullptr;

    std::array<QGroupBox*, kMapCount> m_apMapGroups = {};
    std::array<QWidget*, kMapCount> m_apMapValues = {};
    std::array<QToolButton*, kMapCount> m_apMapEnabled = {};
    std::array<COpenGLPushButton*, kMapCount> m_apMapTextures = {};

    QAction* m_pPasteAdjustments = nullptr;
    CAssetPreview* m_pwPreview = nullptr;
    // Made on the first map click, kept for every later map of every material.
    CMapDialog* m_pMapDialog = nullptr;
    QTabWidget* m_pSettingsTabs = nullptr;
    QScrollArea* m_pMapsScroll = nullptr;
    QWidget* m_pMaps = nullptr;
    QCheckBox* m_pwTwoSided = nullptr;
    CSplineButton* m_pwSeason = nullptr;
    CSplineProperty* m_pSeasonCurve = nullptr;
    std::array<CColorButton*, 3> m_apVariations = {};
    CClickSlider* m_pVariationAmount = nullptr;
    CNoWheelComboBox* m_pBackMaterial = nullptr;
    CDoubleSpinBox* m_pBackSpacing = nullptr;
    CDoubleSpinBox* m_pwUnwrapScale = nullptr;
    CNoWheelComboBox* m_pAtlas = nullptr;
    QLineEdit* m_pAtlasName = nullptr;
    CNoWheelComboBox* m_pwResolutionCombo = nullptr;
    QLineEdit* m_pwUserData = nullptr;
    QPushButton* m_pMakeNewGroup = nullptr;
    QPushButton* m_pReloadMaps = nullptr;
    QPushButton* m_pAddMeshButton = nullptr;
    QComboBox* m_pUnwrapAction = nullptr;
    QVBoxLayout* m_pMeshRows = nullptr;
    QPushButton* m_pAddUVButton = nullptr;
    QPushButton* m_pLoadUVs = nullptr;
    QPushButton* m_pSaveUVs = nullptr;
    QVBoxLayout* m_pUvRows = nullptr;
    CUVMeshDialog* m_pUVEditor = nullptr;
};
