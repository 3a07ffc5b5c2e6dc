/*
 * Supplies the helpers for driving a start node and reading back what it did. Factories made from
 * a template can stand in for a node type while a scoped registration lives, and an app subclass
 * counts the refreshes asked of it. The model subclass turns option calls into text lines in one
 * list, which a test takes and compares in call order. Small builders make the parameter records
 * to feed in.
 */
#pragma once

#include "model/CTreeModel.h"
#include "nodes/CNode.h"
#include "nodes/structural/CStartNode.h"
#include "nodes/NodeTypeRegistry.h"
#include "nodes/SNodeParameter.h"
#include "tests/framework/CaptureConsoleApp.h"

#include <QString>

#include <cstdio>
#include <string>
#include <vector>

namespace StartNodeTests
{

// Counts redraw requests: a model that still wants computing answers its idle step with one.
class CRedrawCountingApp : public CCaptureConsoleApp
{
public:
    void RequestRedraw() override { ++m_nRedraws; }
    // Both flags are dropped, so full, partial, immediate and deferred requests all add one to the
    // same count.
    void RequestPropertyBarRefresh(bool /*bFull*/, bool /*bNow*/) override { ++m_nPropertyBarRefreshes; }

    int m_nRedraws = 0;
    int m_nPropertyBarRefreshes = 0;
};

// Registers a node type for as long as it lives, then restores the registration it replaced.
class CScopedNodeRegistration
{
public:
    CScopedNodeRegistration(const char* szClassName, FNodeFactory pFactory)
        : m_strClassName(QString::fromLatin1(szClassName)), m_pPrevious(RegisterNodeType(m_strClassName, pFactory))
    {
    }
    // Two registrations of one class name must end in reverse order, as nested scopes do;
    // otherwise the earlier one's factory could be put back last.
    ~CScopedNodeRegistration() { RegisterNodeType(m_strClassName, m_pPrevious); }
    // A copy would restore the old factory a second time, possibly over a newer registration.
    CScopedNodeRegistration(const CScopedNodeRegistration&) = delete;
    CScopedNodeRegistration& operator=(const CScopedNodeRegistration&) = delete;

private:
    // Must stay declared before m_pPrevious: members initialise in declaration order, and the
    // RegisterNodeType call that fills m_pPrevious reads this name.
    QString m_strClassName;
    FNodeFactory m_pPrevious;
};

template <typename T>
CNode* MakeNode()
{
    return new T;
}

// %g keeps six significant digits, which hides float widening: 0.3f arrives as 0.300000012 and
// prints "0.3". A bool prints as 1 or 0.
inline std::string Call(const char* szName, double dValue)
{
    char szText[96];
    std::snprintf(szText, sizeof(szText), "%s %g", szName, dValue);
    return szText;
}

// A tree model that writes down the option calls its start node makes, instead of acting on them.
class CRecordingTreeModel : public CTreeModel
{
public:
    void SetLeafCullTolerance(float fValue) override { m_astrCalls.push_back(Call("SetLeafCullTolerance", fValue)); }
    void SetLeafSpreadFactor(float fValue) override { m_astrCalls.push_back(Call("SetLeafSpreadFactor", fValue)); }
    void SetLeafCollisionAutomatic(std::int32_t nValue) override
    {
        m_astrCalls.push_back(Call("SetLeafCollisionAutomatic", nValue));
    }
    void SetLeafCollisionEnabled(bool bValue) override
    {
        m_astrCalls.push_back(Call("SetLeafCollisionEnabled", bValue));
    }
    void SetLeafCollisionStyle(std::int32_t nValue) override
    {
        m_astrCalls.push_back(Call("SetLeafCollisionStyle", nValue));
    }
    void SetProxyCulling(bool bValue) override { m_astrCalls.push_back(Call("SetProxyCulling", bValue)); }
    // The flag becomes a word after the number, so (0.5f, true) records "SetProxyCollisionScale
    // 0.5 cull".
    void SetProxyCollisionScale(float fScale, bool bCullNow) override
    {
        m_astrCalls.push_back(Call("SetProxyCollisionScale", fScale) + (bCullNow ? " cull" : " keep"));
    }
    void SetBranchGeometryQuads(bool bValue) override { m_astrCalls.push_back(Call("SetBranchGeometryQuads", bValue)); }
    void SetLeafGeometryQuads(bool bValue) override { m_astrCalls.push_back(Call("SetLeafGeometryQuads", bValue)); }
    void SetSubdivisionGeometryQuads(bool bValue) override
    {
        m_astrCalls.push_back(Call("SetSubdivisionGeometryQuads", bValue));
    }
    void SetComputeVertexColors(bool bValue) override { m_astrCalls.push_back(Call("SetComputeVertexColors", bValue)); }
    void OnLodSettingsChanged() override { m_astrCalls.push_back("OnLodSettingsChanged"); }
    // Seeds beyond six digits are rounded in the text: 1234567 reads "ReseedGenerators
    // 1.23457e+06", the same as 1234568.
    void ReseedGenerators(std::int32_t nSeed) override { m_astrCalls.push_back(Call("ReseedGenerators", nSeed)); }
    void RestoreCulledLeaves(std::int32_t nMode) override { m_astrCalls.push_back(Call("RestoreCulledLeaves", nMode)); }
    void RestoreLeafPositions() override { m_astrCalls.push_back("RestoreLeafPositions"); }
    void RestoreProxies() override { m_astrCalls.push_back("RestoreProxies"); }

    // Null when the start node is not a CStartNode.
    CStartNode* GetRoot() const { return dynamic_cast<CStartNode*>(GetStartNode()); }

    // The swap leaves the list empty, so the next take holds only calls made after this one.
    std::vector<std::string> TakeCalls()
    {
        std::vector<std::string> astrCalls;
        astrCalls.swap(m_astrCalls);
        return astrCalls;
    }

    std::vector<std::string> m_astrCalls;
};

// A parameter record holding one value.
inline SNodeParameter FloatParameter(float fValue)
{
    SNodeParameter parameter;
    parameter.m_base.SetFloat(fValue);
    return parameter;
}

inline SNodeParameter IntParameter(std::int32_t nValue)
{
    SNodeParameter parameter;
    parameter.m_base.SetInt(nValue);
    return parameter;
}

inline SNodeParameter BoolParameter(bool bValue)
{
    SNodeParameter parameter;
    parameter.m_base.SetBool(bValue);
    return parameter;
}

} // namespace StartNodeTests
