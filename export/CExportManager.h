#pragma once

#include "framework/ZelTimer.h"
#include "geometry/CTreeGeometry.h"

#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

class CExportStaging;
class CMapSourcePreload;
class CTreeModel;
class IExportRenderers;
class IExportUserInterface;
class IUnwrapBakeRenderer;
class ZelBase;
struct SExportOptions;

// Runs every geometry export of the program: builds the export geometry of a tree under a set of
// options, hands it to the exporter of the output file's extension and tears it down again, with
// the progress window, cancel, failure reports, the summary and the usage events around it. One
// instance for the life of the process; everything runs on the calling (GUI) thread.
class CExportManager
{
public:
    using AtlasAdjustments = std::map<std::string, CTreeGeometry::SAtlasAdjustment>;
    using UsageProperties = std::map<std::string, std::string>;
    using RendererFactory = std::function<std::unique_ptr<IExportRenderers>(CTreeModel&)>;
    // Four floats ordered with a tolerance of 0.00001 per component.
    using MeshBounds = std::array<float, 4>;
    struct LessByFirstFloat
    {
        bool operator()(const MeshBounds& a, const MeshBounds& b) const;
    };

    static CExportManager& Get();
    // The file an export asked for as strPath writes: beside the working folder when it names no
    // folder, and USD text as the ".usd" the exporter writes.
    static std::string ExportTargetPath(const std::string& strPath);
    // The atlas adjustments the tree's document keeps.
    static AtlasAdjustments StoredAtlasAdjustments(const CTreeModel& model);
    // Keeps the adjustments an export used as the tree's stored ones; false when they were already.
    static bool StoreAtlasAdjustments(CTreeModel& model, const AtlasAdjustments& mapAdjustments);

    // The windows of a run with a user interface; null makes every later run headless.
    void SetUserInterface(IExportUserInterface* pInterface) { m_pInterface = pInterface; }
    IExportUserInterface* GetUserInterface() const { return m_pInterface; }
    // Where the geometry's renderers come from; without a factory nothing is drawn on the card.
    void SetRendererFactory(RendererFactory fnFactory) { m_fnRenderers = std::move(fnFactory); }

    // Exports one tree to one file; true when it was written or the user cancelled. A caller whose
    // process ends with this export passes pKeptGeometry: a written export's geometry is handed over
    // there, its temporary files removed and its renderers gone, instead of being freed. A caller
    // that began reading the maps' files passes them in pMapSources.
    bool Export(CTreeModel& model, const SExportOptions& sOptions, const QString& strPath,
                const AtlasAdjustments& mapAdjustments, UsageProperties mapUsage,
                std::unique_ptr<CTreeGeometry>* pKeptGeometry = nullptr, CMapSourcePreload* pMapSources = nullptr);
    // Exports every tree into strFolder (absolute, no trailing separator) as name + strSuffix with
    // one shared material table and one atlas named strAtlasName. False when a tree failed.
    bool ExportTrees(const std::vector<CTreeModel*>& apModels, const std::vector<QString>& astrNames,
                     const SExportOptions& sOptions, const QString& strFolder, const QString& strSuffix,
                     const QString& strAtlasName, const AtlasAdjustments& mapAdjustments, UsageProperties mapUsage);

    // Whether the last Export or ExportTrees kept any file: false after a cancel or a failure.
    bool WasLastExportWritten() const { return m_bLastWritten; }
    // The main file of each tree the last Export or ExportTrees kept, in tree order.
    const std::vector<std::string>& LastWrittenFiles() const { return m_astrLastWritten; }
    // The names with repeats made unique, as ExportTrees names the trees' files: a second "Hazel"
    // becomes "Hazel_2", a third "Hazel_3". Case does not count, as on the folders of some systems.
    static std::vector<QString> UniqueFileNames(const std::vector<QString>& astrNames);

    // What exporters, bakers and the model reach through the application interface.
    void ReportProgress(const QString& strMessage, float fFraction);
    bool PollCancelled();
    bool IsExporting() const;
    CTreeGeometry* GetCurrentGeometry() const { return m_pCurrentGeometry; }
    CTreeModel* GetCurrentModel() const { return m_pCurrentModel; }

    // Runs the exporter of the current path on the current geometry; true on success or after a
    // cancel, else false with the failure reported.
    bool RunExporter();

