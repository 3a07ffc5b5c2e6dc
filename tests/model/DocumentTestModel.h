/*
 * Helpers that build up a document's model and turn it into text, so that tests can compare two
 * states as strings. One group adds generators and reads or writes integer properties by key. The
 * other writes the model's objects as XML records in a fixed order and can filter out lines that
 * change without any setting having changed.
 */
#pragma once

#include "framework/ZelDisplayObject.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <deque>
#include <string>

// A new generator of the node type, named, linked below pParent one level down.
inline CGenerator* AddLinkedGenerator(CTreeModel& model, CGenerator* pParent, const QString& strType,
                                      const QString& strName)
{
    CGenerator* pGenerator = AddTestGenerator(model, SGeneratorSetup(strType, pParent).Named(strName));
    // Without a parent the level stays as the set-up left it, and a failed creation is returned as
    // null for the caller to check.
    if (pGenerator != nullptr && pParent != nullptr)
        pGenerator->SetLevel(pParent->GetLevel() + 1);
    return pGenerator;
}

// An unknown key is skipped silently.
inline void SetIntProperty(ZelPropertyContainer* pContainer, const char* pKey, qint32 nValue)
{
    if (ZelProperty* pProperty = pContainer->FindProperty(QString::fromLatin1(pKey)))
        pProperty->SetInt(nValue);
}

// A missing property gives -1, which looks the same as a stored -1.
inline qint32 IntProperty(ZelPropertyContainer* pContainer, const char* pKey)
{
    ZelProperty* pProperty = pContainer->FindProperty(QString::fromLatin1(pKey));
    return pProperty != nullptr ? pProperty->GetInt() : -1;
}

// The records of every object of the model as XML text, in the model's orders (nodes root first,
// breadth first), for comparing states of a model.
inline std::string ModelRecords(CTreeDocument& document)
{
    CTreeModel& model = document.GetModel();
    ZelMasterXMLInterface xml;
    document.WriteRootElement(xml);
    for (CForceObject* pForce : model.GetForces())
        document.WriteObject(pForce, xml, 0, false);
    for (CGenerator* pGenerator : model.GetGenerators())
        document.WriteObject(pGenerator, xml, 0, false);
    for (CLink* pLink : model.GetLinks())
        document.WriteObject(pLink, xml, 0, false);
    // Pointers to the lists, so that one loop covers all four without copying them.
    for (const auto* pList :
         {&model.GetCollisionObjects(), &model.GetSceneCameras(), &model.GetProjectors(), &model.GetGeoCaptures()})
    {
        for (ZelDisplayObject* pObject : *pList)
            document.WriteObject(pObject, xml, 0, false);
    }
    std::deque<CNode*> queue;
    if (CNode* pStart = model.GetStartNode())
        queue.push_back(pStart);
    while (!queue.empty())
    {
        CNode* pNode = queue.front();
        queue.pop_front();
        document.WriteObject(pNode, xml, 0, false);
        // The child list can hold empty slots and objects that are not nodes; only nodes are
        // followed.
        for (ZelDisplayObject* pChild : pNode->GetChildList())
        {
            if (pChild != nullptr && pChild->IsNode())
                queue.push_back(static_cast<CNode*>(pChild));
        }
    }
    return xml.SaveToString();
}

// The records without the generators' "has descendants" marks, which every walk of the graph
// refreshes and which carry no setting.
inline std::string SettledRecords(CTreeDocument& document)
{
    std::string strRecords = ModelRecords(document);
    std::string strResult;
    std::size_t nStart = 0;
    while (nStart < strRecords.size())
    {
        // The line keeps its newline, and a last line without one runs to the end of the text. For
        // "a\nbc" the pieces are 0 to 2 and 2 to 4, so nStart always moves on and the loop ends.
        std::size_t nEnd = strRecords.find('\n', nStart);
        nEnd = nEnd == std::string::npos ? strRecords.size() : nEnd + 1;
        const std::string strLine = strRecords.substr(nStart, nEnd - nStart);
        // Drops the whole line, so anything else on the same line as the mark would go with it.
        if (strLine.find("<m_bHasDescendants>") == std::string::npos)
            strResult += strLine;
        nStart = nEnd;
    }
    return strResult;
}
