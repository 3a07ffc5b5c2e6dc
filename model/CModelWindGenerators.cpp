/*
 * Gives wind code access to the model's generators through plain integers. An index is a position
 * in the model's generator list, so it holds only as long as that list keeps its order. At turns
 * an index into a generator and ToIndices turns generators back into indices; nearly all other
 * methods start with At. An index without a generator gives an empty, zero, false or null answer,
 * and the methods that change something then skip it.
 */
#include "model/CModelWindGenerators.h"

#include "framework/CSplineProperty.h"
#include "framework/ZelSysApp.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "nodes/CNode.h"

#include <algorithm>

// Both ends are checked: with 3 generators, 0 to 2 are looked up, while -1 and 3 give null.
CGenerator* CModelWindGenerators::At(int nGenerator) const
{
    const std::vector<CGenerator*>& apGenerators = m_model.GetGenerators();
    return nGenerator >= 0 && nGenerator < int(apGenerators.size()) ? apGenerators[size_t(nGenerator)] : nullptr;
}

// The result follows the order of the input, not that of the model: with the model list A, B, C
// the input C, A gives 2, 0. Generators the model does not list are dropped, so the result can be
// shorter than the input.
void CModelWindGenerators::ToIndices(const std::vector<CGenerator*>& apGenerators, std::vector<int>& anOut) const
{
    const std::vector<CGenerator*>& apAll = m_model.GetGenerators();
    anOut.clear();
    for (CGenerator* pGenerator : apGenerators)
    {
        const auto it = std::find(apAll.begin(), apAll.end(), pGenerator);
        if (it != apAll.end())
            anOut.push_back(int(it - apAll.begin()));
    }
}

int CModelWindGenerators::GetGeneratorCount() const
{
    return int(m_model.GetGenerators().size());
}

QString CModelWindGenerators::GetGeneratorName(int nGenerator) const
{
    CGenerator* pGenerator = At(nGenerator);
    return pGenerator != nullptr ? pGenerator->GetName() : QString();
}

QString CModelWindGenerators::GetGeneratorTypeKey(int nGenerator) const
{
    CGenerator* pGenerator = At(nGenerator);
    CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
    return pTemplate != nullptr ? pTemplate->GetTypeKey() : QString();
}

int CModelWindGenerators::GetGeneratorLevel(int nGenerator) const
{
    CGenerator* pGenerator = At(nGenerator);
    // Level 0 is also the answer for an index without a generator, so it does not show that one
    // exists.
    return pGenerator != nullptr ? pGenerator->GetLevel() : 0;
}

// The questions go to the template node, which stands for all nodes of its generator. The wizard
// leaf and skin queries also need the generator's record properties, because their answer depends
// on more than the node.
bool CModelWindGenerators::TemplateAnswers(int nGenerator, ETemplateQuery eQuery) const
{
    CGenerator* pGenerator = At(nGenerator);
    CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
    if (pTemplate == nullptr)
        return false;
    switch (eQuery)
    {
    case QueryLeafLike:
        return pTemplate->IsLeafLike();
    case QueryWizardLeaf:
        return pTemplate->IsWindWizardLeaf(pGenerator->GetRecordProperties());
    case QueryLeafNode:
        return pTemplate->IsLeafNode();
    case QueryFrond:
        return pTemplate->IsFrond();
    case QueryUsesWindWeights:
        return pTemplate->UsesWindWeights();
    case QueryHasWindLevels:
        return pTemplate->HasWindLevels();
    case QueryHasSkin:
        return pTemplate->HasSkin(pGenerator->GetRecordProperties());
    }
    // Reached only for a value that none of the cases names.
    return false;
}

void CModelWindGenerators::GetAncestorGenerators(int nGenerator, std::vector<int>& anOut) const
{
    std::vector<CGenerator*> apGenerators;
    if (CGenerator* pGenerator = At(nGenerator))
        m_model.GetAncestorGenerators(pGenerator, apGenerators);
    // Runs for an invalid index as well, with an empty list, so that anOut is cleared and keeps no
    // earlier result.
    ToIndices(apGenerators, anOut);
}

void CModelWindGenerators::GetChildGenerators(int nGenerator, std::vector<int>& anOut) const
{
    std::vector<CGenerator*> apGenerators;
    if (CGenerator* pGenerator = At(nGenerator))
        m_model.GetChildGenerators(pGenerator, apGenerators);
    ToIndices(apGenerators, anOut);
}

void CModelWindGenerators::GetParentGenerators(int nGenerator, std::vector<int>& anOut) const
{
    std::vector<CGenerator*> apGenerators;
    if (CGenerator* pGenerator = At(nGenerator))
        m_model.GetParentGenerators(pGenerator, apGenerators);
    ToIndices(apGenerators, anOut);
}

