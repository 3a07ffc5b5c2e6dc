#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelProperty.h"
#include "gui/generation/CGenerationEditor.h"
#include "gui/kit/CErrorDialog.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/SGenerationMessageQueue.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "tests/support/GeneratorSetup.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

// The messages dialog opens centred on the cursor, as a click on a generator's badge asks, yet
// stays whole on the screen when the badge is near its edge: it once opened half off the left.
TEST(MainWindowMessages, TheMessagesDialogStaysOnTheScreenAtItsEdges)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1280, 860);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    for (const QPoint& corner : {room.topLeft(), room.bottomRight(), room.center()})
    {
        QCursor::setPos(corner);
        ASSERT_EQ(QCursor::pos(), corner);
        window.ShowMessagesDialog();
        CErrorDialog* pDialog = nullptr;
        for (QWidget* pWidget : QApplication::topLevelWidgets())
            if (auto* pFound = qobject_cast<CErrorDialog*>(pWidget); pFound != nullptr && pFound->isVisible())
                pDialog = pFound;
        ASSERT_NE(pDialog, nullptr);
        EXPECT_TRUE(room.contains(pDialog->frameGeometry())) << corner.x() << "," << corner.y();
        if (corner == room.center())
        {
            EXPECT_LE((pDialog->frameGeometry().center() - corner).manhattanLength(), 2);
        }
        pDialog->hide();
    }
}

namespace
{
// Hazel in the main window.
struct SHazelMessages
{
    SHazelMessages() { EXPECT_TRUE(m_window.OpenTree(InstalledSamplePath("Learning/Hazel.avp"))); }
    CTreeModel& Model() { return m_window.GetActiveTreeWindow()->GetTreeWindow().GetModel(); }
    void Compute()
    {
        CTreeModel& model = Model();
        while (model.NeedsCompute() || model.IsComputePending())
            model.ContinueCompute(nullptr);
    }
    // A default generator of the type under the generator, as the editor's menu adds it.
    CGenerator* AddUnder(CGenerator* pParent, const QString& strType)
    {
        CTreeModel& model = Model();
        int nTemplate = -1;
        for (std::uint32_t i = 0; i < model.GetNodeTemplateCount(); ++i)
            if (model.GetNodeTemplate(i) != nullptr && model.GetNodeTemplate(i)->GetTypeKey() == strType)
                nTemplate = int(i);
        if (nTemplate < 0)
            return nullptr;
        model.SetAllSelected(false, false);
        pParent->SetSelected(true);
        // The new generator's seeds, as the program draws them, the same in every run.
        m_window.SeedRandomValues(7);
        m_window.GetGenerationEditor()->AddDefaultGeneratorUnderSelection(nTemplate);
        CGenerator* pAdded = model.GetGenerators().back();
        return pAdded->GetTemplateNode()->GetTypeKey() == strType ? pAdded : nullptr;
    }

    // The application and clean settings come before the window.
    bool m_bApp = (WidgetTestApp(), ClearTestSettings(), true);
    MainWindow m_window;
};

// The value the property bar's field sets: a curve's value or a whole number.
void SetShownValue(CGenerator& generator, const char* pszKey, float fValue)
{
    ZelProperty* pProperty = generator.FindProperty(QString::fromLatin1(pszKey));
    ASSERT_NE(pProperty, nullptr) << pszKey;
    if (pProperty->IsSplineProperty())
        static_cast<CSplineProperty*>(pProperty)->SetValue(fValue);
    else
        pProperty->SetInt(int(fValue));
    // The bar commits the edit to its generator.
    pProperty->Update();
}

int UnplacedNodes(const CGenerator& generator)
{
    return int(std::count_if(generator.GetNodes().begin(), generator.GetNodes().end(),
                             [](const CNode* pNode) { return !pNode->TestState(CNode::NS_VALID_POSITION); }));
}

// What the generator's badge and its messages list show: each message with its node count.
std::vector<std::pair<int, int>> ShownMessages(CGenerator& generator)
{
    std::vector<std::pair<int, int>> aShown;
    for (const SGenerationMessageEntry& entry : generator.GetMessageQueue()->m_merged.m_aEntries)
        aShown.emplace_back(entry.m_nMessage, int(entry.m_setObjects.size()));
    return aShown;
}
} // namespace

// Knots and fins too big for their stems keep their generator's warnings through a compute that
// only rebuilds their geometry, after a change of another of their properties. The warnings went
// while the nodes were still missing.
TEST(MainWindowMessages, KnotsAndFinsThatStillFailKeepTheirWarnings)
{
    struct SCase
    {
        const char* m_pszType;
        std::vector<std::pair<const char*, float>> m_aSetup;
        int m_nMessage;
        // A property whose change rebuilds only the geometry.
        const char* m_pszOther;
        float m_fOther;
    };
    const SCase aCases[] = {
        // Too low, too high or deformed, as the knots fall on the stems.
        {"Knot", {{"Outer:Size", 400.0f}}, -1, "Segments:Slices", 4.0f},
        // Peeling bark, all up.
        {"Fin", {{"Orientation:Style", 1.0f}, {"Orientation:Start angle", 0.3f}, {"Fins:Size", 50.0f}}, 56,
         "Fins:Flip", 0.0f},
    };
    for (const SCase& sCase : aCases)
    {
        SCOPED_TRACE(sCase.m_pszType);
        SHazelMessages hazel;
        CTreeModel& model = hazel.Model();
        CGenerator* pStems = FindGeneratorByName(model, QStringLiteral("Stems"));
        ASSERT_NE(pStems, nullptr);
        CGenerator* pAdded = hazel.AddUnder(pStems, QString::fromLatin1(sCase.m_pszType));
        ASSERT_NE(pAdded, nullptr);
        for (const auto& [pszKey, fValue] : sCase.m_aSetup)
            SetShownValue(*pAdded, pszKey, fValue);
        hazel.Compute();
        const int nUnplaced = UnplacedNodes(*pAdded);
        ASSERT_GT(nUnplaced, 0);
        const std::vector<std::pair<int, int>> aShown = ShownMessages(*pAdded);
        ASSERT_FALSE(aShown.empty());
        int nReported = 0;
        for (const auto& [nMessage, nNodes] : aShown)
            nReported += nNodes;
        EXPECT_EQ(nReported, nUnplaced);
        if (sCase.m_nMessage >= 0)
        {
            EXPECT_EQ(aShown, (std::vector<std::pair<int, int>>{{sCase.m_nMessage, nUnplaced}}));
        }

        // Nothing of the failed nodes is placed again, yet their geometry is rebuilt.
        SetShownValue(*pAdded, sCase.m_pszOther, sCase.m_fOther);
        for (const CNode* pNode : pAdded->GetNodes())
        {
            EXPECT_FALSE(pNode->TestState(CNode::NS_STRUCTURE_DIRTY));
            EXPECT_TRUE(pNode->TestState(CNode::NS_GEOMETRY_DIRTY));
        }
        hazel.Compute();
        EXPECT_EQ(UnplacedNodes(*pAdded), nUnplaced);
        EXPECT_EQ(ShownMessages(*pAdded), aShown);
    }
}
