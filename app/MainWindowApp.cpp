/*
 * Provides the main window's services to the rest of the program: text output, idle and redraw
 * requests, the property bar, dialogs and message boxes, input state, progress and stored
 * settings. Property bar requests mostly just set m_bPropertyBarRefresh and m_bPropertyBarRebuild
 * and ask the scheduler for an idle step; RebuildPropertyBar then gathers the objects to show and
 * clears the rebuild mark. Several calls that open dialogs or change the cursor test OnGuiThread
 * first and, on another thread, do nothing or return a default answer. Queries about the active
 * tree fall back to a fixed value when no tree is open.
 */
#include "app/MainWindow.h"

#include "app/CConsoleDock.h"
#include "app/GuiThread.h"
#include "app/CIdleScheduler.h"
#include "app/CTreeSubWindow.h"
#include "framework/ZelDisplayObject.h"
#include "gui/editing/CFreehandWidget.h"
#include "gui/generation/CGenerationEditorDockWidget.h"
#include "gui/kit/CMiniColorDialog.h"
#include "gui/kit/CProgressDialog.h"
#include "gui/render/CWindWizardDialog.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/properties/CBezierSplineEditor.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/properties/CShaderErrorDialog.h"
#include "gui/properties/CSplineEditorDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "model/generators/GeneratorRowProperty.h"
#include "scene/wind/CFan.h"
#include "scene/wind/SWindAnimationState.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include <unistd.h>

#include <omp.h>

namespace
{

// The application interface's button bits and the message box's buttons.
struct SButton
{
    // Tested with & against a set of buttons, but compared whole with a default button and
    // returned whole as the answer.
    int m_nBit;
    QMessageBox::StandardButton m_eButton;
};

// The table is read both ways: from bits to buttons when a box is built, and from the clicked
// button back to its bit. A set of 80 is 64 + 16 and gives Yes and No; bits without a row are
// ignored.
constexpr SButton kaButtons[] = {{1, QMessageBox::Ok},      {16, QMessageBox::Yes},     {64, QMessageBox::No},
                                 {4096, QMessageBox::Cancel}};

} // namespace

void MainWindow::Print(const char* pText)
{
    // Null leaves before either output, since fputs must not be given a null pointer.
    if (pText == nullptr)
        return;
    // The console dock may be absent; the echo to the terminal does not depend on it.
    if (m_pConsole != nullptr)
        m_pConsole->Print(QString::fromUtf8(pText));
    // Started from a terminal, the console's lines show there too.
    if (m_bEchoToTerminal)
        std::fputs(pText, stderr);
}

void MainWindow::RequestIdle(float fMilliseconds)
{
    m_pScheduler->RequestIdle(fMilliseconds);
}

void MainWindow::RequestRedraw()
{
    m_pScheduler->RequestRedraw();
}

// Refreshes the property bar at once (bNow) or in a later idle step. bFull collects the objects
// again and rebuilds the rows; without it only the values of the present rows are read again.
void MainWindow::RequestPropertyBarRefresh(bool bFull, bool bNow)
{
    m_bPropertyBarRefresh = true;
    // Once set, the mark stays until a rebuild has run. A full request followed by a light one
    // before the idle step must still end in a rebuild.
    m_bPropertyBarRebuild = m_bPropertyBarRebuild || bFull;
    if (!bNow)
    {
        RequestIdle(1.0f);
        return;
    }
    if (m_bPropertyBarRebuild)
        RebuildPropertyBar();
    else
        m_pPropertyBar->RefreshValues();
    // Needed for the values-only branch. RebuildPropertyBar has already shown and cleared the
    // path, so after a rebuild this call finds it empty and returns.
    ShowPendingPropertyPath();
    m_bPropertyBarRefresh = false;
}

void MainWindow::ForgetPropertyContainer(const ZelPropertyContainer* pObject)
{
    // Workers' objects (nodes of a compute) are never shown, and the bar is the GUI thread's.
    if (m_pPropertyBar == nullptr || !OnGuiThread() || !m_pPropertyBar->ForgetObject(pObject))
        return;
    // What is still selected comes back with the next step.
    m_bPropertyBarRebuild = true;
    // The rebuild itself waits for the idle step, so that the selection is not walked in the
    // middle of the caller's work.
    m_bPropertyBarRefresh = true;
    RequestIdle(1.0f);
}

