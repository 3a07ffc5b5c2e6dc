/*
 * Runs an export from start to finish, for a single tree or for several trees sharing one atlas. A
 * run checks or names its targets, prepares the geometry, bakes the maps, calls the exporter on a
 * staging path and commits the files at the end. The current model, geometry and paths are members
 * that RunExporter reads, so they are set before it and cleared by a teardown on every way out.
 * The same object drives the progress window and the cancel button, and without a window those
 * calls do nothing.
 */
#include "export/CExportManager.h"

#include "export/CExportStaging.h"
#include "export/ExportPaths.h"
#include "export/IExportRenderers.h"
#include "export/IExportUserInterface.h"
#include "export/usd/CTreeGeometryUSDExporter.h"
#include "framework/ZelSysApp.h"
#include "geometry/textures/CUnwrapSettings.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "nodes/SExportOptions.h"

#include <QFileInfo>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>

namespace
{
// Cancel polls and exporter returns let the event loop run at most this often; progress reports
// at most every kfProgressMs unless their message changes or the bar stood at 0.
constexpr float kfCancelPollMs = 250.0f;
constexpr float kfProgressMs = 500.0f;
constexpr float kfBarAtZero = 0.00001f;
// The progress window's bar.
constexpr int knProgressSteps = 10000;
constexpr int knUnreadCalls = 63;
// "Grouping:LOD": billboards alone, which have no charts to unwrap and a fixed small lightmap.
constexpr int knBillboardOnly = 3;
// "Animation:Wind strength from": the timeline.
constexpr int knWindFromTimeline = 2;
constexpr int knBillboardLightmap = 16;

// Undoes what a run set up, on every way out of it.
class CTeardown
{
public:
    // The function usually captures locals by reference, so a teardown has to be declared after
    // everything it touches: it then runs before those are destroyed.
    explicit CTeardown(std::function<void()> fn) : m_fn(std::move(fn)) {}
    // A copy would run the same teardown twice.
    CTeardown(const CTeardown&) = delete;
    CTeardown& operator=(const CTeardown&) = delete;
    ~CTeardown() { m_fn(); }

private:
    std::function<void()> m_fn;
};

// Engine exports save a document whose references are relative to its own folder, and some
// exporters name their files by absolute path: those write in place.
bool WritesThroughStaging(const std::string& strPath, const SExportOptions& sOptions)
{
    if (GetExporterExtension(strPath) == "ave")
        return false;
    const CTreeGeometryExporter* pExporter =
        sOptions.m_bGameExport ? FindGameGeometryExporter(strPath) : FindGeometryExporter(strPath);
    // A path without a known exporter counts as staged.
    return pExporter == nullptr || !pExporter->WritesInPlace(sOptions);
}

// The path the bake names its maps after: the output's, with the name the format's files can refer to.
std::string BakePath(const CTreeGeometryExporter* pExporter, const std::string& strPath)
{
    // The extension is whatever follows the stem of the original path. If FileStem turns "My Oak"
    // into "My_Oak", the path "out/My Oak.fbx" becomes "out/My_Oak.fbx".
    if (pExporter == nullptr)
        return strPath;
    const std::string strStem = ExportPaths::Stem(strPath);
    return ExportPaths::Folder(strPath) + pExporter->FileStem(ExportPaths::BaseName(strPath)) +
           strPath.substr(strStem.size());
}

// A target the export cannot put its main file at: a folder of that name, or no folder to write in.
bool CheckExportTarget(const QFileInfo& target)
{
    // The folder test comes first, since a folder of the target's name may well sit in a parent
    // that exists.
    const char* pReason = target.isDir()                          ? "it is a folder"
                          : !QFileInfo(target.absolutePath()).isDir() ? "its folder does not exist"
                                                                    : nullptr;
    if (pReason == nullptr)
        return true;
    ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>File [%s] could not be written: %s.\n",
                            target.filePath().toUtf8().constData(), pReason);
    return false;
}

bool IsBillboardOnly(const SExportOptions& sOptions)
{
    return sOptions.m_eGroupingLod == knBillboardOnly;
}
} // namespace

