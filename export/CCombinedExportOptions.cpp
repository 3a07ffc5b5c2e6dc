/*
 * Creates the numbered export options, decides which of them a file type shows and keeps dependent
 * ones in step. The constructor makes one property per option number, so that number is also the
 * index into m_apOptions. SetTarget and SetFileType both end in FiletypeChange, which rebuilds the
 * shown set from the exporter's declaration and puts hidden options back to defaults. Update then
 * reacts to changed properties: it sets enabled states, derives lengths and units, and runs the
 * entries of the packing list that are actions. A window is reached through virtual hooks alone,
 * and the suspend depth keeps some of them quiet during programmatic changes.
 */
#include "export/CCombinedExportOptions.h"

#include "export/ExportOptionKeys.h"
#include "export/sdk/CTreeGeometryCustomGameExporter.h"
#include "framework/CAppPreferences.h"
#include "framework/ZelDataFolders.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "geometry/CTreeGeometryExporter.h"
#include "geometry/GeometryExporterRegistry.h"
#include "model/CTreeModel.h"
#include "scene/wind/CFan.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace
{
// Changes of these ask for a new atlas preview.
bool AffectsAtlas(int nNumber)
{
    return nNumber == 0 || nNumber == 5 || nNumber == 12 || nNumber == 28 || (nNumber >= 31 && nNumber <= 35);
}

// The folder's files of the pattern by complete base name, in listing order; plain files only.
QStringList FolderBaseNames(const QString& strFolder, const QString& strPattern)
{
    // An empty folder name ends here, since QDir would take it as the working directory and list
    // the files there.
    QStringList astrNames;
    if (strFolder.isEmpty())
        return astrNames;
    const QFileInfoList aFiles = QDir(strFolder).entryInfoList({strPattern}, QDir::Files | QDir::NoSymLinks, QDir::NoSort);
    for (const QFileInfo& file : aFiles)
        astrNames.append(file.completeBaseName());
    return astrNames;
}
} // namespace

const QStringList& CCombinedExportOptions::ChannelNames()
{
    // A channel value is an index into this list, so its order is fixed: the default channels 2,
    // 3, 4, 1 read "R", "G", "B" and "1".
    static const QStringList s_astrNames = {"0", "1", "R", "G", "B", "Blend", "AO", "R*AO", "G*AO", "B*AO"};
    return s_astrNames;
}

// Hooks called while this constructor runs reach the empty versions of this class, because a
// derived object does not exist yet. A derived window has to bring its own view up to date
// afterwards.
CCombinedExportOptions::CCombinedExportOptions(const std::vector<CTreeModel*>& apTrees) : m_apTrees(apTrees)
{
    SetName(QStringLiteral("ExportContainer"));
    CreateOptions();
}

CCombinedExportOptions::~CCombinedExportOptions() = default;

// The application's data folder wins; the search by ZelFindDataFolder is used without an
// application or when its data folder is empty. The joined path is not tested for existence.
QString CCombinedExportOptions::InstalledFolder(const QString& strName)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QString strData = pApp != nullptr ? pApp->GetDataFolder() : QString();
    if (!strData.isEmpty())
        return strData + QLatin1Char('/') + strName;
    return ZelFindDataFolder(strName);
}

// Empty without an application. Callers append the subfolder name directly, so a folder given here
// has to end in a separator.
QString CCombinedExportOptions::UserFolder()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->GetAppDataFolder() : QString();
}