// Brings the panes in line with a changed selection. With bRebuild the property bar and the undo
// menu are updated before the call returns; without it the bar follows in an idle step and the
// undo menu is not touched here.
void MainWindow::SelectionChanged(bool bRebuild)
{
    // Only a mark: ServiceAssetPanes attaches the panes later, so several selection changes in a
    // row cost one attach.
    m_bAssetAttachPending = true;
    // The model hears of every change: the outline's node lists and the edited node follow it.
    if (CTreeSubWindow* pSubWindow = GetActiveTreeWindow())
        pSubWindow->GetTreeWindow().CancelPlacementAndFocus(nullptr);
    if (m_pGenerationDock != nullptr)
        m_pGenerationDock->UpdateToolbar();
    if (bRebuild)
    {
        RebuildPropertyBar();
        UpdateUndoMenu();
        return;
    }
    RequestPropertyBarRefresh(true, false);
}

void MainWindow::SetAllSelected(bool bSelected)
{
    if (CTreeSubWindow* pSubWindow = GetActiveTreeWindow())
    {
        pSubWindow->GetTreeWindow().SelectionChanged(bSelected);
        // The window's own selected state is dropped for either value of bSelected.
        // ShowWindowProperties relies on this and sets that state again afterwards.
        pSubWindow->GetTreeWindow().SetSelected(false);
    }
    RequestGenerationEditorRefresh(false, false);
    SelectionChanged(false);
}

void MainWindow::ClearPropertyBar()
{
    if (!isVisible() || m_pPropertyBar == nullptr)
        return;
    // An empty object list followed by a rebuild leaves the bar blank. The refresh marks are not
    // touched, so a rebuild already asked for still fills the bar again.
    m_pPropertyBar->SetObjects({});
    m_pPropertyBar->Rebuild();
}

// Collects the objects to show, lets changed ones update themselves, then hands the list to the
// bar and lays it out. The active tree window supplies the list; the document's own selection is
// used only when there is no such window.
void MainWindow::RebuildPropertyBar()
{
    if (m_pPropertyBar == nullptr)
        return;
    std::vector<ZelPropertyContainer*> apObjects;
    if (auto* pWindow = GetActiveTree())
    {
        // The window's own list: the light, the wind object and the axis come first, then the
        // views' objects and the model's selection, or the window's settings when nothing is.
        std::vector<ZelBase*> apSelected;
        pWindow->GetSelectedObjects(apSelected);
        for (ZelBase* pObject : apSelected)
        {
            // The list holds ZelBase objects, and the bar can only show property containers. The
            // cast gives null for anything else, which is left out.
            if (auto* pContainer = dynamic_cast<ZelPropertyContainer*>(pObject))
                apObjects.push_back(pContainer);
        }
    }
    else if (CTreeDocument* pDocument = GetActiveDocument())
    {
        std::vector<ZelDisplayObject*> apSelection;
        pDocument->GetModel().GetSelection(apSelection, false);
        apObjects.assign(apSelection.begin(), apSelection.end());
        // The window's own settings show while nothing of its scene is selected.
        if (apObjects.empty() && pDocument->IsSelected())
            apObjects.push_back(pDocument);
    }
    // Objects with unseen changes bring themselves up to date first: an update may change which
    // properties they show and asks for this very rebuild. One without any is left alone: a
    // generator's update asks for a compute whatever changed, and a click only selects.
    for (ZelPropertyContainer* pObject : apObjects)
    {
        if (pObject->IsDirty())
            pObject->Refresh();
    }
    // Cleared after the loop above, so that a rebuild asked for by an object's Refresh is covered
    // by this one and does not cause another.
    m_bPropertyBarRebuild = false;
    m_pPropertyBar->SetObjects(apObjects);
    // Mode 0 means no edit mode, and GetManipulatorMode also gives 0 when no tree is open, so the
    // bar then has its normal colours.
    m_pPropertyBar->SetEditModeColors(GetManipulatorMode() != 0);
    m_pPropertyBar->Rebuild();
    ShowPendingPropertyPath();
}