bool CExportManager::LessByFirstFloat::operator()(const MeshBounds& a, const MeshBounds& b) const
{
    for (std::size_t i = 0; i < a.size(); ++i)
    {
        if (a[i] < b[i] - 0.00001f)
            return true;
        if (a[i] > b[i] + 0.00001f)
            return false;
    }
    return false;
}

CExportManager& CExportManager::Get()
{
    // Exporters may ask for it until the very end of the process: it is never destroyed.
    static CExportManager* pManager = new CExportManager();
    return *pManager;
}

std::string CExportManager::ExportTargetPath(const std::string& strPath)
{
    const std::string strResolved = CTreeGeometry::ResolveExportPath(strPath);
    // The path is resolved first, so the extension tested here is that of the file really meant.
    const std::string strExtension = GetExporterExtension(strResolved);
    // Readers take ".usd" for text or binary by its first bytes.
    if (strExtension == "usd" || strExtension == "usda")
        return CTreeGeometryUSDExporter::MakeOutputPath(strResolved);
    return strResolved;
}

CExportManager::AtlasAdjustments CExportManager::StoredAtlasAdjustments(const CTreeModel& model)
{
    // The five stored floats are translation, scale and rotation in this order.
    // StoreAtlasAdjustments writes the same order, and the two have to change together.
    AtlasAdjustments mapAdjustments;
    for (const auto& [strName, afValues] : model.GetAtlasAdjustments())
    {
        CTreeGeometry::SAtlasAdjustment& adjustment = mapAdjustments[strName.toStdString()];
        adjustment.m_vTranslate[0] = afValues[0];
        adjustment.m_vTranslate[1] = afValues[1];
        adjustment.m_vScale[0] = afValues[2];
        adjustment.m_vScale[1] = afValues[3];
        adjustment.m_fRotation = afValues[4];
    }
    return mapAdjustments;
}

bool CExportManager::StoreAtlasAdjustments(CTreeModel& model, const AtlasAdjustments& mapAdjustments)
{
    std::map<QString, std::array<float, 5>> mapStored;
    for (const auto& [strName, a] : mapAdjustments)
        mapStored[QString::fromStdString(strName)] = {a.m_vTranslate[0], a.m_vTranslate[1], a.m_vScale[0], a.m_vScale[1],
                                                      a.m_fRotation};
    // Answers whether the model changed. Equal values skip the setter, so a caller can tell a real
    // edit from a repeat.
    if (mapStored == model.GetAtlasAdjustments())
        return false;
    model.SetAtlasAdjustments(mapStored);
    return true;
}

// A false answer implies that m_pInterface is set, which is why code behind this test uses the
// pointer without checking it.
bool CExportManager::IsHeadless() const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return m_pInterface == nullptr || (pApp != nullptr && pApp->IsHeadless());
}

bool CExportManager::IsExporting() const
{
    return !IsHeadless() && m_pInterface->IsProgressVisible();
}

void CExportManager::OpenProgressWindow()
{
    m_pInterface->OpenProgress();
    m_pInterface->SetProgressFraction(0.0f);
    // Starts from what the window shows, so that the first report compares against the truth. Step
    // 0 makes that report repaint at once, whatever the time.
    m_strShownMessage = m_pInterface->GetProgressMessage();
    m_nShownStep = 0;
}

// The three values belong together: a skip count or clock reading left from the previous stretch
// would delay the next event run.
void CExportManager::RestartEventTimer()
{
    m_eventTimer.Start();
    m_nUnreadCalls = 0;
    m_fLastClockReadMs = 0.0f;
}

bool CExportManager::IsEventRunDue(float fMilliseconds)
{
    // Reading the clock is most of what a report costs: calls that come within a millisecond of
    // each other read it only every knUnreadCalls + 1 times, which delays an event run by
    // microseconds.
    if (m_nUnreadCalls > 0)
    {
        --m_nUnreadCalls;
        return false;
    }
    // The elapsed time counts from the last RestartEventTimer, in other words from the last event
    // run.
    m_eventTimer.Stop();
    const float fElapsed = m_eventTimer.GetElapsedMs();
    // Two readings less than a millisecond apart arm the counter, and the next 63 calls answer
    // false without touching the clock. The present call still answers from its own reading.
    if (fElapsed - m_fLastClockReadMs < 1.0f)
        m_nUnreadCalls = knUnreadCalls;
    m_fLastClockReadMs = fElapsed;
    return fElapsed > fMilliseconds;
}

