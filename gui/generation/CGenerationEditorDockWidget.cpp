/*
 * Builds the generation dock around the editor's view and passes its button clicks on to the
 * editor, the model, the application or the host. The constructor creates just the bare widget;
 * BuildRibbon makes the editor, frame and buttons later, so the slots check for an editor before
 * they use it. UpdateToolbar then keeps enabled states, counts and the upgrade button in step with
 * the document and model, and has to be called again when these change. The scene-object buttons
 * share one path, which asks the host for a menu by kind.
 */
#include "gui/generation/CGenerationEditorDockWidget.h"

#include "framework/ZelSysApp.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/generation/CGenerationEditorHost.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CMenuButton.h"
#include "gui/kit/CSVGIconEngine.h"
#include "gui/kit/PaneMinimumWidth.h"
#include "model/CTreeModel.h"

#include <QAction>
#include <QCursor>
#include <QHBoxLayout>
#include <QLayout>
#include <QMenu>
#include <QSettings>
#include <QSpacerItem>
#include <QToolBar>
#include <QVBoxLayout>

namespace
{

// Gives ribbon and tool bar buttons one look. TButton needs a constructor taking text and parent
// plus the QPushButton setters. The parent owns the button, and the shared object name lets a
// style sheet address them all.
template <typename TButton>
TButton* DockButton(QWidget* pParent, const QString& strText, const char* pIcon, const QString& strToolTip)
{
    auto* pButton = new TButton(strText, pParent);
    pButton->setObjectName(QStringLiteral("RibbonButton"));
    pButton->setFlat(true);
    pButton->setCheckable(false);
    pButton->setIcon(CSVGIconEngine::Icon(QLatin1String(pIcon), Qt::transparent));
    pButton->setToolTip(strToolTip);
    return pButton;
}

// A QToolBar has no stretch of its own, so an empty expanding widget takes the spare width. One at
// each end shares that width evenly and centres what lies between.
QWidget* DockToolbarStretch(QWidget* pParent)
{
    auto* pStretch = new QWidget(pParent);
    pStretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return pStretch;
}

} // namespace

CGenerationEditorDockWidget::CGenerationEditorDockWidget(QWidget* pParent)
    : QWidget(pParent)
{
    setObjectName(QStringLiteral("Generation"));
    // The width of 275 is also the value given to SetPaneMinimumWidth below; change them together.
    setMinimumSize(275, 150);
}

// Works before and after BuildRibbon. A host set early is kept and handed over when the editor is
// created, and a later one goes to the existing editor at once.
void CGenerationEditorDockWidget::SetHost(CGenerationEditorHost* pHost)
{
    m_pHost = pHost;
    if (m_pEditor != nullptr)
        m_pEditor->SetHost(pHost);
}

