#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// The installed blend masks: the images in <application folder>/../blend_masks/standard and then
// .../custom, each folder by file name. A mask's position in the list is the number a mask
// property holds and the model's built-in texture number of its image. Missing folders add
// nothing; without an application the list is empty.
struct SBlendMaskFile
{
    QString m_strName; // file name without folder and extension
    QString m_strPath;
};
std::vector<SBlendMaskFile> ListBlendMaskFiles();

// The names of ListBlendMaskFiles, in its order. Node templates copy the list when they are built.
QStringList ListBlendMaskNames();
