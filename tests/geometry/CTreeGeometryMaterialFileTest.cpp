#include "geometry/CTreeGeometry.h"

#include "framework/CXmlStreamWriter.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "tests/support/ThreadCountRuns.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <FreeImage.h>
#include <gtest/gtest.h>
#include <pugixml.hpp>

#include <map>
#include <string>
#include <vector>

namespace
{
std::string WriteMaterialTestImage(const QString& strFolder, const char* pName)
{
    FIBITMAP* pBitmap = FreeImage_Allocate(4, 4, 24);
    for (int y = 0; y < 4; ++y)
        std::fill_n(FreeImage_GetScanLine(pBitmap, y), 12, BYTE(100));
    const std::string strPath = (strFolder + "/" + pName).toStdString();
    EXPECT_TRUE(FreeImage_Save(FreeImage_GetFIFFromFilename(pName), pBitmap, strPath.c_str(), 0));
    FreeImage_Unload(pBitmap);
    return strPath;
}

CAssets::SMaterial MakeMaterialFileMaterial(const char* pName, int nId)
{
    CAssets::SMaterial material;
    material.Name = pName;
    material.ID = nId;
    for (CAssets::STextureSlot& slot : material.Maps)
    {
        slot.TexFilename.clear();
        slot.Generate.Edit().Type = 0;
        slot.ColorX = slot.ColorY = slot.ColorZ = 1.0f;
    }
    return material;
}

// "Map" elements of one material: channel name to attributes.
std::map<std::string, std::map<std::string, std::string>> ReadMaps(const pugi::xml_node& material)
{
    std::map<std::string, std::map<std::string, std::string>> mapMaps;
    for (const pugi::xml_node& map : material.children("Map"))
        for (const pugi::xml_attribute& attribute : map.attributes())
            mapMaps[map.attribute("Name").value()][attribute.name()] = attribute.value();
    return mapMaps;
}

struct SMaterialFileTest
{
    explicit SMaterialFileTest(const SExportOptions& o = SExportOptions()) : m_geometry(m_model, o)
    {
        m_strOut = m_dir.path() + "/out";
        QDir().mkpath(m_strOut);
    }
    void Add(const CAssets::SMaterial& material)
    {
        m_geometry.m_mapMaterials[material.ID] = material;
        m_geometry.MakeMaterialNamesSafe();
    }
    bool Export(pugi::xml_document& document)
    {
        const std::string strXml = (m_strOut + "/tree.avmat").toStdString();
        const bool bResult = m_geometry.ExportMaterials(strXml, (m_strOut + "/tree.fbx").toStdString(), nullptr, false);
        EXPECT_TRUE(document.load_file(strXml.c_str()));
        return bResult;
    }

    CCaptureConsoleApp m_app;
    QTemporaryDir m_dir;
    QString m_strOut;
    CTreeModel m_model;
    CTreeGeometry m_geometry;
};
} // namespace

