#pragma once

#include "assets/CAssets.h"
#include "assets/cutout/CutoutPointGeneration.h"
#include "assets/cutout/SCutoutEditorState.h"

#include <cstdint>
#include <vector>

class CCutoutLayers;
class CCutoutStrip;

// Moving one mesh level (slot 0 High, 1 Med, 2 Low) into the cutout editor's state and back.

// The level's cutout fields as editor state; slider values truncate toward zero.
void LoadCutoutSlot(const CAssets::SMeshLod& lod, SCutoutEditorState& state);

// The build input of the editor state: the strip gives the aspect, the opacity grid (0 x 0: none)
// what counts as opaque.
SCutoutBuildInput MakeCutoutBuildInput(const SCutoutEditorState& state, const CCutoutStrip& strip,
                                       const std::vector<std::uint32_t>& auiOpacity, int nOpacityWidth,
                                       int nOpacityHeight);

// Builds the editor's mesh and writes it with the cutout fields into level nSlot: texture
// coordinates through the strip, anchors on the triangles that hold them. The caller records the
// undo step beforehand and loads the level afterwards.
void SaveCutoutSlot(CAssets::SMesh& mesh, int nSlot, const SCutoutEditorState& state, const CCutoutStrip& strip,
                    const std::vector<std::uint32_t>& auiOpacity, int nOpacityWidth, int nOpacityHeight);

// Packs a stored mask into 32-bit words, and back.
std::vector<std::uint32_t> PackCutoutMask(const std::vector<bool>& abMask);
std::vector<bool> UnpackCutoutMask(const std::vector<std::uint32_t>& auiMask, std::size_t nBits);

// A texel through the slot's colour adjustments (its colour matrix, as the map preview program
// applies it), each channel clamped to 0..1; bGrey for a one-channel map, which inverts by red's bit.
void AdjustCutoutColor(const CAssets::STextureSlot& slot, bool bGrey, float afValue[3]);

// An opacity value 0..1 read from a texture through the slot's colour adjustments (its colour
// matrix, as the map previews apply it to a grey value), clamped to 0..1.
float AdjustCutoutOpacity(const CAssets::STextureSlot& slot, float fValue);

// Whether cell (x, y) of a grid in straightened space can be opaque: its centre kept by the mask
// (none: everywhere) and mapped by the strip onto the texture, at *pTexture.
bool CutoutCellReachesTexture(const CCutoutStrip& strip, const CCutoutLayers* pMask, const SCutoutGrid& grid, int x,
                              int y, SVector3* pTexture);

// The opacity grid in straightened space: nResolution rows, the strip's aspect times as many
// columns; a cell is opaque when the adjusted sample (pSamples: width x height, row 0 at v = 0)
// exceeds 10 / 255. With pMask, cells the mask marks out read as transparent.
SCutoutGrid MakeCutoutOpacityGrid(const float* pSamples, int nWidth, int nHeight, const CAssets::STextureSlot& slot,
                                  const CCutoutStrip& strip, int nResolution, const CCutoutLayers* pMask);

// The first levels of the material's cutout meshes other than nExceptMeshId, as triangles of
// texture coordinates (three points each), one list per mesh.
std::vector<std::vector<SVector3>> CutoutMeshesOfMaterial(const CAssets& assets, int nMaterialId, int nExceptMeshId);
