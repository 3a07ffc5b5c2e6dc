/*
 * Orders requests by index, then by file count; requests equal in both are equivalent, even for
 * different materials.
 */
#include "assets/STextureStreamRequest.h"

bool STextureStreamRequest::operator<(const STextureStreamRequest& other) const
{
    if (TextureIndex != other.TextureIndex)
        return TextureIndex < other.TextureIndex;
    const int nFiles = int(!FileA.empty()) + int(!FileB.empty());
    const int nOtherFiles = int(!other.FileA.empty()) + int(!other.FileB.empty());
    return nFiles < nOtherFiles;
}
