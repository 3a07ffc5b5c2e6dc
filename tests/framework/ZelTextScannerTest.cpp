/*
 * Checks the line and token reader for text files. Each test writes bytes to a temporary file,
 * opens it with a scanner, and then pulls lines with ReadLine or tokens with NextToken and
 * NextWord. Tokens come from the current line, and a further line is fetched only if the call
 * allows it. Separator, quoting and number options belong to the scanner, not to the file, and
 * survive a new Open. Warnings go to the application object, so the tests that check them create a
 * capturing one first.
 */
#include "framework/ZelTextScanner.h"

#include "framework/ZelProperty.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace
{

// Writes the bytes to a file of a fresh folder and keeps both for the test's life.
class CTextFile
{
public:
    explicit CTextFile(const QByteArray& acBytes)
    {
        m_strPath = m_dir.filePath("input.txt").toUtf8();
        // The local QFile is closed at the end of the constructor, so all bytes are on disk before
        // a scanner opens the path.
        QFile file(QString::fromUtf8(m_strPath));
        if (file.open(QIODevice::WriteOnly))
            file.write(acBytes);
    }
    const char* Path() const { return m_strPath.constData(); }

private:
    // Deletes the folder with its contents on destruction, so the text file object has to outlive
    // the reading.
    QTemporaryDir m_dir;
    QByteArray m_strPath;
};

struct SToken
{
    std::string m_strText;
    int m_nType;

    // Needed so that EXPECT_EQ can compare whole vectors of tokens, text and type together.
    bool operator==(const SToken& other) const = default;
};

// GoogleTest finds this by argument type and uses it to print tokens in failure messages.
void PrintTo(const SToken& token, std::ostream* pStream)
{
    *pStream << "\"" << token.m_strText << "\"/" << token.m_nType;
}

struct SOptions
{
    bool m_bSpace = false;
    bool m_bQuoted = false;
    bool m_bReal = false;
};

// Every classified token of the first line.
std::vector<SToken> TokensOf(const QByteArray& acLine, SOptions options = {})
{
    CTextFile file(acLine);
    ZelTextScanner scanner;
    scanner.SetSpaceSeparates(options.m_bSpace);
    scanner.SetQuotedStrings(options.m_bQuoted);
    scanner.SetNumbersAsReal(options.m_bReal);
    std::vector<SToken> aTokens;
    // A failed open or an empty file yields an empty list, which a caller expecting tokens sees as
    // a mismatch.
    if (!scanner.Open(file.Path()) || scanner.ReadLine() == nullptr)
        return aTokens;
    int nType = -1;
    // The second argument forbids fetching another line, so the loop ends with the first one; the
    // third asks for the token's type. An empty token is a valid pointer to "" and does not end
    // the loop.
    while (const char* pToken = scanner.NextToken(nType, false, true))
        aTokens.push_back({pToken, nType});
    return aTokens;
}

std::vector<std::string> LinesOf(const QByteArray& acBytes)
{
    CTextFile file(acBytes);
    ZelTextScanner scanner;
    std::vector<std::string> astrLines;
    if (!scanner.Open(file.Path()))
        return astrLines;
    // Each line is copied into its own string, so the list does not depend on what the next
    // ReadLine does with the returned text.
    while (const char* pLine = scanner.ReadLine())
        astrLines.emplace_back(pLine);
    return astrLines;
}

} // namespace

TEST(ZelTextScanner, OpenFailsWithoutAReadableFile)
{
    ZelTextScanner scanner;
    EXPECT_FALSE(scanner.Open(nullptr));
    EXPECT_FALSE(scanner.Open(""));
    EXPECT_FALSE(scanner.Open("/no/such/folder/mesh.avm"));
    // After failed opens the scanner behaves like one that never had a file: no line to read and
    // nothing to close.
    EXPECT_EQ(scanner.ReadLine(), nullptr);
    EXPECT_FALSE(scanner.Close());
}

// When the second open fails, "a b c" is still untouched and "next" unread. Neither may appear
// afterwards, or a caller would take old data for the new file's.
TEST(ZelTextScanner, FailedOpenLeavesNothingOfTheOldFile)
{
    CTextFile file("a b c\nnext\n");
    ZelTextScanner scanner;
    scanner.SetSpaceSeparates(true);
    ASSERT_TRUE(scanner.Open(file.Path()));
    ASSERT_NE(scanner.ReadLine(), nullptr);
    EXPECT_FALSE(scanner.Open("/no/such/folder/mesh.avm"));
    EXPECT_EQ(scanner.NextWord(false), nullptr);
    EXPECT_EQ(scanner.ReadLine(), nullptr);
}

TEST(ZelTextScanner, CloseReportsWhetherAFileWasOpen)
{
    CTextFile file("a\n");
    ZelTextScanner scanner;
    ASSERT_TRUE(scanner.Open(file.Path()));
    EXPECT_TRUE(scanner.Close());
    EXPECT_FALSE(scanner.Close());
    EXPECT_EQ(scanner.ReadLine(), nullptr);
}

