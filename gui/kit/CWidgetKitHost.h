#pragma once

#include <QString>
#include <QStringList>

#include <vector>

class CAssets;
class CNodeManipulator;
class CSplineProperty;
class QColor;
class QObject;
class QPoint;
class QWidget;
struct SImportOptions;
class ZelPropertyContainer;

// What the property rows ask of the window around them: the one shared colour picker and curve
// editor, the file dialog, the asset panes and the help pages. The main window implements it and registers itself.
class CWidgetKitHost
{
public:
    virtual ~CWidgetKitHost();

    // Null when no host is registered; the rows then do without.
    static CWidgetKitHost* Get();
    static void Set(CWidgetKitHost* pHost);

    // Opens the shared colour picker for one receiver; pszSlot is a SLOT() signature taking a QColor.
    virtual void EditColor(const QString& strTitle, const QColor& colour, QObject* pReceiver, const char* pszSlot,
                           const QPoint& position) = 0;
    // Empty when cancelled.
    virtual QString GetOpenFileName(QWidget* pParent, const QString& strCaption, const QString& strFilter,
                                    const QString& strPath) = 0;
    // Several existing files; empty when cancelled. A host without file dialogs answers as cancelled.
    virtual QStringList GetOpenFileNames(QWidget* /*pParent*/, const QString& /*strCaption*/,
                                         const QString& /*strFilter*/, const QString& /*strPath*/)
    {
        return {};
    }
    // A file to write; empty when cancelled. A host without file dialogs answers as cancelled.
    virtual QString GetSaveFileName(QWidget* /*pParent*/, const QString& /*strCaption*/, const QString& /*strFilter*/,
                                    const QString& /*strSuggested*/)
    {
        return {};
    }
    // The help page of an object, opened at a group of its properties.
    virtual void ShowContextHelp(ZelPropertyContainer* pSubject, const QString& strGroup) = 0;
    // Opens the one curve editor on the properties: mode 1 their parent curves, 2 their profile
    // curves; x reads from fStart to fEnd; nLevel -1 keeps the level the editor picks.
    virtual void EditSpline(const std::vector<CSplineProperty*>& apProperties, int nMode, const QPoint& position,
                            float fStart, float fEnd, int nLevel) = 0;
    // The asset panes' import flows into the active tree's library; each returns when done or cancelled.
    virtual void ImportMaterialAsset() = 0;
    virtual void ImportMeshAsset() = 0;
    // Asks what to do with a mesh just added to the active tree's library (the mesh wizard) and
    // carries out the answer. A host without dialogs does nothing.
    virtual void OfferMeshWizard(int /*nMeshId*/) {}
    // The tree import's choices; false when the user cancels. A host without dialogs takes everything.
    virtual bool AskImportChoices(SImportOptions& /*choices*/) { return true; }
    // Shows one asset in its library pane, by the asset pane kind code and the record's id.
    virtual void ShowAssetInPane(int nKind, int nId) = 0;
    // The cutout editor, opened on one mesh of a library; a host without one answers false.
    virtual bool HasCutoutEditor() const { return false; }
    virtual void EditCutoutMesh(CAssets& /*assets*/, int /*nMeshIndex*/) {}
    // A material's cutout row: the mesh shown in its pane, then edited over that material.
    virtual void EditCutoutOfMaterial(int /*nMeshId*/, int /*nMaterialId*/) {}
    // The mesh pane refreshes at the next idle step, re-rendering its preview when asked.
    virtual void RequestMeshPaneRefresh(bool /*bMarkPreviewDirty*/) {}
    // The material-set pane shows the materials' thumbnails again.
    virtual void RefreshMaterialSetPane() {}
    // The node manipulator of the active tree window; null without one. The freehand panels look it
    // up anew for every action and keep no pointer to it.
    virtual CNodeManipulator* GetActiveNodeManipulator() { return nullptr; }
};
