#include "app/CHeadlessApp.h"
#include "app/CTreeSubWindow.h"
#include "app/MainWindow.h"
#include "export/CExportManager.h"
#include "framework/ZelProperty.h"
#include "model/document/CTreeDocument.h"
#include "model/generators/CGenerator.h"
#include "assets/CAssets.h"
#include "model/CTreeModel.h"
#include "nodes/branchmesh/CBranchMeshNode.h"
#include "nodes/meshconverter/CConversionToolsNode.h"
#include "gui/treewindow/CTreeWindow.h"
#include "tests/support/InstalledSamplePath.h"
#include "tests/support/StumpConverterSample.h"
#include "tests/support/WidgetTestApp.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace
{
// The headless application with what the run printed, for the test to read.
class CNodeMapsBakeApp : public CHeadlessApp
{
public:
    std::string m_strText;

protected:
    void WriteText(const char* pText) override
    {
        m_strText += pText;
        CHeadlessApp::WriteText(pText);
    }
};

QByteArray ReadNodeMapsFile(const QString& strPath)
{
    QFile file(strPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Pixels of an image file brighter than the bake's black background.
int NodeMapsLitPixels(const QString& strPath)
{
    const QImage image(strPath);
    int nLit = 0;
    for (int y = 0; y < image.height(); ++y)
    {
        for (int x = 0; x < image.width(); ++x)
            nLit += qGray(image.pixel(x, y)) > 8 ? 1 : 0;
    }
    return nLit;
}
} // namespace

// The mesh converter of a sample bakes its region through the application: the colour map at the
// chosen path and the other channels beside it, named by channel, in the path's format.
TEST(NodeMapsBake, ConverterRegionBakesIntoImageFilesBesideThePath)
{
    // The test program's one application: window tests in it need widgets.
    GLWidgetTestApp();
    CNodeMapsBakeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    // The smallest tile the action offers.
    pConverter->GetGenerator()->FindProperty(u"Actions:Settings:Resolution")->SetInt(0);

    // The prompt suggests the node's name as a file name that stays in its folder.
    const QString strSuggested = CExportManager::GetNodeMapsDefaultName({pConverter});
    EXPECT_TRUE(strSuggested.startsWith(pConverter->GetGenerator()->GetName())) << qPrintable(strSuggested);
    EXPECT_TRUE(strSuggested.endsWith(QStringLiteral(".png")));
    EXPECT_FALSE(strSuggested.contains(QLatin1Char(':')) || strSuggested.contains(QLatin1Char('/')));
    EXPECT_TRUE(CExportManager::GetNodeMapsDefaultName({}).isEmpty());

    // Without a window nobody can be asked for a file: nothing is baked.
    EXPECT_TRUE(app.BakeNodeMaps({pConverter}, 64, 64, QString(), false).isEmpty());
    EXPECT_NE(app.m_strText.find("needs a file name"), std::string::npos) << app.m_strText;

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString strPath = folder.filePath(QStringLiteral("Stump bark.png"));
    float fAspect = 0.0f;
    ASSERT_EQ(pConverter->ExportMaps(fAspect, strPath), strPath) << app.m_strText;
    int nWidth = 0;
    int nHeight = 0;
    float fExpectedAspect = 0.0f;
    CConversionToolsNode::ComputeTileSize(0, pConverter->GetRegionSpine().back().m_fLength,
                                          pConverter->GetMeanRadius(), nWidth, nHeight, fExpectedAspect);
    const QImage colour(strPath);
    EXPECT_EQ(colour.size(), QSize(nWidth, nHeight));
    EXPECT_GT(NodeMapsLitPixels(strPath), nWidth * nHeight / 2);
    for (const char* szChannel : {"_Opacity", "_VertexDisplacement"})
    {
        const QString strChannel = folder.filePath(QStringLiteral("Stump bark%1.png").arg(QLatin1String(szChannel)));
        EXPECT_EQ(QImage(strChannel).size(), QSize(nWidth, nHeight)) << szChannel;
        EXPECT_GT(NodeMapsLitPixels(strChannel), nWidth * nHeight / 4) << szChannel;
    }
    EXPECT_FALSE(QFileInfo::exists(folder.filePath(QStringLiteral("Stump bark_1.png"))));

    // Outside its own action the converter adds no batches: the bake fails instead of answering a
    // path that holds no maps, and the earlier bake's files stay as they were, with no leftovers.
    const QByteArray earlier = ReadNodeMapsFile(strPath);
    const QStringList astrBefore = QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    EXPECT_TRUE(app.BakeNodeMaps({pConverter}, 64, 64, strPath, false).isEmpty());
    EXPECT_NE(app.m_strText.find("could not be baked"), std::string::npos) << app.m_strText;
    EXPECT_EQ(ReadNodeMapsFile(strPath), earlier);
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), astrBefore);
}