// Brings the group stored by ShowPropertyGroup into view. It is called after both kinds of
// refresh, since either may be the first to run after the request.
void MainWindow::ShowPendingPropertyPath()
{
    if (m_strPendingPropertyPath.isEmpty())
        return;
    // The path is found among laid-out rows; a trailing colon names the group itself.
    m_pPropertyBar->GetToolbox()->Refresh();
    QString strPath = m_strPendingPropertyPath;
    // A loop, because a path may end in more than one colon: "Group:Sub::" becomes "Group:Sub".
    // Colons inside the path stay.
    while (strPath.endsWith(u':'))
        strPath.chop(1);
    m_pPropertyBar->GetToolbox()->ShowPath(strPath);
    // The request is used up here; otherwise each later refresh would take the user back to this
    // group.
    m_strPendingPropertyPath.clear();
}

void MainWindow::ShowWindowProperties()
{
    CTreeSubWindow* pSubWindow = GetActiveTreeWindow();
    if (pSubWindow == nullptr)
        return;
    // The order matters: SetAllSelected also clears the window's own selected state, so
    // SetSelected(true) has to come after it. The rebuild then finds nothing selected but the
    // window and shows its settings.
    SetAllSelected(false);
    pSubWindow->GetTreeWindow().SetSelected(true);
    SelectionChanged(true);
    m_pPropertyDock->show();
    m_pPropertyDock->raise();
}

bool MainWindow::IsRenderingImage()
{
    CTreeSubWindow* pSubWindow = GetActiveTreeWindow();
    return pSubWindow != nullptr && pSubWindow->GetTreeWindow().IsRenderingImage();
}

void MainWindow::RequestPropertyFocus(const QString& strKey)
{
    // The toolbox gets the key at once, while the rebuild waits for an idle step. The caller
    // therefore returns before any row has changed.
    m_pPropertyBar->GetToolbox()->SetPendingKey(strKey);
    RequestPropertyBarRefresh(true, false);
}

void MainWindow::ShowPropertyGroup(const QString& strKey)
{
    // Holds one path only: a second call before the idle step replaces the first. A values-only
    // refresh is enough, as the path is looked up among the rows after it.
    m_strPendingPropertyPath = strKey;
    RequestPropertyBarRefresh(false, false);
}

QString MainWindow::GetPropertyFilterName()
{
    return m_pPropertyBar != nullptr ? m_pPropertyBar->GetFilterName() : QString();
}

void MainWindow::AddFavoriteProperty(const QString& strTypeKey, const QString& strName)
{
    m_pPropertyBar->AddFavorite(strTypeKey, strName);
}

void MainWindow::RemoveFavoriteProperty(const QString& strTypeKey, const QString& strName)
{
    m_pPropertyBar->RemoveFavorite(strTypeKey, strName);
}

void MainWindow::ClearFavoriteProperties(const QString& strTypeKey)
{
    m_pPropertyBar->ClearFavorites(strTypeKey);
}

void MainWindow::EditColor(const QString& strTitle, const QColor& colour, QObject* pReceiver, const char* pszSlot,
                           const QPoint& position)
{
    // Made on first use and then kept for later colours. The window is its parent, so Qt deletes
    // it along with the window.
    if (m_pColorDialog == nullptr)
        m_pColorDialog = new CMiniColorDialog(this);
    m_pColorDialog->Open(strTitle, colour, pReceiver, pszSlot, position);
}

void MainWindow::EditSpline(const std::vector<CSplineProperty*>& apProperties, int nMode, const QPoint& position,
                            float fStart, float fEnd, int nLevel)
{
    GetSplineEditor()->SetCurves(apProperties, nMode, position, fStart, fEnd, nLevel);
}

CSplineEditorDialog* MainWindow::GetSplineEditor()
{
    // Made on first use, never with the window: an OpenGL widget made before the first tree's
    // viewport keeps that viewport from drawing the tree.
    if (m_pSplineEditor == nullptr)
        m_pSplineEditor = new CSplineEditorDialog(this);
    return m_pSplineEditor;
}

