#pragma once

#include "gui/kit/CDisplaySystemWidget.h"

#include <QWidget>

class QToolBar;

// A viewport framed for an MDI sub-window or a dock: a tool bar, a wrapping row of ribbon buttons
// and a sunken frame around the display-system widget. It never closes by itself; its owner
// deletes it, and with it the viewport and the display system it hosts.
class CDisplaySystemGroupWidget : public QWidget
{
    Q_OBJECT

public:
    CDisplaySystemGroupWidget(ZelDisplaySystem* pDisplaySystem, QWidget* pParent, const QSurfaceFormat& format,
                              CDisplaySystemWidget::EKind eKind);

    QToolBar* GetToolBar() const { return m_pToolBar; }
    CDisplaySystemWidget* GetDisplayWidget() const { return m_pDisplayWidget; }
    QWidget* GetRibbon() const { return m_pRibbon; }

    QSize sizeHint() const override;

protected:
    void closeEvent(QCloseEvent* pEvent) override;

private:
    QToolBar* m_pToolBar = nullptr;
    CDisplaySystemWidget* m_pDisplayWidget = nullptr;
    QWidget* m_pRibbon = nullptr;
};
