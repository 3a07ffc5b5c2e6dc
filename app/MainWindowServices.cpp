// The application-interface services that act on the active tree window: selection, renaming,
// edit modes, display objects, the gizmo, pop-up menus, messages and the OpenGL context.
#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "gui/export/CAtlasMakerDialog.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/KeepWidgetOnScreen.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "render/SShaderCacheEntry.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCursor>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QOffscreenSurface>
#include <QOpenGLContext>

#include <array>

// The active document and the tree window are one object seen through two types. Null means that
// no document is active or that it is of another kind, so callers test the result.
CTreeWindow* MainWindow::GetActiveTree()
{
    // The active document changes on the interface thread only: workers may ask too.
    return dynamic_cast<CTreeWindow*>(GetActiveDocument());
}

void MainWindow::DeselectAll()
{
    SetAllSelected(false);
    RequestPropertyBarRefresh(true, false);
    RequestRedraw();
}

void MainWindow::RenameSelection()
{
    CTreeWindow* pTree = GetActiveTree();
    if (pTree == nullptr)
        return;
    std::vector<ZelBase*> apSelected;
    pTree->GetSelectedObjects(apSelected);
    // The window's own settings show as its selection; the window itself has no name to give.
    std::erase(apSelected, static_cast<ZelBase*>(pTree));
    if (apSelected.empty())
        return;

    QInputDialog dialog(this);
    dialog.setObjectName(QStringLiteral("RenameDialog"));
    dialog.setWindowTitle(apSelected.size() == 1 ? tr("Rename") : tr("Rename (multiple)"));
    dialog.setLabelText(tr("Name:"));
    // A single object offers its present name for editing. Several start with a blank field, and
    // the one name typed goes to all of them.
    dialog.setTextValue(apSelected.size() == 1 ? apSelected.front()->GetName() : QString());
    dialog.move(QCursor::pos());
    // At the cursor, but whole on the screen.
    dialog.adjustSize();
    // Needs the final size, so it comes after adjustSize; measured earlier, a dialog near the
    // screen edge could still end up partly outside.
    KeepWidgetOnScreen(&dialog);
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QString strName = dialog.textValue();
    // An empty name counts as a cancel: no object loses its name and no undo is recorded.
    if (strName.isEmpty())
        return;
    for (ZelBase* pObject : apSelected)
    {
        // Each object is recorded before its own name changes, so that undo holds the old name.
        AddUndo(pObject, QStringLiteral("rename"), false);
        pObject->SetName(strName);
    }
    pTree->GetModel().RefreshProjectors();
    // New names need a repaint of the editor, not a new arrangement, hence false for the full
    // refresh.
    RequestGenerationEditorRefresh(false, false);
    SelectionChanged(true);
    RequestRedraw();
}

void MainWindow::EditGenerators()
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->SlotGeneratorEdit();
}

void MainWindow::EditNodes()
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->SlotNodeEdit();
}

void MainWindow::EnterGeneratorEditMode()
{
    EditGenerators();
}

// Any value other than 1 or 2, negative ones included, ends in generator editing.
void MainWindow::SetManipulatorMode(int nMode)
{
    CTreeWindow* pTree = GetActiveTree();
    if (pTree == nullptr)
        return;
    // The node manipulator's modes: 0 generator editing, 1 node editing, 2 freehand drawing.
    if (nMode == 1)
        pTree->SlotNodeEdit();
    else if (nMode == 2)
        pTree->SlotFreehandEdit();
    else
        pTree->SlotGeneratorEdit();
}

bool MainWindow::IsBeautyRender()
{
    const CTreeWindow* pTree = GetActiveTree();
    return pTree != nullptr && pTree->IsBeautyRender();
}

int MainWindow::GetQualitySampleCount()
{
    static constexpr std::array<int, 5> kanSamples = {1, 5, 9, 17, 25};
    const int nIndex = m_preferences.m_nShadowQuality;
    // The quality preference is an index into the table: 3 gives 17 samples. A value outside 0 to
    // 4 gives 1 instead of reading past the table.
    return nIndex >= 0 && nIndex < int(kanSamples.size()) ? kanSamples[std::size_t(nIndex)] : 1;
}

bool MainWindow::GetPreferenceFlag()
{
    // The one preference answered here is the selection highlight, though the method's name is
    // general.
    return m_preferences.m_bHighlightSelection;
}

