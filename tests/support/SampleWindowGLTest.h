#pragma once

#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/treewindow/CTreeWindow.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

// The real main window shown with the Linden sample open and computed, as a user starts, and a
// temporary folder for what the test writes. For GL tests, which run under Xvfb.
class SampleWindowGLTest : public testing::Test
{
protected:
    void SetUp() override
    {
        GLWidgetTestApp();
        ClearTestSettings();
        m_pWindow = std::make_unique<MainWindow>();
        m_pWindow->resize(900, 700);
        m_pWindow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_pWindow.get()));
        ASSERT_TRUE(m_pWindow->OpenTree(InstalledSamplePath("Games/Linden.avp")));
        ASSERT_NE(m_pWindow->GetActiveTreeWindow(), nullptr);
        // Opening computes the tree and then its occlusion on its own.
        ASSERT_TRUE(WaitTreeSettled(Tree()));
        ASSERT_TRUE(m_folder.isValid());
    }

    CTreeWindow& Tree() { return m_pWindow->GetActiveTreeWindow()->GetTreeWindow(); }

    std::unique_ptr<MainWindow> m_pWindow;
    QTemporaryDir m_folder;
};
