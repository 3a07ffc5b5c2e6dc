#pragma once

#include "assets/CAssets.h"
#include "framework/ZelSysApp.h"
#include "gui/assets/CAssetPane.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/CWidgetKitHost.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

#include <utility>

// The record operations of a pane whose records own one loaded image (displacement maps, masks).
// TTraits gives the list, the library's add, remove and load operations and the change hook.
// No two records, and never the clipboard, hold the same image: a copy drops the copied
// reference and loads its own.
template <class TRecord, class TTraits>
class TImageAssetPane : public CAssetPane
{
public:
    using CAssetPane::CAssetPane;

    int FindRecord(int nId) const override
    {
        if (m_pAssets == nullptr || nId < 0)
            return -1;
        const auto& vList = TTraits::List(*m_pAssets);
        for (int i = 0; i < int(vList.size()); ++i)
            if (vList[std::size_t(i)].ID == nId)
                return i;
        return -1;
    }

protected:
    TRecord& Record(int nIndex) { return TTraits::List(*m_pAssets)[std::size_t(nIndex)]; }
    const TRecord& Record(int nIndex) const { return TTraits::List(*m_pAssets)[std::size_t(nIndex)]; }
    TRecord& Current() { return Record(m_nCurrent); }

    // Loads the record's image; a file that does not load is reported, and the record keeps its
    // settings without an image.
    bool LoadImage(TRecord& record)
    {
        const bool bLoaded = TTraits::Load(record);
        if (!bLoaded && !record.Filename.empty())
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>The image [%s] of [%s] could not be loaded.\n",
                                    record.Filename.c_str(), record.Name.c_str());
        return bLoaded;
    }
    // A file named but not loaded.
    static bool IsImageMissing(const TRecord& record) { return !record.Filename.empty() && record.m_pSamples == nullptr; }

    // The row of the file name box, the browse button and the reload button.
    QHBoxLayout* MakeFileRow(QWidget* pParent, const QString& strReloadTip)
    {
        auto* pRow = new QHBoxLayout;
        pRow->setSpacing(4);
        m_pwFilename = new QLineEdit(pParent);
        m_pwFilename->setObjectName(QStringLiteral("m_pwFilename"));
        m_pwFilename->setMaximumHeight(21);
        m_pwFilename->setToolTip(tr("Select the filename for the image."));
        m_pwBrowse = new QPushButton(QStringLiteral("..."), pParent);
        m_pwBrowse->setObjectName(QStringLiteral("m_pwBrowse"));
        m_pwBrowse->setMinimumSize(21, 23);
        m_pwBrowse->setMaximumSize(25, 23);
        m_pwBrowse->setToolTip(tr("Browse to a file."));
        m_pwReload = new QPushButton(pParent);
        m_pwReload->setObjectName(QStringLiteral("m_pwReload"));
        m_pwReload->setFixedSize(25, 23);
        m_pwReload->setToolTip(strReloadTip);
        m_pwReload->setIcon(CSVGIconEngine::Icon(QStringLiteral("arrow-clockwise")));
        pRow->addWidget(m_pwFilename);
        pRow->addWidget(m_pwBrowse);
        pRow->addWidget(m_pwReload);
        return pRow;
    }
    void ShowFilename(const TRecord& record)
    {
        m_pwFilename->setText(QString::fromStdString(record.Filename));
        // A file named but not loaded stands out until it loads.
        m_pwFilename->setStyleSheet(IsImageMissing(record) ? QStringLiteral("color: #e05050;") : QString());
    }
    // The file name box was left: a new name is an undoable edit, the same name reloads.
    void ApplyFilename(const QString& strUndo)
    {
        if (!CanEditCurrent())
            return;
        const std::string strText = m_pwFilename->text().toStdString();
        const bool bChanged = strText != Current().Filename;
        if (bChanged)
        {
            RecordUndo(strUndo);
            Current().Filename = strText;
        }
        LoadImage(Current());
        UpdateGUI();
        NotifyModel();
    }
    void BrowseForFile(const QString& strCaption, const QString& strUndo)
    {
        CWidgetKitHost* pHost = CWidgetKitHost::Get();
        if (!CanEditCurrent() || pHost == nullptr)
            return;
        const QString strPath = pHost->GetOpenFileName(this, strCaption, FileFilter(), FolderOfPath(Current().Filename));
        if (strPath.isEmpty())
            return;
        m_pwFilename->setText(strPath);
        ApplyFilename(strUndo);
    }
    // The image channel read: an undoable edit that loads the image again.
    void ApplyChannel(int nRow)
    {
        if (!CanEditCurrent())
            return;
        RecordUndo(tr("channel change"));
        Current().Channel = nRow;
        LoadImage(Current());
        UpdateGUI();
        NotifyModel();
        RequestRedraw();
    }
    // Loads again from unchanged settings: no undo step.
    void ReloadImage()
    {
        if (!CanEditCurrent())
            return;
        LoadImage(Current());
        UpdateGUI();
        NotifyModel();
    }

    // A new record named after the file, which it loads; the pane's own settings for file records
    // come from PrepareFileRecord.
    int AddFromFile(const std::string& strPath) override
    {
        const int nIndex = AddRecord(RecordNameFromPath(strPath));
        TRecord& record = Record(nIndex);
        record.Filename = strPath;
        PrepareFileRecord(record);
        LoadImage(record);
        return nIndex;
    }
    virtual void PrepareFileRecord(TRecord& /*record*/) {}

    int RecordCount() const override { return int(TTraits::List(*m_pAssets).size()); }
    std::string RecordName(int nIndex) const override { return Record(nIndex).Name; }
    int RecordId(int nIndex) const override { return Record(nIndex).ID; }
    void SetRecordName(int nIndex, const std::string& strName) override { Record(nIndex).Name = strName; }
    int AddRecord(const std::string& strName) override { return int(TTraits::Add(*m_pAssets, strName)); }
    void RemoveRecord(int nIndex) override { TTraits::Remove(*m_pAssets, unsigned(nIndex)); }
    void SwapRecords(int nFirst, int nSecond) override { std::swap(Record(nFirst), Record(nSecond)); }

    void CopySettings(int nSource, int nTarget) override
    {
        const TRecord source = Record(nSource);
        AssignSettings(Record(nTarget), source);
    }
    void CopyToClipboard(int nIndex) override
    {
        m_sClipboard = Record(nIndex);
        m_sClipboard.m_pSamples = nullptr;
        m_sClipboard.m_nWidth = 0;
        m_sClipboard.m_nHeight = 0;
    }
    void PasteClipboard(int nTarget) override { AssignSettings(Record(nTarget), m_sClipboard); }
    int AddFromClipboard() override
    {
        const int nNew = AddRecord(m_sClipboard.Name);
        AssignSettings(Record(nNew), m_sClipboard);
        return nNew;
    }
    void NotifyModel() override
    {
        if (m_pModel != nullptr)
            TTraits::Notify(*m_pModel);
    }

    // The pane's clipboard: settings only, never an image.
    TRecord m_sClipboard;
    QLineEdit* m_pwFilename = nullptr;
    QPushButton* m_pwBrowse = nullptr;
    QPushButton* m_pwReload = nullptr;

private:
    // Every field of the source but the target's id and name; the target's own image is released
    // by the load that follows.
    void AssignSettings(TRecord& target, const TRecord& source)
    {
        const std::string strName = target.Name;
        const int nId = target.ID;
        float* pOwnSamples = target.m_pSamples;
        target = source;
        target.Name = strName;
        target.ID = nId;
        target.m_pSamples = pOwnSamples;
        LoadImage(target);
    }
};
