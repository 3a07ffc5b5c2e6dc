/*
 * Runs CDirectoryView against a small temporary folder and checks search, layout, clicks, context
 * menu, tooltips, size texts and folder scans. A test hands the view its files with SetFileList or
 * SetDirectory, then reads the outcome through GetShownItems, GetSelectedFiles and the emitted
 * signals. After SetFileList and SetSearch the tests call RecomputeTimer themselves, so the item
 * list is up to date without waiting for the event loop. Pictures and tree information arrive
 * later: a grab paints the view, which asks for them, and the test then waits.
 */
#include "gui/library/CDirectoryView.h"

#include "tests/support/InstalledSamplePath.h"
#include "tests/support/WidgetTestApp.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace
{

// Makes the parent folder first, because QFile creates a file but not the folders above it. A
// failed assertion returns from this helper only; the calling test is marked as failed but runs
// on.
void WriteBytes(const QString& strPath, const QByteArray& bytes)
{
    QDir().mkpath(QFileInfo(strPath).absolutePath());
    QFile file(strPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// Builds the smallest document from which a name and a description can be read. Both texts go into
// the attributes unescaped, so the oak's description puts a bare & and < into the file, and the
// tooltip test expects both to come through.
QByteArray Document(const char* szNames, const char* szDescription)
{
    return QByteArray("<Arborvane><TreeInfo><Item Key=\"Names\" Value=\"") + szNames +
           "\"/><Item Key=\"Description\" Value=\"" + szDescription + "\"/></TreeInfo></Arborvane>";
}

// The rectangle is in the view's own coordinates, which is what the QTest mouse functions take. It
// holds a position only after RecomputeTimer has laid the items out.
QPoint CentreOf(const SDirectoryItem* pItem)
{
    return pItem->m_rect.center();
}

// The pointer moved over the widget with no button held.
void MoveTo(QWidget& widget, const QPoint& position)
{
    // The event is sent directly instead of moving the real pointer, so the widget has handled it
    // when sendEvent returns and the caller can read the tooltip at once.
    QMouseEvent move(QEvent::MouseMove, position, widget.mapToGlobal(position), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
}

// Gives each test a fresh folder and a fresh view. Members are destroyed in reverse order, so the
// view goes before the folder it may still be reading is deleted.
class CDirectoryViewTest : public ::testing::Test
{
protected:
    // The entries differ on purpose: a folder, two models with different names and descriptions,
    // and a text file without tree information. At 400 by 600 the few items leave the bottom right
    // corner free, and the tests use (390, 590) as a spot with no item.
    void SetUp() override
    {
        ASSERT_TRUE(m_folder.isValid());
        WriteBytes(Path("old_oak.avp"), Document("Quercus", "A tall tree & <wide> crown"));
        WriteBytes(Path("pine.avp"), Document("Pine", "Needles"));
        WriteBytes(Path("notes.txt"), "text");
        QDir().mkpath(Path("maps"));
        m_view.resize(400, 600);
    }
    QString Path(const char* szName) const { return m_folder.filePath(QString::fromLatin1(szName)); }
    QStringList Files() const { return {Path("maps"), Path("old_oak.avp"), Path("pine.avp"), Path("notes.txt")}; }
    // Shows the files, paints so that the loader is asked, and waits for every answer.
    void ShowLoaded(const QStringList& astrFiles)
    {
        m_view.SetFileList(astrFiles);
        m_view.RecomputeTimer();
        m_view.grab();
        // An item holds up the wait only while it still needs a thumbnail and its type is 1 to 3.
        // Whatever has been answered, with or without a picture, no longer counts, so files that
        // have no picture do not run into the timeout.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            for (const SDirectoryItem* pItem : m_view.GetShownItems())
                if (pItem->m_bNeedsThumbnail && pItem->m_eType >= 1 && pItem->m_eType <= 3)
                    return false;
            return true;
        }));
    }
    // Returns the names in the order shown, so comparing the list checks the sorting as well as
    // the filtering.
    QStringList ShownNames() const
    {
        QStringList astrNames;
        for (const SDirectoryItem* pItem : m_view.GetShownItems())
            astrNames.append(QFileInfo(pItem->m_strPath).fileName());
        return astrNames;
    }

    // Made first: the view needs the application.
    QApplication& m_app = WidgetTestApp();
    QTemporaryDir m_folder;
    CDirectoryView m_view;
};

} // namespace