void CExportManager::RunEvents()
{
    // The timer restarts after the events have been handled, so time spent in handlers does not
    // count towards the next run.
    m_pInterface->ProcessEvents();
    RestartEventTimer();
}

void CExportManager::ProcessEventsAfter(float fMilliseconds)
{
    if (IsEventRunDue(fMilliseconds))
        RunEvents();
}

// Called for single items, so it must stay cheap when nothing visible changes. Without a visible
// progress window it returns at once.
void CExportManager::ReportProgress(const QString& strMessage, float fFraction)
{
    if (m_pInterface == nullptr || !m_pInterface->IsProgressVisible() || IsHeadless())
        return;
    // The manager is the window's only writer: it remembers what the window shows, and changes it
    // only when that changes, since exporters report for every item.
    const bool bWasAtZero = m_nShownStep == 0;
    const bool bNewMessage = strMessage != m_strShownMessage;
    if (bNewMessage)
    {
        m_strShownMessage = strMessage;
        m_pInterface->SetProgressMessage(strMessage);
    }
    // The bar moves in steps of a ten-thousandth: 0.25 is step 2500, and 0.25004 is the same step
    // and leaves the window alone. Values outside 0 to 1 are clamped for this comparison.
    const int nStep = int(std::clamp(fFraction, 0.0f, 1.0f) * float(knProgressSteps));
    if (nStep != m_nShownStep)
    {
        m_nShownStep = nStep;
        m_pInterface->SetProgressFraction(fFraction);
    }
    // A first report or a new message is painted at once; the clock is consulted just when neither
    // applies. Running the events restarts the interval.
    if (bWasAtZero || bNewMessage || IsEventRunDue(kfProgressMs))
    {
        m_pInterface->RepaintProgress();
        RunEvents();
    }
}

bool CExportManager::PollCancelled()
{
    if (m_pInterface == nullptr || !m_pInterface->IsProgressVisible() || IsHeadless())
        return false;
    // Events have to run before the button is asked, or a press made during a long computation
    // would not be seen. The check may therefore lag a press by about 250 milliseconds.
    ProcessEventsAfter(kfCancelPollMs);
    return m_pInterface->IsCancelPressed();
}

std::unique_ptr<IExportRenderers> CExportManager::MakeRenderers(CTreeModel& model)
{
    // Null when no factory is set. Callers test for it and export without renderers then.
    return m_fnRenderers ? m_fnRenderers(model) : nullptr;
}

// Tells whether a run moves the model along its timeline, in which case the teardown puts it back
// to frame 0. Wind counts just when its strength comes from the timeline.
bool CExportManager::AnimatesTimeline(const SExportOptions& sOptions)
{
    return sOptions.m_bAnimationGrowth ||
           (sOptions.m_bAnimationWind && sOptions.m_eAnimationWindStrengthFrom == knWindFromTimeline);
}

void CExportManager::ComputeFullGrowth(CTreeModel& model)
{
    // The growth animation is exported from the grown tree: its last frame, computed through.
    model.SetCurrentFrame(int(model.GetTimelineData().m_uiEndFrame));
    model.RequestFullRecompute();
    model.ComputeHeadless(0);
    model.IdleStep(true);
}

void CExportManager::PrepareLightmap(CTreeModel& model, CTreeGeometry& geometry)
{
    // The resolution goes in by address, so generating the UVs may change it; the geometry keeps
    // the value that comes out.
    int nResolution = model.GetLightmapResolution();
    if (IsBillboardOnly(geometry.GetOptions()))
        nResolution = knBillboardLightmap;
    else
        geometry.GenerateLightmapUVs(&nResolution);
    geometry.m_nLightmapParameter = nResolution;
}

void CExportManager::ReportFailure(const std::string& strPath)
{
    // Without a window the message goes to the error stream and is flushed, so it is there even if
    // the process ends right after.
    if (IsHeadless())
    {
        std::fprintf(stderr, "<arborvane error> Something went wrong when exporting '%s'\n", strPath.c_str());
        std::fflush(stderr);
        return;
    }
    m_pInterface->ShowError(QStringLiteral("Something went wrong when exporting\n\n%1").arg(QString::fromStdString(strPath)));
}

