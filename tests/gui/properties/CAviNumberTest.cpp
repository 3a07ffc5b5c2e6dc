#include "gui/properties/CAviNumber.h"

#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "gui/kit/CClickSlider.h"
#include "gui/kit/CDoubleSpinBox.h"
#include "gui/kit/CThumbWheel.h"
#include "gui/properties/CPropertyBar.h"
#include "gui/treewindow/CTreeWindow.h"
#include "nodes/CNode.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/PropertyBarTree.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace
{

CAviNumber* NumberRowFor(SPropertyBarTree& tree, const QString& strKey)
{
    return tree.FindRow<CAviNumber>([&](CAviNumber* pRow) { return pRow->GetProperty()->GetName() == strKey; });
}

// Runs the model's sliced compute to its end, as the window's frames would.
void ComputeToTheEnd(CTreeModel& model)
{
    for (int i = 0; i < 200 && (model.NeedsCompute() || model.IsComputePending() || model.IsComputing()); ++i)
        model.ContinueCompute(nullptr);
}

// Where a generator's nodes stand: their count and the sum of their start points.
std::vector<float> NodePlaces(const CGenerator& generator)
{
    std::vector<float> afPlaces = {float(generator.GetNodeCount()), 0.0f, 0.0f, 0.0f};
    for (const CNode* pNode : generator.GetNodes())
    {
        if (pNode == nullptr)
            continue;
        const SVector3 vecStart = pNode->GetStartPosition();
        afPlaces[1] += vecStart.x;
        afPlaces[2] += vecStart.y;
        afPlaces[3] += vecStart.z;
    }
    return afPlaces;
}

// Selects the generator alone and answers the property bar's row of the property, shown.
CAviNumber* ShownNumberRow(MainWindow& window, CTreeModel& model, CGenerator& generator, const ZelProperty* pProperty)
{
    model.SetAllSelected(false, true);
    generator.SetSelected(true);
    window.SelectionChanged(true);
    window.RebuildPropertyBar();
    CScrollableToolbox& toolbox = *window.GetPropertyBar()->GetToolbox();
    toolbox.grab();
    CAviNumber* pRow = nullptr;
    std::function<void(CScrollableToolboxItem*)> find = [&](CScrollableToolboxItem* pItem) {
        if (pItem->GetProperty() == pProperty)
            pRow = qobject_cast<CAviNumber*>(pItem);
        for (CScrollableToolboxItem* pChild : pItem->GetChildren())
            find(pChild);
    };
    for (CScrollableToolboxItem* pItem : toolbox.GetItems())
        find(pItem);
    if (pRow != nullptr)
    {
        toolbox.ScrollToItem(pRow, true);
        toolbox.grab();
    }
    return pRow;
}

// Numbers of an object of the test's own: an enumeration of materials with a separator and
// underscored names, and a bounded real.
class CNumberSheetObject : public CPropertySheetObject
{
public:
    CNumberSheetObject()
    {
        m_pMaterial = CreateProperty(QStringLiteral("Skin:Material"), PT_INTEGER, 1);
        m_pMaterial->SetEnumeration({QStringLiteral("__Bark"), QStringLiteral("-"), QStringLiteral("Moss")}, {7, 0, 9});
        m_pMaterial->SetInt(9);
        m_pKill = CreateProperty(QStringLiteral("Skin:Kill action:Geometry"), PT_INTEGER, 1);
        m_pKill->SetEnumeration({QStringLiteral("Keep"), QStringLiteral("Drop")}, {});
        m_pAmount = CreateProperty(QStringLiteral("Skin:Amount"), PT_REAL, 1);
        m_pAmount->SetClamp(-1.0, 3.0);
        m_pAmount->SetReal(1.0);
    }
    ZelProperty* m_pMaterial;
    ZelProperty* m_pKill;
    ZelProperty* m_pAmount;
};

} // namespace

