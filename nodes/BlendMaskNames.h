#pragma once

#include <QStringList>

// The installed blend masks by file name without folder and extension, standard ones first; empty
// without an application. Node templates copy the list when they are built.
QStringList ListBlendMaskNames();