void CCombinedExportOptions::CreateOptions()
{
    const SExportOptions sDefaults;
    for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
    {
        // The descriptions are those of the mesh target, matching the initial m_bGame; SetTarget
        // later replaces the choices of option 12 and the name of option 32.
        const ExportOptionKeys::SOption option = ExportOptionKeys::Option(nNumber, false);
        ZelProperty* pProperty = CreateProperty(option.m_strName, option.m_nType, 1);
        m_apOptions.push_back(pProperty);
        if (!option.m_astrChoices.isEmpty())
            pProperty->SetEnumeration(option.m_astrChoices, option.m_anValues);
        if (option.m_bHasRange)
            pProperty->SetClamp(double(option.m_fMinimum), double(option.m_fMaximum));
    }
    // Lists built from the installed folders; the image format list is the fixed one ("GNF" is
    // never offered: nothing here converts to it).
    FillTexturePacking(QString());
    // The choice lists are filled before the defaults are applied below, because options carried
    // as names are looked up among their choices and an empty list would match nothing.
    FillFolderChoices(57, InstalledFolder(QStringLiteral("vertex_packing")), QStringLiteral("*.xml"));
    FillFolderChoices(58, InstalledFolder(QStringLiteral("vertex_packing")), QStringLiteral("*.xml"));
    FillFolderChoices(59, InstalledFolder(QStringLiteral("mesh_packing")), QStringLiteral("*.lua"));
    // The folder lists in no set order: without a choice, the packers the exporter takes when none is
    // named, so the window packs as the command line does.
    SetOptionText(57, QString::fromLatin1(CTreeGeometryCustomGameExporter::kszDefaultVertexPacker));
    SetOptionText(58, QString::fromLatin1(CTreeGeometryCustomGameExporter::kszDefaultBillboardVertexPacker));
    // Every option starts from the record's defaults.
    for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
        SetOptionFromRecord(nNumber, sDefaults);
    // The loop above passes over option 13, so its text is made here from the channels.
    VertexColorChanged();
}

// Copies one field of the record into its property, the way depending on how the option is
// carried: by name through the choices, else by the property's type. Option 13 is left alone
// because its text is derived from the four channels in VertexColorChanged.
void CCombinedExportOptions::SetOptionFromRecord(int nNumber, const SExportOptions& sOptions)
{
    if (nNumber == 13)
        return;
    ZelProperty* pProperty = m_apOptions[std::size_t(nNumber)];
    const QVariant value = ExportOptionKeys::GetField(nNumber, sOptions);
    if (ExportOptionKeys::Option(nNumber, m_bGame).m_bCarriedAsName)
    {
        // A name no choice has keeps the current choice.
        SetOptionText(nNumber, value.toString());
        return;
    }
    switch (pProperty->GetType())
    {
    case PT_BOOLEAN:
        pProperty->SetBool(value.toBool());
        break;
    case PT_INTEGER:
        // Unclamped: the next read keeps it inside the choices.
        pProperty->SetRawValue(value.toInt());
        break;
    case PT_REAL:
        pProperty->SetReal(value.toDouble());
        break;
    default:
        // An equal text is not written again, which leaves the property untouched.
        if (pProperty->GetString() != value.toString())
            pProperty->SetString(value.toString());
        break;
    }
}

void CCombinedExportOptions::FillFolderChoices(int nNumber, const QString& strFolder, const QString& strPattern)
{
    const QStringList astrNames = FolderBaseNames(strFolder, strPattern);
    m_apOptions[std::size_t(nNumber)]->SetEnumeration(astrNames, {});
}

// Values are running positions over both folders: with three installed and two user packings the
// installed ones get 0 to 2, the user's 3 and 4, and then come -1, 998 and 999 for the separator
// and the two actions. The name to select is compared with the user's packings only, so an
// installed one of the same name is not picked.
void CCombinedExportOptions::FillTexturePacking(const QString& strSelect)
{
    QStringList astrNames = FolderBaseNames(InstalledFolder(QStringLiteral("texture_packing")), QStringLiteral("*.xml"));
    QList<qint32> anValues;
    for (int i = 0; i < astrNames.size(); ++i)
        anValues.append(i);
    const QString strUser = UserFolder();
    // Stands for "no match"; it lies outside the positions and differs from the separator's -1.
    int nSelected = -2;
    if (!strUser.isEmpty())
    {
        for (const QString& strName : FolderBaseNames(strUser + QStringLiteral("texture_packing"), QStringLiteral("*.xml")))
        {
            // The list's size before the append is the value this packing is about to get.
            if (strName == strSelect)
                nSelected = int(anValues.size());
            anValues.append(qint32(anValues.size()));
            astrNames.append(strName);
        }
    }
    astrNames << QStringLiteral("-") << QStringLiteral("+ New texture packing...") << QStringLiteral("   Manage custom packing...");
    anValues << kPackingSeparator << kPackingNew << kPackingManage;
    ZelProperty* pPacking = m_apOptions[22];
    pPacking->SetEnumeration(astrNames, anValues);
    if (nSelected >= 0)
        pPacking->SetInt(nSelected);
}

// ---- Container ----