TEST(CAviNumber, GeneratorNumbersEditEverySelectedGeneratorWithOneUndoStep)
{
    SPropertyBarTree tree;
    tree.Select({tree.m_pTrunk, tree.m_pLimbs});

    // An enumeration lists its names; choosing one sets both generators in one step.
    CAviNumber* pMode = NumberRowFor(tree, QStringLiteral("Generation:Mode"));
    ASSERT_NE(pMode, nullptr);
    auto* pCombo = qobject_cast<QComboBox*>(pMode->GetPrimaryWidget());
    ASSERT_NE(pCombo, nullptr);
    ASSERT_GT(pCombo->count(), 2);
    const int nOther = (pCombo->currentIndex() + 1) % pCombo->count();
    const qint32 nOtherValue = pCombo->itemData(nOther).toInt();
    pCombo->setCurrentIndex(nOther);
    EXPECT_EQ(tree.m_pTrunk->FindProperty(u"Generation:Mode")->GetInt(), nOtherValue);
    EXPECT_EQ(tree.m_pLimbs->FindProperty(u"Generation:Mode")->GetInt(), nOtherValue);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("property change"));

    // A seed row throws the dice: both take the same new seed.
    tree.m_pWindow->RebuildPropertyBar();
    CAviNumber* pSeed = NumberRowFor(tree, QStringLiteral("Random Seeds:Generation"));
    ASSERT_NE(pSeed, nullptr);
    ASSERT_NE(pSeed->GetRandomizeButton(), nullptr);
    EXPECT_EQ(pSeed->GetSlider(), nullptr);
    EXPECT_EQ(pSeed->GetThumbWheel(), nullptr);
    tree.m_pTrunk->FindProperty(u"Random Seeds:Generation")->SetInt(-5);
    tree.m_pLimbs->FindProperty(u"Random Seeds:Generation")->SetInt(-6);
    pSeed->GetRandomizeButton()->click();
    const qint32 nSeed = tree.m_pTrunk->FindProperty(u"Random Seeds:Generation")->GetInt();
    EXPECT_GE(nSeed, 0);
    EXPECT_LT(nSeed, 30000);
    EXPECT_EQ(tree.m_pLimbs->FindProperty(u"Random Seeds:Generation")->GetInt(), nSeed);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    EXPECT_EQ(tree.LastUndoLabel(), QStringLiteral("randomize"));

    // An integer without names gets a wheel; a typed value is whole, and typing it again
    // records nothing.
    tree.m_pWindow->RebuildPropertyBar();
    CAviNumber* pPass = NumberRowFor(tree, QStringLiteral("Generation:Shared:Pass"));
    ASSERT_NE(pPass, nullptr);
    EXPECT_NE(pPass->GetThumbWheel(), nullptr);
    EXPECT_EQ(pPass->GetSlider(), nullptr);
    auto* pSpin = qobject_cast<CDoubleSpinBox*>(pPass->GetPrimaryWidget());
    ASSERT_NE(pSpin, nullptr);
    pSpin->setValue(3.4);
    emit pSpin->editingFinished();
    EXPECT_EQ(tree.m_pTrunk->FindProperty(u"Generation:Shared:Pass")->GetInt(), 3);
    EXPECT_EQ(tree.m_pLimbs->FindProperty(u"Generation:Shared:Pass")->GetInt(), 3);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
    emit pSpin->editingFinished();
    EXPECT_EQ(tree.NewUndoSteps(), 0u) << "an edit without a change records no step";

    // A drag of the wheel is one step, however many moves it makes.
    DragWidget(pPass->GetThumbWheel(), {QPoint(5, 5), QPoint(15, 5), QPoint(30, 5), QPoint(50, 5), QPoint(70, 5)});
    EXPECT_GT(tree.m_pTrunk->FindProperty(u"Generation:Shared:Pass")->GetInt(), 3);
    EXPECT_EQ(tree.NewUndoSteps(), 1u);
}

