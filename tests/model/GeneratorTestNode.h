#pragma once

#include "framework/SBox.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelMultiProperty.h"
#include "model/generators/CGenerator.h"
#include "model/SGenerationMessageQueue.h"
#include "nodes/CNode.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/framework/CaptureConsoleApp.h"
#include "model/generators/GeneratorRowProperty.h"

#include <QString>

#include <array>
#include <atomic>
#include <map>
#include <vector>

#include <omp.h>

// The class table of a test node type: seeds, property records and their creation order, set up
// per test.
struct STestNodeClass
{
    std::vector<QString> m_astrSeedNames;
    std::vector<QString> m_astrSeedEditorNames;
    std::vector<SPropertyTemplate> m_aTemplates;
    std::vector<int> m_anOrder;
    int m_nSeedInsertIndex = 0;
    bool m_bFollowsPrimaryRow = false;
    // Nodes with a seed id divisible by this post generation message 3; 0: none do.
    std::uint32_t m_uPostEvery = 0;
    // Counts node computes in list order, so tests can see the order nodes ran in.
    std::atomic<int> m_nComputeTicket{0};

    // Appends a record with the key, type and flags, in creation order.
    SPropertyTemplate& AddRecord(const QString& strKey, int nType)
    {
        SPropertyTemplate record;
        record.m_strKey = strKey;
        record.m_nType = nType;
        record.m_uFlagsA = 0;
        // Wide enough for every value the tests set; the generator's set-up clamps to it.
        record.m_fMinimum = -1.0e6f;
        record.m_fMaximum = 1.0e6f;
        m_aTemplates.push_back(record);
        m_anOrder.push_back(int(m_aTemplates.size()) - 1);
        return m_aTemplates.back();
    }
};

// A node type for the generator's tests: its class table comes from an STestNodeClass, it keeps
// its parameters, seed counters and custom values where tests can read them, and its compute
// records what happened.
class CGeneratorTestNode : public CNode
{
public:
    explicit CGeneratorTestNode(STestNodeClass* pClass = nullptr) : m_pClass(pClass)
    {
        if (m_pClass != nullptr)
            m_aParameters.resize(m_pClass->m_aTemplates.size());
        m_pParameters = m_aParameters.data();
    }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("GeneratorTestNode"); }
    QString GetDisplayName() const override { return QStringLiteral("Generator test node"); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    CNode* Clone() const override
    {
        auto* pClone = new CGeneratorTestNode(m_pClass);
        pClone->m_bTreeRoot = m_bTreeRoot;
        return pClone;
    }
    const std::vector<QString>& GetSeedNames() const override { return m_pClass->m_astrSeedNames; }
    QString GetSeedEditorName(int nSeed) const override
    {
        return size_t(nSeed) < m_pClass->m_astrSeedEditorNames.size() ? m_pClass->m_astrSeedEditorNames[size_t(nSeed)]
                                                                       : QString();
    }
    int GetSeedInsertIndex() const override { return m_pClass->m_nSeedInsertIndex; }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override { return m_pClass->m_aTemplates; }
    const std::vector<int>& GetPropertyOrder() const override { return m_pClass->m_anOrder; }
    std::map<QString, int>& GetPropertyNameMap() const override { return m_mapNames; }
    std::uint32_t* GetSeedCounter(int nSeed) override
    {
        return size_t(nSeed) < m_auSeedCounters.size() ? &m_auSeedCounters[size_t(nSeed)] : nullptr;
    }
    void SetCustomValue(int nId, std::int32_t nValue) override { m_mapCustomValues[nId] = nValue; }
    void SetCustomFloat(int nId, float fValue) override { m_mapCustomFloats[nId] = fValue; }
    bool FollowsPrimaryRow(const PropertyList* /*pGeneratorProperties*/) const override
    {
        return m_pClass->m_bFollowsPrimaryRow;
    }
    bool IsTreeRoot() const override { return m_bTreeRoot; }
    bool GetAttachmentFrame(float, float, int, SVector3& vecPosition, SMatrix3x3& matFrame,
                            SMatrix3x3& matParentFrame, float&, float&, void*, std::uint32_t, CGenerator*,
                            bool) override
    {
        vecPosition = SVector3();
        matFrame = m_matAttachment;
        matParentFrame = SMatrix3x3();
        return m_bAttachment;
    }
    float GetLength() const override { return m_fLength; }
    float GetParentLengthFactor(CGenerator* /*pGenerator*/, const PropertyList& /*aGeneratorProperties*/) const override { return m_fParentLengthFactor; }

    // The structure pass: a box of its own, a ticket in compute order, and a message when asked.
    void ComputeSpine() override
    {
        ++m_nComputes;
        m_bComputedInParallel = omp_get_level() > 0;
        m_nTicket = m_pClass != nullptr ? m_pClass->m_nComputeTicket++ : 0;
        const float fX = float(GetSeedId());
        SetBoundingBox(SBox(SVector3(fX, -1.0f, 0.0f), SVector3(fX + 0.5f, 1.0f, 2.0f)));
        CGenerator* pGenerator = GetGenerator();
        if (pGenerator == nullptr || m_pClass == nullptr)
            return;
        PostGenerationMessage(*pGenerator->GetMessageQueue(), -1, this);
        if (m_pClass->m_uPostEvery != 0 && GetSeedId() % m_pClass->m_uPostEvery == 0)
            PostGenerationMessage(*pGenerator->GetMessageQueue(), 3, this);
    }

    std::int32_t GetIntParameter(int nRecord) const { return m_aParameters[size_t(nRecord)].m_base.GetInt(); }
    float GetFloatParameter(int nRecord) const { return m_aParameters[size_t(nRecord)].m_base.GetFloat(); }

    using CNode::m_fAbsoluteStartPercent;
    using CNode::m_fRelativeStartPercent;
    using CNode::m_fRelativeStartPercentForParentCurve;
    using CNode::m_nForceRandomCursor;

    STestNodeClass* m_pClass = nullptr;
    std::vector<SNodeParameter> m_aParameters;
    std::array<std::uint32_t, 4> m_auSeedCounters{};
    std::map<int, std::int32_t> m_mapCustomValues;
    std::map<int, float> m_mapCustomFloats;
    mutable std::map<QString, int> m_mapNames;
    bool m_bTreeRoot = false;
    bool m_bAttachment = false;
    SMatrix3x3 m_matAttachment;
    float m_fLength = 0.0f;
    float m_fParentLengthFactor = 1.0f;
    int m_nComputes = 0;
    int m_nTicket = -1;
    // Inside an OpenMP region, also one of a single thread.
    bool m_bComputedInParallel = false;
};

