#pragma once

#include <QString>

// The library view's type icons ("FileDialog/folder.png", "file.png", "tree_file.png",
// "image_file.png", "mesh_file.png"), painted by the program itself into the app_data folder.
// False after printing which file could not be written.
bool WriteFileDialogIcons(const QString& strFolder);
