#pragma once

#include "framework/ZelDisplayObject.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/CNode.h"
#include "scene/forces/CForceObject.h"
#include "model/generators/CLink.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace UndoTest
{

// The state of every object of the document's model as text: one record per object, sorted, so two
// models compare equal when their objects are alike whatever order their lists hold them in (undo
// recreates deleted objects at the end of the lists).
inline std::string SortedModelRecords(CTreeDocument& document)
{
    CTreeModel& model = document.GetModel();
    std::vector<ZelBase*> apObjects;
    for (CGenerator* pGenerator : model.GetGenerators())
        apObjects.push_back(pGenerator);
    for (CLink* pLink : model.GetLinks())
        apObjects.push_back(pLink);
    for (CForceObject* pForce : model.GetForces())
        apObjects.push_back(pForce);
    for (const auto* paList : {&model.GetCollisionObjects(), &model.GetProjectors(), &model.GetGeoCaptures()})
        apObjects.insert(apObjects.end(), paList->begin(), paList->end());
    std::vector<ZelDisplayObject*> apPending;
    if (model.GetStartNode() != nullptr)
        apPending.push_back(model.GetStartNode());
    while (!apPending.empty())
    {
        ZelDisplayObject* pObject = apPending.back();
        apPending.pop_back();
        apObjects.push_back(pObject);
        for (ZelDisplayObject* pChild : pObject->GetChildList())
            apPending.push_back(pChild);
    }

    std::vector<std::string> astrRecords;
    for (ZelBase* pObject : apObjects)
    {
        ZelMasterXMLInterface xml;
        xml.NewDocument("Arborvane", "");
        document.WriteObject(pObject, xml, 0, false);
        std::string strRecord = xml.SaveToString();
        // The editor's note that a generator has generators below it is refreshed by every graph
        // query as a side effect; it is not part of the state undo keeps.
        for (const char* pFlag : {"<m_bHasDescendants>true</m_bHasDescendants>",
                                  "<m_bHasDescendants>false</m_bHasDescendants>"})
        {
            for (std::size_t nAt = strRecord.find(pFlag); nAt != std::string::npos; nAt = strRecord.find(pFlag))
                strRecord.erase(nAt, std::string(pFlag).size());
        }
        astrRecords.push_back(strRecord);
    }
    std::sort(astrRecords.begin(), astrRecords.end());
    std::string strText;
    for (const std::string& strRecord : astrRecords)
        strText += strRecord;
    return strText;
}

// A generator of the type below the parent, linked to it; without a parent it stays unlinked.
inline CGenerator* AddGeneratorBelow(CTreeModel& model, CGenerator* pParent, const QString& strType,
                                     const QString& strName)
{
    if (pParent != nullptr)
        return AddTestGenerator(model, SGeneratorSetup(strType, pParent).Named(strName));
    CNode* pTemplate = model.FindNodeTemplate(strType);
    EXPECT_NE(pTemplate, nullptr) << qPrintable(strType);
    if (pTemplate == nullptr)
        return nullptr;
    CGenerator* pGenerator = model.CreateGenerator(pTemplate);
    pGenerator->SetName(strName);
    return pGenerator;
}

inline qint32 GetInt(ZelPropertyContainer* pContainer, const char* pKey)
{
    ZelProperty* pProperty = pContainer != nullptr ? pContainer->FindProperty(QString::fromLatin1(pKey)) : nullptr;
    EXPECT_NE(pProperty, nullptr) << pKey;
    return pProperty != nullptr ? pProperty->GetInt() : -1;
}

inline void SetInt(ZelPropertyContainer* pContainer, const char* pKey, qint32 nValue)
{
    ZelProperty* pProperty = pContainer != nullptr ? pContainer->FindProperty(QString::fromLatin1(pKey)) : nullptr;
    ASSERT_NE(pProperty, nullptr) << pKey;
    pProperty->SetInt(nValue);
}

} // namespace UndoTest
