#pragma once

#include "assets/CAssets.h"
#include "geometry/CTreeGeometry.h"
#include "tests/geometry/ExportTestTree.h"

#include <memory>

// The export test tree with two materials, gathered into export geometry under the given options.
struct SExportTestGeometry
{
    explicit SExportTestGeometry(SExportOptions sOptions, int nLods = 2)
    {
        CAssets::SMaterial bark;
        bark.ID = 1;
        bark.Name = "Bark";
        bark.Maps[0].TexFilename = "/textures/bark_color.png";
        bark.Maps[3].ColorX = 0.1f;
        m_tree.m_model.GetAssets()->GetMaterials().push_back(bark);
        CAssets::SMaterial leaf;
        leaf.ID = 2;
        leaf.Name = "Leaf & <Card>";
        leaf.TwoSided = true;
        leaf.Maps[3].ColorX = 0.0f;
        m_tree.m_model.GetAssets()->GetMaterials().push_back(leaf);
        m_pGeometry = std::make_unique<CTreeGeometry>(m_tree.m_model, sOptions);
        m_tree.Submit(*m_pGeometry, nLods);
        m_pGeometry->BuildMaterials(nullptr);
    }

    SExportTestTree m_tree;
    std::unique_ptr<CTreeGeometry> m_pGeometry;
};

// Counts of what a hierarchy holds.
struct SExportNodeTotals
{
    std::size_t m_uNodes = 0;
    std::size_t m_uPositions = 0;
    std::size_t m_uVertices = 0;
    std::size_t m_uFaces = 0;
    std::size_t m_uCorners = 0;

    void Add(const SGeometryNode& node)
    {
        ++m_uNodes;
        m_uPositions += node.m_aPositionIndices.size();
        m_uVertices += node.m_aVertices.size();
        for (const auto& [uMaterial, aFaces] : node.m_mapFaces)
            for (const SExportFace& face : aFaces)
            {
                ++m_uFaces;
                m_uCorners += face.IsTriangle() ? 3 : 4;
            }
        for (const SGeometryNode* pChild : node.m_aChildren)
            Add(*pChild);
    }
};

#include "export/ExportOptionKeys.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/ThreadCountRuns.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <utility>

// A captured console whose export is cancelled once it has been asked a given number of times.
class CCancellingExportApp : public CCaptureConsoleApp
{
public:
    explicit CCancellingExportApp(int nAllowedPolls) : m_nAllowedPolls(nAllowedPolls) {}
    bool IsExportCancelled() override { return m_nPolls++ >= m_nAllowedPolls; }

private:
    int m_nAllowedPolls;
    int m_nPolls = 0;
};

inline std::string ReadExportFile(const QString& strPath)
{
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::string();
    const QByteArray bytes = file.readAll();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// What exporting the model's computed tree writes into a file of the given name, under one thread
// and under eight: every batch in one node, the largest that an exporter meets, and no maps.
inline std::pair<std::string, std::string> ExportOneNodeOnOneAndEightThreads(CTreeModel& model, const char* pFileName)
{
    return BuildOnOneAndEightThreads(
        [&]
        {
            SExportOptions o = ExportOptionKeys::DefaultOptions(false);
            o.m_eGrouping = 0;
            o.m_bTextureSkipWriting = true;
            CTreeGeometry geometry(model, o);
            model.PrepareForExport(geometry);
            EXPECT_TRUE(geometry.BuildMaterials(nullptr));
            QTemporaryDir dir;
            const QString strPath = dir.path() + "/" + pFileName;
            EXPECT_TRUE(geometry.Export(strPath.toStdString()));
            return ReadExportFile(strPath);
        });
}

// What read(path) makes of the game export of the model's computed tree into a file of the given
// name, first with the model's meshes kept, then with them let go as they are converted (last:
// they are gone afterwards).
template <typename TRead>
auto ExportGameKeptAndReleased(CTreeModel& model, const char* pFileName, TRead read)
{
    const auto Export = [&](bool bRelease)
    {
        SExportOptions o = ExportOptionKeys::DefaultOptions(true);
        o.m_eGroupingLod = 1;
        CTreeGeometry geometry(model, o);
        geometry.m_bReleaseConvertedMeshes = bRelease;
        model.PrepareForExport(geometry);
        EXPECT_TRUE(geometry.BuildMaterials(nullptr));
        QTemporaryDir dir;
        const QString strPath = dir.path() + "/" + pFileName;
        EXPECT_TRUE(geometry.Export(strPath.toStdString())) << (bRelease ? "released" : "kept");
        return read(strPath);
    };
    auto kept = Export(false);
    return std::pair{std::move(kept), Export(true)};
}

inline void WriteExportFile(const QString& strPath, const std::string& strText)
{
    QFile file(strPath);
    if (file.open(QIODevice::WriteOnly))
        file.write(strText.data(), qint64(strText.size()));
}

// Lines that start with the prefix.
inline std::size_t CountExportLines(const std::string& strText, const std::string& strPrefix)
{
    std::size_t uCount = 0;
    for (std::size_t uStart = 0; uStart < strText.size();)
    {
        const std::size_t uEnd = std::min(strText.find('\n', uStart), strText.size());
        if (strText.compare(uStart, strPrefix.size(), strPrefix) == 0)
            ++uCount;
        uStart = uEnd + 1;
    }
    return uCount;
}
