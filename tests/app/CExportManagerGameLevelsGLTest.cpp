#include "app/ExportRenderers.h"
#include "export/CExportManager.h"
#include "export/ExportOptionKeys.h"
#include "framework/CAnalytics.h"
#include "geometry/CTreeGeometry.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"
#include "render/COcclusionDepthRenderer.h"
#include "tests/support/FileBytes.h"
#include "tests/support/RenderedExportGeometry.h"
#include "tests/support/RuntimeSdkFileCheck.h"
#include "tests/support/SampleTree.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

namespace
{
constexpr const char* kszDrawing = "Rendering unwrapped textures";

std::size_t CountVertices(const SGeometryNode& node)
{
    std::size_t uVertices = node.m_aVertices.size();
    for (const SGeometryNode* pChild : node.m_aChildren)
        uVertices += CountVertices(*pChild);
    return uVertices;
}

bool WriteText(const QString& strPath, const QByteArray& text)
{
    QFile file(strPath);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// A game sample computed with the renderers of the program, exported to .avsdk in a folder that
// already holds an earlier file of that name.
struct SGameLevelsExport
{
    SGameLevelsExport()
    {
        GLWidgetTestApp();
        CAnalytics::Instance().SetFolder(m_usage.path());
        EXPECT_TRUE(m_tree.Load("Games/Linden.avp")) << m_tree.m_app.m_strText;
        COcclusionDepthRenderer::AttachTo(m_tree.Model());
        EXPECT_TRUE(m_tree.Model().ComputeHeadless(0));
        ExportRenderers::Install();
        m_options = ExportOptionKeys::DefaultOptions(true);
        m_strPath = QFileInfo(m_folder.path()).absoluteFilePath() + "/linden.avsdk";
        EXPECT_TRUE(WriteText(m_strPath, "earlier"));
    }
    ~SGameLevelsExport() { CAnalytics::Instance().SetFolder(QString()); }

    bool Run() { return CExportManager::Get().Export(m_tree.Model(), m_options, m_strPath, {}, {}); }
    std::vector<std::uint8_t> File() const { return ReadFileBytes(m_strPath); }
    QStringList Entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    }

    SSampleTree m_tree;
    QTemporaryDir m_folder;
    QTemporaryDir m_usage;
    SExportOptions m_options;
    QString m_strPath;
};
} // namespace

// The levels do not wait for the charts' drawing, which reads none of them: while the drawing
// reports its progress they are already built, and the file they make is whole.
TEST(CExportManagerGameLevels, LevelsAreBuiltWhileTheChartsAreDrawn)
{
    SGameLevelsExport e;
    std::size_t uVerticesWhileDrawing = 0;
    e.m_tree.m_app.m_fnOnExportProgress = [&](const QString& strText) {
        const CTreeGeometry* pGeometry = CExportManager::Get().GetCurrentGeometry();
        if (strText == kszDrawing && pGeometry != nullptr)
            uVerticesWhileDrawing = std::max(uVerticesWhileDrawing, CountVertices(pGeometry->m_sRoot));
        return false;
    };
    ASSERT_TRUE(e.Run()) << e.m_tree.m_app.m_strText;
    EXPECT_GT(uVerticesWhileDrawing, 1000u);
    const std::vector<std::uint8_t> aFile = e.File();
    ASSERT_GT(aFile.size(), 1024u);
    EXPECT_EQ(RuntimeSdkFileCheck::Check(aFile), "");
}

