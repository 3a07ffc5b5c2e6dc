/*
 * Saves the selected generators, with the links between them, as a template file and reads such a
 * file back into the model. A save shifts levels so that the template starts at level 1, and a
 * load shifts them down again below the generator it is added to. A load runs in a fixed order:
 * open and check the file, read generators and then links, shift the levels, link loose generators
 * to the parent, and refresh the views. With two or more generators selected the file is loaded
 * once per parent. The passes share m_bReading, m_strIoFolder and m_mapGuidText, which are set for
 * a load and reset after it.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CNumericLocaleScope.h"
#include "nodes/CNode.h"
#include "model/generators/CLink.h"

#include <QFileInfo>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace
{
// AddUndo renames a step to "multiple actions" once a different description arrives, so every
// record of a load has to pass this same text.
const QString kstrLoadTemplateUndo = QStringLiteral("load template");

const char* SeverityOf(bool bInternal)
{
    return bInternal ? "<error>" : "<alert>";
}
} // namespace

// An empty path, a refused serializer and a failed write all end in the same message and a false
// result. A selection with no usable generator still writes a file, holding just the root element.
bool CTreeDocument::SaveAsTemplate(const QString& strPath)
{
    bool bSaved = false;
    if (!strPath.isEmpty() && AcquireSerializer())
    {
        m_bSaving = 1;
        m_strIoFolder = FolderOf(strPath);
        {
            ZelMasterXMLInterface xml;
            CNumericLocaleScope locale;
            WriteRootElement(xml);
            ReleaseSerializer();

            // The root generator never goes into a template; the shallowest of the others get level 1.
            std::set<const CGenerator*> setTemplate;
            std::int32_t nLowest = 0;
            for (const CGenerator* pGenerator : m_model.GetGenerators())
            {
                if (pGenerator == nullptr || !pGenerator->IsSelected() ||
                    pGenerator->GetTypeKey() == QLatin1String("Tree"))
                    continue;
                // The first accepted generator seeds the minimum; starting from the initial 0
                // would keep it at 0. Selected levels 3, 4 and 6 give nLowest 3 and an offset of 1
                // - 3 = -2, so they are stored as 1, 2 and 4.
                nLowest = setTemplate.empty() ? pGenerator->GetLevel() : std::min(nLowest, pGenerator->GetLevel());
                setTemplate.insert(pGenerator);
            }
            // Walks the model's list again instead of the set, because the set is ordered by
            // pointer and would make the record order depend on memory addresses.
            for (CGenerator* pGenerator : m_model.GetGenerators())
            {
                if (setTemplate.count(pGenerator) != 0)
                    WriteObject(pGenerator, xml, 1 - nLowest, true);
            }
            // A link with one end outside the template is left out, since the file would hold no
            // generator for that end.
            for (CLink* pLink : m_model.GetLinks())
            {
                if (setTemplate.count(pLink->GetSource()) != 0 && setTemplate.count(pLink->GetTarget()) != 0)
                    WriteObject(pLink, xml, 0, true);
            }
            bSaved = xml.Save(strPath.toUtf8().constData(), true);
        }
        m_strIoFolder.clear();
        ReleaseSerializer();
    }
    if (!bSaved)
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<alert>There was an error saving to the file [%s]\n",
                                strPath.toUtf8().constData());
    m_bSaving = 0;
    return bSaved;
}

// bMessageGiven is set on each failure and left alone on success, so the caller sets it to false
// beforehand and can tell whether the user has already been told.
bool CTreeDocument::OpenTemplateFile(ZelMasterXMLInterface& xml, const QString& strPath, bool bInternal,
                                     bool& bMessageGiven)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray path = strPath.toUtf8();
    if (!QFileInfo(strPath).isFile())
    {
        ZelSysApp::PrintMessage(pApp, "%sFile [%s] cannot be found.\n", SeverityOf(bInternal), path.constData());
        bMessageGiven = true;
        return false;
    }
    // The whole file is parsed and its root checked before the model is touched, so a damaged or
    // foreign file changes nothing.
    if (!xml.Load(path.constData()) || xml.GetRootName() != "Arborvane")
    {
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is not a valid Arborvane template file.\n",
                                path.constData());
        bMessageGiven = true;
        return false;
    }
    return true;
}

// Notes the object as created, so undoing the step deletes it. The first call opens a step and
// later calls join it while it is pending. AddUndo refuses to record while m_bSerializing is set.
// Objects that are not property containers are passed over.
void CTreeDocument::RecordAddedObject(ZelBase* pObject, const QString& strDescription)
{
    auto* pContainer = dynamic_cast<ZelPropertyContainer*>(pObject);
    if (pContainer == nullptr)
        return;
    // The flag is lowered just for AddUndo and then put back to its earlier value, because the
    // caller is still in the middle of a load.
    const std::uint8_t bReading = m_bReading;
    m_bReading = 0;
    AddUndo(pContainer, strDescription, true);
    m_bReading = bReading;
}

// Appends the generators to apRead in file order; links are read but not returned. The GUID map is
// left filled, and the caller clears it once the generators are attached.
void CTreeDocument::ReadTemplateRecords(ZelMasterXMLInterface& xml, bool bRecordUndo, std::vector<CGenerator*>& apRead)
{
    xml.GoToRoot();
    m_fFormatVersion = xml.GetAttributeFloat("Version", kfFormatVersion);
    m_mapGuidText.clear();
    // Generators first: links find their ends among them by GUID text.
    for (const char* pCollection : {"Generators", "Links"})
    {
        // The std::string makes this a comparison of text; two const char pointers would be
        // compared by address.
        const char* pElement = std::string(pCollection) == "Generators" ? "Generator" : "Link";
        if (!xml.EnterChild(pCollection))
            continue;
        if (xml.EnterFirstChild())
        {
            do
            {
                // In a do-while loop, continue goes on to the NextSibling test, so a foreign or
                // unreadable record is skipped without ending the loop.
                if (!xml.IsName(pElement))
                    continue;
                ZelBase* pObject = ReadObject(xml, false, false, nullptr, nullptr);
                if (pObject == nullptr)
                    continue;
                auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
                if (pGenerator != nullptr)
                    apRead.push_back(pGenerator);
                if (!bRecordUndo)
                    continue;
                // Names are made unique on the undoable path; an internal load keeps those stored
                // in the file.
                if (pGenerator != nullptr)
                    pGenerator->SetName(m_model.MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
                RecordAddedObject(pObject, kstrLoadTemplateUndo);
            } while (xml.NextSibling());
            xml.ExitChild();
        }
        xml.ExitChild();
    }
}

// Must run after the links of the file are read, because HasLinkTo is what separates the
// template's own children from its loose generators. Without a parent, or with one that takes no
// child generators, the generators stay unlinked.
void CTreeDocument::AttachTemplateGenerators(CGenerator* pParent, const std::vector<CGenerator*>& apRead)
{
    if (pParent == nullptr)
        return;
    const CNode* pTemplate = pParent->GetTemplateNode();
    if (pTemplate == nullptr || !pTemplate->AcceptsChildGenerators())
        return;
    for (CGenerator* pGenerator : apRead)
    {
        // Generators the template grows on each other keep their own parents.
        if (m_model.HasLinkTo(pGenerator))
            continue;
        CLink* pLink = m_model.CreateLink(pParent, pGenerator);
        if (pLink == nullptr)
            continue;
        // Set outright rather than shifted: a loose generator stored at level 2 and loaded under a
        // parent at level 2 arrives here with level 4 and becomes 3.
        pGenerator->SetLevel(pParent->GetLevel() + 1);
        RecordAddedObject(pLink, kstrLoadTemplateUndo);
        pGenerator->SetEverBeenLinked(true);
    }
}

// Failed loads call this too, since they have already cleared the selection by then and the panes
// must hear of it.
void CTreeDocument::RefreshAfterAddingObjects()
{
    if (CNode* pStart = m_model.GetStartNode())
        pStart->Invalidate();
    m_model.OnMaterialListChanged(true, true);
    m_model.OnMeshAssetsChanged(true, true);
    m_model.OnDisplacementAssetsChanged(true, true);
    m_model.RefreshProjectors();
    // The new objects stay selected; the panes are told what the selection now is.
    if (ZelSysApp* pApp = ZelSysApp::Get())
    {
        pApp->SelectionChanged(false);
        pApp->RequestPropertyBarRefresh(true, false);
    }
}

// An internal load ignores the selection: nothing is attached, levels stay as stored and no undo
// is recorded. Otherwise one selected generator becomes the parent, and two or more hand over to
// LoadTemplateOntoSelection.
bool CTreeDocument::LoadTemplate(const QString& strPath, bool bInternal, bool bKeepSelection,
                                 std::vector<CGenerator*>* pLoaded)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray path = strPath.toUtf8();

    CGenerator* pAttach = nullptr;
    std::int32_t nHighest = 0;
    if (!bInternal)
    {
        std::vector<CGenerator*> apSelected;
        m_model.GetSelectedGenerators(apSelected);
        if (apSelected.size() >= 2)
            return LoadTemplateOntoSelection(strPath, apSelected);
        for (const CGenerator* pGenerator : apSelected)
            nHighest = std::max(nHighest, pGenerator->GetLevel());
        if (apSelected.size() == 1)
            pAttach = apSelected.front();
    }
    // The parent and its level were taken above because this call empties the selection they come
    // from.
    m_model.SetAllSelected(false, false);

    if (!AcquireSerializer())
    {
        ZelSysApp::PrintMessage(pApp, "%sFile [%s] is invalid or corrupt.\n", SeverityOf(bInternal),
                                path.constData());
        RefreshAfterAddingObjects();
        return false;
    }

    bool bLoaded = false;
    m_bReading = 1;
    m_strIoFolder = FolderOf(strPath);
    {
        ZelMasterXMLInterface xml;
        CNumericLocaleScope locale;
        bool bMessageGiven = false;
        bLoaded = OpenTemplateFile(xml, strPath, bInternal, bMessageGiven);
        if (bLoaded)
        {
            // Each record read takes the guard itself.
            ReleaseSerializer();
            std::vector<CGenerator*> apRead;
            ReadTemplateRecords(xml, !bInternal, apRead);
            // Has to come before attaching. Under a parent at level 2, stored levels 1 and 2
            // become 3 and 4; shifted afterwards, a generator just attached at level 3 would end
            // up at 5.
            for (CGenerator* pGenerator : apRead)
                pGenerator->SetLevel(pGenerator->GetLevel() + nHighest);
            for (CGenerator* pGenerator : apRead)
            {
                if (!bKeepSelection)
                    pGenerator->SetSelected(true);
                if (pLoaded != nullptr)
                    pLoaded->push_back(pGenerator);
            }
            AttachTemplateGenerators(pAttach, apRead);
            m_mapGuidText.clear();
        }
    }
    m_strIoFolder.clear();
    ReleaseSerializer();
    if (bLoaded)
        m_model.RefreshGeneratorReferences();

    m_bReading = 0;
    RefreshAfterAddingObjects();
    return bLoaded;
}

// Gives each parent its own copy of the template by parsing the file anew in every pass. The
// result is that of the last pass that got the serializer.
bool CTreeDocument::LoadTemplateOntoSelection(const QString& strPath, const std::vector<CGenerator*>& apSelected)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray path = strPath.toUtf8();
    std::vector<CGenerator*> apAll;
    bool bLastRead = false;
    bool bMessageGiven = false;

    for (CGenerator* pParent : apSelected)
    {
        // apSelected is the caller's own list, so changing the live selection here does not
        // disturb the loop.
        m_model.SetAllSelected(false, false);
        pParent->SetSelected(true);
        // A refused serializer skips just this parent; bLastRead and bMessageGiven keep what an
        // earlier pass left in them.
        if (!AcquireSerializer())
            continue;

        m_bReading = 1;
        m_strIoFolder = FolderOf(strPath);
        bool bStop = false;
        {
            ZelMasterXMLInterface xml;
            CNumericLocaleScope locale;
            bMessageGiven = false;
            bLastRead = OpenTemplateFile(xml, strPath, false, bMessageGiven);
            if (bLastRead)
            {
                ReleaseSerializer();
                std::vector<CGenerator*> apRead;
                ReadTemplateRecords(xml, true, apRead);
                for (CGenerator* pGenerator : apRead)
                {
                    // Each copy is shifted by its own parent's level: under parents at levels 1
                    // and 3, a generator stored at level 1 lands at 2 and 4.
                    pGenerator->SetLevel(pGenerator->GetLevel() + pParent->GetLevel());
                    apAll.push_back(pGenerator);
                }
                AttachTemplateGenerators(pParent, apRead);
                m_mapGuidText.clear();
            }
            else
            {
                // The next pass would only read the same file again.
                bStop = true;
            }
        }
        m_strIoFolder.clear();
        ReleaseSerializer();
        m_bReading = 0;
        if (bStop)
            break;
    }

    if (bLastRead)
    {
        // Selecting has to wait until the loop is over, because each pass clears the selection and
        // would drop the copies made before it.
        m_model.SetAllSelected(false, false);
        for (CGenerator* pGenerator : apAll)
            pGenerator->SetSelected(true);
        m_model.RefreshGeneratorReferences();
    }
    else if (!bMessageGiven)
    {
        // Reached when no pass got the serializer, as OpenTemplateFile reports its own failures.
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is invalid or corrupt.\n", path.constData());
    }
    RefreshAfterAddingObjects();
    return bLastRead;
}
