/*
 * Checks that rows of a property sheet edit several selected objects together and record the right
 * undo snapshots. The fixture builds one group over three equal objects, with a row for each kind,
 * and paints it so that the widgets exist. Tests then click, type or run menu actions and look at
 * three places: the objects' properties, the lists kept by the test application, and the
 * clipboards. The order of the objects matters throughout, because the first one supplies the
 * value shown, the name used in scripts and the subject of help.
 */
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelPropertyClipboard.h"
#include "gui/kit/CAviButton.h"
#include "gui/kit/CAviCheckbox.h"
#include "gui/kit/CAviColor.h"
#include "gui/kit/CAviMultiGroup.h"
#include "gui/kit/CAviProperty.h"
#include "gui/kit/CAviRadio.h"
#include "gui/kit/CAviString.h"
#include "gui/kit/CAviUvPatchButton.h"
#include "gui/kit/CColorButton.h"
#include "gui/kit/CScrollableToolbox.h"
#include "tests/support/PropertySheetTestApp.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <gtest/gtest.h>

#include <array>

namespace
{

// An object whose "Look:Reset" is an action, as buttons are.
class CLookObject : public CPropertySheetObject
{
public:
    CLookObject()
    {
        m_pVisible = CreateProperty(QStringLiteral("Look:Visible"), PT_BOOLEAN, 1);
        m_pLabel = CreateProperty(QStringLiteral("Look:Label"), PT_STRING, 1);
        m_pTint = CreateProperty(QStringLiteral("Look:Tint"), PT_COLOR, 1);
        m_pMode = CreateProperty(QStringLiteral("Look:Mode"), PT_INTEGER, 1);
        // The position in the list is the stored value: 0 is Low and 1 is High. Each radio row
        // takes its text from here by its own value.
        m_pMode->SetEnumeration({QStringLiteral("Low"), QStringLiteral("High")}, {});
        m_pReset = CreateProperty(QStringLiteral("Look:Reset"), PT_BOOLEAN, 0);
        m_pSize = CreateProperty(QStringLiteral("Look:Size"), PT_REAL, 1);
        // The script block copied from this row must show this number, as 2.00.
        m_pSize->SetReal(2.0);
        m_pSets = CreateListProperty(QStringLiteral("Look:Sets"), PT_INTEGER, 1);
    }
    // Marks the property whose button runs as an action, so clicking it records no undo, unlike
    // edits of the other properties.
    bool IsActionProperty(ZelProperty* pProperty) override { return pProperty == m_pReset; }