// Takes effect once: a second call finds the editor and returns. The order matters, as the editor
// is needed for the frame, the frame supplies ribbon, tool bar and display widget, and
// UpdateToolbar needs the buttons.
void CGenerationEditorDockWidget::BuildRibbon(const QSurfaceFormat& format)
{
    if (m_pEditor != nullptr)
        return;
    setContentsMargins(0, 0, 0, 4);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);

    m_pEditor = new CGenerationEditor;
    m_pEditor->SetHost(m_pHost);
    m_pFrame = new CDisplaySystemGroupWidget(m_pEditor, this, format, CDisplaySystemWidget::EKind::GenerationEditor);
    m_pFrame->setAcceptDrops(true);
    // The display widget exists only once the frame has been made, so the editor learns of it here
    // and not when it is created.
    m_pEditor->SetWidget(m_pFrame->GetDisplayWidget());

    QWidget* pRibbon = m_pFrame->GetRibbon();
    // A widget can have only one layout, and Qt refuses a second while the first is there.
    // Deleting the layout does not delete the widgets it arranged.
    delete pRibbon->layout();
    auto* pRibbonLayout = new QHBoxLayout(pRibbon);
    pRibbonLayout->setContentsMargins(4, 4, 4, 4);
    pRibbonLayout->setSpacing(4);
    const QString strActionsTip = tr("Click here for a menu of generator operations.");
    m_pAddButton = DockButton<CMenuButton>(
        pRibbon, tr("Add"), "plus-square",
        tr("Add geometry to the model based on a set of predefined templates.  Once a template has been added,\n"
           "select any of the new generators to edit the model."));
    m_pActionsButton = DockButton<CMenuButton>(pRibbon, tr("Actions"), "cursor-click", strActionsTip);
    m_pRandomizeButton = DockButton<QPushButton>(
        pRibbon, tr("Randomize"), "dice-five",
        tr("Randomize the currently selected generators. The entire model will be randomized if none are selected."));
    m_pUpgradeButton = DockButton<QPushButton>(pRibbon, tr("Upgrade"), "clock-clockwise",
                                               tr("Replace old generators with their new, upgraded equivalents."));
    // Starts hidden; UpdateToolbar shows it when the model has legacy generators.
    m_pUpgradeButton->hide();
    m_pOptionsButton = DockButton<CMenuButton>(pRibbon, QString(), "gear", strActionsTip);
    pRibbonLayout->addWidget(m_pAddButton);
    pRibbonLayout->addWidget(m_pActionsButton);
    pRibbonLayout->addWidget(m_pRandomizeButton);
    pRibbonLayout->addWidget(m_pUpgradeButton);
    // The expanding spacer pushes the options button to the far end of the ribbon.
    pRibbonLayout->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    pRibbonLayout->addWidget(m_pOptionsButton);
    connect(m_pAddButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::slotAdd);
    connect(m_pActionsButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::SlotGeneratorActions);
    connect(m_pRandomizeButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::slotRandomize);
    connect(m_pUpgradeButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::SlotUpgrade);
    connect(m_pOptionsButton, &QPushButton::clicked, this, &CGenerationEditorDockWidget::SlotOptions);

    // The tool bar goes below the view, its buttons centred between two stretches.
    QToolBar* pToolBar = m_pFrame->GetToolBar();
    QLayout* pFrameLayout = m_pFrame->layout();
    pFrameLayout->removeWidget(pToolBar);
    pFrameLayout->addWidget(pToolBar);
    pToolBar->addWidget(DockToolbarStretch(pToolBar));
    // Each row holds the address of the member to fill, so the loop can create the button and
    // store it in its field. The order of the rows is the order on the tool bar.
    const std::tuple<CMenuButton**, const char*, QString, void (CGenerationEditorDockWidget::*)()> aTools[] = {
        {&m_pForcesButton, "magnet", tr("Forces"), &CGenerationEditorDockWidget::SlotForces},
        {&m_pCollisionObjectsButton, "intersect-three", tr("Collision objects"),
         &CGenerationEditorDockWidget::SlotCollisionObjects},
        {&m_pSceneCamerasButton, "camera", tr("Scene cameras"), &CGenerationEditorDockWidget::SlotSceneCameras},
        {&m_pProjectorsButton, "projector", tr("Projectors"), &CGenerationEditorDockWidget::SlotProjectors},
        {&m_pMeshHelpersButton, "line-segment", tr("Mesh helpers"), &CGenerationEditorDockWidget::SlotMeshHelpers}};
    bool bFirst = true;
    for (const auto& [ppButton, pIcon, strTip, pSlot] : aTools)
    {
        // Separators go between buttons and not before the first, so five buttons get four. Each
        // separator's widget is named so that a style sheet can address it.
        if (!bFirst)
        {
            QAction* pSeparator = pToolBar->addSeparator();
            if (QWidget* pSpacer = pToolBar->widgetForAction(pSeparator))
                pSpacer->setObjectName(QStringLiteral("ToolbarSpacer"));
        }
        bFirst = false;
        *ppButton = DockButton<CMenuButton>(pToolBar, QString(), pIcon, strTip);
        pToolBar->addWidget(*ppButton);
        connect(*ppButton, &QPushButton::clicked, this, pSlot);
    }
    pToolBar->addWidget(DockToolbarStretch(pToolBar));

    // Brings the count texts and the upgrade button up to date before the minimum width is worked
    // out from the ribbon.
    UpdateToolbar();
    pLayout->addWidget(m_pFrame);
    SetPaneMinimumWidth(this, pRibbon, 275);
}

