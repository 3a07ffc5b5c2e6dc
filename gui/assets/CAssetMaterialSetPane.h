#pragma once

#include "assets/CAssets.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/assets/CAssetPane.h"

#include <QPointer>

#include <string>
#include <vector>

class CMaterialGroupChildWidget;
class CSplineButton;
class CSplineProperty;
class QCheckBox;
class QScrollArea;

// The pane of material sets: one set of the active tree's library with its weighted members, each
// a plain material with its thumbnail and season curve, and the set's own season settings. Sets
// share the library's material list with plain materials; the pane's rows are their positions
// among the sets. It is also a property container of the season curves it shows, so that the
// shared curve editor can edit them; that container never enters a document.
class CAssetMaterialSetPane : public CAssetPane, public ZelPropertyContainer
{
    Q_OBJECT

public:
    explicit CAssetMaterialSetPane(QWidget* pParent = nullptr);
    ~CAssetMaterialSetPane() override;

    int FindRecord(int nId) const override;
    SGUID GetClassId() const override;
    QString GetTypeKey() const override;
    // A committed curve edit: the set's curve goes to the set, a member row's to its material.
    void Update() override;
    // Makes one member row for the material id and appends it.
    void AddChildRow(int nMaterialId);
    // The index of the member row the widget sits in directly; -1 for none.
    int RowIndexOf(const QObject* pWidget) const;
    const std::vector<CMaterialGroupChildWidget*>& GetChildren() const { return m_vChildren; }
    CSplineProperty* GetSeasonCurve() const { return m_pSeasonCurve; }
    // The library index of the current set; -1 when none.
    int CurrentIndex() const { return LibraryIndex(m_nCurrent); }

public slots:
    void AddChild();
    void OverrideChanged(bool bChecked);
    void SlotSeasonCurve();
    void ChildMaterialChanged(int nRow);
    void ChildMaterialDelete();
    void ChildMaterialSeasonCurve();
    void ChildMaterialWeightChanged(double fValue);
    void ChildMaterialWeightDone();
    void ChildMaterialWeightStartScroll();
    void ChildMaterialPreviewClicked();

protected:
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
    int LibraryIndex(int nRow) const;
    CAssets::SMaterial& Set(int nRow) { return m_pAssets->GetMaterials()[std::size_t(LibraryIndex(nRow))]; }
    const CAssets::SMaterial& Set(int nRow) const { return m_pAssets->GetMaterials()[std::size_t(LibraryIndex(nRow))]; }
    CAssets::SMaterial& Current() { return Set(m_nCurrent); }
    // The plain material with the id; null when none.
    const CAssets::SMaterial* PlainMaterial(int nId) const;
    // The member row's combo: every plain material, the one with the id selected.
    void FillMaterials(CMaterialGroupChildWidget& row, int nId) const;
    // The thumbnail of the material, 50 pixels wide times the scale; an empty icon without one.
    static void ShowThumbnail(CMaterialGroupChildWidget& row, const CAssets::SMaterial* pMaterial, float fScale);
    // The member slot's row from its sender; -1 when updating or no row sent it.
    int SenderRow() const;
    void RecomputeAndRedraw();

    std::vector<CMaterialGroupChildWidget*> m_vChildren;
    // Deleted rows whose deferred deletion may not have run when the pane goes.
    std::vector<QPointer<CMaterialGroupChildWidget>> m_vGoingRows;
    CAssets::SMaterial m_sClipboard;
    CSplineProperty* m_pSeasonCurve = nullptr;
    QWidget* m_pGroupMaterial = nullptr;
    QCheckBox* m_pOverrideSeason = nullptr;
    CSplineButton* m_pwSeason = nullptr;
    QPushButton* m_pAddChild = nullptr;
    QScrollArea* m_pChildrenScroll = nullptr;
};