    ZelProperty* m_pVisible;
    ZelProperty* m_pLabel;
    ZelProperty* m_pTint;
    ZelProperty* m_pMode;
    ZelProperty* m_pReset;
    ZelProperty* m_pSize;
    ZelMultiProperty* m_pSets;
};

// Three objects edited by one sheet with a row of every simple kind.
class PropertyRowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        WidgetTestApp();
        // Only the first object needs a name, since the copied script lines refer to it as
        // "=First".
        m_aObjects[0].SetName(QStringLiteral("First"));
        m_pToolbox = new CScrollableToolbox();
        m_pToolbox->resize(500, 600);
        m_pToolbox->show();
        auto* pGroup = m_pToolbox->GetItem<CAviProperty>();
        pGroup->SetName(QStringLiteral("Look"));
        m_pCheck = AddRow<CAviCheckbox>(pGroup, &CLookObject::m_pVisible);
        m_pString = AddRow<CAviString>(pGroup, &CLookObject::m_pLabel);
        m_pColor = AddRow<CAviColor>(pGroup, &CLookObject::m_pTint);
        m_apRadios[0] = AddRow<CAviRadio>(pGroup, &CLookObject::m_pMode);
        m_apRadios[1] = AddRow<CAviRadio>(pGroup, &CLookObject::m_pMode);
        // Both radio rows share the Mode property and differ only in the value they stand for; the
        // first one keeps 0.
        m_apRadios[1]->SetValue(1);
        m_pButton = AddRow<CAviButton>(pGroup, &CLookObject::m_pReset);
        m_pSize = AddRow<CAviString>(pGroup, &CLookObject::m_pSize);
        m_pSize->SetReadOnly(true);
        // A pointer to a ZelMultiProperty member does not convert to a pointer to a ZelProperty
        // member, so AddRow gets null and the properties are collected by hand. Each single
        // pointer does convert when it is pushed into the list.
        m_pSets = AddRow<CAviMultiGroup>(pGroup, nullptr);
        std::vector<ZelProperty*> apSets;
        for (CLookObject& object : m_aObjects)
            apSets.push_back(object.m_pSets);
        m_pSets->SetProperties(apSets);
        m_pToolbox->AddItem(pGroup);
        // Painting builds the row widgets, which the tests fetch right away with GetPrimaryWidget.
        m_pToolbox->grab();
        // Forgets whatever building the sheet recorded, so the tests count only their own edits.
        // The redraw counter is not cleared here, so a test must compare it with an earlier
        // reading.
        m_app.m_aUndo.clear();
        m_app.m_aRefreshes.clear();
    }
    // The rows hold properties of m_aObjects, so the toolbox is deleted while the fixture's
    // members are still alive.
    void TearDown() override { delete m_pToolbox; }

    // Takes the member to edit and gathers it from all three objects in array order, which makes
    // the first object the one whose value shows. A null member gives a row without properties,
    // which the caller fills in later.
    template <class T>
    T* AddRow(CScrollableToolboxItem* pGroup, ZelProperty* CLookObject::*pMember)
    {
        auto* pRow = m_pToolbox->GetItem<T>();
        std::vector<ZelProperty*> apProperties;
        if (pMember != nullptr)
        {
            for (CLookObject& object : m_aObjects)
                apProperties.push_back(object.*pMember);
            // Keeps the part after the last colon, so "Look:Visible" gives the row name "Visible".
            pRow->SetName(apProperties.front()->GetEditorName().section(u':', -1));
        }
        else
        {
            pRow->SetName(QStringLiteral("Sets"));
        }
        pRow->SetProperties(apProperties);
        pGroup->AddChild(pRow);
        return pRow;
    }

    // One "property change" snapshot per object, in selection order.
    void ExpectOneUndoPerObject(const char* pszLabel)
    {
        // A failed count ends only this helper, not the test that called it, and then the list is
        // not cleared.
        ASSERT_EQ(m_app.m_aUndo.size(), m_aObjects.size());
        for (std::size_t i = 0; i < m_aObjects.size(); ++i)
        {
            EXPECT_EQ(m_app.m_aUndo[i].first, &m_aObjects[i]);
            EXPECT_EQ(m_app.m_aUndo[i].second, QString::fromLatin1(pszLabel));
        }
        // Emptied here so that the next edit in the same test starts from zero.
        m_app.m_aUndo.clear();
    }

    CPropertySheetTestApp m_app;
    std::array<CLookObject, 3> m_aObjects;
    CScrollableToolbox* m_pToolbox = nullptr;
    CAviCheckbox* m_pCheck = nullptr;
    CAviString* m_pString = nullptr;
    CAviColor* m_pColor = nullptr;
    std::array<CAviRadio*, 2> m_apRadios{};
    CAviButton* m_pButton = nullptr;
    CAviString* m_pSize = nullptr;
    CAviMultiGroup* m_pSets = nullptr;
};

} // namespace