// Exports the current geometry to the staging path, but names the final path in a failure message,
// which is the one the user knows. A cancelled export answers true, so callers must ask
// IsCancelPressed as well before they count the files as written.
bool CExportManager::RunExporter()
{
    const bool bExported = m_pCurrentGeometry != nullptr && m_pCurrentGeometry->Export(m_strWritePath);
    if (!IsHeadless() && m_pInterface->IsProgressVisible())
    {
        ProcessEventsAfter(kfCancelPollMs);
        // The exporter stopped early on its own; that is no failure.
        if (m_pInterface->IsCancelPressed())
            return true;
    }
    if (bExported)
        return true;
    ReportFailure(m_strCurrentPath);
    return false;
}

bool CExportManager::IsCancelPressed() const
{
    return !IsHeadless() && m_pInterface->IsCancelPressed();
}

// Answers true for a cancelled export too; m_bLastWritten tells whether files were really put in
// place. When pKeptGeometry is given and the export was written, the geometry is handed to the
// caller instead of being freed here.
bool CExportManager::Export(CTreeModel& model, const SExportOptions& sOptions, const QString& strPath,
                            const AtlasAdjustments& mapAdjustments, UsageProperties mapUsage,
                            std::unique_ptr<CTreeGeometry>* pKeptGeometry, CMapSourcePreload* pMapSources)
{
    RestartEventTimer();
    // Cleared before the first way out, so a refused target does not leave the previous run's
    // result standing.
    m_bLastWritten = false;
    const bool bWindow = !IsHeadless();
    ZelSysApp* pApp = ZelSysApp::Get();
    m_astrLastWritten.clear();
    const std::string strTarget = CTreeGeometry::ResolveExportPath(strPath.toStdString());
    const QFileInfo target(QString::fromStdString(strTarget));
    // Refused before anything is written beside it.
    if (!CheckExportTarget(target))
    {
        ReportFailure(strTarget);
        return false;
    }
    // Declared ahead of the teardown and so destroyed after it, when the geometry has been let go.
    CExportStaging staging;
    staging.Begin(target.absolutePath(), target.completeBaseName(),
                  WritesThroughStaging(strTarget, sOptions));
    // Only a process that ends with this export leaves the replaced files' space to a helper; any
    // other (the window, a program exporting several times) frees it on the way.
    staging.FreeReplacedAfterExit(pKeptGeometry != nullptr);

    // Remembers whether a wait cursor is still to be ended. It is cleared when the cursor goes
    // early, so the teardown does not end it a second time.
    bool bCursor = bWindow;
    if (bWindow)
    {
        m_pInterface->BeginWaitCursor();
        OpenProgressWindow();
    }
    std::unique_ptr<IExportRenderers> pRenderers = MakeRenderers(model);
    auto pGeometry = std::make_unique<CTreeGeometry>(model, sOptions);
    pGeometry->m_pUnwrapSettings = CUnwrapSettings::Existing();
    pGeometry->m_pMapSources = pMapSources;
    m_pCurrentModel = &model;
    m_pCurrentGeometry = pGeometry.get();
    // Two paths are kept: the final one for messages and the staging one for the exporter and the
    // bake.
    m_strCurrentPath = strTarget;
    m_strWritePath = staging.WritePath(strTarget);
    // Runs on each return below and also when an exception unwinds the stack. It works on the
    // locals above by reference and sees the values they have at that moment, m_bLastWritten
    // included.
    const CTeardown teardown([&] {
        if (bCursor)
            m_pInterface->EndWaitCursor();
        if (bWindow)
            m_pInterface->CloseProgress();
        if (AnimatesTimeline(sOptions))
            model.SetCurrentFrame(0);
        m_pCurrentGeometry = nullptr;
        m_pCurrentModel = nullptr;
        m_strCurrentPath.clear();
        m_strWritePath.clear();
        // The counts are keyed by the geometry's address, so the entry must go before the pointer
        // is handed over or freed; a later geometry could get the same address.
        m_mapPolygonCounts.erase(pGeometry.get());
        // The files read ahead belong to the caller, which may outlive them.
        pGeometry->m_pMapSources = nullptr;
        // A large tree's levels take milliseconds to free, which a process about to end need not
        // spend; a failed export is torn down whole, in case what it began still holds files.
        if (pKeptGeometry != nullptr && m_bLastWritten)
        {
            pGeometry->RemoveTemporaryFiles();
            *pKeptGeometry = std::move(pGeometry);
        }
        // Does nothing after the move above, which left the pointer null.
        pGeometry.reset();
        if (pApp != nullptr)
            pApp->RequestRedraw();
    });

    // The tree has to be grown in full before PrepareForExport reads it. Both the option and the
    // model's own timeline must ask for growth.
    if (sOptions.m_bAnimationGrowth && model.GetTimelineData().m_bGrowth)
        ComputeFullGrowth(model);
    if (pRenderers != nullptr)
        pRenderers->AttachTo(*pGeometry);
    // The window goes on drawing the model's meshes; only a run that ends with this export may
    // release them while they are converted.
    CTreeGeometryExporter* pExporter =
        sOptions.m_bGameExport ? FindGameGeometryExporter(m_strWritePath) : FindGeometryExporter(m_strWritePath);
    // This flag is true only with an exporter found, so the two conditions after it may use
    // pExporter once they have tested the flag. Reordering them would risk a null pointer.
    pGeometry->m_bReleaseConvertedMeshes = !bWindow && pExporter != nullptr && !pExporter->ReadsModelMeshes(sOptions);
    pGeometry->m_bReleaseBuiltBatches =
        pGeometry->m_bReleaseConvertedMeshes && !pExporter->ReadsBatchesOfBuiltLevels(sOptions);
    pGeometry->m_bReleaseMeshVertexExtras =
        pGeometry->m_bReleaseConvertedMeshes && pExporter->ReleasesMeshVertexExtras(sOptions);
    pGeometry->m_bOmitVertexMotion = pExporter != nullptr && !pExporter->ReadsVertexMotion(sOptions);
    model.PrepareForExport(*pGeometry);
    // Counted after the model has been prepared, so that there is geometry to count.
    m_mapPolygonCounts[pGeometry.get()] = CountPolygonsByKind(*pGeometry);
    bool bResult = pGeometry->BuildMaterials(nullptr);
    if (sOptions.m_bGameExport && sOptions.m_bIncludeLightmapUVs)
    {
        ReportProgress(QStringLiteral("Generating lightmap UVs"), 0.0f);
        PrepareLightmap(model, *pGeometry);
    }
    // Baking needs materials that were built, an option set that uses charts, more than billboards
    // alone and a renderer to draw with. If one is lacking, the export goes on without it.
    if (bResult && sOptions.BakesCharts() && !IsBillboardOnly(sOptions) && pGeometry->m_pUnwrapBakeRenderer != nullptr)
    {
        // Set before the exporter may begin, since it can read the geometry while the bake is
        // still going on.
        pGeometry->m_bChartsReady = true;
        // The exporter may work on the levels while the charts are drawn.
        if (pExporter != nullptr)
            pGeometry->BeginExportBeforeBake(*pExporter, m_strWritePath);
        bResult = pGeometry->UnwrapGeometry(BakePath(pExporter, m_strWritePath), nullptr, false, false, &mapAdjustments);
    }
    // There are three outcomes: a failed preparation is reported here, a cancelled one stays
    // silent, and a good one goes to the exporter, which reports its own failure. A failure is
    // thus shown once.
    if (!bResult && !IsCancelPressed())
        ReportFailure(strTarget);
    else if (bResult)
        bResult = RunExporter();

    const bool bCancelled = IsCancelPressed();
    // RunExporter answers true on a cancel, so the result alone does not prove that the files are
    // complete.
    bool bWritten = bResult && !bCancelled;
    // Until this succeeds the target folder holds nothing of a staged export. A failed commit
    // counts as a failed export, and both flags drop so that no summary appears.
    if (bWritten && !staging.Commit(staging.WrittenFiles()))
    {
        ReportFailure(strTarget);
        bResult = bWritten = false;
    }
    m_bLastWritten = bWritten;
    if (bWritten)
        m_astrLastWritten = {strTarget};
    // Runs after the commit, when the textures have left the staging folder. The two notes differ
    // because an export in place cannot promise that earlier files survived.
    if (bWritten)
        staging.Retarget(pGeometry->m_aWrittenTextures);
    else if (staging.IsStaging())
        ZelSysApp::PrintMessage(pApp, "<note>The export to [%s] was %s; no file of it was kept and earlier files are as they were.\n",
                                strTarget.c_str(), bCancelled ? "cancelled" : "not finished");
    else
        ZelSysApp::PrintMessage(pApp, "<note>The export to [%s] was %s; it writes in place, so some of its files may be left.\n",
                                strTarget.c_str(), bCancelled ? "cancelled" : "not finished");
    if (bCursor)
    {
        m_pInterface->EndWaitCursor();
        bCursor = false;
    }
    const std::vector<CTreeGeometry*> apGeometries = {pGeometry.get()};
    if (bWritten)
        ShowSummary(apGeometries, {target.completeBaseName()}, target.absolutePath(),
                    QStringLiteral(".") + target.suffix());
    // Sent for cancelled and failed exports as well, unlike the summary.
    SendUsageEvents(apGeometries, mapUsage);
    return bResult || bCancelled;
}

