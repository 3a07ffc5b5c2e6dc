#pragma once

#include <cstdint>

// Counts the writes into textures: uploads and passes drawn into one. A context that shares no
// object with the one the texture lives in holds a copy, and copies it again only once the
// texture's last write is another. Every place that fills a texture a tree's passes may read
// notes it after the write; called with the texture's context current.
void ZelNoteTextureWrite(std::uint32_t uiTexture);
// The count of all writes when the texture was last written; 0 for one never noted.
std::uint64_t ZelGetTextureWrite(std::uint32_t uiTexture);
