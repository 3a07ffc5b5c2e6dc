/*
 * Provides small node types that each change a few type queries, a force of selectable type, and a
 * helper that hangs a generated node in the display tree. Code under test sees these objects
 * through the usual CNode and CForceObject interfaces, so a test picks behaviour by picking a
 * class.
 */
#pragma once

#include "framework/ZelProperty.h"
#include "model/generators/CGenerator.h"
#include "model/CTreeModel.h"
#include "scene/forces/CForceObject.h"
#include "tests/model/TestNodeTypes.h"

#include <QString>

// Node types whose answers the selection and graph tests need.
inline constexpr char g_szTestStitchKey[] = "Stitch";
// The type key is a named array because a string literal cannot be a template argument; being
// inline, it is one object in all sources, which keeps the base class the same type everywhere.
class CTestStitchNode : public TModelTestNode<g_szTestStitchKey>
{
public:
    bool IsStitch() const override { return true; }
    CNode* Clone() const override { return new CTestStitchNode; }
};

inline constexpr char g_szTestCageKey[] = "Cage";
class CTestCageNode : public TModelTestNode<g_szTestCageKey>
{
public:
    bool OwnsCage() const override { return true; }
    CNode* Clone() const override { return new CTestCageNode; }
};

inline constexpr char g_szTestSubdivisionKey[] = "SubDiv";
class CTestSubdivisionNode : public TModelTestNode<g_szTestSubdivisionKey>
{
public:
    bool IsSubdivisionParticipant() const override { return true; }
    bool CanJoinSubdivisionCage() const override { return true; }
    CNode* Clone() const override { return new CTestSubdivisionNode; }
};

inline constexpr char g_szTestBaseKey[] = "Base";
class CTestBaseNode : public TModelTestNode<g_szTestBaseKey>
{
public:
    bool ShowsGenerationSeed() const override { return true; }
    CNode* Clone() const override { return new CTestBaseNode; }
};

// A force of a chosen "Force:Type", with a "Force:Normals projection" switch.
class CTestTypedForce : public CForceObject
{
public:
    CTestTypedForce(CTreeModel* pModel, std::int32_t nType) : CForceObject(pModel), m_nType(nType)
    {
        // Looked up once and kept as a borrowed pointer. SetNormalsProjection uses it without a
        // check, so the base constructor must already have made the property.
        m_pNormalsProjection = FindProperty(u"Force:Normals projection");
    }
    SGUID GetClassId() const override { return SGUID(); }
    QString GetTypeKey() const override { return QStringLiteral("TestForce"); }
    std::int32_t GetForceType() const override { return m_nType; }

    void SetNormalsProjection(qint32 nValue) { m_pNormalsProjection->SetInt(nValue); }

private:
    std::int32_t m_nType;
    ZelProperty* m_pNormalsProjection = nullptr;
};

// A node made by the generator, owned by it and hung below pParent in the display tree.
inline CNode* AddTestNode(CGenerator* pGenerator, ZelDisplayObject* pParent)
{
    CNode* pNode = pGenerator->CreateNode();
    pGenerator->AddNode(pNode);
    pParent->AddChild(pNode, true);
    return pNode;
}