bool MainWindow::IsGizmoSpaceToggled()
{
    auto* pWindow = GetActiveTree();
    return pWindow != nullptr && pWindow->IsGizmoSpaceToggled();
}

void MainWindow::ShowHelpText(const QString& strText)
{
    if (m_pPropertyHelp == nullptr)
        return;
    m_pPropertyHelp->setText(strText);
    // An empty text hides the help field instead of leaving a blank one.
    m_pPropertyHelp->setVisible(!strText.isEmpty());
    RequestPropertyBarRefresh(false, false);
}

CNodeManipulator* MainWindow::GetActiveNodeManipulator()
{
    CTreeSubWindow* pWindow = GetActiveTreeWindow();
    return pWindow != nullptr ? pWindow->GetTreeWindow().GetNodeManipulator() : nullptr;
}

void MainWindow::UpdateFreehandPanel()
{
    // The panel is null without a property bar, and also when the bar's freehand panel is missing
    // or of another type. There is nothing to update in these cases.
    if (auto* pPanel = m_pPropertyBar != nullptr ? qobject_cast<CFreehandWidget*>(m_pPropertyBar->GetFreehandPanel())
                                                 : nullptr)
        pPanel->UpdateGUI();
}

// Blocks until the dialog is closed and returns true only if it was accepted. Qt widgets may be
// used on the GUI thread only, so another thread gets false at once, the same answer as a
// dismissed dialog.
bool MainWindow::ShowShaderError(const QString& strMessage, const QString& strSource)
{
    if (!OnGuiThread())
        return false;
    CShaderErrorDialog dialog(strMessage, strSource, this);
    return dialog.exec() == QDialog::Accepted;
}

void MainWindow::ShowContextHelp(ZelPropertyContainer* pSubject, const QString& /*strGroup*/)
{
    // The group is ignored: help is looked up by object, so all groups of one object lead to the
    // same page.
    if (pSubject != nullptr)
        ShowHelpPage(pSubject->GetHelpFile());
}

void MainWindow::SchedulePropertyBarRedraw(float fMilliseconds)
{
    // The rebuild mark is left as it is. With none pending this ends in a refresh of values, and a
    // rebuild asked for earlier still takes place.
    m_bPropertyBarRefresh = true;
    RequestIdle(fMilliseconds);
}

// Shows a modal box with the buttons whose bits are set in nButtons and returns the bit of the one
// clicked. On another thread nobody is asked and the default comes back, so callers must pass a
// default they can act on without an answer.
int MainWindow::ShowMessageBox(int nKind, const QString& strText, int nButtons, int nDefaultButton)
{
    if (!OnGuiThread())
        return nDefaultButton;
    QMessageBox box(static_cast<QMessageBox::Icon>(nKind), QStringLiteral("Arborvane"), strText, QMessageBox::NoButton, this);
    for (const SButton& button : kaButtons)
        if ((nButtons & button.m_nBit) != 0)
            box.addButton(button.m_eButton);
    // A set such as 0 or 2 matches no row and would give a box without buttons. Ok is added then,
    // and clicking it returns 1.
    if (box.buttons().isEmpty())
        box.addButton(QMessageBox::Ok);
    // Compared whole, not bit by bit: the default must be exactly one button. 16 makes Yes the
    // default, while 17 matches no row and leaves the choice to Qt.
    for (const SButton& button : kaButtons)
        if (button.m_nBit == nDefaultButton)
            box.setDefaultButton(button.m_eButton);
    box.exec();
    // If no button was clicked, standardButton gives NoButton. No row matches that, and the
    // default is returned below.
    const QMessageBox::StandardButton eClicked = box.standardButton(box.clickedButton());
    for (const SButton& button : kaButtons)
        if (button.m_eButton == eClicked)
            return button.m_nBit;
    return nDefaultButton;
}

