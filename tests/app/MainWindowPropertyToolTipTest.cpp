#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyContainer.h"
#include "gui/kit/CScrollableToolbox.h"
#include "gui/kit/CScrollableToolboxItem.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "model/CTreeModel.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "scene/wind/CFan.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QCoreApplication>
#include <QDirIterator>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QHelpEvent>
#include <QToolTip>
#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace
{

// Asks the widget for its tooltip at the point, as a resting pointer does, and answers what shows
// (nothing when the widget declines the request).
QString ToolTipAt(QWidget* pWidget, const QPoint& point)
{
    QHelpEvent help(QEvent::ToolTip, point, pWidget->mapToGlobal(point));
    QCoreApplication::sendEvent(pWidget, &help);
    return help.isAccepted() && QToolTip::isVisible() ? QToolTip::text() : QString();
}

std::vector<CScrollableToolboxItem*> LeafRows(const CScrollableToolbox& toolbox)
{
    std::vector<CScrollableToolboxItem*> apRows;
    std::function<void(CScrollableToolboxItem*)> walk = [&](CScrollableToolboxItem* pItem) {
        if (pItem->GetChildren().isEmpty() && pItem->GetProperty() != nullptr)
            apRows.push_back(pItem);
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            walk(pChild);
    };
    for (CScrollableToolboxItem* pItem : toolbox.GetItems())
        walk(pItem);
    return apRows;
}

} // namespace

// Resting the pointer on a row of the Oak's branch generator shows that property's help text,
// over the row's label and over its value field alike.
TEST(MainWindowPropertyToolTip, RowsOfTheOaksBranchesShowTheirPropertiesDescriptions)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 1000);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    CGenerator* pBranches = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
    {
        if (pGenerator->GetTemplateNode() != nullptr && pGenerator->GetTemplateNode()->GetTypeKey() == "Branch")
        {
            pBranches = pGenerator;
            break;
        }
    }
    ASSERT_NE(pBranches, nullptr);
    model.SetAllSelected(false, true);
    pBranches->SetSelected(true);
    window.SelectionChanged(true);
    window.RebuildPropertyBar();

    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    toolbox.SetOption(false);
    toolbox.grab();
    const std::vector<CScrollableToolboxItem*> apRows = LeafRows(toolbox);
    ASSERT_GT(apRows.size(), 100u);
    int nShown = 0;
    int nFields = 0;
    for (CScrollableToolboxItem* pRow : apRows)
    {
        if (!pRow->IsHeaderVisible() && pRow->GetParent() != nullptr && pRow->GetParent()->IsCollapsed())
            continue;
        toolbox.ScrollToItem(pRow, true);
        toolbox.grab();
        if (!pRow->IsHeaderVisible())
            continue;
        ZelProperty* pProperty = pRow->GetProperty();
        const QString strExpected = pProperty->GetContainer()->GetPropertyDescription(pProperty);
        EXPECT_FALSE(strExpected.isEmpty()) << pProperty->GetName().toStdString();
        const QPoint label(pRow->GetHeader().left() + 8, pRow->GetHeader().center().y());
        EXPECT_EQ(ToolTipAt(toolbox.viewport(), label).toStdString(), strExpected.toStdString()) << pProperty->GetName().toStdString();
        ++nShown;
        // Whatever sits over the value (a number field's text, a combo box), when neither it nor the
        // widget holding it has a tooltip of its own, shows the row's.
        for (const int nX : {pRow->GetHeader().right() - 40, toolbox.GetLabelColumn() + 40})
        {
            QWidget* pField = toolbox.viewport()->childAt(nX, pRow->GetHeader().center().y());
            bool bOwnTip = false;
            for (QWidget* pUp = pField; pUp != nullptr && pUp != toolbox.viewport(); pUp = pUp->parentWidget())
                bOwnTip = bOwnTip || !pUp->toolTip().isEmpty();
            if (pField == nullptr || bOwnTip)
                continue;
            EXPECT_EQ(ToolTipAt(pField, pField->mapFrom(toolbox.viewport(), QPoint(nX, pRow->GetHeader().center().y())))
                          .toStdString(),
                      strExpected.toStdString())
                << pProperty->GetName().toStdString() << " " << pField->metaObject()->className();
            ++nFields;
        }
    }
    EXPECT_GT(nShown, 50);
    EXPECT_GT(nFields, 10);

    // Empty space below the last row shows nothing.
    toolbox.ScrollToItem(apRows.back(), true);
    toolbox.grab();
    const QRect last = apRows.back()->GetWhole();
    if (last.bottom() + 10 < toolbox.viewport()->height())
    {
        EXPECT_TRUE(ToolTipAt(toolbox.viewport(), QPoint(last.left() + 8, last.bottom() + 8)).isEmpty());
    }
}

