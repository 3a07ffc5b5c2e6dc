#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "gui/kit/CDisplaySystemGroupWidget.h"
#include "gui/kit/CDisplaySystemWidget.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/properties/CAviValueRow.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/PropertyBarRow.h"
#include "tests/support/RenderRowTriangles.h"
#include "tests/support/ShownSampleWindow.h"
#include "tests/support/TreeSettled.h"

#include <QString>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace
{
// The real main window with the Smooth willow open and drawn.
class MainWindowSubdivision : public testing::Test
{
protected:
    void SetUp() override
    {
        CTreeSubWindow* pSubWindow = ShowSampleWindow(m_pWindow, "Learning/Smooth_willow.avp", QSize(1400, 1000));
        ASSERT_NE(pSubWindow, nullptr);
        m_pTree = &pSubWindow->GetTreeWindow();
        m_pView = pSubWindow->GetFrame()->GetDisplayWidget();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pView));
    }

    CTreeModel& Model() { return m_pTree->GetModel(); }

    // The generator picked in the generation editor, its Skin tab shown in the property bar.
    void ShowGenerator(const char* pName)
    {
        CGenerator* pGenerator = FindGeneratorByName(Model(), QLatin1String(pName));
        ASSERT_NE(pGenerator, nullptr) << pName;
        Model().SetAllSelected(false, true);
        pGenerator->SetSelected(true);
        m_pWindow->SelectionChanged(true);
        m_pWindow->RebuildPropertyBar();
        m_pWindow->GetPropertyBar()->SelectFilter(QStringLiteral("Skin"));
    }

    // A value typed into the row's box and confirmed with Enter, then computed and drawn.
    void Type(const char* pKey, double dValue)
    {
        auto* pRow = qobject_cast<CAviValueRow*>(PropertyBarRow(*m_pWindow, QLatin1String(pKey)));
        ASSERT_NE(pRow, nullptr) << pKey;
        CDoubleSpinBox* pSpin = pRow->GetSpinBox();
        ASSERT_NE(pSpin, nullptr) << pKey;
        pSpin->setValue(dValue);
        emit pSpin->editingFinished();
        ASSERT_TRUE(WaitTreeDrawnAndSettled(*m_pTree, *m_pView));
    }

    std::unique_ptr<MainWindow> m_pWindow;
    CTreeWindow* m_pTree = nullptr;
    CDisplaySystemWidget* m_pView = nullptr;
};
} // namespace

// A spread so wide that five of the six knuckles cannot attach: the one left takes a large piece of
// the trunk, and the cage gives the trunk a new surface although the trunk itself did not compute.
// The view drew the trunk's old surface, with the holes of the five knuckles now gone.
TEST_F(MainWindowSubdivision, AWideKnuckleSpreadDrawsTheTrunksNewSurface)
{
    ASSERT_NO_FATAL_FAILURE(ShowGenerator("Knuckles"));
    ASSERT_NO_FATAL_FAILURE(Type("Skin:Subdivision:Upper spread", 8.0));
    CGenerator* pKnuckles = FindGeneratorByName(Model(), QStringLiteral("Knuckles"));
    int nFailed = 0;
    for (const CNode* pKnuckle : pKnuckles->GetNodes())
        nFailed += pKnuckle->HasFailedAttachment() ? 1 : 0;
    EXPECT_EQ(nFailed, 5);
    for (const char* pName : {"Trunk", "Knuckles"})
    {
        SCOPED_TRACE(pName);
        const CGenerator* pGenerator = FindGeneratorByName(Model(), QLatin1String(pName));
        ASSERT_NE(pGenerator, nullptr);
        EXPECT_GT(pGenerator->CountPolygons(true), 0u);
        EXPECT_EQ(RenderRowTriangles(*pGenerator, 0), pGenerator->CountPolygons(true));
    }
}
