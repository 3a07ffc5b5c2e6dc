#pragma once

#include "export/CCombinedExportOptions.h"
#include "geometry/CTreeGeometry.h"
#include "gui/kit/CClickAwayDialog.h"

#include <QMetaObject>
#include <QString>

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAtlasPreview;
class CNewPresetDialog;
class CTexturePackingDialog;
class CVertexColorPacking;
class CNoWheelComboBox;
class CScrollableToolbox;
class CScrollableToolboxItem;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSplitter;
class QTimer;
class QToolButton;
class QWidget;

// "Export Mesh": the modal dialog every interactive export is configured in. The options, their
// rules and their stores are the headless base; this class is their window: target buttons, file
// types, presets, warnings, the option sheet and the atlas pane.
class CCombinedExportDialog : public CClickAwayDialog, public CCombinedExportOptions
{
    Q_OBJECT

public:
    using AtlasAdjustments = std::map<std::string, CTreeGeometry::SAtlasAdjustment>;

    // pParent: the main window; apTrees: the trees to export, the active one first.
    CCombinedExportDialog(QWidget* pParent, const std::vector<CTreeModel*>& apTrees);
    ~CCombinedExportDialog() override;

    // The active tree's document path and window name, which name the file offered.
    void SetActiveTreeNames(const QString& strDocumentPath, const QString& strWindowName);
    void SetAtlasAdjustments(const AtlasAdjustments& mapAdjustments) { m_mapAdjustments = mapAdjustments; }
    void GetAtlasAdjustments(AtlasAdjustments& mapAdjustments) const;

    // The widgets the window is made of, by their object names.
    QPushButton* GetGameButton() const { return m_pGame; }
    QPushButton* GetVfxButton() const { return m_pVFX; }
    CNoWheelComboBox* GetFileTypeBox() const { return m_pFileType; }
    QListWidget* GetPresetList() const { return m_pPresetList; }
    QToolButton* GetPresetMenuButton() const { return m_pSavePreset; }
    CScrollableToolbox* GetToolbox() const { return m_pToolbox; }
    QWidget* GetWarningBox() const { return m_pWarningBox; }
    QLabel* GetWarningText() const { return m_pWarningText; }
    QDialogButtonBox* GetButtonBox() const { return m_pButtonBox; }
    // The sheet row of an option or group by its sheet name; null when not shown.
    CScrollableToolboxItem* FindRow(const QString& strName) const;
    CNewPresetDialog* GetPresetDialog() const { return m_pPresetDialog; }
    // Made the first time the user asks for them; null until then.
    CTexturePackingDialog* GetTexturePackingDialog() const { return m_pTexturePacking; }
    CVertexColorPacking* GetVertexColorPopup() const { return m_pVertexColor; }
    QPushButton* GetShowAtlasButton() const { return m_pShowAtlas; }
    QPushButton* GetHideAtlasButton() const { return m_pHideAtlas; }
    // Null until the atlas pane first opens.
    CAtlasPreview* GetAtlasPreview() const { return m_pAtlasPreview; }
    QToolButton* GetAtlasToolButton(int nTool) const;
    QToolButton* GetAtlasResetButton() const { return m_pReset; }

public slots:
    void GameVFX();
    void FiletypeChange(int nIndex);
    void ShowAtlas();
    void RefillProperties();
    void UpdateTimer();
    void PresetChosen(int nRow);
    void PresetMenu();
    void AdjustPosition(bool bCentreHorizontally, bool bCentreVertically);
    void OnAccept();
    void SavePreset();
    void AtlasNeedsRecompute();
    void RecomputeAtlas();
    void AtlasNameChanged(int nIndex);
    void AtlasToolChanged();
    void AtlasToolButton(bool bChecked);

protected:
    void showEvent(QShowEvent* pEvent) override;
    void ConnectReactions(bool bConnect) override;
    void ShowCustomPreset() override;
    void ShowFileType(const QString& strFileType) override;
    void RequestAtlasRecompute() override;
    void ShowWarnings(const QString& strText) override;
    void RequestSheetRefill() override;
    void RequestSheetLayout() override;
    void OpenVertexColorChoice() override;
    QString CreateTexturePacking() override;
    void OpenUserFolder(const QString& strUrl) override;

private:
    void BuildWidgets();
    CAtlasPreview* EnsureAtlasPreview();
    void FillPresetList();
    void OpenPresetDialog(bool bNew);
    void DeleteCurrentPreset();
    void LoadOptions();
    void SaveOptions();
    void StoreLastExport();
    CScrollableToolboxItem* GetToolboxRow(const QString& strName, ZelProperty* pProperty, bool bRadio);

    // Widgets, owned by the window.
    QSplitter* m_pSplitter = nullptr;
    QPushButton* m_pGame = nullptr;
    QPushButton* m_pVFX = nullptr;
    QToolButton* m_pSavePreset = nullptr;
    QListWidget* m_pPresetList = nullptr;
    CNoWheelComboBox* m_pFileType = nullptr;
    QLabel* m_pShowAtlasLabel = nullptr;
    QWidget* m_pRibbon = nullptr;
    QPushButton* m_pHideAtlas = nullptr;
    QPushButton* m_pShowAtlas = nullptr;
    QWidget* m_pWarningBox = nullptr;
    QPushButton* m_pWarningIcon = nullptr;
    QLabel* m_pWarningText = nullptr;
    CScrollableToolbox* m_pToolbox = nullptr;
    QGroupBox* m_pAtlas = nullptr;
    CNoWheelComboBox* m_pAtlasChoice = nullptr;
    QToolButton* m_pTranslate = nullptr;
    QToolButton* m_pRotate = nullptr;
    QToolButton* m_pScaleUniform = nullptr;
    QToolButton* m_pScale = nullptr;
    QToolButton* m_pReset = nullptr;
    CAtlasPreview* m_pAtlasPreview = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;

    std::map<QString, CScrollableToolboxItem*> m_mapRows;
    std::vector<QMetaObject::Connection> m_aReactions;
    CNewPresetDialog* m_pPresetDialog = nullptr;
    bool m_bPresetDialogNew = true;
    QTimer* m_pAtlasTimer = nullptr;
    QTimer* m_pLayoutTimer = nullptr;
    QTimer* m_pRefillTimer = nullptr;
    std::unique_ptr<CTreeGeometry> m_pPreviewGeometry;
    // A combined preview's trees, whose charts the preview geometry lays out.
    std::vector<std::unique_ptr<CTreeGeometry>> m_apPreviewTreeGeometries;
    // The dialog's width before the atlas pane opened, which closing the pane gives back.
    int m_nWidthWithoutAtlas = 0;
    AtlasAdjustments m_mapAdjustments;
    QString m_strDocumentPath;
    QString m_strWindowName;
    CTexturePackingDialog* m_pTexturePacking = nullptr;
    CVertexColorPacking* m_pVertexColor = nullptr;
};