    // One shared material table and mesh numbering for the trees' geometries; the target's table
    // becomes a copy of it. Reads only "Textures:Include variations" of the options.
    static void MergeMaterials(CTreeGeometry& target, const std::vector<CTreeGeometry*>& apGeometries,
                               const SExportOptions& sOptions);
    // The material name made unique against the table: "Bark" becomes "Bark 2", "Leaf 07" "Leaf 8".
    static std::string MakeUniqueSharedName(const std::string& strName,
                                            const std::map<int, CAssets::SMaterial>& mapShared);
    static std::string MakeUniqueSharedName(const std::string& strName, const std::multiset<std::string>& setNames);

    // The plain-text summary of the exported geometries, one block per tree.
    static QString BuildSummaryText(const std::vector<CTreeGeometry*>& apGeometries,
                                    const std::vector<QString>& astrNames, const QString& strFolder,
                                    const QString& strSuffix);
    // Shows the summary when the first geometry asks for it and the run has a window.
    void ShowSummary(const std::vector<CTreeGeometry*>& apGeometries, const std::vector<QString>& astrNames,
                     const QString& strFolder, const QString& strSuffix);
    // One usage event per geometry, each with the caller's properties and its own tree's counts.
    void SendUsageEvents(const std::vector<CTreeGeometry*>& apGeometries, UsageProperties& mapUsage);
    // Polygons of the geometry's first level by kind: branches, fronds, leaves, mesh zones. Read
    // before the exporter runs, which may release the meshes the batches point at.
    using PolygonCounts = std::array<std::uint64_t, 4>;
    static PolygonCounts CountPolygonsByKind(const CTreeGeometry& geometry);
    // The usage reporter's event type of an export.
    static constexpr const char* kpszUsageEvent = "Export";

    // ---- Object image bakes ----
    // The file name a node bake suggests: the first node's name and ".png"; empty without a node.
    static QString GetNodeMapsDefaultName(const std::vector<ZelBase*>& apNodes);
    // Renders the maps of the nodes' batches (the form they take while their bake flag is set) at
    // nWidth x nHeight into image files: the colour map at strPath, every other channel beside it
    // with "_" and the channel's name added to the stem, all in the path's format. The batches are
    // unwrapped, or with bOwnTextureSpace all drawn into the one image where their own texture
    // coordinates put them. The images are made under temporary names and replace earlier files
    // only when the colour map was written; the baked atlas places go back into the library.
    // Answers strPath, or empty, with a message, when no colour map could be written.
    QString ExportNodeMaps(const std::vector<ZelBase*>& apNodes, int nWidth, int nHeight, const QString& strPath,
                           bool bOwnTextureSpace, IUnwrapBakeRenderer& renderer);

private:
    CExportManager() = default;

    bool IsHeadless() const;
    // The Cancel button was pressed in this run's window; never in a headless run.
    bool IsCancelPressed() const;
    void OpenProgressWindow();
    // Lets the event loop run when more than nMilliseconds passed since it last ran.
    void ProcessEventsAfter(float fMilliseconds);
    bool IsEventRunDue(float fMilliseconds);
    void RunEvents();
    void RestartEventTimer();
    std::unique_ptr<IExportRenderers> MakeRenderers(CTreeModel& model);
    // Lightmap charts of a game export; 16 texels for billboards alone.
    void PrepareLightmap(CTreeModel& model, CTreeGeometry& geometry);
    // Brings a growth-animated model to its last frame and computes it through, collision included.
    static void ComputeFullGrowth(CTreeModel& model);
    static bool AnimatesTimeline(const SExportOptions& sOptions);
    void ReportFailure(const std::string& strPath);

    CTreeModel* m_pCurrentModel = nullptr;
    CTreeGeometry* m_pCurrentGeometry = nullptr;
    // The file the user asked for, and where the exporter writes it until the run is whole.
    std::string m_strCurrentPath;
    std::string m_strWritePath;
    bool m_bLastWritten = false;
    std::vector<std::string> m_astrLastWritten;
    IExportUserInterface* m_pInterface = nullptr;
    RendererFactory m_fnRenderers;
    ZelTimer m_eventTimer;
    // Calls left before the event timer is read again, and its reading then.
    int m_nUnreadCalls = 0;
    float m_fLastClockReadMs = 0.0f;
    // What the progress window shows: its message and its bar's step of 10,000.
    QString m_strShownMessage;
    int m_nShownStep = 0;
    // Counted when each geometry was prepared, for its usage event.
    std::map<const CTreeGeometry*, PolygonCounts> m_mapPolygonCounts;
};
