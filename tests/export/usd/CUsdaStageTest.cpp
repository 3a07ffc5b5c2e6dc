#include "export/usd/CUsdaStage.h"

#include "tests/support/UsdaChecker.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Every kind of statement the exporters make, written and read back by the checker.
TEST(CUsdaStage, WritesWhatTheCheckerReadsBack)
{
    CUsdaStage stage;
    stage.SetUpAxis("Z");
    stage.SetMetersPerUnit(double(0.3048f));
    stage.SetTimeRange(0.0, 2.0, 24.0);
    stage.SetCustomLayerString("Tags", "");
    stage.SetCustomLayerString("Description", "A \"quoted\"\\ line\nand a bell\a");
    stage.SetDefaultPrim("Tree");
    CUsdaPrim& mesh = *stage.DefinePrim("/Tree/Branch", "Mesh");
    EXPECT_EQ(stage.DefinePrim("/Tree/Branch"), &mesh);
    EXPECT_EQ(stage.DefinePrim("/Tree/2nd"), nullptr);
    mesh.CreateAttribute("points", "point3f[]").SetAt(1.0, SUsdaValue::MakeFloatArray({0, 0, 0, 1, 0, 0, 0.1f, 1, 0}, 3));
    mesh.CreateAttribute("points", "point3f[]").SetAt(0.0, SUsdaValue::MakeFloatArray({0, 0, 0, 1, 0, 0, 1, 1, 0}, 3));
    mesh.CreateAttribute("faceVertexCounts", "int[]").Set(SUsdaValue::MakeIntArray({3}));
    mesh.CreateAttribute("faceVertexIndices", "int[]").Set(SUsdaValue::MakeIntArray({0, 1, 2}));
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    SUsdaAttribute& st = mesh.CreateAttribute("primvars:st", "texCoord2f[]");
    st.m_strInterpolation = "faceVarying";
    st.Set(SUsdaValue::MakeFloatArray({fNan, std::numeric_limits<float>::infinity()}, 2));
    mesh.CreateAttribute("primvars:st:indices", "int[]").Set(SUsdaValue::MakeIntArray({0, 0, 0}));
    mesh.CreateAttribute("primvars:anchor", "matrix4d[]")
        .Set(SUsdaValue::MakeDoubleArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(0.1f), 2, 3, 1}, 16));
    mesh.CreateAttribute("primvars:anchor", "matrix4d[]").m_strInterpolation = "constant";
    mesh.CreateAttribute("doubleSided", "bool", true).Set(SUsdaValue::MakeBool(true));
    // A uniform attribute keeps a default whatever time it is given.
    mesh.CreateAttribute("doubleSided", "bool", true).SetAt(3.0, SUsdaValue::MakeBool(false));
    CUsdaPrim& material = *stage.DefinePrim("/Tree/Materials/Bark", "Material");
    CUsdaPrim& surface = *stage.DefinePrim("/Tree/Materials/Bark/Surface", "Shader");
    surface.CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdPreviewSurface"));
    surface.CreateAttribute("outputs:surface", "token");
    CUsdaPrim& texture = *stage.DefinePrim("/Tree/Materials/Bark/Texture", "Shader");
    texture.CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdUVTexture"));
    texture.CreateAttribute("inputs:file", "asset").Set(SUsdaValue::MakeAsset("./a@b\n.png"));
    material.CreateAttribute("outputs:surface", "token").Connect("/Tree/Materials/Bark/Surface.outputs:surface");
    material.CreateAttribute("outputs:surface", "token").Connect("/Tree/Materials/Bark/Surface.outputs:surface");
    mesh.BindMaterial("/Tree/Materials/Bark");
    mesh.BindMaterial("/Tree/Materials/Bark");

    const std::string strText = stage.ToText();
    const UsdaCheck::SResult result = UsdaCheck::Check(strText);
    ASSERT_TRUE(result.IsValid()) << result.Errors() << strText;
    EXPECT_EQ(result.m_mapCustomLayerData.at("Description"), "A \"quoted\"\\ line\nand a bell\a");
    EXPECT_EQ(result.m_mapCustomLayerData.at("Tags"), "");
    EXPECT_NE(strText.find("metersPerUnit = 0.30480000376701355\n"), std::string::npos);
    EXPECT_NE(strText.find("@@@./a@b.png@@@"), std::string::npos);
    const UsdaCheck::SAttribute& points = *result.FindAttribute("/Tree/Branch", "points");
    ASSERT_EQ(points.m_mapSamples.size(), 2u);
    // Samples come out in time order and read back bit for bit.
    EXPECT_EQ(points.m_mapSamples.begin()->first, 0.0);
    EXPECT_EQ(points.m_mapSamples.at(1.0).m_adNumbers[6], double(0.1f));
    EXPECT_EQ(result.FindAttribute("/Tree/Branch", "primvars:anchor")->m_default->m_adNumbers[12], double(0.1f));
    // Values that are not finite are written as 0.
    EXPECT_EQ(result.FindAttribute("/Tree/Branch", "primvars:st")->m_default->m_adNumbers, (std::vector<double>{0, 0}));
    EXPECT_EQ(result.FindAttribute("/Tree/Branch", "doubleSided")->m_default->m_adNumbers, (std::vector<double>{0}));
    EXPECT_EQ(result.m_mapPrims.at("/Tree/Branch").m_mapRelationships.at("material:binding").size(), 1u);

    QTemporaryDir dir;
    const std::string strPath = dir.filePath(QStringLiteral("stage.usd")).toStdString();
    ASSERT_TRUE(stage.Save(strPath));
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), strText);
}
