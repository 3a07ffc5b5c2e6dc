#pragma once

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CPropertyBar.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/MainWindowEditAction.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCoreApplication>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The running main window with one tree of two branch generators, Trunk and Limbs, under the
// tree generator, for tests of the property bar's rows through the program's own paths.
struct SPropertyBarTree
{
    SPropertyBarTree()
    {
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        m_pWindow->resize(1400, 900);
        m_pWindow->show();
        {
            CTreeDocument empty;
            EXPECT_TRUE(empty.SaveModel(m_folder.filePath("Empty.avp"), nullptr));
        }
        EXPECT_TRUE(m_pWindow->OpenTree(m_folder.filePath("Empty.avp")));
        m_pDocument = &m_pWindow->GetActiveTreeWindow()->GetDocument();
        CTreeModel& model = m_pDocument->GetModel();
        m_pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch")).Named("Trunk"));
        m_pLimbs = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), m_pTrunk).Named("Limbs"));
        m_pDocument->FinalizeUndoStep();
        m_nStepsSeen = m_pDocument->GetUndoSteps().size();
    }

    // Selects the generators and makes the bar's rows for them.
    void Select(const std::vector<CGenerator*>& apGenerators)
    {
        m_pTrunk->SetSelected(false);
        m_pLimbs->SetSelected(false);
        for (CGenerator* pGenerator : apGenerators)
            pGenerator->SetSelected(true);
        m_pWindow->SelectionChanged(true);
        m_pWindow->RebuildPropertyBar();
    }

    // Runs the model's sliced compute to its end, as the window's frames would.
    void Compute()
    {
        CTreeModel& model = m_pDocument->GetModel();
        for (int i = 0; i < 200 && (model.NeedsCompute() || model.IsComputePending() || model.IsComputing()); ++i)
            model.ContinueCompute(nullptr);
    }

    CScrollableToolbox* Toolbox() const { return m_pWindow->GetPropertyBar()->GetToolbox(); }

    // The rows of the sheet in display order.
    std::vector<CScrollableToolboxItem*> Rows() const
    {
        std::vector<CScrollableToolboxItem*> apRows;
        std::function<void(CScrollableToolboxItem*)> walk = [&](CScrollableToolboxItem* pItem) {
            if (pItem->GetProperty() != nullptr)
                apRows.push_back(pItem);
            for (CScrollableToolboxItem* pChild : pItem->GetChildren())
                walk(pChild);
        };
        for (CScrollableToolboxItem* pItem : Toolbox()->GetItems())
            walk(pItem);
        return apRows;
    }

    // The first row of class T that passes the test, scrolled into view with its widgets built.
    template <class T>
    T* FindRow(const std::function<bool(T*)>& accept)
    {
        // Laid out first, so that the scroll reaches the row's place.
        Toolbox()->SetOption(false);
        Toolbox()->grab();
        for (CScrollableToolboxItem* pItem : Rows())
        {
            auto* pRow = qobject_cast<T*>(pItem);
            if (pRow == nullptr || !accept(pRow))
                continue;
            Toolbox()->ScrollToItem(pRow, true);
            Toolbox()->grab();
            return pRow;
        }
        return nullptr;
    }

    // Undo steps recorded since the last call, finishing the pending one as the idle step does.
    std::size_t NewUndoSteps()
    {
        m_pDocument->FinalizeUndoStep();
        const std::size_t nSteps = m_pDocument->GetUndoSteps().size();
        const std::size_t nNew = nSteps - m_nStepsSeen;
        m_nStepsSeen = nSteps;
        return nNew;
    }
    // Edit > Undo, as the user picks it.
    void Undo()
    {
        QAction* pUndo = MainWindowEditAction(*m_pWindow, QKeySequence::Undo);
        ASSERT_NE(pUndo, nullptr);
        pUndo->trigger();
    }
    QString LastUndoLabel() const
    {
        return m_pDocument->GetUndoSteps().empty() ? QString() : m_pDocument->GetUndoSteps().back().m_strDescription;
    }

    QTemporaryDir m_folder;
    std::unique_ptr<MainWindow> m_pWindow;
    CTreeDocument* m_pDocument = nullptr;
    CGenerator* m_pTrunk = nullptr;
    CGenerator* m_pLimbs = nullptr;
    std::size_t m_nStepsSeen = 0;
};

// A left-button drag sent straight to the widget, through the points after the first: the
// widget gets every event whatever lies over it and whatever buttons earlier tests left held.
inline void DragWidget(QWidget* pWidget, const std::vector<QPoint>& aPoints)
{
    auto send = [pWidget](QEvent::Type eType, const QPoint& point, Qt::MouseButton eButton, Qt::MouseButtons eButtons) {
        QMouseEvent event(eType, QPointF(point), pWidget->mapToGlobal(QPointF(point)), eButton, eButtons,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(pWidget, &event);
    };
    send(QEvent::MouseButtonPress, aPoints.front(), Qt::LeftButton, Qt::LeftButton);
    for (std::size_t i = 1; i < aPoints.size(); ++i)
        send(QEvent::MouseMove, aPoints[i], Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, aPoints.back(), Qt::LeftButton, Qt::NoButton);
}

// A curve property has the parts the row shows for these option bits.
inline bool SplineHasParts(const CSplineProperty* pProperty, quint32 uOptions)
{
    return (pProperty->GetOptions() & uOptions) == uOptions;
}
