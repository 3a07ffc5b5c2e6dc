#pragma once

#include "assets/CAssets.h"
#include "gui/assets/CAssetPane.h"
#include "gui/kit/CMyLineEdit.h"

#include <array>
#include <string>

class CAssetPreview;
class CDoubleSpinBox;
class CNoWheelComboBox;
class QCheckBox;
class QGroupBox;
class QLabel;

// The pane of meshes: one mesh asset of the active tree's library with the files of its three
// levels of detail, a preview with its counts, and the settings that orient, flip, align to the
// wind and scale it wherever the model uses it. It is the buddy of its three file fields, so that
// focusing one previews that level.
class CAssetMeshPane : public CAssetPane, public CCMyLineEditBuddy
{
    Q_OBJECT

public:
    static constexpr int kLods = 3;

    explicit CAssetMeshPane(QWidget* pParent = nullptr);
    ~CAssetMeshPane() override;

    int FindRecord(int nId) const override;
    // The preference "Mesh load other LODs": 0 ask, 1 never, 2 always.
    void SetLoadOtherLods(int nMode) { m_nLoadOtherLods = nMode; }
    // Applies the preference to a mesh whose level 0 file was just set, asking when it says so;
    // true when levels 1 and 2 were filled.
    bool OfferOtherLodFiles(CAssets::SMesh& mesh);
    // The deferred refresh the main window serves at its idle step.
    void IdleRefresh(bool bMarkPreviewDirty);
    // The statistics line of a level: "V:n  F:n", and "  A:n" with anchors or leaf references.
    static QString StatisticsText(const CAssets::SMeshLod& lod, bool bQuads);
    // Combo rows and the record's codes: orientation, wind axis and ripple axis.
    static int OrientRow(int nCode);
    static int WindRow(float fX, float fY, float fZ);
    static int RippleRow(const SMeshInfo& mesh);

    void LineEditFocused(CMyLineEdit* pLineEdit) override;

signals:
    // Meshes were added from files through "Open Mesh"; the index of the last one. The mesh wizard
    // is offered from here.
    void MeshImported(int nMeshIndex);

public slots:
    // Offers the mesh wizard for the mesh shown.
    void OfferWizard();
    void AddSpecial() override;
    void Browse();
    void Reload();
    void FixWinding(bool bOn);
    void FlipNormals(bool bOn);
    void DraftIsSimple(bool bOn);
    void Filename();
    void CollisionScaleStartScroll();
    void WeightStartScroll();
    void CollisionScaleChanged(double fValue);
    void WeightChanged(double fValue);
    void CollisionScaleDone();
    void WeightDone();
    void FlipChange(int nRow);
    void OrientChange(int nRow);
    void WindChange(int nRow);
    void RippleChange(int nRow);
    void LodIndexChanged(int nLod);
    void Export();
    void SlotCollection(bool bOn);
    void SlotSpineStyle(int nValue);
    void SlotPivotStyle(int nValue);
    void SlotAlignmentHelp(bool bOn);
    void EditCutout(int nMaterialId);
    void EditCutout();
    void MoreChanged(int nRow);
    void ScaleStartScroll();
    void ScaleChanged(double fValue);
    void ScaleDone();
    void ComputeScale();

protected:
    void resizeEvent(QResizeEvent* pEvent) override;
    void dropEvent(QDropEvent* pEvent) override;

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

private:
    // The question boxes' buttons.
    static constexpr int kYes = 0x10;
    static constexpr int kNo = 0x40;

    CAssets::SMesh& Mesh(int nIndex) { return m_pAssets->GetMeshes()[std::size_t(nIndex)]; }
    const CAssets::SMesh& Mesh(int nIndex) const { return m_pAssets->GetMeshes()[std::size_t(nIndex)]; }
    CAssets::SMesh& Current() { return Mesh(m_nCurrent); }
    // The target takes every setting and level of the source but its own id, name and chain, so
    // that no two records ever hold one chain.
    static void AssignKeepingIdentity(CAssets::SMesh& target, const CAssets::SMesh& source);

    void BuildForm();
    // The level a file row's widget belongs to; -1 for any other widget.
    int LodOfSender(const std::array<QWidget*, kLods>& apWidgets) const;
    // The file field of the level took a new name (or the same one again).
    void ApplyFilename(int nLod);
    // Reread every level under changed settings, then refill and tell the model.
    void ReloadAndRefresh();
    void SelectLod(int nLod);
    // A level's geometry as the preview should show it afresh.
    void ResetPreview();
    bool IsQuads() const;

    int m_nLoadOtherLods = 0;
    // Set while "Open Mesh" adds files, the only addition that offers sibling levels.
    bool m_bOfferSiblings = false;
    CAssets::SMesh m_sClipboard;

    QPushButton* m_pMakeCutout = nullptr;
    std::array<QLabel*, kLods> m_apLodLabels = {};
    std::array<CMyLineEdit*, kLods> m_apFilenames = {};
    std::array<QPushButton*, kLods> m_apBrowse = {};
    std::array<QPushButton*, kLods> m_apReload = {};
    std::array<QPushButton*, kLods> m_apExport = {};
    CNoWheelComboBox* m_pMoreLods = nullptr;
    QWidget* m_pDraft = nullptr;
    QLabel* m_pDraftLabel = nullptr;
    QCheckBox* m_pSimpleAtDraft = nullptr;
    CAssetPreview* m_pwPreview = nullptr;
    CNoWheelComboBox* m_pwLodCombo = nullptr;
    QCheckBox* m_pwShowAlignmentHelp = nullptr;
    QLabel* m_pwStats = nullptr;
    CNoWheelComboBox* m_pwOrient = nullptr;
    CNoWheelComboBox* m_pwFlip = nullptr;
    QCheckBox* m_pwFlipNormals = nullptr;
    QCheckBox* m_pwFixWinding = nullptr;
    CNoWheelComboBox* m_pwWind = nullptr;
    CNoWheelComboBox* m_pwRipple = nullptr;
    CDoubleSpinBox* m_pwScale = nullptr;
    QPushButton* m_pwComputeScale = nullptr;
};