// An application for the generator's tests: makes the spline and UV patch columns of asset rows,
// counts requests and answers the undo state the test chooses.
class CGeneratorTestApp : public CCaptureConsoleApp
{
public:
    ZelProperty* CreateCustomProperty(int nKind, ZelPropertyContainer* pContainer, const QString& strKey,
                                      bool bSaved) override
    {
        return CreateGeneratorRowProperty(nKind, pContainer, strKey);
    }
    void RequestRedraw() override { ++m_nRedraws; }
    void RequestPropertyBarRefresh(bool /*bFull*/, bool /*bNow*/) override { ++m_nPropertyBarRefreshes; }
    bool IsApplyingUndo() override { return m_bApplyingUndo; }
    int GetManipulatorMode() override { return m_nManipulatorMode; }

    int m_nRedraws = 0;
    int m_nPropertyBarRefreshes = 0;
    bool m_bApplyingUndo = false;
    int m_nManipulatorMode = 0;
};

// The generator's properties, made once whether or not its constructor already made them, and
// brought up to date, as before a generator first gets nodes. Asset lists start empty: the tests
// add the rows they weigh, so the default row a new generator gets is dropped.
inline void EnsureGeneratorProperties(CGenerator& generator)
{
    if (generator.FindProperty(u"Generation:Mode") == nullptr)
        generator.CreateProperties();
    for (ZelProperty* pProperty : generator.GetRecordProperties())
    {
        if (pProperty != nullptr && pProperty->IsMultiProperty())
            static_cast<ZelMultiProperty*>(pProperty)->SetRowCount(0);
    }
    generator.Refresh();
}

// Nodes cloned from the generator's template, seed ids 0, 1, 2, ..., added to the generator.
inline std::vector<CGeneratorTestNode*> AddTestNodes(CGenerator& generator, int nCount)
{
    std::vector<CGeneratorTestNode*> apNodes;
    for (int i = 0; i < nCount; ++i)
    {
        auto* pNode = static_cast<CGeneratorTestNode*>(generator.CreateNode());
        pNode->SetSeedId(std::uint32_t(i));
        generator.AddNode(pNode);
        apNodes.push_back(pNode);
    }
    return apNodes;
}

// Deletes the generator's nodes before the generator goes: nodes withdraw their messages from it.
class CScopedNodeCleanup
{
public:
    explicit CScopedNodeCleanup(CGenerator& generator) : m_generator(generator) {}
    ~CScopedNodeCleanup() { m_generator.DeleteAllNodes(); }
    CScopedNodeCleanup(const CScopedNodeCleanup&) = delete;
    CScopedNodeCleanup& operator=(const CScopedNodeCleanup&) = delete;

private:
    CGenerator& m_generator;
};
