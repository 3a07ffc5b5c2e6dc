#include "nodes/NodeTypes.h"

#include "framework/ImageFileLoading.h"

#include <QFileInfo>
#include <QString>

#include <FreeImage.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace
{
// Whether the installed picture loads, as the editor's textures load it, with something drawn on it
// (the editor tints its white with the generator's colour).
bool HasPicture(const char* szRelative)
{
    const QString strPath = QFileInfo(QStringLiteral(AV_APP_PATH)).absolutePath() + QString::fromLatin1(szRelative);
    FIBITMAP* pBitmap = LoadImageBitmap(strPath.toStdString());
    if (pBitmap == nullptr)
        return false;
    const int nWidth = int(FreeImage_GetWidth(pBitmap));
    std::vector<std::uint8_t> auRow(std::size_t(nWidth) * 4);
    bool bDrawn = false;
    for (int y = 0; y < int(FreeImage_GetHeight(pBitmap)) && !bDrawn; ++y)
    {
        ConvertBitmapRowToBGRA(pBitmap, y, auRow.data());
        for (int x = 0; x < nWidth && !bDrawn; ++x)
            bDrawn = auRow[std::size_t(x) * 4 + 3] > 128;
    }
    FreeImage_Unload(pBitmap);
    return bDrawn;
}
} // namespace

// Every node type's generator icon, and the ones branches, spines, zones and stitches choose by their
// settings, is installed as a picture the generation editor can load.
TEST(GeneratorIcons, EveryNodeTypesIconIsInstalled)
{
    for (int n = 0; n < NODE_TYPE_COUNT; ++n)
    {
        const char* szIcon = GetNodeTypeIcon(ENodeType(n));
        SCOPED_TRACE(szIcon);
        EXPECT_TRUE(HasPicture(szIcon));
    }
    for (const char* szIcon :
         {"/../app_data/generator_branch_node_decorator.tga", "/../app_data/generator_branch_node_vine.tga",
          "/../app_data/generator_branches_subd.tga", "/../app_data/generator_branch_spine.tga",
          "/../app_data/Legacy/generator_branch.tga", "/../app_data/Legacy/generator_branch-frond-leaf.tga",
          "/../app_data/Legacy/generator_branch-frond.tga", "/../app_data/Legacy/generator_frond_leaf.tga",
          "/../app_data/Legacy/generator_frond.tga", "/../app_data/generator_zone_mesh.tga",
          "/../app_data/generator_stitch_node_in_place.tga"})
    {
        SCOPED_TRACE(szIcon);
        EXPECT_TRUE(HasPicture(szIcon));
    }
    EXPECT_STREQ(GetNodeTypeIcon(NODE_TYPE_COUNT), "");
}
