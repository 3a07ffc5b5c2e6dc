/*
 * Tests the USDA checker from both sides, using one example layer read from the test data. The
 * untouched text must pass, and its prims, attributes and layer metadata must be found in the
 * result. Then a table of small text edits each spoils a fresh copy of the same example, and the
 * checker must refuse every copy. The edits quote the example literally, so the data file and the
 * table have to change together.
 */
#include "tests/support/UsdaChecker.h"

#include <QFile>

#include <gtest/gtest.h>

#include <string>

namespace
{
// A failed open is recorded with EXPECT, because ASSERT returns without a value and so cannot be
// used in a function that returns a string. The caller then goes on with an empty text.
std::string ReadExample()
{
    // AV_TEST_DATA_DIR has to be a string literal, since it is joined to the rest of the path at
    // compile time.
    QFile file(QStringLiteral(AV_TEST_DATA_DIR "/usda/example.usda"));
    // Opened without the Text flag, so line ends arrive as they are stored. The edits below that
    // contain a line end match only if the file uses plain line feeds.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll().toStdString();
}
} // namespace

// The checker stands in for a reader: it must pass a good layer and refuse every kind of mistake
// that makes a reader refuse the whole file.
TEST(UsdaChecker, PassesTheFormatExample)
{
    const UsdaCheck::SResult result = UsdaCheck::Check(ReadExample());
    EXPECT_TRUE(result.IsValid()) << result.Errors();
    // The map is keyed by the full prim path, and at() throws for a path that is missing, which
    // fails the test instead of adding an empty prim.
    EXPECT_EQ(result.m_mapPrims.at("/Tree/Branch/Skin").m_strType, "Mesh");
    // Numbers are kept as doubles whatever the declared type, so the int[] value is compared with
    // a vector of doubles.
    EXPECT_EQ(result.FindAttribute("/Tree/Branch/Skin", "faceVertexCounts")->m_default->m_adNumbers,
              (std::vector<double>{4, 4}));
    // The value is stored without the quotes it has in the file.
    EXPECT_EQ(result.m_mapLayerMetadata.at("defaultPrim"), "Tree");
}