TEST(ZelTextScanner, OpenAgainStartsTheOtherFileAndKeepsOptions)
{
    CTextFile first("a b\nsecond\n");
    CTextFile other("c d\n");
    ZelTextScanner scanner;
    scanner.SetSpaceSeparates(true);
    ASSERT_TRUE(scanner.Open(first.Path()));
    ASSERT_NE(scanner.ReadLine(), nullptr);
    ASSERT_TRUE(scanner.Open(other.Path()));
    // The unread words "a" and "b" of the first file are gone. "c" and "d" come apart only because
    // the blank option set before the first Open still holds.
    EXPECT_STREQ(scanner.NextWord(true), "c");
    EXPECT_STREQ(scanner.NextWord(false), "d");
    EXPECT_EQ(scanner.NextWord(true), nullptr);
}

TEST(ZelTextScanner, ReadLineSplitsLines)
{
    struct SCase
    {
        const char* m_pName;
        QByteArray m_acBytes;
        std::vector<std::string> m_astrLines;
    };
    // A line keeps its line feed, so "\n" is a blank line and differs from the null at the end of
    // the file. A carriage return turns into a blank instead of vanishing: "v 1\r\n" reads as "v 1
    // \n". The zero byte case passes its length of 6 explicitly, since the text would otherwise
    // end after "ab".
    const SCase aCases[] = {
        {"empty file", "", {}},
        {"line feeds", "a\nbc\n", {"a\n", "bc\n"}},
        {"last line without line feed", "a\nlast", {"a\n", "last"}},
        {"carriage returns become blanks", "v 1\r\n\r\n", {"v 1 \n", " \n"}},
        {"blank lines stay", "\n\nx\n", {"\n", "\n", "x\n"}},
        {"zero byte ends a line", QByteArray("ab\0cd\n", 6), {"ab", "cd\n"}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(LinesOf(c.m_acBytes), c.m_astrLines);
    }
}

TEST(ZelTextScanner, ReadLineReturnsLongLinesWholeAcrossBlocks)
{
    // Longer than the first line buffer and than one file block.
    const std::string strLong(10000, 'q');
    // One short line, then 10000 characters with a line feed and 10000 without, so both a line
    // feed and the end of the file have to finish a long line.
    const QByteArray acBytes = QByteArray::fromStdString("short\n" + strLong + "\n" + strLong);
    EXPECT_EQ(LinesOf(acBytes), (std::vector<std::string>{"short\n", strLong + "\n", strLong}));
}

TEST(ZelTextScanner, ReadLineAfterTheEndStaysNull)
{
    CTextFile file("only");
    ZelTextScanner scanner;
    ASSERT_TRUE(scanner.Open(file.Path()));
    EXPECT_STREQ(scanner.ReadLine(), "only");
    EXPECT_EQ(scanner.ReadLine(), nullptr);
    EXPECT_EQ(scanner.ReadLine(), nullptr);
}

TEST(ZelTextScanner, NextTokenSplitsAndClassifies)
{
    struct SCase
    {
        const char* m_pLine;
        SOptions m_options;
        std::vector<SToken> m_aTokens;
    };
    // The three flags are blanks, quotes and reals, in that order. Without the first, only commas
    // and tabs separate, so "v 1 2" is one token and ",," holds an empty one. With it, a run of
    // blanks counts once and blanks around a comma merge with it: "v  1 , 2" gives three tokens.
    const SOptions space{true, false, false};
    const SOptions quoted{true, true, false};
    const SOptions real{true, false, true};
    // A token led by a letter, or an empty one, is a string. An optional minus followed by digits
    // only is an integer, or a real if the real option is on. "#" with six or eight hex digits is
    // a colour; five digits or a "g" among them make it a real. Whatever else remains also counts
    // as real, even "-" alone. Quoted text is a string whatever it holds, while with quoting off
    // the quote marks stay in the token and "12" with its quotes is a real.
    const SCase aCases[] = {
        {"a,b,,c\n", {}, {{"a", PT_STRING}, {"b", PT_STRING}, {"", PT_STRING}, {"c", PT_STRING}}},
        {",b\n", {}, {{"", PT_STRING}, {"b", PT_STRING}}},
        {",,b\n", {}, {{"", PT_STRING}, {"", PT_STRING}, {"b", PT_STRING}}},
        {"a,\n", {}, {{"a", PT_STRING}, {"", PT_STRING}}},
        {"\n", {}, {{"", PT_STRING}}},
        {"a\tb\n", {}, {{"a", PT_STRING}, {"b", PT_STRING}}},
        {"v 1 2\n", {}, {{"v 1 2", PT_STRING}}},
        {"a, b\n", {}, {{"a", PT_STRING}, {" b", PT_REAL}}}, // not led by a letter
        {"v 1 2\n", space, {{"v", PT_STRING}, {"1", PT_INTEGER}, {"2", PT_INTEGER}}},
        {"v  1 , 2\n", space, {{"v", PT_STRING}, {"1", PT_INTEGER}, {"2", PT_INTEGER}}},
        {"#a0B1c2 #a0b1c #0011aaFF #00gg00\n", space,
         {{"#a0B1c2", PT_COLOR}, {"#a0b1c", PT_REAL}, {"#0011aaFF", PT_COLOR}, {"#00gg00", PT_REAL}}},
        {"-12 - 1.5e3 12 x1\n", space,
         {{"-12", PT_INTEGER}, {"-", PT_REAL}, {"1.5e3", PT_REAL}, {"12", PT_INTEGER}, {"x1", PT_STRING}}},
        {"12 -3 name\n", real, {{"12", PT_REAL}, {"-3", PT_REAL}, {"name", PT_STRING}}},
        {"\"two words\" 12 \"\"\n", quoted, {{"two words", PT_STRING}, {"12", PT_INTEGER}, {"", PT_STRING}}},
        {"\"a,b\",c\n", quoted, {{"a,b", PT_STRING}, {"c", PT_STRING}}},
        {"\"12\"\n", quoted, {{"12", PT_STRING}}},
        {"\"12\"\n", space, {{"\"12\"", PT_REAL}}},
    };
    CCaptureConsoleApp app;
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pLine);
        EXPECT_EQ(TokensOf(c.m_pLine, c.m_options), c.m_aTokens);
    }
    // None of these lines, odd as some are, may cause a warning.
    EXPECT_EQ(app.TakeText(), "");
}

