/*
 * Checks CXmlStreamWriter by writing small documents into a temporary folder and comparing the
 * bytes of the finished file. WriteBare does the opening, closing and reading for the tests of
 * layout, number format and line ends, which supply just the calls in between. The other tests
 * open the writer themselves to check the declaration and comment, reuse, and failures. They also
 * hold the writer to one rule: the target path changes only when a file is finished successfully,
 * by Close, by the destructor or by opening the next file.
 */
#include "framework/CXmlStreamWriter.h"

#include "tests/framework/CaptureConsoleApp.h"
#include "tests/framework/ScopedFileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace
{

// The UTF-8 byte order mark starts the file even when the declaration is left out, so the bare
// expectations begin with it too.
const std::string kBom = "\xEF\xBB\xBF";
const std::string kDeclaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// Opens without text translation, so carriage returns stay visible to the comparisons. A file that
// can't be opened reads as an empty string.
std::string ReadText(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    return file.readAll().toStdString();
}

// The bytes of a file written with neither declaration nor comment.
std::string WriteBare(const std::function<void(CXmlStreamWriter&)>& write)
{
    QTemporaryDir dir;
    const QString strPath = dir.filePath("out.xml");
    {
        CXmlStreamWriter writer;
        // An empty comment writes no comment, and the last argument leaves out the declaration.
        EXPECT_TRUE(writer.Open(strPath.toUtf8().constData(), "", true));
        write(writer);
        // Has to succeed even if the callback left elements open. EXPECT is used because ASSERT
        // can't return from a function with a result.
        EXPECT_TRUE(writer.Close());
    }
    // The text is read before the temporary folder is removed at the end of this function.
    return ReadText(strPath);
}

} // namespace

TEST(CXmlStreamWriter, LaysOutElementsByDepth)
{
    struct SCase
    {
        const char* pLabel;
        std::function<void(CXmlStreamWriter&)> write;
        const char* pExpected;
    };
    const SCase aCases[] = {
        {"empty element",
         [](CXmlStreamWriter& w) {
             w.BeginElement("A");
             // Nothing was put into the element, so its start tag can still be ended as "<A />".
             w.EndElement();
         },
         "<A />\r\n"},
        {"attributes only",
         [](CXmlStreamWriter& w) {
             w.BeginElement("A");
             w.WriteAttribute("s", "x");
             w.WriteAttribute("t", std::string("y"));
             w.WriteAttributeInt("n", -5);
             w.EndElement();
         },
         "<A s=\"x\" t=\"y\" n=\"-5\" />\r\n"},
        {"text",
         [](CXmlStreamWriter& w) {
             w.BeginElement("A");
             // Text keeps the end tag on the same line, whereas a child element moves it to a line
             // of its own.
             w.WriteText("x");
             w.EndElement();
         },
         "<A>x</A>\r\n"},
        {"empty text element",
         [](CXmlStreamWriter& w) {
             w.BeginElement("A");
             // Unlike BeginElement followed by EndElement, WriteElement with empty text gives a
             // start and an end tag.
             w.WriteElement("B", "");
             w.EndElement();
         },
         "<A>\r\n\t<B></B>\r\n</A>\r\n"},
        {"nested",
         [](CXmlStreamWriter& w) {
             w.BeginElement(std::string("Materials"));
             w.WriteAttributeInt("Count", 1);
             // Each open element adds one tab: Material stands at depth one, Name and Map at depth
             // two.
             w.BeginElement("Material");
             w.WriteElement(std::string("Name"), std::string("Bark"));
             w.BeginElement("Map");
             w.WriteAttribute("File", "bark.png");
             w.EndElement();
             w.EndElement();
             w.EndElement();
         },
         "<Materials Count=\"1\">\r\n"
         "\t<Material>\r\n"
         "\t\t<Name>Bark</Name>\r\n"
         "\t\t<Map File=\"bark.png\" />\r\n"
         "\t</Material>\r\n"
         "</Materials>\r\n"},
        {"close ends open elements",
         [](CXmlStreamWriter& w) {
             w.BeginElement("A");
             w.BeginElement("B");
             // Close ends C, B and A from the inside out. C is empty and takes the short form,
             // while the others get end tags at their own depth.
             w.BeginElement("C");
         },
         "<A>\r\n\t<B>\r\n\t\t<C />\r\n\t</B>\r\n</A>\r\n"},
        {"escaping",
         [](CXmlStreamWriter& w) {
             w.BeginElement("A");
             w.WriteAttribute("v", "<'&\">");
             // The markup characters are escaped in text as in attributes, but the two bytes of
             // the non-ASCII letter pass through unchanged.
             w.WriteText(std::string("a<b>&'\"\xC3\xA4"));
             w.EndElement();
         },
         "<A v=\"&lt;&apos;&amp;&quot;&gt;\">a&lt;b&gt;&amp;&apos;&quot;\xC3\xA4</A>\r\n"},
        {"end without element",
         [](CXmlStreamWriter& w) {
             // With no element open this writes nothing and must not disturb the depth: the next
             // element still starts without a tab.
             w.EndElement();
             w.WriteElement("A", "1");
         },
         "<A>1</A>\r\n"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pLabel);
        EXPECT_EQ(WriteBare(c.write), kBom + c.pExpected);
    }
}