TEST(UsdaChecker, RefusesOneBrokenCopyPerMistake)
{
    const std::string strExample = ReadExample();
    struct SCase
    {
        const char* m_szMistake;
        const char* m_szFind;
        const char* m_szReplace;
    };
    // Each find text must occur in the example exactly, spaces included. Some run on into the next
    // line to single out one place among several similar ones, such as the binding that is
    // followed by a blank line. The later cases keep the syntax right and break a relation between
    // values: counts of 4 and 3 add up to 7 while there are 8 indices, and prototype index 1 has
    // no target when the only target is number 0.
    const SCase aCases[] = {
        {"header not at the first byte", "#usda 1.0", "\n#usda 1.0"},
        {"prim name starting with a digit", "def Xform \"Branch\"", "def Xform \"2Branch\""},
        {"duplicate sibling", "def GeomSubset \"LeafSG\"", "def GeomSubset \"BarkSG\""},
        {"unquoted prim name", "def Scope \"Materials\"", "def Scope Materials"},
        {"unescaped quote in a string", "string inputs:varname = \"st\"", "string inputs:varname = \"s\"t\""},
        {"unquoted token value", "token inputs:wrapS = \"repeat\"", "token inputs:wrapS = repeat"},
        {"decimal comma", "float inputs:roughness = 0.85", "float inputs:roughness = 0,85"},
        {"spelling of not-a-number", "float inputs:roughness = 0.85", "float inputs:roughness = NaN"},
        {"negative not-a-number", "float inputs:roughness = 0.85", "float inputs:roughness = -nan"},
        {"plus sign", "float inputs:roughness = 0.85", "float inputs:roughness = +1"},
        {"infinity of another program", "float inputs:roughness = 0.85", "float inputs:roughness = 1.#INF"},
        {"fraction in an integer", "int[] faceVertexCounts = [4, 4]", "int[] faceVertexCounts = [4, 4.5]"},
        {"wrong tuple arity", "color3f inputs:diffuseColor = (0.16, 0.38, 0.09)",
         "color3f inputs:diffuseColor = (0.16, 0.38)"},
        {"flat matrix", "uniform bool doubleSided = true\n",
         "uniform bool doubleSided = true\n matrix4d m = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)\n"},
        {"array on a scalar type", "float inputs:roughness = 0.6", "float inputs:roughness = [0.6]"},
        {"unknown type name", "uniform bool doubleSided = true\n", "uniform bool doubleSided = true\n float3f e = (1, 2, 3)\n"},
        {"missing comma in an array", "int[] protoIndices = [0, 0, 0]", "int[] protoIndices = [0, 0 0]"},
        {"missing comma between samples", "0: (0, 0, 0),", "0: (0, 0, 0)"},
        {"line end after a sample's colon", "24: (0, 0, 5)", "24:\n(0, 0, 5)"},
        {"line end before metadata", "[(0, 0), (0.5, 0), (1, 0), (0, 2), (0.5, 2), (1, 2)] (",
         "[(0, 0), (0.5, 0), (1, 0), (0, 2), (0.5, 2), (1, 2)]\n("},
        {"two statements on one line", "int[] faceVertexCounts = [4, 4]\n",
         "int[] faceVertexCounts = [4, 4] int[] x = [1]\n"},
        {"text after a prim's closing brace", "                rel material:binding = </Tree/Materials/Leaf>\n            }\n",
         "                rel material:binding = </Tree/Materials/Leaf>\n            } def\n"},
        {"target without angle brackets", "rel material:binding = </Tree/Materials/Bark>",
         "rel material:binding = /Tree/Materials/Bark"},
        {"quoted target", "rel material:binding = </Tree/Materials/Bark>", "rel material:binding = \"/Tree/Materials/Bark\""},
        {"one attribute with two types", "int[] faceVertexIndices = [0, 1, 4, 3, 1, 2, 5, 4]",
         "int[] faceVertexIndices = [0, 1, 4, 3, 1, 2, 5, 4]\n            float[] faceVertexIndices = [0]"},
        {"uniform on one line only", "uniform token subdivisionScheme = \"none\"\n            float3[] extent = [(-0.5",
         "uniform token subdivisionScheme = \"none\"\n            token subdivisionScheme = \"none\"\n            float3[] extent = [(-0.5"},
        {"repeated API schema", "prepend apiSchemas = [\"MaterialBindingAPI\"]\n        )\n        {\n            uniform token subdivisionScheme",
         "prepend apiSchemas = [\"MaterialBindingAPI\", \"MaterialBindingAPI\"]\n        )\n        {\n            uniform token subdivisionScheme"},
        {"repeated target", "rel prototypes = [</Tree/Branch/LeafReferences/Leaf>]",
         "rel prototypes = [</Tree/Branch/LeafReferences/Leaf>, </Tree/Branch/LeafReferences/Leaf>]"},
        {"untyped dictionary entry", "    upAxis = \"Z\"\n)", "    upAxis = \"Z\"\n    customLayerData = {\n        Biome = \"x\"\n    }\n)"},
        {"unbalanced bracket", "int[] protoIndices = [0, 0, 0]", "int[] protoIndices = [0, 0, 0"},
        {"asset path holding @", "@./textures/bark_color.png@", "@./textures/bark@color.png@"},
        {"asset path with a line end", "@./textures/bark_color.png@", "@./textures/bark\n_color.png@"},
        // What loads but comes out wrong.
        {"index beyond the points", "int[] faceVertexIndices = [0, 1, 4, 3, 1, 2, 5, 4]",
         "int[] faceVertexIndices = [0, 1, 4, 3, 1, 2, 5, 6]"},
        {"counts not summing to the indices", "int[] faceVertexCounts = [4, 4]", "int[] faceVertexCounts = [4, 3]"},
        {"primvar of the wrong size", "int[] primvars:st:indices = [0, 1, 4, 3, 1, 2, 5, 4]",
         "int[] primvars:st:indices = [0, 1, 4, 3, 1, 2, 5]"},
        {"prototype index beyond the targets", "int[] protoIndices = [0, 0, 0]", "int[] protoIndices = [0, 1, 0]"},
        {"binding to a missing material", "rel material:binding = </Tree/Materials/Bark>\n\n",
         "rel material:binding = </Tree/Materials/Birch>\n\n"},
        {"reader without its primvar's name", "string inputs:varname = \"st\"\n", "\n"},
        {"normal input typed as a colour", "uniform token info:id = \"UsdPreviewSurface\"\n                color3f inputs:diffuseColor.connect",
         "uniform token info:id = \"UsdPreviewSurface\"\n                color3f inputs:normal = (0, 0, 1)\n                color3f inputs:diffuseColor.connect"},
    };
    for (const SCase& c : aCases)
    {
        SCOPED_TRACE(c.m_szMistake);
        // Every case starts from the intact example, so a refusal cannot come from the edit of an
        // earlier case.
        std::string strBroken = strExample;
        const std::size_t uAt = strBroken.find(c.m_szFind);
        // If the example no longer holds the text, the test ends here with the mistake's name in
        // the trace. Going on would make replace() throw for a position past the end.
        ASSERT_NE(uAt, std::string::npos);
        // Only the first occurrence is changed; any later copies of the same text stay intact.
        strBroken.replace(uAt, std::strlen(c.m_szFind), c.m_szReplace);
        // Any error counts as a refusal. The mistake's name serves the trace and is not compared
        // with what the checker reports.
        EXPECT_FALSE(UsdaCheck::Check(strBroken).IsValid());
    }
}