TEST(ZelTextScanner, NextTokenReadsFurtherLinesWhenAsked)
{
    CTextFile file("1 2\n\nname\n");
    ZelTextScanner scanner;
    scanner.SetSpaceSeparates(true);
    ASSERT_TRUE(scanner.Open(file.Path()));

    int nType = -1;
    EXPECT_STREQ(scanner.NextToken(nType, true, false), "1");
    EXPECT_EQ(nType, PT_INTEGER); // the first token of a new line is always classified
    // Within a line, a token fetched without classification is reported as a string, although "2"
    // would be an integer if asked for.
    EXPECT_STREQ(scanner.NextToken(nType, true, false), "2");
    EXPECT_EQ(nType, PT_STRING);
    // The first line is used up and reading on is forbidden, so the result is null. The next call
    // may read on and gets the blank line as one empty token.
    EXPECT_EQ(scanner.NextToken(nType, false, true), nullptr);
    EXPECT_STREQ(scanner.NextToken(nType, true, true), ""); // the blank line
    EXPECT_STREQ(scanner.NextWord(true), "name");
    EXPECT_EQ(scanner.NextWord(true), nullptr);
}

TEST(ZelTextScanner, NextTokenBeforeTheFirstLineIsNull)
{
    CTextFile file("a\n");
    ZelTextScanner scanner;
    ASSERT_TRUE(scanner.Open(file.Path()));
    // Open does not read a line by itself, so there is no current line to take a word from yet.
    EXPECT_EQ(scanner.NextWord(false), nullptr);
    EXPECT_STREQ(scanner.NextWord(true), "a");
}

TEST(ZelTextScanner, LongWordsAreCutWithAWarning)
{
    const std::string strMax(1024, 'w');
    const std::string strRest = "tail";
    CCaptureConsoleApp app;

    struct SCase
    {
        const char* m_pName;
        std::string m_strLine;
        SOptions m_options;
        std::vector<SToken> m_aTokens;
    };
    // The warning comes as soon as a word reaches 1024 characters, even if nothing is lost. An
    // overlong word is split, not shortened: "tail" follows as the next token. A separator or
    // closing quote right after the limit is consumed, so no extra empty token appears.
    const SCase aCases[] = {
        {"exactly the limit", strMax + " x\n", {true, false, false}, {{strMax, PT_STRING}, {"x", PT_STRING}}},
        {"rest stays for the next token", strMax + strRest + "\n", {}, {{strMax, PT_STRING}, {strRest, PT_STRING}}},
        {"quoted", "\"" + strMax + "\"\n", {true, true, false}, {{strMax, PT_STRING}}},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_pName);
        EXPECT_EQ(TokensOf(QByteArray::fromStdString(c.m_strLine), c.m_options), c.m_aTokens);
        // Compared as a whole text, so each case must warn exactly once.
        EXPECT_EQ(app.TakeText(), "<warning> Max word size of 1024 reached\n");
    }
}

TEST(ZelTextScanner, UnterminatedQuoteIsReportedWithItsLine)
{
    CCaptureConsoleApp app;
    CTextFile file("first\n\"open string\n");
    ZelTextScanner scanner;
    // Without this option the quote mark would be an ordinary character and no closing one would
    // be missed.
    scanner.SetQuotedStrings(true);
    ASSERT_TRUE(scanner.Open(file.Path()));
    ASSERT_NE(scanner.ReadLine(), nullptr);
    ASSERT_NE(scanner.ReadLine(), nullptr);

    int nType = -1;
    EXPECT_STREQ(scanner.NextToken(nType, false, true), "open string");
    EXPECT_EQ(nType, PT_STRING);
    EXPECT_EQ(app.TakeText(), "<warning> string \"open string\" on line 2 missing closing double quotes\n");
    EXPECT_EQ(scanner.NextToken(nType, false, true), nullptr);
}