void MainWindow::RequestSelectionUpdate()
{
    // Nothing is updated yet. ServicePendingWindowRequests does the work, so repeated requests
    // before it runs end in a single SelectionChanged.
    m_bSelectionUpdatePending = true;
    RequestIdle(1.0f);
}

void MainWindow::RequestWindowRefresh()
{
    m_bWindowRefreshPending = true;
    RequestIdle(1.0f);
}

void MainWindow::ServicePendingWindowRequests()
{
    CTreeWindow* pTree = GetActiveTree();
    if (m_bWindowRefreshPending && pTree != nullptr)
    {
        pTree->UpdateToolbar();
        RequestRedraw();
    }
    // Cleared even without an active tree: a refresh asked for then is dropped, not saved up for
    // the next tree that becomes active.
    m_bWindowRefreshPending = false;
    if (m_bSelectionUpdatePending)
    {
        // Cleared before SelectionChanged, so that a request raised from inside it survives to the
        // next pass.
        m_bSelectionUpdatePending = false;
        SelectionChanged(false);
        RequestRedraw();
    }
}

void MainWindow::RefreshMessages()
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->RefreshMessages();
}

bool MainWindow::IsActiveDocumentBusy()
{
    const CTreeDocument* pDocument = GetActiveDocument();
    // With no active document the answer is false, so a caller cannot take false to mean that a
    // document exists.
    return pDocument != nullptr && (pDocument->IsSaving() || pDocument->IsApplyingUndo() || pDocument->IsSerializing());
}

void MainWindow::CancelPendingCompute()
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->GetModel().CancelPendingCompute();
}

void MainWindow::CommitPropertyEdits()
{
    if (m_pPropertyBar == nullptr)
        return;
    QWidget* pFocus = QApplication::focusWidget();
    // Only a field inside the property bar is committed; focus anywhere else leaves pending text
    // alone.
    if (pFocus == nullptr || !m_pPropertyBar->isAncestorOf(pFocus))
        return;
    // A typed value reaches its object when the field finishes editing, as when it loses the focus.
    for (QWidget* pWidget = pFocus; pWidget != nullptr && pWidget != m_pPropertyBar; pWidget = pWidget->parentWidget())
    {
        // The walk begins at the focus widget and goes up, so the spin box is found whether it or
        // a child holds the focus. It is looked for before the plain line edit, because a spin box
        // has a line edit inside.
        if (auto* pSpin = qobject_cast<QAbstractSpinBox*>(pWidget))
        {
            // The typed text becomes the value first; listeners to editingFinished then read the
            // new number. The other way round they could still see the old one.
            pSpin->interpretText();
            emit pSpin->editingFinished();
            return;
        }
    }
    // Reached only when no spin box encloses the focus. A line edit needs no parsing, as its text
    // is its value.
    if (auto* pEdit = qobject_cast<QLineEdit*>(pFocus))
        emit pEdit->editingFinished();
}

void MainWindow::AddDisplayObject(ZelDisplayObject* pObject)
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->AddObject(pObject);
}

void MainWindow::RemoveDisplayObject(ZelDisplayObject* pObject)
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->RemoveObject(pObject);
}

void MainWindow::RequestManipulatorUpdate()
{
    if (CTreeWindow* pTree = GetActiveTree())
        pTree->RequestGizmoRefresh();
    RequestRedraw();
}

void MainWindow::UpdateManipulatorHover()
{
    CTreeSubWindow* pSubWindow = GetActiveTreeWindow();
    QWidget* pView = pSubWindow != nullptr && pSubWindow->GetFrame() != nullptr ? pSubWindow->GetFrame()->GetDisplayWidget()
                                                                                : nullptr;
    if (pView == nullptr)
        return;
    // The view tests hover on mouse moves: one where the pointer is now, with the buttons held now.
    const QPointF local = pView->mapFromGlobal(QCursor::pos());
    // With the pointer outside the view no move is made up, so the hover state stays as it was.
    if (!pView->rect().contains(local.toPoint()))
        return;
    // A move is not caused by a button, hence NoButton; the buttons held down go in the next
    // argument.
    QMouseEvent move(QEvent::MouseMove, local, QCursor::pos(), Qt::NoButton, QGuiApplication::mouseButtons(),
                     QGuiApplication::queryKeyboardModifiers());
    // Sent, not posted: the view handles it before this returns, and the event can therefore live
    // on the stack.
    QCoreApplication::sendEvent(pView, &move);
}

