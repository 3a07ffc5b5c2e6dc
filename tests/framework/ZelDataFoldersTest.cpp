/*
 * A folder name that exists nowhere gives an empty result from both lookups.
 */
#include "framework/ZelDataFolders.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

TEST(ZelDataFolders, MissingFolderIsEmpty)
{
    EXPECT_TRUE(ZelFindDataFolder("no_such_data_folder_here").isEmpty());
    EXPECT_TRUE(ZelFindParentDataFolder("no_such_data_folder_here").isEmpty());
}
