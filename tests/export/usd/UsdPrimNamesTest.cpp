/*
 * Checks, with tables of inputs and expected texts, how free-form names become USD prim names,
 * prim paths, identifiers and an output file path. The functions differ in how far they go: one
 * rewrites blanks and hyphens and leaves a leading digit alone, one answers an empty path for what
 * it will not mend, and one turns each input here into a valid identifier.
 */
#include "export/usd/UsdPrimNames.h"

#include "export/usd/CTreeGeometryUSDExporter.h"

#include <gtest/gtest.h>

TEST(UsdPrimNames, SanitizePrimNameCollapsesBlanksAndReplacesHyphens)
{
    // A blank after an underscore is dropped, while a hyphen always brings its own underscore: "a-
    // b" gives a_b, but "a -b" gives a__b.
    const std::pair<const char*, const char*> aCases[] = {
        {"Oak Tree", "Oak_Tree"}, {"a  b", "a_b"},   {"a_ b", "a_b"},    {"a- b", "a_b"},   {"a -b", "a__b"},
        {"a--b", "a__b"},         {" x", "_x"},      {"", ""},           {"2 Bark", "2_Bark"},
        {"a\t\r\nb", "a_b"},      {"\xC3\xA9t\xC3\xA9 1", "\xC3\xA9t\xC3\xA9_1"},
    };
    for (const auto& [szIn, szOut] : aCases)
    {
        SCOPED_TRACE(szIn);
        EXPECT_EQ(UsdPrimNames::SanitizePrimName(szIn), szOut);
    }
}

TEST(UsdPrimNames, MakePrimPathRepairsOnlyWhatItMust)
{
    // Blanks are not collapsed here, so two of them give two underscores. An empty result means
    // the path was refused.
    const std::pair<const char*, const char*> aCases[] = {
        {"/Tree/Materials/Bark", "/Tree/Materials/Bark"},
        {"/Tree/Materials/2 Bark", "/Tree/Materials/_2_Bark"},
        {"/Tree/a  b", "/Tree/a__b"},
        {"\\Tree\\Leaf-1", "/Tree/Leaf_1"},
        {"/Tree/Bark.001", ""},
        {"/Tree//Leaf", ""},
        {"/Tree/(x)", ""},
        {"/", ""},
        {"Tree", ""},
        {"/\xC3\xA9t\xC3\xA9", ""},
    };
    for (const auto& [szIn, szOut] : aCases)
    {
        SCOPED_TRACE(szIn);
        EXPECT_EQ(UsdPrimNames::MakePrimPath(szIn), szOut);
    }
}

TEST(UsdPrimNames, MakeIdentifierTurnsWhatNoPrimNameHoldsIntoUnderscores)
{
    // Replacement goes byte by byte, so a letter of two UTF-8 bytes becomes two underscores.
    const std::pair<const char*, const char*> aCases[] = {
        {"a.b", "a_b"}, {"b_25_1.5", "b_25_1_5"}, {"tree(1)", "tree_1_"}, {"2tree", "_2tree"},
        {"", "_"},      {"Oak_2", "Oak_2"},       {"\xC3\xA9t\xC3\xA9", "__t__"},
    };
    for (const auto& [szIn, szOut] : aCases)
    {
        SCOPED_TRACE(szIn);
        EXPECT_EQ(UsdPrimNames::MakeIdentifier(szIn), szOut);
        EXPECT_TRUE(UsdPrimNames::IsValidIdentifier(szOut));
    }
}

TEST(UsdPrimNames, OutputPathTakesTheStemAsAPrimNameAndEndsInUsd)
{
    // Only the last extension is replaced, and a dot in a folder's name does not start one.
    const std::pair<const char*, const char*> aCases[] = {
        {"C:/out/My Tree-2.usda", "C:/out/My_Tree_2.usd"},
        {"C:/out/tree", "C:/out/tree.usd"},
        {"C:/out.old/tree", "C:/out.old/tree.usd"},
        {"tree.usd", "tree.usd"},
        {"/data/a b.tar.usd", "/data/a_b.tar.usd"},
    };
    for (const auto& [szIn, szOut] : aCases)
    {
        SCOPED_TRACE(szIn);
        EXPECT_EQ(CTreeGeometryUSDExporter::MakeOutputPath(szIn), szOut);
    }
}
