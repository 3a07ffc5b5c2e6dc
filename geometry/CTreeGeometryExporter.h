#pragma once

#include <set>
#include <string>

class CTreeGeometry;
struct SExportOptions;

// A geometry exporter, found by the extension of the output file (see GeometryExporterRegistry.h).
class CTreeGeometryExporter
{
public:
    virtual ~CTreeGeometryExporter() = default;

    // Chooses the registry: game exporters and plain exporters may claim the same extension.
    virtual bool IsGameExporter() const = 0;
    virtual std::string GetExtension() const = 0;
    virtual std::string GetMenuName() const = 0;
    // The wind mode a tree should use for this format: 0 effects, 1 games, 2 legacy, 3 the chunk-file
    // engine; 4 when the format does not care.
    virtual int GetWindMode() const { return 4; }
    // Game exports through this exporter group the geometry into the fixed runtime groups.
    virtual bool UsesRuntimeGrouping() const { return false; }
    virtual bool Export(CTreeGeometry& geometry, const std::string& strPath) = 0;
    // Whether, under these options, Export splits into BeginExport, which reads the built levels
    // but no baked map and may go on aside while the charts are drawn, and FinishExport.
    virtual bool BeginsBeforeBake(const SExportOptions& /*sOptions*/) const { return false; }
    // The beginning of Export; false when it failed. Either FinishExport or AbandonExport follows.
    virtual bool BeginExport(CTreeGeometry& /*geometry*/, const std::string& /*strPath*/) { return false; }
    // The rest of Export once the bake is done; false when the export failed or was cancelled.
    virtual bool FinishExport() { return false; }
    // Stops what BeginExport left running; nothing is written.
    virtual void AbandonExport() {}
    // Whether Export under these options reads the model's meshes (billboards, leaf prototypes,
    // anything drawn): one that writes only the built export nodes lets a headless export release
    // them early.
    virtual bool ReadsModelMeshes(const SExportOptions& /*sOptions*/) const { return true; }
    // Whether Export under these options reads the geometry's batches once its levels are built
    // (leaf prototypes, tables by source node): one that writes only the built export nodes lets a
    // headless export release the batches before the levels are finished and written.
    virtual bool ReadsBatchesOfBuiltLevels(const SExportOptions& /*sOptions*/) const { return true; }
    // Whether the files Export writes under these options carry the vertices' ambient occlusion, or
    // anything made from it: a headless export for one that does not casts no volume to shade them.
    virtual bool ReadsVertexOcclusion(const SExportOptions& /*sOptions*/) const { return true; }
    // Whether the files Export writes under these options carry anything the meshes' extra
    // records give the export vertices (bone ids, auxiliary vectors, lightmap and unwrapped
    // coordinates): a headless export for one that does not lets those records go before the
    // conversion, some two fifths of the meshes' memory.
    virtual bool ReadsMeshVertexExtras(const SExportOptions& /*sOptions*/) const { return true; }
    // A headless export under these options lets the meshes' extra records go, or never fills them.
    bool ReleasesMeshVertexExtras(const SExportOptions& sOptions) const
    {
        return !ReadsModelMeshes(sOptions) && !ReadsMeshVertexExtras(sOptions);
    }
    // Whether Export under these options reads where the export vertices move: their wind values
    // or their offsets to the next level (the engines' layouts, the packing scripts, a wind
    // animation). For one that does not, the export nodes keep no record of it.
    virtual bool ReadsVertexMotion(const SExportOptions& /*sOptions*/) const { return true; }
    // Whether Export under these options writes maps made from the materials' own files: a
    // headless export of a small tree for one that does reads those files while it is converted.
    virtual bool WritesMapsFromFiles(const SExportOptions& /*sOptions*/) const { return false; }
    // Whether the files Export writes under these options name each other by absolute path (a
    // scene naming its caches): they must be written where they stay, so the exporter puts each in
    // place itself once whole.
    virtual bool WritesInPlace(const SExportOptions& sOptions) const { return false; }
    // The name that files named after the output (the baked maps) take, so that the format's own
    // files can refer to them as they are.
    virtual std::string FileStem(const std::string& strStem) const { return strStem; }
    // Adds the ids of the export options the format reads; other options keep their defaults.
    virtual void DeclareOptions(std::set<int>& setOptions) const {}
};
