#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "gui/properties/NumberRowEdits.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/TreeSettled.h"
#include "tests/support/WidgetTestApp.h"

#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>


// An edit of the Oak's limbs in the running window: the recompute that follows runs in slices
// between turns of the event loop, so a zero timer fires before it is done.
TEST(MainWindowEditCompute, TheEventLoopTurnsWhileTheOakRecomputes)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 900);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeWindow& tree = window.GetActiveTreeWindow()->GetTreeWindow();
    CTreeModel& model = tree.GetModel();
    ASSERT_TRUE(WaitTreeSettled(tree));

    // The length of the Oak's limbs, edited as a number row of the property bar edits it.
    CSplineProperty* pLength = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetName() != QStringLiteral("Limbs"))
            continue;
        for (const char16_t* pKey : {u"Spine:Length:Absolute", u"Spine:Length:+ % of parent"})
        {
            auto* pProperty = dynamic_cast<CSplineProperty*>(pGenerator->FindProperty(pKey));
            if (pLength == nullptr && pProperty != nullptr && pProperty->GetBaseValue() > 0.0f)
                pLength = pProperty;
        }
    }
    ASSERT_NE(pLength, nullptr);
    const std::uint32_t nComputes = model.GetComputeCount();
    RecordRowUndo({pLength}, QStringLiteral("property change"));
    pLength->SetValue(pLength->GetBaseValue() * 0.9f);
    pLength->GetReal();
    RequestRowRedraw();
    CancelActiveCompute();
    window.GetActiveDocument()->FinalizeUndoStep();

    // Turns of the event loop after the compute began and before it was done.
    int nTurns = 0;
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (model.GetComputeCount() != nComputes && !IsTreeSettled(tree))
            ++nTurns;
    });
    timer.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.GetComputeCount() != nComputes && IsTreeSettled(tree); }, 60000));
    timer.stop();
    EXPECT_GT(nTurns, 0);
}