bool CCombinedExportOptions::IsActionProperty(ZelProperty* pProperty)
{
    // The size test gives false while fewer than 14 options exist, as during CreateOptions, where
    // index 13 would be out of range.
    return m_apOptions.size() > 13 && pProperty == m_apOptions[13];
}

void CCombinedExportOptions::OnPropertyAction(ZelProperty* pProperty)
{
    // An action that arrives while VertexColorChanged writes the summary is swallowed here, so the
    // program's own write does not open the channel choice. The flag covers one action.
    if (m_bSkipAction)
    {
        m_bSkipAction = false;
        return;
    }
    if (pProperty == m_apOptions[13])
        OpenVertexColorChoice();
}

// Null for a number out of range; the public getters and setters below rely on that to ignore such
// numbers. Code inside the class often indexes m_apOptions directly and must pass a valid number.
ZelProperty* CCombinedExportOptions::GetOption(int nNumber) const
{
    if (nNumber < 0 || nNumber >= int(m_apOptions.size()))
        return nullptr;
    return m_apOptions[std::size_t(nNumber)];
}

// Switches and plain numbers have neither a choice name nor a text and answer an empty string.
QString CCombinedExportOptions::GetOptionText(int nNumber) const
{
    ZelProperty* pProperty = GetOption(nNumber);
    if (pProperty == nullptr)
        return QString();
    if (pProperty->HasEnumNames())
        return pProperty->GetEnumName();
    return pProperty->GetType() == PT_STRING ? pProperty->GetString() : QString();
}

bool CCombinedExportOptions::GetOptionBool(int nNumber) const
{
    ZelProperty* pProperty = GetOption(nNumber);
    return pProperty != nullptr && pProperty->GetBool();
}

void CCombinedExportOptions::SetOptionText(int nNumber, const QString& strText)
{
    ZelProperty* pProperty = GetOption(nNumber);
    if (pProperty == nullptr)
        return;
    if (pProperty->HasEnumNames())
    {
        qint32 nValue = 0;
        if (pProperty->FindEnumValue(strText, nValue))
            pProperty->SetInt(nValue);
        return;
    }
    if (pProperty->GetType() == PT_STRING)
        pProperty->SetString(strText);
}

void CCombinedExportOptions::SetOptionInt(int nNumber, int nValue)
{
    // Option 13 is refused here and in SetOptionBool, since its value is a summary text made from
    // the channels.
    if (ZelProperty* pProperty = GetOption(nNumber); pProperty != nullptr && nNumber != 13)
        pProperty->SetInt(nValue);
}

void CCombinedExportOptions::SetOptionBool(int nNumber, bool bValue)
{
    if (ZelProperty* pProperty = GetOption(nNumber); pProperty != nullptr && nNumber != 13)
        pProperty->SetBool(bValue);
}

// ---- Target and file type ----

void CCombinedExportOptions::SetTarget(bool bGame)
{
    // Set before anything else, because the exporter lookups and the defaults in FiletypeChange
    // depend on the target.
    m_bGame = bGame;
    const ExportOptionKeys::SOption blends = ExportOptionKeys::Option(12, bGame);
    m_apOptions[12]->SetEnumeration(blends.m_astrChoices, blends.m_anValues);
    m_apOptions[32]->SetName(bGame ? QStringLiteral("Atlas:Allow separate atlases")
                                   : QStringLiteral("Textures:Allow separate atlases"));
    m_astrFileTypes.clear();
    // The filter is one text with ";;" between entries: "A (*.a);;B (*.b)" becomes two file types,
    // and empty pieces are dropped.
    for (const QString& strEntry : QString::fromStdString(BuildExporterFileFilter(bGame)).split(QStringLiteral(";;")))
        if (!strEntry.isEmpty())
            m_astrFileTypes.append(strEntry);
    // With no file types the current one is empty; it then has no extension, finds no exporter and
    // shows just options 60 and 61.
    m_strFileType = m_astrFileTypes.isEmpty() ? QString() : m_astrFileTypes.front();
    FiletypeChange();
}

bool CCombinedExportOptions::SetFileType(const QString& strFileType)
{
    if (!m_astrFileTypes.contains(strFileType))
        return false;
    m_strFileType = strFileType;
    FiletypeChange();
    return true;
}