// Gives each name a file name that no other has, ignoring case, since common file systems do not
// tell "Oak" from "oak". The names "Oak", "oak", "Oak_2" become "Oak", "oak_3", "Oak_2": "oak_2"
// is passed over because the third tree already goes by it.
std::vector<QString> CExportManager::UniqueFileNames(const std::vector<QString>& astrNames)
{
    std::vector<QString> astrUnique;
    const auto taken = [&](const QString& strName) {
        return std::any_of(astrNames.begin(), astrNames.end(),
                           [&](const QString& strOther) { return strOther.compare(strName, Qt::CaseInsensitive) == 0; }) ||
               std::any_of(astrUnique.begin(), astrUnique.end(),
                           [&](const QString& strOther) { return strOther.compare(strName, Qt::CaseInsensitive) == 0; });
    };
    for (std::size_t i = 0; i < astrNames.size(); ++i)
    {
        const QString& strName = astrNames[i];
        // Compares with the names already given out, so the first tree of a name keeps it and the
        // later ones get a suffix.
        const bool bRepeated = std::any_of(astrUnique.begin(), astrUnique.end(), [&](const QString& strOther) {
            return strOther.compare(strName, Qt::CaseInsensitive) == 0;
        });
        QString strFile = strName;
        // A suffix another tree's own name already has is passed over.
        for (int n = 2; bRepeated; ++n)
        {
            strFile = strName + QStringLiteral("_%1").arg(n);
            if (!taken(strFile))
                break;
        }
        astrUnique.push_back(strFile);
    }
    return astrUnique;
}