TEST(CXmlStreamWriter, FormatsFloatAttributesWithSixDigits)
{
    struct SCase
    {
        float fValue;
        const char* pText;
    };
    // Six significant digits turn 1234567 into 1.23457e+06 and hide that the float 0.1 is not
    // exactly a tenth. Small values change to an exponent below 0.0001, so 0.0001 stays plain and
    // 0.00001 becomes 1e-05.
    const SCase aCases[] = {
        {0.1f, "0.1"}, {1234567.0f, "1.23457e+06"}, {1.5f, "1.5"},
        {-0.0001f, "-0.0001"}, {1e-5f, "1e-05"}, {0.0f, "0"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.pText);
        const std::string strBytes = WriteBare([&](CXmlStreamWriter& w) {
            w.BeginElement("A");
            w.WriteAttributeFloat("f", c.fValue);
            w.EndElement();
        });
        EXPECT_EQ(strBytes, kBom + "<A f=\"" + c.pText + "\" />\r\n");
    }
}

TEST(CXmlStreamWriter, WritesDeclarationAndEscapedComment)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath("table.avmat");
    CXmlStreamWriter writer;
    ASSERT_TRUE(writer.Open(strPath.toUtf8().constData(), "Trees & <\"leaves\">", false));
    EXPECT_TRUE(writer.IsOpen());
    writer.BeginElement("Root");
    ASSERT_TRUE(writer.Close());
    EXPECT_FALSE(writer.IsOpen());
    EXPECT_EQ(ReadText(strPath), kBom + kDeclaration + "<!-- Trees &amp; &lt;&quot;leaves&quot;&gt; -->\r\n<Root />\r\n");

    // Without a comment only the declaration precedes the first element.
    ASSERT_TRUE(writer.Open(strPath.toUtf8().constData(), "", false));
    writer.WriteElement("Root", "1");
    ASSERT_TRUE(writer.Close());
    // The second file replaces the first one completely, including its comment.
    EXPECT_EQ(ReadText(strPath), kBom + kDeclaration + "<Root>1</Root>\r\n");
}

TEST(CXmlStreamWriter, EveryLineEndsWithCarriageReturnAndLineFeed)
{
    const std::string strBytes = WriteBare([](CXmlStreamWriter& w) {
        w.BeginElement("A");
        for (int i = 0; i < 5; ++i)
        {
            w.BeginElement("B");
            w.WriteAttributeInt("i", i);
            w.WriteElement("C", "text");
            w.EndElement();
        }
    });
    size_t nLineEnds = 0;
    for (size_t i = 0; i < strBytes.size(); ++i)
    {
        if (strBytes[i] == '\n')
        {
            // Guards the index below: at i = 0, i - 1 would wrap round to a huge value.
            ASSERT_GT(i, 0u);
            EXPECT_EQ(strBytes[i - 1], '\r') << "at byte " << i;
            ++nLineEnds;
        }
    }
    // One line for the start of A, three for each of the five B elements (start, C, end) and one
    // for the end of A: 1 + 5 * 3 + 1 = 17.
    EXPECT_EQ(nLineEnds, 17u);
    EXPECT_EQ(strBytes.substr(strBytes.size() - 2), "\r\n");
}

