#include "app/CTreeSubWindow.h"

#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/treewindow/CTreeWindow.h"

#include <QFileInfo>
#include <QSurfaceFormat>
#include <QVBoxLayout>

// The views draw with the fixed-function pipeline beside their shaders, so they ask for the
// compatibility profile, with depth and stencil for picking and outlines.
namespace
{
// Multisampling of the views made from now on: the preference, set by the main window.
int s_nViewportSamples = 0;
} // namespace

void CTreeSubWindow::SetViewportSamples(int nSamples)
{
    s_nViewportSamples = nSamples == 2 || nSamples == 4 || nSamples == 8 ? nSamples : 0;
}

QSurfaceFormat CTreeSubWindow::ViewportFormat()
{
    QSurfaceFormat format;
    format.setProfile(QSurfaceFormat::CompatibilityProfile);
    format.setDepthBufferSize(24);
    format.setStencilBufferSize(8);
    // A driver without multisampling gives a plain buffer instead.
    if (s_nViewportSamples > 0)
        format.setSamples(s_nViewportSamples);
    return format;
}

CTreeSubWindow::CTreeSubWindow(QWidget* pParent) : QWidget(pParent), m_pWindow(new CTreeWindow)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    auto* pLayout = new QVBoxLayout(this);
    pLayout->setContentsMargins(0, 0, 0, 0);
    // The frame owns the viewport, and the viewport the window: closing the sub-window deletes all three.
    m_pFrame = new CDisplaySystemGroupWidget(m_pWindow, this, ViewportFormat(), CDisplaySystemWidget::EKind::TreeWindow);
    m_pWindow->SetHostWidget(m_pFrame->GetDisplayWidget());
    m_pWindow->BuildToolbar(m_pFrame);
    pLayout->addWidget(m_pFrame);
    setMinimumSize(320, 240);
}

CTreeSubWindow::~CTreeSubWindow() = default;

CTreeDocument& CTreeSubWindow::GetDocument()
{
    return *m_pWindow;
}

CTreeWindow& CTreeSubWindow::GetTreeWindow()
{
    return *m_pWindow;
}

QString CTreeSubWindow::Title() const
{
    const QString& strFile = m_pWindow->GetFileName();
    // A copy of an installed sample keeps the sample's name until it is saved elsewhere.
    QString strTitle = strFile.isEmpty() ? QStringLiteral("New Arborvane") : QFileInfo(strFile).fileName();
    if (m_pWindow->IsChanged() || (m_bUntitled && strFile.isEmpty()))
        strTitle += QLatin1Char('*');
    return strTitle;
}

void CTreeSubWindow::UpdateTitle()
{
    setWindowTitle(Title());
}