QString CCombinedExportOptions::FileTypeExtension(const QString& strFileType)
{
    // Takes what stands between "(*." and the last character, which is expected to be the closing
    // bracket. In "Wavefront OBJ (*.obj)", 21 characters long, the match is at 14, so 21 - 14 - 4
    // = 3 characters from 17 on give "obj". The size test keeps that length from going negative
    // when the text ends right after the dot.
    const qsizetype nStart = strFileType.indexOf(QStringLiteral("(*."));
    if (nStart < 0 || strFileType.size() < nStart + 4)
        return QString();
    return strFileType.mid(nStart + 3, strFileType.size() - nStart - 4).toLower();
}

CTreeGeometryExporter* CCombinedExportOptions::FindFileTypeExporter() const
{
    const QString strExtension = FileTypeExtension(m_strFileType);
    if (strExtension.isEmpty())
        return nullptr;
    // The registries are asked with a file name, so a made-up one carries the extension.
    const std::string strTest = "test." + strExtension.toStdString();
    return m_bGame ? FindGameGeometryExporter(strTest) : FindGeometryExporter(strTest);
}

// The typed path decides here, so the result can differ from FindFileTypeExporter when the path
// has another extension than the current file type.
CTreeGeometryExporter* CCombinedExportOptions::FindPathExporter(const QString& strPath) const
{
    const std::string strFile = strPath.toStdString();
    return m_bGame ? FindGameGeometryExporter(strFile) : FindGeometryExporter(strFile);
}

void CCombinedExportOptions::FiletypeChange()
{
    ShowFileType(m_strFileType);
    const QString strExtension = FileTypeExtension(m_strFileType);
    m_setShown.clear();
    if (CTreeGeometryExporter* pExporter = FindFileTypeExporter())
        pExporter->DeclareOptions(m_setShown);
    // Options 60 and 61 are shown for every file type, whatever the exporter declares.
    m_setShown.insert({60, 61});
    // A type whose extension finds no exporter shows only the two extras; accepting reports it.
    if (strExtension != QStringLiteral("ave") && FindFileTypeExporter() != nullptr)
    {
        // A declaration of option 3 by the exporter does not count; the option comes back below
        // only for an interactive mesh export whose first tree has a selection. An "ave" type
        // skips this whole block and keeps what its exporter declared.
        m_setShown.erase(3);
        if (m_bGame)
        {
            // Options 0, 1 and 2 are added for a game export of several trees; with a single tree
            // they appear only if the exporter declared them.
            m_setShown.insert(5);
            if (m_apTrees.size() > 1)
                m_setShown.insert({0, 1, 2});
        }
        else
        {
            m_setShown.insert({4, 6});
            if (m_bInteractive && !m_apTrees.empty() && m_apTrees.front() != nullptr &&
                m_apTrees.front()->CountSelected() > 0)
                m_setShown.insert(3);
        }
    }
    // Hidden options return to the target's defaults so that a choice made under an earlier file
    // type does not linger. BuildWarnings, for one, reads option 0 without asking whether it is
    // shown.
    SExportOptions sDefaults;
    ResetOptions(sDefaults, m_bGame);
    for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
        if (m_setShown.count(nNumber) == 0)
            SetOptionFromRecord(nNumber, sDefaults);
    if (!IsSuspended())
        ShowCustomPreset();
    UpdateWarnings();
    RequestSheetRefill();
}

// Vertex colour can be chosen while option 59 is hidden or holds its value 0; any other value of a
// shown option 59 rules it out.
bool CCombinedExportOptions::IsVertexColorAvailable() const
{
    return m_setShown.count(59) == 0 || m_apOptions[59]->GetInt() == 0;
}