// The files must be loaded first: "quercus" and "needles" stand only inside the documents, not in
// any file name.
TEST_F(CDirectoryViewTest, SearchLooksAtFileNamesAndTreeInformation)
{
    ShowLoaded(Files());
    struct SCase
    {
        const char* m_szText;
        bool m_bDescription;
        bool m_bNoFields;
        QStringList m_astrShown;
    };
    // An empty text shows everything even with no field to search, while "oak" with no field finds
    // nothing. "=oak" does not accept old_oak.avp, although plain words match inside a name.
    // "needles" needs the description switched on. For "!o" one field without an "o" is enough:
    // old_oak.avp stays because of "Quercus", but notes.txt has only its file name, which contains
    // one, and goes.
    const SCase aCases[] = {
        {"", false, false, {"maps", "old_oak.avp", "pine.avp", "notes.txt"}},
        {"", false, true, {"maps", "old_oak.avp", "pine.avp", "notes.txt"}},
        {"oak", false, true, {}},
        {"old oak", false, false, {"old_oak.avp"}},
        {"=oak", false, false, {}},
        {"quercus", false, false, {"old_oak.avp"}},
        {"ma*", false, false, {"maps"}},
        {"needles", false, false, {}},
        {"needles", true, false, {"pine.avp"}},
        {"pine | notes", false, false, {"pine.avp", "notes.txt"}},
        // The names field of the oak has no "o" either.
        {"!o", false, false, {"maps", "old_oak.avp", "pine.avp"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szText);
        SSearchOptions search;
        search.m_strText = QString::fromLatin1(c.m_szText);
        search.m_bDescription = c.m_bDescription;
        if (c.m_bNoFields)
            search.m_bFilename = search.m_bNames = search.m_bScientificNames = false;
        // The same view serves every row, so each search must fully replace the one before; a row
        // that hides everything is followed by rows that expect items again.
        m_view.SetSearch(search);
        m_view.RecomputeTimer();
        EXPECT_EQ(ShownNames(), c.m_astrShown);
    }
}

TEST_F(CDirectoryViewTest, LayoutFollowsTheViewMode)
{
    // One path nine times over: the view must not merge duplicates, and the layout is tested
    // without depending on the names.
    QStringList astrFiles;
    for (int i = 0; i < 9; ++i)
        astrFiles.append(Path("old_oak.avp"));
    struct SCase
    {
        int m_nMode;
        int m_nIconSize;
        int m_nWidth;
        QRect m_firstCell;
        int m_nSecondLeft;
        // A value of -1 means the exact top depends on the height of the name, so the second cell
        // only has to start below the first.
        int m_nSecondTop;
        int m_nRows;
    };
    // Grid cells lose 5 pixels left and right. For icon size 100 at width 400 the columns are 100
    // wide, the cell is 90, the second starts at 100 + 5 = 105, and nine items fill three rows. At
    // size 1000 and width 3000 there are still three columns, but each is cut to 516, giving a
    // cell of 506 and a second left of 521. Details rows are a quarter of the icon size, at least
    // 16, with 8 pixels between: 1024 gives 256, and the second row starts at 4 + 256 + 8 = 268.
    const SCase aCases[] = {
        // Four 100-pixel columns; the name's lines hang below each cell.
        {CDirectoryView::Icons, 100, 400, QRect(5, 4, 90, 90), 105, 4, 3},
        // Narrower than one cell: still one column.
        {CDirectoryView::Icons, 100, 60, QRect(5, 4, 50, 50), 5, -1, 9},
        // Very wide: cells stop at 516 pixels.
        {CDirectoryView::Thumbnails, 1000, 3000, QRect(5, 4, 506, 506), 521, 4, 3},
        // Details: rows of 16 pixels up to icon size 67, every 24 pixels.
        {CDirectoryView::Details, 67, 400, QRect(0, 4, 400, 16), 0, 28, 9},
        {CDirectoryView::Details, 1024, 400, QRect(0, 4, 400, 256), 0, 268, 9},
        // Tiles three icons wide and a third as high.
        {CDirectoryView::Tiles, 100, 900, QRect(5, 4, 290, 90), 305, 4, 3},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.m_nMode << ", icon " << c.m_nIconSize << ", width " << c.m_nWidth);
        m_view.SetViewMode(c.m_nMode);
        m_view.SetIconSize(c.m_nIconSize);
        m_view.resize(c.m_nWidth, 600);
        m_view.SetFileList(astrFiles);
        m_view.RecomputeTimer();
        // Fetched anew for each row, since SetFileList has just replaced the list.
        const std::vector<const SDirectoryItem*> apItems = m_view.GetShownItems();
        ASSERT_EQ(apItems.size(), 9u);
        const QRect first = apItems[0]->m_rect;
        EXPECT_EQ(first.topLeft(), c.m_firstCell.topLeft());
        EXPECT_EQ(first.width(), c.m_firstCell.width());
        if (c.m_nMode == CDirectoryView::Details)
            EXPECT_EQ(first.height(), c.m_firstCell.height());
        else
            EXPECT_GT(first.height(), c.m_firstCell.height()); // the name below, 10 pixels more
        EXPECT_EQ(apItems[1]->m_rect.left(), c.m_nSecondLeft);
        if (c.m_nSecondTop >= 0)
            EXPECT_EQ(apItems[1]->m_rect.top(), c.m_nSecondTop);
        else
            EXPECT_GT(apItems[1]->m_rect.top(), first.bottom());
        EXPECT_EQ(m_view.GetRows(), c.m_nRows);
        // The minimum height must reach the last row, give or take 10 pixels, or a scroll area
        // around the view could not scroll to it.
        EXPECT_GE(m_view.minimumHeight(), apItems.back()->m_rect.bottom() - 10);
    }
}

