#pragma once

#include "framework/ZelConsoleApp.h"

#include <QString>

#include <cstddef>
#include <cstdint>

class CTreeDocument;

// The console application of a run without windows that still works on one model: the command
// line and the document's tests. Questions about the active document, its model, its undo buffer
// and its file operation in progress are answered from the document it is given.
class CDocumentConsoleApp : public ZelConsoleApp
{
public:
    explicit CDocumentConsoleApp(CTreeDocument* pDocument = nullptr);
    ~CDocumentConsoleApp() override;

    // Not owned; null answers as if no tree window were open.
    void SetDocument(CTreeDocument* pDocument) { m_pDocument = pDocument; }
    CTreeDocument* GetDocument() const { return m_pDocument; }

    CTreeDocument* GetActiveDocument() override;
    CTreeModel* GetActiveTreeModel(bool bFlag) override;
    ZelDisplaySystem* GetActiveDisplaySystem() override;
    void AddUndo(ZelBase* pObject, const QString& strLabel, bool bCreated) override;
    bool IsDocumentSerializing() override;
    bool IsLoading() override;
    bool IsPasting() override;
    bool IsLoadingModel() override;
    bool IsApplyingUndo() override;
    bool IsRecordingUndo() override;
    std::int64_t AttachUndoData(const void* pData, std::size_t nLength) override;
    const std::uint8_t* FindUndoData(std::int64_t nHandle, std::size_t nLength) override;
    // Relative to and resolved against the folder of the file the document is reading or writing.
    QString MakeRelativePath(const QString& strPath) override;
    QString MakeAbsolutePath(const QString& strPath) override;
    // An edited "Shape Control:" value switches the active model's hints to show while values are
    // dragged.
    void NotifyPropertyEdited(const QString& strKey) override;
    // Feet without a document; else the unit its file was saved in, or the preferred one when the
    // file named none.
    float GetSceneUnitsScale() override;

protected:
    // The scene unit of a tree whose file named none.
    virtual float GetPreferredSceneUnitsScale() { return 6.0f; }

private:
    CTreeDocument* m_pDocument = nullptr;
};