void CCombinedExportOptions::Update()
{
    // The reactions below work on change flags, so several options changed together are handled in
    // one pass.
    auto changed = [this](int nNumber) { return m_apOptions[std::size_t(nNumber)]->IsChanged(); };
    if (!IsSuspended())
    {
        // The first changed option marks the preset as custom, once. The loop then goes on just to
        // find one that affects the atlas, and stops there, so a pass asks for at most one
        // recompute.
        bool bPresetDone = false;
        for (int nNumber = 0; nNumber < ExportOptionKeys::kOptionCount; ++nNumber)
        {
            if (!changed(nNumber))
                continue;
            if (!bPresetDone)
            {
                bPresetDone = true;
                ShowCustomPreset();
            }
            if (AffectsAtlas(nNumber))
            {
                RequestAtlasRecompute();
                break;
            }
        }
    }
    // BuildWarnings reads the values of these three options, so a change of them can alter its
    // text.
    if (changed(0) || changed(40) || changed(39))
        UpdateWarnings();

    auto enable = [this](std::initializer_list<int> anNumbers, bool bEnabled) {
        for (int nNumber : anNumbers)
            m_apOptions[std::size_t(nNumber)]->SetEnabled(bEnabled);
    };
    enable({6}, m_apOptions[4]->GetInt() == 0);
    // Option 9 overrules wind and growth: with it on, both count as off below even if options 40
    // and 39 are still set.
    const bool bLeafReferences = m_apOptions[9]->GetBool();
    enable({40, 39}, !bLeafReferences);
    const bool bWind = !bLeafReferences && m_apOptions[40]->GetBool();
    const bool bGrowth = !bLeafReferences && m_apOptions[39]->GetBool();
    const int nFrom = m_apOptions[43]->GetInt();
    enable({41, 42, 43}, bWind);
    enable({44}, bWind && nFrom == 1);
    // Wind and growth share these options, so either of them keeps the group enabled. Option 46 is
    // in the group too, but the length rules further down decide its final state.
    enable({45, 46, 49, 47, 53, 54, 52}, bWind || bGrowth);
    enable({27}, !bGrowth);
    enable({55}, m_apOptions[8]->GetBool());

    ZelSysApp* pApp = ZelSysApp::Get();
    // Without an application the scale is taken as 6. Option 14 then shows the unit nearest to the
    // scale, so a text set from elsewhere is replaced on the next update.
    const float fSceneScale = pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f;
    const QString strUnit = CAppPreferences::SceneUnitName(CAppPreferences::NearestSceneUnit(fSceneScale));
    if (m_apOptions[14]->GetString() != strUnit)
        m_apOptions[14]->SetString(strUnit);

    if (changed(59))
    {
        // The enabled state and the channels change together: once vertex colour is ruled out,
        // VertexColorChanged also puts the channels back to their defaults.
        enable({13}, IsVertexColorAvailable());
        VertexColorChanged();
    }
    CTreeModel* pFirst = m_apTrees.empty() ? nullptr : m_apTrees.front();
    // With source 0 the strength comes from the first tree and overwrites option 44 on every
    // update. This fits the rule above, which enables option 44 for source 1 only.
    if (nFrom == 0 && pFirst != nullptr)
    {
        bool bAnimated = false;
        m_apOptions[44]->SetReal(double(pFirst->GetSettledWindStrength(bAnimated)));
    }
    auto setText = [this](int nNumber, const QString& strText) {
        if (m_apOptions[std::size_t(nNumber)]->GetString() != strText)
            m_apOptions[std::size_t(nNumber)]->SetString(strText);
    };
    const std::uint32_t uiFrames = pFirst != nullptr ? pFirst->GetTimelineData().m_uiEndFrame : 0;
    // The timeline fixes the frame count here, so the length is derived and option 46 is locked:
    // 300 frames with 30 in option 45 give 10.
    if (bGrowth || (bWind && nFrom == 2))
    {
        setText(47, QString::asprintf("%d", int(uiFrames)));
        enable({46}, false);
        m_apOptions[46]->SetReal(double(float(uiFrames) / m_apOptions[45]->GetFloat()));
    }
    else if (bWind)
    {
        // Here the length is the input and the frame count follows, rounded up so that a partial
        // frame is kept: 2.5 times 25 is 62.5 and gives 63.
        enable({46}, true);
        const float fFrames = m_apOptions[46]->GetFloat() * m_apOptions[45]->GetFloat();
        setText(47, QString::asprintf("%d", int(std::ceil(fFrames))));
    }
    else
        enable({46}, false);

    if (changed(22))
    {
        // The two action entries are choices of the same list, so picking one arrives as an
        // ordinary change of value. A new packing rebuilds the list and selects it by name; if
        // none was made, the former packing returns.
        const int nPacking = m_apOptions[22]->GetRawValue();
        if (nPacking == kPackingNew)
        {
            const QString strName = CreateTexturePacking();
            if (!strName.isEmpty())
                FillTexturePacking(strName);
            else
                m_apOptions[22]->SetInt(m_nPreviousPacking);
        }
        else if (nPacking == kPackingManage)
        {
            // The former packing is put back before the folder opens, so that the action entry
            // does not remain as the chosen packing.
            m_apOptions[22]->SetInt(m_nPreviousPacking);
            const QString strUser = UserFolder();
            if (!strUser.isEmpty())
                OpenUserFolder(QStringLiteral("file:///") + strUser + QStringLiteral("texture_packing/"));
        }
    }
    // Read after the actions have been dealt with, so that the next action has a value to go back
    // to.
    m_nPreviousPacking = m_apOptions[22]->GetRawValue();
    RequestSheetLayout();
}

