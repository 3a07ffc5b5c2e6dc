#pragma once

#include "assets/SSaveOptions.h"
#include "framework/SGUID.h"
#include "framework/ZelDisplaySystem.h"
#include "model/CTreeModel.h"
#include "model/document/SUndoStep.h"

#include <QByteArray>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class CForceObject;
class CGenerator;
class CLink;
class CNode;
class ZelBase;
class ZelDisplayObject;
class ZelMasterXMLInterface;
class ZelPropertyContainer;
class ZelSandboxIcon;
struct SImportContext;
struct SImportOptions;

// The one clipboard of the process, shared by every document: object records of the last copy.
extern ZelMasterXMLInterface g_clipboard;
// The last copy held exactly one generator and nothing else, so it can be pasted into generators.
extern bool g_bClipboardSingleGenerator;

// One open model: the tree itself plus everything that travels with it but is not part of it (the
// file it came from, unsaved changes, the undo and redo stacks, the selection history). Every file
// operation on a model goes through here, and so does every object record written or read.
class CTreeDocument : public ZelDisplaySystem
{
public:
    // The undo stack never holds more steps than this.
    static constexpr int knMaxUndoSteps = 100;
    // The format version number of a new model.
    static constexpr float kfFormatVersion = 8.0f;

    CTreeDocument();
    CTreeDocument(const CTreeDocument&) = delete;
    CTreeDocument& operator=(const CTreeDocument&) = delete;
    ~CTreeDocument() override;

    CTreeModel& GetModel() { return m_model; }
    const CTreeModel& GetModel() const { return m_model; }

    // File, title and state
    const QString& GetFileName() const { return m_strFileName; }
    void SetFileName(const QString& strPath);
    void UpdateTitle();
    bool IsChanged() const { return m_bChanged; }
    // Marked unchanged, the model counts as the file's at the present undo depth.
    void SetChanged(bool bChanged)
    {
        m_bChanged = bChanged;
        if (!bChanged)
            m_nSavedUndoDepth = std::ptrdiff_t(m_aUndoSteps.size());
    }
    // An edit that records no undo step: no undo brings the document back to its file.
    void MarkChangedWithoutUndo()
    {
        m_bChanged = true;
        m_nSavedUndoDepth = -1;
    }
    // Folder, with its trailing separator, of the file being read or written; empty otherwise.
    const QString& GetIoFolder() const { return m_strIoFolder; }
    const QString& GetLastFolder() const { return m_strLastFolder; }
    bool IsSerializing() const { return m_bSerializing; }
    bool IsSaving() const { return m_bSaving != 0; }
    bool IsReading() const { return m_bReading != 0; }
    bool IsImporting() const { return m_bImporting != 0; }
    // Objects coming from the clipboard or a duplicate: read like a file, but they land as new
    // objects and do not take over state that belongs to where they were copied from.
    bool IsPasting() const { return m_bPasting != 0; }
    // A model file opened or imported whole; templates and pastes read without it.
    bool IsLoadingModel() const { return m_bReading != 0 && m_bImporting != 0 && m_bPasting == 0; }
    bool IsRecordingUndo() const { return m_bRecordingUndo; }
    bool IsApplyingUndo() const { return m_bApplyingUndo; }
    void SetReadAllSeeds(bool bReadAll) { m_bReadAllSeeds = bReadAll ? 1 : 0; }
    const SSaveOptions& GetSaveOptions() const { return m_saveOptions; }
    const QString& GetTextureSaveFormat() const { return m_strTextureSaveFormat; }
    bool IsSmartSave() const { return m_bSmartSave != 0; }
    const std::map<QString, QString>& GetQuickSaveSettings() const { return m_mapQuickSave; }
    void SetQuickSaveSetting(const QString& strType, const QString& strOptions);
    // The model's format version number, written as the root's "Version".
    float GetFormatVersion() const { return m_fFormatVersion; }
    void SetFormatVersion(float fVersion) { m_fFormatVersion = fVersion; }

