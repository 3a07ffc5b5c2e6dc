#include "framework/ZelMasterXMLInterface.h"
#include "tests/model/BranchModelSetup.h"
#include "tests/support/ExportProgramRun.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <pugixml.hpp>

#include <string>

// Tree files from someone else, with numbers no one would type, exported by the program as a
// user would run it: each run ends with a file or a clear message, never a hang or an empty file
// passed off as an export.

namespace
{
// The vertex lines of an OBJ file.
int CountObjVertices(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    int nVertices = 0;
    while (!file.atEnd())
        nVertices += file.readLine().startsWith("v ") ? 1 : 0;
    return nVertices;
}

class CCommandLineHostileTree : public CTrunkAndBranchesTest
{
protected:

    // The small tree as it is now, saved by the document as a user's file would be.
    QString SaveTree(const QString& strName)
    {
        const QString strPath = m_dir.filePath(strName + ".avp");
        EXPECT_TRUE(m_document.SaveModel(strPath, nullptr)) << m_app.TakeText();
        m_app.TakeText();
        return strPath;
    }

    QTemporaryDir m_dir;
};
} // namespace

TEST_F(CCommandLineHostileTree, PlacementStopsOnceTheTreeIsFull)
{
    // A billion trunks, each asking a billion branches: the export sampled 100,000 placements on
    // every one of the 100,000 trunks after the tree was full, busy for hours with nothing printed.
    SetGeneratorNumber(m_pTrunks, u"Generation:Absolute:Number", 1e9f);
    SetGeneratorNumber(m_pBranches, u"Generation:Absolute:Number", 1e9f);
    const QString strTree = SaveTree("billions");
    const QString strObj = m_dir.filePath("billions.obj");
    const SExportRun run = RunExportProgram({strTree, "-export", strObj});
    EXPECT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
    EXPECT_EQ(run.m_strOutput.count("no more were placed"), 1) << qPrintable(run.m_strOutput);
    EXPECT_GT(CountObjVertices(strObj), 0);
}

TEST_F(CCommandLineHostileTree, UnusableNumbersAreNamedWhenTheFileIsRead)
{
    // The program never keeps such numbers (the property bar clamps them), so the file is edited as
    // text, as another program might have written it. The second generator holds the trunks, the
    // third the branches.
    struct SCase
    {
        const char* m_szName;
        const char* m_szWhere;   // the numbers to change
        const char* m_szText;
        const char* m_szWarning; // the object, property and value the reader names
        bool m_bGeometry;        // whether the tree still has something to export
    };
#define AV_TRUNKS_CURVE(name) "/Arborvane/Generators/Generator[2]/Properties/SplineProperty[Name='" name "']"
    const SCase aCases[] = {
        {"number_nan", AV_TRUNKS_CURVE("Generation:Absolute:Number") "/Value", "nan",
         "[Branch.Generation:Absolute:Number] holds the unusable value nan; it keeps 1", true},
        {"number_negative", AV_TRUNKS_CURVE("Generation:Absolute:Number") "/Value", "-1",
         "[Branch.Generation:Absolute:Number] holds the value -1, outside 0 to", false},
        {"variance_nan",
         "/Arborvane/Generators/Generator[3]/Properties/SplineProperty[Name='Generation:Absolute:Number']/Variance",
         "nan", "[Branch.Generation:Absolute:Number] holds the unusable variance nan; it keeps 0", true},
        {"radius_nan", AV_TRUNKS_CURVE("Skin:Radius:Absolute") "/Value", "nan",
         "[Branch.Skin:Radius:Absolute] holds the unusable value nan; it keeps", true},
        {"radius_inf", AV_TRUNKS_CURVE("Skin:Radius:Absolute") "/Value", "inf",
         "[Branch.Skin:Radius:Absolute] holds the unusable value inf; it keeps", true},
        {"length_inf", AV_TRUNKS_CURVE("Spine:Length:Absolute") "/Value", "-inf",
         "[Branch.Spine:Length:Absolute] holds the unusable value -inf; it keeps", true},
        {"length_negative", AV_TRUNKS_CURVE("Spine:Length:Absolute") "/Value", "-5",
         "[Branch.Spine:Length:Absolute] holds the value -5, outside 0 to", true},
        {"curve_point_huge", AV_TRUNKS_CURVE("Spine:Length:Absolute") "/CompoundParentSpline/Spline/ControlPoint/Y", "1e38",
         "[Branch.Spine:Length:Absolute] holds the curve point 1e+38; it was clamped to 1e+08", true},
        {"curve_point_nan", AV_TRUNKS_CURVE("Skin:Radius:Absolute") "/CompoundParentSpline/Spline/ControlPoint/Y", "nan",
         "[Branch.Skin:Radius:Absolute] holds the unusable curve point nan; the curve keeps its shape", true},
        // A plain number of the scene's light.
        {"light_nan", "/Arborvane/Light/Properties/Property[Name='Environment:Ambient:Intensity']/Value", "nan",
         "[Light.Environment:Ambient:Intensity] holds the unusable value \"nan\"; it keeps 0.4", true},
        // Every value 1e30: the tree's "Randomize with seed" also reseeded every generator in the
        // middle of the load, asking for undo records.
        {"every_value_huge", "//Properties/*/Value", "1e30",
         "[Branch.Generation:Knockout] holds the value 1e+30, outside 0 to 1; it was clamped to 1", false},
    };
#undef AV_TRUNKS_CURVE

    const QString strSound = SaveTree("sound");
    ZelMasterXMLInterface xml;
    ASSERT_TRUE(xml.Load(strSound.toStdString()));
    const std::string strPlain = xml.SaveToString();
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szName);
        pugi::xml_document document;
        ASSERT_TRUE(document.load_string(strPlain.c_str()));
        int nEdited = 0;
        for (const pugi::xpath_node& node : document.select_nodes(c.m_szWhere))
        {
            node.node().text().set(c.m_szText);
            ++nEdited;
        }
        ASSERT_GT(nEdited, 0);
        const QString strTree = m_dir.filePath(QString::fromLatin1(c.m_szName) + ".avp");
        ASSERT_TRUE(document.save_file(strTree.toStdString().c_str()));

        const QString strObj = m_dir.filePath(QString::fromLatin1(c.m_szName) + ".obj");
        const SExportRun run = RunExportProgram({strTree, "-export", strObj});
        EXPECT_TRUE(run.m_strOutput.contains(QString::fromLatin1("<warning>") + c.m_szWarning))
            << qPrintable(run.m_strOutput);
        EXPECT_FALSE(run.m_strOutput.contains("undo buffer")) << qPrintable(run.m_strOutput);
        if (c.m_bGeometry)
        {
            EXPECT_EQ(run.m_nExitCode, 0) << qPrintable(run.m_strOutput);
            EXPECT_GT(CountObjVertices(strObj), 0);
        }
        else
        {
            EXPECT_EQ(run.m_nExitCode, 1) << qPrintable(run.m_strOutput);
            EXPECT_TRUE(run.m_strOutput.contains("has no geometry: nothing was exported")) << qPrintable(run.m_strOutput);
            EXPECT_FALSE(QFileInfo::exists(strObj));
        }
    }
}