// Runs the wind wizard for a fan; null or an object of another type is ignored. The fan prepares
// the choices, the dialog lets the user change them, and the fan then runs with the result.
// Cancelling the dialog skips the run.
void MainWindow::ShowWindWizard(ZelBase* pWindObject)
{
    auto* pFan = dynamic_cast<CFan*>(pWindObject);
    if (pFan == nullptr)
        return;
    // Vertex colour wind asks nothing: the run only explains where its settings are.
    if (pFan->GetMode() == CFan::knModeLumberyard)
    {
        pFan->RunWindWizard(SWindWizardChoices());
        return;
    }
    SWindWizardChoices prepared;
    pFan->PrepareWindWizard(prepared);
    std::vector<QString> astrNames;
    if (CTreeDocument* pDocument = GetActiveDocument())
    {
        // A null generator still adds an empty name, so that each name keeps the position of its
        // generator in the model's list.
        for (const CGenerator* pGenerator : pDocument->GetModel().GetGenerators())
            astrNames.push_back(pGenerator != nullptr ? pGenerator->GetName() : QString());
    }
    CWindWizardDialog dialog(pFan->GetMode() != CFan::knModeVfx, this);
    dialog.AddGeneratorRows(prepared, astrNames);
    if (dialog.exec() != QDialog::Accepted)
        return;
    pFan->RunWindWizard(dialog.GetChoices());
    // The run works on the fan itself, so both the property rows and the view have to catch up
    // with it.
    RequestPropertyBarRefresh(true, false);
    RequestRedraw();
}

// This and the three calls below differ only in the icon. Button bits, the default and the answer
// on other threads follow ShowMessageBox.
int MainWindow::ShowInformation(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessageBox(QMessageBox::Information, strText, nButtons, nDefaultButton);
}

int MainWindow::ShowQuestion(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessageBox(QMessageBox::Question, strText, nButtons, nDefaultButton);
}

int MainWindow::ShowWarning(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessageBox(QMessageBox::Warning, strText, nButtons, nDefaultButton);
}

int MainWindow::ShowError(const QString& strText, int nButtons, int nDefaultButton)
{
    return ShowMessageBox(QMessageBox::Critical, strText, nButtons, nDefaultButton);
}

ZelProperty* MainWindow::CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                              bool /*bSaved*/)
{
    return CreateGeneratorRowProperty(nKind, pContainer, strKey);
}

float MainWindow::GetSceneUnitsScale()
{
    return m_preferences.m_fSceneUnitScale;
}

// Returns true when the action may go ahead. If the user has turned the warning off, or on a
// thread that cannot show a box, the answer is true without a question.
bool MainWindow::ConfirmEditLoss(int nCount)
{
    if (!m_preferences.m_bWarnAboutNodeEditLosses || !OnGuiThread())
        return true;
    QString strText = nCount == 1 ? QStringLiteral("This action will result in the loss of 1 node/freehand edit\nand cannot be undone.")
                                  : QStringLiteral("This action will result in the loss of %1 node/freehand edits\nand cannot be undone.").arg(nCount);
    strText += QStringLiteral("\n\nContinue?");
    QMessageBox box(QMessageBox::Question, QStringLiteral("Arborvane"), strText, QMessageBox::Yes | QMessageBox::No, this);
    QPushButton* pAlways = box.addButton(tr("Always Yes"), QMessageBox::YesRole);
    box.exec();
    if (box.clickedButton() == pAlways)
    {
        // SetPreferences receives a whole set, not one value. The preferences are therefore
        // brought up to date before the copy is taken, or the copy could put back old values of
        // the others.
        CatchUpPreferences();
        CAppPreferences preferences = m_preferences;
        preferences.m_bWarnAboutNodeEditLosses = false;
        SetPreferences(preferences);
        return true;
    }
    // "Always Yes" had to be handled before this: it is a custom button, and standardButton gives
    // NoButton for it. Anything but Yes counts as a refusal.
    return box.standardButton(box.clickedButton()) == QMessageBox::Yes;
}