    // Lookups by GUID: linear scans over the model's lists. The text forms decode standard Base64
    // into exactly 16 bytes and find nothing when the text does not decode.
    CGenerator* FindGenerator(const SGUID& guid) const;
    CGenerator* FindGenerator(const std::string& strGuidText) const;
    CForceObject* FindForce(const SGUID& guid) const;
    CForceObject* FindForce(const std::string& strGuidText) const;
    CLink* FindLink(const SGUID& guid) const;
    CLink* FindLink(const std::string& strGuidText) const;
    ZelDisplayObject* FindCollisionObject(const SGUID& guid) const;
    ZelDisplayObject* FindCollisionObject(const std::string& strGuidText) const;
    ZelDisplayObject* FindSceneCamera(const SGUID& guid) const;
    ZelDisplayObject* FindSceneCamera(const std::string& strGuidText) const;
    // The GUID map of the read in progress first, then the generator tree below the root generator.
    CNode* FindNodeByGuid(const SGUID& guid);
    static bool DecodeGuidText(const std::string& strText, SGUID& guid);

    // Model files
    bool LoadModel(const QString& strPath, bool bComputeDisabled);
    // With an empty path the document's own file; null options mean the defaults.
    bool SaveModel(const QString& strPath, const SSaveOptions* pOptions);
    bool SaveIncremental();
    // Writes the model to strPath as a backup copy: the document keeps its file name, its unsaved
    // state and its revert points. False when nothing was written (no message is printed).
    bool SaveBackup(const QString& strPath);
    bool ShowCompiledModelWarning();
    // The next name of an incremental save: "_%03d" appended or its number increased.
    static QString MakeIncrementalFileName(const QString& strFileName);
    static bool IsNewerThanCurrentVersion(const QString& strVersion);
    static bool IsVersionAtMost(const QString& strVersion, int nMajor, int nMinor, int nPatch);
    static bool IsEarlyVersion8(const QString& strVersion);
    static QString FormatCompactCount(int nCount);

    // Templates and import
    bool SaveAsTemplate(const QString& strPath);
    bool LoadTemplate(const QString& strPath, bool bInternal, bool bKeepSelection, std::vector<CGenerator*>* pLoaded);
    bool LoadTemplateOntoSelection(const QString& strPath, const std::vector<CGenerator*>& apSelected);
    bool ImportFile(const QString& strPath, const SImportOptions& options);

    // Scene objects
    // Kinds 11 and above add a Geometry force showing the mesh at position kind - 11 of the library.
    CForceObject* AddForce(int nKind);

    // Object records
    void WriteRootElement(ZelMasterXMLInterface& xml);
    void WriteObject(ZelBase* pObject, ZelMasterXMLInterface& xml, int nLevelOffset, bool bTemplate);
    // Reads the record at the cursor; answers the object it created, null otherwise.
    ZelBase* ReadObject(ZelMasterXMLInterface& xml, bool bReuseExisting, bool bKeepGuids, CGenerator* pTarget,
                        SImportContext* pContext);
    // Stores the generator's state as it is now, for revert.
    void SerializeObjectToMemory(CGenerator* pGenerator);
    void RewriteSnapshotObjects(ZelMasterXMLInterface& source, ZelMasterXMLInterface& destination);
    void WriteTreeInfo(ZelMasterXMLInterface& xml);
    void WriteCoreCollisionObjects(ZelMasterXMLInterface& xml);
    void SerializeCollisionDialogSettings(ZelMasterXMLInterface& xml, bool bWrite);
    void SerializeQuickSaveSettings(ZelMasterXMLInterface& xml, bool bWrite);

    // Undo
    void AddUndo(ZelPropertyContainer* pObject, const QString& strDescription, bool bCreated);
    // Keeps a copy of the bytes with the newest step and answers its handle (never an address, so a
    // record from a file or the clipboard cannot name memory); 0 when there is no step.
    std::int64_t AttachUndoData(const void* pData, std::size_t nLength);
    // The block a handle names in the step being applied, when it holds exactly nLength bytes.
    const std::uint8_t* FindUndoData(std::int64_t nHandle, std::size_t nLength) const;
    void FinalizeUndoStep();
    // False, with a message, when the step was damaged; the model is then left as it was.
    bool ApplyUndoStep(std::vector<SUndoStep>& aFrom, std::vector<SUndoStep>* pTo);
    void RollBackLastStep();
    void ClearUndoStacks(bool bUndo, bool bRedo);
    void SetSnapshotFolder();
    std::vector<SUndoStep>& GetUndoSteps() { return m_aUndoSteps; }
    std::vector<SUndoStep>& GetRedoSteps() { return m_aRedoSteps; }