// One long sequence on one view: each step starts from the selection and the mode that the step
// before has left.
TEST_F(CDirectoryViewTest, ClicksSelectAndASingleClickOpensWhenAsked)
{
    m_view.SetFileList(Files());
    m_view.RecomputeTimer();
    // Records every emission. The takeFirst calls below also remove the record they read, so the
    // count is back at zero for the next step.
    QSignalSpy opened(&m_view, &CDirectoryView::SetPath);
    QSignalSpy selection(&m_view, &CDirectoryView::SelectionChanged);
    // These pointers are used down to the end, after two searches have come and gone. The test
    // therefore relies on a search keeping the items, and on their cells returning to the same
    // places once it is cleared.
    const std::vector<const SDirectoryItem*> apItems = m_view.GetShownItems();
    ASSERT_EQ(apItems.size(), 4u);

    // Double-click opening (the default): a click only selects.
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(apItems[1]));
    EXPECT_EQ(m_view.GetSelectedFiles(), QStringList({Path("old_oak.avp")}));
    EXPECT_EQ(selection.count(), 1);
    EXPECT_EQ(opened.count(), 0);
    // Besides opening the pine, this leaves it selected, which the Ctrl click below builds on.
    QTest::mouseDClick(&m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(apItems[2]));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.takeFirst().at(0).toString(), Path("pine.avp"));

    // Ctrl toggles only with multiple selection.
    m_view.SetMultiSelect(true);
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::ControlModifier, CentreOf(apItems[3]));
    EXPECT_EQ(m_view.GetSelectedFiles(), QStringList({Path("pine.avp"), Path("notes.txt")}));
    // With Ctrl held, a click beside the items keeps the selection; the same click without Ctrl
    // further down clears it.
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::ControlModifier, QPoint(390, 590));
    EXPECT_EQ(m_view.GetSelectedFiles().size(), 2);
    // Selected items that the search hides are not returned.
    SSearchOptions search;
    search.m_strText = QStringLiteral("notes");
    m_view.SetSearch(search);
    m_view.RecomputeTimer();
    EXPECT_EQ(m_view.GetSelectedFiles(), QStringList({Path("notes.txt")}));
    m_view.SetSearch(SSearchOptions());
    m_view.RecomputeTimer();
    // Earlier steps have emitted an unstated number of changes, so only the difference is checked:
    // clearing two items at once must report one change, not two.
    const int nBefore = selection.count();
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, QPoint(390, 590));
    EXPECT_TRUE(m_view.GetSelectedFiles().isEmpty());
    EXPECT_EQ(selection.count(), nBefore + 1);

    // Single-click opening: selected on press, opened on release; double clicks do nothing.
    m_view.m_bOpenOnDoubleClick = false;
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(apItems[0]));
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.takeFirst().at(0).toString(), Path("maps"));
    // Sent by hand because QTest::mouseDClick would add presses and releases, and a release is
    // what opens in this mode. The double-click event alone must emit nothing.
    QMouseEvent doubleClick(QEvent::MouseButtonDblClick, CentreOf(apItems[1]), m_view.mapToGlobal(CentreOf(apItems[1])),
                            Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &doubleClick);
    EXPECT_EQ(opened.count(), 0);
    // A double click as the window system sends it opens its item once, on its first release.
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, CentreOf(apItems[1]));
    // Drops whatever the release ending the lone double click may have emitted, so the full
    // sequence is counted from zero.
    opened.clear();
    const QPoint second = CentreOf(apItems[2]);
    // Of the two releases that follow, only the first may open the pine. If the second did too,
    // the count would be 2 and a double click would open the same tree twice.
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, second);
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, second);
    QTest::mousePress(&m_view, Qt::LeftButton, Qt::NoModifier, second);
    QMouseEvent secondPress(QEvent::MouseButtonDblClick, second, m_view.mapToGlobal(second), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&m_view, &secondPress);
    QTest::mouseRelease(&m_view, Qt::LeftButton, Qt::NoModifier, second);
    ASSERT_EQ(opened.count(), 1);
    EXPECT_EQ(opened.takeFirst().at(0).toString(), Path("pine.avp"));
    // The next click opens again.
    QTest::mouseClick(&m_view, Qt::LeftButton, Qt::NoModifier, second);
    EXPECT_EQ(opened.count(), 1);
}