void MainWindow::SetThreadCount(bool bMultithreaded)
{
    // The model asks for all processors again after every compute; the user's choice of one holds.
    const bool bAll = bMultithreaded && m_preferences.m_bMultithreaded;
    // With 8 processors this sets 8 threads if both the caller and the preference allow it, and
    // otherwise 1. OpenMP applies the number to parallel regions that the calling thread starts
    // afterwards.
    omp_set_num_threads(bAll ? std::max(1, omp_get_num_procs()) : 1);
}

double MainWindow::GetTime()
{
    // Nanoseconds to seconds: 1500000000 becomes 1.5. The conversion to double comes first, which
    // keeps the fraction.
    return double(m_clock.nsecsElapsed()) * 1e-9;
}

bool MainWindow::IsCtrlDown()
{
    // queryKeyboardModifiers asks for the present state of the keys instead of the one at the last
    // event received, so a key pressed while another program had the focus is seen too. The Shift
    // and Alt queries below do the same.
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ControlModifier) != 0;
}

bool MainWindow::IsShiftDown()
{
    return (QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier) != 0;
}

bool MainWindow::IsAltDown()
{
    return (QGuiApplication::queryKeyboardModifiers() & Qt::AltModifier) != 0;
}

SNavigationInput MainWindow::GetNavigationInput()
{
    SNavigationInput input;
    const Qt::MouseButtons eButtons = QGuiApplication::mouseButtons();
    input.m_bLeft = (eButtons & Qt::LeftButton) != 0;
    // The back and forward side buttons count as the middle button, so they can navigate on a
    // mouse whose wheel is awkward to press.
    input.m_bMiddle = (eButtons & (Qt::MiddleButton | Qt::BackButton | Qt::ForwardButton)) != 0;
    input.m_bRight = (eButtons & Qt::RightButton) != 0;
    const Qt::KeyboardModifiers eModifiers = QGuiApplication::queryKeyboardModifiers();
    input.m_bAlt = (eModifiers & Qt::AltModifier) != 0;
    input.m_bCtrl = (eModifiers & Qt::ControlModifier) != 0;
    input.m_bShift = (eModifiers & Qt::ShiftModifier) != 0;
    input.m_nScheme = m_preferences.m_eControlScheme;
    return input;
}

// Upper and lower case are the same key: 'w' and 'W' both look up 87. The cast to unsigned char is
// needed because toupper is undefined for negative characters.
bool MainWindow::IsKeyDown(char chKey)
{
    // Qt's codes of the space bar, digits and letters are their upper-case characters.
    const int nKey = int(static_cast<unsigned char>(std::toupper(static_cast<unsigned char>(chKey))));
    return m_setHeldKeys.count(nKey) != 0;
}

// Tells whether the user is dragging a value or something in the view, as opposed to navigating.
// The focus decides first: a value editor that holds it counts as being dragged. Otherwise the
// tree window's own state gives the answer.
bool MainWindow::IsInteracting()
{
    // A left-button drag without the navigation combination.
    CTreeSubWindow* pTree = GetActiveTreeWindow();
    if (pTree == nullptr || !GetInteractionState(0) || GetInteractionState(1))
        return false;
    QWidget* pFocus = QApplication::focusWidget();
    if (qobject_cast<CScrollableToolbox*>(pFocus) != nullptr)
        return true;
    // A spin box's line edit may hold the focus for it.
    for (QWidget* pWidget : {pFocus, pFocus != nullptr ? pFocus->parentWidget() : nullptr})
    {
        // qobject_cast accepts null, so with no focus widget both rounds pass and the view is
        // asked.
        if (qobject_cast<QAbstractSpinBox*>(pWidget) != nullptr || qobject_cast<QAbstractSlider*>(pWidget) != nullptr ||
            qobject_cast<CThumbWheel*>(pWidget) != nullptr || qobject_cast<CBezierSplineEditor*>(pWidget) != nullptr)
            return true;
    }
    return pTree->GetTreeWindow().IsManipulatingView();
}

float MainWindow::GetDevicePixelRatio(bool bApply)
{
    return bApply ? float(devicePixelRatioF()) : 1.0f;
}

void MainWindow::OpenUrl(const QString& strUrl)
{
    QDesktopServices::openUrl(QUrl(strUrl));
}

