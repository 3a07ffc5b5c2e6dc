/*
 * Builds USD layers in memory with CUsdaStage and checks the text they turn into. The first test
 * makes small prims with many kinds of value, parses ToText with the checker and compares a saved
 * file with that text. The second saves a layer with large arrays on one thread and on eight, and
 * expects both files to equal ToText.
 */
#include "export/usd/CUsdaStage.h"

#include "tests/support/ThreadCountRuns.h"
#include "tests/support/UsdaChecker.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

// Every kind of statement the exporters make, written and read back by the checker.
TEST(CUsdaStage, WritesWhatTheCheckerReadsBack)
{
    CUsdaStage stage;
    stage.SetUpAxis("Z");
    // The float 0.3048f widened to double is 0.30480000376701355, and the text must hold all those
    // digits for the value to read back unchanged.
    stage.SetMetersPerUnit(double(0.3048f));
    stage.SetTimeRange(0.0, 2.0, 24.0);
    stage.SetCustomLayerString("Tags", "");
    // Holds a quote, a backslash, a line break and a control character, all of which have to be
    // escaped and come back the same.
    stage.SetCustomLayerString("Description", "A \"quoted\"\\ line\nand a bell\a");
    stage.SetDefaultPrim("Tree");
    CUsdaPrim& mesh = *stage.DefinePrim("/Tree/Branch", "Mesh");
    // Defining a path again returns the prim that is already there. A name that starts with a
    // digit gives null instead of a prim. The mesh reference is used again after more prims are
    // defined, so prims must keep their addresses.
    EXPECT_EQ(stage.DefinePrim("/Tree/Branch"), &mesh);
    EXPECT_EQ(stage.DefinePrim("/Tree/2nd"), nullptr);
    // Time 1 is set before time 0 on purpose, to show that samples are sorted when written. The
    // last argument is the number of components: 9 floats in threes make 3 points.
    mesh.CreateAttribute("points", "point3f[]").SetAt(1.0, SUsdaValue::MakeFloatArray({0, 0, 0, 1, 0, 0, 0.1f, 1, 0}, 3));
    mesh.CreateAttribute("points", "point3f[]").SetAt(0.0, SUsdaValue::MakeFloatArray({0, 0, 0, 1, 0, 0, 1, 1, 0}, 3));
    mesh.CreateAttribute("faceVertexCounts", "int[]").Set(SUsdaValue::MakeIntArray({3}));
    mesh.CreateAttribute("faceVertexIndices", "int[]").Set(SUsdaValue::MakeIntArray({0, 1, 2}));
    const float fNan = std::numeric_limits<float>::quiet_NaN();
    SUsdaAttribute& st = mesh.CreateAttribute("primvars:st", "texCoord2f[]");
    st.m_strInterpolation = "faceVarying";
    // Two values that text cannot carry as numbers; they are expected back as zeros.
    st.Set(SUsdaValue::MakeFloatArray({fNan, std::numeric_limits<float>::infinity()}, 2));
    mesh.CreateAttribute("primvars:st:indices", "int[]").Set(SUsdaValue::MakeIntArray({0, 0, 0}));
    mesh.CreateAttribute("primvars:anchor", "matrix4d[]")
        .Set(SUsdaValue::MakeDoubleArray({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, double(0.1f), 2, 3, 1}, 16));
    // Creating the attribute again returns the existing one, so its matrix must survive while only
    // the interpolation is set.
    mesh.CreateAttribute("primvars:anchor", "matrix4d[]").m_strInterpolation = "constant";
    mesh.CreateAttribute("doubleSided", "bool", true).Set(SUsdaValue::MakeBool(true));
    // A uniform attribute keeps a default whatever time it is given.
    mesh.CreateAttribute("doubleSided", "bool", true).SetAt(3.0, SUsdaValue::MakeBool(false));
    CUsdaPrim& material = *stage.DefinePrim("/Tree/Materials/Bark", "Material");
    CUsdaPrim& surface = *stage.DefinePrim("/Tree/Materials/Bark/Surface", "Shader");
    surface.CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdPreviewSurface"));
    // Declared without a value; it exists so that the material's output can connect to it.
    surface.CreateAttribute("outputs:surface", "token");
    CUsdaPrim& texture = *stage.DefinePrim("/Tree/Materials/Bark/Texture", "Shader");
    texture.CreateAttribute("info:id", "token", true).Set(SUsdaValue::MakeToken("UsdUVTexture"));
    texture.CreateAttribute("inputs:file", "asset").Set(SUsdaValue::MakeAsset("./a@b\n.png"));
    material.CreateAttribute("outputs:surface", "token").Connect("/Tree/Materials/Bark/Surface.outputs:surface");
    // Connecting or binding the same target twice must not list it twice; the size check on
    // material:binding below depends on this.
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
    // Number 6 is the x of the third point. Comparing with double(0.1f) exactly proves that the
    // float lost nothing in the text.
    EXPECT_EQ(points.m_mapSamples.at(1.0).m_adNumbers[6], double(0.1f));
    EXPECT_EQ(result.FindAttribute("/Tree/Branch", "primvars:anchor")->m_default->m_adNumbers[12], double(0.1f));
    // Values that are not finite are written as 0.
    EXPECT_EQ(result.FindAttribute("/Tree/Branch", "primvars:st")->m_default->m_adNumbers, (std::vector<double>{0, 0}));
    EXPECT_EQ(result.FindAttribute("/Tree/Branch", "doubleSided")->m_default->m_adNumbers, (std::vector<double>{0}));
    EXPECT_EQ(result.m_mapPrims.at("/Tree/Branch").m_mapRelationships.at("material:binding").size(), 1u);

    QTemporaryDir dir;
    const std::string strPath = dir.filePath(QStringLiteral("stage.usd")).toStdString();
    // Save has a writing path of its own, so its bytes are compared with ToText.
    ASSERT_TRUE(stage.Save(strPath));
    QFile file(QString::fromStdString(strPath));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), strText);
}