    // Clipboard and selection history
    void CopySelection(ZelMasterXMLInterface* pTarget, bool bCut);
    bool PasteObjects(ZelMasterXMLInterface* pSource);
    void DuplicateSelection();
    bool PasteInto();
    CGenerator* CloneGenerator(CGenerator* pGenerator);
    void RevertGenerators(CGenerator* pGenerator);
    void RecordSelectionChange();
    void UndoSelection();
    void RedoSelection();
    void ClearSelectionHistory();
    // The tree window deletes the selected objects.
    virtual void DeleteSelection();
    bool CanUndoSelection() const { return !m_aSelectionUndo.empty(); }
    bool CanRedoSelection() const { return !m_aSelectionRedo.empty(); }

    // The document's own record carries the model's block.
    void WriteExtraXml(ZelMasterXMLInterface& xml) override;
    void ReadExtraXml(ZelMasterXMLInterface& xml) override;

    // The triangles of every generator's computed nodes (at most INT32_MAX).
    int GetTotalTriangles() const;

private:
    static constexpr const char* kszSerializerBusy =
        "<error>Serializer should not be used during another serialization.\n";

    // The identifier's own bytes, already random, folded into a bucket number.
    struct SGuidHash
    {
        std::size_t operator()(const SGUID& guid) const
        {
            std::uint64_t anHalves[2];
            static_assert(sizeof(anHalves) == sizeof(SGUID));
            std::memcpy(anHalves, &guid, sizeof(guid));
            return std::size_t(anHalves[0] ^ (anHalves[1] * 0x9E3779B97F4A7C15ull));
        }
    };
    // GUID -> object, alive only while a model file is loaded or imported. One entry per node
    // read: keyed by the identifier itself, so no key is a string of its own on the heap.
    using GuidObjectMap = std::unordered_map<SGUID, ZelBase*, SGuidHash>;
    // The identifier's 16 bytes as a map key.
    static std::string GuidMapKey(const SGUID& guid)
    {
        return std::string(reinterpret_cast<const char*>(&guid), sizeof(guid));
    }

    // Serialisation guard: false, with the message printed, when it is held already.
    bool AcquireSerializer();
    void ReleaseSerializer() { m_bSerializing = false; }
    static QString FolderOf(const QString& strPath);
    // Writes the model file; the bookkeeping of a save is the caller's.
    bool WriteModelFile(const QString& strTarget);

    // Records
    void WriteProperties(ZelPropertyContainer* pContainer, ZelMasterXMLInterface& xml, bool bTemplate);
    ZelBase* ReadNodeRecord(ZelMasterXMLInterface& xml, bool bReuseExisting, SImportContext* pContext, bool& bSkipped,
                            ZelPropertyContainer*& pObject);
    ZelBase* ReadGeneratorRecord(ZelMasterXMLInterface& xml, bool bReuseExisting, bool bKeepGuids,
                                 CGenerator* pTarget, SImportContext* pContext, bool& bSkipped,
                                 ZelPropertyContainer*& pObject);
    ZelBase* ReadLinkRecord(ZelMasterXMLInterface& xml, bool bReuseExisting, bool& bSkipped,
                            ZelPropertyContainer*& pObject);
    void ReadCommonPart(ZelPropertyContainer* pObject, ZelMasterXMLInterface& xml, CGenerator* pTarget,
                        SImportContext* pContext);
    void ReadProperties(ZelPropertyContainer* pObject, ZelMasterXMLInterface& xml, CGenerator* pTarget,
                        SImportContext* pContext);
    void RememberNodeGuid(const std::string& strGuidText, ZelBase* pObject);
    // Paths in records are relative to the I/O folder (the application's rule when there is none).
    QString MakeStoredPath(const QString& strPath) const;
    // What a package save stores for a file property: the copy beside the model when the file is an
    // image or mesh that loads, else the original path, with a note or warning either way.
    QString PackageFileProperty(const QString& strPath) const;
    QString ResolveStoredPath(const QString& strPath) const;

    // Undo
    std::int32_t UndoKindOf(ZelBase* pObject) const;
    ZelBase* FindUndoObject(const SUndoObjectRef& ref);
    // Reads one step taken off its stack back over the model; false when its data is damaged.
    bool RestoreUndoStep(SUndoStep& step, std::vector<SUndoStep>* pTo);
    // Records of the nodes of the created generators among the objects, those a save would write.
    void WriteNodesOfCreatedGenerators(const std::vector<ZelBase*>& apCreated, ZelMasterXMLInterface& xml);