TEST(CTreeGeometryMaterialFile, SideFileListsMapsAndLeavesOutEmptyOnes)
{
    SMaterialFileTest t;
    CAssets::SMaterial bark = MakeMaterialFileMaterial("Bark", 3);
    bark.Maps[0].TexFilename = WriteMaterialTestImage(t.m_dir.path(), "bark_src.png");
    bark.Maps[0].TexSource = 0;
    bark.Maps[3].TexFilename = WriteMaterialTestImage(t.m_dir.path(), "gloss_src.tga");
    bark.Maps[5].ColorX = 0.3f;            // metallic value without texture
    bark.Maps[8].ColorX = 1.0f;            // AO of 1: left out
    bark.Maps[7].ColorX = 0.0f;            // no subsurface: both subsurface maps left out
    bark.Maps[9].ColorX = 0.5f;
    bark.Maps[9].TexSource = 0;
    bark.UserData = "a<b";
    t.Add(bark);
    pugi::xml_document document;
    ASSERT_TRUE(t.Export(document));

    const pugi::xml_node materials = document.child("Materials");
    EXPECT_STREQ(materials.attribute("Count").value(), "1");
    EXPECT_STREQ(materials.attribute("Mesh").value(), "tree.fbx");
    EXPECT_STREQ(materials.attribute("FlipOpacity").value(), "0");
    const pugi::xml_node material = materials.child("Material");
    EXPECT_STREQ(material.attribute("ID").value(), "3");
    EXPECT_STREQ(material.attribute("Name").value(), "Bark_Mat");
    EXPECT_STREQ(material.attribute("UserData").value(), "a<b");
    EXPECT_STREQ(material.attribute("VertexOpacity").value(), "1");

    std::vector<std::string> astrOrder;
    for (const pugi::xml_node& map : material.children("Map"))
        astrOrder.push_back(map.attribute("Name").value());
    const std::vector<std::string> astrExpected = {"Color", "Gloss", "Specular", "Metallic", "Height", "Custom", "Custom2"};
    EXPECT_EQ(astrOrder, astrExpected);
    auto mapMaps = ReadMaps(material);
    EXPECT_EQ(mapMaps["Color"]["File"], "Bark.png");
    EXPECT_EQ(mapMaps["Color"]["Source"], bark.Maps[0].TexFilename);
    EXPECT_EQ(mapMaps["Gloss"]["File"], "Bark_3.png");
    EXPECT_EQ(mapMaps["Metallic"]["Value"], "0.3");
    EXPECT_EQ(mapMaps["Height"]["ColorR"], "0.5");
    EXPECT_EQ(mapMaps["Specular"].count("File"), 0u);

    // Maps land beside the export; the record list names each written file once.
    EXPECT_TRUE(QFileInfo::exists(t.m_strOut + "/Bark.png"));
    EXPECT_TRUE(QFileInfo::exists(t.m_strOut + "/Bark_3.png"));
    ASSERT_EQ(t.m_geometry.m_aWrittenTextures.size(), 2u);
    EXPECT_EQ(t.m_geometry.m_aWrittenTextures[0].m_nMaterialId, 3);
    EXPECT_EQ(t.m_geometry.m_aWrittenTextures[1].m_strFile, (t.m_strOut + "/Bark_3.png").toStdString());

    QFile file(t.m_strOut + "/tree.avmat");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_TRUE(text.startsWith("\xEF\xBB\xBF<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
    EXPECT_TRUE(text.contains("Generated using Arborvane tools"));
    EXPECT_TRUE(text.contains("\t\t<Map Name=\"Gloss\" File=\"Bark_3.png\""));
}

TEST(CTreeGeometryMaterialFile, VariationCopiesShareTheBaseMaps)
{
    SMaterialFileTest t;
    std::vector<CAssets::SMaterial>& aLibrary = t.m_model.GetAssets()->GetMaterials();
    aLibrary.clear();
    CAssets::SMaterial bark = MakeMaterialFileMaterial("Bark", 1);
    bark.VariationAmount = 0.5f;
    bark.Maps[0].TexFilename = WriteMaterialTestImage(t.m_dir.path(), "c.png");
    bark.Maps[0].TexSource = 0;
    bark.Maps[2].TexFilename = WriteMaterialTestImage(t.m_dir.path(), "n.png");
    bark.Maps[2].TexSource = 0;
    aLibrary.push_back(bark);
    const std::string strXml = (t.m_strOut + "/tree.avmat").toStdString();
    ASSERT_TRUE(t.m_geometry.ExportMaterials(strXml, (t.m_strOut + "/tree.ave").toStdString(), nullptr, true));
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(strXml.c_str()));
    // Bark and its three variation copies, and the library's default material.
    const pugi::xml_node materials = document.child("Materials");
    EXPECT_EQ(materials.attribute("Count").as_int(), int(t.m_geometry.m_mapMaterials.size()));
    EXPECT_GE(materials.attribute("Count").as_int(), 5);
    pugi::xml_node v3 = materials.find_child_by_attribute("Material", "Name", "Bark_v3_Mat");
    ASSERT_TRUE(v3);
    EXPECT_EQ(v3.attribute("ID").as_int(), 2001);
    auto mapMaps = ReadMaps(v3);
    EXPECT_EQ(mapMaps["Color"]["File"], "Bark_v3.png");
    EXPECT_EQ(mapMaps["Normal"]["File"], "Bark_2.png");
    EXPECT_TRUE(QFileInfo::exists(t.m_strOut + "/Bark_v3.png"));
    EXPECT_TRUE(QFileInfo::exists(t.m_strOut + "/Bark_2.png"));
    EXPECT_FALSE(QFileInfo::exists(t.m_strOut + "/Bark_v3_2.png"));
}

QByteArray ReadMaterialTestFile(const QString& strPath)
{
    QFile file(strPath);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << strPath.toStdString();
    return file.readAll();
}

TEST(CTreeGeometryMaterialFile, SharedMapsAreTheBytesEachMaterialWouldWriteAlone)
{
    struct SCase
    {
        const char* m_pName;
        float m_fBrightness;
        float m_fTint;
        bool m_bSameAsFirst;
    };
    const SCase aCases[] = {
        {"Bark", 0.0f, 1.0f, true},
        {"Moss", 0.0f, 1.0f, true},
        {"Burl", 0.2f, 1.0f, false},
        {"Lichen", 0.0f, 0.5f, false},
    };
    SMaterialFileTest t;
    const std::string strImage = WriteMaterialTestImage(t.m_dir.path(), "bark_src.png");
    std::vector<CAssets::SMaterial> aMaterials;
    for (const SCase& c : aCases)
    {
        CAssets::SMaterial material = MakeMaterialFileMaterial(c.m_pName, int(aMaterials.size()) + 1);
        for (int nSlot : {0, 2})
        {
            material.Maps[nSlot].TexFilename = strImage;
            material.Maps[nSlot].TexSource = 0;
            material.Maps[nSlot].TexToLinear = nSlot == 0;
            material.Maps[nSlot].TexBrightness = c.m_fBrightness;
        }
        material.Maps[0].ColorY = c.m_fTint;
        aMaterials.push_back(material);
        t.Add(material);
    }
    pugi::xml_document document;
    ASSERT_TRUE(t.Export(document));
    ASSERT_EQ(t.m_geometry.m_aWrittenTextures.size(), 2 * std::size(aCases));

    for (std::size_t i = 0; i < std::size(aCases); ++i)
    {
        const SCase& c = aCases[i];
        const pugi::xml_node material =
            document.child("Materials").find_child_by_attribute("Material", "Name", (std::string(c.m_pName) + "_Mat").c_str());
        auto mapMaps = ReadMaps(material);
        EXPECT_EQ(mapMaps["Color"]["File"], std::string(c.m_pName) + ".png");
        EXPECT_EQ(mapMaps["Normal"]["File"], std::string(c.m_pName) + "_2.png");
        // The same material exported on its own.
        SMaterialFileTest alone;
        alone.Add(aMaterials[i]);
        pugi::xml_document aloneDocument;
        ASSERT_TRUE(alone.Export(aloneDocument));
        for (const QString& strSuffix : {QStringLiteral(".png"), QStringLiteral("_2.png")})
        {
            const QByteArray bytes = ReadMaterialTestFile(t.m_strOut + "/" + c.m_pName + strSuffix);
            EXPECT_FALSE(bytes.isEmpty());
            EXPECT_EQ(bytes, ReadMaterialTestFile(alone.m_strOut + "/" + c.m_pName + strSuffix)) << c.m_pName;
            const QByteArray first = ReadMaterialTestFile(t.m_strOut + "/Bark" + strSuffix);
            // The tint only colours the colour map.
            if (strSuffix == QStringLiteral(".png") || c.m_fBrightness != 0.0f)
            {
                EXPECT_EQ(bytes == first, c.m_bSameAsFirst) << c.m_pName;
            }
        }
        for (const STextureExportRecord& record : t.m_geometry.m_aWrittenTextures)
            if (record.m_nMaterialId == int(i) + 1)
            {
                EXPECT_EQ(QFileInfo(QString::fromStdString(record.m_strFile)).dir().path(), t.m_strOut);
                EXPECT_EQ(record.m_nWidth, 4);
                EXPECT_EQ(record.m_nHeight, 4);
                EXPECT_EQ(record.m_strFormat, "PNG (RGB)");
            }
    }
}

// Maps are written side by side: the files, the side file and the messages are those of one thread,
// with a shared map copied, a map whose header reads but whose pixels do not, and one that is missing.
TEST(CTreeGeometryMaterialFile, MapsWrittenSideBySideAreThoseOfOneThread)
{
    struct SResult
    {
        std::map<std::string, QByteArray> m_mapFiles;
        std::string m_strText;
    };
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SMaterialFileTest t;
        const std::string strImage = WriteMaterialTestImage(t.m_dir.path(), "src.png");
        QFile::copy(QString::fromStdString(strImage), t.m_dir.path() + "/cut.png");
        QFile cut(t.m_dir.path() + "/cut.png");
        EXPECT_TRUE(cut.resize(40));
        const char* const apNames[] = {"Bark", "Moss", "Burl", "Lichen", "Leaf"};
        for (int i = 0; i < int(std::size(apNames)); ++i)
        {
            CAssets::SMaterial material = MakeMaterialFileMaterial(apNames[i], i + 1);
            for (int nSlot : {0, 2, 3})
            {
                material.Maps[nSlot].TexFilename = strImage;
                material.Maps[nSlot].TexSource = 0;
                // Moss is Bark again, so its maps are copies.
                material.Maps[nSlot].TexBrightness = i == 1 ? 0.0f : 0.1f * float(i);
            }
            if (i == 3)
                material.Maps[2].TexFilename = (t.m_dir.path() + "/cut.png").toStdString();
            if (i == 4)
                material.Maps[3].TexFilename = (t.m_dir.path() + "/missing.png").toStdString();
            t.Add(material);
        }
        pugi::xml_document document;
        EXPECT_TRUE(t.Export(document));
        SResult result;
        for (const QFileInfo& file : QDir(t.m_strOut).entryInfoList(QDir::Files))
            result.m_mapFiles[file.fileName().toStdString()] = ReadMaterialTestFile(file.filePath());
        // The side file names the sources by their paths, which differ from run to run.
        result.m_mapFiles["tree.avmat"].replace(t.m_dir.path().toUtf8(), "DIR");
        result.m_strText = QString::fromStdString(t.m_app.TakeText()).replace(t.m_dir.path(), "DIR").toStdString();
        return result;
    });
    EXPECT_EQ(one.m_mapFiles.size(), 14u);
    EXPECT_TRUE(one.m_mapFiles == eight.m_mapFiles);
    EXPECT_NE(one.m_strText.find("cut.png"), std::string::npos);
    EXPECT_NE(one.m_strText.find("missing.png"), std::string::npos);
    EXPECT_EQ(one.m_strText, eight.m_strText);
}