// Runs once per menu entry and expects the right click to select the item under it as well.
TEST_F(CDirectoryViewTest, ContextMenuOpensTheItemOrItsFolder)
{
    m_view.SetFileList(Files());
    m_view.RecomputeTimer();
    const QPoint point = CentreOf(m_view.GetShownItems()[2]);
    QSignalSpy opened(&m_view, &CDirectoryView::SetPath);
    for (int nEntry : {1, 0})
    {
        SCOPED_TRACE(nEntry);
        QStringList astrEntries;
        // The menu blocks inside the mouse click below until it is closed, so the code that works
        // it has to be queued beforehand; it then runs in the menu's own event loop.
        QTimer::singleShot(0, [&] {
            auto* pMenu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(pMenu, nullptr);
            for (QAction* pAction : pMenu->actions())
                astrEntries.append(pAction->text());
            // No entry is active when the menu opens, so entry n takes n + 1 presses: one Down for
            // "Open", two for "Go to directory".
            for (int i = 0; i <= nEntry; ++i)
                QTest::keyClick(pMenu, Qt::Key_Down);
            QTest::keyClick(pMenu, Qt::Key_Return);
        });
        // Returns only after the menu has closed. The lambda's references to locals are therefore
        // still valid when it runs, and the entries are filled in when they are compared.
        QTest::mouseClick(&m_view, Qt::RightButton, Qt::NoModifier, point);
        EXPECT_EQ(astrEntries, QStringList({"Open", "Go to directory"}));
        EXPECT_EQ(m_view.GetSelectedFiles(), QStringList({Path("pine.avp")}));
        ASSERT_EQ(opened.count(), 1);
        EXPECT_EQ(opened.takeFirst().at(0).toString(), nEntry == 1 ? m_folder.path() : Path("pine.avp"));
    }
}