TEST_F(PropertyRowsTest, EachRowKindEditsEverySelectedObjectWithOneUndoStepEach)
{
    // Check box: the differing values all take the clicked state; a rebuild follows at idle.
    m_aObjects[1].m_pVisible->SetBool(true);
    // The cast gives null if the row's widget is of another kind, so it is checked before use.
    auto* pBox = qobject_cast<QCheckBox*>(m_pCheck->GetPrimaryWidget());
    ASSERT_NE(pBox, nullptr);
    EXPECT_FALSE(pBox->isChecked()) << "the first object's value shows";
    pBox->click();
    for (CLookObject& object : m_aObjects)
        EXPECT_TRUE(object.m_pVisible->GetBool());
    // The second object was already true, yet it gets a snapshot like the other two.
    ExpectOneUndoPerObject("property change");
    ASSERT_FALSE(m_app.m_aRefreshes.empty());
    EXPECT_EQ(m_app.m_aRefreshes.back(), std::make_pair(true, false));

    // Text: committed when editing finishes, not per keystroke, and without a redraw.
    auto* pEdit = qobject_cast<QLineEdit*>(m_pString->GetPrimaryWidget());
    ASSERT_NE(pEdit, nullptr);
    // Taken just before typing, because earlier edits and the set-up may already have caused
    // redraws.
    const int nRedraws = m_app.m_nRedraws;
    pEdit->setFocus();
    QTest::keyClicks(pEdit, QStringLiteral("Bark"));
    // The typed letters are in the line edit only; Return hands them to the properties.
    EXPECT_TRUE(m_aObjects[2].m_pLabel->GetString().isEmpty());
    QTest::keyClick(pEdit, Qt::Key_Return);
    for (CLookObject& object : m_aObjects)
        EXPECT_EQ(object.m_pLabel->GetString(), QStringLiteral("Bark"));
    ExpectOneUndoPerObject("property change");
    EXPECT_EQ(m_app.m_nRedraws, nRedraws);
    QTest::keyClick(pEdit, Qt::Key_Return);
    EXPECT_TRUE(m_app.m_aUndo.empty()) << "leaving the text as it was records nothing";

    // Radio: the clicked choice is set and the other choice of the property unchecks at once.
    auto* pLow = qobject_cast<QRadioButton*>(m_apRadios[0]->GetPrimaryWidget());
    auto* pHigh = qobject_cast<QRadioButton*>(m_apRadios[1]->GetPrimaryWidget());
    ASSERT_TRUE(pLow != nullptr && pHigh != nullptr);
    EXPECT_EQ(pLow->text(), QStringLiteral("Low"));
    EXPECT_EQ(pHigh->text(), QStringLiteral("High"));
    EXPECT_TRUE(pLow->isChecked());
    pHigh->click();
    for (CLookObject& object : m_aObjects)
        EXPECT_EQ(object.m_pMode->GetInt(), 1);
    // Nothing is repainted between the click and these checks, so the row that was not clicked is
    // updated by the edit itself.
    EXPECT_TRUE(pHigh->isChecked());
    EXPECT_FALSE(pLow->isChecked());
    ExpectOneUndoPerObject("property change");

    // Action button: no undo; the toggle runs when the sheet's 10 ms timer fires.
    auto* pButton = qobject_cast<QPushButton*>(m_pButton->GetPrimaryWidget());
    ASSERT_NE(pButton, nullptr);
    EXPECT_EQ(pButton->text(), QStringLiteral("Reset"));
    pButton->click();
    // The click only queues the action, so the property is still false here.
    EXPECT_FALSE(m_aObjects[0].m_pReset->GetBool());
    // Called directly instead of waiting. No events are processed since the click, so the real
    // timer cannot have run it first, which would toggle the value back.
    m_pToolbox->ButtonTimer();
    for (CLookObject& object : m_aObjects)
        EXPECT_TRUE(object.m_pReset->GetBool());
    EXPECT_TRUE(m_app.m_aUndo.empty());

    // Numbers show their value until their own rows exist.
    auto* pSizeLabel = m_pSize->GetPrimaryWidget();
    ASSERT_NE(pSizeLabel, nullptr);
    // Reading the text by property name works for a label and a line edit alike, so the test does
    // not depend on the widget's class. The value 2.0 is shown without decimals.
    EXPECT_EQ(pSizeLabel->property("text").toString(), QStringLiteral("2"));
}

TEST_F(PropertyRowsTest, ColourRowsRecordOneStepPerOpeningAndForPastesAndDrops)
{
    auto* pSwatch = qobject_cast<CColorButton*>(m_pColor->GetPrimaryWidget());
    ASSERT_NE(pSwatch, nullptr);

    // Opening the picker: its first change records the step, later ones of that opening do not.
    pSwatch->click();
    // Clicking registers the row as the receiver of picked colours; the calls below then stand in
    // for the picker.
    ASSERT_EQ(m_app.m_pColorReceiver, m_pColor);
    QMetaObject::invokeMethod(m_pColor, "ColorChanged", Q_ARG(QColor, QColor(10, 20, 30, 255)));
    QMetaObject::invokeMethod(m_pColor, "ColorChanged", Q_ARG(QColor, QColor(11, 20, 30, 255)));
    ExpectOneUndoPerObject("property change");
    // Alpha is on top and red at the bottom: ff, 1e for blue 30, 14 for green 20, 0b for red 11.
    // The red of 11 shows that the second change was applied although it recorded no step.
    EXPECT_EQ(quint32(m_aObjects[2].m_pTint->GetRawValue()), 0xff1e140bu);

    // A pasted translucent colour reaches every object with its alpha, as one step.
    CColorButton source(nullptr, QColor(0x11, 0x22, 0x33, 0x80));
    // Puts the colour on the clipboard before the menu is created, so that the paste entry can be
    // enabled.
    source.CopyColor();
    QMenu* pMenu = pSwatch->CreateContextMenu();
    ASSERT_EQ(pMenu->actions().size(), 2);
    EXPECT_EQ(pMenu->actions()[1]->text(), QStringLiteral("Paste color"));
    EXPECT_TRUE(pMenu->actions()[1]->isEnabled());
    pMenu->actions()[1]->trigger();
    // The menu belongs to the caller, and is deleted only after its action has run.
    delete pMenu;
    // The alpha of 0x80 must survive the clipboard, as a fully opaque paste would give 0xff332211.
    for (CLookObject& object : m_aObjects)
        EXPECT_EQ(quint32(object.m_pTint->GetRawValue()), 0x80332211u);
    ExpectOneUndoPerObject("property change");
}

