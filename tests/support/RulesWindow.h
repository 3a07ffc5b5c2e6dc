#pragma once

#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "gui/properties/CAviNumber.h"
#include "gui/rules/CCodeEdit.h"
#include "gui/rules/CScriptPane.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "tests/support/AssetPaneWindow.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/WindowMenuAction.h"

#include <QAction>
#include <QDockWidget>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

// The real main window with the Rules dock shown on a saved tree of one branch generator.
struct SRulesWindow : SAssetPaneWindow
{
    // Shown, the offscreen window must not run the event loop (its OpenGL views cannot flush).
    explicit SRulesWindow(bool bShow)
    {
        if (bShow)
            m_window.show();
        m_pDock = m_window.findChild<QDockWidget*>(QStringLiteral("RulesDockWidget"));
        m_pPane = m_pDock != nullptr ? qobject_cast<CScriptPane*>(m_pDock->widget()) : nullptr;
    }
    CTreeModel& OpenBranchTree(const QString& strName)
    {
        const QString strPath = m_folder.filePath(strName);
        {
            CTreeDocument document;
            EXPECT_NE(AddTestGenerator(document.GetModel(), SGeneratorSetup(QStringLiteral("Branch"))), nullptr);
            EXPECT_TRUE(document.SaveModel(strPath, nullptr));
        }
        EXPECT_TRUE(m_window.OpenTree(strPath));
        return Model();
    }
    CSplineProperty* Length()
    {
        return dynamic_cast<CSplineProperty*>(Model().GetGenerators().back()->FindProperty(u"Spine:Length:Absolute"));
    }
    QString Script()
    {
        return QStringLiteral("set_property_value('==%1', 'Spine:Length:Absolute', rule('Length', 2, 0, 50))\n")
            .arg(Model().GetGenerators().back()->GetName());
    }
    void Apply(const QString& strScript)
    {
        m_pPane->GetEditor()->setPlainText(strScript);
        m_pPane->GetEditor()->setFocus();
        // Ctrl goes down and up as from a keyboard, so that the window's record of held keys ends clear.
        QTest::keyPress(m_pPane->GetEditor(), Qt::Key_Control);
        QTest::keyClick(m_pPane->GetEditor(), Qt::Key_Return, Qt::ControlModifier);
        QTest::keyRelease(m_pPane->GetEditor(), Qt::Key_Control);
    }
    // What the idle steps do after a user action, until the value arrived.
    bool WaitFor(const std::function<bool()>& done)
    {
        m_window.RequestIdle(1.0f);
        return QTest::qWaitFor(done, 5000);
    }
    CAviNumber* Row(const char* szKey) { return qobject_cast<CAviNumber*>(m_pPane->FindRuleItem(szKey)); }

    QDockWidget* m_pDock = nullptr;
    CScriptPane* m_pPane = nullptr;
};