void MainWindow::ShowHelpPage(const QString& strPage)
{
    // No page: the manual's first page.
    OpenUrl(QStringLiteral("https://arborvane.org/manual/") + strPage);
}

void MainWindow::BeginWaitCursor()
{
    // Qt keeps override cursors on a stack, so begin and end calls may be nested. Each begin needs
    // its own end, or the wait cursor stays.
    if (OnGuiThread())
        QApplication::setOverrideCursor(Qt::WaitCursor);
}

void MainWindow::EndWaitCursor()
{
    // With an empty stack there is nothing to take back, so a surplus end call does nothing.
    if (OnGuiThread() && QApplication::overrideCursor() != nullptr)
        QApplication::restoreOverrideCursor();
}

// ---- Progress ----

bool MainWindow::BeginProgress(const QString& strTitle, int nTotal, bool bFlag)
{
    // True means "carry on": work on another thread runs without a progress window.
    if (!OnGuiThread())
        return true;
    // There is one progress window at a time; a new operation replaces the one before.
    delete m_pProgress;
    // A total of 0 or less becomes 1, so that the range is not empty.
    m_pProgress = new CProgressDialog(this, std::max(1, nTotal), true);
    // The dialog is also the context object of the timer below. If it is deleted within the 500
    // milliseconds, Qt drops the call and no window appears.
    m_pProgress->SetProgress(0, strTitle);
    // Short operations finish before the window would show.
    QTimer::singleShot(500, m_pProgress, &QWidget::show);
    return true;
}

// Returns false once the user has cancelled, and the caller is expected to stop then. Without a
// window, or on another thread, there is nothing to cancel and the answer is true.
bool MainWindow::StepProgress(int nIndex, const QString& strText)
{
    if (m_pProgress == nullptr || !OnGuiThread())
        return true;
    // An empty text keeps the label that is already showing, so a caller can move the bar alone.
    m_pProgress->SetProgress(nIndex, strText.isEmpty() ? m_pProgress->GetLabel()->text() : strText);
    return !m_pProgress->IsCancelled();
}

void MainWindow::EndProgress()
{
    if (!OnGuiThread())
        return;
    delete m_pProgress;
}

bool MainWindow::ContinueOperation(int nProgress, const QString& strStatus)
{
    if (m_pProgress == nullptr)
        return true;
    return StepProgress(nProgress, strStatus);
}

QVariant MainWindow::GetStoredSetting(const QString& strKey)
{
    // A key that was never stored gives an invalid QVariant, which callers can test for or convert
    // to a default.
    return QSettings().value(strKey);
}

void MainWindow::SetStoredSetting(const QString& strKey, const QVariant& value)
{
    // Qt shares the data between QSettings objects of one process, so the next GetStoredSetting
    // sees the new value even though this object is gone.
    QSettings().setValue(strKey, value);
}

void MainWindow::RemoveControlPointHelpers()
{
    if (auto* pWindow = GetActiveTree())
        pWindow->RemoveAllControlPoints();
}

bool MainWindow::IsActiveDocumentLoading()
{
    CTreeDocument* pDocument = GetActiveDocument();
    return pDocument != nullptr && pDocument->IsLoadingModel();
}

int MainWindow::GetVertexAttributeLayout()
{
    // Workers may ask: the active document changes on the interface thread only, never during a
    // compute, and the code is atomic.
    const CTreeWindow* pWindow = GetActiveTree();
    return pWindow != nullptr ? pWindow->GetWindMode() : WIND_KIND_NONE;
}

float MainWindow::GetNormalsLength()
{
    auto* pWindow = GetActiveTree();
    return pWindow != nullptr ? pWindow->GetNormalsLength() : 1.0f;
}

int MainWindow::GetManipulatorMode()
{
    auto* pWindow = GetActiveTree();
    // Without a tree the mode is 0, which RebuildPropertyBar reads as not editing.
    return pWindow != nullptr ? pWindow->GetManipulatorMode() : 0;
}

int MainWindow::GetManipulatorKind()
{
    auto* pWindow = GetActiveTree();
    return pWindow != nullptr ? pWindow->GetActiveTool() : 6;
}
