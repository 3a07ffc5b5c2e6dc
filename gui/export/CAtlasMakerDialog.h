#pragma once

#include "assets/CAssets.h"
#include "geometry/CTreeGeometry.h"
#include "gui/kit/CClickAwayDialog.h"
#include "export/CAtlasMakerLayout.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

class CAtlasMaterialChildWidget;
class CAtlasPreview;
class CTreeDocument;
class IAtlasMakerHost;
class QComboBox;
class QDialogButtonBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QSplitter;
class QTimer;
class QToolButton;
class QVBoxLayout;

// "Atlas Creator": lays the colour textures of the active tree's materials out on one square
// atlas, one row per material (included, weight, full height, what the export makes of it), with
// the atlas preview to move, turn and scale them by hand. OK writes the atlas with a new model or
// with separate files; both OK and Cancel can keep the rows' settings in the tree's materials.
class CAtlasMakerDialog : public CClickAwayDialog
{
    Q_OBJECT

public:
    using Adjustments = std::map<std::string, CTreeGeometry::SAtlasAdjustment>;

    CAtlasMakerDialog(IAtlasMakerHost& host, QWidget* pParent = nullptr);
    ~CAtlasMakerDialog() override;

    // Stores the rows in the tree's materials as one undo step "atlas settings".
    void SaveAtlasSettings();
    bool IsChanged() const { return m_bChanged; }

    // ---- What tests and the export read ----
    const std::vector<CAtlasMaterialChildWidget*>& GetRows() const { return m_apRows; }
    const CTreeGeometry* GetGeometry() const { return m_layout.m_pGeometry.get(); }
    CAtlasPreview* GetPreview() const { return m_pAtlasPreview; }
    QComboBox* GetResolutionBox() const { return m_pResolution; }
    QComboBox* GetMeshOutputBox() const { return m_pMeshOutput; }
    QPushButton* GetResetWeightsButton() const { return m_pReserWeights; }
    QDialogButtonBox* GetButtonBox() const { return m_pButtonBox; }
    QDoubleSpinBox* GetManualField(int nField) const;
    QToolButton* GetToolButton(int nTool) const;
    bool IsRecomputePending() const;
    // How many layouts ran since the dialog was made.
    int GetRecomputeCount() const { return m_nRecomputes; }
    // Export's steps, for a path already chosen: false, with the failures reported, when a file
    // could not be written. Accepts the dialog when the export ran.
    bool ExportTo(const QString& strPath, bool bAskToOpen);
    // A path without an extension gets the first one of the chosen filter's.
    static QString CompleteAtlasPath(const QString& strPath, const QString& strFilter);

public slots:
    void AtlasNeedsRecompute();
    void RecomputeAtlas(const QString& strFile);
    void RecomputeAtlas();
    void ValueChanged(int nValue);
    void AtlasToolChanged();
    void AtlasToolButton(bool bChecked);
    void PreviewSelected();
    void ResetWeights();
    void ItemTransformed();
    void ManualTransform();
    void Export();
    void Cancel();

    // Escape and closing the window ask as Cancel does.
    void reject() override;

protected:
    void showEvent(QShowEvent* pEvent) override;

private:
    void BuildForm();
    void BuildMaterialRows();
    void ConnectRow(CAtlasMaterialChildWidget* pRow);
    CTreeDocument* GetDocument() const;
    void RequestRecompute(bool bFromUser);

    IAtlasMakerHost& m_host;
    bool m_bUpdating = true;
    bool m_bChanged = false;
    std::vector<CAssets::SMaterial> m_vecMaterials;
    // The last layout: its geometry with the quads of the rows.
    SAtlasMakerLayout m_layout;
    QTimer* m_pRecomputeTimer = nullptr;
    Adjustments m_mapAdjustments;
    bool m_bAdjustmentsFromMaterials = false;
    int m_nRecomputes = 0;

    // Form
    QSplitter* m_pSplitter = nullptr;
    QComboBox* m_pResolution = nullptr;
    QComboBox* m_pMeshOutput = nullptr;
    QScrollArea* m_pScroll = nullptr;
    QWidget* m_pMaterials = nullptr;
    QVBoxLayout* m_pRowsLayout = nullptr;
    QPushButton* m_pReserWeights = nullptr;
    QGroupBox* m_pAtlas = nullptr;
    QToolButton* m_pTranslate = nullptr;
    QToolButton* m_pRotate = nullptr;
    QToolButton* m_pScaleUniform = nullptr;
    QToolButton* m_pScale = nullptr;
    QToolButton* m_pReset = nullptr;
    CAtlasPreview* m_pAtlasPreview = nullptr;
    QDoubleSpinBox* m_pManualX = nullptr;
    QDoubleSpinBox* m_pManualY = nullptr;
    QDoubleSpinBox* m_pManualW = nullptr;
    QDoubleSpinBox* m_pManualH = nullptr;
    QDoubleSpinBox* m_pManualRot = nullptr;
    QDialogButtonBox* m_pButtonBox = nullptr;
    std::vector<CAtlasMaterialChildWidget*> m_apRows;
};