// ---- Vertex colour ----

void CCombinedExportOptions::SetChannels(const std::array<int, 4>& anChannels)
{
    // Clamped to the ten entries of ChannelNames. The text of option 13 is not refreshed here;
    // that takes a call of VertexColorChanged.
    for (int i = 0; i < 4; ++i)
        m_anChannels[std::size_t(i)] = std::clamp(anChannels[std::size_t(i)], 0, 9);
}

// The first three channels are shortened when they form a known group, and the fourth is always
// named by itself: 7, 8, 9, 6 gives "RGB*AO,AO", while 2, 2, 4, 0 fits no group and gives
// "R,R,B,0".
QString CCombinedExportOptions::ChannelSummary(const std::array<int, 4>& anChannels)
{
    const QStringList& astrNames = ChannelNames();
    // This function is public and takes any numbers, so the index is clamped here as well.
    auto name = [&](int n) { return astrNames[std::clamp(n, 0, 9)]; };
    QString strText;
    if (anChannels[0] == 2 && anChannels[1] == 3 && anChannels[2] == 4)
        strText = QStringLiteral("RGB,");
    else if (anChannels[0] == 7 && anChannels[1] == 8 && anChannels[2] == 9)
        strText = QStringLiteral("RGB*AO,");
    else if (anChannels[0] == 6 && anChannels[1] == 6 && anChannels[2] == 6)
        strText = QStringLiteral("AO,");
    else
        strText = name(anChannels[0]) + u',' + name(anChannels[1]) + u',' + name(anChannels[2]) + u',';
    return strText + name(anChannels[3]);
}

void CCombinedExportOptions::VertexColorChanged()
{
    if (!IsVertexColorAvailable())
        m_anChannels = {2, 3, 4, 1};
    // The flag is raised around the write alone, so an action the user starts later still opens
    // the choice.
    m_bSkipAction = true;
    m_apOptions[13]->SetString(ChannelSummary(m_anChannels));
    m_bSkipAction = false;
    RequestSheetLayout();
}

// ---- Suspension ----

void CCombinedExportOptions::SuspendConnections()
{
    // ConnectReactions runs only on the way from 0 to 1 and back, so nested pairs switch once. The
    // depth starts at 1: a new object is suspended until a first ResumeConnections.
    if (m_nSuspendDepth == 0)
        ConnectReactions(false);
    ++m_nSuspendDepth;
}

void CCombinedExportOptions::ResumeConnections()
{
    // A surplus resume is ignored, which keeps the depth from going below zero.
    if (m_nSuspendDepth <= 0)
        return;
    if (--m_nSuspendDepth == 0)
        ConnectReactions(true);
}

// ---- Validation and output ----