TEST_F(PropertyRowsTest, RepeatableGroupsAddAndRemoveRowsWithinTheirLimits)
{
    // Only the first object gets a limit, and one row fills it; the other two start empty. One
    // click on plus therefore meets both a full and a free object.
    m_aObjects[0].m_pSets->SetMaximumRowCount(1);
    m_aObjects[0].m_pSets->AddRow();
    QPushButton* pPlus = m_pSets->GetPlusButton();
    ASSERT_NE(pPlus, nullptr);
    // Plus and minus sit 32 and 56 pixels left of the header's right edge, 16 high.
    EXPECT_EQ(m_pSets->GetHeader().right() - pPlus->geometry().left(), 32);
    EXPECT_EQ(m_pSets->GetHeader().right() - m_pSets->GetMinusButton()->geometry().left(), 56);
    // A QRect counts both edge rows, so one whose bottom lies 16 below its top has height 17.
    EXPECT_EQ(pPlus->geometry().height(), 17);

    pPlus->click();
    EXPECT_NE(m_app.m_strPrinted.find("<warning> Max number of children groups has been reached [1]"), std::string::npos);
    EXPECT_EQ(m_aObjects[0].m_pSets->GetRowCount(), 1);
    EXPECT_EQ(m_aObjects[1].m_pSets->GetRowCount(), 1);
    // The full first object is skipped and gets no snapshot, so the two entries belong to the
    // second and third objects.
    ASSERT_EQ(m_app.m_aUndo.size(), 2u);
    EXPECT_EQ(m_app.m_aUndo[0].first, &m_aObjects[1]);
    EXPECT_EQ(m_app.m_aUndo[0].second, QStringLiteral("multiproperty change"));
    m_app.m_aUndo.clear();

    // Each object now has exactly one row, the first from the preparation above and the others
    // from plus, so minus empties all three and records three steps.
    m_pSets->GetMinusButton()->click();
    for (CLookObject& object : m_aObjects)
        EXPECT_EQ(object.m_pSets->GetRowCount(), 0);
    ExpectOneUndoPerObject("multiproperty change");
    m_pSets->GetMinusButton()->click();
    EXPECT_TRUE(m_app.m_aUndo.empty()) << "minus on an empty group changes nothing";
}

