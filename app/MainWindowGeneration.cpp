#include "app/MainWindow.h"

#include "app/CTreeSubWindow.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CDisplaySystemWidget.h"

#include <QDockWidget>

void MainWindow::CreateGenerationDock()
{
    auto* pDock = new QDockWidget(tr("Generation"), this);
    pDock->setObjectName(QStringLiteral("GenerationDockWidget"));
    m_pGenerationView = new CDisplaySystemWidget(pDock, CTreeSubWindow::ViewportFormat(),
                                                 CDisplaySystemWidget::EKind::GenerationEditor);
    m_pGenerationView->setObjectName(QStringLiteral("GenerationView"));
    m_pGenerationView->setMinimumSize(200, 160);
    m_pGenerationEditor = new CGenerationEditor;
    m_pGenerationView->SetDisplaySystem(m_pGenerationEditor);
    m_pGenerationEditor->SetWidget(m_pGenerationView);
    pDock->setWidget(m_pGenerationView);
    RegisterDock(pDock, Qt::LeftDockWidgetArea, false);
}

void MainWindow::RequestGenerationEditorRefresh(bool bFull, bool /*bLayoutNow*/)
{
    m_bGenerationArrangePending = m_bGenerationArrangePending || bFull;
    m_bGenerationRefreshPending = true;
    RequestIdle(1.0f);
}

void MainWindow::RefreshGenerationEditorLayout()
{
    if (m_pGenerationEditor != nullptr)
        m_pGenerationEditor->ComputeLayout();
    RequestGenerationEditorRefresh(false, false);
}

void MainWindow::ServiceGenerationEditor()
{
    if (m_pGenerationEditor == nullptr)
        return;
    if (m_bGenerationArrangePending)
    {
        m_bGenerationArrangePending = false;
        m_pGenerationEditor->ArrangeLayout();
    }
    const bool bGliding = m_pGenerationEditor->AnimationStep();
    if (bGliding || m_bGenerationRefreshPending)
        m_pGenerationView->update();
    m_bGenerationRefreshPending = false;
    // The glide runs on the idle timer, not a timer of its own.
    if (bGliding)
        RequestIdle(1.0f);
}
