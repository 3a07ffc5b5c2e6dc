/*
 * Converts model objects to XML records and back, for files, generator states kept in memory and
 * snapshots. WriteObject chooses the element for an object, writes its identity and common part,
 * and leaves the values to WriteProperties. ReadObject goes the other way: it finds or creates the
 * object a record stands for, with a helper for nodes, generators and links, and then
 * ReadCommonPart and ReadProperties fill it. Records refer to each other by GUID, resolved partly
 * through m_mapGuidText, so generators have to be read before the nodes and links that name them.
 * Both directions run under the serializer guard and take file paths relative to m_strIoFolder
 * when it is set.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/CUvPatchProperty.h"
#include "framework/ZelBezierSpline.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelMultiProperty.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CNumericLocaleScope.h"
#include "model/document/SDocumentCollection.h"
#include "model/document/SImportContext.h"
#include "model/rules/CRuleScript.h"
#include "nodes/CNode.h"
#include "scene/helpers/CCollisionObject.h"
#include "scene/wind/CFan.h"
#include "scene/forces/CForceObject.h"
#include "scene/helpers/CGeoCapture.h"
#include "scene/helpers/CProjector.h"
#include "scene/helpers/CSceneCamera.h"
#include "scene/helpers/ZelLight.h"
#include "model/generators/CLink.h"

#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace
{

// What a missing text value reads as: no GUID decodes it and no lookup finds it.
const char* const kpUnknown = "&$UNKNOWN&$";

// A scene object made for a record counts as created by the read.
template <typename TObject> ZelDisplayObject* CreateRecordObject(TObject* pObject, ZelBase*& pCreated)
{
    // A null from the factory passes through as null in both results, which leads ReadObject to
    // its left-out message.
    pCreated = pObject;
    return pObject;
}

std::string RecordToUtf8(const QString& strText)
{
    return strText.toStdString();
}

QString FromUtf8(const std::string& strText)
{
    return QString::fromStdString(strText);
}

// The GUID's raw bytes are stored as Base64 text. That text also serves as the key of
// m_mapGuidText when records are read.
void WriteGuid(ZelMasterXMLInterface& xml, const char* pName, const SGUID& guid)
{
    std::string strText;
    Base64Encode(&guid, sizeof(guid), strText);
    xml.SetChildString(pName, strText);
}

// Enters the collection element when the cursor already has one, else creates it.
void EnterOrBegin(ZelMasterXMLInterface& xml, const char* pName)
{
    if (!xml.EnterChild(pName))
        xml.BeginChild(pName);
}

bool Contains(const std::vector<ZelDisplayObject*>& apObjects, const ZelBase* pObject)
{
    return std::find(apObjects.begin(), apObjects.end(), pObject) != apObjects.end();
}

// "Displacement" followed, later in the name, by "Source": a displacement map reference.
bool IsDisplacementReference(const QString& strName)
{
    // The search for "Source" starts 12 characters on, the length of "Displacement", so
    // "Displacement:Bark:Source" matches while "Source:Displacement" does not.
    const qsizetype nAt = strName.indexOf(QLatin1String("Displacement"));
    return nAt >= 0 && strName.indexOf(QLatin1String("Source"), nAt + 12) >= 0;
}

// Every hexadecimal digit shifts the value by four bits; any other character shifts without adding.
quint32 ParseColorText(const std::string& strText)
{
    // "ff8000" gives 0xff8000, and "1g" gives 16, since the g shifts without adding. Empty text
    // gives 0. With more than eight digits the unsigned value wraps and only the last eight count.
    quint32 uValue = 0;
    for (const char ch : strText)
    {
        quint32 uDigit = 0;
        if (ch >= '0' && ch <= '9')
            uDigit = quint32(ch - '0');
        else if (ch >= 'A' && ch <= 'F')
            uDigit = quint32(ch - 'A' + 10);
        else if (ch >= 'a' && ch <= 'f')
            uDigit = quint32(ch - 'a' + 10);
        uValue = uValue * 16 + uDigit;
    }
    return uValue;
}

// Property names of one object looked up once per record instead of once per property; properties
// made during the read (multi-property rows) are found by a scan past the map. The map is made at
// the first look-up: most nodes' records hold no properties at all.
class SPropertyFinder
{
public:
    // Only a reference is kept, so the container has to outlive the finder.
    explicit SPropertyFinder(ZelPropertyContainer& container) : m_container(container) {}

    ZelProperty* Find(const QString& strName)
    {
        if (!m_bMapped)
            MapProperties();
        const auto it = m_mapProperties.find(strName);
        if (it != m_mapProperties.end())
            return it->second;
        // Properties appended after mapping sit at or past the map's size. With 40 properties
        // mapped and 3 row properties added, the scan covers indices 40 to 42. Null entries and
        // repeated names make the map smaller than the list, which only starts the scan earlier.
        for (int i = int(m_mapProperties.size()); i < m_container.GetPropertyCount(); ++i)
        {
            ZelProperty* pProperty = m_container.GetProperty(i);
            if (pProperty != nullptr && pProperty->GetName() == strName)
                return pProperty;
        }
        // The container's own search is the last resort, for a name that neither the map nor the
        // tail of the list holds.
        return m_container.FindProperty(strName);
    }

private:
    void MapProperties()
    {
        m_mapProperties.reserve(size_t(std::max(m_container.GetPropertyCount(), 0)));
        for (int i = 0; i < m_container.GetPropertyCount(); ++i)
        {
            ZelProperty* pProperty = m_container.GetProperty(i);
            // emplace keeps the first entry, so among properties of the same name the one with the
            // lowest index is found.
            if (pProperty != nullptr)
                m_mapProperties.emplace(pProperty->GetName(), pProperty);
        }
        m_bMapped = true;
    }

    ZelPropertyContainer& m_container;
    // Hashed: an ordered map's lookups compared a long shared prefix ("Branch Motion:Level 1:...")
    // at every step down the tree.
    std::unordered_map<QString, ZelProperty*> m_mapProperties;
    bool m_bMapped = false;
};

// Compares sizes before reading, so files of different length are never loaded. A file that cannot
// be opened counts as different, which makes PackageFileProperty keep the reference to the
// original.
bool SameFileContent(const QString& strA, const QString& strB)
{
    QFile a(strA);
    QFile b(strB);
    return a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly) && a.size() == b.size() &&
           a.readAll() == b.readAll();
}

// A number the file holds as text; surrounding blanks are allowed. Locale-independent.
bool IsReadableNumber(std::string_view text, bool bInteger)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\n'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\n'))
        text.remove_suffix(1);
    // std::from_chars does not take a leading plus sign, so " +3.5 " is cut down to "3.5" first. A
    // lone "+" becomes empty and is refused.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    if (text.empty())
        return false;
    const char* pEnd = text.data() + text.size();
    // Whole numbers may also come written as decimals or in hexadecimal, as older files have them.
    if (bInteger && text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    {
        // The digits must reach the end of the text: "0x1F" is readable, "0x1G" is not. A bare
        // "0x" is too short for this branch and fails below, where parsing stops at the x.
        unsigned long long uValue = 0;
        const auto result = std::from_chars(text.data() + 2, pEnd, uValue, 16);
        return result.ec == std::errc() && result.ptr == pEnd;
    }
    // The same check serves whole numbers written as decimals, such as "12.0". "12abc" fails
    // because parsing stops before the end. "nan" and "inf" do pass here, and ReadProperties
    // refuses them with its own finite test.
    double dValue = 0.0;
    const auto result = std::from_chars(text.data(), pEnd, dValue);
    return result.ec == std::errc() && result.ptr == pEnd;
}
} // namespace

void CTreeDocument::WriteRootElement(ZelMasterXMLInterface& xml)
{
    const QString strVersion = QStringLiteral("%1.%2.%3 %4").arg(10).arg(1).arg(0).arg(QString());
    const QString strBuildInfo;
    // ImportFile refuses a file whose root element has another name, so the two places have to
    // agree.
    xml.NewDocument("Arborvane", "");
    xml.SetAttributeFloat("Version", m_fFormatVersion);
    // ImportFile reads this attribute back to tell whether a file comes from a newer version and
    // whether it needs the early-version repairs.
    xml.SetAttributeString("VersionString", RecordToUtf8(strVersion));
    xml.SetAttributeString("Title", RecordToUtf8(strBuildInfo + QStringLiteral(" Rudedov ") + strVersion));
    xml.SetAttributeString("BuildInfo", RecordToUtf8(strBuildInfo));
    xml.SetAttributeString("OS", "Windows");
}

// Writes one object as a record below the cursor's current element and leaves the cursor where it
// was. Objects of a repeated kind go into their collection element, single ones directly below the
// current element. nLevelOffset affects only the level stored for a generator. An object that fits
// no element is passed over without a message, so callers cannot tell from here whether a record
// was written.
void CTreeDocument::WriteObject(ZelBase* pObject, ZelMasterXMLInterface& xml, int nLevelOffset, bool bTemplate)
{
    if (!AcquireSerializer())
        return;
    if (pObject == nullptr)
    {
        // Each early return after the guard was taken has to give it back, or later reads and
        // writes would find the serializer busy.
        ReleaseSerializer();
        return;
    }

    const char* pCollection = nullptr;
    const char* pElement = nullptr;
    auto* pNode = dynamic_cast<CNode*>(pObject);
    auto* pGenerator = dynamic_cast<CGenerator*>(pObject);
    auto* pLink = dynamic_cast<CLink*>(pObject);
    auto* pAssets = dynamic_cast<CAssets*>(pObject);
    // Template mode skips this whole chain, which leaves only generators and links with an element
    // name; any other object is then not written.
    if (!bTemplate)
    {
        // The document and the model's single objects are recognised by address or class and leave
        // pCollection null, so their records stand outside any collection.
        if (pObject == this)
            pElement = "Window";
        else if (pObject == m_model.GetLight())
            pElement = "Light";
        else if (pAssets != nullptr)
            pElement = "Assets";
        else if (pObject != nullptr && pObject == m_model.GetFan())
            pElement = "Fan";
        else if (pObject != nullptr && pObject == m_model.GetRuleScript())
            pElement = "RuleScript";
        else if (dynamic_cast<CForceObject*>(pObject) != nullptr)
            pCollection = "Forces", pElement = "Force";
        else if (pNode != nullptr)
            pCollection = "Nodes", pElement = "Node";
        // These kinds are known by the model's lists they live in.
        else if (Contains(m_model.GetCollisionObjects(), pObject))
            pCollection = "CollisionObjects", pElement = "CollisionObject";
        else if (Contains(m_model.GetSceneCameras(), pObject))
            pCollection = "SceneCameras", pElement = "SceneCamera";
        else if (Contains(m_model.GetProjectors(), pObject))
            pCollection = "Projectors", pElement = "Projector";
        else if (Contains(m_model.GetGeoCaptures(), pObject))
            pCollection = "GeoCaptures", pElement = "GeoCapture";
    }
    if (pElement == nullptr && pGenerator != nullptr)
        pCollection = "Generators", pElement = "Generator";
    else if (pElement == nullptr && pLink != nullptr)
        pCollection = "Links", pElement = "Link";
    // The GUID, the Extra block and the values all come from the container interface, so an object
    // without it cannot have a record.
    auto* pContainer = dynamic_cast<ZelPropertyContainer*>(pObject);
    if (pElement == nullptr || pContainer == nullptr)
    {
        ReleaseSerializer();
        return;
    }

    // Successive calls share one collection element: writing three forces one after another gives
    // a single "Forces" with three children.
    if (pCollection != nullptr)
        EnterOrBegin(xml, pCollection);
    xml.BeginChild(pElement);

    // Identity of the kind.
    if (pAssets != nullptr)
    {
        pAssets->WriteXml(xml, m_saveOptions);
    }
    else if (pNode != nullptr)
    {
        xml.SetAttributeString("Type", RecordToUtf8(pNode->GetTypeKey()));
        // Owner and parent are stored as GUIDs, not by nesting. ReadNodeRecord needs both to be
        // resolvable when it meets the node, so a parent has to be written before its children.
        // Only the root of type "Tree" can be read back without a parent.
        if (CGenerator* pOwner = pNode->GetGenerator())
            WriteGuid(xml, "GeneratorGUID", pOwner->GetGUID());
        if (CNode* pParent = pNode->GetParentNode())
            WriteGuid(xml, "ParentGUID", pParent->GetGUID());
    }
    else if (pGenerator != nullptr)
    {
        CNode* pTemplate = pGenerator->GetTemplateNode();
        xml.SetAttributeString("Type", pTemplate != nullptr ? RecordToUtf8(pTemplate->GetTypeKey()) : std::string());
        // With an offset of 2, a generator at level 1 is stored as level 3.
        xml.SetChildInt("Level", nLevelOffset + pGenerator->GetLevel());
    }
    else if (pLink != nullptr)
    {
        // A missing end is simply not written; ReadLinkRecord then finds no generator for it and
        // leaves the link out.
        if (CGenerator* pSource = pLink->GetSource())
            WriteGuid(xml, "SourceGUID", pSource->GetGUID());
        if (CGenerator* pTarget = pLink->GetTarget())
            WriteGuid(xml, "TargetGUID", pTarget->GetGUID());
    }

    // Common part.
    if (pNode == nullptr || m_bSmartSave == 0)
        xml.SetChildString("Name", RecordToUtf8(pObject->GetName()));
    WriteGuid(xml, "GUID", pContainer->GetGUID());
    if (auto* pDisplay = dynamic_cast<ZelDisplayObject*>(pObject))
        xml.SetChildBool("Hidden", pDisplay->IsHidden());
    // The library has written its own content through WriteXml above and gets no Extra block.
    // ReadCommonPart accepts a record without one.
    if (pAssets == nullptr)
    {
        xml.BeginChild("Extra");
        // The object's own writer sees Extra as its root; an outer sub-root stays in charge.
        const bool bSubRoot = xml.SetSubRoot();
        pContainer->WriteExtraXml(xml);
        if (bSubRoot)
            xml.ClearSubRoot();
        xml.ExitChild();
    }
    xml.BeginChild("Properties");
    WriteProperties(pContainer, xml, bTemplate);
    xml.ExitChild();

    xml.ExitChild();
    if (pCollection != nullptr)
        xml.ExitChild();
    ReleaseSerializer();
}

// Writes a record for each saved property, holding its name and a value in the form its type
// needs. Action properties and unsaved ones are left out, and in template mode also those the
// generator omits from files. ReadProperties finds the properties again by name, so renaming a
// property cuts it off from the values in existing files.
void CTreeDocument::WriteProperties(ZelPropertyContainer* pContainer, ZelMasterXMLInterface& xml, bool bTemplate)
{
    auto* pGenerator = dynamic_cast<CGenerator*>(pContainer);
    for (int i = 0; i < pContainer->GetPropertyCount(); ++i)
    {
        ZelProperty* pProperty = pContainer->GetProperty(i);
        if (pProperty == nullptr || !pProperty->IsSaved() || pContainer->IsActionProperty(pProperty))
            continue;
        if (bTemplate && pGenerator != nullptr && pGenerator->IsPropertyOmittedFromFile(pProperty))
            continue;

        // The element name chosen from these casts tells ReadProperties which parser the record
        // needs.
        auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty);
        auto* pPatch = dynamic_cast<CUvPatchProperty*>(pProperty);
        auto* pMulti = dynamic_cast<ZelMultiProperty*>(pProperty);
        xml.BeginChild(pSpline != nullptr ? "SplineProperty" : pPatch != nullptr ? "UvPatchProperty" : "Property");
        xml.SetChildString("Name", RecordToUtf8(pProperty->GetName()));
        // ReadProperties adjusts the rows to this count, so that properties belonging to the rows
        // exist when their own records are looked up.
        if (pMulti != nullptr)
            xml.SetChildInt("MultiPropertyChildren", pMulti->GetRowCount());
        if (pSpline != nullptr)
        {
            pSpline->WriteXml(xml);
        }
        else if (pPatch != nullptr)
        {
            pPatch->WriteXml(xml);
        }
        else
        {
            switch (pProperty->GetType())
            {
            case PT_BOOLEAN:
                xml.SetChildBool("Value", pProperty->GetBool());
                break;
            case PT_INTEGER:
            {
                // In a template an id of 7 is stored as -2, while 0 and negative values pass
                // unchanged. Outside templates the id is written as it is.
                int nValue = pProperty->GetInt();
                // A template must not carry this model's displacement ids into another model.
                if (bTemplate && nValue >= 1 && IsDisplacementReference(pProperty->GetName()))
                    nValue = -2;
                xml.SetChildInt("Value", nValue);
                break;
            }
            case PT_REAL:
                xml.SetChildDouble("Value", pProperty->GetReal());
                break;
            case PT_STRING:
                xml.SetChildString("Value", RecordToUtf8(pProperty->GetString()));
                break;
            case PT_FILENAME:
            case PT_FOLDER:
            {
                const QString strPath = pProperty->GetString();
                // An empty path gets no Value element; the reader takes the missing element as an
                // empty string again.
                if (strPath.isEmpty())
                    break;
                // Folders are never copied into a package; their path is stored even when assets
                // are copied along.
                if (pProperty->GetType() == PT_FILENAME && m_saveOptions.m_bCopyAssets)
                {
                    xml.SetChildString("Value", RecordToUtf8(PackageFileProperty(strPath)));
                }
                else
                {
                    xml.SetChildString("Value", RecordToUtf8(MakeStoredPath(strPath)));
                }
                break;
            }
            case PT_COLOR:
            case PT_INTERP_COLOR:
                // The cast to unsigned keeps a minus sign out of the text: a raw value of -1
                // becomes "ffffffff", which ParseColorText turns back into the same 32 bits.
                xml.SetChildString("Value", RecordToUtf8(QString::number(quint32(pProperty->GetRawValue()), 16)));
                break;
            default:
                break;
            }
        }
        xml.ExitChild();
    }
}

// Puts a file into the folder being written and returns the text to store for it. Success gives
// the bare file name, which resolves against the same folder on reading. A refused or failed copy
// gives the ordinary stored path of the original and a message, so the document keeps a usable
// reference and the save goes on.
QString CTreeDocument::PackageFileProperty(const QString& strPath) const
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // A document may name any file; the package only takes images and meshes that load as such.
    const QString strRefusal = CAssets::CheckPackageFile(strPath, CAssets::EAssetFileKind::ImageOrMesh);
    if (!strRefusal.isEmpty())
    {
        ZelSysApp::PrintMessage(pApp,
                                "<warning>The file [%s] was not copied into the package: %s. The document refers "
                                "to it where it is.\n",
                                qPrintable(strPath), qPrintable(strRefusal));
        return MakeStoredPath(strPath);
    }
    // Both kinds of slash count, whichever comes last: "C:\maps/bark.png" gives "bark.png".
    // Without a separator both searches return -1, and mid(0) keeps the whole text.
    const qsizetype nSeparator =
        std::max(strPath.lastIndexOf(QLatin1Char('/')), strPath.lastIndexOf(QLatin1Char('\\')));
    const QString strBare = strPath.mid(nSeparator + 1);
    const QString strDestination = ZelSysApp::MakeAbsolutePathIn(m_strIoFolder, strBare);
    // A file of that name already there is used only when it is this one: a reference never ends
    // up on someone else's file.
    const bool bPlaced = QFileInfo::exists(strDestination)
                             ? SameFileContent(strPath, strDestination)
                             : (pApp != nullptr ? pApp->CopyFile(strPath, strDestination)
                                                : QFile::copy(strPath, strDestination));
    if (!bPlaced)
    {
        ZelSysApp::PrintMessage(pApp,
                                "<error>Could not copy the file [%s] to [%s]; the document refers to the original.\n",
                                qPrintable(strPath), qPrintable(strDestination));
        return MakeStoredPath(strPath);
    }
    ZelSysApp::PrintMessage(pApp, "<note>Copied [%s] into the package as [%s].\n", qPrintable(strPath),
                            qPrintable(strBare));
    return strBare;
}

// Makes the path relative to the folder of the file at hand or, when none is set, to the base the
// application uses. ResolveStoredPath picks its base by the same test; the two have to stay in
// step, or stored paths would resolve to other places.
QString CTreeDocument::MakeStoredPath(const QString& strPath) const
{
    if (!m_strIoFolder.isEmpty())
        return ZelSysApp::MakeRelativePathTo(m_strIoFolder, strPath);
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->MakeRelativePath(strPath) : strPath;
}

// The inverse of MakeStoredPath. Without a folder and without an application the text passes
// through unchanged in both directions.
QString CTreeDocument::ResolveStoredPath(const QString& strPath) const
{
    if (!m_strIoFolder.isEmpty())
        return ZelSysApp::MakeAbsolutePathIn(m_strIoFolder, strPath);
    ZelSysApp* pApp = ZelSysApp::Get();
    return pApp != nullptr ? pApp->MakeAbsolutePath(strPath) : strPath;
}

// The key is the GUID written in the record, which on an import differs from the fresh one the
// node receives. Nothing is stored when no map is active or the text is no GUID, and a repeated
// GUID replaces the earlier entry.
void CTreeDocument::RememberNodeGuid(const std::string& strGuidText, ZelBase* pObject)
{
    SGUID guid;
    if (m_pGuidObjectMap != nullptr && DecodeGuidText(strGuidText, guid))
        (*m_pGuidObjectMap)[guid] = pObject;
}

// Reads the record under the cursor into the model. bReuseExisting first looks for an object with
// the record's GUID, bKeepGuids gives the file's GUID to the kinds that take it, pTarget names a
// generator that receives a generator record's values, and pContext is given for an import. The
// result is the newly created object, or on an import possibly the model's own root. Null is
// therefore no sign of failure: it also comes back when an existing object was updated.
ZelBase* CTreeDocument::ReadObject(ZelMasterXMLInterface& xml, bool bReuseExisting, bool bKeepGuids,
                                   CGenerator* pTarget, SImportContext* pContext)
{
    if (!AcquireSerializer())
        return nullptr;

    ZelSysApp* pApp = ZelSysApp::Get();
    ZelBase* pCreated = nullptr;
    ZelPropertyContainer* pObject = nullptr;
    bool bSkipped = false;

    if (xml.IsName("Node"))
    {
        pCreated = ReadNodeRecord(xml, bReuseExisting, pContext, bSkipped, pObject);
    }
    else if (xml.IsName("Generator"))
    {
        pCreated = ReadGeneratorRecord(xml, bReuseExisting, bKeepGuids, pTarget, pContext, bSkipped, pObject);
    }
    else if (xml.IsName("Link"))
    {
        pCreated = ReadLinkRecord(xml, bReuseExisting, bSkipped, pObject);
    }
    else if (xml.IsName("Force"))
    {
        CForceObject* pForce = nullptr;
        // When the GUID element is missing, the placeholder is looked up instead and matches
        // nothing, so a new force is made.
        if (bReuseExisting)
            pForce = FindForce(xml.GetChildString("GUID", kpUnknown));
        QString strProblem;
        if (pForce == nullptr)
        {
            // A record this build cannot take whole is left out; the rest of the document reads on.
            auto* pNew = new CForceObject(&m_model);
            // The check runs before AddForce, so a refused record leaves no trace in the model and
            // the trial object can simply be deleted.
            if (pNew->AcceptsRecord(xml, strProblem))
            {
                SGUID guid;
                if (bKeepGuids && DecodeGuidText(xml.GetChildString("GUID", kpUnknown), guid))
                    pNew->SetGUID(guid);
                pForce = pNew;
                m_model.AddForce(pForce, QStringLiteral("Force"));
                pCreated = pForce;
            }
            else
            {
                delete pNew;
            }
        }
        else if (!pForce->AcceptsRecord(xml, strProblem))
        {
            // Only the local pointer is cleared: the existing force stays in the model with the
            // values it had, and the record is reported as left out.
            pForce = nullptr;
        }
        if (pForce != nullptr)
        {
            AddSceneObject(pForce);
            pObject = pForce;
        }
        else
        {
            ZelSysApp::PrintMessage(pApp, "<error>Force [%s] was left out: %s.\n",
                                    xml.GetChildString("Name", "").c_str(), qPrintable(strProblem));
            bSkipped = true;
        }
    }
    else if (xml.IsName("CollisionObject") || xml.IsName("SceneCamera") || xml.IsName("Projector") ||
             xml.IsName("GeoCapture"))
    {
        const std::string strKind = xml.GetName();
        ZelDisplayObject* pFound = nullptr;
        if (bReuseExisting)
        {
            const std::string strGuid = xml.GetChildString("GUID", kpUnknown);
            SGUID guid;
            // The kinds share one search, so only the list differs; GeoCapture is the case that
            // remains after the other three tests.
            const std::vector<ZelDisplayObject*>* pList = xml.IsName("CollisionObject") ? &m_model.GetCollisionObjects()
                                                          : xml.IsName("SceneCamera")   ? &m_model.GetSceneCameras()
                                                          : xml.IsName("Projector")     ? &m_model.GetProjectors()
                                                                                        : &m_model.GetGeoCaptures();
            if (DecodeGuidText(strGuid, guid))
            {
                for (ZelDisplayObject* pCandidate : *pList)
                {
                    if (pCandidate != nullptr && pCandidate->GetGUID() == guid)
                        pFound = pCandidate;
                }
            }
        }
        if (pFound == nullptr && xml.IsName("CollisionObject"))
            pFound = CreateRecordObject(m_model.CreateCollisionObject(), pCreated);
        else if (pFound == nullptr && xml.IsName("GeoCapture"))
            pFound = CreateRecordObject(m_model.CreateGeoCapture(), pCreated);
        else if (pFound == nullptr && xml.IsName("SceneCamera"))
            pFound = CreateRecordObject(m_model.CreateSceneCamera(), pCreated);
        else if (pFound == nullptr && xml.IsName("Projector"))
            pFound = CreateRecordObject(m_model.CreateProjector(0), pCreated);
        if (pFound != nullptr)
        {
            AddSceneObject(pFound);
            pObject = pFound;
        }
        else
        {
            // This build has no class for the kind, so nothing can be created for the record.
            ZelSysApp::PrintMessage(pApp, "<warning>%s [%s] cannot be read by this version and was left out.\n",
                                    strKind.c_str(), xml.GetChildString("Name", "").c_str());
            bSkipped = true;
        }
    }
    else if (xml.IsName("Window"))
    {
        // The document itself takes this record. Nothing is created, so the caller gets null
        // although the values are read.
        pObject = this;
    }
    else if (xml.IsName("Assets"))
    {
        CAssets* pAssets = m_model.GetAssets();
        if (pAssets != nullptr)
        {
            const bool bSubRoot = xml.SetSubRoot();
            // Without id maps and options this is a plain read of the library, unlike ImportFile,
            // which needs the maps to translate references.
            pAssets->ReadXml(xml, nullptr, nullptr);
            if (bSubRoot)
                xml.ClearSubRoot();
            // The library keeps its identity, so that a saved file reads back as it was written.
            SGUID guid;
            if (bKeepGuids && DecodeGuidText(xml.GetChildString("GUID", kpUnknown), guid))
                pAssets->SetGUID(guid);
            pObject = pAssets;
        }
        else
        {
            bSkipped = true;
        }
    }
    else if (xml.IsName("Light") && m_model.GetLight() != nullptr)
    {
        // The light keeps its identity, so that a saved file reads back as it was written.
        SGUID guid;
        if (bKeepGuids && DecodeGuidText(xml.GetChildString("GUID", kpUnknown), guid))
            m_model.GetLight()->SetGUID(guid);
        pObject = m_model.GetLight();
    }
    else if (xml.IsName("Fan") && m_model.GetFan() != nullptr)
    {
        // The model's own wind object takes the record, keeping the identity the file gives it.
        CFan* pFan = m_model.GetFan();
        SGUID guid;
        if (bKeepGuids && DecodeGuidText(xml.GetChildString("GUID", kpUnknown), guid))
            pFan->SetGUID(guid);
        pObject = pFan;
    }
    else if (xml.IsName("RuleScript") && m_model.GetRuleScript() != nullptr)
    {
        // The host declares its rules from the Extra record before the stored values are applied.
        CRuleScript* pRules = m_model.GetRuleScript();
        SGUID guid;
        if (bKeepGuids && DecodeGuidText(xml.GetChildString("GUID", kpUnknown), guid))
            pRules->SetGUID(guid);
        pObject = pRules;
    }
    else if (xml.IsName("Light") || xml.IsName("Fan") || xml.IsName("RuleScript"))
    {
        // The model of this build has no such object to update.
        ZelSysApp::PrintMessage(pApp, "<warning>The %s record cannot be read by this version and was left out.\n",
                                xml.GetName().c_str());
        bSkipped = true;
    }
    else
    {
        ZelSysApp::PrintMessage(pApp, "<error>Unknown object [%s] found in XML file.\n", xml.GetName().c_str());
        bSkipped = true;
    }

    // An import's root generator and root node leave pObject null, so the values in the other
    // file's root records are not applied and this model's root keeps its own.
    if (!bSkipped && pObject != nullptr)
        ReadCommonPart(pObject, xml, pTarget, pContext);

    ReleaseSerializer();
    return bSkipped ? nullptr : pCreated;
}

// Finds or clones a node and hangs it into the tree. Parent, generator and type are resolved
// before anything is created, so a record that lacks one of them is skipped without leaving a
// loose node behind. Generators therefore have to be read first, and a parent before its children.
// pObject is set only when the caller should go on to read the node's values.
ZelBase* CTreeDocument::ReadNodeRecord(ZelMasterXMLInterface& xml, bool bReuseExisting, SImportContext* pContext,
                                       bool& bSkipped, ZelPropertyContainer*& pObject)
{
    CNode* pParent = nullptr;
    SGUID parentGuid;
    if (DecodeGuidText(xml.GetChildString("ParentGUID", kpUnknown), parentGuid))
        pParent = FindNodeByGuid(parentGuid);

    // The text map is asked first because imported generators no longer carry the GUID the file
    // knows them by. FindGenerator serves the reads where that GUID was kept.
    const std::string strGeneratorGuid = xml.GetChildString("GeneratorGUID", kpUnknown);
    CGenerator* pGenerator = nullptr;
    const auto itGenerator = m_mapGuidText.find(strGeneratorGuid);
    if (itGenerator != m_mapGuidText.end())
        pGenerator = dynamic_cast<CGenerator*>(itGenerator->second);
    if (pGenerator == nullptr)
        pGenerator = FindGenerator(strGeneratorGuid);

    const QString strType = FromUtf8(xml.GetAttributeString("Type", kpUnknown));
    const bool bTree = strType == QLatin1String("Tree");
    const std::string strGuid = xml.GetChildString("GUID", kpUnknown);
    // The root is remembered under the file's GUID so that nodes naming it as their parent are
    // attached to this model's root.
    if (pContext != nullptr && bTree)
    {
        // The other file's root node stands for this model's.
        CNode* pRoot = m_model.GetStartNode();
        RememberNodeGuid(strGuid, pRoot);
        bSkipped = pRoot == nullptr;
        return pRoot;
    }
    if ((pParent == nullptr && !bTree) || pGenerator == nullptr)
    {
        bSkipped = true;
        return nullptr;
    }
    // The template is the prototype for the type key in the file; without one there is nothing to
    // clone, and the node is left out.
    CNode* pTemplate = m_model.FindNodeTemplate(strType);
    if (pTemplate == nullptr)
    {
        bSkipped = true;
        return nullptr;
    }

    CNode* pNode = nullptr;
    CNode* pCreated = nullptr;
    SGUID guid;
    const bool bGuid = DecodeGuidText(strGuid, guid);
    if (bReuseExisting && bGuid)
        pNode = FindNodeByGuid(guid);
    if (pNode == nullptr)
    {
        pNode = pTemplate->Clone();
        if (pNode == nullptr)
        {
            bSkipped = true;
            return nullptr;
        }
        pCreated = pNode;
        // The record's GUID is remembered while the node may still get another one below. An
        // import gives a fresh GUID so that taking in a file saved from this same model does not
        // produce two nodes with one identity.
        RememberNodeGuid(strGuid, pNode);
        ZelSysApp* pApp = ZelSysApp::Get();
        if (pContext != nullptr && pApp != nullptr)
            pNode->SetGUID(pApp->CreateGUID());
        else if (bGuid)
            pNode->SetGUID(guid);
    }

    // A reused node is moved only when its parent has changed; one that already hangs in the right
    // place is not added again.
    if (pParent != nullptr)
    {
        if (pNode->GetParent() != pParent)
            pParent->AddChild(pNode, true);
    }
    else if (m_model.GetStartNode() != pNode)
    {
        // Only a node of type "Tree" gets here without a parent, and it becomes the model's start
        // node.
        m_model.AddChild(pNode, true);
        m_model.SetStartNode(pNode);
    }
    // A fresh clone is always assigned to the generator from the record, whatever it took over
    // from the template. A reused node that already has a generator stays with it and is not added
    // a second time.
    if (pNode->GetGenerator() == nullptr || pCreated != nullptr)
    {
        pNode->SetGenerator(pGenerator);
        pGenerator->AddNode(pNode);
    }
    pObject = pNode;
    return pCreated;
}

// Decides which generator a record fills. On an import a "Tree" record stands for this model's
// root, with pTarget the values go into that generator, and otherwise one is found by GUID or
// created from the type's template. In the last case, and for the import's root, the result is
// entered in m_mapGuidText, through which links and nodes find their generators.
ZelBase* CTreeDocument::ReadGeneratorRecord(ZelMasterXMLInterface& xml, bool bReuseExisting, bool bKeepGuids,
                                            CGenerator* pTarget, SImportContext* pContext, bool& bSkipped,
                                            ZelPropertyContainer*& pObject)
{
    const QString strType = FromUtf8(xml.GetAttributeString("Type", kpUnknown));
    CNode* pTemplate = m_model.FindNodeTemplate(strType);
    const std::string strGuid = xml.GetChildString("GUID", kpUnknown);
    if (pTemplate == nullptr && pTarget == nullptr)
    {
        // Saving would drop it for good: say so. Its GUID stays known, so links to it go quietly.
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>Generator [%s] of type [%s] cannot be read by this version and was left "
                                "out.\n",
                                xml.GetChildString("Name", "").c_str(), qPrintable(strType));
        if (strGuid != kpUnknown)
            m_mapGuidText[strGuid] = nullptr;
    }
    // A target has to be of the record's type, as the properties of one type would not fit
    // another. The warning above is not printed when a target is given, so a mismatch is skipped
    // quietly.
    if (pTemplate == nullptr ||
        (pTarget != nullptr &&
         (pTarget->GetTemplateNode() == nullptr || pTarget->GetTemplateNode()->GetTypeKey() != strType)))
    {
        bSkipped = true;
        return nullptr;
    }

    if (pContext != nullptr && strType == QLatin1String("Tree"))
    {
        // The other file's root generator stands for this model's.
        CGenerator* pRoot = m_model.GetTreeGenerator();
        // Links in the file that start at its root now start at this model's root. pObject stays
        // untouched, so the root's own values are not read.
        m_mapGuidText[strGuid] = pRoot;
        bSkipped = pRoot == nullptr;
        return pRoot;
    }

    // The target keeps its level, GUID and name; only its property values are read. Null here
    // means that nothing was created, not that the record was skipped.
    if (pTarget != nullptr)
    {
        pObject = pTarget;
        return nullptr;
    }

    CGenerator* pGenerator = bReuseExisting ? FindGenerator(strGuid) : nullptr;
    CGenerator* pCreated = nullptr;
    if (pGenerator == nullptr)
    {
        pGenerator = m_model.CreateGenerator(pTemplate);
        if (pGenerator == nullptr)
        {
            bSkipped = true;
            return nullptr;
        }
        pCreated = pGenerator;
        SGUID guid;
        if (bKeepGuids && DecodeGuidText(strGuid, guid))
            pGenerator->SetGUID(guid);
    }
    // The key is the text from the file, not the generator's current GUID. On an import the two
    // differ, and this entry is then the only way for links and nodes to find the generator.
    // Reused generators are entered as well, because ReadLinkRecord asks this map first.
    if (strGuid != kpUnknown)
        m_mapGuidText[strGuid] = pGenerator;
    // A record without a level counts as level 1.
    pGenerator->SetLevel(xml.GetChildInt("Level", 1));
    pObject = pGenerator;
    return pCreated;
}

// Finds or creates a link and connects it once both ends have passed their checks. A record is
// left out when an end cannot be found or when the link would close a loop. Generators have to be
// read before links, since the ends are looked up at once and not later.
ZelBase* CTreeDocument::ReadLinkRecord(ZelMasterXMLInterface& xml, bool bReuseExisting, bool& bSkipped,
                                       ZelPropertyContainer*& pObject)
{
    CLink* pLink = bReuseExisting ? FindLink(xml.GetChildString("GUID", kpUnknown)) : nullptr;
    CLink* pCreated = nullptr;
    if (pLink == nullptr)
    {
        // The link starts without ends, so a rejected record can be undone without having touched
        // any generator.
        pLink = m_model.CreateLink(nullptr, nullptr);
        if (pLink == nullptr)
        {
            bSkipped = true;
            return nullptr;
        }
        pCreated = pLink;
    }

    bool bEndLeftOut = false;
    // Looks up one end by its GUID text. Falling back to the model's own generators is limited to
    // reads that reuse objects; on an import it could tie the link to a generator that merely has
    // the same GUID as one in the other file.
    auto findEnd = [&](const char* pName) -> CGenerator* {
        const std::string strText = xml.GetChildString(pName, kpUnknown);
        const auto it = m_mapGuidText.find(strText);
        if (it != m_mapGuidText.end())
        {
            // A null entry stands for a generator that was already reported as left out, so its
            // links go without a second warning. A GUID missing from the map altogether is
            // reported below.
            bEndLeftOut = bEndLeftOut || it->second == nullptr;
            return dynamic_cast<CGenerator*>(it->second);
        }
        return bReuseExisting ? FindGenerator(strText) : nullptr;
    };
    CGenerator* pSource = findEnd("SourceGUID");
    CGenerator* pTarget = findEnd("TargetGUID");

    bool bUsable = pSource != nullptr && pTarget != nullptr;
    if (!bUsable && !bEndLeftOut)
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>A link names a generator that is not in the file and was left out.\n");
    // A damaged or hand-edited file must not close a loop in the generator graph: the compute
    // would never reach the generators on it.
    if (bUsable && pLink->GetSource() != pSource && m_model.WouldLinkMakeCycle(pSource, pTarget))
    {
        // With a link from A to B in place, a record leading from B to A ends here.
        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                "<warning>The link from [%s] to [%s] would make a generator its own ancestor and "
                                "was left out.\n",
                                qPrintable(pSource->GetName()), qPrintable(pTarget->GetName()));
        bUsable = false;
    }
    if (!bUsable)
    {
        // Only a link made by this call is deleted. A reused one stays in the model with the ends
        // it had.
        if (pCreated != nullptr)
            m_model.DeleteObjects({pCreated}, false);
        bSkipped = true;
        return nullptr;
    }

    pLink->SetSource(pSource);
    pLink->SetTarget(pTarget);
    pSource->InvalidateNodes();
    pObject = pLink;
    return pCreated;
}

// Fills an object with what all records share. With pTarget set, name, visibility and Extra are
// passed over and only the properties are taken. Extra is read before the properties because it
// can declare properties whose values follow. Node seeds and the final refresh come last, when all
// values are in place.
void CTreeDocument::ReadCommonPart(ZelPropertyContainer* pObject, ZelMasterXMLInterface& xml, CGenerator* pTarget,
                                   SImportContext* pContext)
{
    // The wind object's presets would overwrite the values that follow them in the record.
    CFan* pFan = dynamic_cast<CFan*>(pObject);
    if (pFan != nullptr)
        pFan->BeginBulkEdit();
    if (pTarget == nullptr)
    {
        // Node records can come without a name, as WriteObject omits it under m_bSmartSave; the
        // object then keeps the name it has.
        const std::string strName = xml.GetChildString("Name", kpUnknown);
        if (strName != kpUnknown)
        {
            const QString strOld = FromUtf8(strName);
            pObject->SetName(strOld);
            if (pContext != nullptr && dynamic_cast<CForceObject*>(pObject) != nullptr)
            {
                // The name is read back after SetName, so the maps hold whatever name the force
                // ended up with. If "Wind" became "Wind2", they link "Wind" to "Wind2" for
                // ImportFile's force lists and "Forces:Wind" to "Forces:Wind2" for the spline
                // names in ReadProperties.
                const QString strNew = pObject->GetName();
                pContext->m_mapForceNames[strOld] = strNew;
                pContext->m_mapForceKeys[QStringLiteral("Forces:") + strOld] = QStringLiteral("Forces:") + strNew;
            }
        }
        if (auto* pDisplay = dynamic_cast<ZelDisplayObject*>(pObject))
        {
            // Both flags default to false, so an object whose record lacks them is shown.
            pDisplay->SetHidden(xml.GetChildBool("Hidden", false));
            pDisplay->SetIsolateHidden(xml.GetChildBool("IsolateHidden", false));
        }
        if (xml.EnterChild("Extra"))
        {
            const bool bSubRoot = xml.SetSubRoot();
            pObject->ReadExtraXml(xml);
            if (bSubRoot)
                xml.ClearSubRoot();
            xml.ExitChild();
        }
    }

    if (xml.EnterChild("Properties"))
    {
        ReadProperties(pObject, xml, pTarget, pContext);
        xml.ExitChild();
    }

    if (auto* pDisplay = dynamic_cast<ZelDisplayObject*>(pObject))
        pDisplay->InvalidateTransform(false);
    // While m_pUnseededNodes is set, nodes other than the root are only noted there with their
    // generator, and seeding them is left to the holder of that list. Without the list each node
    // is seeded at once.
    if (auto* pNode = dynamic_cast<CNode*>(pObject))
    {
        // The root's seeds set its size, which its children inherit as they are read.
        if (CGenerator* pGenerator = pNode->GetGenerator(); pGenerator != nullptr && m_pUnseededNodes != nullptr &&
                                                             !pNode->IsTreeRoot())
            m_pUnseededNodes->emplace_back(pGenerator, pNode);
        else if (pGenerator != nullptr)
            pGenerator->InitNodeSeeds(pNode, false, true);
    }
    // This closes the bulk edit begun at the top, so no path through this method may return before
    // it. It takes the place of the plain refresh the other objects get.
    if (pFan != nullptr)
        pFan->FinishBulkEdit();
    else
        pObject->Refresh();
}

// Applies the property records in up to two passes. Values read first can make an object offer
// further properties, for example new rows, so records that found no property are tried again
// after a refresh. abHandled keeps one flag per record across the passes. A record still without a
// property after the second pass is dropped without a message.
void CTreeDocument::ReadProperties(ZelPropertyContainer* pObject, ZelMasterXMLInterface& xml, CGenerator* pTarget,
                                   SImportContext* pContext)
{
    SPropertyFinder finder(*pObject);
    std::vector<bool> abHandled;

    for (int nPass = 0; nPass < 2; ++nPass)
    {
        bool bAnyHandled = false;
        std::vector<std::pair<ZelProperty*, quint32>> aDeferredColors;
        int nRecord = -1;
        if (xml.EnterFirstChild())
        {
            do
            {
                const bool bSpline = xml.IsName("SplineProperty");
                const bool bPatch = xml.IsName("UvPatchProperty");
                if (!bSpline && !bPatch && !xml.IsName("Property"))
                    continue;
                // Counted only after the element filter, so a record has the same index in both
                // passes and its flag in abHandled stays matched to it.
                ++nRecord;
                if (nPass == 0)
                    abHandled.push_back(false);
                else if (abHandled[size_t(nRecord)])
                    continue;

                QString strName = FromUtf8(xml.GetChildString("Name", kpUnknown));
                // Curves kept per force carry the force's name in their own, so they have to
                // follow a force that was renamed on import. The whole name has to match a key
                // such as "Forces:Wind".
                if (bSpline && pContext != nullptr)
                {
                    const auto it = pContext->m_mapForceKeys.find(strName);
                    if (it != pContext->m_mapForceKeys.end())
                        strName = it->second;
                }
                if (!bSpline && !bPatch && pTarget != nullptr && m_bReadAllSeeds == 0 &&
                    (strName.contains(QLatin1String("Random Seeds:")) || strName.contains(QLatin1String("Generation:"))))
                {
                    // Revert keeps the generator's seeds and generation as they are.
                    abHandled[size_t(nRecord)] = true;
                    continue;
                }

                ZelProperty* pProperty = finder.Find(strName);
                // The flag stays false here, which is what brings the record back in the second
                // pass.
                if (pProperty == nullptr || pObject->IsActionProperty(pProperty))
                    continue;
                // Older files carry the wind's on/off switch; it belongs to the session, not the file.
                if (!pProperty->IsSaved() && dynamic_cast<CFan*>(pObject) != nullptr)
                {
                    abHandled[size_t(nRecord)] = true;
                    continue;
                }
                // The record is marked before its value is checked, so a refused value is reported
                // once and not tried again in the second pass.
                abHandled[size_t(nRecord)] = true;
                bAnyHandled = true;

                if (bSpline)
                {
                    // If the property is no longer a curve, the record falls through to the plain
                    // handling below and is read by the property's present type.
                    if (auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty))
                    {
                        pSpline->ReadXml(xml);
                        continue;
                    }
                }
                else if (bPatch)
                {
                    if (auto* pPatch = dynamic_cast<CUvPatchProperty*>(pProperty))
                    {
                        pPatch->ReadXml(xml);
                        continue;
                    }
                }

                if (auto* pMulti = dynamic_cast<ZelMultiProperty*>(pProperty))
                {
                    // Surplus rows go from the end: with four rows present and a count of 2, the
                    // rows at index 3 and then 2 are removed, and the first two stay. A negative
                    // count is treated as 0.
                    const int nRows = xml.GetChildInt("MultiPropertyChildren", 0);
                    while (pMulti->GetRowCount() > std::max(nRows, 0))
                        pMulti->RemoveRow(pMulti->GetRowCount() - 1);
                    // The count comes from the file: rows are added only up to what a property may hold.
                    if (pMulti->GetRowCount() < nRows)
                        pMulti->SetRowCount(nRows);
                }

                // A damaged number keeps the value the object has; the rest of the record still loads.
                if (pProperty->GetType() == PT_INTEGER || pProperty->GetType() == PT_REAL)
                {
                    // Missing or empty text is not reported as damaged. For a missing Value the
                    // getters in the switch below supply 0.
                    const std::string strText = xml.GetChildString("Value", kpUnknown);
                    if (strText != kpUnknown && !strText.empty() &&
                        !IsReadableNumber(strText, pProperty->GetType() == PT_INTEGER))
                    {
                        ZelSysApp::PrintMessage(ZelSysApp::Get(),
                                                "<warning>[%s] holds the unreadable value \"%s\"; it keeps %s.\n",
                                                qPrintable(pProperty->GetFullName()), strText.c_str(),
                                                qPrintable(ZelProperty::ValueToString(pProperty->GetType(),
                                                                                      pProperty->GetValue(), pProperty)));
                        continue;
                    }
                }
                // A number that is no number (NaN, infinite, beyond a float) is refused the same way.
                if (pProperty->GetType() == PT_REAL || pProperty->GetType() == PT_SPLINE)
                {
                    // "1e39" is a valid double and passes the check above, but it becomes infinite
                    // as a float and is refused here. "nan" is caught the same way.
                    const std::string strText = xml.GetChildString("Value", kpUnknown);
                    if (strText != kpUnknown && !std::isfinite(float(xml.GetChildDouble("Value", 0.0))))
                    {
                        ZelSysApp::PrintMessage(ZelSysApp::Get(), "<warning>[%s] holds the unusable value \"%s\"; it keeps %s.\n",
                                                qPrintable(pProperty->GetFullName()), strText.c_str(),
                                                qPrintable(ZelProperty::ValueToString(pProperty->GetType(),
                                                                                      pProperty->GetValue(), pProperty)));
                        continue;
                    }
                }

                switch (pProperty->GetType())
                {
                case PT_BOOLEAN:
                    pProperty->SetBool(xml.GetChildBool("Value", false));
                    break;
                case PT_INTEGER:
                {
                    // On an import the number may be an asset id of the other file, so it goes
                    // through RemapAssetReference, which decides by the property's name and stores
                    // the result itself.
                    const int nValue = xml.GetChildInt("Value", 0);
                    if (pContext != nullptr)
                        RemapAssetReference(pProperty, nValue, *pContext);
                    else
                        pProperty->SetInt(nValue);
                    break;
                }
                case PT_REAL:
                case PT_SPLINE:
                {
                    const double dValue = xml.GetChildDouble("Value", 0.0);
                    if (auto* pSpline = dynamic_cast<CSplineProperty*>(pProperty))
                    {
                        // A plain number where a curve is kept now: the curve takes it as a flat value.
                        pSpline->SetValue(float(dValue));
                        pSpline->SetVariance(0.0f);
                        pSpline->EnsureParentCurve();
                        if (!pSpline->GetParentCurves().empty())
                            pSpline->GetParentCurves().front().SetPreset(1);
                    }
                    else
                    {
                        pProperty->SetReal(dValue);
                    }
                    break;
                }
                case PT_STRING:
                {
                    // On an import, a text in a property whose name contains "forces" holds force
                    // names that may have changed. It is put aside with its property, and
                    // ImportFile sets it after translating the names. An empty text needs no
                    // translation and is set at once.
                    const QString strValue = FromUtf8(xml.GetChildString("Value", ""));
                    if (pContext != nullptr && !strValue.isEmpty() &&
                        pProperty->GetName().contains(QLatin1String("forces")))
                        pContext->m_aDeferredStrings.push_back({pProperty, strValue});
                    else
                        pProperty->SetString(strValue);
                    break;
                }
                case PT_FILENAME:
                case PT_FOLDER:
                {
                    // The placeholder separates a missing element, which gives an empty path, from
                    // a stored text, which is resolved against the folder of the file being read.
                    const std::string strValue = xml.GetChildString("Value", kpUnknown);
                    pProperty->SetString(strValue == kpUnknown ? QString() : ResolveStoredPath(FromUtf8(strValue)));
                    break;
                }
                case PT_COLOR:
                case PT_INTERP_COLOR:
                {
                    const quint32 uColor = ParseColorText(xml.GetChildString("Value", ""));
                    if (pProperty->IsInterpolatedColor() || pProperty->GetType() == PT_INTERP_COLOR)
                        aDeferredColors.emplace_back(pProperty, uColor);
                    else
                        pProperty->SetRawValue(qint32(uColor));
                    break;
                }
                default:
                    break;
                }
            } while (xml.NextSibling());
            xml.ExitChild();
        }

        // Interpolated colours depend on their neighbours: they are set once all else is read.
        bool bColorsSet = false;
        if (nPass == 1)
        {
            for (const auto& [pProperty, uColor] : aDeferredColors)
                pProperty->SetRawValue(qint32(uColor));
            bColorsSet = !aDeferredColors.empty();
        }
        // The refresh between the passes lets the object react to the values just set, so the
        // second pass can find properties that did not exist before.
        if (bAnyHandled || bColorsSet)
            pObject->Refresh();
        // The second pass runs only if some record is still open. An object without any property
        // records has no open flag either and stops after the first.
        if (std::find(abHandled.begin(), abHandled.end(), false) == abHandled.end())
            break;
    }
}

// Keeps a generator's present state as a compressed template document. The bytes are stored on the
// generator and also in m_mapSavedStates under its GUID. WriteObject runs in template mode here,
// so displacement ids and the properties the generator omits from files are not part of the state.
void CTreeDocument::SerializeObjectToMemory(CGenerator* pGenerator)
{
    // A null generator is ignored quietly, while a call in the middle of another serialization is
    // reported, because WriteObject needs the serializer for itself.
    if (pGenerator == nullptr || m_bSerializing)
    {
        if (m_bSerializing)
            ZelSysApp::PrintMessage(ZelSysApp::Get(), "<error>Serializer should not be used during another serialization.\n");
        return;
    }
    ZelMasterXMLInterface xml;
    size_t nLength = 0;
    std::unique_ptr<uint8_t[]> pBytes;
    {
        CNumericLocaleScope locale;
        xml.NewDocument("Arborvane", "");
        WriteObject(pGenerator, xml, 0, true);
        // Only revert reads it back: the fastest level serves, as for undo steps, and every load
        // pays for it.
        pBytes.reset(xml.SaveToCompressedBuffer(nLength, 1));
    }
    // QByteArray copies the bytes, so the buffer can be freed on return. If the document could not
    // be packed, the state becomes empty and replaces any earlier one.
    pGenerator->SetSavedState(pBytes != nullptr ? QByteArray(reinterpret_cast<const char*>(pBytes.get()),
                                                             qsizetype(nLength))
                                                : QByteArray());
    // The key is the GUID's raw bytes, not its Base64 text, so a look-up has to build its key in
    // the same way.
    const SGUID guid = pGenerator->GetGUID();
    m_mapSavedStates[QByteArray(reinterpret_cast<const char*>(&guid), sizeof(guid))] = pGenerator->GetSavedState();
}

// Uses the source document as a list of what to write, while the values come from the live model.
// Records follow the source's order. An object the model no longer has is dropped, and one that
// the source does not mention is not added. The destination's cursor has to stand on its root
// element, since WriteObject writes below wherever it is.
void CTreeDocument::RewriteSnapshotObjects(ZelMasterXMLInterface& source, ZelMasterXMLInterface& destination)
{
    source.GoToRoot();
    // Entering the element only tests whether the snapshot holds such a record; its content is not
    // read.
    if (source.EnterChild("Window"))
    {
        WriteObject(this, destination, 0, false);
        source.ExitChild();
    }
    if (source.EnterChild("Assets"))
    {
        if (CAssets* pAssets = m_model.GetAssets())
            WriteObject(pAssets, destination, 0, false);
        source.ExitChild();
    }
    if (source.EnterChild("Light"))
    {
        if (ZelLight* pLight = m_model.GetLight())
            WriteObject(pLight, destination, 0, false);
        source.ExitChild();
    }
    if (source.EnterChild("Fan"))
    {
        // No null check is needed here or for the rule script: WriteObject returns without writing
        // when it is given no object.
        WriteObject(m_model.GetFan(), destination, 0, false);
        source.ExitChild();
    }
    if (source.EnterChild("RuleScript"))
    {
        WriteObject(m_model.GetRuleScript(), destination, 0, false);
        source.ExitChild();
    }

    for (const SDocumentCollection& collection : kaDocumentCollections)
    {
        if (!source.EnterChild(collection.m_pCollection))
            continue;
        if (source.EnterFirstChild())
        {
            do
            {
                if (!source.IsName(collection.m_pElement))
                    continue;
                // Objects are matched by GUID alone, so a force or generator that was renamed
                // since the snapshot is still found. A record without a GUID carries the
                // placeholder and finds nothing.
                const std::string strGuid = source.GetChildString("GUID", kpUnknown);
                ZelBase* pObject = nullptr;
                // Wrapping the name in a string_view makes the comparisons below compare text; on
                // plain character pointers they would compare addresses. The last branch takes
                // every element not named before it and looks it up as a node.
                const std::string_view element(collection.m_pElement);
                if (element == "Force")
                    pObject = FindForce(strGuid);
                else if (element == "Generator")
                    pObject = FindGenerator(strGuid);
                else if (element == "Link")
                    pObject = FindLink(strGuid);
                else if (element == "CollisionObject")
                    pObject = FindCollisionObject(strGuid);
                else if (element == "SceneCamera")
                    pObject = FindSceneCamera(strGuid);
                else if (element == "Projector" || element == "GeoCapture")
                {
                    SGUID guid;
                    const auto& apList = element == "Projector" ? m_model.GetProjectors() : m_model.GetGeoCaptures();
                    for (ZelDisplayObject* pCandidate : apList)
                    {
                        if (pCandidate != nullptr && DecodeGuidText(strGuid, guid) && pCandidate->GetGUID() == guid)
                            pObject = pCandidate;
                    }
                }
                else
                {
                    SGUID guid;
                    if (DecodeGuidText(strGuid, guid))
                        pObject = FindNodeByGuid(guid);
                }
                // A null object means that it has left the model since the snapshot was taken, so
                // its record is not carried over.
                if (pObject != nullptr)
                    WriteObject(pObject, destination, 0, false);
            } while (source.NextSibling());
            source.ExitChild();
        }
        source.ExitChild();
    }
}

// WriteObject calls this for the "Window" record with Extra as the root, so the base class and the
// model put their blocks side by side in the same element.
void CTreeDocument::WriteExtraXml(ZelMasterXMLInterface& xml)
{
    ZelDisplaySystem::WriteExtraXml(xml);
    // The model's own block (timeline, curves, collision settings) travels in the document's record.
    m_model.WriteExtraXml(xml);
}

// Reads both blocks back in the order they were written. ReadCommonPart calls this before the
// document's properties are applied.
void CTreeDocument::ReadExtraXml(ZelMasterXMLInterface& xml)
{
    ZelDisplaySystem::ReadExtraXml(xml);
    m_model.ReadExtraXml(xml);
}
