#pragma once

#include <QByteArray>
#include <QString>

// The viewport's bitmap font block: the printable ASCII glyphs of the installed Inter face drawn by
// Qt into one coverage texture, with their texture rectangles and advances. Empty when the face
// cannot be had, so the build fails instead of shipping a fallback face.
QByteArray MakeFontBlock(int nPixelSize);
// Writes "app_data/verdana_large.fnt" under the data root.
bool WriteFontFile(const QString& strRoot);