TEST(CTreeGeometryMaterialFile, UdimTilesAreWrittenOnceAndNamedByTemplate)
{
    SExportOptions o;
    o.m_bUnwrapUVs = true;
    SMaterialFileTest t(o);
    t.m_geometry.m_nMaxUdimTiles = 3;
    for (const char* pTile : {"Tree_Atlas_Color.1001.png", "Tree_Atlas_Color.1002.png", "Tree_Atlas_Color.1003.png"})
        WriteMaterialTestImage(t.m_dir.path(), pTile);
    for (int nId : {1, 2})
    {
        CAssets::SMaterial material = MakeMaterialFileMaterial(nId == 1 ? "A" : "B", nId);
        material.Maps[0].TexFilename = (t.m_dir.path() + "/Tree_Atlas_Color.<UDIM>.png").toStdString();
        material.Maps[0].TexSource = 0;
        t.Add(material);
    }
    pugi::xml_document document;
    ASSERT_TRUE(t.Export(document));
    for (const pugi::xml_node& material : document.child("Materials").children("Material"))
        EXPECT_EQ(ReadMaps(material)["Color"]["File"], "Tree_Atlas_Color.<UDIM>.png");
    for (const char* pTile : {"/Tree_Atlas_Color.1001.png", "/Tree_Atlas_Color.1002.png", "/Tree_Atlas_Color.1003.png"})
        EXPECT_TRUE(QFileInfo::exists(t.m_strOut + pTile)) << pTile;
    EXPECT_EQ(t.m_geometry.m_aWrittenTextures.size(), 3u);
}