void CModelWindGenerators::GetNodeMeasures(int nGenerator, std::vector<SWindNodeMeasure>& aOut) const
{
    aOut.clear();
    CGenerator* pGenerator = At(nGenerator);
    if (pGenerator == nullptr)
        return;
    for (CNode* pNode : pGenerator->GetNodes())
    {
        // Null nodes are skipped, so a position in aOut need not be the node's position in the
        // generator.
        if (pNode == nullptr)
            continue;
        SWindNodeMeasure measure;
        measure.m_fLength = pNode->GetLength();
        measure.m_fRadius = pNode->GetRadius();
        // A node without a parent leaves the parent length and radius as SWindNodeMeasure sets
        // them up.
        if (const CNode* pParent = pNode->GetParentNode())
        {
            measure.m_fParentLength = pParent->GetLength();
            measure.m_fParentRadius = pParent->GetRadius();
        }
        pNode->GetBoundingBox(measure.m_box);
        measure.m_bDrawable = pNode->IsDrawable(false);
        measure.m_nWindLevel = pNode->GetWindLevel();
        measure.m_nAttachmentLevel = pNode->GetAttachmentLevel();
        aOut.push_back(measure);
    }
}

// The template node knows the index of the property and the generator holds the list it points
// into, so both are needed.
CSplineProperty* CModelWindGenerators::RecordCurve(int nGenerator, bool bWeight) const
{
    CGenerator* pGenerator = At(nGenerator);
    CNode* pTemplate = pGenerator != nullptr ? pGenerator->GetTemplateNode() : nullptr;
    if (pTemplate == nullptr)
        return nullptr;
    const int nIndex = bWeight ? pTemplate->GetWindWeightPropertyIndex() : pTemplate->GetWindCurveIndex();
    const CNode::PropertyList& apRecords = pGenerator->GetRecordProperties();
    // Covers a template that reports a negative index as well as a record list too short for it.
    if (nIndex < 0 || nIndex >= int(apRecords.size()))
        return nullptr;
    // Gives null when the record at that index is not a spline property. Otherwise the caller gets
    // the generator's own property, not a copy, so changes to it act on the generator.
    return dynamic_cast<CSplineProperty*>(apRecords[size_t(nIndex)]);
}

CSplineProperty* CModelWindGenerators::GetWindCurve(int nGenerator)
{
    return RecordCurve(nGenerator, false);
}

CSplineProperty* CModelWindGenerators::GetWindWeight(int nGenerator)
{
    return RecordCurve(nGenerator, true);
}

void CModelWindGenerators::SetWindApply(int nGenerator, bool bApply)
{
    CGenerator* pGenerator = At(nGenerator);
    // The template node makes the change, but on the record properties of its generator, which are
    // therefore passed along.
    if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr)
        pGenerator->GetTemplateNode()->SetWindApply(bApply, pGenerator->GetRecordProperties());
}

void CModelWindGenerators::ApplyWindSettings(int nGenerator, float fFirst, float fSecond)
{
    // This goes to the generator itself, so unlike the setters around it, it does not need a
    // template node.
    if (CGenerator* pGenerator = At(nGenerator))
        pGenerator->ApplyWindSettings(fFirst, fSecond);
}

void CModelWindGenerators::ApplyFrondWindSettings(int nGenerator, bool bParentHasSkin, bool bWideFlatFronds)
{
    CGenerator* pGenerator = At(nGenerator);
    if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr)
        pGenerator->GetTemplateNode()->ApplyFrondWindSettings(pGenerator->GetRecordProperties(), bParentHasSkin,
                                                              bWideFlatFronds);
}

void CModelWindGenerators::SetRibBranchWind(int nGenerator, bool bOn)
{
    CGenerator* pGenerator = At(nGenerator);
    if (pGenerator != nullptr && pGenerator->GetTemplateNode() != nullptr)
        pGenerator->GetTemplateNode()->SetRibBranchWind(bOn, pGenerator->GetRecordProperties());
}

void CModelWindGenerators::RecordUndo(int nGenerator, const QString& strLabel)
{
    CGenerator* pGenerator = At(nGenerator);
    ZelSysApp* pApp = ZelSysApp::Get();
    if (pGenerator != nullptr && pApp != nullptr)
        pApp->AddUndo(pGenerator, strLabel, false);
}

void CModelWindGenerators::SelectGenerators(const std::vector<int>& anGenerators)
{
    ZelSysApp* pApp = ZelSysApp::Get();
    // The old selection is cleared first so that only the given generators end up selected.
    // Without an application object this step is skipped and the new ones are added to what was
    // selected.
    if (pApp != nullptr)
        pApp->SetAllSelected(false);
    for (int nGenerator : anGenerators)
    {
        // Invalid indices are passed over and the rest are still selected.
        if (CGenerator* pGenerator = At(nGenerator))
            pGenerator->SetSelected(true);
    }
    // Sent once, after all flags are set, so listeners see the finished selection and not each
    // step of it.
    if (pApp != nullptr)
        pApp->SelectionChanged(false);
}