TEST_F(PropertyRowsTest, RowMenuOffersTheEntriesOfTheRowAndCopiesForScripts)
{
    // Turns a menu into a list of its texts, with "-" for a separator, and deletes the menu, so a
    // menu passed in must not be used again.
    auto Texts = [](QMenu* pMenu) {
        QStringList astrTexts;
        for (QAction* pAction : pMenu->actions())
            astrTexts.append(pAction->isSeparator() ? QStringLiteral("-") : pAction->text());
        delete pMenu;
        return astrTexts;
    };
    const QStringList astrCommon = {QStringLiteral("Copy all visible"), QStringLiteral("Paste"), QStringLiteral("-")};
    // The simple block is offered for this real number, but not for the check box tested below.
    EXPECT_EQ(Texts(m_pToolbox->CreateContextMenu(m_pSize)),
              QStringList({QStringLiteral("Copy 'Size'")}) + astrCommon +
                  QStringList({QStringLiteral("Add to 'Favorites'"), QStringLiteral("-"),
                               QStringLiteral("Copy name for script"), QStringLiteral("Copy edit line for script"),
                               QStringLiteral("Copy simple block for script"), QStringLiteral("-"),
                               QStringLiteral("Help")}));
    EXPECT_FALSE(Texts(m_pToolbox->CreateContextMenu(m_pCheck)).contains(QStringLiteral("Copy simple block for script")));
    // With a filter of this name active, the entry to add is replaced by those to remove and
    // clear. The group's menu also has no script entries, since those refer to a single property.
    m_app.m_strFilterName = QStringLiteral("Favorites");
    const QStringList astrGroup = Texts(m_pToolbox->CreateContextMenu(m_pToolbox->GetItems().front()));
    EXPECT_EQ(astrGroup, QStringList({QStringLiteral("Copy 'Look'")}) + astrCommon +
                             QStringList({QStringLiteral("Remove from 'Favorites'"), QStringLiteral("Clear 'Favorites'"),
                                          QStringLiteral("-"), QStringLiteral("Help")}));

    QClipboard* pClipboard = QGuiApplication::clipboard();
    m_pToolbox->RunMenuAction(m_pSize, CScrollableToolbox::MA_COPY_EDIT_LINE);
    EXPECT_EQ(pClipboard->text(), QStringLiteral("set_property_value(\"=First\", \"Look:Size\", VALUE)"));
    m_pToolbox->RunMenuAction(m_pSize, CScrollableToolbox::MA_COPY_SIMPLE_BLOCK);
    // The current value goes into both ends with two decimals. With a Range of 1 the block runs
    // from 1.00 to 3.00, with the present 2.00 in the middle.
    EXPECT_EQ(pClipboard->text(), QStringLiteral("RuleName = rule(\"Rule name\", 0.5, 0.0, 1.0)\ndo\n\tlocal Range = 1\n"
                                                 "\tlocal FinalValue = math.lerp(2.00 - Range, 2.00 + Range, RuleName)\n"
                                                 "\tset_property_value(\"=First\", \"Look:Size\", FinalValue)\nend\n"));

    // Favourites of a group: every property below it, by type and editor name.
    m_app.m_strFilterName.clear();
    m_pToolbox->RunMenuAction(m_pToolbox->GetItems().front(), CScrollableToolbox::MA_ADD_FAVORITE);
    EXPECT_NE(std::find(m_app.m_astrFavorites.begin(), m_app.m_astrFavorites.end(),
                        QStringLiteral("SheetObject/Look:Visible")),
              m_app.m_astrFavorites.end());
    // Favourites are gathered row by row and repeats are kept, unlike the copy below, which takes
    // a shared property once.
    EXPECT_EQ(std::count(m_app.m_astrFavorites.begin(), m_app.m_astrFavorites.end(),
                         QStringLiteral("SheetObject/Look:Mode")),
              2) << "two radio rows show the property";

    // Copy all visible: each property once, from the first object.
    m_pToolbox->RunMenuAction(m_pSize, CScrollableToolbox::MA_COPY_ALL);
    const SPropertyClipboard& clipboard = ZelPropertyClipboard();
    EXPECT_EQ(clipboard.m_strLabel, QStringLiteral("All"));
    // The group has eight rows. Visible, Label, Tint, Mode, Reset, Size and Sets make seven
    // properties, as the two radio rows share Mode.
    ASSERT_EQ(clipboard.m_aValues.size(), 7u) << "both radio rows show one property";
    EXPECT_EQ(clipboard.m_aValues.front().m_strName, QStringLiteral("Look:Visible"));

    m_pToolbox->RunMenuAction(m_pToolbox->GetItems().front(), CScrollableToolbox::MA_HELP);
    // Help gets a single object even though three are selected, together with the name of the
    // group that was clicked.
    EXPECT_EQ(m_app.m_pHelpSubject, &m_aObjects[0]);
    EXPECT_EQ(m_app.m_strHelpGroup, QStringLiteral("Look"));
}

TEST_F(PropertyRowsTest, UvPatchRowsEditOneObjectOnly)
{
    // Only the first two objects get a patch property, which is enough for one row with a single
    // owner and one that is shared.
    std::array<ZelProperty*, 2> apPatches{};
    for (std::size_t i = 0; i < apPatches.size(); ++i)
        apPatches[i] = m_aObjects[i].CreateProperty(QStringLiteral("Look:Patch"), PT_UV_PATCH, 1);
    auto* pGroup = m_pToolbox->GetItems().front();
    auto* pSingle = m_pToolbox->GetItem<CAviUvPatchButton>();
    pSingle->SetName(QStringLiteral("Patch"));
    pSingle->SetProperties({apPatches[0]});
    pGroup->AddChild(pSingle);
    auto* pShared = m_pToolbox->GetItem<CAviUvPatchButton>();
    pShared->SetName(QStringLiteral("Patch"));
    pShared->SetProperties({apPatches[0], apPatches[1]});
    pGroup->AddChild(pShared);
    // The two rows were added after the fixture had painted, so the sheet must be refreshed before
    // their buttons can be checked.
    m_pToolbox->Refresh();

    ASSERT_TRUE(pSingle->GetPrimaryWidget() != nullptr && pShared->GetPrimaryWidget() != nullptr);
    EXPECT_TRUE(pSingle->GetPrimaryWidget()->isEnabled());
    // Two properties are enough to disable the button, although each of them could be edited
    // alone.
    EXPECT_FALSE(pShared->GetPrimaryWidget()->isEnabled());
    // The patch editor edits one object's patch: a press for two opens nothing.
    pShared->Pressed();
    // Pressed was called directly because a disabled button ignores clicks. The row must therefore
    // refuse by itself and not rely on its button being disabled.
    EXPECT_EQ(pShared->GetDialog(), nullptr);
    EXPECT_TRUE(m_app.m_aUndo.empty());
}
