#pragma once

#include "framework/ZelPropertyContainer.h"
#include "nodes/SExportOptions.h"

#include <QString>
#include <QStringList>

#include <array>
#include <map>
#include <set>
#include <string>
#include <vector>

class CTreeGeometryExporter;
class CTreeModel;
class QSettings;
class ZelProperty;

// The export dialog's options without its widgets: the 62 option properties in their fixed order,
// the export target and file type, which options a file type shows, the rules that keep options
// consistent, the conversion to and from the export options record, the settings, preset and options
// file stores and the usage record. The dialog derives from it and answers the hooks; run headless
// it configures an export as the dialog would.
class CCombinedExportOptions : public ZelPropertyContainer
{
public:
    // One row of the preset list: a file's shown name, the file's path ("&" before it for the
    // user's own presets) and its description; an empty path is a separator.
    struct SPresetRow
    {
        QString m_strText;
        QString m_strData;
        QString m_strDescription;
    };
    using UsageRecord = std::map<std::string, std::string>;

    static constexpr const char* kpszSettingsGroup = "ExportMeshDialogCombined";
    // The channel names the vertex colour choices index.
    static const QStringList& ChannelNames();

    // apTrees: the trees to export, the active one first; not owned.
    explicit CCombinedExportOptions(const std::vector<CTreeModel*>& apTrees);
    ~CCombinedExportOptions() override;

    // ---- Container ----
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("ExportContainer"); }
    bool IsActionProperty(ZelProperty* pProperty) override;
    void Update() override;
    void OnPropertyAction(ZelProperty* pProperty) override;

    ZelProperty* GetOption(int nNumber) const;
    const std::vector<CTreeModel*>& GetTrees() const { return m_apTrees; }
    // The current choice's name, else the text value.
    QString GetOptionText(int nNumber) const;
    bool GetOptionBool(int nNumber) const;
    // A name no choice has changes nothing.
    void SetOptionText(int nNumber, const QString& strText);
    void SetOptionInt(int nNumber, int nValue);
    void SetOptionBool(int nNumber, bool bValue);

    // ---- Target and file type ----
    bool IsGame() const { return m_bGame; }
    // Names and choices of the target, its file types, the first of them, and its presets.
    void SetTarget(bool bGame);
    const QStringList& GetFileTypes() const { return m_astrFileTypes; }
    const QString& GetFileType() const { return m_strFileType; }
    // False, changing nothing, for a text that is not one of the target's file types.
    bool SetFileType(const QString& strFileType);
    // Rebuilds the shown options for the current file type and resets the hidden ones.
    void FiletypeChange();
    const std::set<int>& GetShownOptions() const { return m_setShown; }
    // "obj" for "Wavefront OBJ (*.obj)".
    static QString FileTypeExtension(const QString& strFileType);
    // The exporter of the current file type in the target's registry; null when none.
    CTreeGeometryExporter* FindFileTypeExporter() const;
    // The exporter the output path's extension finds in the target's registry.
    CTreeGeometryExporter* FindPathExporter(const QString& strPath) const;
    // With an interactive window "Grouping:Only selected" is offered while the first tree has a
    // selection; a headless run has none.
    void SetInteractive(bool bInteractive) { m_bInteractive = bInteractive; }
    bool IsVertexColorAvailable() const;

    // ---- Vertex colour ----
    const std::array<int, 4>& GetChannels() const { return m_anChannels; }
    void SetChannels(const std::array<int, 4>& anChannels);
    // "RGB,1" for the defaults.
    static QString ChannelSummary(const std::array<int, 4>& anChannels);
    // Recomputes option 13 from the channels; unavailable vertex colour resets them.
    void VertexColorChanged();

    // ---- Texture packing ----
    static constexpr int kPackingSeparator = -1;
    static constexpr int kPackingNew = 998;
    static constexpr int kPackingManage = 999;
    // Installed packings, then the user's, then the three action entries; selects the user packing
    // of that name when there is one.
    void FillTexturePacking(const QString& strSelect);

    // ---- Gathering ----
    static void ResetOptions(SExportOptions& sOptions, bool bGame);
    // The record from the shown and enabled options, the target, the channels and the first tree's
    // timeline and wind.
    void GatherOptions(SExportOptions& sOptions) const;
    void ApplyOptions(const SExportOptions& sOptions);
    void FillUsageRecord(UsageRecord& mapRecord) const;

    // ---- Stores ----
    void WriteSettings(QSettings& settings) const;
    // Answers the keys it did not take: unknown, not shown, switched off, or a value no export can use.
    QStringList ReadSettings(QSettings& settings, bool bWithFileType);
    // The installed or the user's preset folder of the target, ending in "/".
    QString GetPresetFolder(bool bUser) const { return PresetFolder(m_bGame, bUser); }
    static QString PresetFolder(bool bGame, bool bUser);
    // "Custom", "-", the installed presets, "-" when both folders have some, the user's presets.
    std::vector<SPresetRow> ListPresets() const { return ListPresets(m_bGame); }
    static std::vector<SPresetRow> ListPresets(bool bGame);
    // A name that makes a plain file name in the preset folder: no separators, "..", control
    // characters or leading and trailing blanks.
    static bool IsPresetNameUsable(const QString& strName);
    // Writes the options as the user's preset strName whole. strReplaced, when given, is the file of
    // the preset being edited, shown as strReplacedText: an unchanged name keeps that file, another
    // name removes it once the new one is written. Answers the file written, or empty with strError.
    QString SavePreset(const QString& strName, const QString& strDescription, const QString& strReplaced,
                       const QString& strReplacedText, QString& strError) const;
    // Reads a preset file with its file type, as choosing it in the list does.
    bool ApplyPresetFile(const QString& strPath);
    static QString ReadPresetDescription(const QString& strPath);
    // strWarning names what the file held that this export does not take, or stays empty.
    bool LoadOptionsFile(const QString& strPath, QString& strError, QString& strWarning);
    // The [Options] section alone, written whole.
    bool SaveOptionsFile(const QString& strPath, QString& strError) const;

    // ---- Validation and output ----
    // The warnings of the target, file type and trees, separated by an empty line.
    QString BuildWarnings() const;
    // The file name an export offers: the document's base name or the window's name, a dot and the
    // file type's extension.
    QString DefaultFileName(const QString& strDocumentPath, const QString& strWindowName) const;
    // The chosen path with the file type's extension added when it has none.
    QString CompleteOutputPath(const QString& strChosen) const;
    void SetOutputPath(const QString& strPath) { m_strOutputPath = strPath; }
    const QString& GetOutputPath() const { return m_strOutputPath; }

    // ---- Suspension ----
    // Programmatic changes run between these so that the dialog's reactions stay quiet; they nest.
    void SuspendConnections();
    void ResumeConnections();
    bool IsSuspended() const { return m_nSuspendDepth > 0; }