QString CCombinedExportOptions::BuildWarnings() const
{
    QStringList astrWarnings;
    // A missing tree or a tree without a fan counts as mode 0.
    auto windMode = [](CTreeModel* pTree) {
        CFan* pFan = pTree != nullptr ? pTree->GetFan() : nullptr;
        return pFan != nullptr ? int(pFan->GetMode()) : 0;
    };
    if (m_bGame)
    {
        CTreeGeometryExporter* pExporter = FindFileTypeExporter();
        // Without an exporter the category is 4, outside the 0 to 3 that the name table below
        // covers, and the wind check is skipped.
        const int nCategory = pExporter != nullptr ? pExporter->GetWindMode() : 4;
        if (nCategory >= 0 && nCategory < 4)
        {
            bool bFirst = false;
            bool bLater = false;
            const bool bCombine = m_apOptions[0]->GetBool();
            for (std::size_t i = 0; i < m_apTrees.size(); ++i)
            {
                // The first tree is noted apart from the others because it gets its own wording.
                // Unless option 0 combines the trees, the loop ends after the first one, and the
                // others raise no warning.
                if (windMode(m_apTrees[i]) != nCategory)
                    (i == 0 ? bFirst : bLater) = true;
                if (!bCombine)
                    break;
            }
            static const char* const s_apAlgorithms[4] = {"Visual Effects", "Games", "Legacy UE4/Quorvel", "Lumberyard"};
            // The type's name is cut before its pattern: "Wavefront OBJ (*.obj)" reads "Wavefront
            // OBJ" in the message.
            const qsizetype nBlank = m_strFileType.indexOf(QStringLiteral(" (*."));
            const QString strTypeName = nBlank >= 0 ? m_strFileType.left(nBlank) : m_strFileType;
            const QString strAlgorithm = QString::fromLatin1(s_apAlgorithms[nCategory]);
            if (bFirst)
                astrWarnings.append(QStringLiteral("This tree is not set to the '%1' wind algorithm expected by the "
                                                   "'%2' file type. Wind effects may not work correctly.")
                                        .arg(strAlgorithm, strTypeName));
            else if (bLater)
                astrWarnings.append(QStringLiteral("One or more trees are not set to the '%1' wind algorithm expected "
                                                   "by the '%2' file type. Wind effects may not work correctly.")
                                        .arg(strAlgorithm, strTypeName));
        }
    }
    else
    {
        // The wind hint needs option 40 to be shown, enabled and on, and looks at the first tree
        // alone; the growth check below goes through all trees but warns once.
        ZelProperty* pWind = m_apOptions[40];
        if (!m_apTrees.empty() && windMode(m_apTrees.front()) != 0 && m_setShown.count(40) != 0 && pWind->IsEnabled() &&
            pWind->GetBool())
            astrWarnings.append(QStringLiteral("This tree is not set to the 'Visual Effects' wind algorithm, which may "
                                               "provide better results in point cache animations."));
        if (m_setShown.count(39) != 0 && m_apOptions[39]->GetBool())
        {
            for (CTreeModel* pTree : m_apTrees)
            {
                if (pTree != nullptr && !pTree->GetTimelineData().m_bGrowth)
                {
                    astrWarnings.append(
                        QStringLiteral("Growth is being exported, but one or more trees is not set up for growth."));
                    break;
                }
            }
        }
    }
    return astrWarnings.join(QStringLiteral("\n\n"));
}

void CCombinedExportOptions::UpdateWarnings()
{
    // The text is passed on even when it is empty, so the hook also learns that earlier warnings
    // no longer apply.
    ShowWarnings(BuildWarnings());
}

QString CCombinedExportOptions::DefaultFileName(const QString& strDocumentPath, const QString& strWindowName) const
{
    // Both kinds of slash end a folder, and only the last dot is cut: "C:/trees/oak.v2.dat" with
    // an "obj" type offers "oak.v2.obj". A name that is empty after the cut, such as ".dat", falls
    // back to the window's name and then to "undefined".
    QString strName = strDocumentPath.section(QRegularExpression(QStringLiteral("[/\\\\]")), -1);
    const qsizetype nDot = strName.lastIndexOf(u'.');
    if (nDot >= 0)
        strName = strName.left(nDot);
    if (strName.isEmpty())
        strName = strWindowName.isEmpty() ? QStringLiteral("undefined") : strWindowName;
    return strName + u'.' + FileTypeExtension(m_strFileType);
}

QString CCombinedExportOptions::CompleteOutputPath(const QString& strChosen) const
{
    // An empty path stays empty, so that no file named by an extension alone comes out of it. Any
    // extension present is kept, even a foreign one: "oak" becomes "oak.obj", while "oak.v2" stays
    // as it is.
    if (strChosen.isEmpty())
        return strChosen;
    // A name without an extension takes the file type's.
    if (QFileInfo(strChosen).suffix().isEmpty())
    {
        const QString strExtension = FileTypeExtension(m_strFileType);
        if (!strExtension.isEmpty())
            return strChosen + u'.' + strExtension;
    }
    return strChosen;
}