// Sets all button states afresh from the application, document and model, so it can be called at
// any time and repeatedly. BuildRibbon sets all buttons in one go, so a null add button means that
// none exist yet.
void CGenerationEditorDockWidget::UpdateToolbar()
{
    if (m_pAddButton == nullptr)
        return;
    ZelSysApp* pApp = ZelSysApp::Get();
    const bool bDocument = pApp != nullptr && pApp->GetActiveDocument() != nullptr;
    // Adding and randomizing need manipulator mode 0 as well as a document; the other buttons do
    // not look at the mode.
    const bool bIdle = pApp != nullptr && pApp->GetManipulatorMode() == 0;
    m_pAddButton->setEnabled(bDocument && bIdle);
    m_pOptionsButton->setEnabled(bDocument);
    m_pActionsButton->setEnabled(bDocument && m_pEditor->HasSelectedGenerator());
    m_pRandomizeButton->setEnabled(bDocument && bIdle);
    for (CMenuButton* pButton : {m_pForcesButton, m_pCollisionObjectsButton, m_pSceneCamerasButton,
                                 m_pProjectorsButton, m_pMeshHelpersButton})
        pButton->setEnabled(bDocument);
    bool bSpines = false;
    bool bLeaves = false;
    const bool bLegacy = m_pEditor->FindLegacyGenerators(bSpines, bLeaves);
    // Equal values mean a mismatch: hidden while legacy generators exist (true and true), or shown
    // while there are none (false and false). Just then is the button switched and the pane's
    // minimum width set again, as the ribbon's needs have changed. isHidden is the right test
    // because isVisible is also false when the dock itself is not on screen.
    if (m_pUpgradeButton->isHidden() == bLegacy)
    {
        m_pUpgradeButton->setVisible(bLegacy);
        SetPaneMinimumWidth(this, m_pFrame->GetRibbon(), 275);
    }
    // Being shown depends on the search's return value, being clickable on the two flags it fills
    // in.
    m_pUpgradeButton->setEnabled(bSpines || bLeaves);

    // Without a model the texts stay as they were; the buttons themselves have been set above.
    const CTreeModel* pModel = m_pEditor->GetModel();
    if (pModel == nullptr)
        return;
    // The mesh helper count is half the number of geo captures, so six entries show as 3. Integer
    // division drops an odd one.
    const std::pair<CMenuButton*, size_t> aCounts[] = {
        {m_pForcesButton, pModel->GetForces().size()},
        {m_pCollisionObjectsButton, pModel->GetCollisionObjects().size()},
        {m_pSceneCamerasButton, pModel->GetSceneCameras().size()},
        {m_pProjectorsButton, pModel->GetProjectors().size()},
        {m_pMeshHelpersButton, pModel->GetGeoCaptures().size() / 2}};
    for (const auto& [pButton, nCount] : aCounts)
    {
        const QString strText = QString::number(nCount);
        pButton->setText(strText);
        // Some styles widen every push button with text; the five must fit the dock's narrowest width.
        pButton->setMaximumWidth(pButton->iconSize().width() + pButton->fontMetrics().horizontalAdvance(strText) + 28);
    }
}

void CGenerationEditorDockWidget::slotZoomAll()
{
    if (m_pEditor != nullptr)
        m_pEditor->Zoom(0);
}

void CGenerationEditorDockWidget::slotRename()
{
    if (ZelSysApp* pApp = ZelSysApp::Get(); pApp != nullptr && m_pEditor != nullptr)
        pApp->RenameSelection();
}

void CGenerationEditorDockWidget::slotArrange()
{
    if (m_pEditor != nullptr)
        m_pEditor->ArrangeLayout();
}

void CGenerationEditorDockWidget::slotRandomize()
{
    if (m_pEditor != nullptr)
        m_pEditor->SlotRandomize();
}

// Clears the model's node edits; layout and zoom are not touched.
void CGenerationEditorDockWidget::slotReset()
{
    if (m_pEditor != nullptr && m_pEditor->GetModel() != nullptr)
        m_pEditor->GetModel()->ClearNodeEdits();
}

void CGenerationEditorDockWidget::slotAdd()
{
    if (m_pEditor != nullptr)
        m_pEditor->ShowAddMenu();
}

void CGenerationEditorDockWidget::slotTarget()
{
    if (m_pEditor != nullptr && m_pEditor->GetModel() != nullptr)
        m_pEditor->GetModel()->TargetSelectedGenerators();
}

void CGenerationEditorDockWidget::slotLock()
{
    if (m_pEditor != nullptr && m_pEditor->GetModel() != nullptr)
        m_pEditor->GetModel()->ToggleLockSelectedGenerators();
}

