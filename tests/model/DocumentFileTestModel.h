#pragma once

#include "assets/CAssets.h"
#include "framework/CSplineProperty.h"
#include "framework/ZelMasterXMLInterface.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/document/CTreeDocument.h"
#include "nodes/CNode.h"
#include "tests/model/DocumentTestModel.h"
#include "tests/support/GeneratorSetup.h"

#include <QString>

#include <cstdint>
#include <string>
#include <vector>

// Reaches the node's edit list from outside, as a node type would, to give a computed node an edit.
struct SNodeEditAccess : CNode
{
    static void SetCommonEdit(CNode& node, ECommonEdit eSlot, float fValue)
    {
        std::vector<SNodeEdit>& aEdits = node.*(&SNodeEditAccess::m_vecEdits);
        SNodeEdit edit;
        edit.m_value.SetFloat(fValue);
        aEdits.push_back(edit);
        (node.*(&SNodeEditAccess::m_anCommonEditIndex))[eSlot] = std::int16_t(aEdits.size() - 1);
    }
};

// A tree with two generators of blank nodes (nNumber on the tree, two on each of those), one node
// edit and two materials in the model's asset library; computed headless.
inline bool BuildDocumentTestModel(CTreeDocument& document, int nNumber)
{
    CTreeModel& model = document.GetModel();
    CNode* pStart = model.GetStartNode();
    CNode* pTemplate = model.FindNodeTemplate(QStringLiteral("Blank"));
    if (pStart == nullptr || pTemplate == nullptr || pStart->GetGenerator() == nullptr)
        return false;
    CAssets& assets = *model.GetAssets();
    assets.AddMaterial("Bark", 1);
    assets.AddMaterial("Leaf", 2);

    CGenerator* pTree = pStart->GetGenerator();
    CGenerator* pFirst = AddTestGenerator(model, {QStringLiteral("Blank"), pTree, 3, 200});
    CGenerator* pSecond = AddTestGenerator(model, {QStringLiteral("Blank"), pFirst, 3, 300});
    if (pFirst == nullptr || pSecond == nullptr)
        return false;
    pFirst->SetName(QStringLiteral("Trunks"));
    pSecond->SetName(QStringLiteral("Twigs"));
    pFirst->SetLevel(1);
    pSecond->SetLevel(2);
    SetFixedSeeds(pTree, 100);
    for (CGenerator* pGenerator : {pFirst, pSecond})
    {
        auto* pNumber = static_cast<CSplineProperty*>(pGenerator->FindProperty(u"Generation:Absolute:Number"));
        pNumber->SetValue(float(pGenerator == pFirst ? nNumber : 2));
    }
    if (!model.ComputeHeadless(0))
        return false;
    for (CNode* pNode : pFirst->GetNodes())
    {
        if (pNode != nullptr)
        {
            SNodeEditAccess::SetCommonEdit(*pNode, CNode::CE_X, 1.5f);
            break;
        }
    }
    return true;
}

// The document's file written as XML text, with what a reload rightly changes masked: links and scene
// helpers get new identifiers when they are read back, and the document and the asset library keep
// their own.
inline std::string SerializeForComparison(CTreeDocument& document, const QString& strPath)
{
    if (!document.SaveModel(strPath, nullptr))
        return std::string();
    ZelMasterXMLInterface xml;
    if (!xml.Load(strPath.toStdString()))
        return std::string();
    std::string strText = xml.SaveToString();
    auto maskGuidAt = [&strText](size_t nFrom) {
        const size_t nStart = strText.find("<GUID>", nFrom);
        const size_t nEnd = nStart == std::string::npos ? nStart : strText.find("</GUID>", nStart);
        if (nEnd != std::string::npos)
            strText.replace(nStart + 6, nEnd - nStart - 6, "*");
    };
    for (const char* pRecord : {"<Window>", "<Link>", "<CollisionObject>", "<GeoCapture>"})
    {
        for (size_t nAt = strText.find(pRecord); nAt != std::string::npos; nAt = strText.find(pRecord, nAt + 1))
            maskGuidAt(nAt);
    }
    // The library's own identifier follows its asset records, last in its element.
    const size_t nAssetsEnd = strText.find("</Assets>");
    if (nAssetsEnd != std::string::npos)
        maskGuidAt(strText.rfind("<GUID>", nAssetsEnd));
    return strText;
}
