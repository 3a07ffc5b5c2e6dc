/*
 * Holds the parts of the document that other operations build on: its name and title, the guard
 * against nested serialization, undo data blocks and the lookups by GUID. The lookups scan the
 * model's lists directly, and their text forms decode to an SGUID first and then take the same
 * path. Nodes are found differently, through the map of a read in progress and then by a search
 * below the start node. Operations that take the serializer guard have to release it themselves on
 * every way out.
 */
#include "model/document/CTreeDocument.h"

#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/generators/CLink.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"

#include <cstring>
#include <limits>

namespace
{


// Null entries are skipped and the first match in list order wins. The cost grows with the list,
// which matters to callers that look up many objects in a loop.
template <typename T>
T* FindInList(const std::vector<T*>& apObjects, const SGUID& guid)
{
    for (T* pObject : apObjects)
    {
        if (pObject != nullptr && pObject->GetGUID() == guid)
            return pObject;
    }
    return nullptr;
}

} // namespace

CTreeDocument::CTreeDocument() = default;

CTreeDocument::~CTreeDocument()
{
    // Steps may hold data blocks that nodes of the model point into; they go before the model.
    m_aUndoSteps.clear();
    m_aRedoSteps.clear();
}

void CTreeDocument::SetFileName(const QString& strPath)
{
    m_strFileName = strPath;
    // The full path serves as the display name until UpdateTitle replaces it with the bare file
    // name.
    SetName(strPath);
}

void CTreeDocument::UpdateTitle()
{
    const qsizetype nSeparator = std::max(m_strFileName.lastIndexOf(QLatin1Char('/')),
                                          m_strFileName.lastIndexOf(QLatin1Char('\\')));
    // Without a separator the index is -1 and the whole name is kept. For "trees/oak" it is 5, so
    // the title starts at position 6 and reads "oak", or "oak*" with unsaved changes.
    QString strTitle = m_strFileName.mid(nSeparator + 1);
    if (strTitle.isEmpty())
        strTitle = QStringLiteral("New Arborvane");
    if (m_bChanged)
        strTitle += QLatin1Char('*');
    SetName(strTitle);
    if (ZelSysApp* pApp = ZelSysApp::Get())
        pApp->RequestPropertyBarRefresh(true, false);
}

void CTreeDocument::SetQuickSaveSetting(const QString& strType, const QString& strOptions)
{
    m_mapQuickSave[strType] = strOptions;
}

bool CTreeDocument::AcquireSerializer()
{
    // The guard does not nest: a second request is refused even when it comes from the operation
    // that holds it.
    if (m_bSerializing)
    {
        ZelSysApp::PrintMessage(ZelSysApp::Get(), "%s", kszSerializerBusy);
        return false;
    }
    m_bSerializing = true;
    return true;
}

QString CTreeDocument::FolderOf(const QString& strPath)
{
    const qsizetype nSeparator =
        std::max(strPath.lastIndexOf(QLatin1Char('/')), strPath.lastIndexOf(QLatin1Char('\\')));
    // The separator stays on, so "trees/oak" gives "trees/" and a file name can be appended
    // directly.
    return nSeparator < 0 ? QString() : strPath.left(nSeparator + 1);
}

std::int64_t CTreeDocument::AttachUndoData(const void* pData, std::size_t nLength)
{
    // Null data is accepted with a length of 0, which stores an empty block and still yields a
    // handle.
    if (m_aUndoSteps.empty() || (pData == nullptr && nLength > 0) ||
        nLength > std::size_t(std::numeric_limits<qsizetype>::max()))
        return 0;
    std::vector<QByteArray>& aBlocks = m_aUndoSteps.back().m_aDataBlocks;
    aBlocks.emplace_back(static_cast<const char*>(pData), qsizetype(nLength));
    // The handle is the block's position counted from 1: the first block of a step gets 1, which
    // keeps 0 free to mean failure.
    return std::int64_t(aBlocks.size());
}

bool CTreeDocument::DecodeGuidText(const std::string& strText, SGUID& guid)
{
    SGUID decoded;
    // Decoding goes into a local first, so the caller's guid keeps its value when the text is bad.
    if (!Base64Decode(strText.c_str(), &decoded, sizeof(decoded)))
        return false;
    guid = decoded;
    return true;
}

CGenerator* CTreeDocument::FindGenerator(const SGUID& guid) const
{
    return FindInList(m_model.GetGenerators(), guid);
}

CGenerator* CTreeDocument::FindGenerator(const std::string& strGuidText) const
{
    SGUID guid;
    return DecodeGuidText(strGuidText, guid) ? FindGenerator(guid) : nullptr;
}

CForceObject* CTreeDocument::FindForce(const SGUID& guid) const
{
    return FindInList(m_model.GetForces(), guid);
}

CForceObject* CTreeDocument::FindForce(const std::string& strGuidText) const
{
    SGUID guid;
    return DecodeGuidText(strGuidText, guid) ? FindForce(guid) : nullptr;
}

CLink* CTreeDocument::FindLink(const SGUID& guid) const
{
    return FindInList(m_model.GetLinks(), guid);
}

CLink* CTreeDocument::FindLink(const std::string& strGuidText) const
{
    SGUID guid;
    return DecodeGuidText(strGuidText, guid) ? FindLink(guid) : nullptr;
}

ZelDisplayObject* CTreeDocument::FindCollisionObject(const SGUID& guid) const
{
    return FindInList(m_model.GetCollisionObjects(), guid);
}

ZelDisplayObject* CTreeDocument::FindCollisionObject(const std::string& strGuidText) const
{
    SGUID guid;
    return DecodeGuidText(strGuidText, guid) ? FindCollisionObject(guid) : nullptr;
}

ZelDisplayObject* CTreeDocument::FindSceneCamera(const SGUID& guid) const
{
    return FindInList(m_model.GetSceneCameras(), guid);
}

ZelDisplayObject* CTreeDocument::FindSceneCamera(const std::string& strGuidText) const
{
    SGUID guid;
    return DecodeGuidText(strGuidText, guid) ? FindSceneCamera(guid) : nullptr;
}

CNode* CTreeDocument::FindNodeByGuid(const SGUID& guid)
{
    if (m_pGuidObjectMap != nullptr)
    {
        // A hit ends the search even if the object is not a node; the cast then answers null and
        // the tree is not scanned.
        const auto it = m_pGuidObjectMap->find(guid);
        if (it != m_pGuidObjectMap->end())
            return dynamic_cast<CNode*>(it->second);
    }
    CNode* pStart = m_model.GetStartNode();
    if (pStart == nullptr || guid.IsNull())
        return nullptr;
    CNode* pFound = dynamic_cast<CNode*>(FindDisplayObjectByGuid(pStart, guid));
    // The find is remembered for the rest of the read, sparing later records that name this node
    // another tree search.
    if (pFound != nullptr && m_pGuidObjectMap != nullptr)
        (*m_pGuidObjectMap)[guid] = pFound;
    return pFound;
}