TEST(CXmlStreamWriter, FileAppearsOnlyWhenClosed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath("areas_UvAreas.xml");
    QFile previous(strPath);
    ASSERT_TRUE(previous.open(QIODevice::WriteOnly));
    // Old content at the target shows whether the path is touched while the writer is still open.
    previous.write("previous");
    previous.close();

    {
        CXmlStreamWriter writer;
        ASSERT_TRUE(writer.Open(strPath.toUtf8().constData(), "Arborvane UV Areas", false));
        writer.BeginElement("Areas");
        writer.WriteElement("Area", "1");
        EXPECT_EQ(ReadText(strPath), "previous");
        // The destructor closes the file like Close.
    }
    EXPECT_EQ(ReadText(strPath),
              kBom + kDeclaration + "<!-- Arborvane UV Areas -->\r\n<Areas>\r\n\t<Area>1</Area>\r\n</Areas>\r\n");
    // Hidden files are listed too, so a temporary file left behind under a dot name would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"areas_UvAreas.xml"});
}

TEST(CXmlStreamWriter, DoesNothingWhenTheFileCannotBeCreated)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The parent folder does not exist, so Open has to fail.
    const std::string strPath = dir.filePath("missing/folder/out.xml").toStdString();
    CCaptureConsoleApp app;
    CXmlStreamWriter writer;
    EXPECT_FALSE(writer.Open(strPath.c_str(), "comment", false));
    // Searching backwards from position 0 can match only there, so this tests the start of the
    // message and leaves its ending free. TakeText also empties the buffer, which lets the last
    // check prove that the later calls print nothing.
    EXPECT_EQ(app.TakeText().rfind("<error>File [" + strPath + "] could not be written", 0), 0u);
    EXPECT_FALSE(writer.IsOpen());
    // Callers may go on writing after a failed Open: each call does nothing, and Close returns
    // false.
    writer.BeginElement("A");
    writer.WriteAttribute("a", "b");
    writer.WriteText("t");
    writer.WriteElement("B", "c");
    writer.EndElement();
    EXPECT_FALSE(writer.Close());
    EXPECT_FALSE(QFile::exists(QString::fromStdString(strPath)));
    EXPECT_EQ(app.TakeText(), "");
}

TEST(CXmlStreamWriter, FailedWriteKeepsThePreviousFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strPath = dir.filePath("export.xml");
    {
        CXmlStreamWriter writer;
        ASSERT_TRUE(writer.Open(strPath.toUtf8().constData(), "Generated using Arborvane tools", false));
        writer.WriteElement("Previous", "1");
        ASSERT_TRUE(writer.Close());
    }
    const std::string strPrevious = ReadText(strPath);

    CCaptureConsoleApp app;
    // Starts as true, so the check below passes only if Close has really reported the failure.
    bool bClosed = true;
    {
        // Declared before the writer, so the limit still holds when the writer is destroyed. Each
        // Vertex line takes 34 bytes, so 10000 of them make about 340000 bytes, far beyond the
        // 16384 allowed.
        CScopedFileSizeLimit limit(16 * 1024);
        // Lowering the soft limit needs no privilege.
        ASSERT_TRUE(limit.IsActive());
        CXmlStreamWriter writer;
        ASSERT_TRUE(writer.Open(strPath.toUtf8().constData(), "Generated using Arborvane tools", false));
        writer.BeginElement("Vertices");
        for (int i = 0; i < 10000; ++i)
            writer.WriteElement("Vertex", "0.125 0.25 0.5");
        bClosed = writer.Close();
    }
    EXPECT_FALSE(bClosed);
    EXPECT_EQ(app.TakeText().rfind("<error>File [" + strPath.toStdString() + "] could not be written", 0), 0u);
    // Read after the limit has ended: the earlier file must be whole, and the partial output must
    // not remain beside it.
    EXPECT_EQ(ReadText(strPath), strPrevious);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"export.xml"});
}

TEST(CXmlStreamWriter, CanBeReusedAfterClose)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString strFirst = dir.filePath("first.mtl");
    const QString strSecond = dir.filePath("second.mtl");
    CXmlStreamWriter writer;
    ASSERT_TRUE(writer.Open(strFirst.toUtf8().constData(), "", true));
    writer.BeginElement("A");
    // Opening another file finishes the first.
    ASSERT_TRUE(writer.Open(strSecond.toUtf8().constData(), "", true));
    // The depth starts again from zero, although A was still open when the second file was begun.
    writer.BeginElement("B");
    writer.WriteText("2");
    ASSERT_TRUE(writer.Close());
    // Nothing is open any more, so a second Close reports false.
    EXPECT_FALSE(writer.Close());
    EXPECT_EQ(ReadText(strFirst), kBom + "<A />\r\n");
    EXPECT_EQ(ReadText(strSecond), kBom + "<B>2</B>\r\n");
}
