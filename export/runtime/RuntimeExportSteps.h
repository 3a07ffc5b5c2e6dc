#pragma once

#include "assets/CAssets.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CCollisionObjectWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CMaterialMapWriter.h"
#include "export/ArborvaneDataBuffer/ArborvaneSDK/CTreeInfoWriter.h"
#include "export/ArborvaneDataBuffer/GameEngine8/SBone.h"

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

class CTreeGeometry;
struct SGeometryNode;
namespace ArborvaneDataBuffer
{
class CWriter;
}

// Steps the runtime-file exporters share: tree information, materials with packed maps,
// collision objects, bones and triangle lists.
namespace RuntimeExportSteps
{
bool IsCancelled();
void Progress(const char* szText, float fFraction);
// The export options the runtime files read.
void DeclareOptions(std::set<int>& setOptions);
std::string WithoutLeadingUnderscores(const std::string& strName);
// Metres per exported unit: the chosen unit, or the scene's own for "None".
float UnitFactor(int eConvertToUnit, float fSceneUnitsScale);
// Swap flag, unit factor and the tree's information entries in byte order of their keys.
void FillTreeInfo(ArborvaneDataBuffer::ArborvaneSDK::CTreeInfoWriter& info, const CTreeGeometry& geometry);
void FillCollisionObjects(std::vector<ArborvaneDataBuffer::ArborvaneSDK::CCollisionObjectWriter>& aObjects,
                          const CTreeGeometry& geometry);
// In ascending id order, as the bone map holds them.
void FillBones(std::vector<ArborvaneDataBuffer::GameEngine8::SBone>& aBones, const CTreeGeometry& geometry);

using FMaterialWrite = std::function<void(const CAssets::SMaterial& material, bool bBillboard,
                                          std::vector<ArborvaneDataBuffer::ArborvaneSDK::CMaterialMapWriter> aMaps)>;
// Every material the LOD mode exports, in id order, under the progress "Packing textures": fnWrite
// appends its table with its packed maps (none without a renderer for the packer), and the map
// gets the written material's position.
void PackMaterials(CTreeGeometry& geometry, const std::string& strPath, int nLodMode, const FMaterialWrite& fnWrite,
                   std::map<std::uint32_t, std::uint32_t>& mapMaterialIndex);
// The written position of a material; an id that packing did not write is drawn with the first
// material, and the first such id of an export is warned about.
std::uint32_t MaterialIndex(const std::map<std::uint32_t, std::uint32_t>& mapMaterialIndex, std::uint32_t uId,
                            bool& bWarned, const std::string& strPath);
// Converts the levels in order under the progress "Exporting geometry"; fnAddLod answers false when
// the export was cancelled inside a level. False when a cancel came before every level was converted.
bool AddLods(const CTreeGeometry& geometry, const std::function<bool(const SGeometryNode&)>& fnAddLod);
// Collision objects and bones into the writer's lists, then the file, written beside the target and
// renamed over it, so a failure keeps the old file. Reports a failure.
bool SaveFile(ArborvaneDataBuffer::CWriter& writer,
              std::vector<ArborvaneDataBuffer::ArborvaneSDK::CCollisionObjectWriter>& aCollisionObjects,
              std::vector<ArborvaneDataBuffer::GameEngine8::SBone>& aBones, const CTreeGeometry& geometry,
              const std::string& strPath);
// Appends the node's faces as triangles (a quad as two sharing its first corner) numbered from
// uBase, one run per material in ascending id; fnRun gets each run's material id, first index and
// index count. Faces with corners outside the node's vertices are left out.
void AppendMaterialRuns(const SGeometryNode& node, std::uint32_t uBase, std::vector<std::uint32_t>& aIndices,
                        const std::function<void(std::uint32_t uMaterial, std::uint32_t uFirst, std::uint32_t uCount)>& fnRun);
} // namespace RuntimeExportSteps
