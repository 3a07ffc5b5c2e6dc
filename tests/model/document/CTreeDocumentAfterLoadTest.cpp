#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/ZelMasterXMLInterface.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/SNodeFreehandData.h"
#include "tests/model/DocumentFileTestModel.h"
#include "tests/model/DocumentTestApp.h"
#include "tests/model/DocumentTestModel.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace
{

constexpr size_t knSize = size_t(SNodeFreehandData::knLayerSize);

CNode* FirstTrunk(const CTreeModel& model)
{
    CGenerator* pTrunks = FindGeneratorByName(model, QStringLiteral("Trunks"));
    return pTrunks != nullptr && !pTrunks->GetNodes().empty() ? pTrunks->GetNodes().front() : nullptr;
}

} // namespace

// Painted layers of files from before 10.0.1 are stored transposed and turned back on reading.
TEST(CTreeDocumentAfterLoad, PaintedLayersOfOldFilesAreTransposed)
{
    struct SCase
    {
        const char* m_szVersion;
        bool m_bTransposed;
    };
    // A file that does not name its version is not taken for an old one ("-" removes the attribute).
    for (const SCase& c : {SCase{"9.5.2", true}, SCase{"10.0.0", true}, SCase{"10.0.1", false}, SCase{"", false},
                           SCase{"-", false}})
    {
        CDocumentTestApp app;
        QTemporaryDir dir;
        const QString strSaved = dir.filePath(QStringLiteral("saved.avp"));
        const QString strOld = dir.filePath(QStringLiteral("old.avp"));
        {
            CTreeDocument document;
            app.SetActiveDocument(&document);
            CAssets assets(nullptr);
            ASSERT_TRUE(BuildDocumentTestModel(document, assets, 1));
            CNode* pNode = FirstTrunk(document.GetModel());
            ASSERT_NE(pNode, nullptr);
            pNode->CreateFreehandData();
            SNodeFreehandData* pData = pNode->GetFreehandData();
            pData->PrepareLayers(0);
            // Column 3, row 10.
            pData->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT].m_pData[10 * knSize + 3] = 0.5f;
            ASSERT_TRUE(document.SaveModel(strSaved, nullptr));
            app.SetActiveDocument(nullptr);
        }
        // The same file as an older version would have written it (plain XML loads too).
        ZelMasterXMLInterface xml;
        ASSERT_TRUE(xml.Load(strSaved.toStdString()));
        QString strText = QString::fromStdString(xml.SaveToString());
        if (QLatin1String(c.m_szVersion) == QLatin1String("-"))
            strText.remove(QRegularExpression(QStringLiteral("VersionString=\"[^\"]*\"")));
        else if (*c.m_szVersion != '\0')
            strText.replace(QRegularExpression(QStringLiteral("VersionString=\"[^\"]*\"")),
                            QStringLiteral("VersionString=\"%1\"").arg(QLatin1String(c.m_szVersion)));
        QFile file(strOld);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(strText.toUtf8());
        file.close();

        CTreeDocument loaded;
        app.SetActiveDocument(&loaded);
        ASSERT_TRUE(loaded.LoadModel(strOld, false)) << c.m_szVersion;
        CNode* pNode = FirstTrunk(loaded.GetModel());
        ASSERT_NE(pNode, nullptr);
        ASSERT_NE(pNode->GetFreehandData(), nullptr) << c.m_szVersion;
        const SRamChunk& layer = pNode->GetFreehandData()->m_aLayers[SNodeFreehandData::LAYER_DISPLACEMENT];
        ASSERT_TRUE(layer.HasData()) << c.m_szVersion;
        EXPECT_EQ(layer.m_pData[3 * knSize + 10], c.m_bTransposed ? 0.5f : 0.0f) << c.m_szVersion;
        EXPECT_EQ(layer.m_pData[10 * knSize + 3], c.m_bTransposed ? 0.0f : 0.5f) << c.m_szVersion;
        app.SetActiveDocument(nullptr);
    }
}