// Another generation mode chosen in the combo, or a new generation seed, places the generator's
// nodes anew at once, not at the next edit of some other value.
TEST(CAviNumber, ChoosingAGenerationModeOrSeedRecomputesTheTree)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Hazel.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    ComputeToTheEnd(model);
    CGenerator* pTwigs = FindGeneratorByName(model, QStringLiteral("Twigs"));
    ASSERT_NE(pTwigs, nullptr);
    ZelProperty* pMode = pTwigs->FindProperty(u"Generation:Mode");
    ASSERT_NE(pMode, nullptr);
    ASSERT_EQ(pMode->GetInt(), 3) << "the Hazel's twigs stand by absolute number";
    const std::vector<float> afAbsolute = NodePlaces(*pTwigs);
    ASSERT_GT(afAbsolute[0], 0.0f);

    // A new generation seed thrown by the seed row's button places them anew.
    ZelProperty* pSeed = pTwigs->FindProperty(u"Random Seeds:Generation");
    ASSERT_NE(pSeed, nullptr);
    CAviNumber* pSeedRow = ShownNumberRow(window, model, *pTwigs, pSeed);
    ASSERT_NE(pSeedRow, nullptr);
    ASSERT_NE(pSeedRow->GetRandomizeButton(), nullptr);
    for (int nThrow = 0; nThrow < 2; ++nThrow)
    {
        SCOPED_TRACE(nThrow);
        const std::vector<float> afBefore = NodePlaces(*pTwigs);
        const qint32 nOld = pSeed->GetInt();
        pSeedRow->GetRandomizeButton()->click();
        ASSERT_NE(pSeed->GetInt(), nOld);
        EXPECT_TRUE(model.NeedsCompute());
        ComputeToTheEnd(model);
        EXPECT_GT(pTwigs->GetNodeCount(), 0);
        EXPECT_NE(NodePlaces(*pTwigs), afBefore);
    }

    CAviNumber* pRow = ShownNumberRow(window, model, *pTwigs, pMode);
    ASSERT_NE(pRow, nullptr);
    auto* pCombo = qobject_cast<QComboBox*>(pRow->GetPrimaryWidget());
    ASSERT_NE(pCombo, nullptr);

    for (const char* pszMode : {"Interval", "Bifurcation"})
    {
        SCOPED_TRACE(pszMode);
        const std::vector<float> afBefore = NodePlaces(*pTwigs);
        const int nEntry = pCombo->findText(QString::fromLatin1(pszMode));
        ASSERT_GE(nEntry, 0);
        pCombo->setCurrentIndex(nEntry);
        ASSERT_EQ(pMode->GetInt(), pCombo->itemData(nEntry).toInt());
        EXPECT_TRUE(model.NeedsCompute());
        ComputeToTheEnd(model);
        EXPECT_NE(NodePlaces(*pTwigs), afBefore);
    }
}

// The band's UV style chooses between its two ways of mapping, not a mesh; a zone's mesh list
// still offers the import in its geometry cells.
TEST(CAviNumber, OnlyAMeshListsGeometryCellOffersToImportAMesh)
{
    ClearTestSettings();
    MainWindow window;
    window.resize(1400, 900);
    window.show();
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Stump_shoots.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    ComputeToTheEnd(model);
    CGenerator* pBand = FindGeneratorByName(model, QStringLiteral("Band stitch"));
    ASSERT_NE(pBand, nullptr);
    ZelProperty* pUvStyle = pBand->FindProperty(u"Band Region:Geometry:UV style");
    ASSERT_NE(pUvStyle, nullptr);
    CAviNumber* pRow = ShownNumberRow(window, model, *pBand, pUvStyle);
    ASSERT_NE(pRow, nullptr);
    auto* pCombo = qobject_cast<QComboBox*>(pRow->GetPrimaryWidget());
    ASSERT_NE(pCombo, nullptr);
    QStringList astrEntries;
    for (int i = 0; i < pCombo->count(); ++i)
        astrEntries.append(pCombo->itemText(i));
    EXPECT_EQ(astrEntries, (QStringList{QStringLiteral("Make new maps"), QStringLiteral("Use existing maps")}));

    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Ground_zones.avp")));
    CTreeModel& zones = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    ComputeToTheEnd(zones);
    CGenerator* pGround = FindGeneratorByName(zones, QStringLiteral("Ground"));
    ASSERT_NE(pGround, nullptr);
    ZelProperty* pCell = nullptr;
    std::vector<ZelProperty*> apProperties;
    pGround->GetProperties(apProperties, false);
    for (ZelProperty* pProperty : apProperties)
    {
        auto* pMulti = dynamic_cast<ZelMultiProperty*>(pProperty);
        for (ZelProperty* pChild : pMulti != nullptr ? pMulti->GetAllChildren() : std::vector<ZelProperty*>())
            if (pCell == nullptr && pChild->GetName().endsWith(QStringLiteral(":Geometry")))
                pCell = pChild;
    }
    ASSERT_NE(pCell, nullptr) << "a zone's mesh list with its geometry column";
    // The list shows while the zone grows meshes.
    ZelProperty* pMeshesOn = pGround->FindProperty(u"Meshes:Enable");
    ASSERT_NE(pMeshesOn, nullptr);
    pMeshesOn->SetBool(true);
    CAviNumber* pCellRow = ShownNumberRow(window, zones, *pGround, pCell);
    ASSERT_NE(pCellRow, nullptr);
    auto* pCellCombo = qobject_cast<QComboBox*>(pCellRow->GetPrimaryWidget());
    ASSERT_NE(pCellCombo, nullptr);
    EXPECT_EQ(pCellCombo->itemText(pCellCombo->count() - 1), QStringLiteral("----Import new mesh----"))
        << pCell->GetName().toStdString();
}