// A saved layer makes its large arrays in ranges on several threads and writes each after the text
// before it: the file is the layer's text on any thread count, whatever kind, size and place the
// arrays have (defaults and samples, at the size where ranges start and one under it, with more
// than a piece of text between them).
TEST(CUsdaStage, SavesLargeArraysAsItsText)
{
    // The number of elements at which an array is made in ranges, 32768; the index arrays below
    // have exactly this many and one fewer.
    constexpr std::size_t kuRanges = 2 * 16384;
    const auto Floats = [](std::size_t uCount, float fStep)
    {
        std::vector<float> afValues(uCount);
        for (std::size_t i = 0; i < uCount; ++i)
            afValues[i] = float(i) * fStep;
        return afValues;
    };
    const auto Ints = [](std::size_t uCount)
    {
        std::vector<std::int32_t> anValues(uCount);
        // The values grow from one digit to six, so equal ranges give text of unequal length and
        // no offset can be worked out from the index alone.
        for (std::size_t i = 0; i < uCount; ++i)
            anValues[i] = std::int32_t(i * 7 % 1000003);
        return anValues;
    };
    CUsdaStage stage;
    stage.SetDefaultPrim("Tree");
    CUsdaPrim& mesh = *stage.DefinePrim("/Tree/Leaves");
    SUsdaAttribute& points = mesh.CreateAttribute("points", "point3f[]");
    // Neither 50001 points nor their 150003 floats are a multiple of 16384, so the array does not
    // split evenly.
    points.Set(SUsdaValue::MakeFloatArray(Floats(3 * 50001, 0.37f), 3));
    points.SetAt(0.0, SUsdaValue::MakeFloatArray(Floats(3 * 50001, 0.11f), 3));
    // A sample of only 7 points follows the large ones, so small and large values alternate within
    // one attribute.
    points.SetAt(1.0, SUsdaValue::MakeFloatArray(Floats(3 * 7, 0.5f), 3));
    mesh.CreateAttribute("faceVertexIndices", "int[]").Set(SUsdaValue::MakeIntArray(Ints(kuRanges)));
    mesh.CreateAttribute("faceVertexCounts", "int[]").Set(SUsdaValue::MakeIntArray(Ints(kuRanges - 1)));
    std::vector<std::string> astrNames;
    // Every fifth name ends in a quote that has to be escaped, which again makes the entries
    // uneven in length.
    for (std::size_t i = 0; i < 40000; ++i)
        astrNames.push_back("leaf_" + std::to_string(i) + (i % 5 == 0 ? "\"" : ""));
    mesh.CreateAttribute("primvars:kind", "token[]").Set(SUsdaValue::MakeTokenArray(astrNames));
    CUsdaPrim& twig = *stage.DefinePrim("/Tree/Leaves/Twig");
    std::vector<double> adMatrices(16 * 40000);
    // Division by 3 gives doubles that mostly need their full digits in the text.
    for (std::size_t i = 0; i < adMatrices.size(); ++i)
        adMatrices[i] = double(i % 17) / 3.0;
    twig.CreateAttribute("primvars:anchor", "matrix4d[]").Set(SUsdaValue::MakeDoubleArray(adMatrices, 16));
    twig.CreateAttribute("primvars:anchor", "matrix4d[]").m_strInterpolation = "constant";
    // 3000 strings of 400 characters put over a megabyte of plain text between the large matrices
    // and the next large array.
    for (int i = 0; i < 3000; ++i)
        stage.DefinePrim("/Tree/Leaves/Twig/Bud" + std::to_string(i), "Xform")
            ->CreateAttribute("doc", "string")
            .Set(SUsdaValue::MakeString(std::string(400, char('a' + i % 26))));
    CUsdaPrim& bark = *stage.DefinePrim("/Tree/Bark");
    bark.CreateAttribute("points", "point3f[]").Set(SUsdaValue::MakeFloatArray(Floats(3 * 70000, 1.5f), 3));

    const std::string strText = stage.ToText();
    QTemporaryDir dir;
    // Both runs save to the same path, so each one reads its file back before the other overwrites
    // it.
    const auto [strOne, strEight] = BuildOnOneAndEightThreads(
        [&]
        {
            const std::string strPath = dir.filePath(QStringLiteral("stage.usd")).toStdString();
            EXPECT_TRUE(stage.Save(strPath));
            QFile file(QString::fromStdString(strPath));
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            return file.readAll().toStdString();
        });
    // A plain comparison, since EXPECT_EQ would print both multi-megabyte strings on a mismatch.
    EXPECT_TRUE(strOne == strText);
    EXPECT_TRUE(strEight == strText);
    const UsdaCheck::SResult result = UsdaCheck::Check(strEight);
    // Equal text alone would not show that the layer is well formed, so the checker parses it as
    // well.
    ASSERT_TRUE(result.IsValid()) << result.Errors();
    EXPECT_EQ(result.FindAttribute("/Tree/Leaves", "points")->m_default->m_adNumbers.size(), 3u * 50001u);
    EXPECT_EQ(result.FindAttribute("/Tree/Leaves/Twig", "primvars:anchor")->m_default->m_adNumbers.back(),
              adMatrices.back());
}