TEST(CTreeGeometryMaterialFile, MapsThatCannotBeWrittenAreNotNamed)
{
    SMaterialFileTest t;
    CAssets::SMaterial bark = MakeMaterialFileMaterial("Bark", 3);
    bark.Maps[0].TexFilename = WriteMaterialTestImage(t.m_dir.path(), "c.png");
    bark.Maps[0].TexSource = 0;
    bark.Maps[3].TexFilename = (t.m_dir.path() + "/missing.png").toStdString();
    t.Add(bark);
    const std::string strXml = (t.m_strOut + "/tree.xml").toStdString();
    CXmlStreamWriter writer;
    ASSERT_TRUE(writer.Open(strXml.c_str(), "", false));
    writer.BeginElement("Raw");
    // The export's folder does not exist: no map can be written.
    EXPECT_TRUE(t.m_geometry.ExportMaterials("", (t.m_dir.path() + "/nowhere/tree.xml").toStdString(), &writer, false));
    ASSERT_TRUE(writer.Close());
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file(strXml.c_str()));
    const pugi::xml_node materials = document.child("Raw").child("Materials");
    EXPECT_FALSE(materials.attribute("Mesh"));
    auto mapMaps = ReadMaps(materials.child("Material"));
    EXPECT_EQ(mapMaps["Color"].count("File"), 0u);
    EXPECT_EQ(mapMaps["Gloss"].count("File"), 0u);
    EXPECT_TRUE(t.m_geometry.m_aWrittenTextures.empty());
    const std::string strText = t.m_app.TakeText();
    EXPECT_NE(strText.find("<error>"), std::string::npos);
    EXPECT_NE(strText.find("missing.png"), std::string::npos);
}