// Exports several trees into one folder, one file each, around a shared atlas. A tree that fails
// does not stop the others, but makes the answer false; a cancel ends the loop and is not counted
// as a failure.
bool CExportManager::ExportTrees(const std::vector<CTreeModel*>& apModels, const std::vector<QString>& astrTreeNames,
                                 const SExportOptions& sOptions, const QString& strFolder, const QString& strSuffix,
                                 const QString& strAtlasName, const AtlasAdjustments& mapAdjustments,
                                 UsageProperties mapUsage)
{
    RestartEventTimer();
    m_bLastWritten = false;
    m_astrLastWritten.clear();
    const bool bWindow = !IsHeadless();
    ZelSysApp* pApp = ZelSysApp::Get();
    CExportStaging staging;
    // There is no single main file here, so staging gets an empty name, and the suffix alone finds
    // the exporter that decides about it.
    staging.Begin(strFolder, QString(), WritesThroughStaging(strSuffix.toStdString(), sOptions));
    bool bCursor = bWindow;
    if (bWindow)
    {
        m_pInterface->BeginWaitCursor();
        OpenProgressWindow();
        m_pInterface->ProcessEvents();
    }

    // Trees of one name would write over each other's files.
    const std::vector<QString> astrNames = UniqueFileNames(astrTreeNames);
    // Guards against lists of different length: trees without a name, or names without a tree, are
    // left out.
    const std::size_t nTrees = std::min(apModels.size(), astrNames.size());
    std::vector<std::unique_ptr<IExportRenderers>> apRenderers;
    std::vector<std::unique_ptr<CTreeGeometry>> apOwned;
    std::vector<CTreeGeometry*> apGeometries;
    std::vector<std::string> astrTargets;
    std::unique_ptr<CTreeGeometry> pCombined;
    const CTeardown teardown([&] {
        if (bCursor)
            m_pInterface->EndWaitCursor();
        // Goes by the geometries made so far, which may be fewer than the trees if the run broke
        // off while preparing. Position i is the same tree in apOwned and apModels.
        for (std::size_t i = 0; i < apOwned.size(); ++i)
        {
            m_pCurrentModel = apModels[i];
            m_pCurrentGeometry = apOwned[i].get();
            if (AnimatesTimeline(sOptions))
                apModels[i]->SetCurrentFrame(0);
            m_pCurrentGeometry = nullptr;
            m_mapPolygonCounts.erase(apOwned[i].get());
            // The renderers attached to a geometry are still alive here, because apRenderers is
            // destroyed after the teardown has run.
            apOwned[i].reset();
        }
        m_pCurrentModel = nullptr;
        m_strCurrentPath.clear();
        m_strWritePath.clear();
        pCombined.reset();
        if (bWindow)
            m_pInterface->CloseProgress();
        if (pApp != nullptr)
            pApp->RequestRedraw();
    });
    // The code below takes the first model, so an empty list has to leave here. Nothing was asked
    // for, hence true.
    if (nTrees == 0)
        return true;

    for (std::size_t i = 0; i < nTrees; ++i)
    {
        CTreeModel& model = *apModels[i];
        apRenderers.push_back(MakeRenderers(model));
        apOwned.push_back(std::make_unique<CTreeGeometry>(model, sOptions));
        CTreeGeometry& geometry = *apOwned.back();
        geometry.m_pUnwrapSettings = CUnwrapSettings::Existing();
        if (apRenderers.back() != nullptr)
            apRenderers.back()->AttachTo(geometry);
        // The plain pointers stay good while the vectors grow, since the geometries themselves
        // live on the heap.
        apGeometries.push_back(&geometry);
        astrTargets.push_back((strFolder + QStringLiteral("/") + astrNames[i] + strSuffix).toStdString());
        model.PrepareForExport(geometry);
        m_mapPolygonCounts[&geometry] = CountPolygonsByKind(geometry);
    }
    if (sOptions.m_bGameExport && sOptions.m_bIncludeLightmapUVs)
    {
        ReportProgress(QStringLiteral("Generating lightmap UVs"), 0.0f);
        for (std::size_t i = 0; i < nTrees; ++i)
            PrepareLightmap(*apModels[i], *apGeometries[i]);
    }

    // The combined geometry is made on the first model, but it serves to hold the merged materials
    // and the atlas of all trees; it is not exported itself.
    pCombined = std::make_unique<CTreeGeometry>(*apModels.front(), sOptions);
    pCombined->m_pUnwrapSettings = CUnwrapSettings::Existing();
    if (apRenderers.front() != nullptr)
        apRenderers.front()->AttachTo(*pCombined);
    MergeMaterials(*pCombined, apGeometries, sOptions);
    bool bChartsReady = false;
    if (sOptions.m_eAtlasInclude != 0 && !IsBillboardOnly(sOptions) && pCombined->m_pUnwrapBakeRenderer != nullptr)
    {
        const std::string strSuffixPath = strSuffix.toStdString();
        const CTreeGeometryExporter* pExporter =
            sOptions.m_bGameExport ? FindGameGeometryExporter(strSuffixPath) : FindGeometryExporter(strSuffixPath);
        // The shared maps are named after the atlas, not after a tree: folder "out" and atlas name
        // "Forest" give "out/Forest.tga", moved to the staging folder when there is one.
        const std::string strAtlas = BakePath(
            pExporter,
            staging.WritePath((strFolder + QStringLiteral("/") + strAtlasName + QStringLiteral(".tga")).toStdString()));
        // If this answers false the trees are still exported, but without the shared tables copied
        // in below.
        bChartsReady = pCombined->UnwrapGeometry(strAtlas, &apGeometries, false, false, &mapAdjustments);
    }

    std::vector<char> abWritten(nTrees, 0);
    bool bFailed = false;
    for (std::size_t i = 0; i < nTrees; ++i)
    {
        // A cancel ends the run: the trees after it are not written, nor reported as written.
        if (IsCancelPressed())
            break;
        CTreeGeometry& geometry = *apGeometries[i];
        m_pCurrentModel = apModels[i];
        m_pCurrentGeometry = &geometry;
        m_strCurrentPath = astrTargets[i];
        m_strWritePath = staging.WritePath(astrTargets[i]);
        if (bChartsReady)
        {
            // Each tree gets its own copy of the bake's results, so that all the files refer to
            // the same atlas and material names.
            geometry.m_mapBakedMaterials = pCombined->m_mapBakedMaterials;
            geometry.m_mapAtlasedMaterials = pCombined->m_mapAtlasedMaterials;
            geometry.m_mapAtlasIndices = pCombined->m_mapAtlasIndices;
            geometry.m_mapGameMaterialRemap = pCombined->m_mapGameMaterialRemap;
            geometry.m_mapMaterialAtlasNames = pCombined->m_mapMaterialAtlasNames;
            geometry.m_mapMaterialUnwrapActions = pCombined->m_mapMaterialUnwrapActions;
            geometry.m_strBakeBaseName = pCombined->m_strBakeBaseName;
            geometry.m_bChartsReady = true;
        }
        // The difference between the lists before and after tells which files this tree added.
        // With "Oak.fbx" before and "Oak.fbx", "Pine.fbx" after, "Pine.fbx" alone is discarded if
        // the second tree fails.
        const QStringList astrBefore = staging.WrittenFiles();
        const bool bResult = RunExporter();
        QStringList astrNew = staging.WrittenFiles();
        for (const QString& strFile : astrBefore)
            astrNew.removeAll(strFile);
        // The cancel test is needed beside the result, as RunExporter answers true for an export
        // that was cut short.
        if (bResult && !IsCancelPressed())
            abWritten[i] = 1;
        else
            staging.Discard(astrNew);
        bFailed = bFailed || !bResult;
    }
    m_pCurrentGeometry = nullptr;
    if (bCursor)
    {
        m_pInterface->EndWaitCursor();
        bCursor = false;
    }

    // Names and geometries are collected side by side, so that the summary can match them by
    // position.
    std::vector<CTreeGeometry*> apWritten;
    std::vector<QString> astrWrittenNames;
    for (std::size_t i = 0; i < nTrees; ++i)
    {
        if (abWritten[i] == 0)
            continue;
        apWritten.push_back(apGeometries[i]);
        astrWrittenNames.push_back(astrNames[i]);
    }
    // Trees finished before a cancel or beside a failed one are still committed. With no finished
    // tree the commit is not tried.
    m_bLastWritten = !apWritten.empty() && staging.Commit(staging.WrittenFiles());
    if (m_bLastWritten)
    {
        // Only trees marked as written are listed, under their final paths and not the staging
        // ones.
        for (std::size_t i = 0; i < nTrees; ++i)
            if (abWritten[i] != 0)
                m_astrLastWritten.push_back(astrTargets[i]);
        for (CTreeGeometry* pGeometry : apWritten)
            staging.Retarget(pGeometry->m_aWrittenTextures);
        ShowSummary(apWritten, astrWrittenNames, strFolder, strSuffix);
    }
    if (apWritten.size() < nTrees)
        ZelSysApp::PrintMessage(pApp, "<note>%d of %d trees were exported into [%s]; earlier files of the others are as they were.\n",
                                int(apWritten.size()), int(nTrees), strFolder.toUtf8().constData());
    // Takes all prepared geometries, including those of trees that were not written. It has to
    // come before the teardown frees them.
    SendUsageEvents(apGeometries, mapUsage);
    return !bFailed;
}
