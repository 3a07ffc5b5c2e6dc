/*
 * Merges another document file into the open model. ImportFile parses the file and checks its
 * root, reads the assets first to learn which new id each old id received, then passes each record
 * of the wanted collections to ReadObject with a shared SImportContext. RemapAssetReference uses
 * the id maps in that context to redirect integer properties that name an asset. Force names are
 * replaced last, once all records are in, and the model's hierarchy and references are then
 * repaired.
 */
#include "model/document/CTreeDocument.h"

#include "assets/CAssets.h"
#include "assets/SImportOptions.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/document/CNumericLocaleScope.h"
#include "model/document/SDocumentCollection.h"
#include "model/document/SImportContext.h"
#include "nodes/CNode.h"

#include <QFileInfo>
#include <QStringList>

#include <cstdint>
#include <cstring>
#include <map>

namespace
{
// One text serves both the library's undo entry and every object added by the import.
const QString kstrImportUndo = QStringLiteral("import file");

enum EAssetMap
{
    kMaterials,
    kMeshes,
    kMasks,
    kDisplacements,
};

struct SRemapRule
{
    const char* m_pPrefix;
    const char* m_pSuffix;
    EAssetMap m_eMap;
};

// The first rule that matches names the map; the order matters where prefixes overlap.
const SRemapRule kaRemapRules[] = {
    {"Materials:Branch:", ":Material", kMaterials},  {"Materials:Extension:", ":Material", kMaterials},
    {"Materials:Cap:", ":Material", kMaterials},     {"Materials:Frond:", ":Material", kMaterials},
    {"Material:Frond:", ":Material", kMaterials},    {"Material:Inner:", ":Material", kMaterials},
    {"Material:Core:", ":Material", kMaterials},     {"Leaves:Type:", ":Material", kMaterials},
    {"Fins:Type:", ":Material", kMaterials},         {"Cap:Material:", ":Material", kMaterials},
    {"Geometry:Mesh:", ":Material", kMaterials},     {"Leaves:Type:", ":Geometry", kMeshes},
    {"Leaves:Type:", ":Mesh", kMeshes},              {"Materials:Frond:", ":Geometry", kMeshes},
    {"Geometry:Mesh:", ":Geometry", kMeshes},        {"Masks:", ":Mask", kMasks},
    {"Displacement:", ":Source", kDisplacements},    {"Mesh:Material:", ":Material", kMaterials},
    {"Mesh:", ":Mesh", kMeshes},                     {"Meshes:Meshes:", ":Material", kMaterials},
    {"Meshes:Meshes:", ":Geometry", kMeshes},
};

// Displacements leave the switch and share the final return, so a map comes back on every path.
const std::map<std::int32_t, std::int32_t>& MapOf(const SAssetImportMaps& maps, EAssetMap eMap)
{
    switch (eMap)
    {
    case kMaterials:
        return maps.m_mMaterials;
    case kMeshes:
        return maps.m_mMeshes;
    case kMasks:
        return maps.m_mMasks;
    case kDisplacements:
        break;
    }
    return maps.m_mDisplacements;
}
} // namespace

// Stores nValue in the property, translated when a rule recognises the property's name.
// "Mesh:Mesh" matches prefix "Mesh:" and suffix ":Mesh", which share the colon at position 4, so
// the value goes through the mesh map. An id that the map lacks is stored unchanged, as is the
// value of a property that no rule matches.
void RemapAssetReference(ZelProperty* pProperty, int nValue, const SImportContext& context)
{
    if (pProperty == nullptr)
        return;
    const QString strName = pProperty->GetName();
    for (const SRemapRule& rule : kaRemapRules)
    {
        // The prefix may sit anywhere in the name, not just at its start, which is why the order
        // of the rules decides between overlapping ones.
        const qsizetype nPrefix = strName.indexOf(QLatin1String(rule.m_pPrefix));
        if (nPrefix < 0)
            continue;
        // The prefix's closing ':' may begin the suffix.
        const qsizetype nLastOfPrefix = nPrefix + qsizetype(std::strlen(rule.m_pPrefix)) - 1;
        if (strName.indexOf(QLatin1String(rule.m_pSuffix), nLastOfPrefix) < 0)
            continue;
        const std::map<std::int32_t, std::int32_t>& mapIds = MapOf(context.m_assetMaps, rule.m_eMap);
        const auto it = mapIds.find(nValue);
        if (it != mapIds.end())
            nValue = it->second;
        break;
    }
    pProperty->SetInt(nValue);
}