TEST(CTreeGeometryMaterialFile, SkippedWritingNamesMapsWithoutFiles)
{
    SExportOptions o;
    o.m_bTextureSkipWriting = true;
    o.m_strTextureFormat = "TIFF";
    SMaterialFileTest t(o);
    CAssets::SMaterial bark = MakeMaterialFileMaterial("Bark", 3);
    bark.Maps[3].TexFilename = "/nonexistent/gloss.png";
    t.Add(bark);
    pugi::xml_document document;
    ASSERT_TRUE(t.Export(document));
    EXPECT_EQ(ReadMaps(document.child("Materials").child("Material"))["Gloss"]["File"], "Bark_3.tiff");
    EXPECT_EQ(QDir(t.m_strOut).entryList(QDir::Files), QStringList{QStringLiteral("tree.avmat")});
}

namespace
{
class CEngineExportApp : public CCaptureConsoleApp
{
public:
    CTreeDocument* GetActiveDocument() override { return &m_document; }
    CTreeDocument m_document;
};
} // namespace

TEST(CTreeGeometryMaterialFile, EngineExportWritesTheWholePackage)
{
    CEngineExportApp app;
    QTemporaryDir dir;
    CTreeGeometry geometry(app.m_document.GetModel(), SExportOptions());
    const std::string strPath = (dir.path() + "/tree.ave").toStdString();
    EXPECT_TRUE(geometry.Export(strPath)) << app.TakeText();
    for (const char* pName : {"/tree.ave", "/tree.avmat", "/tree.usda"})
        EXPECT_TRUE(QFileInfo::exists(dir.path() + pName)) << pName;
    pugi::xml_document document;
    ASSERT_TRUE(document.load_file((dir.path() + "/tree.avmat").toStdString().c_str()));
    EXPECT_EQ(document.child("Materials").attribute("Count").as_int(), int(geometry.m_mapMaterials.size()));
    EXPECT_STREQ(document.child("Materials").attribute("Mesh").value(), "tree.ave");
}