namespace
{
// The installed trees: every sample and every tree template.
QStringList InstalledTrees()
{
    QStringList astrPaths;
    for (const char* szFolder : {"", "../tree_templates/"})
    {
        QDirIterator it(InstalledSamplePath(szFolder), {QStringLiteral("*.avp")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            astrPaths.push_back(it.next());
    }
    astrPaths.sort();
    return astrPaths;
}

// The keys of the rows the property bar shows for the object alone that have no tooltip.
std::set<std::string> RowsWithoutToolTip(MainWindow& window, CTreeModel& model, ZelDisplayObject* pObject, int& nRows)
{
    // As the window deselects: its light, wind object and axis too, which the model does not hold.
    window.GetActiveTreeWindow()->GetTreeWindow().SelectionChanged(false);
    model.SetAllSelected(false, true);
    pObject->SetSelected(true);
    window.SelectionChanged(true);
    window.RebuildPropertyBar();
    std::set<std::string> astrMissing;
    for (CScrollableToolboxItem* pRow : LeafRows(*window.GetPropertyBar()->GetToolbox()))
    {
        ++nRows;
        if (CScrollableToolbox::RowToolTip(pRow).trimmed().isEmpty())
            astrMissing.insert(pRow->GetProperty()->GetName().toStdString());
    }
    return astrMissing;
}
} // namespace

// Every row of every node type, force, camera and light of the installed trees has a tooltip.
TEST(MainWindowPropertyToolTip, EveryRowOfEveryNodeTypeHasADescription)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 1000);
    window.show();
    const QStringList astrTrees = InstalledTrees();
    ASSERT_GT(astrTrees.size(), 5);
    std::map<std::string, std::set<std::string>> aMissing;
    std::set<std::string> astrTypes;
    // Picked alone, every object shows some rows: an empty sheet leaves its settings out of reach.
    std::set<std::string> astrEmpty;
    int nRows = 0;
    for (const QString& strPath : astrTrees)
    {
        ASSERT_TRUE(window.OpenTree(strPath)) << strPath.toStdString();
        CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
        std::vector<std::pair<std::string, ZelDisplayObject*>> aObjects;
        for (CGenerator* pGenerator : model.GetGenerators())
            if (pGenerator->GetTemplateNode() != nullptr)
                aObjects.emplace_back(pGenerator->GetTemplateNode()->GetTypeKey().toStdString(), pGenerator);
        for (CForceObject* pForce : model.GetForces())
            aObjects.emplace_back("force", pForce);
        for (ZelDisplayObject* pCamera : model.GetSceneCameras())
            aObjects.emplace_back("camera", pCamera);
        if (model.GetLight() != nullptr)
            aObjects.emplace_back("light", model.GetLight());
        if (model.GetFan() != nullptr)
            aObjects.emplace_back("wind", model.GetFan());
        for (ZelDisplayObject* pProjector : model.GetProjectors())
            aObjects.emplace_back("projector", pProjector);
        for (const auto& [strType, pObject] : aObjects)
        {
            astrTypes.insert(strType);
            const int nBefore = nRows;
            for (const std::string& strKey : RowsWithoutToolTip(window, model, pObject, nRows))
                aMissing[strType].insert(strKey);
            if (nRows == nBefore)
                astrEmpty.insert(strType + " (" + QFileInfo(strPath).fileName().toStdString() + ")");
        }
        // The closed window goes when the event loop deletes it.
        window.findChild<QMdiArea*>(QStringLiteral("DocumentArea"))->activeSubWindow()->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The node types, forces and cameras no installed tree has, made in a tree as the editors make them.
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("VFX/Oak.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    std::vector<std::pair<std::string, ZelDisplayObject*>> aMade;
    for (std::uint32_t u = 0; u < model.GetNodeTemplateCount(); ++u)
    {
        CNode* pTemplate = model.GetNodeTemplate(u);
        const std::string strType = pTemplate != nullptr ? pTemplate->GetTypeKey().toStdString() : std::string();
        if (!strType.empty() && astrTypes.count(strType) == 0)
            if (CGenerator* pGenerator = model.CreateGenerator(pTemplate))
                aMade.emplace_back(strType, pGenerator);
    }
    for (std::int32_t nType = 0; nType < 64; ++nType)
        if (CForceObject::IsKnownType(nType))
            aMade.emplace_back("force " + std::to_string(nType), model.CreateForce(nType));
    aMade.emplace_back("camera", model.CreateSceneCamera());
    for (std::int32_t nShape = CProjector::kDisk; nShape <= CProjector::kSpot; ++nShape)
        aMade.emplace_back("projector " + std::to_string(nShape), model.CreateProjector(nShape));
    for (const auto& [strType, pObject] : aMade)
    {
        ASSERT_NE(pObject, nullptr) << strType;
        astrTypes.insert(strType);
        const int nBefore = nRows;
        for (const std::string& strKey : RowsWithoutToolTip(window, model, pObject, nRows))
            aMissing[strType].insert(strKey);
        if (nRows == nBefore)
            astrEmpty.insert(strType);
    }

    // The wind object shows other rows in each of its modes, and other rows again with its groups on.
    CFan* pFan = model.GetFan();
    ASSERT_NE(pFan, nullptr);
    ZelProperty* pMode = pFan->FindProperty(QStringLiteral("Settings:Mode"));
    ASSERT_NE(pMode, nullptr);
    for (const std::int32_t nMode : {CFan::knModeVfx, CFan::knModeGames, CFan::knModeLegacy, CFan::knModeLumberyard})
    {
        pMode->SetInt(nMode);
        for (int i = 0; i < pFan->GetPropertyCount(); ++i)
            if (ZelProperty* pProperty = pFan->GetProperty(i);
                pProperty->GetType() == PT_BOOLEAN && pProperty->GetName().endsWith(QLatin1String(":Enabled")))
                pProperty->SetBool(true);
        pFan->Refresh();
        astrTypes.insert("wind");
        for (const std::string& strKey : RowsWithoutToolTip(window, model, pFan, nRows))
            aMissing["wind " + std::to_string(nMode)].insert(strKey);
    }

    std::string strReport;
    for (const auto& [strType, astrKeys] : aMissing)
        for (const std::string& strKey : astrKeys)
            strReport += strType + "\t" + strKey + "\n";
    EXPECT_TRUE(aMissing.empty()) << strReport;
    std::string strEmpty;
    for (const std::string& strType : astrEmpty)
        strEmpty += strType + " ";
    EXPECT_TRUE(astrEmpty.empty()) << strEmpty;
    std::string strTypes;
    for (const std::string& strType : astrTypes)
        strTypes += strType + " ";
    EXPECT_GT(nRows, 1000) << strTypes;
}