bool CTreeDocument::ImportFile(const QString& strPath, const SImportOptions& options)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    const QByteArray path = strPath.toUtf8();

    bool bImported = false;
    bool bMessageGiven = false;
    if (AcquireSerializer())
    {
        m_bReading = 1;
        m_bImporting = 1;
        // ResolveStoredPath takes relative file names in the records against this folder, so it
        // has to be set before any record is read and is cleared when the import ends.
        m_strIoFolder = FolderOf(strPath);
        ZelMasterXMLInterface xml;
        CNumericLocaleScope locale;
        // The whole file is parsed and its root checked before the model is touched.
        const bool bExists = QFileInfo(strPath).isFile();
        const bool bParsed = bExists && xml.Load(path.constData());
        // Stays empty when parsing failed, which also keeps the newer-version check below from
        // running on such a file.
        const QString strVersion =
            bParsed ? QString::fromStdString(xml.GetAttributeString("VersionString", "")) : QString();
        if (!bExists)
        {
            ZelSysApp::PrintMessage(pApp, "<alert>File [%s] cannot be found.\n", path.constData());
            bMessageGiven = true;
        }
        else if (!strVersion.isEmpty() && IsNewerThanCurrentVersion(strVersion))
        {
            // This is only a notice: bMessageGiven stays false and the import goes on.
            ZelSysApp::PrintMessage(pApp,
                                    "<alert>File [%s] was created in a newer version of Arborvane and may not load "
                                    "correctly.\n",
                                    path.constData());
        }
        if (bExists && (!bParsed || xml.GetRootName() != "Arborvane"))
        {
            ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is not a valid Arborvane template file.\n",
                                    path.constData());
            bMessageGiven = true;
        }
        else if (bExists)
        {
            m_model.SetAllSelected(false, false);
            // Each record read takes the guard itself, and the undo recorder refuses to work under it.
            ReleaseSerializer();
            m_bReading = 0;
            AddUndo(m_model.GetAssets(), kstrImportUndo, false);
            m_bReading = 1;

            SImportContext context;
            CAssets* pAssets = m_model.GetAssets();
            xml.GoToRoot();
            if (pAssets != nullptr && xml.EnterChild("Assets"))
            {
                const bool bSubRoot = xml.SetSubRoot();
                // The assets come before all other records because this call fills the id maps
                // that RemapAssetReference consults while properties are read.
                pAssets->ReadXml(xml, &context.m_assetMaps, &options);
                if (bSubRoot)
                    xml.ClearSubRoot();
                xml.ExitChild();
            }

            // Entries left from an earlier read would let this file's GUIDs resolve to the wrong
            // objects.
            m_mapGuidText.clear();
            // RememberNodeGuid records nothing while this map is null, so it has to exist before
            // the first node record.
            m_pGuidObjectMap = std::make_unique<GuidObjectMap>();
            // A null collection name marks a kind the options switch off, and the loop passes over
            // it. The order matters: forces come first so that their new names are known to later
            // records, and generators come before the links and nodes that refer to them by GUID.
            const SDocumentCollection aCollections[] = {
                {options.m_bImportForces ? "Forces" : nullptr, "Force"},
                {options.m_bImportGenerators ? "Generators" : nullptr, "Generator"},
                {"Links", "Link"},
                {options.m_bImportGenerators && options.m_bImportNodeEdits ? "Nodes" : nullptr, "Node"},
                {options.m_bImportCollisionObjects ? "CollisionObjects" : nullptr, "CollisionObject"},
                {options.m_bImportCaptureCameras ? "SceneCameras" : nullptr, "SceneCamera"},
                {"Projectors", "Projector"},
                {"GeoCaptures", "GeoCapture"}};
            const CGenerator* pRootGenerator = m_model.GetTreeGenerator();
            for (const SDocumentCollection& collection : aCollections)
            {
                if (collection.m_pCollection == nullptr || !xml.EnterChild(collection.m_pCollection))
                    continue;
                if (xml.EnterFirstChild())
                {
                    do
                    {
                        // In a do-while loop, continue jumps to the NextSibling test, so a skipped
                        // element still advances the cursor.
                        if (!xml.IsName(collection.m_pElement))
                            continue;
                        ZelBase* pObject = ReadObject(xml, false, false, nullptr, &context);
                        if (pObject == nullptr || dynamic_cast<CNode*>(pObject) != nullptr ||
                            pObject == pRootGenerator)
                            continue;
                        // The generator is renamed before its undo entry is made, so the entry is
                        // recorded with the final name in place.
                        if (auto* pGenerator = dynamic_cast<CGenerator*>(pObject))
                            pGenerator->SetName(m_model.MakeUniqueGeneratorName(pGenerator->GetName(), pGenerator));
                        RecordAddedObject(pObject, kstrImportUndo);
                    } while (xml.NextSibling());
                    xml.ExitChild();
                }
                xml.ExitChild();
            }

            // Force lists name forces as they were called in the other file.
            for (const SDeferredStringProperty& deferred : context.m_aDeferredStrings)
            {
                // If force A was taken in as A1, the list "A B" becomes "A1 B": a word without an
                // entry in the map stays as it is, and repeated spaces shrink to one.
                QStringList astrWords;
                for (const QString& strWord : deferred.m_strText.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                {
                    const auto it = context.m_mapForceNames.find(strWord);
                    astrWords.append(it != context.m_mapForceNames.end() ? it->second : strWord);
                }
                if (deferred.m_pProperty != nullptr)
                    deferred.m_pProperty->SetString(astrWords.join(QLatin1Char(' ')));
            }

            // Both maps are keyed by the file's GUIDs and hold plain pointers, so they are dropped
            // as soon as the records are done.
            m_mapGuidText.clear();
            m_pGuidObjectMap.reset();
            if (IsEarlyVersion8(strVersion))
                m_model.FixLegacyFrondProperties();
            bImported = true;
        }
        m_strIoFolder.clear();
        ReleaseSerializer();
    }
    else
    {
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is invalid or corrupt.\n", path.constData());
        bMessageGiven = true;
    }

    if (bImported)
    {
        // These repairs wait until all generators and links are in, because a half-read graph
        // would still have loose ends.
        m_model.FixGeneratorHierarchy();
        m_model.UpdateIsolationFlag();
        m_model.RefreshGeneratorReferences();
    }
    else if (!bMessageGiven)
    {
        ZelSysApp::PrintMessage(pApp, "<alert>File [%s] is invalid or corrupt.\n", path.constData());
    }
    m_model.ConvertLegacyCollections();
    m_model.RelinkMeshHelpers();
    RefreshAfterAddingObjects();
    m_bReading = 0;
    m_bImporting = 0;
    return bImported;
}
