#pragma once

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QPoint>
#include <QString>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

// The running main window, shown, with an empty tree of one trunk open in a temporary folder, for
// GL tests that edit the tree in its viewport with the mouse as the user does.
struct SEditingMainWindow
{
    SEditingMainWindow(int nWidth, int nHeight)
    {
        m_window.resize(nWidth, nHeight);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        {
            CTreeDocument empty;
            EXPECT_TRUE(empty.SaveModel(m_folder.filePath("Tree.avp"), nullptr));
        }
        EXPECT_TRUE(m_window.OpenTree(m_folder.filePath("Tree.avp")));
        Attach();
        CTreeModel& model = m_pTree->GetModel();
        CGenerator* pRoot = model.GetTreeGenerator();
        m_pTrunk = AddTestGenerator(model, SGeneratorSetup(QStringLiteral("Branch"), pRoot, 3, 20).Named("Trunk"));
        m_pTrunk->SetLevel(pRoot->GetLevel() + 1);
        m_pTrunk->FindProperty(u"Generation:Absolute:Number")->SetReal(1.0);
        m_pSubWindow->GetDocument().FinalizeUndoStep();
    }

    // Takes the active tree window, as after opening a file.
    void Attach()
    {
        m_pSubWindow = m_window.GetActiveTreeWindow();
        ASSERT_NE(m_pSubWindow, nullptr);
        m_pTree = &m_pSubWindow->GetTreeWindow();
        m_pWidget = m_pSubWindow->GetFrame()->GetDisplayWidget();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(m_pWidget));
        m_pSubWindow->GetFrame()->GetRibbon()->hide();
        Frame();
    }

    // Paints until the sliced compute has finished.
    void Frame()
    {
        CTreeModel& model = m_pTree->GetModel();
        for (int i = 0; i < 200; ++i)
        {
            m_pWidget->grabFramebuffer();
            QCoreApplication::processEvents();
            if (!model.NeedsCompute() && !model.IsComputing() && !model.IsComputePending() && i >= 2)
                break;
        }
    }

    // The widget pixel of a window point of the active view (origin bottom-left).
    QPoint WidgetPixel(float fX, float fY) const
    {
        return QPoint(int(fX + 0.5f), m_pWidget->height() - int(fY + 0.5f));
    }

    // The pointer moved to the point in the active window, and the frame that shows what it hovers.
    void Hover(const QPoint& point)
    {
        // The viewport follows the pointer only in the active window.
        m_window.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(&m_window));
        // From beside it: a move to where the pointer already is sends no event.
        QTest::mouseMove(m_pWidget, point + QPoint(2, 2));
        QTest::mouseMove(m_pWidget, point);
        m_pWidget->grabFramebuffer();
    }

    // The left button pressed at the first point, dragged through the others and let go, through
    // the window system, which keeps the held buttons the viewport reads; each step is drawn
    // before the next, since the press is picked with the next frame.
    void Drag(const std::vector<QPoint>& aPoints)
    {
        QTest::mousePress(m_pWidget, Qt::LeftButton, Qt::NoModifier, aPoints.front());
        m_pWidget->grabFramebuffer();
        for (std::size_t i = 1; i < aPoints.size(); ++i)
        {
            QTest::mouseMove(m_pWidget, aPoints[i]);
            m_pWidget->grabFramebuffer();
        }
        QTest::mouseRelease(m_pWidget, Qt::LeftButton, Qt::NoModifier, aPoints.back());
    }

    // The application and clean settings come before the window.
    struct SApp
    {
        SApp()
        {
            GLWidgetTestApp();
            ClearTestSettings();
        }
    } m_app;
    QTemporaryDir m_folder;
    MainWindow m_window;
    CTreeSubWindow* m_pSubWindow = nullptr;
    CTreeWindow* m_pTree = nullptr;
    CDisplaySystemWidget* m_pWidget = nullptr;
    CGenerator* m_pTrunk = nullptr;
};