void MainWindow::ShowBackgroundMenu(const QString& strImage, bool bAllowImage)
{
    if (CTreeSubWindow* pWindow = GetActiveTreeWindow())
        pWindow->GetTreeWindow().ShowBackgroundMenu(strImage, bAllowImage);
}

int MainWindow::ShowPopupMenu(const QStringList& astrEntries)
{
    if (astrEntries.isEmpty())
        return -1;
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("PopupMenu"));
    // Empty strings become separators but still count, so the result is an index into the caller's
    // list. With Cut, an empty string and Paste, choosing Paste gives 2. Closing the menu without
    // a choice gives -1, as does an empty list.
    for (int i = 0; i < astrEntries.size(); ++i)
    {
        if (astrEntries[i].isEmpty())
            menu.addSeparator();
        else
            menu.addAction(astrEntries[i])->setData(i);
    }
    const QAction* pChosen = menu.exec(QCursor::pos());
    return pChosen != nullptr ? pChosen->data().toInt() : -1;
}

void MainWindow::ImportCamera()
{
    CTreeWindow* pTree = GetActiveTree();
    if (pTree == nullptr)
        return;
    const QStringList astrFiles =
        QFileDialog::getOpenFileNames(this, tr("Import Camera from fbx"), QString(), tr("FBX Files (*.fbx)"));
    // A cancelled dialog gives an empty list and the loop does nothing.
    for (const QString& strFile : astrFiles)
        pTree->ImportCamera(strFile);
}

void MainWindow::MakeWindowContextCurrent()
{
    CTreeSubWindow* pSubWindow = GetActiveTreeWindow();
    CDisplaySystemWidget* pView =
        pSubWindow != nullptr && pSubWindow->GetFrame() != nullptr ? pSubWindow->GetFrame()->GetDisplayWidget() : nullptr;
    // A view can exist before it has a context, and makeCurrent would then have nothing to work
    // with; the application's own call takes over in that case.
    if (pView != nullptr && pView->context() != nullptr)
        pView->makeCurrent();
    else
        MakeOpenGLCurrent();
}

bool MainWindow::CanUseFastRendering()
{
    CTreeWindow* pTree = GetActiveTree();
    // The base class has to agree first. After that only an active tree that is conserving GPU
    // memory can refuse; having no tree does not.
    return CDocumentConsoleApp::CanUseFastRendering() && (pTree == nullptr || !pTree->IsConservingGpuMemory());
}

void MainWindow::RefreshMaterialPreviews()
{
    RefreshMaterialPanePreviews();
    // The atlas maker lays its atlas out again with the textures that arrived, while it is the
    // active window (or, where no window manager hands out activation, the running modal one).
    auto* pAtlasMaker = qobject_cast<CAtlasMakerDialog*>(QApplication::activeWindow());
    if (pAtlasMaker == nullptr)
        pAtlasMaker = qobject_cast<CAtlasMakerDialog*>(QApplication::activeModalWidget());
    if (pAtlasMaker != nullptr)
        pAtlasMaker->AtlasNeedsRecompute();
}

void MainWindow::ClearShaderCache()
{
    // Only a flag is raised here. ReleaseShaders reads it when it hands the cache over.
    m_bClearShaderCache = true;
    ShowInformation(QStringLiteral("The shader cache will be cleared the next time you close and restart the Arborvane Rudedov"),
                    1, 1);
}

void MainWindow::ReleaseShaders()
{
    // Programs belong to the shared context, which outlives every view.
    QOpenGLContext* pShared = QOpenGLContext::globalShareContext();
    // Once: a second release would find the cache empty and write that.
    if (pShared == nullptr || m_bShadersReleased)
        return;
    // Set before the context is tried, so a failed makeCurrent is not attempted again by a later
    // call.
    m_bShadersReleased = true;
    // A context needs a surface to become current. An offscreen one in the context's own format
    // does the job without any window.
    QOffscreenSurface surface;
    surface.setFormat(pShared->format());
    surface.create();
    if (!pShared->makeCurrent(&surface))
        return;
    // The argument is true only while disk caching is on and no clearing was asked for; the
    // context must be current during the call.
    ReleaseShaderCache(m_preferences.m_bCacheShadersToDisk && !m_bClearShaderCache);
    pShared->doneCurrent();
}