// The converter's buttons pressed with its generator selected, as the property bar shows them,
// act through its node: the bake asks for its file (nobody to ask here, so it says so).
TEST(NodeMapsBake, TheGeneratorsButtonsReachTheConvertersNode)
{
    GLWidgetTestApp();
    CNodeMapsBakeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    CGenerator* pGenerator = pConverter->GetGenerator();
    ZelProperty* pButton = pGenerator->FindProperty(u"Actions:Export maps...");
    ASSERT_NE(pButton, nullptr);
    ASSERT_TRUE(pGenerator->IsActionProperty(pButton));
    pGenerator->OnPropertyAction(pButton);
    EXPECT_NE(app.m_strText.find("needs a file name"), std::string::npos) << app.m_strText;
}

// A branch mesh bakes the stitches on it as one image in its own texture space: no unwrapping,
// every batch drawn where its texture coordinates put it, so the colour map repeats the mesh's
// own map wherever the mesh covers it.
TEST(NodeMapsBake, BranchMeshStitchBakeKeepsItsOwnTextureSpace)
{
    GLWidgetTestApp();
    CNodeMapsBakeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    ASSERT_NE(LoadStumpConverterSample(document), nullptr);
    CBranchMeshNode* pMesh = nullptr;
    for (CGenerator* pGenerator : document.GetModel().GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
            if (auto* pCandidate = dynamic_cast<CBranchMeshNode*>(pNode); pCandidate != nullptr && pMesh == nullptr)
                pMesh = pCandidate;
    ASSERT_NE(pMesh, nullptr);
    CAssets& assets = *document.GetModel().GetAssets();
    const int nIndex = assets.FindMaterialIndex(pMesh->GetMaterialId());
    ASSERT_GE(nIndex, 0);
    // The texture size a document keeps once its maps were shown; small, for a cheap bake.
    CAssets::STextureSlot& slot = assets.GetMaterials()[std::size_t(nIndex)].Maps[0];
    slot.TexSizeX = slot.TexSizeY = 128.0f;
    const std::pair<float, float> size = assets.GetMaterialTextureSize(pMesh->GetMaterialId());
    ASSERT_EQ(size.first, 128.0f);
    const QImage source(QString::fromStdString(assets.GetMaterials()[std::size_t(nIndex)].Maps[0].TexFilename));
    ASSERT_FALSE(source.isNull());

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString strPath = folder.filePath(QStringLiteral("Stump stitches.png"));
    ASSERT_TRUE(pMesh->BakeStitchMaps(strPath)) << app.m_strText;
    EXPECT_EQ(strPath, folder.filePath(QStringLiteral("Stump stitches.png")));
    const QImage colour(strPath);
    const QImage opacity(folder.filePath(QStringLiteral("Stump stitches_Opacity.png")));
    ASSERT_EQ(colour.size(), QSize(int(size.first), int(size.second)));
    ASSERT_EQ(opacity.size(), colour.size());
    const QImage expected = source.scaled(colour.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    long long nCovered = 0;
    long long nDifference = 0;
    for (int y = 0; y < colour.height(); ++y)
        for (int x = 0; x < colour.width(); ++x)
            if (qGray(opacity.pixel(x, y)) > 128)
            {
                ++nCovered;
                nDifference += std::abs(qGray(colour.pixel(x, y)) - qGray(expected.pixel(x, y)));
            }
    EXPECT_GT(nCovered, colour.width() * colour.height() / 10);
    EXPECT_LT(double(nDifference) / double(std::max(nCovered, 1LL)), 24.0);
    EXPECT_EQ(pMesh->GetDrawState() & CBranchMeshNode::DS_BAKING, 0);
}

// The region's blends bake through the masks the converter chose: the same region baked through
// the soft gradient and through the bark streaks differs where the blends lie over the tile.
TEST(NodeMapsBake, ConverterRegionBlendsBakeThroughTheChosenMasks)
{
    GLWidgetTestApp();
    CNodeMapsBakeApp app;
    CTreeDocument document;
    app.SetDocument(&document);
    CConversionToolsNode* pConverter = LoadStumpConverterSample(document);
    ASSERT_NE(pConverter, nullptr);
    ASSERT_GT(pConverter->GetBlendSkin().m_uiNumIndices, 0u);
    CGenerator* pGenerator = pConverter->GetGenerator();
    pGenerator->FindProperty(u"Actions:Settings:Resolution")->SetInt(0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    std::vector<QImage> aImages;
    for (const char* szMask : {"Soft gradient", "Bark streaks"})
    {
        SCOPED_TRACE(szMask);
        const int nMask = int(document.GetModel().GetBlendMaskNames().indexOf(QLatin1String(szMask)));
        ASSERT_GE(nMask, 0) << "the standard blend masks are not installed";
        pGenerator->FindProperty(u"Region:Tiling:Top:Mask")->SetInt(nMask);
        pGenerator->FindProperty(u"Region:Tiling:Bottom:Mask")->SetInt(nMask);
        ASSERT_TRUE(document.GetModel().ComputeHeadless(0));
        ASSERT_FALSE(pGenerator->GetNodes().empty());
        pConverter = dynamic_cast<CConversionToolsNode*>(pGenerator->GetNodes().front());
        ASSERT_NE(pConverter, nullptr);
        const QString strPath = folder.filePath(QStringLiteral("%1.png").arg(QLatin1String(szMask)));
        float fAspect = 0.0f;
        ASSERT_EQ(pConverter->ExportMaps(fAspect, strPath), strPath) << app.m_strText;
        aImages.emplace_back(strPath);
    }
    ASSERT_EQ(aImages[0].size(), aImages[1].size());
    int nDiffering = 0;
    for (int y = 0; y < aImages[0].height(); ++y)
    {
        for (int x = 0; x < aImages[0].width(); ++x)
            nDiffering += std::abs(qGray(aImages[0].pixel(x, y)) - qGray(aImages[1].pixel(x, y))) > 12 ? 1 : 0;
    }
    EXPECT_GT(nDiffering, aImages[0].width() * aImages[0].height() / 50) << nDiffering;
}

// Convert to branch in the program's window: the new branch stands alone, and its icon takes a
// place of its own in the generation editor instead of lying on the tree's.
TEST(NodeMapsBake, ABranchConvertedInTheWindowTakesItsOwnPlaceInTheGenerationEditor)
{
    GLWidgetTestApp();
    ClearTestSettings();
    MainWindow window;
    ASSERT_TRUE(window.OpenTree(InstalledSamplePath("Learning/Stump_converter.avp")));
    CTreeModel& model = window.GetActiveTreeWindow()->GetTreeWindow().GetModel();
    ASSERT_TRUE(model.ComputeHeadless(0));
    CConversionToolsNode* pConverter = nullptr;
    for (CGenerator* pGenerator : model.GetGenerators())
        for (CNode* pNode : pGenerator->GetNodes())
            if (auto* pCandidate = dynamic_cast<CConversionToolsNode*>(pNode))
                pConverter = pCandidate;
    ASSERT_NE(pConverter, nullptr);
    pConverter->GetGenerator()->FindProperty(u"Actions:Settings:Resolution")->SetInt(0);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const std::size_t uFirstNew = model.GetGenerators().size();
    ASSERT_TRUE(pConverter->ConvertToBranch(folder.filePath(QStringLiteral("Stump bark.png"))));
    ASSERT_GT(model.GetGenerators().size(), uFirstNew);
    CGenerator* pBranch = model.GetGenerators()[uFirstNew];
    CGenerator* pRoot = model.GetTreeGenerator();
    ASSERT_NE(pRoot, nullptr);
    const auto apart = [&] {
        for (CGenerator* pOther : model.GetGenerators())
        {
            const std::array<float, 2>& a = pBranch->GetEditorTarget();
            const std::array<float, 2>& b = pOther->GetEditorTarget();
            if (pOther != pBranch && std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) < 1.0f)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor(apart, 3000));
}