    // Clipboard and selection history
    // False, with a message, when the source is empty, foreign or holds a damaged record.
    bool CheckPasteSource(ZelMasterXMLInterface& source);
    static QString PasteFolderOf(ZelMasterXMLInterface& source);
    void SetPasteFolder(const QString& strFolder);
    std::vector<ZelBase*> ReadPastedObjects(ZelMasterXMLInterface& source, bool bCloning);
    void RefreshAfterPaste();
    void CollectSelectableObjects(std::map<std::string, ZelSandboxIcon*>& mapObjects);
    void PruneSelectionHistory();
    bool ClearSelectionHistoryAfterCompute();
    void ApplySelection();

    // Files
    void WriteModelBody(ZelMasterXMLInterface& xml);
    bool ReadModelFile(ZelMasterXMLInterface& xml, const QString& strPath, bool& bMessageGiven,
                       QString& strVersion, bool& bRecoverWind);
    void ReportSceneUnits(float fFileScale);
    void FinishLoad(const QString& strVersion, bool bRecoverWind);

    // Templates and import
    // The file at the path parsed into xml, with the messages of a missing or unreadable file;
    // nothing of the model is touched.
    bool OpenTemplateFile(ZelMasterXMLInterface& xml, const QString& strPath, bool bInternal,
                          bool& bMessageGiven);
    // The template's generators and links read into the model; the generators read, in file order.
    void ReadTemplateRecords(ZelMasterXMLInterface& xml, bool bRecordUndo, std::vector<CGenerator*>& apRead);
    // Links every generator read that nothing grows it on below the parent.
    void AttachTemplateGenerators(CGenerator* pParent, const std::vector<CGenerator*>& apRead);
    // What objects read into the model may refer to.
    void RefreshAfterAddingObjects();
    // Records the object for undo outside the guard and the reading state, which refuse it.
    void RecordAddedObject(ZelBase* pObject, const QString& strDescription);

    // The tree; everything else of the document travels with it.
    CTreeModel m_model;
    QString m_strFileName;
    bool m_bChanged = false;
    // The undo stack's depth at the last load or save, where the model is the file's; -1 once no
    // depth is (the file's state was dropped from the stacks).
    std::ptrdiff_t m_nSavedUndoDepth = 0;
    QString m_strIoFolder;
    QString m_strLastFolder;
    bool m_bSerializing = false;
    std::map<std::string, ZelBase*> m_mapGuidText;
    // Every generator's saved state by its GUID's bytes, as last loaded or saved: a generator that
    // a deletion took and an undo brought back is a new object and is reverted from here.
    std::map<QByteArray, QByteArray> m_mapSavedStates;
    std::uint8_t m_bSaving = 0;
    std::uint8_t m_bReading = 0;
    std::uint8_t m_bReadAllSeeds = 0;
    std::uint8_t m_bImporting = 0;
    std::uint8_t m_bPasting = 0;
    SSaveOptions m_saveOptions;
    QString m_strTextureSaveFormat = QStringLiteral("PNG");

    // Undo
    std::set<ZelBase*> m_setPendingUndoObjects;
    std::vector<SUndoStep> m_aUndoSteps;
    std::vector<SUndoStep> m_aRedoSteps;
    bool m_bRecordingUndo = false;
    bool m_bApplyingUndo = false;
    // The step whose snapshot is being read back; its data blocks answer FindUndoData.
    const SUndoStep* m_pApplyingStep = nullptr;

    // Selection history, newest last; no size limit. Objects are held by their 16 GUID bytes and found
    // again when a selection is restored, so a deleted object is never touched, only dropped.
    using SelectionSet = std::set<std::string>;
    SelectionSet m_setSelection;
    std::vector<SelectionSet> m_aSelectionUndo;
    std::vector<SelectionSet> m_aSelectionRedo;
    // The model's compute count when the history was last used; a compute since then clears it.
    std::uint32_t m_uSelectionComputeCount = 0;

    std::uint8_t m_bSmartSave = 0;
    std::map<QString, QString> m_mapQuickSave;

    float m_fFormatVersion = kfFormatVersion;
    std::unique_ptr<GuidObjectMap> m_pGuidObjectMap;
    // While a file's nodes are read: those whose seeds are drawn together once all are read.
    std::vector<std::pair<CGenerator*, CNode*>>* m_pUnseededNodes = nullptr;
};