// A cancel at any step, the drawing's included while the levels are packed aside, leaves the
// earlier file as it was and nothing of the run beside it, or the file whole.
TEST(CExportManagerGameLevels, CancelAtAnyStepKeepsTheEarlierFile)
{
    SGameLevelsExport e;
    std::vector<QString> astrSteps;
    e.m_tree.m_app.m_fnOnExportProgress = [&](const QString& strText) {
        if (astrSteps.empty() || astrSteps.back() != strText)
            astrSteps.push_back(strText);
        return false;
    };
    ASSERT_TRUE(e.Run()) << e.m_tree.m_app.m_strText;
    ASSERT_NE(std::find(astrSteps.begin(), astrSteps.end(), QString(kszDrawing)), astrSteps.end());
    for (const QString& strStep : astrSteps)
    {
        SCOPED_TRACE(qPrintable(strStep));
        ASSERT_TRUE(WriteText(e.m_strPath, "earlier"));
        const QStringList astrBefore = e.Entries();
        e.m_tree.m_app.m_bExportCancelled = false;
        e.m_tree.m_app.m_fnOnExportProgress = [&](const QString& strText) { return strText == strStep; };
        const bool bResult = e.Run();
        EXPECT_FALSE(CExportManager::Get().IsExporting());
        if (strStep == kszDrawing)
        {
            EXPECT_FALSE(bResult);
        }
        if (bResult)
        {
            EXPECT_EQ(RuntimeSdkFileCheck::Check(e.File()), "");
        }
        else
        {
            EXPECT_EQ(e.File(), std::vector<std::uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
            EXPECT_EQ(e.Entries(), astrBefore);
        }
    }
}

// A level whose script fails while the charts are still drawn fails the export with the script's
// message after its lines, in order, and keeps the earlier file.
TEST(CExportManagerGameLevels, LevelFailingWhileTheChartsAreDrawnKeepsTheEarlierFile)
{
    SGameLevelsExport e;
    QTemporaryDir packers;
    e.m_tree.m_app.m_strVertexPacking = packers.path() + "/";
    ASSERT_TRUE(WriteText(packers.filePath("Failing.xml"),
                          "<ArborvaneVertexPacker Program=\"failing.lua\"><Stream Name=\"S\">"
                          "<Attribute Type=\"float\" Count=\"3\"/></Stream></ArborvaneVertexPacker>"));
    ASSERT_TRUE(WriteText(packers.filePath("failing.lua"),
                          "print('loaded')\n"
                          "function process_vertex()\n"
                          "  n = (n or 0) + 1\n"
                          "  if n <= 3 then print(n) end\n"
                          "  if n == 3 then error('third vertex') end\n"
                          "end\n"));
    e.m_options.m_strSdkVertexPacking = "Failing";
    bool bDrawn = false;
    e.m_tree.m_app.m_fnOnExportProgress = [&](const QString& strText) {
        bDrawn = bDrawn || strText == kszDrawing;
        return false;
    };
    const QStringList astrBefore = e.Entries();
    EXPECT_FALSE(e.Run());
    EXPECT_TRUE(bDrawn);
    const std::string& strText = e.m_tree.m_app.m_strText;
    const std::size_t uLines = strText.find("[lua] loaded\n[lua] 1\n[lua] 2\n[lua] 3\n");
    const std::size_t uError = strText.find("<error> LUA: ");
    ASSERT_NE(uLines, std::string::npos) << strText;
    ASSERT_NE(uError, std::string::npos) << strText;
    EXPECT_LT(uLines, uError);
    EXPECT_NE(strText.find("third vertex", uError), std::string::npos) << strText;
    EXPECT_EQ(strText.find("[lua] 4\n"), std::string::npos);
    EXPECT_EQ(e.File(), std::vector<std::uint8_t>({'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
    EXPECT_EQ(e.Entries(), astrBefore);
}

// Levels begun before the bake's drawing make the bytes of levels built after it: a bake that
// keeps what they were built on keeps them, and one that draws nothing has them built again.
TEST(CTreeGeometry, ExportBegunBeforeTheBakeWritesTheSameBytes)
{
    GLWidgetTestApp();
    for (const char* szSample : {"Games/Linden.avp", "Games/Meadow_grass.avp"})
    {
        SCOPED_TRACE(szSample);
        SSampleTree tree;
        ASSERT_TRUE(tree.Load(szSample)) << tree.m_app.m_strText;
        COcclusionDepthRenderer::AttachTo(tree.Model());
        ASSERT_TRUE(tree.Model().ComputeHeadless(0));
        const SExportOptions sOptions = ExportOptionKeys::DefaultOptions(true);
        ExportRenderers::ConfigureUnwrapSettings(tree.Model(), sOptions);
        QTemporaryDir folder;
        std::vector<std::uint8_t> aaFiles[2];
        for (int nBegun = 0; nBegun < 2; ++nBegun)
        {
            SRenderedExportGeometry rendered(tree.Model(), sOptions);
            ASSERT_TRUE(rendered.IsReady());
            CTreeGeometry& geometry = rendered.m_geometry;
            // Each in a folder of its own: the file names its maps after itself.
            ASSERT_TRUE(QDir(folder.path()).mkpath(QString::number(nBegun)));
            const std::string strPath = folder.filePath(QString("%1/tree.avsdk").arg(nBegun)).toStdString();
            CTreeGeometryExporter* pExporter = FindGameGeometryExporter(strPath);
            ASSERT_NE(pExporter, nullptr);
            if (nBegun == 1)
                geometry.BeginExportBeforeBake(*pExporter, strPath);
            geometry.m_bChartsReady = true;
            ASSERT_TRUE(geometry.UnwrapGeometry(strPath, nullptr, false, false, nullptr));
            ASSERT_TRUE(geometry.Export(strPath)) << tree.m_app.m_strText;
            aaFiles[nBegun] = ReadFileBytes(QString::fromStdString(strPath));
        }
        ASSERT_GT(aaFiles[0].size(), 1024u);
        EXPECT_TRUE(aaFiles[0] == aaFiles[1]);
    }
}