TEST(CAviNumber, EnumerationEntriesSlidersAndTheirValues)
{
    WidgetTestApp();
    CPropertySheetTestApp app;
    CNumberSheetObject first;
    CNumberSheetObject second;
    second.m_pAmount->SetReal(2.0);
    CPropertyBar bar;
    bar.resize(500, 700);
    bar.show();
    bar.SetObjects({&first, &second});
    bar.Rebuild();
    bar.GetToolbox()->grab();
    auto rowOf = [&bar](ZelProperty* pProperty) -> CAviNumber* {
        std::function<CAviNumber*(CScrollableToolboxItem*)> find = [&](CScrollableToolboxItem* pItem) -> CAviNumber* {
            auto* pRow = qobject_cast<CAviNumber*>(pItem);
            if (pRow != nullptr && pRow->GetProperty() == pProperty)
                return pRow;
            for (CScrollableToolboxItem* pChild : pItem->GetChildren())
                if (CAviNumber* pFound = find(pChild))
                    return pFound;
            return nullptr;
        };
        for (CScrollableToolboxItem* pItem : bar.GetToolbox()->GetItems())
            if (CAviNumber* pFound = find(pItem))
                return pFound;
        return nullptr;
    };

    // Leading underscores go, a hyphen is a separator, each entry keeps its own value, and a
    // material list ends with its import entry.
    CAviNumber* pMaterial = rowOf(first.m_pMaterial);
    ASSERT_NE(pMaterial, nullptr);
    auto* pCombo = qobject_cast<QComboBox*>(pMaterial->GetPrimaryWidget());
    ASSERT_NE(pCombo, nullptr);
    ASSERT_EQ(pCombo->count(), 4);
    EXPECT_EQ(pCombo->itemText(0), QStringLiteral("Bark"));
    EXPECT_EQ(pCombo->itemData(0).toInt(), 7);
    EXPECT_FALSE(pCombo->itemData(1).isValid());
    EXPECT_EQ(pCombo->itemText(2), QStringLiteral("Moss"));
    EXPECT_EQ(pCombo->itemData(2).toInt(), 9);
    EXPECT_EQ(pCombo->currentIndex(), 2);
    EXPECT_EQ(pCombo->itemText(3), QStringLiteral("----Import new material----"));
    EXPECT_EQ(pCombo->itemData(3).toInt(), -100);
    // The cycle steps over the separator and wraps.
    pMaterial->CycleEnumValue();
    EXPECT_EQ(pCombo->currentIndex(), 3);
    EXPECT_EQ(first.m_pMaterial->GetInt(), 9) << "without a tree the import entry changes nothing";
    pMaterial->CycleEnumValue();
    EXPECT_EQ(first.m_pMaterial->GetInt(), 7);
    EXPECT_EQ(second.m_pMaterial->GetInt(), 7);

    // A kill action gets no import entry.
    auto* pKill = qobject_cast<QComboBox*>(rowOf(first.m_pKill)->GetPrimaryWidget());
    ASSERT_EQ(pKill->count(), 2);
    EXPECT_EQ(pKill->itemData(1).toInt(), 1);

    // A bounded real gets a slider of 1000 steps that maps its range; moving it sets every
    // object and asks for a redraw.
    CAviNumber* pAmount = rowOf(first.m_pAmount);
    ASSERT_NE(pAmount->GetSlider(), nullptr);
    EXPECT_EQ(pAmount->GetSlider()->maximum(), 1000);
    EXPECT_EQ(pAmount->GetSlider()->value(), 500);
    const int nRedraws = app.m_nRedraws;
    pAmount->GetSlider()->setValue(750);
    EXPECT_FLOAT_EQ(first.m_pAmount->GetFloat(), 2.0f);
    EXPECT_FLOAT_EQ(second.m_pAmount->GetFloat(), 2.0f);
    EXPECT_GT(app.m_nRedraws, nRedraws);
    EXPECT_DOUBLE_EQ(qobject_cast<CDoubleSpinBox*>(pAmount->GetPrimaryWidget())->value(), 2.0);
    // A typed value beyond the range is clamped, and the box shows what was stored.
    auto* pSpin = qobject_cast<CDoubleSpinBox*>(pAmount->GetPrimaryWidget());
    pSpin->setValue(8.0);
    emit pSpin->editingFinished();
    EXPECT_FLOAT_EQ(first.m_pAmount->GetFloat(), 3.0f);
    EXPECT_DOUBLE_EQ(pSpin->value(), 3.0);
    EXPECT_EQ(pAmount->GetSlider()->value(), 1000);
    // The wheel over the slider leaves the value alone.
    QWheelEvent wheel(QPointF(5, 5), pAmount->GetSlider()->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(pAmount->GetSlider(), &wheel);
    EXPECT_EQ(pAmount->GetSlider()->value(), 1000);
}