void CGenerationEditorDockWidget::slotDelete()
{
    if (m_pEditor != nullptr)
        m_pEditor->DeleteSelection();
}

void CGenerationEditorDockWidget::slotToggleVisibility()
{
    if (m_pEditor != nullptr)
        m_pEditor->SlotToggleVisibility();
}

// Offers the three orientations at the pointer with the current one ticked. Closing the menu
// without a choice leaves the orientation alone, but the settings are still written and the
// refresh still requested.
void CGenerationEditorDockWidget::SlotWindowLayout()
{
    if (m_pEditor == nullptr)
        return;
    QMenu menu;
    const bool bAuto = CGenerationEditor::IsAutomaticOrientation();
    const bool bLandscape = CGenerationEditor::IsLandscape();
    const std::pair<QString, CGenerationEditor::EOrientation> aChoices[] = {
        {tr("Portrait"), CGenerationEditor::EOrientation::Portrait},
        {tr("Landscape"), CGenerationEditor::EOrientation::Landscape},
        {tr("Automatic"), CGenerationEditor::EOrientation::Automatic}};
    for (const auto& choice : aChoices)
    {
        QAction* pAction = menu.addAction(choice.first);
        pAction->setCheckable(true);
        pAction->setData(int(choice.second));
    }
    // The index follows the order of aChoices, so the two must change together. Automatic wins
    // over the landscape flag: with both set, entry 2 is ticked.
    menu.actions()[bAuto ? 2 : (bLandscape ? 1 : 0)]->setChecked(true);
    if (QAction* pChosen = menu.exec(QCursor::pos()))
        m_pEditor->SetOrientation(CGenerationEditor::EOrientation(pChosen->data().toInt()));
    QSettings settings;
    settings.setValue(QStringLiteral("preferences/generation_editor_landscape"), CGenerationEditor::IsLandscape());
    settings.setValue(QStringLiteral("preferences/generation_editor_auto_landscape"),
                      CGenerationEditor::IsAutomaticOrientation());
    // The zoom is left to the next Draw, which settles an automatic orientation first and then
    // fits the view.
    m_pEditor->SetZoomPending();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestGenerationEditorRefresh(false, false);
}

void CGenerationEditorDockWidget::SlotOptions()
{
    if (m_pEditor != nullptr)
        m_pEditor->ShowBackgroundMenu(true);
}

void CGenerationEditorDockWidget::SlotUpgrade()
{
    if (m_pEditor != nullptr)
        m_pEditor->SlotUpgradeLegacyGenerators();
}

void CGenerationEditorDockWidget::SlotGeneratorActions()
{
    if (m_pEditor != nullptr)
        m_pEditor->ShowGeneratorMenu(true);
}

// The kind travels as an int because the header only forward-declares the host class and so cannot
// name its nested enum. Focus goes to the view in either case, whether or not the host could show
// a menu.
void CGenerationEditorDockWidget::ShowSceneObjectMenu(int nKind)
{
    if (m_pEditor == nullptr)
        return;
    if (m_pHost != nullptr && m_pHost->HasActiveTreeWindow())
        m_pHost->ShowSceneObjectMenu(CGenerationEditorHost::ESceneObjectMenu(nKind));
    m_pFrame->GetDisplayWidget()->setFocus();
}

void CGenerationEditorDockWidget::SlotForces()
{
    ShowSceneObjectMenu(int(CGenerationEditorHost::ESceneObjectMenu::Forces));
}

void CGenerationEditorDockWidget::SlotCollisionObjects()
{
    ShowSceneObjectMenu(int(CGenerationEditorHost::ESceneObjectMenu::CollisionObjects));
}

void CGenerationEditorDockWidget::SlotSceneCameras()
{
    ShowSceneObjectMenu(int(CGenerationEditorHost::ESceneObjectMenu::SceneCameras));
}

void CGenerationEditorDockWidget::SlotProjectors()
{
    ShowSceneObjectMenu(int(CGenerationEditorHost::ESceneObjectMenu::Projectors));
}

void CGenerationEditorDockWidget::SlotMeshHelpers()
{
    ShowSceneObjectMenu(int(CGenerationEditorHost::ESceneObjectMenu::MeshHelpers));
}
