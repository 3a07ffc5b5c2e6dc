#pragma once

#include "framework/CSplineProperty.h"
#include "framework/SMatrix3x3.h"
#include "framework/SVector3.h"
#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "nodes/CNode.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SPropertyTemplate.h"
#include "tests/support/PropertylessNode.h"

#include <QString>

#include <initializer_list>
#include <map>
#include <utility>
#include <vector>

// A node type for the model's tests: its type key is chosen per class, it has no properties, and
// everything a generator asks of a concrete type is answered as simply as possible.
template <const char* TYPE_KEY>
class TModelTestNode : public CPropertylessNode
{
public:
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QString::fromLatin1(TYPE_KEY); }
    QString GetDisplayName() const override { return QString::fromLatin1(TYPE_KEY); }
    SGUID GetGeneratorClassId() const override { return SGUID(); }
    bool IsTreeRoot() const override { return QString::fromLatin1(TYPE_KEY) == QStringLiteral("Tree"); }
    bool SupportsClickPlace() const override { return !IsTreeRoot(); }
    CNode* Clone() const override { return new TModelTestNode<TYPE_KEY>; }
    bool GetAttachmentFrame(float /*fPosition*/, float /*fAngle*/, int /*nAnchorIndex*/, SVector3& vecPosition,
                            SMatrix3x3& matFrame, SMatrix3x3& matParentFrame, float& fAttachValue,
                            float& fAttachRadius, void* /*pDetails*/, std::uint32_t /*uiSeedId*/,
                            CGenerator* /*pGenerator*/, bool /*bFlag*/) override
    {
        vecPosition = SVector3{0.0f, 0.0f, 0.0f};
        matFrame = SMatrix3x3();
        matParentFrame = SMatrix3x3();
        fAttachValue = 0.0f;
        fAttachRadius = 1.0f;
        return true;
    }
};

inline constexpr char g_szTestTreeKey[] = "Tree";
inline constexpr char g_szTestBranchKey[] = "Branch";
using CTestStartNode = TModelTestNode<g_szTestTreeKey>;
using CTestBranchNode = TModelTestNode<g_szTestBranchKey>;

// Registers node factories under class names for the lifetime of the object and restores what was
// registered before.
class CScopedNodeType
{
public:
    CScopedNodeType(const char* szClassName, FNodeFactory pFactory)
        : m_strClassName(QString::fromLatin1(szClassName)), m_pPrevious(RegisterNodeType(m_strClassName, pFactory))
    {
    }
    ~CScopedNodeType() { RegisterNodeType(m_strClassName, m_pPrevious); }
    CScopedNodeType(const CScopedNodeType&) = delete;
    CScopedNodeType& operator=(const CScopedNodeType&) = delete;

private:
    QString m_strClassName;
    FNodeFactory m_pPrevious;
};

// Replaces every registered node type by the given ones for the lifetime of the object, so that a
// test sees exactly the types it chose whatever node types the program registers.
class CScopedNodeTypeSet
{
public:
    CScopedNodeTypeSet(std::initializer_list<std::pair<const char*, FNodeFactory>> aTypes)
    {
        for (const QString& strName : GetRegisteredNodeTypes())
            m_aSaved.emplace_back(strName, RegisterNodeType(strName, nullptr));
        for (const auto& [szName, pFactory] : aTypes)
        {
            m_astrOwn.push_back(QString::fromLatin1(szName));
            RegisterNodeType(m_astrOwn.back(), pFactory);
        }
    }
    ~CScopedNodeTypeSet()
    {
        for (const QString& strName : m_astrOwn)
            RegisterNodeType(strName, nullptr);
        for (const auto& [strName, pFactory] : m_aSaved)
            RegisterNodeType(strName, pFactory);
    }
    CScopedNodeTypeSet(const CScopedNodeTypeSet&) = delete;
    CScopedNodeTypeSet& operator=(const CScopedNodeTypeSet&) = delete;

private:
    std::vector<std::pair<QString, FNodeFactory>> m_aSaved;
    std::vector<QString> m_astrOwn;
};

template <typename T>
CNode* MakeTestNode()
{
    return new T;
}

// The property a test type gives its generators when it needs exactly one, plain and saved.
inline SPropertyTemplate TestPropertyTemplate(const char* szKey, std::int32_t nType, float fMaximum = 1.0f)
{
    SPropertyTemplate record;
    record.m_strKey = QString::fromLatin1(szKey);
    record.m_nType = nType;
    record.m_fMaximum = fMaximum;
    record.m_uFlagsA = 0;
    return record;
}

// Generators made before their properties were part of construction get them here, with every
// placement making a node.
inline void EnsureGeneratorProperties(CGenerator* pGenerator)
{
    if (pGenerator->FindProperty(QStringLiteral("Generation:Mode")) == nullptr)
    {
        pGenerator->CreateProperties();
        pGenerator->SetUpPropertyDefaults();
    }
    // New generators draw their seeds from the clock: models built in different seconds must
    // still grow alike.
    for (const char* szSeed : {"Random Seeds:Generation", "Random Seeds:Forces"})
    {
        if (ZelProperty* pSeed = pGenerator->FindProperty(QString::fromLatin1(szSeed)))
            pSeed->SetInt(1000);
    }
    ZelProperty* pKnockout = pGenerator->FindProperty(QStringLiteral("Generation:Knockout"));
    if (auto* pSpline = dynamic_cast<CSplineProperty*>(pKnockout))
        pSpline->SetValue(0.0f);
    pGenerator->Refresh();
}