// Whatever a document names, a map is written inside the export's folder under a plain file name.
TEST(CTreeGeometryMaterialFile, MapNamesStayInsideTheExportFolder)
{
    SMaterialFileTest t;
    QDir().mkpath(t.m_dir.path() + "/src");
    CAssets::SMaterial leaf = MakeMaterialFileMaterial("../../leaf", 4);
    WriteMaterialTestImage(t.m_dir.path() + "/src", "c.png");
    // Named through the export's folder and back out of it, as a document's relative name can be.
    leaf.Maps[0].TexFilename = (t.m_strOut + "/../src/c.png").toStdString();
    leaf.Maps[0].TexSource = 0;
    leaf.Maps[2].TexFilename = (t.m_strOut + "/../src/../src/missing.png").toStdString();
    t.Add(leaf);
    pugi::xml_document document;
    ASSERT_TRUE(t.Export(document));
    auto mapMaps = ReadMaps(document.child("Materials").child("Material"));
    EXPECT_EQ(mapMaps["Color"]["File"], "_leaf.png");
    EXPECT_TRUE(QFileInfo::exists(t.m_strOut + "/_leaf.png"));
    // The unreadable normal map is reported by name and left out; the colour map is still written.
    EXPECT_EQ(mapMaps["Normal"].count("File"), 0u);
    EXPECT_NE(t.m_app.TakeText().find("missing.png"), std::string::npos);
    EXPECT_EQ(QDir(t.m_dir.path()).entryList(QDir::Files).size(), 0);
}

// A shared map whose copy cannot be written (a folder holds its name) is reported once and left
// out of the side file, on any number of threads; the map it copies is written.
TEST(CTreeGeometryMaterialFile, SharedMapThatCannotBeCopiedIsReportedOnce)
{
    const auto [one, eight] = BuildOnOneAndEightThreads([] {
        SMaterialFileTest t;
        const std::string strImage = WriteMaterialTestImage(t.m_dir.path(), "src.png");
        for (const char* pName : {"Bark", "Moss"})
        {
            CAssets::SMaterial material = MakeMaterialFileMaterial(pName, pName[0] == 'B' ? 1 : 2);
            material.Maps[0].TexFilename = strImage;
            material.Maps[0].TexSource = 0;
            t.Add(material);
        }
        EXPECT_TRUE(QDir(t.m_strOut).mkpath("Moss.png/inside"));
        pugi::xml_document document;
        t.Export(document);
        const pugi::xml_node materials = document.child("Materials");
        auto mapBark = ReadMaps(materials.find_child_by_attribute("Material", "Name", "Bark_Mat"));
        auto mapMoss = ReadMaps(materials.find_child_by_attribute("Material", "Name", "Moss_Mat"));
        EXPECT_EQ(mapBark["Color"]["File"], "Bark.png");
        EXPECT_EQ(mapMoss["Color"].count("File"), 0u);
        EXPECT_TRUE(QFileInfo(t.m_strOut + "/Bark.png").isFile());
        return QString::fromStdString(t.m_app.TakeText()).replace(t.m_dir.path(), "DIR").toStdString();
    });
    EXPECT_EQ(one, eight);
    std::size_t uReports = 0;
    for (std::size_t u = one.find("Moss.png"); u != std::string::npos; u = one.find("Moss.png", u + 1))
        ++uReports;
    EXPECT_EQ(uReports, 1u) << one;
}
