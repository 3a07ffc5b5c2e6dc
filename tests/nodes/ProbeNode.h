#pragma once

#include "framework/SGUID.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/ForceEvaluation.h"
#include "nodes/SNodeClassTemplate.h"
#include "nodes/SNodeParameter.h"
#include "nodes/SPropertyTemplate.h"
#include "scene/forces/CForceObject.h"

#include <QString>

#include <omp.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace NodeBaseTests
{

// A small node type for the tests of the node base: five property records, a parameter array and
// answers to the node-type queries that each test chooses.
class CProbeNode : public CNode
{
public:
    enum ERecord
    {
        REAL,    // "Probe:Real", Real
        INTEGER, // "Probe:Integer", Integer, redirect index 3
        BOOLEAN, // "Probe:Boolean", Boolean, custom id 7
        SPLINE,  // "Probe:Spline", Real with a profile curve
        CHOICE,  // "Probe:Choice", Integer choice of a material row
        RECORD_COUNT
    };

    explicit CProbeNode(std::string strTag = std::string()) : m_strTag(std::move(strTag))
    {
        BuildPropertyTemplate();
        for (SNodeParameter& parameter : m_aParameters)
            parameter.Reset();
        m_pParameters = m_aParameters.data();
    }

    // Logs the tag and whether the generator still listed the node when it went.
    ~CProbeNode() override
    {
        if (m_pDeletionLog == nullptr)
            return;
        const CGenerator* pGenerator = GetGenerator();
        const bool bListed = pGenerator != nullptr && std::find(pGenerator->GetNodes().begin(),
                                                                pGenerator->GetNodes().end(),
                                                                this) != pGenerator->GetNodes().end();
        m_pDeletionLog->push_back(m_strTag + (bListed ? " listed" : ""));
    }

    static SNodeClassTemplate& Template()
    {
        static SNodeClassTemplate s_template;
        return s_template;
    }

    static void FillRecords(std::vector<SPropertyTemplate>& aRecords)
    {
        aRecords[REAL].m_strKey = QStringLiteral("Probe:Real");
        aRecords[INTEGER].m_strKey = QStringLiteral("Probe:Integer");
        aRecords[INTEGER].m_nType = PT_INTEGER;
        aRecords[INTEGER].m_nRedirectIndex = 3;
        aRecords[BOOLEAN].m_strKey = QStringLiteral("Probe:Boolean");
        aRecords[BOOLEAN].m_nType = PT_BOOLEAN;
        aRecords[BOOLEAN].m_nCustomId = 7;
        aRecords[SPLINE].m_strKey = QStringLiteral("Probe:Spline");
        aRecords[SPLINE].m_uFlagsA |= SPropertyTemplate::kA0ProfileCurve;
        aRecords[CHOICE].m_strKey = QStringLiteral("Probe:Choice");
        aRecords[CHOICE].m_nType = PT_INTEGER;
    }

    // ---- The node type's pure operations ----
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("Probe"); }
    QString GetDisplayName() const override { return QStringLiteral("Probe"); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    CNode* Clone() const override { return new CProbeNode; }
    const std::vector<QString>& GetSeedNames() const override { return Template().m_astrSeedNames; }
    const std::vector<SPropertyTemplate>& GetPropertyTemplates() const override { return Template().m_aRecords; }
    const std::vector<int>& GetPropertyOrder() const override { return Template().m_anOrder; }
    std::map<QString, int>& GetPropertyNameMap() const override { return Template().m_mapNames; }
    bool GetAttachmentFrame(float, float, int, SVector3&, SMatrix3x3&, SMatrix3x3&, float&, float&, void*,
                            std::uint32_t, CGenerator*, bool) override
    {
        return false;
    }
    void BuildPropertyTemplate() override
    {
        ::BuildPropertyTemplate(Template(), GetTypeKey(), QStringLiteral("ProbeNode template"),
                                {QStringLiteral("Random Seeds:Base")}, RECORD_COUNT, FillRecords, {0, 1, 2, 3, 4});
    }

    // ---- Answers the tests choose ----
    bool IsBranchLike() const override { return m_bBranchLike; }
    bool AllowsConstrainedBending() const override { return m_bConstrainedBending; }
    bool DependsOnParentGeometry() const override { return m_bDependsOnParentGeometry; }
    bool KeepsParentDependentDrawData() const override { return m_bKeepsParentDrawData; }
    bool IsAnchorTarget() const override { return m_bAnchorTarget; }
    bool IsBaseReference() const override { return m_bBaseReference; }
    bool IsEditExempt(int nId) const override { return nId != m_nOverriddenCustomId; }
    bool InheritsMaterial() const override { return m_bInheritsMaterial; }
    float GetLength() const override { return m_fLength; }
    // Visibility updates ask this once per node: it tells how deep in parallel regions they ran.
    bool HasValidPosition() const override
    {
        m_nParallelLevel = omp_get_level();
        return m_bReportsValidPosition && CNode::HasValidPosition();
    }
    bool IsSubdivisionParticipant() const override { return m_bSubdivisionParticipant; }
    bool OwnsCage() const override { return m_pCage != nullptr; }
    CNode* GetCage() const override { return m_pCage; }
    SSkinMesh* GetGeometryPartBuffer(int nPart, int /*nLod*/) override { return nPart == 0 ? m_pPart : nullptr; }
    void DeflectByObstruction(const SVector3& /*vecPosition*/, const SVector3& /*vecSide*/, SVector3& vecTarget) override
    {
        m_avecPostForceTargets.push_back(vecTarget);
    }

    bool m_bBranchLike = false;
    bool m_bConstrainedBending = false;
    bool m_bDependsOnParentGeometry = false;
    bool m_bKeepsParentDrawData = false;
    bool m_bAnchorTarget = false;
    bool m_bBaseReference = false;
    bool m_bInheritsMaterial = false;
    bool m_bReportsValidPosition = true;
    int m_nOverriddenCustomId = -100;
    float m_fLength = 0.0f;
    SSkinMesh* m_pPart = nullptr; // not owned
    bool m_bSubdivisionParticipant = false;
    CNode* m_pCage = nullptr; // not owned
    mutable int m_nParallelLevel = -1;
    std::string m_strTag;
    std::vector<std::string>* m_pDeletionLog = nullptr;
    std::vector<SVector3> m_avecPostForceTargets;

    // ---- Access to the base's state ----
    std::array<SNodeParameter, RECORD_COUNT> m_aParameters;

    std::vector<SNodeEdit>& Edits() { return m_vecEdits; }
    int AddEdit(ZelPropertyValue value, std::int16_t nOverride = 0)
    {
        SNodeEdit edit;
        edit.m_value = value;
        edit.m_nOverride = nOverride;
        m_vecEdits.push_back(std::move(edit));
        return int(m_vecEdits.size()) - 1;
    }
    void SetCommonEdit(ECommonEdit eSlot, float fValue)
    {
        ZelPropertyValue value;
        value.SetFloat(fValue);
        m_anCommonEditIndex[eSlot] = std::int16_t(AddEdit(value));
    }
    void SetCommonEditIndex(ECommonEdit eSlot, std::int16_t nIndex) { m_anCommonEditIndex[eSlot] = nIndex; }
    void SetStartPosition(const SVector3& vecPosition) { m_vecStartPosition = vecPosition; }
    void SetStartFrame(const SMatrix3x3& matFrame) { m_matStartFrame = matFrame; }
    const SMatrix3x3& GetForceRotation() const { return m_matForceRotation; }
    bool HasCommonEditProperties() const { return m_apCommonEditProperties != nullptr; }
    void EnableCommonEditProperties() { m_apCommonEditProperties = std::make_unique<std::array<ZelProperty*, knCommonEditPropertyCount>>(); }
    std::set<CGenerator*>& GeneratedBy() { return m_setGeneratedBy; }
    int GetManipulatorHandleIndex() const { return m_nManipulatorHandles; }
};

// A force of the tests: its type and the vector it acts with are chosen by the test.
class CProbeForce : public CForceObject
{
public:
    explicit CProbeForce(std::int32_t nType = 0, bool bEnabled = true) : CForceObject(nullptr), m_nType(nType)
    {
        m_pEnabled = FindProperty(u"Force:Enabled");
        m_pEnabled->SetBool(bEnabled);
        m_pAlignStrength = FindProperty(u"Force:Align strength");
        m_pMesh = FindProperty(u"Mesh:Mesh");
        // Mesh ids the tests choose from.
        RebuildCollectionProperties({{QStringLiteral("Mesh 3"), 3}, {QStringLiteral("Mesh 4"), 4}});
    }

    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("ProbeForce"); }
    std::int32_t GetForceType() const override { return m_nType; }

    // The evaluator the tests install: each probe force acts with its own vector.
    static void Evaluate(const CForceObject& force, const SForceQuery& query, SVector3& vecOut, bool& bPostForce)
    {
        const auto* pProbe = dynamic_cast<const CProbeForce*>(&force);
        if (pProbe == nullptr)
            return;
        pProbe->m_aQueries.push_back(query);
        vecOut = pProbe->m_vecForce;
        bPostForce = pProbe->m_bPostForce;
    }

    std::int32_t m_nType = 0;
    SVector3 m_vecForce;
    bool m_bPostForce = false;
    mutable std::vector<SForceQuery> m_aQueries;
    ZelProperty* m_pEnabled = nullptr;
    ZelProperty* m_pAlignStrength = nullptr;
    ZelProperty* m_pMesh = nullptr;
};

// Installs the probe forces' evaluator for one test.
struct SProbeForceEvaluator
{
    SProbeForceEvaluator() { SetForceEvaluator(&CProbeForce::Evaluate); }
    ~SProbeForceEvaluator() { SetForceEvaluator(nullptr); }
};

} // namespace NodeBaseTests
