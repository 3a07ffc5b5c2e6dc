#include "app/MainWindow.h"

#include "app/CConsoleDock.h"
#include "app/CTreeSubWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/render/CGrowthWizardDialog.h"
#include "gui/render/CTimelineDockWidget.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "scene/wind/CFan.h"

#include <QDockWidget>
#include <QMenu>

void MainWindow::CreateTimelineDock()
{
    auto* pDock = new QDockWidget(tr("Timeline"), this);
    pDock->setObjectName(QStringLiteral("TimelineDockWidget"));
    m_pTimeline = new CTimelineDockWidget(pDock);
    m_pTimeline->SetGrowthWizardCommand([this] { SlotGrowthWizard(); });
    pDock->setWidget(m_pTimeline);
    RegisterDock(pDock, Qt::BottomDockWidgetArea, true);
    // Under the console rather than beside it: the strip wants the window's width.
    splitDockWidget(m_pConsole, pDock, Qt::Vertical);
    pDock->hide();
}

void MainWindow::AddTimelineCommands(QMenu* pTools)
{
    pTools->addAction(tr("Growth Wizard..."), this, &MainWindow::SlotGrowthWizard);
    pTools->addAction(tr("Wind Wizard..."), this, [this] {
        if (CTreeDocument* pDocument = GetActiveDocument())
            ShowWindWizard(pDocument->GetModel().GetFan());
    });
    pTools->addSeparator();
}

void MainWindow::ServiceTimeline(bool bIdle)
{
    if (m_pTimeline == nullptr)
        return;
    const bool bPlaying = m_pTimeline->Tick();
    if (bIdle)
        m_pTimeline->Refresh();
    // Playback steps on both timers, each re-armed at once while it runs.
    if (bPlaying && bIdle)
        RequestIdle(1.0f);
    else if (bPlaying)
        RequestRedraw();
}

void MainWindow::RefreshTimeline()
{
    if (m_pTimeline != nullptr)
        m_pTimeline->Refresh();
}

void MainWindow::GetTimelineRange(std::uint32_t& uiStart, std::uint32_t& uiEnd) const
{
    if (m_pTimeline == nullptr)
        return;
    uiStart = m_pTimeline->GetFirstFrame();
    uiEnd = m_pTimeline->GetLastFrame();
}

void MainWindow::SetTimelineFrame(std::uint32_t uiFrame)
{
    if (m_pTimeline != nullptr)
        m_pTimeline->SetFrame(uiFrame);
}

void MainWindow::SlotGrowthWizard()
{
    CGrowthWizardDialog dialog;
    if (dialog.exec() != QDialog::Accepted)
        return;
    const bool bReveal = dialog.IsRevealStyle();
    CTreeDocument* pDocument = GetActiveDocument();
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->ConvertBatchedLeaves();
    if (pDocument != nullptr)
    {
        // The model's own step records nothing: one step, apart from the conversions, undoes it
        // together with the growth switch, which the document's record carries.
        pDocument->FinalizeUndoStep();
        AddUndo(pDocument, QStringLiteral("Growth wizard"), false);
        for (CGenerator* pGenerator : pDocument->GetModel().GetGenerators())
            AddUndo(pGenerator, QStringLiteral("Growth wizard"), false);
    }
    if (m_pTimeline != nullptr)
    {
        m_pTimeline->EnableGrowth();
        // The tree now grows from nothing at the timeline's start: the strip that plays it shows.
        if (auto* pDock = qobject_cast<QDockWidget*>(m_pTimeline->parentWidget()))
        {
            pDock->show();
            pDock->raise();
        }
    }
    if (pDocument != nullptr)
    {
        pDocument->GetModel().RunGrowthWizard(bReveal);
        pDocument->FinalizeUndoStep();
        UpdateUndoMenu();
    }
    RequestPropertyBarRefresh(true, false);
    RequestRedraw();
}
