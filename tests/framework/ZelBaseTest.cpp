/*
 * Checks the naming of ZelBase and the exact text its error and warning reports send to the
 * console. The report tests install a CCaptureConsoleApp first, since it collects the output that
 * TakeText then hands back.
 */
#include "framework/ZelBase.h"

#include "tests/framework/CaptureConsoleApp.h"

#include <gtest/gtest.h>

#include <string>

TEST(ZelBase, UnnamedObjectAnswersUndefined)
{
    struct SCase
    {
        const char* m_szLabel;
        QString m_strLastName; // null: SetName never called
    };
    const SCase aCases[] = {
        {"never named", QString()},
        {"renamed to empty", QStringLiteral("")},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szLabel);
        ZelBase object;
        if (!c.m_strLastName.isNull())
        {
            // A real name first, so the test shows that an empty one replaces it.
            // QStringLiteral("") is empty but not null, which is how the two cases are told apart.
            object.SetName(QStringLiteral("Branch"));
            EXPECT_TRUE(object.SetName(c.m_strLastName));
        }
        EXPECT_EQ(object.GetName(), QStringLiteral("undefined"));
    }
}

TEST(ZelBase, SetNameStoresCopy)
{
    ZelBase object;
    QString strName = QStringLiteral("Trunk");
    EXPECT_TRUE(object.SetName(strName));
    // QString shares its data until a write; this edit must detach and leave the stored name
    // alone.
    strName[0] = QChar('D');
    EXPECT_EQ(object.GetName(), QStringLiteral("Trunk"));
}

TEST(ZelBase, ReportErrorPrintsTagNameTextAndFlush)
{
    CCaptureConsoleApp app;
    ZelBase object;
    object.SetName(QStringLiteral("Branch 3"));

    EXPECT_EQ(ZelBase::ReportError(&object, "bad value %d", 7), 0);
    EXPECT_EQ(app.TakeText(), "<error>Branch 3 - bad value 7\n<flush>");
}

TEST(ZelBase, ReportWarningWithoutTextPrintsTagAndName)
{
    CCaptureConsoleApp app;
    ZelBase object;
    object.SetName(QStringLiteral("Leaf"));

    ZelBase::ReportWarning(&object, nullptr);
    EXPECT_EQ(app.TakeText(), "<warning>Leaf\n<flush>");
    const char* szEmpty = ""; // a literal would draw the compiler's empty-format warning
    // TakeText also empties the capture, so the second report is seen on its own.
    ZelBase::ReportWarning(&object, szEmpty);
    EXPECT_EQ(app.TakeText(), "<warning>Leaf\n<flush>");
}

TEST(ZelBase, ReportAddsNoSecondNewline)
{
    CCaptureConsoleApp app;
    ZelBase object;

    ZelBase::ReportError(&object, "missing file\n");
    EXPECT_EQ(app.TakeText(), "<error>undefined - missing file\n<flush>");
}

TEST(ZelBase, ReportPrintsPercentSignsLiterally)
{
    CCaptureConsoleApp app;
    ZelBase object;
    // Percent signs in the name or in an argument must print as they stand; only the format string
    // itself is interpreted.
    object.SetName(QStringLiteral("Grow 100%s"));

    ZelBase::ReportWarning(&object, "%s", "at 50%d");
    EXPECT_EQ(app.TakeText(), "<warning>Grow 100%s - at 50%d\n<flush>");
}

TEST(ZelBase, ReportFormatsTextLongerThanFormat)
{
    CCaptureConsoleApp app;
    ZelBase object;
    object.SetName(QStringLiteral("N"));
    // The format is two characters long, so a buffer sized from it could not hold the 5000.
    const std::string strLong(5000, 'x');

    ZelBase::ReportError(&object, "%s", strLong.c_str());
    EXPECT_EQ(app.TakeText(), "<error>N - " + strLong + "\n<flush>");
}
