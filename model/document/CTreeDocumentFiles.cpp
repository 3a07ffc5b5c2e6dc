/*
 * Loads and saves a tree document as one XML file. A load checks the file before it clears the
 * open model, reads the records in a fixed order, and then runs the repairs and upgrades that need
 * the whole model in place. A save writes the header records, the objects and finally the node
 * tree through one body writer, which the normal save, the incremental save and the backup share.
 * Both directions use the document's serialiser flag as a lock and give it up before the object
 * records, since each record takes it for itself. The version helpers decide which upgrades a file
 * gets, so their treatment of short or malformed version strings matters to every load.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CAppPreferences.h"
#include "framework/SBox.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CNumericLocaleScope.h"
#include "model/document/SDocumentCollection.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "mesh/SSkinMesh.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/wind/CFan.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/ZelLight.h"
#include "model/generators/CLink.h"

#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace
{
// A model without a script, switched on and with no rules, writes no record, as before scripts.
bool IsEmptyRuleScript(const CRuleScript& rules)
{
    // All three conditions count: an empty script that has been switched off still gets a record,
    // so that its switch survives a save.
    return rules.GetScript().empty() && rules.IsEnabled() && rules.GetPropertyCount() == 0;
}



// Turns a scale into the name of the closest known unit, so a scale that matches no unit exactly
// still gets a name for the warning text.
QString NearestSceneUnit(float fScale)
{
    return CAppPreferences::SceneUnitName(CAppPreferences::NearestSceneUnit(fScale));
}

// Version fields as Qt converts text: base 10, 0 when a field is missing or not a number.
std::vector<int> VersionFields(const QString& strVersion)
{
    // Splitting keeps empty parts, so an empty string gives one field of 0 and "10..2" gives 10,
    // 0, 2. A field such as "3b" is not a number and also becomes 0.
    std::vector<int> anFields;
    for (const QString& strField : strVersion.split(QLatin1Char('.')))
        anFields.push_back(strField.trimmed().toInt());
    return anFields;
}

// Reads past the end as 0, which makes "10.1" compare equal to "10.1.0".
int Field(const std::vector<int>& anFields, size_t nIndex)
{
    return nIndex < anFields.size() ? anFields[nIndex] : 0;
}

std::string DocumentFilesToUtf8(const QString& strText)
{
    return strText.toStdString();
}

} // namespace

// Compares field by field against 10.1.0, and the first field that differs decides. "10.1.1" and
// "10.2" are newer, while "10.1" and "9.9.9" are not. The numbers must move together with the ones
// WriteTreeInfo puts in its title, or the program would warn about its own files.
bool CTreeDocument::IsNewerThanCurrentVersion(const QString& strVersion)
{
    const std::vector<int> anFields = VersionFields(strVersion);
    if (Field(anFields, 0) != 10)
        return Field(anFields, 0) > 10;
    if (Field(anFields, 1) != 1)
        return Field(anFields, 1) > 1;
    return Field(anFields, 2) > 0;
}

// Inclusive comparison, decided by the first field that differs. For a limit of 10.0.1, "10.0" and
// "9.5.7" pass and "10.0.2" does not. An empty string counts as 0 and passes any limit of 0.0.0 or
// above, so FinishLoad tests for a missing version first.
bool CTreeDocument::IsVersionAtMost(const QString& strVersion, int nMajor, int nMinor, int nPatch)
{
    const std::vector<int> anFields = VersionFields(strVersion);
    if (Field(anFields, 0) != nMajor)
        return Field(anFields, 0) < nMajor;
    if (Field(anFields, 1) != nMinor)
        return Field(anFields, 1) < nMinor;
    return Field(anFields, 2) <= nPatch;
}

// True for "8.0" and "8.1.5", false for "8.2". A bare "8" is refused too, because without a second
// field the file cannot be told apart from a later 8.
bool CTreeDocument::IsEarlyVersion8(const QString& strVersion)
{
    const std::vector<int> anFields = VersionFields(strVersion);
    return anFields.size() >= 2 && anFields[0] == 8 && anFields[1] < 2;
}

// Shortens a count to a whole number with a suffix. The steps lie at 850 rather than 1000, so 850
// stays "850" while 851 becomes "1k", and 850001 becomes "1M" rather than "850k". The sign is put
// in front separately, so the thresholds work on the magnitude.
QString CTreeDocument::FormatCompactCount(int nCount)
{
    // The conversion to double comes before fabs, so the smallest int has a magnitude too;
    // negating it as an int would overflow.
    const double dValue = std::fabs(double(nCount));
    QString strText = nCount < 0 ? QStringLiteral("-") : QString();
    // Rounding is done before formatting because std::round takes halves away from zero: 12500
    // gives 12.5 and then "13k", where formatting 12.5 directly could give "12k".
    if (dValue > 850000000.0)
        strText += QString::asprintf("%.fB", std::round(dValue / 1e9));
    else if (dValue > 850000.0)
        strText += QString::asprintf("%.fM", std::round(dValue / 1e6));
    else if (dValue > 850.0)
        strText += QString::asprintf("%.fk", std::round(dValue / 1000.0));
    else
        strText += QString::asprintf("%.f", std::round(dValue));
    return strText;
}

// Gives the next name in a numbered series: "oak.avp" becomes "oak_001.avp", "oak_009.avp" becomes
// "oak_010.avp" and "oak_999.avp" becomes "oak_1000.avp", since three digits is a minimum width.
// Nothing here looks at the disk; SaveIncremental checks whether the name is taken.
QString CTreeDocument::MakeIncrementalFileName(const QString& strFileName)
{
    const qsizetype nDot = strFileName.lastIndexOf(QLatin1Char('.'));
    QString strStem = nDot >= 0 ? strFileName.left(nDot) : strFileName;
    const QString strExtension = nDot >= 0 ? strFileName.mid(nDot + 1) : QString();

    const qsizetype nUnderscore = strStem.lastIndexOf(QLatin1Char('_'));
    // The stem is numbered when everything after its last underscore is a digit. With nothing
    // after the underscore the loop does not run, so "oak_.avp" counts as numbered, the empty text
    // converts to no number, and the result is "oak_001.avp".
    bool bNumbered = nUnderscore >= 0;
    // isDigit also accepts digits of other scripts, which toLongLong would not convert, hence the
    // limit to codes below 128. "oak_2b" fails at the "b" and becomes "oak_2b_001".
    for (qsizetype i = nUnderscore + 1; bNumbered && i < strStem.size(); ++i)
        bNumbered = strStem[i].isDigit() && strStem[i].unicode() < 128;
    if (bNumbered)
    {
        // A run of digits too long for a number starts again from 1 rather than wrapping round.
        bool bOk = false;
        const qlonglong nNumber = strStem.mid(nUnderscore + 1).toLongLong(&bOk);
        strStem = strStem.left(nUnderscore) + QString::asprintf("_%03lld", (bOk ? nNumber : 0) + 1);
    }
    else
    {
        strStem += QStringLiteral("_001");
    }
    return strStem + QLatin1Char('.') + strExtension;
}

// Returns false in every case, so that LoadModel can report and refuse in a single statement.
bool CTreeDocument::ShowCompiledModelWarning()
{
    ZelSysApp::PrintMessage(
        ZelSysApp::Get(), "<alert> %s",
        "WARNING:  You have attempted to open a compiled Arborvane Model ('.avr' file).\n"
        "'.avr' files are tree models that have been optimized for use in real-time\n"
        "applications by the Arborvane Compiler and can not be edited.\n\n"
        "In order to edit this model you must locate the '.avp' (Arborvane Procedural\n"
        "Model) that was used to generate this file, edit that file in the Arborvane\n"
        "Rudedov, and recompile it.\n\n"
        "Please see the help page entitled 'The Arborvane Pipeline' for more information.");
    return false;
}

// Opens a model file and returns whether it replaced the current one. A missing file, a failed
// parse or a failed check leaves the objects of the open model in place, because deleting them is
// left to ReadModelFile after its checks. The reading and importing flags stay set until
// FinishLoad has returned, so its notifications still run as part of the load.
bool CTreeDocument::LoadModel(const QString& strPath, bool bComputeDisabled)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray path = strPath.toUtf8();

    const qsizetype nDot = strPath.lastIndexOf(QLatin1Char('.'));
    if (nDot >= 0 && strPath.mid(nDot + 1) == QLatin1String("avr"))
        return ShowCompiledModelWarning();

    // A load started while another load or save holds the serialiser is turned away here, before
    // any member is changed.
    if (m_bSerializing)
    {
        ZelSysApp::PrintMessage(pApp, "%s", kszSerializerBusy);
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is invalid or corrupt.\n", path.constData());
        return false;
    }
    m_bSerializing = true;

    // Opened just to tell a missing file from a damaged one, which get different messages. The XML
    // reader opens the path again by itself.
    QFile file(strPath);
    if (!file.open(QIODevice::ReadOnly))
    {
        std::printf("<arborvane error> File [%s] cannot be found.\n", path.constData());
        std::fflush(stdout);
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] cannot be found.\n", path.constData());
        ReleaseSerializer();
        return false;
    }
    file.close();

    m_bReading = 1;
    m_bImporting = 1;
    m_strIoFolder = FolderOf(strPath);
    m_strLastFolder = m_strIoFolder;
    bool bLoaded = false;
    // Set by ReadModelFile when it has already told the user why it refused the file, so that the
    // general message below does not follow as a second alert.
    bool bMessageGiven = false;
    QString strVersion;
    bool bRecoverWind = true;
    {
        // The parsed document lives in this block alone, so its memory is given back before
        // FinishLoad starts its work on the model.
        auto pXml = std::make_unique<ZelMasterXMLInterface>();
        // The records read values only, never the text nodes themselves.
        pXml->SetTextInElements(true);
        if (bComputeDisabled)
            m_model.SetComputeDisabled(true);
        CNumericLocaleScope locale;
        // The whole file is parsed before anything of the open model is touched.
        if (pXml->Load(path.constData()))
            bLoaded = ReadModelFile(*pXml, strPath, bMessageGiven, strVersion, bRecoverWind);
    }
    m_pGuidObjectMap.reset();
    m_strIoFolder.clear();
    // A failed parse or a failed check arrives here with the serialiser still held. Without this
    // call the next load or save would find it busy.
    ReleaseSerializer();

    if (bLoaded)
        FinishLoad(strVersion, bRecoverWind);
    else if (!bMessageGiven)
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is invalid or corrupt.\n", path.constData());
    m_bReading = 0;
    m_bImporting = 0;
    return bLoaded;
}

// Works in two halves. The first reads the header values and checks the root, and can still return
// false with the model's objects intact. The second deletes the objects and reads the records, and
// has no failure return. The version and the wind flag go back to the caller because FinishLoad
// needs them after the XML is gone.
bool CTreeDocument::ReadModelFile(ZelMasterXMLInterface& xml, const QString& strPath, bool& bMessageGiven,
                                  QString& strVersion, bool& bRecoverWind)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray path = strPath.toUtf8();
    xml.GoToRoot();

    // Defaults to true for files that lack the entry. WriteModelBody writes false, so a model
    // saved by this code skips the wind upgrades on its next load.
    bRecoverWind = xml.GetChildBool("RecoverWindFromV8", true);
    strVersion = QString::fromStdString(xml.GetAttributeString("VersionString", ""));
    if (!strVersion.isEmpty() && IsNewerThanCurrentVersion(strVersion))
        ZelSysApp::PrintMessage(pApp,
                                "<alert>File [%s] was created in a newer version of Arborvane and may not load "
                                "correctly.\n",
                                path.constData());
    // The default of -1 marks a file without a unit; ReportSceneUnits compares against exactly
    // this value.
    const float fFileScale = xml.GetChildFloat("SceneUnitScale", -1.0f);
    if (pApp != nullptr && !pApp->IsHeadless())
        ReportSceneUnits(fFileScale);

    if (xml.GetRootName() != "Arborvane" || !xml.EnterChild("Window"))
    {
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is not a valid Arborvane file.\n", path.constData());
        bMessageGiven = true;
        return false;
    }

    // From here on the file has passed its checks and replaces the model. Each record takes the
    // serialiser itself, so the load lets go of it for the records.
    ReleaseSerializer();
    // Filled and used while the records are read, and dropped again at the end of this method, so
    // lookups by identifier do not reach into an earlier load.
    m_pGuidObjectMap = std::make_unique<GuidObjectMap>();
    m_model.DeleteAllObjects(true, false);
    // A headless export sizes and labels its files in this unit; the unit conversion starts from it.
    m_model.SetFileSceneUnit(fFileScale);
    ReadObject(xml, true, true, nullptr, nullptr);
    xml.ExitChild();

    SerializeCollisionDialogSettings(xml, false);
    // The default applies when the record exists without the value. With no record at all the
    // model keeps the flags it has.
    if (xml.EnterChild("DrawFlags8"))
    {
        m_model.SetDrawFlags(std::uint32_t(xml.GetChildInt("DrawFlags", 6687)));
        xml.ExitChild();
    }
    SerializeQuickSaveSettings(xml, false);
    if (xml.EnterChild("Statistics"))
    {
        if (xml.EnterChild("Bounds"))
        {
            const SBox box(SVector3{xml.GetAttributeFloat("MinX", 0.0f), xml.GetAttributeFloat("MinY", 0.0f),
                                    xml.GetAttributeFloat("MinZ", 0.0f)},
                           SVector3{xml.GetAttributeFloat("MaxX", 0.0f), xml.GetAttributeFloat("MaxY", 0.0f),
                                    xml.GetAttributeFloat("MaxZ", 0.0f)});
            m_model.SetBoundingBox(box);
            xml.ExitChild();
        }
        xml.ExitChild();
    }
    // Each of these records is optional. They come before the object collections, so the light,
    // fan and assets are already read when generators and nodes follow.
    for (const char* pRecord : {"Light", "Fan", "Assets"})
    {
        if (xml.EnterChild(pRecord))
        {
            ReadObject(xml, true, true, nullptr, nullptr);
            xml.ExitChild();
        }
    }
    // The model starts without rules; the script declares them before their stored values are read.
    if (CRuleScript* pRules = m_model.GetRuleScript())
        pRules->Reset();
    if (xml.EnterChild("RuleScript"))
    {
        ReadObject(xml, true, true, nullptr, nullptr);
        xml.ExitChild();
    }
    if (xml.EnterChild("AVE"))
    {
        m_strTextureSaveFormat = QString::fromStdString(xml.GetChildString("TextureSaveFormat", "PNG"));
        xml.ExitChild();
    }

    m_mapGuidText.clear();
    // FinishLoad notifies every asset change once the records are read.
    m_model.SetReadingDocument(true);
    // The table fixes the reading order, and elements with a name other than the expected one are
    // skipped. A collection absent from the file is passed over.
    for (const SDocumentCollection& collection : kaDocumentCollections)
    {
        if (!xml.EnterChild(collection.m_pCollection))
            continue;
        // A node's seeds depend only on its generator and on its own and its ancestors' placement,
        // all read by the end of the nodes: they are drawn then, on every thread.
        CGenerator::UnseededList aUnseeded;
        const bool bNodes = std::strcmp(collection.m_pCollection, "Nodes") == 0;
        // While this pointer is set, nodes read below can be put on the list for seeding instead
        // of being seeded one at a time.
        if (bNodes)
            m_pUnseededNodes = &aUnseeded;
        if (xml.EnterFirstChild())
        {
            do
            {
                if (xml.IsName(collection.m_pElement))
                    ReadObject(xml, false, true, nullptr, nullptr);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        // The list is local to this pass of the loop, so the pointer must be cleared before the
        // list goes out of scope. For collections other than the nodes the list is empty.
        m_pUnseededNodes = nullptr;
        CGenerator::SeedNodes(aUnseeded);
        xml.ExitChild();
    }
    m_model.SetReadingDocument(false);
    m_mapGuidText.clear();

    // The document takes the new name at this late point, so a refused file leaves the name of the
    // open document as it was.
    m_strFileName = strPath;
    SetName(strPath);
    m_pGuidObjectMap.reset();
    if (IsEarlyVersion8(strVersion))
        m_model.FixLegacyFrondProperties();
    return true;
}

// Warns when the file's unit differs from the current one, and changes neither. An empty unit name
// means there is nothing to report.
void CTreeDocument::ReportSceneUnits(float fFile)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pApp == nullptr)
        return;
    const float fCurrent = pApp->GetSceneUnitsScale();
    QString strFileUnit;
    // An exact comparison is right here, because -1 is the default that ReadModelFile passes on
    // unchanged and not a computed value.
    if (fFile == -1.0f)
    {
        // Files from before scene units were kept are in feet.
        if (NearestSceneUnit(fCurrent) != QLatin1String("Foot"))
            strFileUnit = QStringLiteral("UNSPECIFIED");
    }
    else if (std::fabs(fFile - fCurrent) >= 0.0001f)
    {
        strFileUnit = NearestSceneUnit(fFile);
    }
    if (strFileUnit.isEmpty())
        return;
    const QString strText =
        QStringLiteral("This file was created with the scene unit [%1], which is different from the current scene "
                       "unit [%2].\n\n")
            .arg(strFileUnit, NearestSceneUnit(fCurrent)) +
        QStringLiteral("You may wish to change the current scene unit in the application preferences or rescale the "
                       "tree to current units with \"Scene unit conversion\" in the Tools menu.\n");
    pApp->ShowWarning(strText, 0, 0);
}

// Brings the model into a consistent state once all records are read. The hierarchy and the
// references between generators are repaired first, then materials, meshes and displacements are
// announced, and the version upgrades follow. The snapshots come last so that they hold the
// upgraded state.
void CTreeDocument::FinishLoad(const QString& strVersion, bool bRecoverWind)
{
    m_model.FixGeneratorHierarchy();
    m_model.RefreshGeneratorReferences();
    // The model keeps its own copy of the tree generator's level-of-detail settings.
    m_model.OnLodSettingsChanged();
    if (ZelLight* pLight = m_model.GetLight())
        pLight->PushGlobalLighting();
    m_bChanged = false;
    // Ties the unchanged state to the current depth of the undo list, so that depth now stands for
    // what is on disk. SaveModel does the same after a successful write.
    m_nSavedUndoDepth = std::ptrdiff_t(m_aUndoSteps.size());
    UpdateTitle();
    if (CNode* pStart = m_model.GetStartNode())
        pStart->Invalidate();
    m_model.OnMaterialListChanged(true, true);
    m_model.OnMeshAssetsChanged(true, true);
    m_model.OnDisplacementAssetsChanged(true, true);
    m_model.RefreshProjectors();
    m_model.FixSelectionAfterLoad();
    m_model.ConvertLegacyCollections();
    m_model.RelinkMeshHelpers();
    // Only a file that names its version can be an old one.
    const bool bVersioned = !strVersion.isEmpty();
    // The two version limits differ by one patch: a 10.0.1 file is recounted here but skips the
    // layer transposition below, whereas a 10.0.0 file, or one that says "10.0", gets both.
    if (bVersioned && IsVersionAtMost(strVersion, 10, 0, 1))
        m_model.RecountNodes();
    if (bRecoverWind)
        m_model.ResolveAfterLoad();
    // Files from before the wind modes keep only the older algorithm setting.
    if (bRecoverWind && m_model.GetFan() != nullptr)
        m_model.GetFan()->UpgradeAlgorithmToMode();
    if (bVersioned && IsVersionAtMost(strVersion, 10, 0, 0))
        m_model.TransposePaintedLayers();
    m_model.UpdateIsolationFlag();
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->DeselectAll();
    // Revert starts from the file's state; a headless run has nobody to revert, so it keeps none.
    if (ZelSysApp* pApp = ZelSysApp::Get(); pApp != nullptr && pApp->IsHeadless())
        return;
    // States kept from the previous document would belong to generators that no longer exist, so
    // the map is emptied before the new ones are stored.
    m_mapSavedStates.clear();
    for (CGenerator* pGenerator : m_model.GetGenerators())
        SerializeObjectToMemory(pGenerator);
}

// Shared by SaveModel and SaveBackup. Returns false when the target is empty or the serialiser is
// taken, without writing. It sets the saving flag but leaves clearing it to the caller, since
// SaveModel still takes snapshots while the flag is up.
bool CTreeDocument::WriteModelFile(const QString& strTarget)
{
    bool bSaved = false;
    if (!strTarget.isEmpty() && AcquireSerializer())
    {
        m_bSaving = 1;
        m_strIoFolder = FolderOf(strTarget);
        m_strLastFolder = m_strIoFolder;
        {
            ZelMasterXMLInterface xml;
            CNumericLocaleScope locale;
            WriteRootElement(xml);
            // The root element is written under the lock; the body's object records take the
            // serialiser one by one and would find it busy if it were still held.
            ReleaseSerializer();
            WriteModelBody(xml);
            // The old file is replaced only once the new one is completely on disk.
            bSaved = xml.Save(strTarget.toUtf8().constData(), true);
        }
        m_strIoFolder.clear();
        ReleaseSerializer();
    }
    return bSaved;
}

// Writes a copy without touching the document's name, changed flag or saved undo depth, so the
// user's work still counts as unsaved afterwards. The save options are swapped for defaults during
// the write and then put back.
bool CTreeDocument::SaveBackup(const QString& strPath)
{
    const SSaveOptions previous = m_saveOptions;
    m_saveOptions = SSaveOptions();
    // The replacement works in place, so it is done on a copy of the constant path.
    const bool bSaved = WriteModelFile(QString(strPath).replace(QLatin1Char('\\'), QLatin1Char('/')));
    m_bSaving = 0;
    m_saveOptions = previous;
    return bSaved;
}

// Saves under the given path, or under the document's own name when the path is empty. With
// neither, WriteModelFile refuses the empty target and the error message is shown. Name, changed
// flag and undo depth move on after a successful write and stay as they were after a failed one.
bool CTreeDocument::SaveModel(const QString& strPath, const SSaveOptions* pOptions)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    m_saveOptions = pOptions != nullptr ? *pOptions : SSaveOptions();

    CAssets* pAssets = m_model.GetAssets();
    if (pAssets != nullptr)
    {
        std::vector<std::string> astrMissing;
        // Missing mesh files produce warnings but do not stop the save.
        pAssets->ListMissingMeshFiles(astrMissing);
        for (const std::string& strMissing : astrMissing)
            ZelSysApp::PrintMessage(pApp, "<warning>Unembedded mesh data detected: %s\n", strMissing.c_str());
    }

    QString strTarget = strPath.isEmpty() ? m_strFileName : strPath;
    strTarget.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const bool bSaved = WriteModelFile(strTarget);
    // The options are for the file only: the snapshots below keep the document's own paths and
    // copy nothing (with no folder to copy into, a package copy would land in the working folder).
    const bool bDeselect = pOptions != nullptr;
    m_saveOptions.Reset();

    if (bSaved)
    {
        m_strFileName = strTarget;
        SetName(strTarget);
        m_bChanged = false;
        m_nSavedUndoDepth = std::ptrdiff_t(m_aUndoSteps.size());
        UpdateTitle();
        // The file now names the unit written into it.
        m_model.SetFileSceneUnit(pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f);
        // Revert now goes back to the state just saved, so the snapshots from the load or the
        // previous save are replaced.
        m_mapSavedStates.clear();
        for (CGenerator* pGenerator : m_model.GetGenerators())
            SerializeObjectToMemory(pGenerator);
    }
    else
    {
        ZelSysApp::PrintMessage(pApp, "<alert>There was an error saving to the file [%s]\n",
                                strTarget.toUtf8().constData());
    }

    if (bDeselect && pApp != nullptr)
        pApp->DeselectAll();
    m_bSaving = 0;
    return bSaved;
}

// Writes everything below the root. Reading goes by record name, but the order of the nodes among
// themselves matters, because children are attached to parents that must already exist.
void CTreeDocument::WriteModelBody(ZelMasterXMLInterface& xml)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // A tree that does not embed its geometry leaves out the nodes its generators rebuild alike.
    m_bSmartSave = m_model.GetTreeBoolOptionInverse() ? 1 : 0;
    if (m_bSmartSave != 0)
    {
        xml.SetChildBool("SmartSave", true);
        // Has to run before the node walk at the end, which tests the smart-save state to decide
        // where to stop.
        if (CNode* pStart = m_model.GetStartNode())
            pStart->MarkUnedited();
    }

    xml.SetChildBool("RecoverWindFromV8", false);
    xml.SetChildFloat("SceneUnitScale", pApp != nullptr ? pApp->GetSceneUnitsScale() : 6.0f);

    xml.BeginChild("Statistics");
    xml.SetChildInt("TotalTriangles", GetTotalTriangles());
    SBox box;
    m_model.GetBoundingBox(box);
    // An empty model can have an invalid box; it is stored as zeros so the attributes hold
    // ordinary numbers.
    if (!box.IsValid())
        box = SBox(SVector3{0.0f, 0.0f, 0.0f}, SVector3{0.0f, 0.0f, 0.0f});
    xml.BeginChild("Bounds");
    xml.SetAttributeFloat("MinX", box.m_vecMin.x);
    xml.SetAttributeFloat("MinY", box.m_vecMin.y);
    xml.SetAttributeFloat("MinZ", box.m_vecMin.z);
    xml.SetAttributeFloat("MaxX", box.m_vecMax.x);
    xml.SetAttributeFloat("MaxY", box.m_vecMax.y);
    xml.SetAttributeFloat("MaxZ", box.m_vecMax.z);
    xml.ExitChild();
    xml.ExitChild();

    WriteTreeInfo(xml);
    // The library shows the picture without loading the model; backups need none.
    if (pApp != nullptr && !pApp->IsAutoSaving() && !pApp->SkipsThumbnail())
    {
        const std::vector<std::uint8_t> auThumbnail = pApp->RenderDocumentThumbnail(this);
        // An empty picture leaves out both entries, so a size never stands in the file without its
        // data.
        if (!auThumbnail.empty())
        {
            xml.SetChildInt("ThumbnailSize", int(auThumbnail.size()));
            xml.SetChildBinary("Thumbnail", auThumbnail.data(), auThumbnail.size());
        }
    }
    WriteCoreCollisionObjects(xml);
    SerializeCollisionDialogSettings(xml, true);
    xml.BeginChild("DrawFlags8");
    xml.SetChildInt("DrawFlags", int(m_model.GetDrawFlags()));
    xml.ExitChild();
    SerializeQuickSaveSettings(xml, true);

    WriteObject(this, xml, 0, false);
    if (ZelLight* pLight = m_model.GetLight())
        WriteObject(pLight, xml, 0, false);
    WriteObject(m_model.GetFan(), xml, 0, false);
    if (CAssets* pAssets = m_model.GetAssets())
        WriteObject(pAssets, xml, 0, false);
    if (CRuleScript* pRules = m_model.GetRuleScript(); pRules != nullptr && !IsEmptyRuleScript(*pRules))
        WriteObject(pRules, xml, 0, false);
    for (CForceObject* pForce : m_model.GetForces())
        WriteObject(pForce, xml, 0, false);
    for (CGenerator* pGenerator : m_model.GetGenerators())
        WriteObject(pGenerator, xml, 0, false);
    for (CLink* pLink : m_model.GetLinks())
        WriteObject(pLink, xml, 0, false);
    for (const auto* pList : {&m_model.GetCollisionObjects(), &m_model.GetSceneCameras(), &m_model.GetProjectors(),
                              &m_model.GetGeoCaptures()})
    {
        for (ZelDisplayObject* pObject : *pList)
            WriteObject(pObject, xml, 0, false);
    }
    if (m_saveOptions.m_bWriteTextureFormat)
    {
        xml.BeginChild("AVE");
        xml.SetChildString("TextureSaveFormat", DocumentFilesToUtf8(m_strTextureSaveFormat));
        xml.ExitChild();
    }

    // Root first, then breadth first, so that every parent is read before its children.
    std::deque<CNode*> queue;
    if (CNode* pStart = m_model.GetStartNode())
        queue.push_back(pStart);
    while (!queue.empty())
    {
        CNode* pNode = queue.front();
        queue.pop_front();
        WriteObject(pNode, xml, 0, false);
        // The marked node itself has been written by now; what is left out is everything beneath
        // it.
        if (m_bSmartSave != 0 && pNode->TestState(CNode::NS_SMART_SAVE))
            continue;
        for (ZelDisplayObject* pChild : pNode->GetChildList())
        {
            if (pChild != nullptr && pChild->IsNode())
                queue.push_back(static_cast<CNode*>(pChild));
        }
    }
}

// Adds up in 64 bits and clamps before narrowing: a sum of 2500000000 is reported as 2147483647
// instead of turning negative.
int CTreeDocument::GetTotalTriangles() const
{
    std::uint64_t uTotal = 0;
    for (CGenerator* pGenerator : m_model.GetGenerators())
        uTotal += pGenerator->CountPolygons();
    return int(std::min<std::uint64_t>(uTotal, std::uint64_t(INT32_MAX)));
}

// Starts from the information held by the start node and overwrites four keys with values worked
// out now, so entries of the same name from the node do not survive.
void CTreeDocument::WriteTreeInfo(ZelMasterXMLInterface& xml)
{
    std::map<QString, QString> mapInfo;
    if (auto* pStart = dynamic_cast<CStartNode*>(m_model.GetStartNode()))
        mapInfo = pStart->GetTreeInformation();
    const int nTriangles = GetTotalTriangles();
    const QString strTitle = QStringLiteral(" Rudedov %1.%2.%3 ").arg(10).arg(1).arg(0);
    QString strTrimmed = strTitle;
    // Trims the end alone, which gives " Rudedov 10.1.0" with its leading space kept.
    while (!strTrimmed.isEmpty() && QStringLiteral("\t\n\r ").contains(strTrimmed.back()))
        strTrimmed.chop(1);
    mapInfo[QStringLiteral("PolygonsAccurate")] = QString::asprintf("%d", nTriangles);
    mapInfo[QStringLiteral("Polygons")] = FormatCompactCount(nTriangles);
    mapInfo[QStringLiteral("Rudedov")] = strTrimmed;
    mapInfo[QStringLiteral("Date")] = QDate::currentDate().toString(Qt::TextDate);

    // Keys in ascending byte order.
    std::map<std::string, std::string> mapBytes;
    for (const auto& [strKey, strValue] : mapInfo)
        mapBytes[DocumentFilesToUtf8(strKey)] = DocumentFilesToUtf8(strValue);
    xml.BeginChild("TreeInfo");
    for (const auto& [strKey, strValue] : mapBytes)
    {
        xml.BeginChild("Item");
        xml.SetAttributeString("Key", strKey);
        xml.SetAttributeString("Value", strValue);
        xml.ExitChild();
    }
    xml.ExitChild();
}

void CTreeDocument::WriteCoreCollisionObjects(ZelMasterXMLInterface& xml)
{
    // The shapes again, in world space, for readers that do not know collision object records.
    xml.BeginChild("CoreCollisionObjects");
    for (ZelDisplayObject* pObject : m_model.GetCollisionObjects())
    {
        auto* pCollision = dynamic_cast<CCollisionObject*>(pObject);
        if (pCollision == nullptr)
            continue;
        SVector3 vecCentre;
        SVector3 vecEnd;
        float fRadius = 0.0f;
        bool bCapsule = false;
        QString strUserData;
        // The end point has meaning for a capsule alone, so a sphere is written with one position
        // and no second one.
        pCollision->GetShape(vecCentre, fRadius, bCapsule, vecEnd, strUserData);
        xml.BeginChild(bCapsule ? "Capsule" : "Sphere");
        auto writePoint = [&xml](const char* pName, const SVector3& vecPoint) {
            xml.BeginChild(pName);
            xml.SetAttributeFloat("X", vecPoint.x);
            xml.SetAttributeFloat("Y", vecPoint.y);
            xml.SetAttributeFloat("Z", vecPoint.z);
            xml.ExitChild();
        };
        writePoint("Position", vecCentre);
        if (bCapsule)
            writePoint("Position2", vecEnd);
        xml.SetChildFloat("Radius", fRadius);
        if (!strUserData.isEmpty())
            xml.SetChildString("UserData", DocumentFilesToUtf8(strUserData));
        xml.ExitChild();
    }
    xml.ExitChild();
}

// One method for both directions, so the names in the two halves must stay in step; a name changed
// on one side would silently stop being read.
void CTreeDocument::SerializeCollisionDialogSettings(ZelMasterXMLInterface& xml, bool bWrite)
{
    SGenerateCollisionSettings& settings = GetModel().GetGenerateCollisionSettings();
    if (bWrite)
    {
        xml.BeginChild("GenerateCollisionDialog8");
        xml.SetChildBool("ClearExisting", settings.m_bClearExisting);
        xml.SetChildBool("Capsules", settings.m_bCapsules);
        xml.SetChildInt("BranchCapsules", settings.m_nBranchCapsules);
        xml.SetChildFloat("EncompassPercentage", settings.m_fEncompassPercentage);
        xml.SetChildBool("Spheres", settings.m_bSpheres);
        xml.SetChildInt("LeafSpheres", settings.m_nLeafSpheres);
        xml.SetChildFloat("LeafEncompassPercentage", settings.m_fLeafEncompassPercentage);
        xml.SetChildBool("SphereLeaves", settings.m_bSphereLeaves);
        xml.SetChildBool("SphereForces", settings.m_bSphereForces);
        xml.SetChildBool("SphereZones", settings.m_bSphereZones);
        xml.ExitChild();
        return;
    }
    if (!xml.EnterChild("GenerateCollisionDialog8"))
        return;
    // Each current value serves as its own default, so an entry absent from the file keeps the
    // setting in force instead of resetting it.
    settings.m_bClearExisting = xml.GetChildBool("ClearExisting", settings.m_bClearExisting);
    settings.m_bCapsules = xml.GetChildBool("Capsules", settings.m_bCapsules);
    settings.m_nBranchCapsules = xml.GetChildInt("BranchCapsules", settings.m_nBranchCapsules);
    settings.m_fEncompassPercentage = xml.GetChildFloat("EncompassPercentage", settings.m_fEncompassPercentage);
    settings.m_bSpheres = xml.GetChildBool("Spheres", settings.m_bSpheres);
    settings.m_nLeafSpheres = xml.GetChildInt("LeafSpheres", settings.m_nLeafSpheres);
    settings.m_fLeafEncompassPercentage =
        xml.GetChildFloat("LeafEncompassPercentage", settings.m_fLeafEncompassPercentage);
    settings.m_bSphereLeaves = xml.GetChildBool("SphereLeaves", settings.m_bSphereLeaves);
    settings.m_bSphereForces = xml.GetChildBool("SphereForces", settings.m_bSphereForces);
    settings.m_bSphereZones = xml.GetChildBool("SphereZones", settings.m_bSphereZones);
    xml.ExitChild();
}

void CTreeDocument::SerializeQuickSaveSettings(ZelMasterXMLInterface& xml, bool bWrite)
{
    if (bWrite)
    {
        xml.BeginChild("QuickSaveSettings2");
        for (const auto& [strType, strOptions] : m_mapQuickSave)
        {
            xml.BeginChild("QuickSave");
            xml.SetAttributeString("Type", DocumentFilesToUtf8(strType));
            xml.SetAttributeString("Options", DocumentFilesToUtf8(strOptions));
            xml.ExitChild();
        }
        xml.ExitChild();
        return;
    }
    if (!xml.EnterChild("QuickSaveSettings2"))
        return;
    // Cleared once the record is known to exist. A file without the record therefore keeps the
    // present settings, while an empty record removes them all.
    m_mapQuickSave.clear();
    if (xml.EnterFirstChild())
    {
        do
        {
            if (!xml.IsName("QuickSave"))
                continue;
            // The marker tells a missing attribute from an empty one: an entry with empty options
            // is kept, an entry lacking either attribute is dropped. If a type occurs twice, the
            // later entry wins.
            const std::string strType = xml.GetAttributeString("Type", "@@@");
            const std::string strOptions = xml.GetAttributeString("Options", "@@@");
            if (strType != "@@@" && strOptions != "@@@")
                m_mapQuickSave[QString::fromStdString(strType)] = QString::fromStdString(strOptions);
        } while (xml.NextSibling());
        xml.ExitChild();
    }
    xml.ExitChild();
}

// Saves under the next number in the series and refuses rather than overwrite an existing file. A
// gap is not searched for: if "oak_002.avp" exists, saving from "oak_001.avp" stops with a
// message.
bool CTreeDocument::SaveIncremental()
{
    ZelSysApp* pApp = ZelSysApp::Get();
    if (m_strFileName.isEmpty())
    {
        ZelSysApp::PrintMessage(pApp, "<alert>Cannot save incremental version with no current save file.\n");
        UpdateTitle();
        return false;
    }
    const QString strNewName = MakeIncrementalFileName(m_strFileName);
    if (QFileInfo::exists(strNewName))
    {
        ZelSysApp::PrintMessage(pApp, "<alert>Incremented file already exists. File not saved.\n");
        UpdateTitle();
        return false;
    }
    // On success SaveModel makes the new name the document's own, so the next call counts on from
    // it: "oak_001.avp" now, "oak_002.avp" after that.
    const bool bSaved = SaveModel(strNewName, nullptr);
    if (bSaved)
    {
        m_bChanged = false;
        m_nSavedUndoDepth = std::ptrdiff_t(m_aUndoSteps.size());
    }
    UpdateTitle();
    return bSaved;
}