protected:
    // Hooks the dialog answers; headless they do nothing.
    virtual void ConnectReactions(bool bConnect) {}
    virtual void ShowCustomPreset() {}
    // The file type now current, for the dialog's list to follow.
    virtual void ShowFileType(const QString& strFileType) {}
    virtual void RequestAtlasRecompute() {}
    virtual void ShowWarnings(const QString& strText) {}
    virtual void RequestSheetRefill() {}
    virtual void RequestSheetLayout() {}
    virtual void OpenVertexColorChoice() {}
    // The name of a packing the user made, or empty when none was made.
    virtual QString CreateTexturePacking() { return QString(); }
    virtual void OpenUserFolder(const QString& strUrl) {}
    virtual void PresetsChanged() {}

    void UpdateWarnings();

private:
    void CreateOptions();
    // Options 22, 23, 57, 58 and 59 by the record's name; the others by its value as it stands.
    void SetOptionFromRecord(int nNumber, const SExportOptions& sOptions);
    void FillFolderChoices(int nNumber, const QString& strFolder, const QString& strPattern);
    static QString InstalledFolder(const QString& strName);
    static QString UserFolder();

    std::vector<CTreeModel*> m_apTrees;
    std::vector<ZelProperty*> m_apOptions;
    bool m_bGame = false;
    bool m_bInteractive = false;
    QStringList m_astrFileTypes;
    QString m_strFileType;
    std::set<int> m_setShown;
    std::array<int, 4> m_anChannels = {2, 3, 4, 1};
    int m_nPreviousPacking = 0;
    bool m_bSkipAction = false;
    QString m_strOutputPath;
    int m_nSuspendDepth = 1;
};