// Waits for loading first, since the Names and Description parts come out of the document.
TEST_F(CDirectoryViewTest, ToolTipShowsTheFileAndItsTreeInformation)
{
    ShowLoaded(Files());
    const SDirectoryItem* pOak = m_view.GetShownItems()[1];
    EXPECT_EQ(pOak->m_eType, SDirectoryItem::ModelDocument); // no picture: it keeps its icon
    MoveTo(m_view, CentreOf(pOak));
    const QString strTip = m_view.toolTip();
    // The tip is checked in three pieces: its start, the Names line and its end. What stands
    // between the path and the names is not compared.
    EXPECT_TRUE(strTip.startsWith("<p style='white-space:pre'>old_oak.avp<br/>" + Path("old_oak.avp") + "<br/>"))
        << qPrintable(strTip);
    EXPECT_TRUE(strTip.contains("<br/><br/>Names: Quercus</p>")) << qPrintable(strTip);
    // The tip is rich text, so the description must arrive escaped. Otherwise "<wide>" would be
    // taken for a tag and vanish from the display.
    EXPECT_TRUE(strTip.endsWith("<p>Description: A tall tree &amp; &lt;wide&gt; crown</p>")) << qPrintable(strTip);
    MoveTo(m_view, QPoint(390, 590));
    EXPECT_TRUE(m_view.toolTip().isEmpty());
}

// The value is divided by 1024 only while it is greater than 1024: exactly 1024 stays "1024.0B"
// and 1025 becomes "1.0kB". Gigabytes are the last unit, so 5e12 bytes give 4656.6 instead of
// moving on to terabytes.
TEST(CDirectoryView, FormatFileSizeDividesUpToGigabytes)
{
    struct SCase
    {
        double m_dBytes;
        const char* m_szText;
    };
    const SCase aCases[] = {{0, "0.0B"},          {1024, "1024.0B"},     {1025, "1.0kB"},
                            {1536, "1.5kB"},      {1048576, "1024.0kB"}, {3 * 1048576.0, "3.0MB"},
                            {5e12, "4656.6GB"}};
    for (const SCase& c : aCases)
        EXPECT_EQ(CDirectoryView::FormatFileSize(float(c.m_dBytes)), QString::fromLatin1(c.m_szText));
}

TEST_F(CDirectoryViewTest, ScannedFolderGetsItsPicturesAndKeepsThemAcrossRescans)
{
    // The one image serves two purposes: leaf.png is a listed file that is its own picture, and
    // Thumb_pine.jpg is the side image for pine.avp. The jpg matches no filter, so it must not
    // appear as an item.
    QImage picture(64, 32, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ASSERT_TRUE(picture.save(Path("maps/leaf.png")));
    ASSERT_TRUE(picture.save(Path("Thumb_pine.jpg")));
    m_view.SetViewMode(CDirectoryView::Thumbnails);
    m_view.SetDirectory(m_folder.path(), "Models (*.avp);;Images (*.png)");
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.GetShownItems().size() == 3; }));
    // Thumbnails mode lists every file below the folder, no folders, by readable name.
    EXPECT_EQ(ShownNames(), QStringList({"leaf.png", "old_oak.avp", "pine.avp"}));
    EXPECT_EQ(m_view.GetShownItems()[1]->m_pNameLayout->text(), "old oak");
    m_view.grab();
    // The items are looked up again on every pass, because the list may be rebuilt while the wait
    // runs the event loop. The oak has no side image and is left out of the condition; it would
    // never get a picture.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return m_view.GetShownItems()[0]->m_eType == SDirectoryItem::ThumbnailPresent &&
               m_view.GetShownItems()[2]->m_eType == SDirectoryItem::ThumbnailPresent;
    }));
    EXPECT_EQ(m_view.GetShownItems()[1]->m_eType, SDirectoryItem::ModelDocument);

    // Shown again, the folder takes its pictures from the cache at once.
    m_view.SetDirectory(m_folder.path(), "Models (*.avp);;Images (*.png)");
    // No grab comes before the checks this time, so nothing has painted the view to ask for
    // pictures; the pine's must already be there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return m_view.GetShownItems().size() == 3; }));
    EXPECT_EQ(m_view.GetShownItems()[2]->m_eType, SDirectoryItem::ThumbnailPresent);
    EXPECT_FALSE(m_view.GetShownItems()[2]->m_bNeedsThumbnail);
}
